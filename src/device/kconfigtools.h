#pragma once

#include <QObject>

// Holder of the automatic lubrication.
class KConfigTools : public QObject
{
    Q_OBJECT
public:
    explicit KConfigTools(QObject *parent = nullptr);
    ~KConfigTools() override;

    static KConfigTools *instance();

    // Starts the automatic lubrication; false when it did not start.
    Q_INVOKABLE bool startLubricate();
};

#pragma once

#include <QObject>

// The nesting manager with its parameters.
class KNestManager : public QObject
{
    Q_OBJECT
public:
    explicit KNestManager(QObject *parent = nullptr);
    ~KNestManager() override;

    static KNestManager *instance();
};

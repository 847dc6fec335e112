#pragma once

#include <QObject>

// Owner of the power and frequency curves of every layer.
class KCurseManager : public QObject
{
    Q_OBJECT
public:
    explicit KCurseManager(QObject *parent = nullptr);
    ~KCurseManager() override;

    static KCurseManager *instance();

    // Start-up: connects the process-parameter and curve-model signals.
    void init();
    // Shutdown step (nothing to do).
    void deInit();
};

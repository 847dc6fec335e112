#pragma once

#include <QObject>

// Saves the components' state when the main window closes (QML: deInit).
class KDeInit : public QObject
{
    Q_OBJECT
public:
    explicit KDeInit(QObject *parent = nullptr);
    ~KDeInit() override;

    // Saves the components' state the first time it is called in the process;
    // later calls do nothing. Runs on the GUI thread.
    static void runOnce();
    static bool hasRun();

public slots:
    // The main window calls it once the operator confirmed the close.
    void deInit();
};

#pragma once

#include <QObject>

// Saves the components' state when the main window closes (QML: deInit).
class KDeInit : public QObject
{
    Q_OBJECT
public:
    explicit KDeInit(QObject *parent = nullptr);
    ~KDeInit() override;

public slots:
    // May run more than once; runs on the GUI thread.
    void deInit();
};

#pragma once

#include <QObject>

// The one object behind the manual buttons of the control panel.
class KCutterDispatch : public QObject
{
    Q_OBJECT
public:
    explicit KCutterDispatch(QObject *parent = nullptr);
    ~KCutterDispatch() override;

    static KCutterDispatch *instance();

    // Start-up: shows the current Z position and connects the notify signals.
    void init();
    // Shutdown step (nothing to do).
    void deInit();
};

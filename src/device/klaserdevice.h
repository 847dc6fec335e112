#pragma once

#include <QObject>

// The laser source facade (card board or serial source).
class KLaserDevice : public QObject
{
    Q_OBJECT
public:
    explicit KLaserDevice(QObject *parent = nullptr);
    ~KLaserDevice() override;

    static KLaserDevice *instance();

    // Start-up: selects the source from the settings and connects it.
    void init();
    // Shutdown: closes the laser gate.
    void deInit();
};

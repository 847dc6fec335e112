#pragma once

#include <QMutex>
#include <QObject>

// The laser source facade (card board or serial source). Until the sources
// are connected, the setters store the values and the switches record their
// call in the device journal; the card's buffer switches the beam itself.
class KLaserDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double power READ power WRITE setPower NOTIFY powerChanged)
    Q_PROPERTY(double freq READ freq WRITE setFreq NOTIFY freqChanged)
    Q_PROPERTY(double duty READ duty WRITE setDuty NOTIFY dutyChanged)
    Q_PROPERTY(bool isLaserOn READ isLaserOn NOTIFY isLaserOnChanged)
public:
    explicit KLaserDevice(QObject *parent = nullptr);
    ~KLaserDevice() override;

    static KLaserDevice *instance();

    // Start-up: selects the source from the settings and connects it.
    void init();
    // Shutdown: closes the laser gate.
    void deInit();

    double power() const;
    double freq() const;
    double duty() const;
    bool isLaserOn() const;

public slots:
    // Percent, Hz, percent. A value that is no number, or outside 0..100
    // (power, duty) or below 0 (frequency), is refused and false returned.
    bool setPower(double percent);
    bool setFreq(double hz);
    bool setDuty(double percent);
    // Sends frequency, power and duty to the source in one go.
    void setFpd();
    void laserOn(int laser = 0);
    void laserOff(int laser = 0);

signals:
    void powerChanged();
    void freqChanged();
    void dutyChanged();
    void isLaserOnChanged();

private:
    mutable QMutex m_mutex;
    double m_power = 0.0;
    double m_freq = 0.0;
    double m_duty = 0.0;
    bool m_laserOn = false;
};

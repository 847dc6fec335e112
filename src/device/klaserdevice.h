#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <atomic>
#include <functional>

#include "kairdevice.h"
#include "laserinterface.h"

// The laser source facade (card board or serial source).
class KLaserDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnect READ isConnect WRITE setIsConnect NOTIFY isConnectChanged)
    Q_PROPERTY(double freq READ freq WRITE setFreqValue NOTIFY freqChanged)
    Q_PROPERTY(double duty READ duty WRITE setDutyValue NOTIFY dutyChanged)
    Q_PROPERTY(double power READ power WRITE setPowerValue NOTIFY powerChanged)
    Q_PROPERTY(bool laserGate READ laserGate WRITE setLaserGate NOTIFY laserGateChanged)
    Q_PROPERTY(bool redLaser READ redLaser WRITE setRedLaser NOTIFY redLaserChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setIsProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(bool isLaserOn READ isLaserOn WRITE setIsLaserOn NOTIFY isLaserOnChanged)
public:
    explicit KLaserDevice(QObject *parent = nullptr);
    ~KLaserDevice() override;

    static KLaserDevice *instance();

    // Start-up: selects the source from the settings and connects it.
    void init();
    // Shutdown: closes the laser gate.
    void deInit();
    // Makes a new source of the registered name current; null (current one
    // kept) for a name that is not registered.
    QSharedPointer<LaserInterFace> switchInterface(const QString &name);
    QSharedPointer<LaserInterFace> currentInterface() const;
    QStringList interfaceNames() const { return m_names; }
    // Registers (or replaces) the factory of a source name; the name list
    // (what laserDeviceType indexes) keeps its order: 0 "QCW150", 1 "Board".
    void registerInterface(const QString &name, std::function<QSharedPointer<LaserInterFace>()> factory);
    QJsonObject encode() const;
    void decode(const QJsonObject &obj);
    // Waits until every queued command has run; false on the time-out.
    bool waitIdle(int timeoutMs = 10000);

    Q_INVOKABLE void connect(QString connectInfo);
    Q_INVOKABLE void setFreq(bool isAync = false);
    Q_INVOKABLE void setPower(bool isAync = false);
    Q_INVOKABLE void setDuty(bool isAync = false);
    Q_INVOKABLE void setFpd(bool isAync = false);
    Q_INVOKABLE void setGate(bool isAync = false);
    Q_INVOKABLE void setRed(bool isAync = false);
    Q_INVOKABLE void laserOn(int devNum = 0);
    Q_INVOKABLE void laserOff(int devNum = 0);

    bool isConnect() const { return m_isConnect; }
    void setIsConnect(bool v);
    double freq() const { return m_freq; }
    void setFreqValue(double v);
    double duty() const { return m_duty; }
    void setDutyValue(double v);
    double power() const { return m_power; }
    void setPowerValue(double v);
    bool laserGate() const { return m_laserGate; }
    void setLaserGate(bool v);
    bool redLaser() const { return m_redLaser; }
    void setRedLaser(bool v);
    bool isProcessing() const { return m_isProcessing; }
    void setIsProcessing(bool v);
    bool isLaserOn() const { return m_isLaserOn; }
    void setIsLaserOn(bool v);

signals:
    void isConnectChanged();
    void freqChanged();
    void dutyChanged();
    void powerChanged();
    void laserGateChanged();
    void redLaserChanged();
    void isProcessingChanged();
    void isLaserOnChanged();

private:
    void run(bool isAync, std::function<void(LaserInterFace *)> body);
    void gateBody(LaserInterFace *laser);

    QMutex m_deviceLock;
    mutable QMutex m_interfaceLock;
    QSharedPointer<LaserInterFace> m_current;
    QStringList m_names;
    QMap<QString, std::function<QSharedPointer<LaserInterFace>()>> m_registry;
    std::atomic<bool> m_isConnect{false};
    std::atomic<double> m_freq{0.0}, m_duty{0.0}, m_power{0.0};
    std::atomic<bool> m_laserGate{false}, m_redLaser{false}, m_isProcessing{false}, m_isLaserOn{false};
    bool m_typeConnected = false;
    KOrderedQueue m_queue;
};

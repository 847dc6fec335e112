/*
 * Holds the wanted laser settings as atomic members and passes them to whichever source object is
 * current. The setters only store and signal; a command such as setFreq() reads the stored value
 * and sends it through run(), on the caller's thread or in m_queue. m_deviceLock admits one
 * command, connection attempt or source change at a time, while laserOn() and laserOff() go past
 * it.
 */
#include "klaserdevice.h"

#include "kdevicejournal.h"
#include "kseriallaser.h"
#include "kusersetting.h"

#include <QDebug>
#include <QJsonValue>

#include <cmath>

KLaserDevice::KLaserDevice(QObject *parent)
    : QObject(parent)
{
    // The list fixes the index that the settings use; the map cannot, because QMap sorts by key
    // and would put Board first.
    m_names << QStringLiteral("QCW150") << QStringLiteral("Board");
    m_registry.insert(QStringLiteral("QCW150"), [] { return QSharedPointer<LaserInterFace>(new Laser_QCW150); });
    m_registry.insert(QStringLiteral("Board"), [] { return QSharedPointer<LaserInterFace>(new Laser_Board); });
}

KLaserDevice::~KLaserDevice() = default;

KLaserDevice *KLaserDevice::instance()
{
    static KLaserDevice device;
    return &device;
}

QSharedPointer<LaserInterFace> KLaserDevice::switchInterface(const QString &name)
{
    auto factory = m_registry.constFind(name);
    if (factory == m_registry.constEnd())
        return {};
    QSharedPointer<LaserInterFace> created = (*factory)();
    // Waits for a running command to end before the swap, which can take as long as a serial
    // reply. The order, device lock before interface lock, matches run(); reversing it could
    // deadlock.
    QMutexLocker device(&m_deviceLock);
    QMutexLocker locker(&m_interfaceLock);
    m_current = created;
    return created;
}

void KLaserDevice::registerInterface(const QString &name, std::function<QSharedPointer<LaserInterFace>()> factory)
{
    if (name.isEmpty() || !factory)
        return;
    if (!m_names.contains(name))
        m_names << name;
    m_registry.insert(name, std::move(factory));
}

// The shared pointer lets a caller finish with a source that switchInterface() has meanwhile
// replaced.
QSharedPointer<LaserInterFace> KLaserDevice::currentInterface() const
{
    QMutexLocker locker(&m_interfaceLock);
    return m_current;
}

// Source and stored values are read when the task runs, not when it is posted: if freq 1000 is
// queued and then changed to 2000 before its turn, the laser gets 2000. A direct call may overtake
// queued commands. The lock is not recursive, so a body must not call run() directly or
// switchInterface().
void KLaserDevice::run(bool isAync, std::function<void(LaserInterFace *)> body)
{
    auto task = [this, body] {
        QMutexLocker locker(&m_deviceLock);
        setIsProcessing(true);
        const QSharedPointer<LaserInterFace> laser = currentInterface();
        if (laser)
            body(laser.data());
        setIsProcessing(false);
    };
    if (isAync)
        m_queue.post(task);
    else
        task();
}

bool KLaserDevice::waitIdle(int timeoutMs)
{
    return m_queue.drain(timeoutMs);
}

void KLaserDevice::connect(QString connectInfo)
{
    // Does not use run(), which skips the body when there is no source; isConnect would then keep
    // its old value instead of becoming false.
    m_queue.post([this, connectInfo] {
        QMutexLocker locker(&m_deviceLock);
        setIsProcessing(true);
        const QSharedPointer<LaserInterFace> laser = currentInterface();
        setIsConnect(laser ? laser->open(connectInfo) : false);
        setIsProcessing(false);
    });
}

void KLaserDevice::setFreq(bool isAync)
{
    KDeviceJournal::record(QStringLiteral("laser freq %1").arg(m_freq.load()));
    run(isAync, [this](LaserInterFace *l) { l->setFreq(m_freq); });
}

void KLaserDevice::setPower(bool isAync)
{
    KDeviceJournal::record(QStringLiteral("laser power %1").arg(m_power.load()));
    run(isAync, [this](LaserInterFace *l) { l->setPower(m_power); });
}

void KLaserDevice::setDuty(bool isAync)
{
    KDeviceJournal::record(QStringLiteral("laser duty %1").arg(m_duty.load()));
    run(isAync, [this](LaserInterFace *l) { l->setDuty(m_duty); });
}

void KLaserDevice::setFpd(bool isAync)
{
    run(isAync, [this](LaserInterFace *l) { l->setFpd(m_freq, m_power, m_duty); });
}

void KLaserDevice::gateBody(LaserInterFace *laser)
{
    const bool wanted = m_laserGate;
    if (!wanted)
        laser->laserOff(0);
    // The result is the shutter's state, not success: when Laser_QCW150 gets no confirmation of a
    // close it returns true, and laserGate goes back to true.
    const bool state = laser->setGate(wanted);
    if (state != wanted)
        qWarning().noquote() << (wanted ? QStringLiteral("打开光闸失败") : QStringLiteral("关闭光闸失败"));
    setLaserGate(state);
}

void KLaserDevice::setGate(bool isAync)
{
    run(isAync, [this](LaserInterFace *l) { gateBody(l); });
}

void KLaserDevice::setRed(bool isAync)
{
    run(isAync, [this](LaserInterFace *l) { setRedLaser(l->setRed(m_redLaser)); });
}

void KLaserDevice::laserOn(int devNum)
{
    // With the gate closed the request becomes an off command, so isLaserOn ends up false.
    if (!m_laserGate) {
        laserOff(devNum);
        return;
    }
    const QSharedPointer<LaserInterFace> laser = currentInterface();
    if (laser)
        setIsLaserOn(laser->laserOn(devNum));
}

void KLaserDevice::laserOff(int devNum)
{
    // Takes no device lock, as in laserOn(), so switching off does not wait behind a serial reply.
    const QSharedPointer<LaserInterFace> laser = currentInterface();
    if (laser)
        laser->laserOff(devNum);
    setIsLaserOn(false);
}

void KLaserDevice::init()
{
    KUserSetting *s = KUserSetting::instance();
    setIsProcessing(false);
    const int type = s->laserDeviceType();
    if (type >= 0 && type < m_names.size())
        switchInterface(m_names.at(type));
    s->setLaserDeviceConnectInfo(QString::asprintf("COM%d", s->connectType()));
    connect(s->laserDeviceConnectInfo());
    if (!m_typeConnected) {
        m_typeConnected = true;
        // The QObject:: prefix is needed because this class's own connect() hides the inherited
        // one; m_typeConnected keeps a second init() from adding a second handler.
        QObject::connect(s, &KUserSetting::laserDeviceTypeChanged, this, [this, s] {
            const int t = s->laserDeviceType();
            if (t >= 0 && t < m_names.size())
                switchInterface(m_names.at(t));
        });
    }
    setFreqValue(s->spotLaserFreq());
    setPowerValue(s->spotLaserPower());
    setDutyValue(s->spotLaserDuty());
    // The parameters and the closed shutter go to the source after the
    // connection attempt, in the device's queue: start-up does not wait for
    // a serial source's replies; each command reports its result when it
    // comes (a shutter that did not close is logged and shown as open).
    setFpd(true);
    // Must be stored before setGate() is queued, since gateBody() reads it when it runs.
    setLaserGate(false);
    setGate(true);
    laserOff(0);
}

void KLaserDevice::deInit()
{
    setLaserGate(false);
    // Called directly, so the close attempt is over when deInit() returns.
    setGate(false);
}

QJsonObject KLaserDevice::encode() const
{
    return QJsonObject{{QStringLiteral("freq"), m_freq.load()},
                       {QStringLiteral("duty"), m_duty.load()},
                       {QStringLiteral("power"), m_power.load()}};
}

void KLaserDevice::decode(const QJsonObject &obj)
{
    // A value that is not a finite number counts as 0, while a missing key leaves its member
    // alone. Decoding sends nothing to the laser.
    auto number = [&obj](const char *key) {
        const double v = obj.value(QLatin1String(key)).toDouble(0.0);
        return std::isfinite(v) ? v : 0.0;
    };
    if (obj.contains(QStringLiteral("freq")))
        setFreqValue(number("freq"));
    if (obj.contains(QStringLiteral("duty")))
        setDutyValue(number("duty"));
    if (obj.contains(QStringLiteral("power")))
        setPowerValue(number("power"));
}

// exchange() stores the value and returns the old one in a single step, so two threads setting the
// same new value raise one signal between them. It is emitted on the calling thread.
#define VX_ATOMIC_SETTER(Name, member, Type, signal)                                                          \
    void KLaserDevice::Name(Type v)                                                                            \
    {                                                                                                          \
        if (member.exchange(v) != v)                                                                           \
            emit signal();                                                                                     \
    }

VX_ATOMIC_SETTER(setIsConnect, m_isConnect, bool, isConnectChanged)
VX_ATOMIC_SETTER(setFreqValue, m_freq, double, freqChanged)
VX_ATOMIC_SETTER(setDutyValue, m_duty, double, dutyChanged)
VX_ATOMIC_SETTER(setPowerValue, m_power, double, powerChanged)
VX_ATOMIC_SETTER(setLaserGate, m_laserGate, bool, laserGateChanged)
VX_ATOMIC_SETTER(setRedLaser, m_redLaser, bool, redLaserChanged)
VX_ATOMIC_SETTER(setIsProcessing, m_isProcessing, bool, isProcessingChanged)
VX_ATOMIC_SETTER(setIsLaserOn, m_isLaserOn, bool, isLaserOnChanged)
#undef VX_ATOMIC_SETTER

#include "kairdevice.h"

#include "kdevicejournal.h"

#include <QDebug>
#include <cmath>
#include <QtConcurrent>

bool Air_Board::switchAir(int type)
{
    if (type < 0 || type > 7) {
        qInfo().noquote() << QStringLiteral("换气错误");
        return false;
    }
    m_type = type;
    return true;
}

KAirDevice::KAirDevice(QObject *parent)
    : QObject(parent)
{
    m_registry.insert(QStringLiteral("Board"), [] { return QSharedPointer<AirInterFace>(new Air_Board); });
}

KAirDevice::~KAirDevice() = default;

KAirDevice *KAirDevice::instance()
{
    static KAirDevice device;
    return &device;
}

QSharedPointer<AirInterFace> KAirDevice::switchInterface(const QString &name)
{
    auto factory = m_registry.constFind(name);
    if (factory == m_registry.constEnd())
        return {};
    QSharedPointer<AirInterFace> created = (*factory)();
    QMutexLocker locker(&m_interfaceLock);
    m_current = created;
    return created;
}

QSharedPointer<AirInterFace> KAirDevice::currentInterface() const
{
    QMutexLocker locker(&m_interfaceLock);
    return m_current;
}

void KAirDevice::loadAirCorrects()
{
}

void KAirDevice::saveAirCorrects()
{
}

void KAirDevice::airOff(bool isAync)
{
    if (isAync)
        QtConcurrent::run([this] { airOffBody(); });
    else
        airOffBody();
}

void KAirDevice::setAirPre(double bar, bool isAync)
{
    if (!std::isfinite(bar) || bar < 0.0)
        return;
    setAirPreValue(bar);
    auto body = [this, bar] {
        QMutexLocker locker(&m_deviceLock);
        KDeviceJournal::record(QStringLiteral("gas pressure %1").arg(bar));
        if (QSharedPointer<AirInterFace> air = currentInterface())
            air->setAirPre(bar);
    };
    if (isAync)
        QtConcurrent::run(body);
    else
        body();
}

bool KAirDevice::airOn()
{
    QMutexLocker locker(&m_deviceLock);
    KDeviceJournal::record(QStringLiteral("gas on"));
    QSharedPointer<AirInterFace> air = currentInterface();
    // Without an implementation there is no gas to open.
    const bool ok = air && air->airOn();
    if (ok)
        setIsAirOn(true);
    return ok;
}

bool KAirDevice::switchAir(int type)
{
    QMutexLocker locker(&m_deviceLock);
    KDeviceJournal::record(QStringLiteral("gas type %1").arg(type));
    QSharedPointer<AirInterFace> air = currentInterface();
    if (air && !air->switchAir(type))
        return false;
    if (type < 0 || type > 7)
        return false;
    setCurrentAirType(type);
    return true;
}

bool KAirDevice::waitAir()
{
    QSharedPointer<AirInterFace> air = currentInterface();
    return air && air->waitAir();
}

void KAirDevice::airOffBody()
{
    QMutexLocker locker(&m_deviceLock);
    KDeviceJournal::record(QStringLiteral("gas off"));
    setIsProcessing(true);
    QSharedPointer<AirInterFace> air = currentInterface();
    if (air)
        setIsAirOn(!air->airOff());
    setIsProcessing(false);
}

void KAirDevice::setAirPreValue(double bar)
{
    if (m_airPre == bar)
        return;
    m_airPre = bar;
    emit airPreChanged();
}

void KAirDevice::setIsAirOn(bool on)
{
    if (m_isAirOn.exchange(on) != on)
        emit isAirOnChanged();
}

void KAirDevice::setIsProcessing(bool processing)
{
    if (m_isProcessing.exchange(processing) != processing)
        emit isProcessingChanged();
}

void KAirDevice::setCurrentAirType(int type)
{
    if (m_currentAirType == type)
        return;
    m_currentAirType = type;
    emit currentAirTypeChanged();
}

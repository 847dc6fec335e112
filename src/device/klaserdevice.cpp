#include "klaserdevice.h"

#include "kdevicejournal.h"

#include <cmath>

KLaserDevice::KLaserDevice(QObject *parent)
    : QObject(parent)
{
}

KLaserDevice::~KLaserDevice() = default;

KLaserDevice *KLaserDevice::instance()
{
    static KLaserDevice device;
    return &device;
}

void KLaserDevice::init()
{
}

void KLaserDevice::deInit()
{
    laserOff(0);
}

double KLaserDevice::power() const
{
    QMutexLocker lock(&m_mutex);
    return m_power;
}

double KLaserDevice::freq() const
{
    QMutexLocker lock(&m_mutex);
    return m_freq;
}

double KLaserDevice::duty() const
{
    QMutexLocker lock(&m_mutex);
    return m_duty;
}

bool KLaserDevice::isLaserOn() const
{
    QMutexLocker lock(&m_mutex);
    return m_laserOn;
}

namespace {
bool storeValue(QMutex &mutex, double &slot, double v)
{
    QMutexLocker lock(&mutex);
    if (slot == v)
        return false;
    slot = v;
    return true;
}
} // namespace

bool KLaserDevice::setPower(double percent)
{
    if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0)
        return false;
    KDeviceJournal::record(QStringLiteral("laser power %1").arg(percent));
    if (storeValue(m_mutex, m_power, percent))
        emit powerChanged();
    return true;
}

bool KLaserDevice::setFreq(double hz)
{
    if (!std::isfinite(hz) || hz < 0.0)
        return false;
    KDeviceJournal::record(QStringLiteral("laser freq %1").arg(hz));
    if (storeValue(m_mutex, m_freq, hz))
        emit freqChanged();
    return true;
}

bool KLaserDevice::setDuty(double percent)
{
    if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0)
        return false;
    KDeviceJournal::record(QStringLiteral("laser duty %1").arg(percent));
    if (storeValue(m_mutex, m_duty, percent))
        emit dutyChanged();
    return true;
}

void KLaserDevice::setFpd()
{
    KDeviceJournal::record(QStringLiteral("laser fpd %1 %2 %3").arg(freq()).arg(power()).arg(duty()));
}

void KLaserDevice::laserOn(int laser)
{
    KDeviceJournal::record(QStringLiteral("laser on %1").arg(laser));
    bool changed;
    {
        QMutexLocker lock(&m_mutex);
        changed = !m_laserOn;
        m_laserOn = true;
    }
    if (changed)
        emit isLaserOnChanged();
}

void KLaserDevice::laserOff(int laser)
{
    KDeviceJournal::record(QStringLiteral("laser off %1").arg(laser));
    bool changed;
    {
        QMutexLocker lock(&m_mutex);
        changed = m_laserOn;
        m_laserOn = false;
    }
    if (changed)
        emit isLaserOnChanged();
}

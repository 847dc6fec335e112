#include "klaserdevice.h"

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
}

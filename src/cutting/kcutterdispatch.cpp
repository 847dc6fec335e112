#include "kcutterdispatch.h"

#include <cmath>

#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"

KCutterDispatch::KCutterDispatch(QObject *parent)
    : QObject(parent)
{
}

KCutterDispatch::~KCutterDispatch() = default;

KCutterDispatch *KCutterDispatch::instance()
{
    static KCutterDispatch dispatch;
    return &dispatch;
}

void KCutterDispatch::init()
{
    // The Z value shown on the control panel starts at the current position.
    const double z = KMotionManager::instance()->currentZ();
    KUserSetting::instance()->setZShowValue(std::round(z * 100.0) / 100.0);
}

void KCutterDispatch::deInit()
{
}

#include "ksplitzoneview.h"

#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

KSplitZoneView::KSplitZoneView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KSplitZoneView::~KSplitZoneView() = default;

KSplitZoneView *KSplitZoneView::instance()
{
    static KSplitZoneView view;
    return &view;
}

void KSplitZoneView::init(KSplitZoneView *view)
{
    if (!view)
        return;
    KUserSetting *settings = KUserSetting::instance();
    KDeviceConfig *device = KDeviceConfig::instance();
    connect(settings, &KUserSetting::xAxisReturnHomeToLimitDirTypeChanged, view, &KSplitZoneView::recalculate);
    connect(settings, &KUserSetting::yAxisReturnHomeToLimitDirTypeChanged, view, &KSplitZoneView::recalculate);
    connect(device, &KDeviceConfig::cutRangeTopChanged, view, &KSplitZoneView::recalculate);
    connect(device, &KDeviceConfig::cutRangeBottomChanged, view, &KSplitZoneView::recalculate);
    connect(device, &KDeviceConfig::cutRangeLeftChanged, view, &KSplitZoneView::recalculate);
    connect(device, &KDeviceConfig::cutRangeRightChanged, view, &KSplitZoneView::recalculate);
}

void KSplitZoneView::recalculate()
{
    update();
}

void KSplitZoneView::paint(QPainter *)
{
}

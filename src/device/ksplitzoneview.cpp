#include "ksplitzoneview.h"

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
}

void KSplitZoneView::recalculate()
{
    update();
}

void KSplitZoneView::paint(QPainter *)
{
}

#include "kcontourview.h"

KContourView::KContourView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KContourView::~KContourView() = default;

KContourView *KContourView::instance()
{
    static KContourView view;
    return &view;
}

void KContourView::paint(QPainter *)
{
}

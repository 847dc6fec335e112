#include "kdrawingview.h"

KDrawingView::KDrawingView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &KDrawingView::notifyUpdate, this, [this] { update(); });
}

KDrawingView::~KDrawingView() = default;

KDrawingView *KDrawingView::instance()
{
    static KDrawingView view;
    return &view;
}

KDrawingView *KDrawingView::slaveInstance()
{
    static KDrawingView view;
    return &view;
}

void KDrawingView::paint(QPainter *)
{
}

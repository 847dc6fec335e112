#include "kcutterview.h"

KCutterView::KCutterView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KCutterView::~KCutterView() = default;

KCutterView *KCutterView::instance()
{
    static KCutterView view;
    return &view;
}

KCutterView *KCutterView::slaveInstance()
{
    static KCutterView view;
    return &view;
}

void KCutterView::paint(QPainter *)
{
}

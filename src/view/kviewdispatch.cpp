#include "kviewdispatch.h"

KViewDispatch::KViewDispatch(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KViewDispatch::~KViewDispatch() = default;

KViewDispatch *KViewDispatch::instance()
{
    static KViewDispatch dispatch;
    return &dispatch;
}

void KViewDispatch::paint(QPainter *)
{
}

#include "kvisionview.h"

KVisionView::KVisionView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

KVisionView::~KVisionView() = default;

KVisionView *KVisionView::instance()
{
    static KVisionView view;
    return &view;
}

void KVisionView::init(KVisionView *view)
{
    if (!view || view->m_initialised)
        return;
    view->m_initialised = true;
    // The camera setup and its loops come with the vision work.
}

void KVisionView::close()
{
    m_stop.storeRelease(1);
}

void KVisionView::paint(QPainter *)
{
}

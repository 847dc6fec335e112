#include "kvisionview.h"

#include <cmath>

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

void KVisionView::setErrorTipsCounts(int count)
{
    if (m_errorTipsCounts.fetchAndStoreOrdered(count) != count)
        emit errorTipsCountsChanged();
}

double KVisionView::exposureRatio() const
{
    return m_exposureRatio;
}

void KVisionView::setExposureRatio(double ratio)
{
    if (!std::isfinite(ratio) || ratio <= 0.0 || ratio == m_exposureRatio)
        return;
    m_exposureRatio = ratio;
    emit exposureRatioChanged();
}

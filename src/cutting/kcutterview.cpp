/*
 * Collects the points the head has passed and paints them as a line, with a cross at the newest
 * one. Points arrive through appendCuttedPath, directly or by the notify signals; a paint then
 * asks for the view's transform and either extends the cached image or rebuilds it. m_drawn ties
 * the two together: it says how many points of m_path the cache already shows. Adding or clearing
 * points does not repaint by itself, so notifyUpdate or update has to follow.
 */
#include "kcutterview.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "kdrawingview.h"

namespace {
QPointF toScreen(const QPointF &p, const KCutterView::Transform &t)
{
    // The drawing's y axis points up and the screen's down, hence the minus. With factor 2 and
    // offset (100, 300), the point (10, 20) lands at (120, 260).
    return QPointF(t.factor * p.x() + t.offset.x(), t.offset.y() - t.factor * p.y());
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Far-off points are kept on a line the painter can handle.
QPointF clampScreen(QPointF p)
{
    constexpr double kFar = 1e6;
    return QPointF(qBound(-kFar, p.x(), kFar), qBound(-kFar, p.y(), kFar));
}

KCutterView::Transform fromView(KDrawingView *v)
{
    KCutterView::Transform t;
    if (v) {
        t.factor = v->factor();
        t.offset = v->offset();
    }
    return t;
}
} // namespace

KCutterView::KCutterView(ViewGetter view, const QColor &color, QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_view(std::move(view))
    , m_color(color)
{
    setShowLaserHead(false);
    // With this as the context object, a signal emitted from another thread is queued to the
    // item's own thread, so the path is changed there and not in the emitter's.
    connect(this, &KCutterView::notifyAppendCuttedPath, this,
            [this](QPointF pt, bool head, bool path) { appendCuttedPath(pt, head, path); });
    connect(this, &KCutterView::notifyClearCuttedPath, this, [this] { clearCuttedPath(); });
    connect(this, &KCutterView::notifyUpdate, this, [this] { update(); });
}

KCutterView::~KCutterView() = default;

KCutterView *KCutterView::instance()
{
    // The getter looks the view up at each paint, so zoom and pan are followed. The item belongs
    // to the thread that makes the first call.
    static KCutterView view([] { return fromView(KDrawingView::instance()); }, Qt::yellow);
    return &view;
}

KCutterView *KCutterView::slaveInstance()
{
    static KCutterView view([] { return fromView(KDrawingView::slaveInstance()); }, QColor("lightblue"));
    return &view;
}

void KCutterView::setShowLaserHead(bool on)
{
    if (m_showHead == on)
        return;
    m_showHead = on;
    emit showLaserHeadChanged();
}

void KCutterView::setShowLaserPath(bool on)
{
    if (m_showPath == on)
        return;
    m_showPath = on;
    emit showLaserPathChanged();
}

void KCutterView::appendCuttedPath(QPointF pt, bool showHead, bool showPath)
{
    if (finite(pt) && (m_path.isEmpty() || m_path.last() != pt))
        m_path.append(pt);
    // Both flags are overwritten even when the point was refused; a caller that leaves showHead
    // out hides the cross.
    setShowLaserHead(showHead);
    setShowLaserPath(showPath);
}

void KCutterView::clearCuttedPath()
{
    m_path.clear();
    // The counter must fall with the path. Left at 500, it would keep the first 500 points of the
    // next run from being drawn.
    m_drawn = 0;
    m_cache = QImage();
}

KCutterView::Transform KCutterView::transform() const
{
    Transform t = m_view ? m_view() : Transform();
    // An unusable transform falls back to factor 1 and no offset, so no NaN reaches the painter or
    // the cache comparison.
    if (!std::isfinite(t.factor) || t.factor <= 0 || !finite(t.offset))
        t = Transform();
    return t;
}

void KCutterView::paint(QPainter *painter)
{
    paintTo(painter, size().toSize());
}

void KCutterView::redrawCache(const QSize &size, const Transform &t)
{
    m_cache = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before drawing.
    m_cache.fill(Qt::transparent);
    m_cacheTransform = t;
    m_drawn = 0;
    ++m_fullRedraws;
    drawSince(0, t);
}

void KCutterView::drawSince(int from, const Transform &t)
{
    const int n = m_path.size();
    if (m_cache.isNull() || n == 0)
        return;
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(m_color, 2));
    // Continue from the last point already drawn so the line has no gap.
    const int start = std::max(0, from - 1);
    QPointF last = clampScreen(toScreen(m_path.at(start), t));
    // A path of one point has no line to draw, so it shows as a dot.
    if (n - start == 1) {
        p.drawPoint(last);
    } else {
        QVector<QPointF> pts;
        pts.reserve(std::min(n - start, 1 << 16));
        pts.append(last);
        for (int i = start + 1; i < n; ++i) {
            // The newest point is kept however close it is, because the next call continues from
            // it.
            const QPointF s = clampScreen(toScreen(m_path.at(i), t));
            // Points on the pixel of the previous one add nothing to the picture.
            if (std::abs(s.x() - last.x()) < 0.5 && std::abs(s.y() - last.y()) < 0.5 && i != n - 1)
                continue;
            pts.append(s);
            // The distance counts from the last point kept, not the last one seen, so slow
            // movement adds up: with steps of 0.2 pixels the third one, at 0.6, is drawn.
            last = s;
            if (pts.size() >= (1 << 16)) {
                p.drawPolyline(pts.constData(), pts.size());
                pts.clear();
                // The end of one piece starts the next; without it the line would break every
                // 65536 points.
                pts.append(last);
            }
        }
        if (pts.size() > 1)
            p.drawPolyline(pts.constData(), pts.size());
    }
    m_drawn = n;
}

void KCutterView::paintTo(QPainter *painter, const QSize &size)
{
    if (m_path.isEmpty() || size.isEmpty())
        return;
    const Transform t = transform();
    if (m_showPath) {
        // While the path is hidden the cache is left behind; once shown again, drawSince adds what
        // was missed.
        if (m_cache.isNull() || m_cache.size() != size || m_cacheTransform.factor != t.factor
            || m_cacheTransform.offset != t.offset)
            redrawCache(size, t);
        else if (m_drawn < m_path.size())
            drawSince(m_drawn, t);
        painter->drawImage(0, 0, m_cache);
    }
    if (m_showHead) {
        // The cross goes straight to the painter and not into the cache, where old crosses would
        // pile up.
        const QPointF s = clampScreen(toScreen(m_path.last(), t));
        painter->setPen(QPen(Qt::red, 1));
        painter->drawLine(QPointF(s.x() - 15, s.y() - 15), QPointF(s.x() + 15, s.y() + 15));
        painter->drawLine(QPointF(s.x() - 15, s.y() + 15), QPointF(s.x() + 15, s.y() - 15));
    }
}

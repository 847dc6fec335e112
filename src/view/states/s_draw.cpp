/*
 * Collects the clicks for new shapes and draws their rubber-band previews. Most tools share one
 * cycle: the first press fills the dispatcher's cache points with start, option slot and live
 * point, later presses complete the list, and the last one writes the option and passes the list
 * to the editing object. Paint reads the same cache and uses its size to tell which stage the
 * shape is in. The polyline instead stores pairs of segment data and vertex, and its paint also
 * writes computed bulges back to the cache.
 */
#include "s_draw.h"

#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

#include "entity/kentitypolyline.h"
#include "geometry/kcurvehelpers.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

KViewDispatch *canvas()
{
    return KViewDispatch::instance();
}

KDrawingView *view()
{
    return canvas()->view();
}

QPointF scr(const QPointF &world)
{
    return view()->worldToScreen(world);
}

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double dist(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The small circle marking the centre.
void drawMarker(QPainter *painter, const QPointF &c)
{
    painter->drawArc(QRectF(c.x() - 3, c.y() - 3, 6, 6), 0, 5760);
}

} // namespace

// Index 1 is only a filler until this point, where it receives the option, such as direction or
// star count. The caller's list is cleared, so the finish that follows stores an empty cache and
// the next press begins a new shape.
void s_drawBase::handOver(QList<QPointF> &points, const QPointF &option)
{
    if (points.size() > 1)
        points[1] = option;
    canvas()->editing()->drawEntity(points);
    points.clear();
}

void s_drawBase::begin(QList<QPointF> &points, const QPointF &p, const QString &prompt)
{
    points = {p, QPointF(0, 0), p};
    emit view()->notifyDrawInfo(prompt);
}

void s_drawBase::finish(const QList<QPointF> &points)
{
    canvas()->setCachePoints(points);
    emit view()->notifyUpdate();
}

// The second press uses the corner already cached at index 2; its own position is not read. A list
// of one or two entries is stored back unchanged.
void s_drawBase::twoCorners(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty())
        begin(points, world, QObject::tr("请指定对角"));
    else if (points.size() > 2)
        handOver(points, cwOption());
    finish(points);
}

// The list size is the state: 0 entries become 3, then 4, then the shape is handed over and the
// list is empty again. The second press leaves index 2 as it was cached and appends its own
// position as index 3. The third press hands over index 3 as cached, without reading its own
// position.
void s_drawBase::threeClicks(const QPointF &world, const QString &first, const QString &second,
                             const QPointF &option)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty()) {
        begin(points, world, first);
    } else if (points.size() == 3) {
        points.append(world);
        emit view()->notifyDrawInfo(second);
    } else if (points.size() == 4) {
        handOver(points, option);
    }
    finish(points);
}

QPointF s_drawBase::cwOption()
{
    return QPointF(canvas()->cw() ? 1.0 : 0.0, 0.0);
}

// ---- line ------------------------------------------------------------------------------

void s_drawLine::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty())
        begin(points, world, QObject::tr("请指定终点"));
    else if (points.size() == 3)
        handOver(points, QPointF(0, 0));
    finish(points);
}

void s_drawLine::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    painter->drawLine(QLineF(scr(points.at(0)), scr(points.at(2))));
}

// ---- circle ----------------------------------------------------------------------------

void s_drawCircle::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.isEmpty())
        begin(points, world, QObject::tr("请指定圆上的一点"));
    else if (points.size() == 3)
        handOver(points, cwOption());
    finish(points);
}

void s_drawCircle::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    const QPointF c = scr(points.at(0));
    drawMarker(painter, c);
    // The radius is measured between converted points, so it is already in pixels.
    const double r = dist(scr(points.at(2)), c);
    painter->drawEllipse(c, r, r);
}

// ---- arc -------------------------------------------------------------------------------

void s_drawArc::press(const QPointF &world)
{
    threeClicks(world, QObject::tr("请指定起点"), QObject::tr("请指定终点"), cwOption());
}

void s_drawArc::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    const QPointF c = scr(points.at(0));
    const QPointF third = scr(points.at(2));
    drawMarker(painter, c);
    const double r = dist(third, c);
    if (points.size() == 3) {
        painter->drawEllipse(c, r, r);
        return;
    }
    const QPointF fourth = scr(points.at(3));
    const double a1 = std::atan2(third.y() - c.y(), third.x() - c.x());
    const double a2 = std::atan2(fourth.y() - c.y(), fourth.x() - c.x());
    // Screen y grows downwards, so atan2 angles run clockwise while Qt's run counterclockwise; a1
    // - a2 is therefore the counterclockwise sweep, brought into 0 to 2 pi. From the right (a1 =
    // 0) to the top (a2 = -pi/2) it is pi/2, a span of 1440 sixteenths of a degree. Clockwise
    // takes the rest, -3 pi/2 or -4320. Coinciding directions give span 0 counterclockwise and a
    // full turn clockwise.
    double e = a1 - a2;
    if (e < 0.0)
        e += 2 * M_PI;
    const double s = a1 > 0.0 ? 2 * M_PI - a1 : -a1;
    const double sweep = canvas()->cw() ? e - 2 * M_PI : e;
    const double start = s / (2 * M_PI) * 5760.0;
    const double span = sweep / (2 * M_PI) * 5760.0;
    // Converting a non-finite double to int is undefined, so such values must stop here.
    if (!std::isfinite(start) || !std::isfinite(span) || !std::isfinite(r))
        return;
    painter->drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(start), int(span));
}

// ---- ellipse ---------------------------------------------------------------------------

void s_drawEllipse::press(const QPointF &world)
{
    threeClicks(world, QObject::tr("请指定X轴长"), QObject::tr("请指定Y轴长"), cwOption());
}

void s_drawEllipse::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    const QPointF c = scr(points.at(0));
    drawMarker(painter, c);
    const double a = dist(scr(points.at(2)), c);
    if (points.size() == 3) {
        painter->drawEllipse(c, a, a);
        return;
    }
    // Only the distances from the centre count, not the directions, so the half axes a and b stay
    // aligned with the screen.
    const double b = dist(scr(points.at(3)), c);
    painter->drawEllipse(QRectF(c.x() - a, c.y() - b, 2 * a, 2 * b));
}

// ---- rectangle and runway ----------------------------------------------------------------

void s_drawRect::press(const QPointF &world)
{
    twoCorners(world);
}

void s_drawRect::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    const QPointF a = scr(points.at(0));
    const QPointF b = scr(points.at(2));
    // The corners are cut to whole pixels below, and that conversion is undefined for NaN or
    // infinity.
    if (!finite(a) || !finite(b))
        return;
    const QPoint p0(int(a.x()), int(a.y()));
    const QPoint p1(int(b.x()), int(b.y()));
    painter->drawLine(p0, QPoint(p1.x(), p0.y()));
    painter->drawLine(QPoint(p1.x(), p0.y()), p1);
    painter->drawLine(p1, QPoint(p0.x(), p1.y()));
    painter->drawLine(QPoint(p0.x(), p1.y()), p0);
}

void s_drawRunway::press(const QPointF &world)
{
    twoCorners(world);
}

void s_drawRunway::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    if (points.size() < 3)
        return;
    const QPointF a = scr(points.at(0));
    const QPointF b = scr(points.at(2));
    if (!finite(a) || !finite(b))
        return;
    const double xl = std::min(a.x(), b.x()), xr = std::max(a.x(), b.x());
    const double yt = std::min(a.y(), b.y()), yb = std::max(a.y(), b.y());
    // The end caps are centred on the left and right sides, so they reach r beyond the clicked
    // box. Corners (0, 0) and (100, 40) give r = 20 and an outline from x = -20 to 120. Both arcs
    // start at the top; the negative span goes round the right side, the positive one round the
    // left.
    const double r = (yb - yt) / 2.0;
    painter->drawLine(QLineF(xl, yt, xr, yt));
    painter->drawLine(QLineF(xl, yb, xr, yb));
    painter->drawArc(QRectF(xr - r, yt, 2 * r, 2 * r), 90 * 16, -180 * 16);
    painter->drawArc(QRectF(xl - r, yt, 2 * r, 2 * r), 90 * 16, 180 * 16);
}

// ---- star --------------------------------------------------------------------------------

void s_drawStar::press(const QPointF &world)
{
    threeClicks(world, QObject::tr("请指定星星内顶点"), QObject::tr("请指定星星外顶点"), QPointF(canvas()->starEdgeConunt(), 0));
}

void s_drawStar::paint(QPainter *painter)
{
    const QList<QPointF> points = canvas()->cachePoints();
    const int n = canvas()->starEdgeConunt();
    // A count below 1 would leave the outline empty, and first() needs an element; the upper limit
    // bounds the work of one repaint.
    if (points.size() < 3 || n < 1 || n > maxPreviewCount)
        return;
    const QPointF c = scr(points.at(0));
    const QPointF third = scr(points.at(2));
    const double tip = dist(third, c);
    // Until the fourth point exists the inner radius follows the tip radius: a tip of 100 gives
    // 38.2. Inner vertices sit half a step after each tip, at 36 degrees for five tips.
    const double valley = 0.382 * (points.size() > 3 ? dist(scr(points.at(3)), c) : tip);
    const double theta0 = std::atan2(third.y() - c.y(), third.x() - c.x());
    const double step = 2 * M_PI / n;
    QPolygonF star;
    star.reserve(2 * n + 1);
    for (int k = 0; k < n; ++k) {
        const double t = theta0 + k * step;
        const double v = t + 0.5 * step;
        star << c + QPointF(tip * std::cos(t), tip * std::sin(t))
             << c + QPointF(valley * std::cos(v), valley * std::sin(v));
    }
    star << star.first();
    painter->drawPolyline(star);
}

// ---- polyline ----------------------------------------------------------------------------

void s_drawPolyline::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    const double a = canvas()->arc() ? 1.0 : 0.0;
    if (points.isEmpty()) {
        // Entries come in pairs: (bulge, arc flag), then the vertex where that segment starts. The
        // last pair is the live end.
        points = {QPointF(0, a), world, QPointF(0, 0), world};
        emit view()->notifyDrawInfo(QObject::tr("请指定下一点"));
    } else if (points.size() > 2) {
        // The live vertex becomes fixed as cached and takes the current arc mode for the segment
        // leaving it, then a new live pair follows. The list grows 4, 6, 8 and is not handed over
        // here.
        points[points.size() - 2].setY(a);
        points << QPointF(0, 0) << world;
        emit view()->notifyDrawInfo(QObject::tr("请指定下一点"));
    }
    finish(points);
}

// Makes each arc segment leave in the direction in which the previous one arrived. Adding pi/2 to
// tau gives that direction in screen coordinates, so the starting value 0 means downwards on the
// screen. Segments must be visited in order, because each sets tau for the next. The last vertex
// has no segment, hence the i + 3 bound.
bool s_drawPolyline::updateBulges(QList<QPointF> &points, double factor, const QPointF &offset)
{
    bool changed = false;
    const auto toScreen = [&](const QPointF &w) {
        return QPointF(factor * w.x() + offset.x(), offset.y() - factor * w.y());
    };
    double tau = 0.0;
    for (int i = 0; i + 3 < points.size(); i += 2) {
        const QPointF p = toScreen(points.at(i + 1));
        const QPointF q = toScreen(points.at(i + 3));
        const double phi = std::atan2(q.y() - p.y(), q.x() - p.x());
        double bulge = 0.0;
        bool straight = points.at(i).y() == 0.0;
        if (!straight) {
            // With tau = 0 and a chord pointing right (phi = 0) this is tan(pi/4) = 1, a half
            // circle. For p = (0, 0) and q = (10, 0), t is 0 and the centre z is (5, 0); tau
            // becomes pi, so the arc ends heading upwards.
            bulge = std::tan((M_PI - 2.0 * (phi - tau)) / 4.0);
            // A tangent along the chord gives no arc; it is drawn straight.
            if (!std::isfinite(bulge) || std::abs(bulge) < 1e-12) {
                bulge = 0.0;
                straight = true;
            } else {
                const double t = (1.0 / bulge - bulge) / 2.0;
                const QPointF z((p.x() + q.x() - (p.y() - q.y()) * t) / 2.0,
                                ((p.x() - q.x()) * t + (p.y() + q.y())) / 2.0);
                tau = std::atan2(q.y() - z.y(), q.x() - z.x()) + (bulge >= 0.0 ? M_PI : 0.0);
            }
        }
        if (straight)
            tau = std::atan2(p.y() - q.y(), p.x() - q.x()) + M_PI / 2.0;
        if (!std::isfinite(tau))
            tau = 0.0;
        // Bulge is finite by now, so NaN cannot make this differ on every repaint; identical input
        // reports no change.
        if (points.at(i).x() != bulge) {
            points[i].setX(bulge);
            changed = true;
        }
    }
    return changed;
}

void s_drawPolyline::paint(QPainter *painter)
{
    QList<QPointF> points = canvas()->cachePoints();
    if (points.size() <= 3)
        return;
    KDrawingView *v = view();
    const double factor = v->factor();
    const QPointF offset = v->offset();
    // Written as a negated test so that a NaN factor is rejected as well.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const bool changed = updateBulges(points, factor, offset);

    QList<KBulgeVertex> vertices;
    vertices.reserve(points.size() / 2);
    for (int k = 0; 2 * k + 1 < points.size(); ++k)
        vertices.append(KBulgeVertex(points.at(2 * k + 1).x(), points.at(2 * k + 1).y(), points.at(2 * k).x()));
    const KEntityPolyline preview(vertices);
    painter->save();
    // The preview is in world units; this matrix scales it and flips y on top of the painter's
    // existing transform. Pen width 0 is cosmetic, so lines stay one pixel wide at any zoom.
    painter->setTransform(QTransform(factor, 0, 0, -factor, offset.x(), offset.y()), true);
    painter->setPen(QPen(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::transparent);
    for (const KEdge &edge : preview.contour(0.05)) {
        if (!edge.isArc()) {
            painter->drawLine(QLineF(edge.startPoint(), edge.endPoint()));
            continue;
        }
        painter->drawPolyline(arcToPolygon(edge.centre().x(), edge.centre().y(), edge.radius(), edge.startAngle(),
                                           edge.endAngle(), 1.0 / factor));
    }
    painter->restore();
    // The bulges were computed on a local copy. Storing them keeps the cached list in step with
    // what was drawn, and an unchanged list is not written.
    if (changed)
        canvas()->setCachePoints(points);
}

// ---- point and text ------------------------------------------------------------------------

void s_drawPoint::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    points.append(world);
    // Slot 1 gets its own value back, so the list goes over unaltered. With an empty cache it
    // holds just this click, and handOver ignores the option.
    handOver(points, points.size() > 1 ? points.at(1) : QPointF());
    finish(points);
}

void s_drawText::press(const QPointF &world)
{
    QList<QPointF> points = canvas()->cachePoints();
    points.append(world);
    // One press completes the text entry as well, and the cleared list leaves the cache empty for
    // the next one.
    handOver(points, points.size() > 1 ? points.at(1) : QPointF());
    finish(points);
}

/*
 * Keeps a free-form outline as a painter path and derives the extents, the closed and clockwise
 * bits and the edge chain from it. The constructors do the deriving and the path stays as it is
 * afterwards, so transforms build a new entity from a mapped path and then carry the properties
 * over. A shift, factor or angle that fails its check gives a plain clone. Flattening and the
 * nearest-point search read the path itself, not the chain.
 */
#include "kentityspline.h"

#include "kentitytransform_p.h"

#include "geometry/kcurvehelpers.h"
#include "geometry/klinehelpers.h"

using namespace KEntityTransform;

namespace {

QPointF elementPoint(const QPainterPath &path, int i)
{
    const QPainterPath::Element e = path.elementAt(i);
    return QPointF(e.x, e.y);
}

float squaredDistanceF(const QPointF &p, const QPointF &q)
{
    const float dx = float(p.x() - q.x());
    const float dy = float(p.y() - q.y());
    return dx * dx + dy * dy;
}

} // namespace

KEntitySpline::KEntitySpline(const QPainterPath &path)
    : KEntitySpline(path, DeferredChain)
{
    // Counts m_path, not the argument: the delegated constructor empties a refused path, which
    // then gets no chain.
    if (m_path.elementCount() >= 2)
        buildEdgeChain();
}

KEntitySpline::KEntitySpline(const QPainterPath &path, DeferredChainTag)
    : m_path(path)
{
    for (int i = 0; i < m_path.elementCount(); ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        if (!usableGeometry({e.x, e.y})) {
            m_path = QPainterPath();
            refuseGeometry();
            break;
        }
    }
    const int n = m_path.elementCount();
    if (n == 0)
        return;
    setExtents(m_path.boundingRect());
    // Compares the last element with the first of the whole path, also when further moves lie
    // between them.
    setState(ClosedState, m_path.currentPosition() == elementPoint(m_path, 0));
    if (n < 2) {
        setState(ClockwiseState, false);
        return;
    }
    // Shoelace sum over the elements, with cubic control points taken as corners. With y up,
    // (0,0), (0,1), (1,1), (1,0), (0,0) adds 0 + 2 + 0 + 0 = 2, which is positive and so
    // clockwise.
    double s = 0.0;
    QPointF previous = elementPoint(m_path, 0);
    for (int i = 1; i < n; ++i) {
        const QPointF p = elementPoint(m_path, i);
        s += (previous.y() + p.y()) * (p.x() - previous.x());
        previous = p;
    }
    setState(ClockwiseState, s > 0.0);
}

KEntitySpline::~KEntitySpline() = default;

KEntityHandle KEntitySpline::translated(double dx, double dy) const
{
    if (!usableShift(dx, dy))
        return clone();
    // The deferred form skips flattening the moved path, unlike clone, which goes through the
    // constructor that builds the chain.
    KEntityHandle moved = makeEntity<KEntitySpline>(m_path.translated(dx, dy), DeferredChain);
    copyPropertiesTranslated(moved, dx, dy);
    return moved;
}

KEntityHandle KEntitySpline::clone() const
{
    KEntityHandle copy = makeEntity<KEntitySpline>(m_path);
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntitySpline::reversed() const
{
    KEntityHandle copy = makeEntity<KEntitySpline>(m_path.toReversed());
    copyPropertiesTo(copy);
    // Has to follow copyPropertiesTo, as it works on what the copy has received.
    copy->remapEdgeCraftReversed();
    return copy;
}

// Mapping the elements is enough because an affine map of a cubic's control points gives the
// mapped cubic. The constructor derives the direction again, so a mirrored outline is judged by
// its new path.
KEntityHandle KEntitySpline::mappedCopy(const QTransform &t, const QPointF &centre) const
{
    KEntityHandle copy = makeEntity<KEntitySpline>(mapPathAbout(t, centre, m_path));
    copyPropertiesTo(copy);
    return copy;
}

KEntityHandle KEntitySpline::scaled(const QPointF &centre, double sx, double sy) const
{
    if (!usableFactors(sx, sy))
        return clone();
    return mappedCopy(scaling(sx, sy), centre);
}

KEntityHandle KEntitySpline::rotated(const QPointF &centre, double degrees) const
{
    if (!usableAngle(degrees))
        return clone();
    return mappedCopy(rotation(degrees), centre);
}

KEntityHandle KEntitySpline::sheared(const QPointF &centre, double shx, double shy) const
{
    if (!usableFactors(shx, shy))
        return clone();
    return mappedCopy(shearing(shx, shy), centre);
}

QVector<QPointF> KEntitySpline::toPoints(double tolerance) const
{
    // The path is flattened at a scale of 1/tolerance: zero, a negative value
    // or NaN would give NaN points (and lose the contour), a vanishing one a
    // flood of them.
    if (!(tolerance >= MinimumTolerance))
        tolerance = MinimumTolerance;
    // Qt flattens to a fixed fineness, so enlarging the path first makes the result finer. A
    // tolerance of 0.01 scales by 25, and the factor 0.04 below brings the points back to size.
    const QList<QPolygonF> polygons = m_path.toSubpathPolygons(QTransform::fromScale(0.25 / tolerance, 0.25 / tolerance));
    if (polygons.isEmpty())
        return {};
    QVector<QPointF> points = polygons.first();
    const double back = 4.0 * tolerance;
    for (QPointF &p : points)
        p *= back;
    return points;
}

QPointF KEntitySpline::nearestPoint(const QPointF &point) const
{
    const int n = m_path.elementCount();
    bool found = false;
    QPointF best = farMarker();
    float bestDistance = 0.0f;
    for (int i = 1; i < n; ++i) {
        const QPainterPath::ElementType kind = m_path.elementAt(i).type;
        QPointF candidate;
        if (kind == QPainterPath::LineToElement) {
            const QPointF a = elementPoint(m_path, i - 1);
            const QPointF b = elementPoint(m_path, i);
            candidate = projectPointOnLine(a.x(), a.y(), b.x(), b.y(), point);
        } else if (kind == QPainterPath::CurveToElement && i + 2 < n) {
            // A cubic takes four elements: the one before it as start, then two control points and
            // the end. The index skips the last two, so they are not read as segments.
            const KCubicBezier bezier{elementPoint(m_path, i - 1), elementPoint(m_path, i),
                                      elementPoint(m_path, i + 1), elementPoint(m_path, i + 2)};
            candidate = projectPointOnBezier(bezier, point);
            i += 2;
        } else {
            continue;
        }
        const float d = squaredDistanceF(point, candidate);
        // The strict comparison keeps the earlier segment on a tie; found lets the first candidate
        // in whatever its distance.
        if (!found || d < bestDistance) {
            found = true;
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

QList<double> KEntitySpline::params() const
{
    // Three values per element, so element i starts at 3 * i. A move to (0,0) and a line to (5,7)
    // give 0, 0, 0, 1, 5, 7.
    QList<double> values;
    const int n = m_path.elementCount();
    values.reserve(3 * n);
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        values << double(e.type) << e.x << e.y;
    }
    return values;
}

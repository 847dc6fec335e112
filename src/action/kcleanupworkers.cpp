/*
 * Cleans up drawing geometry: it joins open pieces into longer polylines, fits circles and
 * ellipses, thins points, finds duplicates, sorts out contour nesting and places micro-joints at
 * crossings. Joining is the one job with working state of its own: a Joiner loads both end points
 * of each open piece into a spatial index and a sorted set, then grows one chain at a time until
 * both are empty. The shape tests go from cheap checks on type or extents to comparisons of
 * sampled contours. Nesting is found by peeling contours off an index level by level. No state is
 * kept between calls, so results depend on the arguments alone.
 */
#include "kcleanupworkers.h"

#include "document/kentityindex.h"
#include "entity/kentities.h"
#include "geometry/kgeometrytypes.h"

#include <QLineF>
#include <QtMath>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <tuple>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// ---- joining --------------------------------------------------------------------------------

// One open piece, its vertices in its own direction.
struct Piece
{
    // A vertex's bulge belongs to the segment that leaves it, so the last vertex of an open piece
    // carries none that counts.
    QList<KBulgeVertex> vertices;
    QPointF start, end;
    bool polyline = false;
    int layer = 0;
};

// Each bulge has to move to the other end of its segment and change sign, because the arc is now
// run the other way. Bulges 0.5, 0.2, 0 come out as -0.2, -0.5, 0.
QList<KBulgeVertex> reversedVertices(const QList<KBulgeVertex> &v)
{
    QList<KBulgeVertex> out;
    const int n = v.size();
    out.reserve(n);
    for (int k = n - 1; k >= 0; --k) {
        // The segment that ended at vertex k now starts there.
        const double b = k > 0 ? -v.at(k - 1).bulge : 0.0;
        out.append(KBulgeVertex(v.at(k).x, v.at(k).y, b));
    }
    return out;
}

// NaN or infinite coordinates have to be kept out of the sorted set and the spatial trees, whose
// ordering relies on comparable numbers.
bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// The piece of an open line, arc or polyline; false when it has no usable geometry.
bool pieceOf(const KEntityHandle &e, Piece &piece)
{
    // Set before any early return, and later passed on to the polyline if this piece seeds a
    // chain.
    piece.layer = e->layer();
    if (e->type() == POLYLINE) {
        piece.vertices = static_cast<const KEntityPolyline *>(e.data())->vertices();
        piece.polyline = true;
        if (piece.vertices.size() < 2)
            return false;
        piece.start = QPointF(piece.vertices.first().x, piece.vertices.first().y);
        piece.end = QPointF(piece.vertices.last().x, piece.vertices.last().y);
    } else {
        // Read from the defining values: no edge chain is built for this.
        const QList<double> v = e->params();
        double bulge = 0.0;
        if (e->type() == ARC && v.size() >= 5) {
            const auto *arc = static_cast<const KEntityArc *>(e.data());
            // The angles are in radians. The end points are computed from centre, radius and
            // angles, and the curve itself survives only as the bulge of the first vertex.
            piece.start = QPointF(v[0] + v[2] * std::cos(v[3]), v[1] + v[2] * std::sin(v[3]));
            piece.end = QPointF(v[0] + v[2] * std::cos(v[4]), v[1] + v[2] * std::sin(v[4]));
            bulge = arc->bulge();
        } else if (e->type() == LINE && v.size() >= 4) {
            piece.start = QPointF(v[0], v[1]);
            piece.end = QPointF(v[2], v[3]);
        } else {
            return false;
        }
        // A bulge that is not finite turns the piece into its straight chord instead of spreading
        // NaN into the joined polyline.
        if (!std::isfinite(bulge))
            bulge = 0.0;
        piece.vertices = {KBulgeVertex(piece.start.x(), piece.start.y(), bulge),
                          KBulgeVertex(piece.end.x(), piece.end.y(), 0.0)};
    }
    return finitePoint(piece.start) && finitePoint(piece.end);
}

// Distance in single precision, as the join test takes it.
float singleDistance(const QPointF &a, const QPointF &b)
{
    // The subtraction is done in double and only the difference is narrowed, so large coordinates
    // do not lose the small gap being measured.
    const float dx = float(a.x() - b.x());
    const float dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

using EndPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using EndEntry = std::pair<EndPoint, quint32>; // id = piece * 2 + (1 for the end point)
using EndIndex = bgi::rtree<EndEntry, bgi::rstar<16>>;

// Greedy chain builder for a single run. A piece is taken out of the index the moment it enters a
// chain, so it ends up in exactly one output polyline. The two end points of a piece share an id
// apart from the lowest bit: piece 3 owns ids 6 (start) and 7 (end), and id / 2 leads back to the
// piece.
class Joiner
{
public:
    Joiner(std::vector<Piece> pieces, double tolerance)
        : m_pieces(std::move(pieces))
        , m_tol(float(tolerance))
    {
        std::vector<EndEntry> entries;
        entries.reserve(m_pieces.size() * 2);
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            for (int k = 0; k < 2; ++k) {
                const QPointF p = k ? m_pieces[i].end : m_pieces[i].start;
                const quint32 id = quint32(i * 2 + std::size_t(k));
                entries.emplace_back(EndPoint(p.x(), p.y()), id);
                m_remaining.insert(std::make_tuple(p.x(), p.y(), id));
            }
        }
        // Building the tree from the whole range at once packs it, which is cheaper than inserting
        // the entries one by one.
        m_index = EndIndex(entries.begin(), entries.end());
    }

    KEntityList run()
    {
        if (m_index.empty())
            return m_out;
        seed();
        // Each pass removes one piece from the index, by joining it or by seeding the next chain
        // with it, so the loop ends. The chain still open when the index runs empty is written by
        // the finish() that follows.
        while (!m_index.empty())
            pass();
        finish();
        return m_out;
    }

private:
    QPointF pointOf(quint32 id) const
    {
        const Piece &p = m_pieces[id / 2];
        return (id & 1) ? p.end : p.start;
    }

    // Takes both ends out of the tree and the set together. The two must hold the same end points,
    // because seed() reads the first element of the set on the strength of the tree not being
    // empty. The piece's data stays in m_pieces.
    void removePiece(std::size_t i)
    {
        for (int k = 0; k < 2; ++k) {
            const quint32 id = quint32(i * 2 + std::size_t(k));
            const QPointF p = pointOf(id);
            m_index.remove(EndEntry(EndPoint(p.x(), p.y()), id));
            m_remaining.erase(std::make_tuple(p.x(), p.y(), id));
        }
    }

    // The entries strictly within the tolerance of the anchor, best first.
    std::vector<quint32> candidates(const QPointF &anchor) const
    {
        // The 100 nearest entries within the tolerance box.
        std::vector<EndEntry> found;
        const double r = double(m_tol);
        const bg::model::box<EndPoint> box(EndPoint(anchor.x() - r, anchor.y() - r),
                                           EndPoint(anchor.x() + r, anchor.y() + r));
        m_index.query(bgi::intersects(box) && bgi::nearest(EndPoint(anchor.x(), anchor.y()), 100),
                      std::back_inserter(found));
        std::vector<std::pair<double, quint32>> keyed;
        for (const EndEntry &e : found) {
            const QPointF p(bg::get<0>(e.first), bg::get<1>(e.first));
            // The query box also covers its corners, up to about 1.41 times the tolerance away, so
            // the true distance is checked again. The comparison is strict: with a tolerance of 0
            // nothing qualifies, not even coinciding ends.
            if (!(singleDistance(p, anchor) < m_tol))
                continue;
            const Piece &piece = m_pieces[e.second / 2];
            // From the end nearer the anchor to the farther one.
            const QLineF dir = QLineF(anchor, piece.start).length() < QLineF(anchor, piece.end).length()
                                   ? QLineF(piece.start, piece.end)
                                   : QLineF(piece.end, piece.start);
            // The smallest key wins, so a piece that runs straight on from the reference comes
            // before any that turns off.
            keyed.emplace_back(joinAngleKey(m_reference, dir), e.second);
        }
        // Ties keep the index's (nearest first) order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<quint32> ids;
        for (const auto &k : keyed)
            ids.push_back(k.second);
        return ids;
    }

    // Starts a chain from the piece owning the smallest end point by x, then y, then id, which
    // makes the result repeatable for the same input. The piece keeps its own direction even if
    // that smallest point is its end. Needs a non-empty m_remaining.
    void seed()
    {
        const quint32 id = std::get<2>(*m_remaining.begin());
        const std::size_t i = id / 2;
        const Piece &p = m_pieces[i];
        removePiece(i);
        m_layer = p.layer;
        m_start = p.start;
        m_end = p.end;
        m_reference = QLineF(p.start, p.end);
        m_chain.assign(p.vertices.begin(), p.vertices.end());
        // Stays true only while the chain is one polyline with nothing joined to it; finish()
        // closes such a chain differently.
        m_single = p.polyline;
    }

    // Writes the current chain as one polyline on the seed piece's layer and empties it. A line or
    // arc that found no partner also comes out as a polyline.
    void finish()
    {
        if (m_chain.empty())
            return;
        const KBulgeVertex &first = m_chain.front();
        const QPointF a(first.x, first.y), b(m_chain.back().x, m_chain.back().y);
        if (m_chain.size() >= 2 && a != b && singleDistance(a, b) < m_tol) {
            // A lone polyline keeps all its vertices and gains a closing one. A chain of two
            // vertices is treated the same way, since moving its last vertex onto the first would
            // collapse its only segment to zero length.
            if (m_single || m_chain.size() < 3) {
                m_chain.push_back(KBulgeVertex(first.x, first.y, 0.0));
            } else {
                // Joined pieces whose ends meet within the tolerance were
                // one contour: its last vertex goes onto its first.
                m_chain.back().x = first.x;
                m_chain.back().y = first.y;
            }
        }
        QList<KBulgeVertex> list(m_chain.begin(), m_chain.end());
        const KEntityHandle made = makeEntity<KEntityPolyline>(list);
        made->setLayer(m_layer, true);
        m_out.append(made);
        m_chain.clear();
    }

    // Appends a piece behind the chain. An even id means the piece's start touches the chain, so
    // it is used as it stands; with an odd id it is reversed first.
    void joinAtEnd(quint32 id)
    {
        const std::size_t i = id / 2;
        // The reference stays valid after removePiece(), which changes the index and the set but
        // not m_pieces.
        const Piece &p = m_pieces[i];
        removePiece(i);
        m_single = false;
        const bool own = (id & 1) == 0;
        const QList<KBulgeVertex> v = own ? p.vertices : reversedVertices(p.vertices);
        const QPointF s = own ? p.start : p.end, e = own ? p.end : p.start;
        // The gap at the joint is closed by dropping one of the two meeting vertices. For a
        // polyline the chain's last vertex gives way to the polyline's first, which brings its own
        // bulge along.
        if (p.polyline) {
            m_chain.pop_back();
            m_chain.insert(m_chain.end(), v.begin(), v.end());
        } else {
            // For a line or arc the chain's last vertex stays and takes over the piece's bulge, so
            // the segment now starts at the chain's end and not at the piece's own start.
            m_chain.back().bulge = v.first().bulge;
            m_chain.push_back(KBulgeVertex(e.x(), e.y(), 0.0));
        }
        m_end = e;
        m_reference = QLineF(s, e);
    }

    // Mirror of joinAtEnd(): here the piece must end at the chain's start, so an odd id is used as
    // it stands and an even one is reversed.
    void joinAtStart(quint32 id)
    {
        const std::size_t i = id / 2;
        const Piece &p = m_pieces[i];
        removePiece(i);
        m_single = false;
        const bool own = (id & 1) == 1;
        const QList<KBulgeVertex> v = own ? p.vertices : reversedVertices(p.vertices);
        const QPointF s = own ? p.start : p.end;
        // The last vertex of the polyline is left out, so its final segment runs to the chain's
        // existing first vertex. That segment's bulge sits on the vertex before and is kept.
        if (p.polyline) {
            m_chain.insert(m_chain.begin(), v.begin(), v.end() - 1);
        } else {
            m_chain.push_front(KBulgeVertex(s.x(), s.y(), v.first().bulge));
        }
        m_start = s;
    }

    // One step of growth: the end of the chain is tried first, then its start. If neither takes a
    // piece the chain is written and a new one is seeded, which is possible because run() calls
    // this only while the index holds entries.
    void pass()
    {
        // A chain whose ends already meet is complete and must not pick up further pieces that
        // happen to touch that point.
        const bool open = QLineF(m_start, m_end).length() > 1e-6;
        if (open) {
            const std::vector<quint32> atEnd = candidates(m_end);
            if (!atEnd.empty()) {
                const quint32 c = atEnd.front();
                // A candidate point that also lies within the tolerance of the chain's start is
                // not joined here; the search at the start below can still take it.
                if (!(singleDistance(pointOf(c), m_start) < m_tol)) {
                    joinAtEnd(c);
                    return;
                }
            }
            // Points outwards from the chain's start, against the first segment, so that
            // candidates there are also ranked by how straight they continue.
            if (m_chain.size() >= 2)
                m_reference = QLineF(QPointF(m_chain[1].x, m_chain[1].y), QPointF(m_chain[0].x, m_chain[0].y));
            const std::vector<quint32> atStart = candidates(m_start);
            if (!atStart.empty()) {
                joinAtStart(atStart.front());
                return;
            }
        }
        finish();
        seed();
    }

    // Never shrinks or gets reordered after construction, because the ids in the index are
    // positions in it.
    std::vector<Piece> m_pieces;
    // Held as float to match singleDistance(), so both sides of the comparison have the same
    // precision.
    float m_tol;
    EndIndex m_index;
    std::set<std::tuple<double, double, quint32>> m_remaining; // leftmost first: the seeds
    std::deque<KBulgeVertex> m_chain;
    // Always equal to the first and last vertex of the chain while it is being grown.
    QPointF m_start, m_end;
    QLineF m_reference;
    int m_layer = 0;
    bool m_single = false;
    KEntityList m_out;
};

// ---- sampled rings ----------------------------------------------------------------------------

KGeoRing ringOf(const QVector<QPointF> &points)
{
    // Points that are not finite are dropped, the ring is closed if needed, and correct() gives it
    // the orientation its type expects, without which the relation tests would be wrong. The ring
    // can be empty or too short for an area; ringWithin() rejects those.
    KGeoRing ring;
    for (const QPointF &p : points)
        if (finitePoint(p))
            ring.push_back(KGeoPoint(p.x(), p.y()));
    if (ring.size() >= 2 && !bg::equals(ring.front(), ring.back()))
        ring.push_back(ring.front());
    bg::correct(ring);
    return ring;
}

bool ringWithin(const KGeoRing &inner, const KGeoRing &outer)
{
    // A closed ring repeats its first point, so fewer than four points cannot enclose an area.
    if (inner.size() < 4 || outer.size() < 4)
        return false;
    // The mask demands that the interiors meet and that no part of inner, interior or boundary,
    // reaches the exterior of outer. A shared boundary is allowed, so two equal rings each lie
    // within the other, and callers have to sort that case out.
    return bg::relate(inner, outer, bg::de9im::mask("T*F**F***"));
}

// Touching sides count, so equal boxes lie within each other.
bool boxWithin(const QRectF &a, const QRectF &b)
{
    return a.left() >= b.left() && a.right() <= b.right() && a.top() >= b.top() && a.bottom() <= b.bottom();
}

// The points a contour is compared by: every vertex and every chord midpoint.
QList<QPointF> comparePoints(const KCutPath &path)
{
    QList<QPointF> out;
    for (const KEdge &e : path) {
        out.append(e.startPoint());
        // An arc's chord midpoint lies off the curve, so it would fail the distance test even
        // where two contours agree.
        if (!e.isArc())
            out.append((e.startPoint() + e.endPoint()) / 2.0);
    }
    if (!path.isEmpty())
        out.append(path.last().endPoint());
    return out;
}

// Tests one direction only: the points may cover just a part of the path. An empty list passes,
// and a NaN distance fails because the comparison is negated.
bool pointsNear(const QList<QPointF> &points, const KCutPath &path, double tolerance)
{
    for (const QPointF &p : points) {
        const KCutPathPosition pos = path.nearestPosition(p);
        if (!pos.found || !(QLineF(p, pos.point).length() <= tolerance))
            return false;
    }
    return true;
}

} // namespace

// ---- joining ------------------------------------------------------------------------------------

double joinAngleKey(const QLineF &reference, const QLineF &candidate)
{
    // A zero-length line has no direction and is ranked as if it ran straight on.
    if (reference.length() == 0.0 || candidate.length() == 0.0)
        return 0.0;
    const double tr = qRadiansToDegrees(std::atan2(reference.dy(), reference.dx()));
    const double tc = qRadiansToDegrees(std::atan2(candidate.dy(), candidate.dx()));
    // The key is the turn from reference to candidate, counted towards falling angles. With the
    // reference at 0 degrees, a candidate at -90 gets 90 and one at 90 gets 270. fmod keeps the
    // sign of the difference, hence the shift into 0 to 360.
    double key = std::fmod(tr - tc, 360.0);
    if (key < 0)
        key += 360.0;
    // Rounding can put a straight continuation a hair below 360, which would rank it last instead
    // of first.
    if (key > 359.999999)
        key = 0.0;
    return key;
}

// Closed entities and those without usable ends are passed through as they are and come first in
// the result; the polylines made from open pieces follow. Null handles are dropped.
KEntityList mergeConnectedEntities(const KEntityList &entities, double tolerance)
{
    // A negative, NaN or infinite tolerance counts as 0, with which nothing is joined and each
    // open piece becomes a polyline of its own.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        tolerance = 0.0;
    KEntityList result;
    std::vector<Piece> pieces;
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        if (e->isClosed()) {
            result.append(e);
            continue;
        }
        Piece piece;
        if (!pieceOf(e, piece)) {
            // Nothing to join by: passed through as it is.
            result.append(e);
            continue;
        }
        pieces.push_back(piece);
    }
    Joiner joiner(std::move(pieces), tolerance);
    result.append(joiner.run());
    return result;
}

// ---- fitting ------------------------------------------------------------------------------------

QPointF pointsCentroid(const QList<QPointF> &points)
{
    // Avoids dividing by zero; the origin is returned for an empty list.
    if (points.isEmpty())
        return QPointF();
    double x = 0, y = 0;
    for (const QPointF &p : points) {
        x += p.x();
        y += p.y();
    }
    return QPointF(x / points.size(), y / points.size());
}

// A repeated first point would count twice in the centroid and pull it aside. For the square
// (0,0), (2,0), (2,2), (0,2), (0,0) the mean would be (0.8, 0.8) instead of (1, 1). It edits the
// caller's list.
static void dropClosingDuplicate(QList<QPointF> &points)
{
    if (!points.isEmpty() && points.size() > 1 && points.last() == points.first())
        points.removeLast();
}

static bool allFinite(const QList<QPointF> &points)
{
    for (const QPointF &p : points)
        if (!finitePoint(p))
            return false;
    return true;
}

// Accepts the points when their distances from the centroid barely vary, with the standard
// deviation below the tolerance. The outputs are written only on success, but the list may lose
// its closing point either way.
bool fitCircleToPoints(QList<QPointF> &points, double tolerance, QPointF &centre, double &radius)
{
    dropClosingDuplicate(points);
    if (points.size() <= 2 || !allFinite(points) || !(tolerance > 0))
        return false;
    const QPointF c = pointsCentroid(points);
    double sum = 0, sum2 = 0;
    for (const QPointF &p : points) {
        const double d = QLineF(c, p).length();
        sum += d;
        sum2 += d * d;
    }
    const double n = points.size();
    const double mean = sum / n;
    // Rounding can make the variance of a perfect circle slightly negative; without the clamp the
    // root would be NaN and the circle would be refused.
    const double spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    if (!(spread < tolerance))
        return false;
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QPointF m = (points.at(i) + points.at(i + 1)) / 2.0;
        // Equal distances alone would let a square pass, so the chord midpoints must also lie
        // within a fixed 0.01 of the radius. With radius 10, 36 even points miss by about 0.038
        // and fail, while 100 points miss by about 0.005 and pass.
        if (std::fabs(QLineF(c, m).length() - mean) > 0.01)
            return false;
    }
    centre = c;
    radius = mean;
    return true;
}

// Takes the axis directions from the covariance of the points and the semi-axes from their extent
// along them, then checks how well the points satisfy the ellipse equation. As in the circle fit,
// outputs are set only on success.
bool fitEllipseToPoints(QList<QPointF> &points, double tolerance, QPointF &centre, double &semiMajor,
                        double &semiMinor, double &ratio, double &angle)
{
    dropClosingDuplicate(points);
    // Five points are the fewest that determine a general ellipse.
    if (points.size() < 5 || !allFinite(points) || !(tolerance > 0))
        return false;
    const QPointF c = pointsCentroid(points);
    const double n = points.size();
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF &p : points) {
        const QPointF d = p - c;
        sxx += d.x() * d.x();
        syy += d.y() * d.y();
        sxy += d.x() * d.y();
    }
    sxx /= n;
    syy /= n;
    sxy /= n;
    const double t = sxx + syy;
    // The eigenvalues of the covariance matrix are (t + s) / 2 and (t - s) / 2. The clamp keeps
    // rounding from giving a negative discriminant when they are nearly equal.
    const double disc = std::max(0.0, t * t - 4 * (sxx * syy - sxy * sxy));
    const double s = std::sqrt(disc);
    QPointF a1, a2;
    if (std::fabs(sxy) > 1e-9) {
        // Eigenvectors in the form (eigenvalue - syy, sxy). With sxx = syy = 5 and sxy = 4, t is
        // 10 and s is 8, so a1 is (4, 4), an axis at 45 degrees. When sxy is close to 0 this form
        // can shrink to nothing, so the branches below use the coordinate axes.
        a1 = QPointF((t + s) / 2 - syy, sxy);
        a2 = QPointF((t - s) / 2 - syy, sxy);
        const double l1 = std::hypot(a1.x(), a1.y()), l2 = std::hypot(a2.x(), a2.y());
        if (!(l1 > 0) || !(l2 > 0))
            return false;
        a1 /= l1;
        a2 /= l2;
    } else if (sxx >= syy) {
        a1 = QPointF(1, 0);
        a2 = QPointF(0, 1);
    } else {
        a1 = QPointF(0, 1);
        a2 = QPointF(1, 0);
    }
    double A = 0, B = 0;
    for (const QPointF &p : points) {
        const QPointF d = p - c;
        A = std::max(A, std::fabs(d.x() * a1.x() + d.y() * a1.y()));
        B = std::max(B, std::fabs(d.x() * a2.x() + d.y() * a2.y()));
    }
    // Points on one line have no extent across it, and the residual below would divide by zero.
    if (!(A > 0) || !(B > 0))
        return false;
    const QPointF perp(-a1.y(), a1.x());
    double total = 0;
    int good = 0;
    for (const QPointF &p : points) {
        const QPointF d = p - c;
        const double u = d.x() * a1.x() + d.y() * a1.y();
        const double v = d.x() * perp.x() + d.y() * perp.y();
        // The residual is relative to the ellipse equation, so here the tolerance is a plain
        // number and not a length. The sign of perp does not matter because v is squared.
        const double r = std::fabs(u * u / (A * A) + v * v / (B * B) - 1);
        total += r;
        if (r < tolerance)
            ++good;
    }
    // Both conditions are needed: the mean limits gross outliers, and the share demands that
    // nearly all points fit. Of 20 points at least 19 must be good.
    if (!(total / n < tolerance) || !(good >= 0.95 * n))
        return false;
    centre = c;
    semiMajor = std::max(A, B);
    semiMinor = std::min(A, B);
    ratio = semiMinor / semiMajor;
    angle = std::atan2(a1.y(), a1.x());
    return true;
}

// Keeps the ends and every sharp corner, then thins each run between them by repeatedly keeping
// the point farthest from the chord (Douglas-Peucker). The result holds only original points in
// their original order.
QList<QPointF> simplifyPolylinePoints(const QList<QPointF> &points, double tolerance, bool closed)
{
    const int n = points.size();
    if (n <= 2)
        return points;
    std::vector<char> kept(std::size_t(n), 0);
    kept[0] = kept[std::size_t(n - 1)] = 1;
    std::vector<int> breaks{0, n - 1};
    for (int i = 1; i + 1 < n; ++i) {
        const QPointF v1 = points.at(i) - points.at(i - 1);
        const QPointF v2 = points.at(i + 1) - points.at(i);
        double turn = 0;
        // Steps of almost no length have no dependable direction, so such a point counts as no
        // turn.
        if (v1.manhattanLength() >= 1e-6 && v2.manhattanLength() >= 1e-6)
            turn = qRadiansToDegrees(std::atan2(v1.x() * v2.y() - v1.y() * v2.x(), v1.x() * v2.x() + v1.y() * v2.y()));
        // For (0,0), (10,0), (20,5) the turn is about 26.6 degrees and the middle point becomes a
        // break; with (20,2) it is about 11.3 and the point is left to the thinning.
        if (std::fabs(turn) > 15.0) {
            kept[std::size_t(i)] = 1;
            breaks.push_back(i);
        }
    }
    // The last index was put in second, ahead of the corners, and the runs below need the breaks
    // in ascending order.
    std::sort(breaks.begin(), breaks.end());
    for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
        const int j = breaks[b], k = breaks[b + 1];
        // A run whose ends lie this close together, as when a loop returns to its start, keeps all
        // its points, since its chord is a poor measure for them.
        if (QLineF(points.at(j), points.at(k)).length() < 2.0) {
            for (int i = j; i <= k; ++i)
                kept[std::size_t(i)] = 1;
            continue;
        }
        // An explicit stack in place of recursion, so long runs cannot exhaust the call stack. The
        // order of work does not matter, as each stretch depends only on its own two ends.
        std::vector<std::pair<int, int>> stack{{j, k}};
        while (!stack.empty()) {
            const auto [a, z] = stack.back();
            stack.pop_back();
            const QPointF pa = points.at(a), pz = points.at(z);
            const QPointF d = pz - pa;
            const double len = std::hypot(d.x(), d.y());
            int best = -1;
            double far = -1;
            for (int i = a + 1; i < z; ++i) {
                if (kept[std::size_t(i)])
                    continue;
                const QPointF q = points.at(i) - pa;
                // The distance to the line through both ends. If the ends of a stretch coincide
                // there is no line, and the distance to that point is used.
                const double dist = len > 0 ? std::fabs(d.x() * q.y() - d.y() * q.x()) / len : std::hypot(q.x(), q.y());
                if (dist > far) {
                    far = dist;
                    best = i;
                }
            }
            // With (0,0), (10,1), (20,0) the middle point is 1 away from the chord: a tolerance of
            // 0.5 keeps it, a tolerance of 1 drops it.
            if (best >= 0 && far > tolerance) {
                kept[std::size_t(best)] = 1;
                if (best - a > 1)
                    stack.push_back({a, best});
                if (z - best > 1)
                    stack.push_back({best, z});
            }
        }
    }
    QList<QPointF> out;
    for (int i = 0; i < n; ++i)
        if (kept[std::size_t(i)])
            out.append(points.at(i));
    // Restores the closing point only if the input did not already end on its first point.
    if (closed && out.size() > 2 && out.first() != out.last())
        out.append(out.first());
    return out;
}

// ---- recognition and clean-up ---------------------------------------------------------------------

bool isLikeCircle(const KEntityHandle &entity, QPointF &centre, double &radius, double tolerance)
{
    if (!entity || entity->type() != POLYLINE || !entity->isClosed() || !(tolerance > 0))
        return false;
    const KCutPath path = entity->cutPath().discretized(0.01);
    if (path.size() < likeCircleMinEdges)
        return false;
    // The centre of the extents does not depend on how the vertices are spread, unlike a centroid.
    // The radius comes from the first point alone, and the loop then holds every other vertex to
    // it.
    const QPointF c = entity->extentsRect().center();
    const double r = QLineF(path.first().startPoint(), c).length();
    if (!(r > 0) || !std::isfinite(r))
        return false;
    for (const KEdge &e : path) {
        if (!(std::fabs(QLineF(e.endPoint(), c).length() - r) < tolerance))
            return false;
        // The chord's own deviation from the circle is measured against the
        // radius, whatever the tolerance: a generous tolerance must not let a
        // square or a coarse polygon through.
        const QPointF mid = (e.startPoint() + e.endPoint()) / 2.0;
        const double chordDeviation = std::fabs(QLineF(mid, c).length() - r);
        if (!(chordDeviation < tolerance) || !(chordDeviation <= likeCircleMaxChordDeviation * r))
            return false;
    }
    centre = c;
    radius = r;
    return true;
}

bool sameGeometry(const KEntityHandle &a, const KEntityHandle &b, double tolerance)
{
    // The same handle is not a duplicate of itself.
    if (!a || !b || a == b)
        return false;
    // The extents must agree almost exactly, whatever the tolerance, which rules out most pairs
    // before any contour is sampled.
    for (double d : {a->minX - b->minX, a->minY - b->minY, a->maxX - b->maxX, a->maxY - b->maxY})
        if (!(std::fabs(d) < 1e-6))
            return false;
    if (!a->isLikeShape(*b, tolerance))
        return false;
    const KCutPath pa = a->contour(0.05), pb = b->contour(0.05);
    if (pa.isEmpty() || pb.isEmpty())
        return false;
    // Both directions are needed: a contour that covers only part of the other would pass one way,
    // while the points of the uncovered part fail the other way.
    return pointsNear(comparePoints(pa.discretized(0.05)), pb, tolerance)
           && pointsNear(comparePoints(pb.discretized(0.05)), pa, tolerance);
}

bool isDuplicateShape(const KEntityHandle &e, const KEntityHandle &p)
{
    if (!e || !p || e == p)
        return false;
    // Two circles are decided by their first three parameters alone and never reach the contour
    // comparison.
    if (e->type() == CIRCLE && p->type() == CIRCLE) {
        const QList<double> a = e->params(), b = p->params();
        return std::fabs(a.at(0) - b.at(0)) < 1e-6 && std::fabs(a.at(1) - b.at(1)) < 1e-6
               && std::fabs(a.at(2) - b.at(2)) < 1e-6;
    }
    return sameGeometry(e, p, 0.001);
}

// Reports the later copies and leaves the first one out. For equal shapes A, B, C in list order,
// the visit to A reports B and C and takes them from the index, then A goes too, so the visits to
// B and C find nothing. Entities without finite extents are never reported.
KEntityList findDuplicateShapes(const KEntityList &list)
{
    KEntityIndex index;
    for (const KEntityHandle &e : list)
        if (e && isFiniteBox(entityExtentsBox(*e)))
            index.insert(KEntityIndexEntry(entityExtentsBox(*e), e));
    KEntityList duplicates;
    for (const KEntityHandle &e : list) {
        if (!e || !isFiniteBox(entityExtentsBox(*e)))
            continue;
        // The hits are collected before the index is changed, since removing entries during a
        // running query would not be allowed. The box is widened a little so rounding cannot hide
        // a match.
        std::vector<KEntityIndexEntry> found;
        index.query(bgi::intersects(entityBox(e->minX - 0.001, e->minY - 0.001, e->maxX + 0.001, e->maxY + 0.001)),
                    std::back_inserter(found));
        for (const KEntityIndexEntry &p : found) {
            if (p.second == e || !isDuplicateShape(e, p.second))
                continue;
            duplicates.append(p.second);
            index.remove(p);
        }
        // Has to go after its own visit, or a later copy would report it in turn. If it was
        // already removed as a duplicate, this does nothing.
        index.remove(KEntityIndexEntry(entityExtentsBox(*e), e));
    }
    return duplicates;
}

// Gives one flag per entity in input order: false for the outermost, true for those directly
// inside, then alternating. A plate, its hole and an island in the hole give false, true, false.
// Handles must not be null.
QList<bool> innerContourParity(const KEntityList &entities)
{
    struct Entry
    {
        QRectF box;
        KGeoRing ring;
        bool done = false;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(entities.size()));
    using Box = bg::model::box<KGeoPoint>;
    using Value = std::pair<Box, std::size_t>;
    std::vector<Value> values;
    for (int i = 0; i < entities.size(); ++i) {
        const KEntityHandle &e = entities.at(i);
        Entry entry;
        entry.box = e->extentsRect();
        // A group is compared by its bounding rectangle, not by the outlines of its members.
        if (e->type() == GROUP) {
            const QRectF r = entry.box;
            entry.ring = ringOf({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()});
        } else {
            entry.ring = ringOf(e->toPoints(0.05));
        }
        entries.push_back(entry);
        values.emplace_back(Box(KGeoPoint(entry.box.left(), entry.box.top()),
                                KGeoPoint(entry.box.right(), entry.box.bottom())),
                            std::size_t(i));
    }
    bgi::rtree<Value, bgi::rstar<16>> index(values.begin(), values.end());
    QList<bool> parity;
    for (int i = 0; i < entities.size(); ++i)
        parity.append(false);
    bool level = false;
    while (!index.empty()) {
        std::vector<Value> outermost;
        for (const Value &m : index) {
            const Entry &em = entries[m.second];
            std::vector<Value> found;
            // Only an entry whose box covers this one can contain it, so the costly ring test is
            // limited to those.
            index.query(bgi::covers(m.first), std::back_inserter(found));
            bool contained = false;
            for (const Value &c : found) {
                const Entry &ec = entries[c.second];
                // Besides the entry itself this skips boxes of equal size. Two identical contours
                // would otherwise contain each other, and neither would ever count as outermost.
                if (c.second == m.second || boxWithin(ec.box, em.box))
                    continue;
                if (ringWithin(em.ring, ec.ring)) {
                    contained = true;
                    break;
                }
            }
            if (!contained)
                outermost.push_back(m);
        }
        if (outermost.empty()) // cannot happen: the largest box is never contained
            break;
        // Removal waits until the whole level is known. Doing it during the scan would break the
        // iteration and let contours of the next level slip into this one.
        for (const Value &v : outermost) {
            parity[int(v.second)] = level;
            index.remove(v);
        }
        level = !level;
    }
    return parity;
}

// Works on clones, so the flags are not set on the handles passed in. The result keeps the input
// order.
KEntityList identifyInnerContours(const KEntityList &entities)
{
    KEntityList input;
    // Nulls are dropped first so that the positions in parity and input match.
    for (const KEntityHandle &e : entities)
        if (e)
            input.append(e);
    const QList<bool> parity = innerContourParity(input);
    KEntityList out;
    for (int i = 0; i < input.size(); ++i) {
        const KEntityHandle c = input.at(i)->clone();
        c->setState(KEntity::NegativeState, parity.at(i));
        c->edgeChain.setFlag(KEdgeChain::Negative, parity.at(i));
        // Marks the cut path as out of date once the sign has been set in both the state and the
        // edge chain.
        c->setState(KEntity::CutPathDirtyState, true);
        out.append(c);
    }
    return out;
}

// ---- crossing micro-joints and break-up ---------------------------------------------------------------

void sortLinesByDirection(const KEntityList &entities, KEntityList &horizontal, KEntityList &vertical)
{
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        const KCutPath c = e->contour(0.05);
        // Only contours of a single edge are sorted; anything else ends up in neither list.
        if (c.size() != 1)
            continue;
        double a = c.first().startTangentAngle();
        if (!std::isfinite(a))
            continue;
        a = std::remainder(a, 2 * M_PI);
        if (a <= -M_PI)
            a += 2 * M_PI;
        // Within 45 degrees of the x axis, in either direction, is horizontal: 30 and 170 degrees
        // are, 120 is not. The small margin sends exact diagonals to the horizontal list despite
        // rounding.
        const bool h = (a >= -M_PI / 4 - 1e-12 && a <= M_PI / 4 + 1e-12) || std::fabs(a) >= 3 * M_PI / 4 - 1e-12;
        (h ? horizontal : vertical).append(e->clone());
    }
}

KCutPath extendPathEnds(const KCutPath &path, double d)
{
    if (path.isEmpty())
        return path;
    std::vector<KEdge> edges(path.begin(), path.end());
    // A zero-length edge yields a null vector, so it is not moved and nothing is divided by zero.
    auto unit = [](const QPointF &a, const QPointF &b) {
        const QPointF v = b - a;
        const double l = std::hypot(v.x(), v.y());
        return l > 0 ? v / l : QPointF();
    };
    {
        const QPointF s = edges.front().startPoint(), e = edges.front().endPoint();
        edges.front() = KEdge::makeLine(s - d * unit(s, e), e);
    }
    {
        // Reads the edge after the front has been replaced. If the path has a single edge, both
        // changes therefore add up: (0,0) to (10,0) with d = 0.01 becomes (-0.01,0) to (10.01,0).
        const QPointF s = edges.back().startPoint(), e = edges.back().endPoint();
        edges.back() = KEdge::makeLine(s, e + d * unit(s, e));
    }
    return KCutPath(edges);
}

bool microJointsAtCrossings(const KEntityHandle &target, const KEntityHandle &other, double len)
{
    if (!target || !other || !(len > 0) || !std::isfinite(len))
        return false;
    const KCutPath a = target->compensatedContour(0.05);
    const KCutPath b = other->cutPath();
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The ends are lengthened slightly so that contours which merely touch at an end still give a
    // crossing.
    const QList<QPointF> crossings = KCutPath::intersectionPoints(extendPathEnds(a, 0.01), extendPathEnds(b, 0.01));
    const double total = a.length();
    if (crossings.isEmpty() || !(total > 0))
        return false;
    // Each crossing is found on the (not lengthened) contour; one that lies
    // only on a lengthened end is held by the nearest end.
    QList<double> ratios;
    for (const QPointF &p : crossings) {
        const KCutPathPosition pos = a.nearestPosition(p);
        // The limit is just above the 0.01 of lengthening, so a crossing at the very tip of a
        // lengthened end is still accepted.
        if (!pos.found || !(QLineF(pos.point, p).length() <= 0.011))
            continue;
        // The ratio lies half a joint length before the crossing, which centres the joint on it.
        // With total 100, len 2 and a crossing halfway, it is (50 - 1) / 100 = 0.49. Near the
        // start the value would be negative and is held at 0.
        ratios.append(qBound(0.0, (pos.pathRatio * total - len / 2) / total, 1.0));
    }
    std::sort(ratios.begin(), ratios.end());
    // unique() drops only neighbours, hence the sort. Several crossings close to the start can all
    // be held at 0 and should give one joint.
    ratios.erase(std::unique(ratios.begin(), ratios.end()), ratios.end());
    for (double r : ratios)
        target->appendMicroJoint(r, len);
    return !ratios.isEmpty();
}

// True for a closed negative contour that has no other indexed shape inside it. Groups are
// refused.
bool isBreakUpCandidate(const KEntityIndex &index, const KEntityHandle &entity)
{
    if (!entity || !entity->isClosed() || !entity->isNegative() || entity->type() == GROUP)
        return false;
    const KGeoRing p = ringOf(entity->toPoints(0.05));
    std::vector<KEntityIndexEntry> hits;
    index.query(bgi::intersects(entityExtentsBox(*entity)), std::back_inserter(hits));
    for (const KEntityIndexEntry &hit : hits) {
        // A near copy of the contour must not count as its content, because equal rings pass the
        // containment test.
        if (!hit.second || hit.second == entity || entity->isLikeShape(*hit.second, 0.1))
            continue;
        if (ringWithin(ringOf(hit.second->toPoints(0.05)), p))
            return false;
    }
    return true;
}

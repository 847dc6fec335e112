/*
 * Plans fly-cuts for circles and for runways, meaning polylines with a straight side along both
 * the top and the bottom of their extents. Circles are oriented into runs, split where a flight is
 * blocked or too long, and wrapped as chains; a setting replaces this with plain chunks in list
 * order. Runways are swept into rows, rebuilt to start at the chosen side, joined and split by
 * spacing. Separate functions make alternating rows of circles and plot the speed along a chain.
 * Limits and switches are read from KUserSetting at the time of each call.
 */
#include "kflycutcircles.h"

#include "entity/kcutorder.h"
#include "entity/kcutpathinterpolation.h"
#include "entity/kentities.h"
#include "entity/kentityconvert.h"
#include "entity/kentitygroup.h"
#include "entity/kentitylist.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<BoxPoint>;
using Value = std::pair<Box, int>; // extents, index into the entity list
using Tree = bgi::rtree<Value, bgi::quadratic<16>>;

constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kHalfPi = 1.5707963267948966;

bool finiteExtents(const KEntity &e)
{
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

Box extentsBox(const KEntity &e) { return Box(BoxPoint(e.minX, e.minY), BoxPoint(e.maxX, e.maxY)); }

QPointF centreOf(const KEntityHandle &e) { return e->extentsRect().center(); }
// Centre and radius are read from the extents with no check of the type, so an entity that is not
// round simply counts as a circle of half its width.
double radiusOf(const KEntityHandle &e) { return (e->maxX - e->minX) / 2.0; }

// The tree of the entities with finite extents, values pointing into the list.
Tree treeOf(const KEntityList &entities)
{
    // Each value stores a position in the given list. Callers must look hits up in that same list
    // and leave its order alone while the tree is in use.
    std::vector<Value> values;
    values.reserve(size_t(entities.size()));
    for (int i = 0; i < entities.size(); ++i)
        if (entities.at(i) && finiteExtents(*entities.at(i)))
            values.emplace_back(extentsBox(*entities.at(i)), i);
    return Tree(values.begin(), values.end());
}

// Removes and returns all that touches the box, edges included. The hits are sorted by list index
// because the tree gives them in no defined order, and the callers' stable sorts rely on a
// repeatable one.
std::vector<Value> takeOut(Tree &tree, const Box &box)
{
    std::vector<Value> found;
    tree.query(bgi::intersects(box), std::back_inserter(found));
    for (const Value &v : found)
        tree.remove(v);
    std::sort(found.begin(), found.end(), [](const Value &a, const Value &b) { return a.second < b.second; });
    return found;
}

double leastRemainingY(const Tree &tree)
{
    // Meaningful only for a tree that still holds values; both callers ask inside a loop that
    // tests for this.
    return bg::get<bg::min_corner, 1>(tree.bounds());
}

// The sign test of the fly-cut orientation, in single precision.
float dotF(const QPointF &a, const QPointF &b)
{
    return float(a.x()) * float(b.x()) + float(a.y()) * float(b.y());
}

QPointF directionOf(const QLineF &l) { return QPointF(l.dx(), l.dy()); }

// Circle A (clockwise) or B at the start point: A when its cut leaves
// along the travel direction.
KEntityHandle orientedCircle(const QPointF &c, double r, double startAngle, const QPointF &travel)
{
    const KEntityHandle a = makeEntity<KEntityCircle>(c.x(), c.y(), r, startAngle, true);
    const QLineF tangent = a->cutPath().endTangentLine(1e-8);
    // The test is strict, so a tangent square to the travel, or a travel of no length, selects B.
    if (dotF(directionOf(tangent), travel) > 0)
        return a->clone();
    return makeEntity<KEntityCircle>(c.x(), c.y(), r, startAngle, false)->clone();
}

// v scaled to length r; v itself when it has no length.
QPointF scaledTo(const QPointF &v, double r)
{
    const double len = std::hypot(v.x(), v.y());
    // The length test avoids a division by zero when two centres coincide; the zero vector then
    // leads to a start angle of 0.
    return len > 0 ? v * (r / len) : v;
}

} // namespace

KEntityHandle makeFlyCutChain(const KEntityList &members, int kind)
{
    const KEntityHandle chain = makeEntity<KEntityGroup>(members, KEntityList());
    quint32 word = chain->state & ~quint32(KEntity::FlyCutKindMask);
    // The mask keeps the kind within three bits so that it cannot spill into neighbouring state
    // bits; a kind of 9 would be stored as 1. Kinds used in this code are 1 for circle runs, 3 for
    // runways and 4 for quick chunks.
    word |= KEntity::FlyCutGroupState | (quint32(kind & 7) << KEntity::FlyCutKindShift);
    chain->setStateWord(word);
    return chain;
}

KEntityHandle makeFlyCutGroup(const KEntityList &chains, const KEntityList &sources)
{
    auto group = QSharedPointer<KEntityGroup>::create(chains, KEntityList());
    // The outer group carries the source entities along with the chains made from them, and is
    // marked with FlyCutPatternState where a single chain has FlyCutGroupState.
    group->setOriginalEntities(sources);
    const KEntityHandle handle = group;
    handle->setState(KEntity::FlyCutPatternState, true);
    return handle;
}

// ---- circles ----------------------------------------------------------------------------------

KEntityHandle runStartCircle(const KEntityList &circles, int i)
{
    const KEntityHandle &circle = circles.at(i);
    // The last circle has no successor to aim at, so it keeps its own start point and orientation.
    if (i == circles.size() - 1)
        return circle->clone();
    const QPointF c = centreOf(circle);
    const double r = radiusOf(circle);
    const QLineF d(c, centreOf(circles.at(i + 1)));
    // The start point lies on the radius square to the line towards the next centre, so that the
    // tangent there runs parallel to the flight. With the next centre 10 to the right, d is (10,
    // 0), v becomes (0, -r) and the start angle is -90 degrees.
    const QPointF v = scaledTo(QPointF(d.dy(), -d.dx()), r);
    return orientedCircle(c, r, std::atan2(v.y(), v.x()), directionOf(d));
}

KEntityHandle runNextCircle(double radius, const QLineF &fromPrevious, const QLineF &previousEndTangent)
{
    const QPointF c = fromPrevious.p2();
    const QPointF back = fromPrevious.p1() - c;
    // The two candidates are the ends of the diameter square to the travel. From centre (0, 0) to
    // centre (10, 0) with radius 2, v is (0, 2), giving p1 = (10, 2) and p2 = (10, -2).
    const QPointF v = scaledTo(QPointF(back.y(), -back.x()), radius);
    const QPointF p1 = c + v;
    const QPointF p2 = c - v;
    const QPointF end = previousEndTangent.p2();
    // The candidate nearer to the end of the previous tangent keeps the flight on the same side of
    // both circles; a tie goes to p1.
    const QPointF start = QLineF(p1, end).length() <= QLineF(p2, end).length() ? p1 : p2;
    return orientedCircle(c, radius, std::atan2(start.y() - c.y(), start.x() - c.x()), directionOf(fromPrevious));
}

// Replaces the entries of the given list with oriented circles and returns them grouped into runs.
// The order of the list is the cutting order and is not changed. Fewer than two circles give no
// runs and leave the list untouched.
QList<KEntityList> orientCircleRuns(KEntityList &circles)
{
    QList<KEntityList> runs;
    if (circles.size() < 2)
        return runs;
    KEntityHandle previous;
    KCutPath previousPath;
    KEntityList run;
    for (int i = 0; i < circles.size(); ++i) {
        KEntityHandle made;
        if (previous) {
            const QLineF tangent = previousPath.endTangentLine(1e-8);
            QLineF unitTangent = tangent;
            unitTangent.setLength(1.0);
            const QLineF toThis(centreOf(previous), centreOf(circles.at(i)));
            QLineF unitTravel = toThis;
            unitTravel.setLength(1.0);
            // Both lines have unit length here, so the product is the cosine of the angle between
            // them: the run goes on only while the travel to the next circle turns less than 60
            // degrees from the exit tangent. Coincident centres have no direction and start a new
            // run.
            if (toThis.length() > 0 && dotF(directionOf(unitTangent), directionOf(unitTravel)) > 0.5f) {
                made = runNextCircle(radiusOf(circles.at(i)), toThis, tangent);
                run.append(made);
            } else {
                if (!run.isEmpty())
                    runs.append(run);
                run.clear();
                // A new run is aimed at circle i + 1, whose entry has not been replaced yet.
                made = runStartCircle(circles, i);
                run.append(made->clone());
            }
        } else {
            made = runStartCircle(circles, i);
            run.append(made->clone());
        }
        circles[i] = made;
        previous = made;
        // The path of the oriented circle is kept, not that of the input, because the next pass
        // needs the tangent at which this cut really ends.
        previousPath = made->cutPath();
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

bool flightHitsContour(const KEntityList &contours, const QLineF &flight)
{
    const Box box(BoxPoint(std::min(flight.x1(), flight.x2()), std::min(flight.y1(), flight.y2())),
                  BoxPoint(std::max(flight.x1(), flight.x2()), std::max(flight.y1(), flight.y2())));
    const KEdge edge = KEdge::makeLine(flight.p1(), flight.p2());
    for (const KEntityHandle &e : contours) {
        // The cheap comparison of extents comes first, so the cut path is built only for contours
        // the flight could reach. Null entries and those without finite extents never block.
        if (!e || !finiteExtents(*e) || !bg::intersects(extentsBox(*e), box))
            continue;
        if (e->cutPath().intersectsEdge(edge, false))
            return true;
    }
    return false;
}

QList<KEntityList> splitRunsAtBlockedFlights(const QList<KEntityList> &runs)
{
    KEntityList all;
    for (const KEntityList &run : runs)
        all.append(run);
    QList<KEntityList> result;
    if (all.isEmpty())
        return result;
    // With this setting off, the run borders are dropped as well: runs of three and four circles
    // come out as one run of seven, which only the later spacing step can divide.
    if (!KUserSetting::instance()->circleFlyCutIsDoSafe()) {
        result.append(all);
        return result;
    }
    // The tree covers the circles of all runs, so a circle from another run can block a flight
    // too. Its indices refer to the joined list, not to a single run.
    const Tree tree = treeOf(all);
    for (const KEntityList &run : runs) {
        KEntityList piece;
        for (int i = 0; i < run.size(); ++i) {
            if (i > 0 && !piece.isEmpty()) {
                // Flights are measured between start points.
                const QLineF flight(run.at(i - 1)->startPoint(), run.at(i)->startPoint());
                const Box box(BoxPoint(std::min(flight.x1(), flight.x2()), std::min(flight.y1(), flight.y2())),
                              BoxPoint(std::max(flight.x1(), flight.x2()), std::max(flight.y1(), flight.y2())));
                std::vector<Value> candidates;
                // A flight with a non-finite end is not looked up, finds no candidates and
                // therefore causes no split.
                if (std::isfinite(flight.x1()) && std::isfinite(flight.y1()) && std::isfinite(flight.x2())
                    && std::isfinite(flight.y2()))
                    tree.query(bgi::intersects(box), std::back_inserter(candidates));
                KEntityList near;
                for (const Value &v : candidates)
                    near.append(all.at(v.second));
                if (flightHitsContour(near, flight)) {
                    // The piece is closed before the blocked flight, and the circle the flight was
                    // heading for opens the next piece.
                    result.append(piece);
                    piece.clear();
                }
            }
            piece.append(run.at(i));
        }
        if (!piece.isEmpty())
            result.append(piece);
    }
    return result;
}

// Cuts the run wherever the way from one end point to the next start point is longer than
// maxSpacing; a gap of exactly that length stays joined. With a limit of 50 and gaps of 20, 60 and
// 30, four entities become two pieces of two. No entity is dropped or reordered.
QList<KEntityList> splitRunBySpacing(const KEntityList &run, double maxSpacing)
{
    QList<KEntityList> pieces;
    KEntityList piece;
    for (int i = 0; i < run.size(); ++i) {
        if (i > 0 && !piece.isEmpty()
            && QLineF(run.at(i - 1)->endPoint(), run.at(i)->startPoint()).length() > maxSpacing) {
            pieces.append(piece);
            piece.clear();
        }
        piece.append(run.at(i));
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

QList<KEntityList> splitRunsBySpacing(const QList<KEntityList> &runs)
{
    const double maxSpacing = KUserSetting::instance()->circleFlyCutMaxSpacing();
    QList<KEntityList> result;
    for (const KEntityList &run : runs)
        result.append(splitRunBySpacing(run, maxSpacing));
    return result;
}

KEntityList makeCircleFlyCutGroups(const KEntityList &circles)
{
    KEntityList chains;
    if (KUserSetting::instance()->circleFlyCutIsUseQuickInterp()) {
        const KEntityList clones = cloneEntitys(circles);
        if (clones.size() < 2)
            return chains;
        // Chunks follow the list order, with no orienting and no tests of flights; the last one
        // holds whatever remains.
        for (int first = 0; first < clones.size(); first += quickFlyCutChunk)
            chains.append(makeFlyCutChain(clones.mid(first, quickFlyCutChunk), 4));
        return chains;
    }
    // orientCircleRuns overwrites its argument, so it is given a copy and the caller's list keeps
    // its circles.
    KEntityList work = circles;
    for (const KEntityList &run : splitRunsBySpacing(splitRunsAtBlockedFlights(orientCircleRuns(work))))
        if (!run.isEmpty())
            chains.append(makeFlyCutChain(run, 1));
    return chains;
}

// ---- runways ----------------------------------------------------------------------------------

KRunwayEdges runwayStraightEdges(const KEntityHandle &entity)
{
    KRunwayEdges found;
    // Both sides start as lines of zero length, so the edges can be read even if nothing is found;
    // whether a side exists is told by its index.
    found.top = found.bottom = KEdge::makeLine(QPointF(), QPointF());
    if (!entity || entity->type() != POLYLINE || !finiteExtents(*entity))
        return found;
    const std::vector<KEdge> edges = entity->cutPath().toEdgeVector();
    double topLength = -1.0;
    double bottomLength = -1.0;
    for (int i = 0; i < int(edges.size()); ++i) {
        const KEdge &e = edges[size_t(i)];
        if (e.isArc() || e.hasFlag(KEdge::BezierControl))
            continue;
        const QPointF s = e.startPoint();
        // Written as a negated comparison so that an edge with NaN coordinates is skipped as well.
        if (!(std::fabs(s.y() - e.endPoint().y()) < 0.001))
            continue;
        const double len = e.length();
        // Only edges lying on the upper limit of the extents qualify, and the longest wins. An
        // equally long later edge does not replace the first.
        if (std::fabs(s.y() - entity->maxY) < 0.001 && len > topLength) {
            topLength = len;
            found.topIndex = i;
            found.top = e;
        }
        if (std::fabs(s.y() - entity->minY) < 0.001 && len > bottomLength) {
            bottomLength = len;
            found.bottomIndex = i;
            found.bottom = e;
        }
    }
    return found;
}

bool isRunway(const KEntityHandle &entity)
{
    if (!entity || entity->type() != POLYLINE)
        return false;
    const KRunwayEdges edges = runwayStraightEdges(entity);
    // The two indices must differ because in a polyline flatter than 0.001 a single edge could
    // count as both top and bottom.
    return edges.topIndex >= 0 && edges.bottomIndex >= 0 && edges.topIndex != edges.bottomIndex;
}

KEntityHandle rebuildRunway(const KEntityHandle &runway, bool towardsGreaterX, int startType)
{
    // A start type outside 0 to 3 is handled as type 0.
    const int type = (startType >= 0 && startType <= 3) ? startType : 0;
    const bool upperTypes = type <= 1;
    // This is the orientation wanted, true for clockwise. Types 0 and 1 work from the top side and
    // types 2 and 3 from the bottom, and the same travel needs opposite orientations for the two.
    const bool flag = towardsGreaterX ? upperTypes : !upperTypes;
    KEntityHandle r = runway;
    if (r->isClockwise() != flag)
        r = r->reversed();
    // The sides must be searched after the reversal, since reversing the polyline changes which
    // index each edge has.
    const KRunwayEdges sides = runwayStraightEdges(r);
    const std::vector<KEdge> edges = r->cutPath().toEdgeVector();
    if (sides.topIndex < 0 || sides.bottomIndex < 0 || edges.empty())
        return r->clone();
    int first = 0;
    // The path starts either with the chosen side or with the edge after it, which makes that side
    // the last one cut. Type 0 with flag clear, four edges and topIndex 3 gives first = 4, which
    // wraps to 0, so the order is 0, 1, 2, 3 and the top side closes the path.
    switch (type) {
    case 0: first = flag ? sides.topIndex : sides.topIndex + 1; break;
    case 1: first = flag ? sides.topIndex + 1 : sides.topIndex; break;
    case 2: first = flag ? sides.bottomIndex + 1 : sides.bottomIndex; break;
    default: first = flag ? sides.bottomIndex : sides.bottomIndex + 1; break;
    }
    const int n = int(edges.size());
    first %= n;
    std::vector<KEdge> turned;
    turned.reserve(edges.size());
    for (int k = 0; k < n; ++k)
        turned.push_back(edges[size_t((first + k) % n)]);
    return cutPathToFlatEntity(KCutPath(turned));
}

QList<KEntityList> sweepRunwayRows(const KEntityList &runways, double bandStep, int startType)
{
    QList<KEntityList> rows;
    // A step that is zero, negative or not finite gives no rows at all, since the band could not
    // grow by it.
    if (!std::isfinite(bandStep) || !(bandStep > 0.0))
        return rows;
    Tree tree = treeOf(runways);
    if (tree.empty())
        return rows;
    const Box all = tree.bounds();
    const double minX = bg::get<bg::min_corner, 0>(all);
    const double maxX = bg::get<bg::max_corner, 0>(all);
    const double minY = bg::get<bg::min_corner, 1>(all);
    double bandTop = minY;
    double previousEndX = std::numeric_limits<double>::min();
    while (!tree.empty()) {
        // Grow the band by whole steps up to the next remaining runway at
        // once; should the step vanish against the coordinates, the band
        // reaches that runway directly.
        const double next = leastRemainingY(tree);
        const double grown = bandTop + bandStep;
        // With a step of 5, bandTop at 5 and the next runway at y = 23, grown is only 10, so four
        // steps are added at once and the band ends at 25. This saves empty passes over wide gaps.
        if (grown < next)
            bandTop += std::ceil((next - bandTop) / bandStep) * bandStep;
        else
            bandTop = grown;
        if (!(bandTop >= next))
            bandTop = next;
        const std::vector<Value> found = takeOut(tree, Box(BoxPoint(minX, minY), BoxPoint(maxX, bandTop)));
        if (found.empty())
            continue;
        KEntityList row;
        QRectF bounds;
        for (const Value &v : found) {
            row.append(runways.at(v.second));
            bounds |= runways.at(v.second)->extentsRect();
        }
        // The row runs away from where the previous one ended: if that was x = 100 and this row is
        // centred on 50, it is cut towards smaller x.
        const bool towardsGreaterX = previousEndX < bounds.center().x();
        std::stable_sort(row.begin(), row.end(), [towardsGreaterX](const KEntityHandle &a, const KEntityHandle &b) {
            return towardsGreaterX ? a->startPoint().x() < b->startPoint().x()
                                   : a->startPoint().x() > b->startPoint().x();
        });
        for (KEntityHandle &r : row)
            r = rebuildRunway(r, towardsGreaterX, startType)->clone();
        // This has to follow the rebuilding, which moves the start and end points of the runway.
        previousEndX = row.last()->endPoint().x();
        rows.append(row);
    }
    return rows;
}

QList<KEntityList> joinRunwayRows(const QList<KEntityList> &rows, double cornerJoin)
{
    QList<KEntityList> chains;
    KEntityList chain;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEmpty())
            continue;
        if (!chain.isEmpty()
            && QLineF(chain.last()->endPoint(), rows.at(i).first()->startPoint()).length() >= cornerJoin) {
            chains.append(chain);
            chain.clear();
        }
        chain.append(rows.at(i));
    }
    if (!chain.isEmpty())
        chains.append(chain);
    return chains;
}

KEntityList makeRunwayChains(const KEntityList &runways)
{
    KUserSetting *s = KUserSetting::instance();
    KEntityList children;
    const QList<KEntityList> rows = sweepRunwayRows(runways, s->rectFlyCutDisTol(), s->rectFlyCutStartType());
    for (const KEntityList &chain : joinRunwayRows(rows, s->rectFlyCutCornerJoinTol())) {
        for (const KEntityList &piece : splitRunBySpacing(chain, s->circleFlyCutMaxSpacing())) {
            // A runway left alone is added as it is, without a chain around it, so the result can
            // mix groups and single entities.
            if (piece.size() == 1)
                children.append(piece.first());
            else
                children.append(makeFlyCutChain(piece, 3));
        }
    }
    return children;
}

// ---- simple fly-cut and speed curve -----------------------------------------------------------

QList<KEntityList> flyCutRows(const KEntityList &entities)
{
    QList<KEntityList> rows;
    Tree tree = treeOf(entities);
    if (tree.empty())
        return rows;
    const Box all = tree.bounds();
    const double minX = bg::get<bg::min_corner, 0>(all);
    const double maxX = bg::get<bg::max_corner, 0>(all);
    const double minY = bg::get<bg::min_corner, 1>(all);
    KEntityHandle firstUsable;
    for (const KEntityHandle &e : entities)
        if (e && finiteExtents(*e)) {
            firstUsable = e;
            break;
        }
    // firstUsable is set at this point, because a tree that is not empty proves that at least one
    // entity has finite extents. Its half width sets the band for every row, so one much larger
    // entity at the front of the list would merge rows.
    const double halfBand = (firstUsable->maxX - firstUsable->minX) / 2.0;
    bool forward = true;
    KEntityList flat;
    while (!tree.empty()) {
        const double y = leastRemainingY(tree);
        // The band reaches at least the lowest remaining entity.
        const double top = (y + halfBand >= y) ? y + halfBand : y;
        const std::vector<Value> found = takeOut(tree, Box(BoxPoint(minX, minY), BoxPoint(maxX, top)));
        KEntityList row;
        for (const Value &v : found) {
            const KEntityHandle &e = entities.at(v.second);
            const QPointF c = centreOf(e);
            // Each entity is replaced by a new circle that starts at its greatest y; the
            // orientation alternates from row to row together with the travel.
            row.append(makeEntity<KEntityCircle>(c.x(), c.y(), radiusOf(e), kHalfPi, forward));
        }
        const bool up = forward;
        std::stable_sort(row.begin(), row.end(), [up](const KEntityHandle &a, const KEntityHandle &b) {
            return up ? a->startPoint().x() < b->startPoint().x() : a->startPoint().x() > b->startPoint().x();
        });
        rows.append(row);
        flat.append(row);
        forward = !forward;
    }
    if (KUserSetting::instance()->sortByLayer())
        std::stable_sort(flat.begin(), flat.end(),
                         [](const KEntityHandle &a, const KEntityHandle &b) { return a->layer() < b->layer(); });
    orderInnerFirst(flat);
    return rows;
}

KEntityList speedCurvePolylines(const QList<QVector<QPointF>> &runs)
{
    KEntityList curves;
    int i = 0;
    for (const QVector<QPointF> &run : runs) {
        QList<KBulgeVertex> vertices;
        for (int k = 1; k < run.size(); ++k) {
            // The height is distance over 0.001, so points 0.2 apart give 200. The counter i runs
            // on across runs: a first run of four points fills x = 0, 0.01 and 0.02, and the next
            // begins at 0.03, which places the curves side by side.
            vertices.append(KBulgeVertex(i * 0.01, QLineF(run.at(k - 1), run.at(k)).length() / 0.001, 0.0));
            ++i;
        }
        const KEntityHandle made = makeEntity<KEntityPolyline>(vertices)->clone();
        // The layer comes from the running count after the curve, 3 in that case, and wraps at 16.
        made->setLayer(i % 16, true);
        curves.append(made);
    }
    return curves;
}

KEntityList flyCutSpeedCurves(const KEntityHandle &chain)
{
    if (!chain)
        return KEntityList();
    KUserSetting *s = KUserSetting::instance();
    const QList<double> &speeds = KProcessParameter::instance()->lineSpeed();
    // The second entry of the list is used; with fewer than two entries the speed is 0.
    const double speed = speeds.size() > 1 ? speeds.at(1) : 0.0;
    // The final 0.001 is the same figure by which speedCurvePolylines divides, so the two need to
    // be changed together.
    const QVector<QVector<QPointF>> runs = sampleCutPathPoints(chain->cutPath(), speed, s->cutAcc(), s->cutLowFreq(), 0.001);
    return speedCurvePolylines(QList<QVector<QPointF>>(runs.begin(), runs.end()));
}

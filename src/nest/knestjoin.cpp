// Chaining open entities whose ends meet into polylines.

#include "knestnfp.h"

#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <QLineF>
#include <QVector2D>

#include <algorithm>
#include <iterator>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace KNest {

namespace {

using IndexPoint = bg::model::point<double, 2, bg::cs::cartesian>;
// An end of an open entity: entity number * 2, plus 1 for its end point.
using IndexValue = std::pair<IndexPoint, int>;
using EndIndex = bgi::rtree<IndexValue, bgi::rstar<16>>;

// An entity end within tolerance of the chain's open end: value is its number in the index, turn
// the change of direction in degrees that taking it would mean.
struct Candidate
{
    int value;
    double turn;
};

QPointF pointOf(const IndexValue& v)
{
    return QPointF(v.first.get<0>(), v.first.get<1>());
}

// Measures from d to the chord that leaves the end nearer to p for the other end, from 0 up to 360
// degrees. The range is not folded, so a turn of 350 ranks behind one of 90.
double turnOf(const KEntityHandle& e, const QPointF& p, const QLineF& d)
{
    const QPointF s = e->startPoint(), en = e->endPoint();
    const bool startNear = QLineF(p, s).length() < QLineF(p, en).length();
    const QPointF n = startNear ? s : en;
    const QPointF f = startNear ? en : s;
    double t = d.angleTo(QLineF(n, f));
    // Rounding can turn a straight continuation into almost 360, which would rank last instead of
    // first.
    if (t > 359.999999)
        t = 0.0;
    return t;
}

} // namespace

QList<KEntityHandle> joinEntitiesIntoPolylines(const QList<KEntityHandle>& entities, double tolerance)
{
    QList<KEntityHandle> out;
    std::vector<KEntityHandle> open;
    EndIndex index;
    for (const KEntityHandle& e : entities) {
        if (!e)
            continue;
        if (e->testState(KEntity::ClosedState)) {
            out.append(e);
            continue;
        }
        e->setLead(false, LeadCraftInfo(), LeadCraftInfo(), false);
        const int id = int(open.size());
        open.push_back(e);
        const QPointF s = e->startPoint(), en = e->endPoint();
        index.insert(IndexValue(IndexPoint(s.x(), s.y()), id * 2));
        index.insert(IndexValue(IndexPoint(en.x(), en.y()), id * 2 + 1));
    }
    // Rebuilds an index entry from its number: 7 is the end point of entity 3. The r-tree removes
    // an entry only when point and number both match, so the ends must not change while they are
    // indexed.
    auto valueOf = [&](int v) {
        const KEntityHandle& e = open[size_t(v / 2)];
        const QPointF p = (v % 2) ? e->endPoint() : e->startPoint();
        return IndexValue(IndexPoint(p.x(), p.y()), v);
    };
    // Both ends go together, so an entity is used once and the main loop comes to an end.
    auto removeEntity = [&](int v) {
        const int id = v / 2;
        index.remove(valueOf(id * 2));
        index.remove(valueOf(id * 2 + 1));
    };
    auto within = [&](const QPointF& a, const QPointF& b) {
        return QVector2D(float(a.x() - b.x()), float(a.y() - b.y())).length() < float(tolerance);
    };
    auto bestCandidate = [&](const QPointF& p, const QLineF& d) {
        std::vector<IndexValue> near;
        // Asks for the 100 nearest ends and filters them by tolerance afterwards; no match gives
        // -1.
        index.query(bgi::nearest(IndexPoint(p.x(), p.y()), 100), std::back_inserter(near));
        std::vector<Candidate> cands;
        for (const IndexValue& v : near)
            if (within(pointOf(v), p))
                cands.push_back({v.second, turnOf(open[size_t(v.second / 2)], p, d)});
        std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.turn < b.turn; });
        return cands.empty() ? -1 : cands.front().value;
    };
    auto arcBulge = [](const KEntityHandle& e) {
        const KEntityArc* a = dynamic_cast<const KEntityArc*>(e.data());
        return a ? a->bulge() : 0.0;
    };

    // v holds the chain's vertices from s to e; d is the direction the next entity is measured
    // against.
    QList<KBulgeVertex> v;
    QPointF s, e;
    QLineF d;
    int layer = 0;
    bool chain = false;
    auto finish = [&]() {
        if (!v.isEmpty()) {
            KEntityHandle poly(new KEntityPolyline(v));
            poly->setLayer(layer, true);
            out.append(poly);
            v.clear();
        }
    };

    while (index.size() > 0) {
        // A chain whose ends meet within 1e-6 is closed and grows no further. Otherwise the end
        // grows first, and the start only when the end cannot.
        if (chain && QLineF(s, e).length() > 1e-6) {
            const int c = bestCandidate(e, d);
            // An end that also lies within tolerance of s is refused here and left to the step at
            // the chain's start, which has no such test.
            if (c >= 0 && !within(pointOf(valueOf(c)), s)) {
                KEntityHandle given = open[size_t(c / 2)];
                removeEntity(c);
                const bool atStart = pointOf(valueOf(c)) == given->startPoint();
                KEntityHandle used = atStart ? given : given->reversed();
                e = atStart ? given->endPoint() : given->startPoint();
                d = QLineF(used->startPoint(), used->endPoint());
                if (used->type() == POLYLINE) {
                    // The joint would appear twice. The chain's copy goes, because the polyline's
                    // own first vertex carries the bulge of its first segment.
                    v.removeLast();
                    v.append(static_cast<const KEntityPolyline*>(used.data())->vertices());
                } else if (used->type() == LINE) {
                    v.last().bulge = 0.0;
                    v.append(KBulgeVertex(e.x(), e.y(), 0.0));
                } else if (used->type() == ARC) {
                    // A bulge belongs to the segment that leaves its vertex, so the arc's value
                    // goes on the joint and the new last vertex gets 0.
                    v.last().bulge = arcBulge(used);
                    v.append(KBulgeVertex(e.x(), e.y(), 0.0));
                }
                continue;
            }
        }
        if (chain && QLineF(s, e).length() > 1e-6) {
            // Points outward, from the second vertex to the first, as the chain now grows
            // backwards.
            if (v.size() > 1)
                d = QLineF(QPointF(v[1].x, v[1].y), QPointF(v[0].x, v[0].y));
            const int c = bestCandidate(s, d);
            if (c >= 0) {
                KEntityHandle given = open[size_t(c / 2)];
                removeEntity(c);
                const bool atEnd = pointOf(valueOf(c)) == given->endPoint();
                KEntityHandle used = atEnd ? given : given->reversed();
                s = atEnd ? given->startPoint() : given->endPoint();
                if (used->type() == POLYLINE) {
                    // Here the added polyline loses its last vertex, since the chain's first one
                    // holds the joint and the bulge that follows it.
                    QList<KBulgeVertex> pv = static_cast<const KEntityPolyline*>(used.data())->vertices();
                    if (!pv.isEmpty())
                        pv.removeLast();
                    pv.append(v);
                    v = pv;
                } else if (used->type() == LINE) {
                    v.prepend(KBulgeVertex(s.x(), s.y(), 0.0));
                } else if (used->type() == ARC) {
                    v.prepend(KBulgeVertex(s.x(), s.y(), arcBulge(used)));
                }
                continue;
            }
        }
        finish();
        // The loop condition guarantees an entry to dereference. Whichever comes first starts the
        // new chain, and its layer becomes the layer of the whole polyline.
        const IndexValue first = *index.qbegin(bgi::satisfies([](const IndexValue&) { return true; }));
        const KEntityHandle x = open[size_t(first.second / 2)];
        removeEntity(first.second);
        layer = x->layer();
        s = x->startPoint();
        e = x->endPoint();
        d = QLineF(s, e);
        chain = true;
        if (x->type() == POLYLINE)
            v = static_cast<const KEntityPolyline*>(x.data())->vertices();
        else if (x->type() == ARC)
            v = {KBulgeVertex(s.x(), s.y(), arcBulge(x)), KBulgeVertex(e.x(), e.y(), 0.0)};
        else
            v = {KBulgeVertex(s.x(), s.y(), 0.0), KBulgeVertex(e.x(), e.y(), 0.0)};
    }
    // The loop ends as soon as the index is empty, with the last chain still unwritten.
    finish();
    return out;
}

} // namespace KNest

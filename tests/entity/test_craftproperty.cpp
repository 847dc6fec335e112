// Random sheets of parts: a plate with round, square and dumbbell holes
// (necks narrower and wider than the kerf), a neighbouring plate, leads moved
// with the laser on and off, micro-joints with and without re-entry leads,
// cooling points and start points, hostile values among them. Checked against
// the shapes as they were drawn, not against the craft code: every loop of
// every part is cut, every joint and cooling point lands on the contour near
// where it was asked, and every lead the lead check marks really runs into
// the part or a neighbour.

#include "entitytesthelpers.h"

#include "entity/kcutpathnode.h"
#include "entity/kentities.h"

#include <QPolygonF>
#include <QtMath>
#include <QtTest>

#include <limits>
#include <random>

using namespace EntityTest;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double dist(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    if (len2 <= 0.0)
        return dist(p, a);
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0);
    return dist(p, a + t * d);
}

double distanceToRing(const QPointF &p, const QPolygonF &ring)
{
    double best = kInf;
    for (int i = 0; i < ring.size(); ++i)
        best = std::min(best, distanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

// One drawn contour: its outline as drawn, whether it is a hole, its kerf.
struct Shape
{
    KEntityHandle entity;
    QPolygonF outline;  // as drawn (a circle as a fine polygon)
    bool hole = false;
    bool circle = false;
    QPointF centre;
    double radius = 0.0;
    double kerf = 0.0;  // |compensation|
    QList<QPointF> checkPoints; // on the compensated contour, one set per loop
    struct Asked
    {
        QPointF at;
        double width = 0.0; // joints; 0 for cooling points
        double reach = 0.0; // the joint's lead extent
        bool valid = false;
    };
    QList<Asked> joints, coolPoints;
    LeadCraftInfo leadIn; // as asked
};

// Inside the drawn region by at least kerf (holes), or outside by at least
// kerf (outer contours): where a lead of the shape may run.
bool onScrapSide(const Shape &s, const QPointF &p, double slack)
{
    if (s.circle) {
        const double r = dist(p, s.centre);
        return s.hole ? r <= s.radius - s.kerf + slack : r >= s.radius + s.kerf - slack;
    }
    const bool inside = s.outline.containsPoint(p, Qt::OddEvenFill);
    const double d = distanceToRing(p, s.outline);
    return s.hole ? inside && d >= s.kerf - slack : !inside && d >= s.kerf - slack;
}

// In or within the kerf of the material of a plate: inside its outline and
// in none of its holes.
bool inMaterialOf(const Shape &plate, const QList<Shape> &holes, const QPointF &p, double slack)
{
    if (onScrapSide(plate, p, -slack))
        return false;
    for (const Shape &h : holes)
        if (onScrapSide(h, p, -slack))
            return false;
    return true;
}

struct Sheet
{
    QList<Shape> shapes;
    QList<KCutPath> compensated; // kept alive while the check runs
    KCutPathNode::NeighbourQuery previous;

    ~Sheet() { KCutPathNode::setNeighbourQuery(previous); }

    void install()
    {
        compensated.clear();
        compensated.reserve(shapes.size());
        for (const Shape &s : shapes)
            compensated.append(s.entity->compensatedContour(0.005));
        for (int i = 0; i < shapes.size(); ++i)
            shapes[i].entity->craft.insert(QStringLiteral("compensateCutPath"),
                                           QVariant::fromValue(static_cast<void *>(&compensated[i])));
        previous = KCutPathNode::setNeighbourQuery([this](const QRectF &box, const KEntity *) {
            KEntityList hits;
            for (int i = 0; i < shapes.size(); ++i)
                if (compensated[i].boundingRect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6).intersects(box))
                    hits.append(shapes[i].entity);
            return hits;
        });
    }
};

class Generator
{
public:
    explicit Generator(quint32 seed) : m_rng(seed) {}

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_rng); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    // A width or length as an operator or a damaged file might give it.
    double hostile(double normal)
    {
        switch (pick(0, 30)) {
        case 0: return kNaN;
        case 1: return kInf;
        case 2: return -1.0;
        case 3: return 0.0;
        case 4: return 1e12;
        default: return normal;
        }
    }

    LeadCraftInfo lead()
    {
        LeadCraftInfo r;
        r.t = quint8(pick(1, 3));
        r.ot = r.t;
        r.n = chance(0.4) ? 1 : 0;
        r.a = uniform(0.3, M_PI_2);
        r.oa = r.a;
        r.ll = uniform(0.5, 5.0);
        r.al = uniform(0.5, 2.5);
        return r;
    }

    KEntityHandle polyline(QPolygonF points, bool clockwise)
    {
        if (clockwise)
            std::reverse(points.begin(), points.end());
        QList<KBulgeVertex> v;
        for (const QPointF &p : points)
            v.append(KBulgeVertex(p.x(), p.y()));
        v.append(KBulgeVertex(points.first().x(), points.first().y()));
        return makeEntity<KEntityPolyline>(v);
    }

    // Edge index and position of a point of the entity's own edges.
    static bool placeOf(const KEntityHandle &e, const QPointF &p, int *idx, double *pos)
    {
        e->buildEdgeChain();
        const std::vector<KEdge> &edges = e->edgeChain.edges;
        for (size_t i = 0; i < edges.size(); ++i) {
            const KEdgeProjection q = edges[i].projectPoint(p, 1e-6);
            if (q.found) {
                *idx = int(i);
                *pos = std::clamp(q.ratio, 0.0, 1.0);
                return true;
            }
        }
        return false;
    }

    // A point on a side of the outline, at least margin from its corners.
    QPointF pointOnSide(const QPolygonF &outline, int side, double margin)
    {
        const QPointF a = outline[side], b = outline[(side + 1) % outline.size()];
        const double len = dist(a, b);
        const double t = len > 2 * margin ? uniform(margin, len - margin) / len : 0.5;
        return a + t * (b - a);
    }

    void addCraft(Shape &s, const QList<int> &sides, double compensation, bool round)
    {
        KCraftMap craft;
        CompensateCraftInfo cs;
        cs.l = compensation;
        cs.r = round;
        setCraftCompensate(craft, cs);
        s.leadIn = lead();
        setCraftLeadIn(craft, s.leadIn);
        if (chance(0.4))
            setCraftLeadOut(craft, lead());
        setCraftMicroJoint(craft, MicroJointCraftInfo());
        setCraftCoolPoint(craft, chance(0.3));
        const int joints = pick(0, 3);
        for (int j = 0; j < joints; ++j) {
            QPointF at;
            if (s.circle) {
                const double a = uniform(0, 2 * M_PI);
                at = s.centre + s.radius * QPointF(std::cos(a), std::sin(a));
            } else {
                at = pointOnSide(s.outline, sides.at(pick(0, sides.size() - 1)), 1.0);
            }
            int idx = 0;
            double pos = 0.0;
            if (!placeOf(s.entity, at, &idx, &pos))
                continue;
            EdgeMicroJoint mj;
            mj.l = hostile(uniform(0.3, 2.0));
            if (chance(0.6))
                mj.ld = lead();
            mj.ld.n = 0;
            if (chance(0.05))
                pos = kNaN;
            addCraftMicroJoint(craft, idx, pos, mj);
            if (chance(0.1))
                addCraftMicroJoint(craft, idx, pos, mj); // the same joint again
            Shape::Asked asked;
            asked.at = at;
            asked.width = mj.l;
            asked.reach = mj.ld.t == 1 ? mj.ld.ll : mj.ld.t == 2 ? mj.ld.al : mj.ld.t == 3 ? mj.ld.ll + mj.ld.al : 0.0;
            asked.valid = std::isfinite(pos) && std::isfinite(mj.l) && mj.l > 0.0 && mj.l <= 2.0;
            s.joints.append(asked);
        }
        const int cools = pick(0, 2);
        for (int c = 0; c < cools; ++c) {
            QPointF at;
            if (s.circle) {
                const double a = uniform(0, 2 * M_PI);
                at = s.centre + s.radius * QPointF(std::cos(a), std::sin(a));
            } else {
                at = pointOnSide(s.outline, sides.at(pick(0, sides.size() - 1)), 1.0);
            }
            int idx = 0;
            double pos = 0.0;
            if (!placeOf(s.entity, at, &idx, &pos))
                continue;
            addCraftCoolPoint(craft, idx, pos);
            Shape::Asked asked;
            asked.at = at;
            asked.valid = true;
            s.coolPoints.append(asked);
        }
        StartPointCraftInfo sp;
        s.entity->buildEdgeChain();
        sp.idx = pick(0, int(s.entity->edgeChain.edges.size()) - 1);
        sp.p = chance(0.3) ? 0.0 : uniform(0.0, 1.0);
        setCraftStartPoint(craft, sp);
        s.entity->setCraftMap(craft);
        s.entity->setState(KEntity::CutPathDirtyState, true);
    }

    // Points on each side of a rectangle moved by d (outward when positive),
    // away from its corners and from the given side.
    void rectangleCheckPoints(Shape &s, const QRectF &r, double d, int skipSide)
    {
        const QRectF m = r.adjusted(-d, -d, d, d);
        for (double f : {0.3, 0.5, 0.7}) {
            const QList<QPointF> pts = {QPointF(m.left() + f * m.width(), m.top()),
                                        QPointF(m.right(), m.top() + f * m.height()),
                                        QPointF(m.left() + f * m.width(), m.bottom()),
                                        QPointF(m.left(), m.top() + f * m.height())};
            for (int side = 0; side < 4; ++side)
                if (side != skipSide)
                    s.checkPoints.append(pts[side]);
        }
    }

    Sheet sheet()
    {
        Sheet result;
        int order = 1;
        const double w = uniform(90, 140), h = uniform(55, 80);
        const double plateKerf = uniform(0.05, 0.4);
        auto plate = [&](const QRectF &r) {
            Shape s;
            s.outline = QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
            s.entity = polyline(s.outline, chance(0.5));
            s.entity->order = order++;
            s.kerf = plateKerf;
            addCraft(s, {0, 1, 2, 3}, plateKerf, chance(0.5));
            rectangleCheckPoints(s, r, plateKerf, -1);
            result.shapes.append(s);
        };
        plate(QRectF(0, 0, w, h));
        // The neighbour, close enough for leads to reach it.
        plate(QRectF(w + uniform(0.5, 6.0), uniform(-10, 10), uniform(20, 50), uniform(20, 60)));

        // Holes in slots along the plate.
        double x = 6.0;
        while (x < w - 30.0) {
            Shape s;
            s.hole = true;
            s.kerf = uniform(0.1, 0.5);
            const bool round = chance(0.5);
            const int kind = pick(0, 2);
            const double y = uniform(6.0, h - 30.0);
            double used = 0.0;
            QList<int> sides;
            if (kind == 0) {
                s.circle = true;
                s.radius = uniform(3.0, 10.0);
                s.centre = QPointF(x + s.radius, y + s.radius);
                for (int i = 0; i < 180; ++i)
                    s.outline << s.centre + s.radius * QPointF(std::cos(i * M_PI / 90), std::sin(i * M_PI / 90));
                s.entity = makeEntity<KEntityCircle>(s.centre.x(), s.centre.y(), s.radius, uniform(0, 2 * M_PI),
                                                     chance(0.5));
                for (int i = 0; i < 8; ++i)
                    s.checkPoints << s.centre + (s.radius - s.kerf) * QPointF(std::cos(i * M_PI / 4), std::sin(i * M_PI / 4));
                used = 2 * s.radius;
            } else if (kind == 1) {
                const QRectF r(x, y, uniform(6.0, 20.0), uniform(6.0, 20.0));
                s.outline = QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
                s.entity = polyline(s.outline, chance(0.5));
                rectangleCheckPoints(s, r, -s.kerf, -1);
                sides = {0, 1, 2, 3};
                used = r.width();
            } else {
                // Two lobes and a neck between them, now and then narrower
                // than twice the kerf.
                const double a = uniform(8.0, 14.0), n = uniform(3.0, 8.0);
                const double neck = chance(0.6) ? uniform(0.05, 2 * s.kerf - 0.02) : uniform(2 * s.kerf + 0.3, 3.0);
                const double mid = y + a / 2;
                const QRectF left(x, y, a, a), right(x + a + n, y, a, a);
                s.outline = QPolygonF({{x, y}, {x + a, y}, {x + a, mid - neck / 2}, {x + a + n, mid - neck / 2},
                                       {x + a + n, y}, {x + 2 * a + n, y}, {x + 2 * a + n, y + a},
                                       {x + a + n, y + a}, {x + a + n, mid + neck / 2}, {x + a, mid + neck / 2},
                                       {x + a, y + a}, {x, y + a}});
                s.entity = polyline(s.outline, chance(0.5));
                // Joints and cooling points go on the lobes' own sides.
                sides = {0, 4, 5, 6, 10, 11};
                rectangleCheckPoints(s, left, -s.kerf, 1);
                rectangleCheckPoints(s, right, -s.kerf, 3);
                used = 2 * a + n;
            }
            // Holes stay inside the plate, clear of its edge.
            if (x + used > w - 4.0)
                break;
            s.entity->setState(KEntity::NegativeState, true);
            s.entity->edgeChain.setFlag(KEdgeChain::Negative, true);
            s.entity->order = order++;
            addCraft(s, s.circle ? QList<int>{} : sides, -s.kerf, round);
            result.shapes.append(s);
            x += used + uniform(4.0, 10.0);
        }
        return result;
    }

private:
    std::mt19937 m_rng;
};

// The contour edges of a cut path: neither lead nor laser-off.
bool isCut(const KEdge &e)
{
    return !e.hasFlag(KEdge::Lead) && !e.hasFlag(KEdge::Link);
}

double distanceToCut(const KCutPath &path, const QPointF &p)
{
    double best = kInf;
    for (const KEdge &e : path)
        if (!e.hasFlag(KEdge::Lead) && !e.hasFlag(KEdge::CoolPoint))
            best = std::min(best, dist(e.nearestPoint(p), p));
    return best;
}

// Where cutting stops and where it resumes at each gap of the path: a run of
// gap edges, and the joining move and re-entry lead that replace it.
QList<QLineF> gapEndsOf(const KCutPath &path)
{
    QList<QLineF> gaps;
    const std::vector<KEdge> e(path.begin(), path.end());
    for (size_t i = 1; i < e.size(); ++i) {
        if (!e[i].hasFlag(KEdge::Link) || e[i].hasFlag(KEdge::Lead) || !isCut(e[i - 1]))
            continue;
        size_t j = i;
        while (j + 1 < e.size() && e[j + 1].hasFlag(KEdge::Link) && !e[j + 1].hasFlag(KEdge::Lead))
            ++j;
        size_t k = j;
        while (k + 1 < e.size() && e[k + 1].hasFlag(KEdge::Lead))
            ++k;
        // A lead after the gap is a re-entry when cutting follows it.
        const bool reentry = k > j && k + 1 < e.size() && !e[k + 1].hasFlag(KEdge::Link);
        gaps.append(QLineF(e[i].startPoint(), reentry ? e[k].endPoint() : e[j].endPoint()));
        i = k;
    }
    return gaps;
}

// Distance from p to the stretch of the contour loop nearest to the gap's
// ends, from where cutting stops to where it resumes.
double distanceToGap(const QList<KCutPath> &loops, const QLineF &gap, const QPointF &p)
{
    const KCutPath *loop = nullptr;
    double nearest = kInf;
    for (const KCutPath &l : loops) {
        const KCutPathPosition at = l.nearestPosition(gap.p1());
        if (at.found && dist(at.point, gap.p1()) < nearest) {
            nearest = dist(at.point, gap.p1());
            loop = &l;
        }
    }
    if (!loop || nearest > 1e-3)
        return kInf;
    const double from = loop->nearestPosition(gap.p1()).pathRatio;
    double span = loop->nearestPosition(gap.p2()).pathRatio - from;
    if (span < 0.0)
        span += 1.0;
    const int steps = std::max(2, int(span * loop->length() / 0.01));
    double best = kInf;
    for (int i = 0; i <= steps; ++i) {
        double t = from + span * i / steps;
        if (t > 1.0)
            t -= 1.0;
        const KCutPathPosition q = loop->positionAtRatio(t);
        if (q.found)
            best = std::min(best, dist(q.point, p));
    }
    return best;
}

} // namespace

class TestCraftProperty : public QObject
{
    Q_OBJECT

private slots:
    void randomSheets()
    {
        int partedHoles = 0, markedLeads = 0;
        for (quint32 seed = 1; seed <= 400; ++seed) {
            Generator g(seed);
            Sheet sheet = g.sheet();
            for (Shape &s : sheet.shapes) {
                const KCutPath path = s.entity->cutPath();
                QVERIFY2(!path.isEmpty(), qPrintable(QStringLiteral("seed %1").arg(seed)));
                // The lead-in as asked, moved along with the laser off or cut:
                // its kind of edges, as many as its type gives.
                const int leadInEdges = s.leadIn.t == 3 ? 2 : 1;
                const std::vector<KEdge> all(path.begin(), path.end());
                QVERIFY(int(all.size()) > leadInEdges);
                for (int i = 0; i < leadInEdges; ++i)
                    QVERIFY2(all[size_t(i)].hasFlag(KEdge::Lead)
                                 && all[size_t(i)].hasFlag(KEdge::Link) == bool(s.leadIn.n),
                             qPrintable(QStringLiteral("seed %1: the lead-in is not the one asked").arg(seed)));
                QVERIFY(!all[size_t(leadInEdges)].hasFlag(KEdge::Lead));
                // A joint wider than the part leaves it uncut: that contour is all gap.
                bool allGap = false;
                for (const Shape::Asked &j : s.joints)
                    allGap = allGap || (std::isfinite(j.width) && j.width > 3.0);
                // Every loop is cut: the compensated outline passes every check point.
                for (const QPointF &p : allGap ? QList<QPointF>() : s.checkPoints) {
                    bool nearJoint = false;
                    for (const Shape::Asked &j : s.joints)
                        nearJoint = nearJoint || dist(j.at, p) < 8.0;
                    if (nearJoint)
                        continue;
                    QVERIFY2(distanceToCut(path, p) < 2e-3,
                             qPrintable(QStringLiteral("seed %1: (%2, %3) not cut, %4 away")
                                            .arg(seed).arg(p.x()).arg(p.y()).arg(distanceToCut(path, p))));
                }
                if (s.entity->cutContours().size() > 1)
                    ++partedHoles;
                // Each joint lies in a gap near where it was asked; each
                // cooling point that is not in a gap is there too.
                const double placeTolerance = s.kerf * std::sqrt(2.0) + 2e-3;
                const QList<QLineF> gaps = gapEndsOf(path);
                for (const Shape::Asked &j : s.joints) {
                    if (!j.valid || allGap)
                        continue;
                    double best = kInf;
                    for (const QLineF &gap : gaps)
                        best = std::min(best, distanceToGap(s.entity->cutContours(), gap, j.at));
                    QVERIFY2(best < placeTolerance,
                             qPrintable(QStringLiteral("seed %1: joint at (%2, %3) lies %4 from every gap")
                                            .arg(seed).arg(j.at.x()).arg(j.at.y()).arg(best)));
                }
                for (const Shape::Asked &c : allGap ? QList<Shape::Asked>() : s.coolPoints) {
                    bool inGap = false;
                    for (const Shape::Asked &j : s.joints)
                        inGap = inGap || !std::isfinite(j.width) || dist(j.at, c.at) < std::min(j.width, 3.0) + 1.0;
                    if (inGap)
                        continue;
                    double best = kInf;
                    for (const KEdge &e : path)
                        if (e.hasFlag(KEdge::CoolPoint))
                            best = std::min(best, dist(e.startPoint(), c.at));
                    QVERIFY2(best < placeTolerance,
                             qPrintable(QStringLiteral("seed %1: cooling point at (%2, %3) lies %4 from every one cut")
                                            .arg(seed).arg(c.at.x()).arg(c.at.y()).arg(best)));
                }
            }

            // The lead check: every lead it marks runs into its own part or a neighbour.
            sheet.install();
            const QList<Shape> holes = sheet.shapes.mid(2);
            for (const Shape &s : sheet.shapes) {
                for (const KCutPathNode &node : s.entity->invalidLeadPaths(false)) {
                    ++markedLeads;
                    bool runsInto = false;
                    for (const KEdge &e : node.edges) {
                        const double len = e.length();
                        const int steps = std::max(2, int(len / 0.01));
                        for (int i = 0; i <= steps && !runsInto; ++i) {
                            const KEdge head = e.headToRatio(double(i) / steps);
                            const QPointF p = i == 0 ? e.startPoint() : head.endPoint();
                            if (dist(p, node.joint) < 0.004)
                                continue;
                            if (!onScrapSide(s, p, 1e-3))
                                runsInto = true;
                            for (int o = 0; o < 2; ++o) // the plates; the holes are in the first
                                if (sheet.shapes[o].entity != s.entity
                                    && inMaterialOf(sheet.shapes[o], o == 0 ? holes : QList<Shape>(), p, 1e-3))
                                    runsInto = true;
                        }
                    }
                    QVERIFY2(runsInto, qPrintable(QStringLiteral("seed %1: a lead of kind %2 marked invalid runs clear")
                                                      .arg(seed).arg(node.kind)));
                }
            }
        }
        // The sheets hold parted holes and marked leads, so both checks ran.
        QVERIFY(partedHoles > 0);
        QVERIFY(markedLeads > 0);
    }
};

QTEST_GUILESS_MAIN(TestCraftProperty)
#include "test_craftproperty.moc"

// The offset engine against the engine as it stood at commit 42b058d (built
// into this test from bench/offset_42b058d, in its own namespace): the speed
// work on the engine since then must not move a single result vertex. Every
// result is compared bit for bit (x, y and bulge of every vertex, the closed
// flag and the order of the pieces) over the benchmark's contours, random
// contours with arcs, text-like strokes and degenerate and hostile input.

#include "offset/kboxindex.h"
#include "offset/kbulgegeometry.h"
#include "offset/koffsetengine.h"
#include "offset/koffsetslice.h"
#include "offset/kpolylineintersect.h"
#include "offset/krawoffset.h"
#include "offset_42b058d/at42b058d.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The benchmark's contours: a 50 mm wide strip whose long sides carry a 2 mm
// wave every 20 vertices, every second segment an arc of bulge 0.2 with arcs.
KBulgePolyline strip(int n, bool arcs)
{
    KBulgePolyline p(true);
    const int side = n / 2;
    for (int i = 0; i < n; ++i) {
        const bool right = i < side;
        const int k = right ? i : i - side;
        const double y = right ? k : (n - side - 1) - k;
        const double x = (right ? 50.0 : 0.0) + 2.0 * std::sin(2.0 * kPi * k / 20.0);
        p.addVertex(x, y, arcs && (i % 2 == 1) ? 0.2 : 0.0);
    }
    return p;
}

KBulgePolyline openStrip(int n, bool arcs)
{
    KBulgePolyline p = strip(n + n / 19, arcs);
    p.vertices.resize(std::size_t(n));
    p.closed = false;
    return p;
}

// A random walk of turns, every segment a line or an arc of any bulge
// (beyond half a turn included), sometimes doubling back or repeating a
// vertex.
KBulgePolyline randomWalk(QRandomGenerator &rng, int n, bool closed)
{
    KBulgePolyline p(closed);
    double x = 0.0, y = 0.0, heading = rng.bounded(2.0 * kPi);
    for (int i = 0; i < n; ++i) {
        double bulge = 0.0;
        switch (rng.bounded(6)) {
        case 0:
        case 1:
            break;
        case 2:
            bulge = rng.bounded(2.0) - 1.0;
            break;
        case 3:
            bulge = rng.bounded(0.4) - 0.2;
            break;
        case 4:
            bulge = rng.bounded(6.0) - 3.0;
            break;
        default:
            bulge = 1e-6 * (rng.bounded(2.0) - 1.0);
            break;
        }
        p.addVertex(x, y, bulge);
        const int kind = int(rng.bounded(12));
        if (kind == 0)
            continue; // the same vertex again
        heading += kind == 1 ? kPi : rng.bounded(2.0 * kPi / 3.0) - kPi / 3.0;
        const double len = rng.bounded(4) == 0 ? 0.01 + rng.bounded(0.2) : 0.5 + rng.bounded(5.0);
        x += len * std::cos(heading);
        y += len * std::sin(heading);
    }
    return p;
}

// A text-like stroke: runs of tiny segments and small arcs with sharp
// corners between them, closed.
KBulgePolyline glyph(QRandomGenerator &rng, double h)
{
    KBulgePolyline p(true);
    double x = 0.0, y = 0.0, heading = kPi / 2.0;
    const int strokes = 3 + int(rng.bounded(6));
    for (int s = 0; s < strokes; ++s) {
        const int pieces = 2 + int(rng.bounded(12));
        const bool curved = rng.bounded(2) == 0;
        const double turn = curved ? rng.bounded(0.6) - 0.3 : 0.0;
        for (int k = 0; k < pieces; ++k) {
            p.addVertex(x, y, curved && rng.bounded(3) == 0 ? rng.bounded(0.3) - 0.15 : 0.0);
            heading += turn;
            const double len = h * (0.01 + rng.bounded(0.05));
            x += len * std::cos(heading);
            y += len * std::sin(heading);
        }
        heading += kPi / 2.0 + rng.bounded(kPi);
    }
    return p;
}

QString describe(const KBulgePolyline &p)
{
    QStringList rows;
    for (const KBulgeVertex &v : p.vertices)
        rows << QString("(%1, %2, %3)").arg(v.x, 0, 'g', 17).arg(v.y, 0, 'g', 17).arg(v.bulge, 0, 'g', 17);
    return QString("%1 %2 vertices: %3").arg(p.closed ? "closed" : "open").arg(p.size()).arg(rows.join(' '));
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Empty when the engine gives exactly what the engine of 42b058d gives,
// otherwise where they part.
QString difference(const KBulgePolyline &input, double distance, bool selfIntersections)
{
    std::vector<double> xyb;
    for (const KBulgeVertex &v : input.vertices) {
        xyb.push_back(v.x);
        xyb.push_back(v.y);
        xyb.push_back(v.bulge);
    }
    At42b058dOffsetInput *reference = makeAt42b058dOffsetInput(xyb, input.closed);
    const std::vector<At42b058dOffsetResult> expected = at42b058dOffsetResult(reference, distance, selfIntersections);
    freeAt42b058dOffsetInput(reference);
    const std::vector<KBulgePolyline> actual = offsetBulgePolyline(input, distance, selfIntersections);
    const QString where = QString("distance %1, self-intersections %2: ").arg(distance, 0, 'g', 17).arg(selfIntersections);
    if (actual.size() != expected.size())
        return where + QString("%1 pieces, expected %2").arg(actual.size()).arg(expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const KBulgePolyline &a = actual[i];
        const At42b058dOffsetResult &e = expected[i];
        bool same = a.closed == e.closed && 3 * a.size() == e.xyb.size();
        for (std::size_t k = 0; same && k < a.size(); ++k)
            same = sameBits(a[k].x, e.xyb[3 * k]) && sameBits(a[k].y, e.xyb[3 * k + 1])
                && sameBits(a[k].bulge, e.xyb[3 * k + 2]);
        if (!same) {
            KBulgePolyline wanted(e.closed);
            for (std::size_t k = 0; k + 2 < e.xyb.size(); k += 3)
                wanted.addVertex(e.xyb[k], e.xyb[k + 1], e.xyb[k + 2]);
            return where + QString("piece %1 is %2, expected %3").arg(i).arg(describe(a)).arg(describe(wanted));
        }
    }
    return QString();
}

// Offsets every contour at every distance, both ways of slicing.
void compareAll(const std::vector<KBulgePolyline> &contours, const std::vector<double> &distances)
{
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (double d : distances) {
            for (bool self : {false, true}) {
                const QString diff = difference(contours[c], d, self);
                if (!diff.isEmpty())
                    QFAIL(qPrintable(QString("contour %1 (%2): %3").arg(c).arg(describe(contours[c]).left(2000)).arg(diff)));
            }
        }
    }
}

// Three vertices a (starting a line or an arc), b (the joint) and c: what
// the neighbour search keeps of the meeting of a-b with b-c (a point away
// from the joint, or any overlap).
bool neighboursMeetAwayFromJoint(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgeVertex &c)
{
    const KSegmentIntersection r = intersectBulgeSegments(a, b, b, c);
    auto away = [&b](const KBulgePoint &p) {
        return !(std::abs(p.x - b.x) < KOffsetTolerance::Position && std::abs(p.y - b.y) < KOffsetTolerance::Position);
    };
    switch (r.kind) {
    case KSegmentIntersection::None:
        return false;
    case KSegmentIntersection::One:
        return away(r.point1);
    case KSegmentIntersection::Two:
        return away(r.point1) || away(r.point2);
    default:
        return true;
    }
}

// The joint shortcut for the same three vertices: a line a-b then an arc
// b-c, an arc a-b then a line b-c, or two lines.
bool jointTold(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgeVertex &c)
{
    const bool lineFirst = std::abs(a.bulge) < KOffsetTolerance::Position;
    const bool lineSecond = std::abs(b.bulge) < KOffsetTolerance::Position;
    if (lineFirst && lineSecond)
        return linesMeetOnlyAtJoint(a, b, c);
    if (lineFirst == lineSecond)
        return false; // two arcs: the search has no shortcut for them
    return lineFirst ? lineArcMeetOnlyAtJoint(a, b, b, c, true) : lineArcMeetOnlyAtJoint(b, c, a, b, false);
}

// What the dual slicing searches for: crossings and overlaps of the open
// run's raw offset at d with its dual offset at -d.
bool rawMeetsDual(const KBulgePolyline &run, double d)
{
    KBulgePolyline raw, dual;
    buildRawOffsetPolylinePair(run, d, raw, nullptr, dual);
    if (raw.size() < 2 || dual.size() < 2)
        return false;
    std::vector<KPolylineCrossing> crossings;
    std::vector<KPolylineOverlap> overlaps;
    findCrossIntersections(raw, dual, buildSegmentBoxIndex(raw), crossings, overlaps);
    return !crossings.empty() || !overlaps.empty();
}

// A turn at a joint: straight on, turned back, nearly either (by one of the
// small angles, either way), or any.
double randomTurn(QRandomGenerator &rng, std::initializer_list<double> small)
{
    switch (rng.bounded(5)) {
    case 0:
        return 0.0;
    case 1:
        return kPi;
    case 2:
        return *(small.begin() + rng.bounded(int(small.size()))) * (rng.bounded(2.0) - 1.0);
    case 3:
        return kPi + *(small.begin() + rng.bounded(int(small.size()))) * (rng.bounded(2.0) - 1.0);
    default:
        return rng.bounded(2.0 * kPi);
    }
}

// An open run of straight segments: each turn and length picked from every
// kind (straight on, turned back or nearly, sharp, tiny, long), sometimes
// walking back near itself, sometimes far from the origin.
KBulgePolyline randomLineRun(QRandomGenerator &rng, int n)
{
    auto pick = [&rng](std::initializer_list<double> values) {
        return *(values.begin() + rng.bounded(int(values.size())));
    };
    KBulgePolyline p(false);
    const double far = pick({0.0, 0.0, 100.0, 1e4, 1e7, 1e9});
    double x = far * (rng.bounded(2.0) - 1.0), y = far * (rng.bounded(2.0) - 1.0);
    double heading = rng.bounded(2.0 * kPi);
    const double step = pick({1e-3, 0.05, 0.3, 1.0, 1.0, 10.0});
    // Half the runs turn only moderately and keep their lengths.
    const bool plain = rng.bounded(2) == 0;
    for (int i = 0; i < n; ++i) {
        p.addVertex(x, y, 0.0);
        switch (plain ? 2 + rng.bounded(6) : rng.bounded(8)) {
        case 0:
            heading += kPi - pick({0.0, 1e-9, 1e-4, 0.05, 0.2}); // (nearly) turning back
            break;
        case 1:
            heading += pick({0.0, 1e-12, 1e-6}); // (nearly) straight on
            break;
        case 2:
            heading += kPi / 2.0 * (rng.bounded(2) == 0 ? 1.0 : -1.0);
            break;
        default:
            heading += rng.bounded(2.0 * kPi / 3.0) - kPi / 3.0;
            break;
        }
        const double len = step * (!plain && rng.bounded(6) == 0 ? pick({1e-6, 0.01, 0.1, 30.0}) : 0.5 + rng.bounded(1.0));
        x += len * std::cos(heading);
        y += len * std::sin(heading);
    }
    return p;
}

KBulgePolyline translated(KBulgePolyline p, double dx, double dy)
{
    for (KBulgeVertex &v : p.vertices) {
        v.x += dx;
        v.y += dy;
    }
    return p;
}

const std::vector<double> kSmallOffsets{0.1, -0.1, 0.05, -0.05, 0.3, -0.3, 1e-4, -1e-4, 0.0, 1e-9};
const std::vector<double> kAllOffsets{0.1, -0.1, 0.5, -0.5, 1.0, -1.0, 3.0, -3.0, 30.0, -30.0,
                                      0.0, -0.0, 1e-9, 1e-4, 1e8, 1e12, kNaN, kInf, -kInf};

} // namespace

class TestOffsetReference : public QObject
{
    Q_OBJECT

private slots:
    void benchmarkContours_data();
    void benchmarkContours();
    void randomContours_data();
    void randomContours();
    void hostileInput();
    void clearanceBound_data();
    void clearanceBound();
    void clearanceBoundAgreesWithNearestPoint();
    void distantCrossingLook_data();
    void distantCrossingLook();
    void distantCrossingLookAgreesWithSearch();
    void farOutContours_data();
    void farOutContours();
    void crossLookAgreesWithSearch();
    void endCircleHitsWithoutIndex();
    void jointShortcut_data();
    void jointShortcut();
    void jointShortcutAgreesWithIntersection();
    void lineJointShortcutAgreesWithIntersection();
    void straightSegmentsNear_data();
    void straightSegmentsNear();
    void dualClearLook_data();
    void dualClearLook();
    void dualClearLookAgreesWithSearch();
};

void TestOffsetReference::benchmarkContours_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<bool>("arcs");
    QTest::addColumn<bool>("open");
    for (int n : {10, 100, 1000, 10000}) {
        for (bool arcs : {false, true}) {
            for (bool open : {false, true}) {
                const QByteArray name = QByteArray(open ? "open " : "closed ") + (arcs ? "arcs " : "lines ")
                    + QByteArray::number(n);
                QTest::newRow(name.constData()) << n << arcs << open;
            }
        }
    }
}

// The contours bench_offset times, at its offset and at larger ones.
void TestOffsetReference::benchmarkContours()
{
    QFETCH(int, vertices);
    QFETCH(bool, arcs);
    QFETCH(bool, open);
    const KBulgePolyline p = open ? openStrip(vertices, arcs) : strip(vertices, arcs);
    compareAll({p}, vertices >= 10000 ? std::vector<double>{0.1, -0.1, 1.0, -3.0} : kAllOffsets);
}

void TestOffsetReference::randomContours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("vertices");
    QTest::newRow("closed walks") << 0 << 150 << 30;
    QTest::newRow("open walks") << 1 << 150 << 30;
    QTest::newRow("long closed walks") << 0 << 10 << 400;
    QTest::newRow("long open walks") << 1 << 10 << 400;
    QTest::newRow("glyphs") << 2 << 150 << 0;
}

void TestOffsetReference::randomContours()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, vertices);
    QRandomGenerator rng(4205u + unsigned(kind));
    std::vector<KBulgePolyline> contours;
    for (int i = 0; i < count; ++i) {
        if (kind == 2)
            contours.push_back(glyph(rng, 2.0 + rng.bounded(10.0)));
        else
            contours.push_back(randomWalk(rng, 2 + int(rng.bounded(vertices)), kind == 0));
    }
    compareAll(contours, kind == 2 ? kSmallOffsets : kAllOffsets);
}

// Degenerate and hostile contours: nothing, one vertex, repeated vertices,
// zero-length and hairpin segments, huge and non-finite coordinates and
// bulges, at every kind of distance.
void TestOffsetReference::hostileInput()
{
    auto make = [](std::vector<std::vector<double>> rows, bool closed) {
        KBulgePolyline p(closed);
        for (const std::vector<double> &r : rows)
            p.addVertex(r[0], r[1], r[2]);
        return p;
    };
    std::vector<KBulgePolyline> contours;
    for (bool closed : {false, true}) {
        contours.push_back(make({}, closed));
        contours.push_back(make({{1, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 1}, {10, 0, 1}}, closed));
        contours.push_back(make({{0, 0, 0.5}, {10, 0, -0.5}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 1e9}, {10, 10, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, -5}, {10, 10, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}, closed)); // crosses itself
        contours.push_back(make({{0, 0, 0}, {1e-7, 0, 0}, {1e-7, 1e-7, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {1e9, 0, 0}, {1e9, 1e9, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {2e9, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {kNaN, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, kNaN}, {1, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, kInf}, {1, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {1, 0, 0}, {0, 1, kNaN}}, closed));
        contours.push_back(make({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                closed)); // a spike
        contours.push_back(make({{0, 0, 0.3}, {5, 0, -0.3}, {10, 0, 0.3}, {10, 10, 0.2}, {0, 10, -1}}, closed));
    }
    compareAll(contours, kAllOffsets);
}

namespace {

// What the slicer's clearance test finds for one segment: its nearest point
// to p lies farther than r.
bool nearestFarther(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgePoint &p, double r)
{
    const KBulgePoint q = nearestPointOnBulgeSegment(a, b, p);
    const double dx = q.x - p.x, dy = q.y - p.y;
    return dx * dx + dy * dy > r * r;
}

KBulgeCircle circleOf(const KBulgeVertex &a, const KBulgeVertex &b)
{
    return std::abs(a.bulge) < KOffsetTolerance::Position ? KBulgeCircle() : bulgeArcCircle(a, b);
}

bool clearanceTold(const KBulgeVertex &a, const KBulgeVertex &b, const KBulgePoint &p, double r)
{
    return segmentClearlyFarther(a, b, circleOf(a, b), p, r);
}

} // namespace

void TestOffsetReference::clearanceBound_data()
{
    // The segment a-b (a with its bulge), the point p, the clearance r.
    QTest::addColumn<QVector<double>>("abp");
    QTest::addColumn<double>("r");
    QTest::addColumn<bool>("farther"); // what the nearest point tells
    QTest::addColumn<int>("told");     // the bound: 1 must tell, 0 must not, -1 either
    const double d = 0.1, r = 0.1 - 1e-4; // the benchmark's offset and its clearance
    QTest::newRow("offset of a line") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, d} << r << true << 1;
    QTest::newRow("offset of a line's end") << QVector<double>{0, 0, 0, 1, 0, 0, 1, d} << r << true << 1;
    QTest::newRow("beside a line's end") << QVector<double>{0, 0, 0, 1, 0, 0, 1.05, 0.05} << r << false << 0;
    QTest::newRow("past a line's end") << QVector<double>{0, 0, 0, 1, 0, 0, 1.09, 0.05} << r << true << 0;
    QTest::newRow("on a line") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, 0} << r << false << 0;
    // bulge 0.2 over the chord (0, 0)-(2, 0): radius 2.6, centre (1, 2.4).
    QTest::newRow("outside an arc") << QVector<double>{0, 0, 0.2, 2, 0, 0, 1, -0.2 - d} << r << true << 1;
    QTest::newRow("inside an arc") << QVector<double>{0, 0, 0.2, 2, 0, 0, 1, -0.2 + d} << r << true << 1;
    QTest::newRow("at an arc's centre") << QVector<double>{0, 0, 0.2, 2, 0, 0, 1, 2.4} << r << true << 1;
    QTest::newRow("on an arc") << QVector<double>{0, 0, 0.2, 2, 0, 0, 1, -0.2} << r << false << 0;
    QTest::newRow("just outside the clearance")
        << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, r * (1 + 1e-12)} << r << true << 0;
    QTest::newRow("just inside the clearance")
        << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, r * (1 - 1e-12)} << r << false << 0;
    QTest::newRow("far out") << QVector<double>{1e9, 1e9, 0, 1e9 + 1, 1e9, 0, 1e9 + 0.5, 1e9 + d} << r << true << -1;
    QTest::newRow("zero-length line") << QVector<double>{1, 0, 0, 1, 0, 0, 1, d} << r << false << 0;
    QTest::newRow("zero-length arc") << QVector<double>{1, 0, 0.2, 1, 0, 0, 1, d} << r << true << 0;
    QTest::newRow("nearly straight arc") << QVector<double>{0, 0, 1.1e-5, 1, 0, 0, 0.5, d} << r << true << -1;
    QTest::newRow("half circle") << QVector<double>{0, 0, 1, 2, 0, 0, 1, -1 - d} << r << true << 1;
    // The half circle's side, about 45 degrees round from its end, lies
    // farther from the chord's middle across than along it.
    QTest::newRow("beside a half circle's side")
        << QVector<double>{0, 0, 1, 2, 0, 0, 1 + (1 + 0.05) * std::sqrt(0.5), -(1 + 0.05) * std::sqrt(0.5)} << r
        << false << 0;
    // Over half a turn (the engine splits such arcs before the slicer sees
    // them): bulge 3 over the chord (0, 0)-(2, 0) reaches 3 below it.
    // 1e-9 long: p lies past the end, but within the nearest point's
    // tolerance at the start, which it then takes.
    QTest::newRow("past a tiny line's end") << QVector<double>{0, 0, 0, 1e-9, 0, 0, 5e-9, 0} << 4.5e-9 << true << -1;
    QTest::newRow("before a line's start") << QVector<double>{0, 0, 0, 1, 0, 0, -0.05, 0.05} << r << false << 0;
    QTest::newRow("beyond a line's start") << QVector<double>{0, 0, 0, 1, 0, 0, -0.09, 0.05} << r << true << 0;
    // Past the end of the arc of bulge 0.2 above: (2, 0) seen from its
    // centre (1, 2.4), 0.05 on round the circle.
    QTest::newRow("beside an arc's end")
        << QVector<double>{0, 0, 0.2, 2, 0, 0, 1 + 2.6 * std::sin(std::atan(1 / 2.4) + 0.05 / 2.6),
                           2.4 - 2.6 * std::cos(std::atan(1 / 2.4) + 0.05 / 2.6)}
        << r << false << 0;
    QTest::newRow("beyond an arc's end")
        << QVector<double>{0, 0, 0.2, 2, 0, 0, 1 + 2.6 * std::sin(std::atan(1 / 2.4) + 0.15 / 2.6),
                           2.4 - 2.6 * std::cos(std::atan(1 / 2.4) + 0.15 / 2.6)}
        << r << true << 0;
    QTest::newRow("arc the other way, beside its end")
        << QVector<double>{2, 0, -0.2, 0, 0, 0, 1 + 2.6 * std::sin(std::atan(1 / 2.4) + 0.05 / 2.6),
                           2.4 - 2.6 * std::cos(std::atan(1 / 2.4) + 0.05 / 2.6)}
        << r << false << 0;
    QTest::newRow("beyond a long arc") << QVector<double>{0, 0, 3, 2, 0, 0, 1, -3 - 0.5} << r << true << -1;
    QTest::newRow("point not a number") << QVector<double>{0, 0, 0, 1, 0, 0, kNaN, d} << r << false << 0;
    QTest::newRow("segment not a number") << QVector<double>{0, 0, 0.2, kNaN, 0, 0, 1, 5} << r << false << 0;
    QTest::newRow("infinite point") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, kInf} << r << false << 0;
    QTest::newRow("clearance zero") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, d} << 0.0 << true << 1;
    QTest::newRow("clearance not a number") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, d} << kNaN << false << 0;
}

// The bound the slicer's clearance test passes segments by: it tells only
// where the nearest point lies farther than the clearance.
void TestOffsetReference::clearanceBound()
{
    QFETCH(QVector<double>, abp);
    QFETCH(double, r);
    QFETCH(bool, farther);
    QFETCH(int, told);
    const KBulgeVertex a(abp[0], abp[1], abp[2]), b(abp[3], abp[4], abp[5]);
    const KBulgePoint p(abp[6], abp[7]);
    QCOMPARE(nearestFarther(a, b, p, r), farther);
    const bool t = clearanceTold(a, b, p, r);
    if (told >= 0)
        QCOMPARE(t, told == 1);
    if (t)
        QVERIFY(nearestFarther(a, b, p, r));
    // The chord's bound of the whole-offset test tells only where the
    // nearest point lies farther too.
    if (segmentChordClearlyFarther(a, b, p, r))
        QVERIFY(nearestFarther(a, b, p, r));
    // The slicer's shortcut past a segment's ends answers as the nearest point.
    QCOMPARE(nearestFartherThan(a, b, circleOf(a, b), p, r * r), farther);
}

// Random segments (lines, arcs of every bulge up to half a turn, tiny and
// huge, far out, beyond the coordinates the engine takes too) and points at and about the clearance from them (at the
// arc's centre, not-a-number and infinite ones among them): the bound never
// tells where the nearest point does not lie farther.
void TestOffsetReference::clearanceBoundAgreesWithNearestPoint()
{
    QRandomGenerator rng(7121u);
    int told = 0;
    auto pick = [&rng](std::initializer_list<double> values) {
        return *(values.begin() + rng.bounded(int(values.size())));
    };
    for (int k = 0; k < 200000; ++k) {
        const double scale = pick({0.0, 1.0, 100.0, 3000.0, 1e5, 1e7, 1e9, 1e12});
        const double sx = scale * (rng.bounded(2.0) - 1.0), sy = scale * (rng.bounded(2.0) - 1.0);
        const double heading = rng.bounded(2.0 * kPi);
        const double length = pick({0.0, 1e-9, 1e-6, 1e-3, 0.1, 1.0, 10.0, 1e4}) * (0.5 + rng.bounded(1.0));
        double bulge = rng.bounded(3) == 0 ? 0.0 : pick({1e-5, 1e-4, 0.01, 0.2, 0.5, 1.0}) * (0.5 + rng.bounded(1.0));
        bulge = std::min(bulge, 1.0);
        if (rng.bounded(2) == 0)
            bulge = -bulge;
        const KBulgeVertex a(sx, sy, bulge);
        const KBulgeVertex b(sx + length * std::cos(heading), sy + length * std::sin(heading), 0.0);
        const double r = pick({0.0, 1e-9, 1e-4, 0.0999, 0.5, 30.0}) * (0.5 + rng.bounded(1.0));
        // A point of the segment, moved about r away in any direction.
        const KBulgePoint on = nearestPointOnBulgeSegment(a, b, KBulgePoint(sx + (b.x - sx) * rng.bounded(1.0),
                                                                            sy + (b.y - sy) * rng.bounded(1.0)));
        const double away = r * (1.0 + pick({0.0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6, 1e-3, 0.5}))
            + pick({0.0, 0.0, 1e-9, 1e-6, 1e-5, 2e-5});
        const double turn = rng.bounded(2.0 * kPi);
        KBulgePoint p(on.x + away * std::cos(turn), on.y + away * std::sin(turn));
        switch (rng.bounded(40)) {
        case 0:
            p.x = kNaN;
            break;
        case 1:
            p.y = kInf;
            break;
        case 2:
            if (std::abs(bulge) >= KOffsetTolerance::Position)
                p = bulgeArcCircle(a, b).centre;
            break;
        default:
            break;
        }
        const bool t = clearanceTold(a, b, p, r);
        if (t && !nearestFarther(a, b, p, r))
            QFAIL(qPrintable(QString("told a segment clear that is not: (%1, %2, %3) (%4, %5) from (%6, %7), r %8")
                                 .arg(a.x, 0, 'g', 17).arg(a.y, 0, 'g', 17).arg(a.bulge, 0, 'g', 17)
                                 .arg(b.x, 0, 'g', 17).arg(b.y, 0, 'g', 17).arg(p.x, 0, 'g', 17)
                                 .arg(p.y, 0, 'g', 17).arg(r, 0, 'g', 17)));
        told += t ? 1 : 0;
        if (nearestFartherThan(a, b, circleOf(a, b), p, r * r) != nearestFarther(a, b, p, r))
            QFAIL(qPrintable(QString("the shortcut past a segment's ends answers otherwise: (%1, %2, %3) (%4, %5) from (%6, %7), r %8")
                                 .arg(a.x, 0, 'g', 17).arg(a.y, 0, 'g', 17).arg(a.bulge, 0, 'g', 17)
                                 .arg(b.x, 0, 'g', 17).arg(b.y, 0, 'g', 17).arg(p.x, 0, 'g', 17)
                                 .arg(p.y, 0, 'g', 17).arg(r, 0, 'g', 17)));
        if (segmentChordClearlyFarther(a, b, p, r) && !nearestFarther(a, b, p, r))
            QFAIL(qPrintable(QString("chord told a segment clear that is not: (%1, %2, %3) (%4, %5) from (%6, %7), r %8")
                                 .arg(a.x, 0, 'g', 17).arg(a.y, 0, 'g', 17).arg(a.bulge, 0, 'g', 17)
                                 .arg(b.x, 0, 'g', 17).arg(b.y, 0, 'g', 17).arg(p.x, 0, 'g', 17)
                                 .arg(p.y, 0, 'g', 17).arg(r, 0, 'g', 17)));
    }
    // The bound decides a good part of them (points well beyond the clearance).
    QVERIFY2(told > 10000, qPrintable(QString::number(told)));
}

void TestOffsetReference::distantCrossingLook_data()
{
    QTest::addColumn<QVector<double>>("xyb");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("crosses"); // what the full search finds
    QTest::newRow("square") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0} << true << false;
    QTest::newRow("figure eight") << QVector<double>{0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 10, 0} << true << true;
    QTest::newRow("open figure eight") << QVector<double>{0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 10, 0} << false << true;
    QTest::newRow("arc across a run of lines")
        << QVector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 5, 2, 0.1, 2.5, -2, 0} << false
        << true;
    QTest::newRow("long edge under a comb")
        << QVector<double>{0, 0, 0, 100, 0, 0, 100, 1, 0, 90, 1, 0, 89, -1, 0, 88, 1, 0, 10, 1, 0} << true << true;
    QTest::newRow("comb above a long edge")
        << QVector<double>{0, 0, 0, 100, 0, 0, 100, 1, 0, 90, 1, 0, 89, 0.5, 0, 88, 1, 0, 10, 1, 0} << true << false;
    QTest::newRow("three vertices") << QVector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0} << true << false;
    QTest::newRow("two vertices") << QVector<double>{0, 0, 0.5, 1, 0, 0.5} << true << false;
    QTest::newRow("not a number") << QVector<double>{0, 0, 0, 1, 0, 0, kNaN, 1, 0, 0, 1, 0} << true << false;
    QTest::newRow("infinite") << QVector<double>{0, 0, 0, kInf, 0, 0, 1, 1, 0, 0, 1, 0} << true << false;
    QTest::newRow("huge") << QVector<double>{0, 0, 0, 1e9, 0, 0, 1e9, 1e9, 0, 0, -1, 0, 2e8, 5e8, 0} << true << true;
}

// The look that spares a closed contour's raw offset its box index: it may
// answer "may cross" for nothing, but never "cannot cross" where the full
// search finds a crossing.
void TestOffsetReference::distantCrossingLook()
{
    QFETCH(QVector<double>, xyb);
    QFETCH(bool, closed);
    QFETCH(bool, crosses);
    KBulgePolyline p(closed);
    for (int i = 0; i + 2 < xyb.size(); i += 3)
        p.addVertex(xyb[i], xyb[i + 1], xyb[i + 2]);
    const KBoxIndex index = buildSegmentBoxIndex(p);
    std::vector<KPolylineCrossing> found;
    findDistantSelfIntersections(p, index, found);
    QCOMPARE(!found.empty(), crosses);
    if (crosses)
        QVERIFY(mayHaveDistantSelfIntersections(p));
    else if (std::isfinite(xyb[3]) && std::isfinite(xyb[6]))
        QVERIFY(!mayHaveDistantSelfIntersections(p)); // and it tells the plain ones
}

void TestOffsetReference::distantCrossingLookAgreesWithSearch()
{
    QRandomGenerator rng(58u);
    int crossing = 0, clear = 0;
    for (int c = 0; c < 600; ++c) {
        KBulgePolyline p = randomWalk(rng, 3 + int(rng.bounded(60)), rng.bounded(2) == 0);
        if (rng.bounded(2) == 0)
            p = buildRawOffsetPolyline(p, rng.bounded(2.0) - 1.0);
        if (p.size() < 3)
            continue;
        const KBoxIndex index = buildSegmentBoxIndex(p);
        std::vector<KPolylineCrossing> found;
        findDistantSelfIntersections(p, index, found);
        const bool may = mayHaveDistantSelfIntersections(p);
        if (!found.empty() && !may)
            QFAIL(qPrintable(QString("the look misses %1 crossings of %2").arg(found.size()).arg(describe(p))));
        (found.empty() ? clear : crossing) += 1;
        if (found.empty() && may)
            --clear; // counted as neither: the look only said it could not tell
    }
    // Both kinds occur, and the look clears most of the contours that do not cross.
    QVERIFY2(crossing > 50, qPrintable(QString::number(crossing)));
    QVERIFY2(clear > 50, qPrintable(QString::number(clear)));
}

void TestOffsetReference::farOutContours_data()
{
    QTest::addColumn<double>("shift");
    QTest::newRow("on a sheet") << 2500.0;
    QTest::newRow("far out") << 1e5;
    QTest::newRow("very far out") << 1e7;
}

// Tests whose margins grow with the coordinates (the joint shortcut, the
// looks' box margins) on random contours and glyphs moved away from the
// origin, where the rounding of the coordinates grows.
void TestOffsetReference::farOutContours()
{
    QFETCH(double, shift);
    QRandomGenerator rng(5858u + unsigned(std::log10(shift)));
    std::vector<KBulgePolyline> contours;
    for (int i = 0; i < 60; ++i) {
        KBulgePolyline p = i % 3 == 2 ? glyph(rng, 2.0 + rng.bounded(10.0))
                                      : randomWalk(rng, 2 + int(rng.bounded(30)), i % 3 == 0);
        contours.push_back(translated(p, shift, -0.5 * shift));
    }
    compareAll(contours, kSmallOffsets);
}

// The look that spares the slicing against the dual offset the raw
// offset's index: never "cannot cross" where the search finds a crossing or
// an overlap between the raw and the dual offset.
void TestOffsetReference::crossLookAgreesWithSearch()
{
    QRandomGenerator rng(5859u);
    int crossing = 0, clear = 0;
    std::vector<double> boxesA, boxesB;
    for (int c = 0; c < 400; ++c) {
        const KBulgePolyline input = randomWalk(rng, 3 + int(rng.bounded(40)), rng.bounded(2) == 0);
        const double d = (rng.bounded(2) == 0 ? 0.05 : 1.0) * (rng.bounded(2.0) - 1.0);
        const KBulgePolyline raw = buildRawOffsetPolyline(input, d);
        // The dual offset, or (for overlaps) a copy of the raw one moved a
        // little or not at all.
        const int kind = int(rng.bounded(4));
        const KBulgePolyline other = kind == 0 ? translated(raw, 0.0, 0.0)
            : kind == 1                        ? translated(raw, 1e-6, 0.0)
                                               : buildRawOffsetPolyline(input, -d);
        if (raw.size() < 2 || other.size() < 2)
            continue;
        const KBoxIndex index = buildSegmentBoxIndex(raw);
        std::vector<KPolylineCrossing> crossings;
        std::vector<KPolylineOverlap> overlaps;
        findCrossIntersections(raw, other, index, crossings, overlaps);
        const bool may = mayHaveCrossIntersections(raw, buildSegmentBoxTree(raw, KCrossLookMargin, boxesA), other,
                                                   buildSegmentBoxTree(other, KCrossLookMargin, boxesB));
        const bool found = !crossings.empty() || !overlaps.empty();
        if (found && !may)
            QFAIL(qPrintable(QString("the look misses %1 crossings and %2 overlaps of %3 with %4")
                                 .arg(crossings.size())
                                 .arg(overlaps.size())
                                 .arg(describe(raw))
                                 .arg(describe(other))));
        crossing += found ? 1 : 0;
        clear += !found && !may ? 1 : 0;
    }
    // Both kinds occur, and the look clears contours that do not cross.
    QVERIFY2(crossing > 50, qPrintable(QString::number(crossing)));
    QVERIFY2(clear > 20, qPrintable(QString::number(clear)));
    // Empty and one-vertex polylines have nothing to search; polylines with
    // values that are not numbers or infinite never get "cannot cross" where
    // the search finds something.
    KBulgePolyline empty, one;
    one.addVertex(0, 0, 0);
    const KBulgePolyline line = buildRawOffsetPolyline(strip(10, false), 0.1);
    auto look = [&](const KBulgePolyline &a, const KBulgePolyline &b) {
        return mayHaveCrossIntersections(a, buildSegmentBoxTree(a, KCrossLookMargin, boxesA), b,
                                         buildSegmentBoxTree(b, KCrossLookMargin, boxesB));
    };
    QVERIFY(!look(empty, line));
    QVERIFY(!look(line, one));
    for (const QVector<double> &xyb : {QVector<double>{0, 0, 0, kNaN, 1, 0}, QVector<double>{49, 1, 0, kNaN, kNaN, 0, 52, 3, 0},
                                       QVector<double>{49, 1, 0, kInf, 1, 0, 52, 3, 0.5}, QVector<double>{49, -1, kNaN, 52, 5, 0}}) {
        KBulgePolyline odd;
        for (int i = 0; i + 2 < xyb.size(); i += 3)
            odd.addVertex(xyb[i], xyb[i + 1], xyb[i + 2]);
        for (bool oddFirst : {true, false}) {
            const KBulgePolyline &a = oddFirst ? odd : line;
            const KBulgePolyline &b = oddFirst ? line : odd;
            const KBoxIndex index = buildSegmentBoxIndex(a);
            std::vector<KPolylineCrossing> crossings;
            std::vector<KPolylineOverlap> overlaps;
            findCrossIntersections(a, b, index, crossings, overlaps);
            if (!crossings.empty() || !overlaps.empty())
                QVERIFY2(look(a, b), qPrintable(describe(odd)));
        }
    }
    // Trees of a smaller margin than the search's growth are not taken.
    QVERIFY(mayHaveCrossIntersections(line, buildSegmentBoxTree(line, 1e-9, boxesA),
                                      translated(line, 0.0, 1.0), buildSegmentBoxTree(translated(line, 0.0, 1.0), 1e-9, boxesB)));
}

// End-circle hits through the raw offset's box tree instead of its index:
// the same hits in the same order whenever they lie on one segment, and a
// refusal (hits untouched) otherwise.
void TestOffsetReference::endCircleHitsWithoutIndex()
{
    QRandomGenerator rng(5860u);
    int told = 0, refused = 0;
    std::vector<double> boxes;
    for (int c = 0; c < 600; ++c) {
        const KBulgePolyline input = randomWalk(rng, 2 + int(rng.bounded(20)), false);
        if (input.size() < 2)
            continue;
        const double d = (rng.bounded(3) == 0 ? 2.0 : 0.2) * (rng.bounded(2.0) - 1.0);
        const KBulgePolyline raw = buildRawOffsetPolyline(input, d);
        if (raw.size() < 2)
            continue;
        const KBoxIndex index = buildSegmentBoxIndex(raw);
        const KSegmentBoxTree tree = buildSegmentBoxTree(raw, KCrossLookMargin, boxes);
        for (const KBulgePoint &end : {KBulgePoint(input[0]), KBulgePoint(input.last())}) {
            std::vector<KEndCircleHit> expected{{7, KBulgePoint(1, 2)}}, got{{7, KBulgePoint(1, 2)}};
            findEndCircleHits(raw, d, end, index, expected);
            if (!findEndCircleHitsOnOneSegment(raw, d, end, tree, got)) {
                QCOMPARE(got.size(), std::size_t(1)); // untouched
                ++refused;
                continue;
            }
            ++told;
            QCOMPARE(got.size(), expected.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                QCOMPARE(got[k].segment, expected[k].segment);
                QVERIFY(sameBits(got[k].point.x, expected[k].point.x) && sameBits(got[k].point.y, expected[k].point.y));
            }
        }
    }
    QVERIFY2(told > 100, qPrintable(QString::number(told)));
    QVERIFY2(refused > 5, qPrintable(QString::number(refused)));
    // A polyline with a box that is not a number is refused, an empty one has no hits.
    KBulgePolyline nan;
    nan.addVertex(0, 0, 0);
    nan.addVertex(kNaN, 0, 0);
    nan.addVertex(1, 1, 0);
    std::vector<KEndCircleHit> hits;
    QVERIFY(!findEndCircleHitsOnOneSegment(nan, 1.0, KBulgePoint(0, 0), buildSegmentBoxTree(nan, KCrossLookMargin, boxes), hits));
    QVERIFY(hits.empty());
    const KBulgePolyline empty;
    QVERIFY(findEndCircleHitsOnOneSegment(empty, 1.0, KBulgePoint(0, 0), buildSegmentBoxTree(empty, KCrossLookMargin, boxes), hits));
    QVERIFY(hits.empty());
}

void TestOffsetReference::jointShortcut_data()
{
    // a (with the first segment's bulge), the joint b (with the second's), c.
    QTest::addColumn<QVector<double>>("abc");
    QTest::addColumn<bool>("meets");  // what the intersection keeps away from the joint
    QTest::addColumn<int>("told");    // the shortcut: 1 must tell, 0 must not, -1 either
    const double h = 2.0 * std::atan(0.2); // a bulge-0.2 arc's chord turns this far from its tangent
    QTest::newRow("corner") << QVector<double>{0, 0, 0, 1, 0, 0.2, 2, 1, 0} << false << 1;
    QTest::newRow("corner, arc first") << QVector<double>{2, 1, 0.2, 1, 0, 0, 0, 0, 0} << false << 1;
    QTest::newRow("round join") << QVector<double>{0, 0, 0, 1, 0, 0.2, 1 + std::cos(h), std::sin(h), 0} << false << 1;
    QTest::newRow("round join, arc first")
        << QVector<double>{-std::cos(h), -std::sin(h), 0.2, 0, 0, 0, 1, 0, 0} << false << 1;
    QTest::newRow("round join on a sheet")
        << QVector<double>{1e3, 1e3, 0, 1e3 + 1, 1e3, 0.2, 1e3 + 1 + std::cos(h), 1e3 + std::sin(h), 0} << false << 1;
    QTest::newRow("round join far out") // rounding there reaches the position precision
        << QVector<double>{1e5, 1e5, 0, 1e5 + 1, 1e5, 0.2, 1e5 + 1 + std::cos(h), 1e5 + std::sin(h), 0} << false << 0;
    QTest::newRow("arc ending on the line")
        << QVector<double>{0, 0, 0, 4, 0, 1, 2, 0, 0} << true << 0;
    QTest::newRow("arc bulging back over the line")
        << QVector<double>{0, 0, 0, 4, 0, -0.9, 1, 0.5, 0} << true << 0;
    QTest::newRow("line back through the arc")
        << QVector<double>{0, 0, 1, 2, 0, 0, -1, 0, 0} << true << 0;
    QTest::newRow("hairpin tangent") << QVector<double>{2, 0, 0, 1, 0, -0.2, 1 + std::cos(h), -std::sin(h), 0}
                                     << false << -1;
    QTest::newRow("tiny line") << QVector<double>{1 - 1e-7, 0, 0, 1, 0, 0.2, 2, 1, 0} << false << -1;
    QTest::newRow("tiny arc") << QVector<double>{0, 0, 0, 1, 0, 0.2, 1 + 1e-7, 1e-7, 0} << false << -1;
    QTest::newRow("nearly straight arc") << QVector<double>{0, 0, 0, 1, 0, 1.1e-5, 3, 0.5, 0} << false << -1;
    QTest::newRow("huge coordinates") << QVector<double>{1e9, 1e9, 0, 1e9 + 1, 1e9, 0.2, 1e9 + 2, 1e9 + 1, 0}
                                      << false << -1;
    QTest::newRow("not a number") << QVector<double>{0, 0, 0, 1, 0, 0.2, kNaN, 1, 0} << false << 0;
    QTest::newRow("infinite") << QVector<double>{-kInf, 0, 0, 1, 0, 0.2, 2, 1, 0} << false << 0;
    QTest::newRow("zero-length line") << QVector<double>{1, 0, 0, 1, 0, 0.2, 2, 1, 0} << false << 0;
    // Two lines: told wherever they turn beyond the geometric zero (where a
    // fused multiply-add rounds the cross products the shortcut stands aside).
#if defined(__FP_FAST_FMA)
    const int turning = -1;
#else
    const int turning = 1;
#endif
    QTest::newRow("lines, corner") << QVector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0} << false << turning;
    QTest::newRow("lines, slight turn") << QVector<double>{0, 0, 0, 1, 0, 0, 2, 1e-7, 0} << false << turning;
    QTest::newRow("lines, sharp turn") << QVector<double>{0, 0, 0, 1, 0, 0, 1e-3, 1e-7, 0} << false << turning;
    QTest::newRow("lines, far out")
        << QVector<double>{1e9, 1e9, 0, 1e9 + 1, 1e9, 0, 1e9 + 1, 1e9 + 1, 0} << false << turning;
    QTest::newRow("lines, long ones") << QVector<double>{-1e9, -1e9, 0, 1e9, -1e9, 0, 1e9, 1e9, 0} << false << turning;
    QTest::newRow("lines, straight on") << QVector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0} << false << 0;
    QTest::newRow("lines, nearly straight on") << QVector<double>{0, 0, 0, 1, 0, 0, 2, 1e-9, 0} << false << 0;
    QTest::newRow("lines, turning back") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, 0, 0} << true << 0;
    QTest::newRow("lines, nearly back") << QVector<double>{0, 0, 0, 1, 0, 0, 0.5, 1e-9, 0} << true << 0;
    QTest::newRow("lines, zero-length second") << QVector<double>{0, 0, 0, 1, 0, 0, 1, 0, 0} << false << 0;
    QTest::newRow("lines, not a number") << QVector<double>{0, 0, 0, 1, 0, 0, kNaN, 1, 0} << false << 0;
    QTest::newRow("lines, infinite") << QVector<double>{-kInf, 0, 0, 1, 0, 0, 1, 1, 0} << false << 0;
    QTest::newRow("lines, infinite across") // the intersection keeps a point that is no number
        << QVector<double>{0, 0, 0, 1, 0, 0, 1, kInf, 0} << true << 0;
    QTest::newRow("lines, products overflow") << QVector<double>{-1e300, 0, 0, 1e300, 0, 0, 1e300, 1e300, 0} << false << 0;
}

// The shortcut of the neighbour search for a line and an arc that meet at
// their joint: it tells only where the intersection keeps nothing.
void TestOffsetReference::jointShortcut()
{
    QFETCH(QVector<double>, abc);
    QFETCH(bool, meets);
    QFETCH(int, told);
    const KBulgeVertex a(abc[0], abc[1], abc[2]), b(abc[3], abc[4], abc[5]), c(abc[6], abc[7], abc[8]);
    if (std::isfinite(abc[0]) && std::isfinite(abc[6]) && !(a.x == b.x && a.y == b.y))
        QCOMPARE(neighboursMeetAwayFromJoint(a, b, c), meets);
    const bool t = jointTold(a, b, c);
    if (told >= 0)
        QCOMPARE(t, told == 1);
    if (t)
        QVERIFY(!neighboursMeetAwayFromJoint(a, b, c));
}

// Random joints of every kind (corners, round joins, hairpins, near
// tangents, tiny and huge pieces, far out and not-a-number coordinates):
// the shortcut never tells where the intersection keeps a point.
void TestOffsetReference::jointShortcutAgreesWithIntersection()
{
    QRandomGenerator rng(5861u);
    int told = 0, ordinary = 0, meeting = 0;
    auto pick = [&rng](std::initializer_list<double> values) {
        return *(values.begin() + rng.bounded(int(values.size())));
    };
    for (int k = 0; k < 200000; ++k) {
        const double scale = pick({0.0, 1.0, 100.0, 3000.0, 1e4, 3e4, 1e5, 3e5, 1e7, 1e9});
        const double sx = scale * (rng.bounded(2.0) - 1.0), sy = scale * (rng.bounded(2.0) - 1.0);
        const double heading = rng.bounded(2.0 * kPi);
        const double lineLength = pick({1e-9, 1e-6, 1e-3, 0.1, 1.0, 10.0, 1e4}) * (0.5 + rng.bounded(1.0));
        double bulge = pick({1e-5, 1e-4, 0.01, 0.2, 0.5, 1.0}) * (0.5 + rng.bounded(1.0));
        if (rng.bounded(2) == 0)
            bulge = -bulge;
        const double chord = pick({1e-9, 1e-6, 1e-3, 0.1, 1.0, 10.0, 1e4}) * (0.5 + rng.bounded(1.0));
        const bool lineFirst = rng.bounded(2) == 0;
        // The arc's tangent at the joint along the line (a round join), turned
        // back (a hairpin), nearly so, or any way.
        const double half = 2.0 * std::atan(bulge); // chord against tangent
        const double turn = randomTurn(rng, {1e-12, 1e-9, 1e-6, 1e-3});
        KBulgeVertex a, b, c;
        const double ux = std::cos(heading), uy = std::sin(heading);
        if (lineFirst) {
            // The arc leaves the joint along the tangent heading + turn; its
            // chord is turned a further half (the sweep's half) to its side.
            const double t = heading + turn + half;
            a = KBulgeVertex(sx - lineLength * ux, sy - lineLength * uy, 0.0);
            b = KBulgeVertex(sx, sy, bulge);
            c = KBulgeVertex(sx + chord * std::cos(t), sy + chord * std::sin(t), 0.0);
        } else {
            // The arc arrives at the joint along heading - turn.
            const double t = heading - turn - half;
            a = KBulgeVertex(sx - chord * std::cos(t), sy - chord * std::sin(t), bulge);
            b = KBulgeVertex(sx, sy, 0.0);
            c = KBulgeVertex(sx + lineLength * ux, sy + lineLength * uy, 0.0);
        }
        switch (rng.bounded(40)) {
        case 0:
            c.x = kNaN;
            break;
        case 1:
            a.y = kInf;
            break;
        case 2:
            a.x = b.x, a.y = b.y; // a zero-length first segment
            break;
        default:
            break;
        }
        const bool t = jointTold(a, b, c);
        const bool m = neighboursMeetAwayFromJoint(a, b, c);
        if (t && m)
            QFAIL(qPrintable(QString("told a joint that meets away from it: (%1, %2, %3) (%4, %5, %6) (%7, %8)")
                                 .arg(a.x, 0, 'g', 17).arg(a.y, 0, 'g', 17).arg(a.bulge, 0, 'g', 17)
                                 .arg(b.x, 0, 'g', 17).arg(b.y, 0, 'g', 17).arg(b.bulge, 0, 'g', 17)
                                 .arg(c.x, 0, 'g', 17).arg(c.y, 0, 'g', 17)));
        told += t ? 1 : 0;
        meeting += m ? 1 : 0;
        ordinary += scale <= 3000.0 && lineLength >= 1e-3 && chord >= 1e-3 && lineLength <= 10.0 && chord <= 10.0 ? 1 : 0;
    }
    // Joints that meet away from the joint occur, and the shortcut tells most ordinary ones.
    QVERIFY2(meeting > 1000, qPrintable(QString::number(meeting)));
    QVERIFY2(told > ordinary / 2, qPrintable(QString("%1 of %2").arg(told).arg(ordinary)));
}

// The shortcut for two neighbouring lines against the intersection, on
// random corners of every turn (straight on, turned back and nearly so, any
// way), lengths and places, with values that are no number, infinite or
// beyond the engine's range among them.
void TestOffsetReference::lineJointShortcutAgreesWithIntersection()
{
    QRandomGenerator rng(7793u);
    int told = 0, turning = 0;
    auto pick = [&rng](std::initializer_list<double> values) {
        return *(values.begin() + rng.bounded(int(values.size())));
    };
    for (int k = 0; k < 200000; ++k) {
        const double scale = pick({0.0, 1.0, 100.0, 3000.0, 1e5, 1e7, 1e9, 1e12});
        const double sx = scale * (rng.bounded(2.0) - 1.0), sy = scale * (rng.bounded(2.0) - 1.0);
        const double heading = rng.bounded(2.0 * kPi);
        const double first = pick({0.0, 1e-9, 1e-6, 1e-3, 1.0, 1e4, 1e9}) * (0.5 + rng.bounded(1.0));
        const double second = pick({0.0, 1e-9, 1e-6, 1e-3, 1.0, 1e4, 1e9}) * (0.5 + rng.bounded(1.0));
        const double turn = randomTurn(rng, {1e-17, 1e-12, 1e-9, 1e-6});
        KBulgeVertex a(sx - first * std::cos(heading), sy - first * std::sin(heading), 0.0);
        KBulgeVertex b(sx, sy, 0.0);
        KBulgeVertex c(sx + second * std::cos(heading + turn), sy + second * std::sin(heading + turn), 0.0);
        switch (rng.bounded(30)) {
        case 0:
            c.x = kNaN;
            break;
        case 1:
            a.y = kInf;
            break;
        case 2:
            c.y = -kInf;
            break;
        case 3:
            a.x = b.x, a.y = b.y; // a zero-length first segment
            break;
        case 4:
            c.x = 1e300 * (rng.bounded(2.0) - 1.0);
            break;
        default:
            break;
        }
        const bool t = jointTold(a, b, c);
        // A point away from the joint or an overlap kept, or a crossing kept
        // at all: the neighbour search keeps what lies off b.
        if (t && neighboursMeetAwayFromJoint(a, b, c))
            QFAIL(qPrintable(QString("told two lines that meet away from their joint: (%1, %2) (%3, %4) (%5, %6)")
                                 .arg(a.x, 0, 'g', 17).arg(a.y, 0, 'g', 17).arg(b.x, 0, 'g', 17)
                                 .arg(b.y, 0, 'g', 17).arg(c.x, 0, 'g', 17).arg(c.y, 0, 'g', 17)));
        if (t) {
            // Told means the intersection finds b itself.
            const KSegmentIntersection r = intersectBulgeSegments(a, b, b, c);
            if (r.kind != KSegmentIntersection::One || r.point1.x != b.x || r.point1.y != b.y)
                QFAIL(qPrintable(QString("told two lines whose intersection is not their joint: (%1, %2) (%3, %4) (%5, %6)")
                                     .arg(a.x, 0, 'g', 17).arg(a.y, 0, 'g', 17).arg(b.x, 0, 'g', 17)
                                     .arg(b.y, 0, 'g', 17).arg(c.x, 0, 'g', 17).arg(c.y, 0, 'g', 17)));
        }
        told += t ? 1 : 0;
        turning += first >= 1e-3 && second >= 1e-3 && scale <= 1e7 && std::abs(std::sin(turn)) > 1e-3 ? 1 : 0;
    }
#if !defined(__FP_FAST_FMA)
    // The shortcut tells plain corners.
    QVERIFY2(told >= turning / 2, qPrintable(QString("%1 of %2").arg(told).arg(turning)));
#endif
}

// Segments of a polyline of lines that share no vertex and come within a
// gap of each other.
void TestOffsetReference::straightSegmentsNear_data()
{
    QTest::addColumn<QVector<double>>("xy");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("near");
    QTest::newRow("zig-zag") << QVector<double>{0, 0, 1, 1, 2, 0, 3, 1, 4, 0} << false << 0.2 << false;
    QTest::newRow("zig-zag, wide gap") << QVector<double>{0, 0, 1, 1, 2, 0, 3, 1, 4, 0} << false << 1.5 << true;
    QTest::newRow("U-turn") << QVector<double>{0, 0, 10, 0, 10, 0.3, 0, 0.3} << false << 0.2 << false;
    QTest::newRow("U-turn, close") << QVector<double>{0, 0, 10, 0, 10, 0.1, 0, 0.1} << false << 0.2 << true;
    QTest::newRow("crossing") << QVector<double>{0, 0, 10, 0, 10, 5, 5, 5, 5, -5} << false << 0.2 << true;
    QTest::newRow("square") << QVector<double>{0, 0, 10, 0, 10, 10, 0, 10} << true << 0.2 << false;
    QTest::newRow("thin rectangle") << QVector<double>{0, 0, 10, 0, 10, 0.1, 5, 0.1, 0, 0.1} << true << 0.2 << true;
    QTest::newRow("far out") << QVector<double>{1e9, 1e9, 1e9 + 10, 1e9, 1e9 + 10, 1e9 + 0.1, 1e9, 1e9 + 0.1}
                             << false << 0.2 << true;
    QTest::newRow("two segments") << QVector<double>{0, 0, 1, 0, 0, 0} << false << 0.2 << false;
    QTest::newRow("empty") << QVector<double>{} << false << 0.2 << false;
    QTest::newRow("not a number") << QVector<double>{0, 0, 10, 0, kNaN, 5, 0, 5} << false << 0.2 << true;
    QTest::newRow("infinite") << QVector<double>{0, 0, 10, 0, 10, kInf, 0, 5} << false << 0.2 << true;
    QTest::newRow("gap not a number") << QVector<double>{0, 0, 1, 1, 2, 0, 3, 1} << false << kNaN << true;
    QTest::newRow("infinite gap") << QVector<double>{0, 0, 1, 1, 2, 0, 3, 1} << false << kInf << true;
    QTest::newRow("gap below the look's margin") << QVector<double>{0, 0, 1, 1, 2, 0, 3, 1} << false << 1e-9 << true;
}

void TestOffsetReference::straightSegmentsNear()
{
    QFETCH(QVector<double>, xy);
    QFETCH(bool, closed);
    QFETCH(double, gap);
    QFETCH(bool, near);
    KBulgePolyline p(closed);
    for (int i = 0; i + 1 < xy.size(); i += 2)
        p.addVertex(xy[i], xy[i + 1], 0.0);
    std::vector<double> boxes;
    QCOMPARE(straightSegmentsComeWithin(p, gap, boxes), near);
}

// The look that spares an open run its dual offset: hand runs it must
// clear (so that the benchmark's open runs of lines keep the saving) and
// runs it must not (where the dual offset crosses the raw one, or where it
// cannot tell).
void TestOffsetReference::dualClearLook_data()
{
    QTest::addColumn<QVector<double>>("xyb");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("clear"); // what the look must say
    QTest::newRow("corner") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << 0.1 << true;
    QTest::newRow("corner, other side") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << -0.1 << true;
    QTest::newRow("one segment") << QVector<double>{0, 0, 0, 10, 0, 0} << 0.5 << true;
    QTest::newRow("zig-zag") << QVector<double>{0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0} << 0.1 << true;
    QTest::newRow("far out") << QVector<double>{1e6, 1e6, 0, 1e6 + 10, 1e6, 0, 1e6 + 10, 1e6 + 10, 0} << 0.5 << true;
    QTest::newRow("hairpin") << QVector<double>{0, 0, 0, 10, 0, 0, 0, 0.05, 0} << 0.1 << false;
    QTest::newRow("turning back at a slant") << QVector<double>{0, 0, 0, 10, 0, 0, 0, 1, 0} << 0.1 << true;
    QTest::newRow("nearly turning back") << QVector<double>{0, 0, 0, 10, 0, 0, 0, 1e-4, 0} << 0.1 << false;
    QTest::newRow("long hairpin at a small distance") // trims that fit, the turn too near a half turn
        << QVector<double>{0, 0, 0, 1000, 0, 0, 0, 0.0447, 0} << 0.001 << false;
    QTest::newRow("comes back within twice the distance")
        << QVector<double>{0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0, 0, 0.15, 0} << 0.1 << false;
    QTest::newRow("segment shorter than its trims")
        << QVector<double>{0, 0, 0, 10, 0, 0, 10, 0.05, 0, 0, 0.05, 0} << 0.1 << false;
    QTest::newRow("arc") << QVector<double>{0, 0, 0.2, 10, 0, 0, 10, 10, 0} << 0.1 << false;
    QTest::newRow("zero distance") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << 0.0 << false;
    QTest::newRow("tiny distance") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << 1e-12 << false;
    QTest::newRow("huge distance") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << 1e12 << false;
    QTest::newRow("not a number") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << kNaN << false;
    QTest::newRow("infinite distance") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0} << kInf << false;
    QTest::newRow("vertex not a number") << QVector<double>{0, 0, 0, kNaN, 0, 0, 10, 10, 0} << 0.1 << false;
    QTest::newRow("infinite vertex") << QVector<double>{0, 0, 0, kInf, 0, 0, 10, 10, 0} << 0.1 << false;
    QTest::newRow("repeated vertex") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 0, 0, 10, 10, 0} << 0.1 << false;
    QTest::newRow("one vertex") << QVector<double>{0, 0, 0} << 0.1 << false;
    QTest::newRow("empty") << QVector<double>{} << 0.1 << false;
}

void TestOffsetReference::dualClearLook()
{
    QFETCH(QVector<double>, xyb);
    QFETCH(double, distance);
    QFETCH(bool, clear);
    KBulgePolyline run(false);
    for (int i = 0; i + 2 < xyb.size(); i += 3)
        run.addVertex(xyb[i], xyb[i + 1], xyb[i + 2]);
    QCOMPARE(dualOffsetStaysClearOfRaw(run, distance), clear);
    KBulgePolyline closed = run;
    closed.closed = true;
    QVERIFY(!dualOffsetStaysClearOfRaw(closed, distance));
    if (clear)
        QVERIFY(!rawMeetsDual(run, distance));
    const QString diff = difference(run, distance, false);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The look against the search it spares, and the offsets of the runs it
// clears against the engine of 42b058d, on random runs of lines at every
// kind of distance.
void TestOffsetReference::dualClearLookAgreesWithSearch()
{
    QRandomGenerator rng(6421u);
    int cleared = 0, meeting = 0;
    for (int c = 0; c < 8000; ++c) {
        KBulgePolyline run = randomLineRun(rng, 2 + int(rng.bounded(rng.bounded(4) == 0 ? 300 : 30)));
        if (rng.bounded(40) == 0)
            run.vertices[rng.bounded(int(run.size()))].x = rng.bounded(2) == 0 ? kNaN : -kInf;
        const double d = *(std::initializer_list<double>{0.1, -0.1, 0.5, -2.0, 1e-4, 0.0, 1e-9, 1e8, kNaN, kInf}.begin()
                           + rng.bounded(10));
        const bool clear = dualOffsetStaysClearOfRaw(run, d);
        const bool meets = std::isfinite(d) && rawMeetsDual(run, d);
        if (clear && meets)
            QFAIL(qPrintable(QString("cleared a run whose dual offset meets its raw one at %1: %2")
                                 .arg(d, 0, 'g', 17).arg(describe(run).left(3000))));
        if (clear) {
            const QString diff = difference(run, d, false);
            if (!diff.isEmpty())
                QFAIL(qPrintable(QString("at %1: %2").arg(d, 0, 'g', 17).arg(diff)));
        }
        cleared += clear ? 1 : 0;
        meeting += meets ? 1 : 0;
    }
    // Both kinds occur.
    QVERIFY2(cleared > 400, qPrintable(QString::number(cleared)));
    QVERIFY2(meeting > 100, qPrintable(QString::number(meeting)));
}

QTEST_APPLESS_MAIN(TestOffsetReference)
#include "test_offset_reference.moc"

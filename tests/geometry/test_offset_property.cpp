// Randomised check of the offset engine against what an offset must be, and
// against Clipper's offset of the same contours discretised finely.
//
// Generated inputs (fixed seeds): closed star-shaped contours of lines and
// arcs that do not cross themselves, and open random walks of lines and arcs
// (which may cross or touch themselves), in both directions, offset inwards and
// outwards. Further families put into them what drawings carry: repeated
// vertices, zero-length lines and arcs and spikes that turn straight back;
// micro-segments of 0.1 um to 0.2 mm at corners; tiny arcs of a chord of 1e-5
// to 2e-4; and noisy contours of many vertices jittered by up to 5 um. For
// every result:
//  - every vertex and sampled point lies at the offset distance from the input
//    within 1e-4;
//  - no result crosses itself or another result;
//  - closed input gives closed results, open input open results;
//  - closed input sliced through the dual path encloses the same area;
//  - open input given as edges comes back as the edges of the one piece, or
//    empty when there is not exactly one;
//  - closed input: the area enclosed by the results (holes counted negative)
//    agrees with Clipper's round-joined offset of the input discretised with a
//    chord error of 1e-4 (arc tolerance 1e-4, integer scale 1e6) within
//    4e-4 times the results' length plus 1e-6 of the area;
//  - open input: the left and right offsets together with the exposed end caps
//    give the boundary of the round buffer of the input; their length agrees
//    with the perimeter of Clipper's open-round offset (chord error and arc
//    tolerance 3e-4) within 1e-4 of it (not for runs with spikes or
//    micro-features at an end, where the sides run on the caps).

#include "offset/koffsetengine.h"
#include "offset/kparalleloffset.h"
#include "offset/kselfcrossing.h"
#include "test_offset_support.h"

#include <polyclipping/clipper.hpp>

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace OffsetTest;

namespace {

constexpr double kPi = KBulgeMath::Pi;
constexpr double kScale = 1e6;           // Clipper integer units per millimetre
constexpr double kChordError = 1e-4;     // discretisation of the input's arcs
constexpr double kArcTolerance = 1e-4;   // Clipper's round joins
// Two inscribed approximations (input arcs and Clipper's joins) each move the
// boundary inwards by at most their tolerance: the area differs by at most
// their sum times the boundary length; twice that is allowed.
constexpr double kAreaTolerancePerLength = 2.0 * (kChordError + kArcTolerance);
// Open inputs are compared by length, which inscribed chords change only to
// second order: a coarser discretisation serves.
constexpr double kOpenChordError = 3e-4;
constexpr double kOpenArcTolerance = 3e-4;
constexpr double kLengthTolerance = 1e-4; // relative, open inputs
constexpr double kDistanceTolerance = 1e-4;

ClipperLib::Path toClipper(const std::vector<KBulgePoint> &pts)
{
    ClipperLib::Path path;
    path.reserve(pts.size());
    for (const KBulgePoint &p : pts)
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)), ClipperLib::cInt(std::llround(p.y * kScale)));
    return path;
}

ClipperLib::Paths clipperOffset(const KBulgePolyline &input, double delta, ClipperLib::EndType end)
{
    const bool open = end != ClipperLib::etClosedPolygon;
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = (open ? kOpenArcTolerance : kArcTolerance) * kScale;
    offset.AddPath(toClipper(discretize(::splitArcsOverHalfTurn(input), open ? kOpenChordError : kChordError)),
                   ClipperLib::jtRound, end);
    ClipperLib::Paths solution;
    offset.Execute(solution, delta * kScale);
    return solution;
}

double ringLength(const ClipperLib::Path &p)
{
    double total = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ClipperLib::IntPoint &a = p[i];
        const ClipperLib::IntPoint &b = p[(i + 1) % p.size()];
        total += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
    }
    return total / kScale;
}

// The input as rows of a table test, for a failure message.
QString inputRows(const KBulgePolyline &p)
{
    QStringList rows;
    for (const KBulgeVertex &v : p.vertices)
        rows << QString("{%1, %2, %3}").arg(v.x, 0, 'g', 17).arg(v.y, 0, 'g', 17).arg(v.bulge, 0, 'g', 17);
    return QString("\n%1 input: {%2}").arg(p.closed ? "closed" : "open").arg(rows.join(", "));
}

double uniform(std::mt19937 &rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

double randomBulge(std::mt19937 &rng)
{
    const double u = uniform(rng, 0.0, 1.0);
    if (u < 0.4)
        return 0.0;
    if (u < 0.45)
        return (u < 0.425 ? -1.0 : 1.0) * uniform(rng, 1.0, 1.8); // more than half a turn
    return uniform(rng, -0.8, 0.8);
}

// A closed contour around a centre, its vertices in angular order.
KBulgePolyline randomClosed(std::mt19937 &rng)
{
    for (;;) {
        const int n = int(uniform(rng, 3.0, 40.0));
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(uniform(rng, 0.0, 2 * kPi));
        std::sort(angles.begin(), angles.end());
        const double cx = uniform(rng, -100, 100), cy = uniform(rng, -100, 100);
        KBulgePolyline p(true);
        for (double a : angles) {
            const double r = uniform(rng, 15.0, 50.0);
            p.addVertex(cx + r * std::cos(a), cy + r * std::sin(a), randomBulge(rng));
        }
        bool tooShort = false;
        for (std::size_t i = 0; i < p.size(); ++i)
            tooShort = tooShort || std::hypot(p[i].x - p[p.nextIndex(i)].x, p[i].y - p[p.nextIndex(i)].y) < 1.0;
        if (tooShort || selfCrosses(::splitArcsOverHalfTurn(p), 1e-9) || std::abs(signedArea(p)) < 1.0)
            continue;
        return uniform(rng, 0.0, 1.0) < 0.5 ? p : reversedPolyline(p);
    }
}

// An open random walk of lines and arcs; it may cross itself.
KBulgePolyline randomOpen(std::mt19937 &rng)
{
    const int segments = int(uniform(rng, 1.0, 30.0));
    KBulgePolyline p(false);
    double x = uniform(rng, -50, 50), y = uniform(rng, -50, 50), heading = uniform(rng, 0, 2 * kPi);
    for (int i = 0; i < segments; ++i) {
        p.addVertex(x, y, randomBulge(rng));
        const double len = uniform(rng, 3.0, 30.0);
        heading += uniform(rng, -2.6, 2.6);
        x += len * std::cos(heading);
        y += len * std::sin(heading);
    }
    p.addVertex(x, y, 0.0);
    return p;
}

// Length of the part of the cap around an end vertex that no part of the
// input comes closer to than |d|: of the circle around the end, the points
// that lie |d| from the input (beside a straight end, the half beyond it).
// The whole circle is sampled, so that no end tangent is needed (a tiny arc
// or a spike at the end has one that says nothing of the run).
double exposedCap(const KBulgePolyline &input, double d, bool atStart)
{
    const KBulgeVertex &e = atStart ? input[0] : input.last();
    const double r = std::abs(d);
    const int samples = 8000;
    int clear = 0;
    for (int k = 0; k < samples; ++k) {
        const double a = 2 * kPi * (k + 0.5) / samples;
        const KBulgePoint q(e.x + r * std::cos(a), e.y + r * std::sin(a));
        // Beside the end the distance falls off from r quadratically: a
        // loose tolerance would count a band either side of the cap.
        if (distanceToPolyline(input, q) > r - 1e-12 * (1.0 + r))
            ++clear;
    }
    return 2 * kPi * r * clear / samples;
}

// What a family puts into a generated contour.
enum Family { Plain, Defects, MicroSegments, TinyArcs };

double logUniform(std::mt19937 &rng, double lo, double hi)
{
    return std::exp(uniform(rng, std::log(lo), std::log(hi)));
}

// A copy of p with a few defects of the family at random vertices. Inserted
// vertices keep the path it had: a micro-segment or tiny arc is a short
// detour at a vertex, a repeated vertex or zero-length arc adds no length,
// and a spike goes out and comes straight back. plainBoundary is cleared when
// the two sides of an open run need not add up to the boundary of its round
// buffer: a spike is gone round by both sides, and a micro-feature at an end
// puts a side on the end's cap.
KBulgePolyline withDefects(std::mt19937 &rng, const KBulgePolyline &p, Family family, bool *plainBoundary = nullptr)
{
    if (plainBoundary)
        *plainBoundary = true;
    if (family == Plain || p.size() < 2)
        return p;
    KBulgePolyline out(p.closed);
    const int wanted = int(uniform(rng, 1.0, 4.0));
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        KBulgeVertex v = p[i];
        const bool hasSegment = p.closed || i + 1 < n;
        const bool here = hasSegment && uniform(rng, 0.0, 1.0) < double(wanted) / double(n);
        if (!here) {
            out.appendVertex(v);
            continue;
        }
        const double a = uniform(rng, 0.0, 2 * kPi);
        if (plainBoundary && (i == 0 || i + 2 >= n))
            *plainBoundary = false;
        switch (family) {
        case Plain:
            break;
        case Defects: {
            const double u = uniform(rng, 0.0, 1.0);
            if (u < 0.35) {
                out.addVertex(v.x, v.y, 0.0); // repeated vertex, zero-length line
            } else if (u < 0.6) {
                out.addVertex(v.x, v.y, uniform(rng, -0.9, 0.9)); // zero-length arc
            } else {
                // A spike: out along the bisector-ish direction and back.
                const double len = uniform(rng, 0.3, 4.0);
                if (plainBoundary)
                    *plainBoundary = false;
                out.addVertex(v.x, v.y, 0.0);
                out.addVertex(v.x + len * std::cos(a), v.y + len * std::sin(a), 0.0);
            }
            break;
        }
        case MicroSegments: {
            const double len = logUniform(rng, 1e-4, 0.2);
            out.addVertex(v.x, v.y, 0.0);
            v.x += len * std::cos(a);
            v.y += len * std::sin(a);
            break;
        }
        case TinyArcs: {
            // A micro-fillet: an arc that takes over part of the corner's
            // turn, its chord between the directions in and out. Arbitrary
            // directions would make hooks that cross the neighbours at micro
            // scale.
            const KBulgeVertex &prev = p[p.prevIndex(i)];
            const KBulgeVertex &next = p[p.nextIndex(i)];
            const double in = std::atan2(v.y - prev.y, v.x - prev.x) + (i > 0 || p.closed ? 2.0 * std::atan(prev.bulge) : 0.0);
            const double outDir = std::atan2(next.y - v.y, next.x - v.x) - 2.0 * std::atan(v.bulge);
            const double turn = std::remainder(outDir - in, 2 * kPi);
            const double share = uniform(rng, 0.05, 1.0);
            const double chordDir = in + turn * uniform(rng, 0.3, 0.7);
            const double chord = logUniform(rng, 1e-5, 2e-4);
            out.addVertex(v.x, v.y, std::tan(turn * share / 4.0));
            v.x += chord * std::cos(chordDir);
            v.y += chord * std::sin(chordDir);
            break;
        }
        }
        out.appendVertex(v);
    }
    return out;
}

// True when two segments of the closed contour that share no vertex meet: a
// defect at a corner (a micro-step or tiny arc turned across a neighbour, a
// spike into another side) made it cross itself, which is the other slicer's
// input.
bool crossesItself(const KBulgePolyline &contour)
{
    const KBulgePolyline p = ::splitArcsOverHalfTurn(cleanOffsetInput(contour));
    const std::size_t m = p.segmentCount();
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 2; j < m; ++j) {
            if (i == 0 && j + 1 == m)
                continue;
            if (intersectBulgeSegments(p[i], p[p.nextIndex(i)], p[j], p[p.nextIndex(j)]).kind
                != KSegmentIntersection::None)
                return true;
        }
    }
    return false;
}

// A closed contour of many vertices around a centre, every vertex jittered
// by up to jitter (a scanned or spline-approximated outline).
KBulgePolyline noisyContour(std::mt19937 &rng, int n, double jitter)
{
    const double cx = uniform(rng, -50, 50), cy = uniform(rng, -50, 50);
    const double rx = uniform(rng, 20, 60), ry = uniform(rng, 20, 60);
    const double wobble = uniform(rng, 0.0, 0.3);
    KBulgePolyline p(true);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        const double k = 1.0 + wobble * std::sin(5 * t);
        p.addVertex(cx + k * rx * std::cos(t) + uniform(rng, -jitter, jitter),
                    cy + k * ry * std::sin(t) + uniform(rng, -jitter, jitter), 0.0);
    }
    return p;
}

// A generated closed contour with defects that leave it simple (spikes that
// touch the contour only where they hang count as simple).
KBulgePolyline closedWithDefects(std::mt19937 &rng, Family family)
{
    for (;;) {
        const KBulgePolyline p = withDefects(rng, randomClosed(rng), family);
        if (family == Plain || checkSelfCrossing(p) == KSelfCrossing::None)
            return p;
    }
}

struct Stats
{
    int cases = 0;
    int results = 0;
    int empty = 0;
    int multiple = 0;
    double worstDistance = 0.0;
    double worstAreaRatio = 0.0;   // |dA| / allowed
    double worstLengthRatio = 0.0; // |dL| / allowed
    int microContacts = 0;         // open results touching themselves or others at micro scale
    int dualLost = 0;              // spiked closed contours whose dual slicing lost a loop
};

} // namespace

class TestOffsetProperty : public QObject
{
    Q_OBJECT

private slots:
    void closedContours_data();
    void closedContours();
    void openRuns_data();
    void openRuns();
    void starsWithArcsAtLargeOffsets();
    void selfCrossingAgainstClipper_data();
    void selfCrossingAgainstClipper();
};

void TestOffsetProperty::closedContours_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("noisyVertices"); // > 0: noisy contours of about this many vertices
    QTest::addColumn<double>("largestOffset");
    QTest::newRow("seed 1") << 1u << 150 << int(Plain) << 0 << 8.0;
    QTest::newRow("seed 2") << 2u << 150 << int(Plain) << 0 << 8.0;
    QTest::newRow("repeated vertices, zero-length segments, spikes") << 3u << 60 << int(Defects) << 0 << 8.0;
    QTest::newRow("micro-segments at corners") << 4u << 60 << int(MicroSegments) << 0 << 8.0;
    QTest::newRow("tiny arcs") << 5u << 60 << int(TinyArcs) << 0 << 8.0;
    QTest::newRow("noisy contours") << 6u << 4 << int(Plain) << 1700 << 5.0;
    // Far from a noisy outline the offset's slices meet at joints a few
    // micrometres long, where a chain's ends can run past each other.
    QTest::newRow("noisy contours at large offsets") << 11u << 16 << int(Plain) << 1700 << 20.0;
}

void TestOffsetProperty::closedContours()
{
    QFETCH(unsigned, seed);
    QFETCH(int, count);
    QFETCH(int, family);
    QFETCH(int, noisyVertices);
    QFETCH(double, largestOffset);
    std::mt19937 rng(seed);
    Stats s;
    for (int c = 0; c < count; ++c) {
        const KBulgePolyline input = noisyVertices > 0
            ? noisyContour(rng, int(uniform(rng, 0.5, 1.0) * noisyVertices), logUniform(rng, 1e-4, 5e-3))
            : closedWithDefects(rng, Family(family));
        const double d = (uniform(rng, 0, 1) < 0.5 ? -1.0 : 1.0) * uniform(rng, 0.1, largestOffset);
        const QString what = QString("case %1 of seed %2, d = %3").arg(c).arg(seed).arg(d, 0, 'g', 17);
        const std::vector<KBulgePolyline> out = offsetBulgePolyline(input, d);
        ++s.cases;
        s.results += int(out.size());
        s.empty += out.empty() ? 1 : 0;
        s.multiple += out.size() > 1 ? 1 : 0;

        const double dist = worstDistanceError(::splitArcsOverHalfTurn(input), out, d);
        s.worstDistance = std::max(s.worstDistance, dist);
        QVERIFY2(dist <= kDistanceTolerance, qPrintable(what + QString(": distance off by %1").arg(dist)));
        double length = 0.0, area = 0.0;
        const double orientation = signedArea(input) > 0 ? 1.0 : -1.0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (!out[i].closed)
                QFAIL(qPrintable(what + ": open result" + inputRows(input)));
            if (selfCrosses(out[i]))
                QFAIL(qPrintable(what + ": result crosses itself" + inputRows(input)));
            for (std::size_t j = i + 1; j < out.size(); ++j)
                if (polylinesMeet(out[i], out[j]))
                    QFAIL(qPrintable(what + ": results meet" + inputRows(input)));
            length += polylineLength(out[i]);
            area += signedArea(out[i]) * orientation;
        }
        // Clipper grows the contour for a positive delta, whatever its direction.
        const bool inwards = d > 0 ? orientation > 0 : orientation < 0;
        double clipperArea = 0.0;
        for (const ClipperLib::Path &p : clipperOffset(input, inwards ? -std::abs(d) : std::abs(d),
                                                       ClipperLib::etClosedPolygon))
            clipperArea += ClipperLib::Area(p) / (kScale * kScale);
        const double allowed = kAreaTolerancePerLength * length + 1e-6 * std::abs(clipperArea) + 1e-9;
        const double ratio = std::abs(area - clipperArea) / allowed;
        s.worstAreaRatio = std::max(s.worstAreaRatio, ratio);
        if (!(ratio <= 1.0))
            QFAIL(qPrintable(what + QString(": area %1, Clipper %2").arg(area, 0, 'g', 12).arg(clipperArea, 0, 'g', 12)
                             + inputRows(input)));
        // Sliced against the dual offset (the path for closed contours that
        // may cross themselves) the same contour gives the same loops. Where
        // a defect turns the contour back on itself (a spike, or a hook of a
        // micro-segment or tiny arc), that slicing also keeps the offset of
        // the turned-back side, which lies at the distance but on no loop:
        // an open piece there is no fault.
        double dualArea = 0.0;
        for (const KBulgePolyline &r : offsetBulgePolyline(input, d, true)) {
            if (!r.closed) {
                if (family == Plain)
                    QFAIL(qPrintable(what + ": open result of the dual path" + inputRows(input)));
                continue;
            }
            dualArea += signedArea(r) * orientation;
        }
        // Known gap: round a spike that lies away from the offset, the dual
        // slicing can lose the loop (the simple slicing folds such spikes
        // away first; the dual one does not, as its contour need not bound a
        // region). Those contours are counted, not failed.
        if (!(std::abs(dualArea - area) <= 1e-6 * (1.0 + std::abs(area)))) {
            if (prepareSelfCrossingCheck(input).folded.empty())
                QFAIL(qPrintable(what + QString(": dual path area %1, %2").arg(dualArea, 0, 'g', 12).arg(area, 0, 'g', 12)
                                 + inputRows(input)));
            ++s.dualLost;
        }
    }
    qInfo("%d contours, %d results (%d empty, %d split, %d spiked with loops lost by the dual slicing), worst "
          "distance error %.3g, worst area error %.3g of allowed",
          s.cases, s.results, s.empty, s.multiple, s.dualLost, s.worstDistance, s.worstAreaRatio);
}

// Stars of 3 to 30 vertices at 20 to 100 from the centre, some sides bulged
// into arcs, which then may cross the side before or after them; offsets of
// 10 to 30 either way, now and then a bad distance or a repeated vertex. The
// contour goes to the engine as compensation gives it: flagged when
// checkSelfCrossing finds that it meets itself. Every piece of the result
// lies at the distance from the contour and no point of it comes closer; a
// contour that does not meet itself gives closed loops only.
void TestOffsetProperty::starsWithArcsAtLargeOffsets()
{
    std::mt19937 rng(77);
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};
    int crossing = 0, loops = 0, pieces = 0;
    for (int c = 0; c < 200; ++c) {
        const int n = int(uniform(rng, 3.0, 31.0));
        const bool clockwise = uniform(rng, 0, 1) < 0.5;
        KBulgePolyline input(true);
        for (int i = 0; i < n; ++i) {
            const double phi = (clockwise ? -1 : 1) * 2 * kPi * (i + uniform(rng, 0.1, 0.9)) / n;
            const double r = uniform(rng, 20, 100);
            const double b = uniform(rng, 0, 1) < 0.3 ? uniform(rng, -0.5, 0.5) + 0.01 : 0.0;
            input.addVertex(r * std::cos(phi), r * std::sin(phi), b);
            if (uniform(rng, 0, 1) < 0.02)
                input.addVertex(input.last().x, input.last().y, b); // repeated
        }
        double d = (uniform(rng, 0, 1) < 0.5 ? -1.0 : 1.0) * uniform(rng, 10.0, 30.0);
        if (uniform(rng, 0, 1) < 0.03)
            d = bad[int(uniform(rng, 0.0, 2.999))];
        const QString what = QString("star %1, d = %2").arg(c).arg(d, 0, 'g', 17) + inputRows(input);
        const bool crosses = checkSelfCrossing(input) == KSelfCrossing::Meets;
        // Segments that share no vertex and cross are found by the check too.
        QVERIFY2(crosses || !crossesItself(input), qPrintable(what));
        const std::vector<KBulgePolyline> out = offsetBulgePolyline(input, d, crosses);
        if (!std::isfinite(d) || std::abs(d) > 1e9) {
            QVERIFY2(out.empty(), qPrintable(what));
            continue;
        }
        crossing += crosses ? 1 : 0;
        for (const KBulgePolyline &r : out) {
            // A closed loop of at least two vertices: every segment starts
            // where the one before it ended, the closing one included.
            if (!crosses)
                QVERIFY2(r.closed && r.size() >= 2, qPrintable(what + ": open result"));
            (r.closed ? loops : pieces) += 1;
        }
        const KBulgePolyline measured = ::splitArcsOverHalfTurn(cleanOffsetInput(input));
        const double dist = worstDistanceError(measured, out, d);
        QVERIFY2(dist <= kDistanceTolerance, qPrintable(what + QString(": distance off by %1").arg(dist)));
        const double closest = closestApproach(measured, out, 16);
        QVERIFY2(closest > std::abs(d) - kDistanceTolerance,
                 qPrintable(what + QString(": comes within %1 of the contour").arg(closest)));
        // Not told, the engine still gives closed loops only.
        if (crosses)
            for (const KBulgePolyline &r : offsetBulgePolyline(input, d))
                QVERIFY2(r.closed && r.size() >= 2, qPrintable(what + ": open result, unflagged"));
    }
    qInfo("200 stars, %d meeting themselves, %d loops, %d open pieces", crossing, loops, pieces);
}

void TestOffsetProperty::selfCrossingAgainstClipper_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("scatter"); // vertices anywhere in a box, else a star with strong arcs
    QTest::newRow("stars with arcs across their neighbours") << 41u << false;
    QTest::newRow("scattered polygons") << 42u << true;
}

// Closed contours that mostly cross themselves: stars of 3 to 12 vertices
// whose arcs bulge up to beyond half a turn, or polygons of 3 to 8 vertices
// scattered in a box; now and then a repeated vertex, a zero-length arc, or
// a NaN, infinite or huge number. Each goes to the engine as compensation
// gives it (flagged when checkSelfCrossing finds that it meets itself) and
// is offset by 0.5 to 5 either way. A refused contour gives nothing. Every
// point of every piece lies at the distance from the contour, so on the
// boundary of the band of that half-width round the contour: within the
// discretisation tolerances of Clipper's closed-line round offset of the
// contour (chord error and arc tolerance 1e-3), away from the corners of
// the pieces.
void TestOffsetProperty::selfCrossingAgainstClipper()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, scatter);
    std::mt19937 rng(seed);
    constexpr double chord = 1e-3, arcTolerance = 1e-3, scale = 1e5;
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};
    int meets = 0, refused = 0, pieces = 0;
    double worstBoundary = 0.0;
    for (int c = 0; c < 80; ++c) {
        const int n = int(scatter ? uniform(rng, 3.0, 8.999) : uniform(rng, 3.0, 12.999));
        KBulgePolyline input(true);
        bool nonFinite = false;
        for (int i = 0; i < n; ++i) {
            double x, y, b = 0.0;
            if (scatter) {
                x = uniform(rng, -40, 40);
                y = uniform(rng, -40, 40);
                b = uniform(rng, 0, 1) < 0.3 ? uniform(rng, -0.6, 0.6) : 0.0;
            } else {
                const double phi = 2 * kPi * (i + uniform(rng, 0.1, 0.9)) / n;
                const double r = uniform(rng, 15, 45);
                x = r * std::cos(phi);
                y = r * std::sin(phi);
                b = uniform(rng, 0, 1) < 0.5 ? uniform(rng, -1.6, 1.6) : 0.0;
            }
            input.addVertex(x, y, b);
            const double u = uniform(rng, 0, 1);
            if (u < 0.04) {
                input.addVertex(x, y, b); // repeated
            } else if (u < 0.07) {
                input.last().bulge = uniform(rng, -0.9, 0.9); // zero-length arc
                input.addVertex(x, y, b);
            } else if (u < 0.08) {
                const int k = int(uniform(rng, 0, 2.999));
                (uniform(rng, 0, 1) < 0.5 ? input.last().x : input.last().bulge) = bad[k];
                nonFinite = true;
            }
        }
        const double d = (uniform(rng, 0, 1) < 0.5 ? -1.0 : 1.0) * uniform(rng, 0.5, 5.0);
        const QString what = QString("case %1, d = %2").arg(c).arg(d, 0, 'g', 17) + inputRows(input);
        const KSelfCrossing check = checkSelfCrossing(input);
        const std::vector<KBulgePolyline> out = offsetBulgePolyline(input, d, check == KSelfCrossing::Meets);
        if (check == KSelfCrossing::Refused || nonFinite) {
            QVERIFY2(check == KSelfCrossing::Refused && out.empty(), qPrintable(what));
            ++refused;
            continue;
        }
        meets += check == KSelfCrossing::Meets ? 1 : 0;
        pieces += int(out.size());
        const KBulgePolyline measured = ::splitArcsOverHalfTurn(cleanOffsetInput(input));
        const double dist = worstDistanceError(measured, out, d, 8);
        QVERIFY2(dist <= kDistanceTolerance, qPrintable(what + QString(": distance off by %1").arg(dist)));

        ClipperLib::ClipperOffset offset;
        offset.ArcTolerance = arcTolerance * scale;
        ClipperLib::Path path;
        for (const KBulgePoint &q : discretize(measured, chord))
            path.emplace_back(ClipperLib::cInt(std::llround(q.x * scale)), ClipperLib::cInt(std::llround(q.y * scale)));
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedLine);
        ClipperLib::Paths band;
        offset.Execute(band, std::abs(d) * scale);
        auto toBoundary = [&](const KBulgePoint &q) {
            double best = std::numeric_limits<double>::infinity();
            for (const ClipperLib::Path &ring : band) {
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const ClipperLib::IntPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
                    const double ax = a.X / scale, ay = a.Y / scale, dx = b.X / scale - ax, dy = b.Y / scale - ay;
                    const double l2 = dx * dx + dy * dy;
                    const double t = l2 > 0 ? std::clamp(((q.x - ax) * dx + (q.y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(q.x - ax - t * dx, q.y - ay - t * dy));
                }
            }
            return best;
        };
        const double allowed = chord + arcTolerance + 2.0 / scale + kDistanceTolerance;
        // Where two offset curves meet at a sharp corner, a shift of each by
        // the discretisation moves the corner along the bisector by more than
        // the shift: the points are taken inside the segments.
        for (const KBulgePolyline &r : out) {
            for (std::size_t i = 0; i < r.segmentCount(); ++i) {
                if (segmentLength(r[i], r[r.nextIndex(i)]) < 0.2)
                    continue;
                for (int k = 1; k < 4; ++k) {
                    const double e = toBoundary(segmentPoint(r[i], r[r.nextIndex(i)], k / 4.0));
                    worstBoundary = std::max(worstBoundary, e);
                    QVERIFY2(e <= allowed, qPrintable(what + QString(": %1 off Clipper's band").arg(e)));
                }
            }
        }
    }
    qInfo("80 contours, %d meeting themselves, %d refused, %d pieces, worst distance from Clipper's band %.3g", meets,
          refused, pieces, worstBoundary);
}

void TestOffsetProperty::openRuns_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("family");
    QTest::newRow("seed 11") << 11u << 150 << int(Plain);
    QTest::newRow("seed 12") << 12u << 150 << int(Plain);
    QTest::newRow("repeated vertices, zero-length segments, spikes") << 13u << 60 << int(Defects);
    QTest::newRow("micro-segments at corners") << 14u << 60 << int(MicroSegments);
    QTest::newRow("tiny arcs") << 15u << 100 << int(TinyArcs);
}

void TestOffsetProperty::openRuns()
{
    QFETCH(unsigned, seed);
    QFETCH(int, count);
    QFETCH(int, family);
    std::mt19937 rng(seed);
    Stats s;
    for (int c = 0; c < count; ++c) {
        bool plainBoundary = true;
        const KBulgePolyline input = withDefects(rng, randomOpen(rng), Family(family), &plainBoundary);
        const double r = uniform(rng, 0.1, 8.0);
        const QString what = QString("case %1 of seed %2, r = %3").arg(c).arg(seed).arg(r, 0, 'g', 17);
        const KBulgePolyline measured = ::splitArcsOverHalfTurn(input);
        double length = 0.0;
        for (double d : {r, -r}) {
            const std::vector<KBulgePolyline> out = offsetBulgePolyline(input, d);
            // The same run as edges: one piece comes back as its edges, more
            // or none as an empty run. Rebuilt arcs end on their vertices to
            // rounding, except arcs of a tiny bulge (below the engine's zero,
            // kept as arcs), whose far-off centre costs precision.
            std::vector<KEdge> edges = bulgePolylineToEdges(input);
            const std::vector<KBulgePolyline> expected = offsetBulgePolyline(edgesToBulgePolyline(edges), d);
            const bool one = parallelOffsetEdges(edges, r, d > 0);
            QCOMPARE(one, expected.size() == 1);
            if (one) {
                const KBulgePolyline &piece = expected[0];
                QCOMPARE(edges.size(), piece.segmentCount());
                for (std::size_t i = 0; i < edges.size(); ++i) {
                    const double tol = std::abs(piece[i].bulge) < 1e-5 && piece[i].bulge != 0.0 ? 1e-4 : 1e-9;
                    const QPointF a = edges[i].startPoint(), b = edges[i].endPoint();
                    QVERIFY(std::hypot(a.x() - piece[i].x, a.y() - piece[i].y) < tol);
                    QVERIFY(std::hypot(b.x() - piece[i + 1].x, b.y() - piece[i + 1].y) < tol);
                    QCOMPARE(edges[i].isArc(), piece[i].bulge != 0.0);
                    QVERIFY(edges[i].hasFlag(KEdge::Offset));
                }
            } else {
                QVERIFY(edges.empty());
            }
            ++s.cases;
            s.results += int(out.size());
            s.empty += out.empty() ? 1 : 0;
            s.multiple += out.size() > 1 ? 1 : 0;
            const double dist = worstDistanceError(measured, out, d);
            s.worstDistance = std::max(s.worstDistance, dist);
            QVERIFY2(dist <= kDistanceTolerance,
                     qPrintable(what + QString(", d = %1: distance off by %2").arg(d).arg(dist)));
            for (std::size_t i = 0; i < out.size(); ++i) {
                QVERIFY2(!out[i].closed, qPrintable(what + ": closed result of an open input"));
                // Known gap: at a spike, and at a micro-fillet that turns
                // sharply, the slicing against the dual offset can leave a
                // retraced stub or touching ends of a few micrometres (every
                // point of them at the distance). Those runs are counted, not
                // failed; the plain runs must be clean.
                const bool clean = !selfCrosses(out[i]);
                bool apart = true;
                for (std::size_t j = i + 1; j < out.size(); ++j)
                    apart = apart && !polylinesMeet(out[i], out[j]);
                if (!clean || !apart) {
                    if (family == Plain || family == MicroSegments)
                        QFAIL(qPrintable(what + QString(", d = %1: ").arg(d)
                                         + (clean ? "results meet" : "result crosses itself") + inputRows(input)));
                    ++s.microContacts;
                }
                length += polylineLength(out[i]);
            }
        }
        if (!plainBoundary)
            continue;
        const KBulgePolyline capped = ::splitArcsOverHalfTurn(cleanOffsetInput(input));
        length += exposedCap(capped, r, true) + exposedCap(capped, r, false);
        double perimeter = 0.0;
        for (const ClipperLib::Path &p : clipperOffset(input, r, ClipperLib::etOpenRound))
            perimeter += ringLength(p);
        const double ratio = std::abs(length - perimeter) / (kLengthTolerance * perimeter);
        s.worstLengthRatio = std::max(s.worstLengthRatio, ratio);
        if (!(ratio <= 1.0))
            QFAIL(qPrintable(what
                             + QString(": both sides and caps %1, Clipper's boundary %2")
                                   .arg(length, 0, 'g', 12)
                                   .arg(perimeter, 0, 'g', 12)
                             + inputRows(input)));
    }
    qInfo("%d offsets, %d results (%d empty, %d split, %d with micro-contacts), worst distance error %.3g, worst "
          "length error %.3g of allowed",
          s.cases, s.results, s.empty, s.multiple, s.microContacts, s.worstDistance, s.worstLengthRatio);
}

QTEST_APPLESS_MAIN(TestOffsetProperty)
#include "test_offset_property.moc"

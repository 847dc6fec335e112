// The one walk over an offset input that decides which preparations it needs
// (cleaning, splitting arcs over half a turn, the look for spikes): it must
// never miss what the full look would find, on awkward input too, and input
// that skips the preparations must be offset exactly as input that goes
// through them.

#include "offset/kbulgegeometry.h"
#include "offset/koffsetengine.h"
#include "offset/kselfcrossing.h"
#include "test_offset_support.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using namespace OffsetTest;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Bit for bit, so that NaN equals NaN and 0 differs from -0.
bool samePolyline(const KBulgePolyline &a, const KBulgePolyline &b)
{
    // The closed flag counts as part of the shape, since the same vertices closed have one segment
    // more. The size check also keeps the loop below from reading past the end of b.
    if (a.closed != b.closed || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (bits(a[i].x) != bits(b[i].x) || bits(a[i].y) != bits(b[i].y) || bits(a[i].bulge) != bits(b[i].bulge))
            return false;
    }
    return true;
}

// The order of the pieces matters too: the same polylines in another order count as a difference.
bool sameResult(const std::vector<KBulgePolyline> &a, const std::vector<KBulgePolyline> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!samePolyline(a[i], b[i]))
            return false;
    }
    return true;
}

// The scan against the full look of each preparation; empty when they agree.
QString disagreement(const KBulgePolyline &p, double distance)
{
    // The checks run from the outside in, and each relies on the ones before it. The usable and
    // overHalfTurn flags must equal the full answer, while needsCleaning and mayRetrace are tested
    // one way only: a needless "yes" costs time, a wrong "no" would skip work that was needed.
    const KOffsetInputScan scan = scanOffsetInput(p, distance);
    if (scan.usable != isOffsetInputUsable(p, distance))
        return QStringLiteral("usable %1, isOffsetInputUsable %2").arg(scan.usable).arg(!scan.usable);
    // For refused input the other flags are not compared, so the scan may stop at the first bad
    // value and leave them unset.
    if (!scan.usable)
        return {};
    if (!scan.needsCleaning && !samePolyline(cleanOffsetInput(p), p))
        return QStringLiteral("cleaning changes the input, the scan saw nothing to clean");
    if (scan.overHalfTurn != hasArcsOverHalfTurn(p))
        return QStringLiteral("overHalfTurn %1, hasArcsOverHalfTurn %2").arg(scan.overHalfTurn).arg(!scan.overHalfTurn);
    if (!p.closed && scan.mayRetrace)
        return QStringLiteral("an open run looked at for spikes");
    // Input that needs cleaning is left out here, because its spikes are looked for on the cleaned
    // polyline and mayRetrace on the raw one says nothing about that.
    if (p.closed && !scan.needsCleaning && !scan.mayRetrace && hasRetrace(p))
        return QStringLiteral("hasRetrace finds a retrace the scan missed");
    return {};
}

// Repeating a value in the list raises its chance. The list must not be empty: size() - 1 would
// wrap round to a huge index.
double pick(std::mt19937 &rng, std::initializer_list<double> values)
{
    const std::size_t k = std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng);
    return *(values.begin() + std::ptrdiff_t(k));
}

// The standard fixes what mt19937 yields for a seed but not how the distributions use it, so a
// failing round can be repeated by its number only with the same standard library.
double uniform(std::mt19937 &rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

double randomBulge(std::mt19937 &rng)
{
    // One draw in four is a line (three zeros in twelve entries). 1.0 and -1.0 are exact half
    // turns, 1.5 and -3.0 lie beyond them. The uniform value is drawn on every call, whichever
    // entry is then picked.
    return pick(rng, {0.0, 0.0, 0.0, 0.2, -0.2, 1e-6, -1e-6, 1.0, -1.0, 1.5, -3.0, uniform(rng, -0.9, 0.9)});
}

// A random contour or run round a circle, with the awkward cases mixed in:
// spikes out and straight back (lines and arcs), partial returns, repeated
// and nearly repeated vertices, micro-segments, huge coordinates and, when
// hostile, non-finite or out-of-range values.
KBulgePolyline randomInput(std::mt19937 &rng, bool hostile)
{
    const bool closed = std::bernoulli_distribution(0.6)(rng);
    const int n = std::uniform_int_distribution<int>(0, 14)(rng);
    // The smallest scale brings the whole figure down to about ten position precisions. The
    // largest, round a centre at 9.9999e8, pushes coordinates past 1e9, so even input that is not
    // hostile can be refused.
    const double scale = pick(rng, {1e-4, 1.0, 10.0, 100.0, 1e8});
    const double cx = pick(rng, {0.0, 0.0, 1e8, -9.9999e8}), cy = pick(rng, {0.0, 0.0, 5.0, 9.9999e8});
    KBulgePolyline p(closed);
    for (int i = 0; i < n; ++i) {
        // The jitter does not change the order of the base points: with 14 of them the step is
        // 0.449 rad, and two neighbours can close in by at most 0.4 rad.
        const double a = 2.0 * KBulgeMath::Pi * i / std::max(n, 1) + uniform(rng, -0.2, 0.2);
        const double r = scale * uniform(rng, 0.5, 1.0);
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        const double b = randomBulge(rng);
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0: // out along a line and straight back to the base
            p.addVertex(x, y, 0.0);
            // The way out is 0.3 of the scale, so at scale 1e-4 it is 3e-5, still longer than the
            // position precision. The third vertex repeats the first exactly and carries the bulge
            // of the segment that leads on.
            p.addVertex(x + scale * 0.3, y, 0.0);
            p.addVertex(x, y, b);
            break;
        case 1: // out and part of the way back
            p.addVertex(x, y, 0.0);
            p.addVertex(x, y + scale * 0.3, 0.0);
            // Goes back two thirds of the way, from 0.3 to 0.1 of the scale, so the two segments
            // overlap without sharing both ends.
            p.addVertex(x, y + scale * 0.1, b);
            break;
        case 2: { // an arc and the same arc back
            const double ab = pick(rng, {0.3, -0.5, 0.9});
            p.addVertex(x, y, ab);
            // The same arc run the other way has the opposite bulge, so the return lies on the
            // same circle as the way out.
            p.addVertex(x + scale * 0.2, y + scale * 0.1, -ab);
            p.addVertex(x, y, b);
            break;
        }
        case 3: // a repeated vertex, or one within the position precision
            p.addVertex(x, y, b);
            // 5e-6 and -9e-6 lie within the position precision and should be merged, 2e-5 lies
            // beyond it and should stay. The two vertices have separate bulges, so a merge that
            // keeps the wrong one shows up.
            p.addVertex(x + pick(rng, {0.0, 5e-6, -9e-6, 2e-5}), y, randomBulge(rng));
            break;
        case 4: // a micro-segment
            p.addVertex(x, y, b);
            p.addVertex(x + 1e-4, y - 1e-4, b);
            break;
        case 5:
            if (hostile) {
                // The ordinary x, y and b are in the lists as well, so that a single bad value can
                // stand alone among good ones. The order in which the three arguments are drawn is
                // up to the compiler.
                p.addVertex(pick(rng, {kNaN, kInf, -kInf, 1e9, 1.0000001e9, 1e300, x}),
                            pick(rng, {kNaN, -kInf, -1e9, 2e9, y}), pick(rng, {kNaN, kInf, 1e300, -1e20, b}));
                break;
            }
            Q_FALLTHROUGH();
        default:
            p.addVertex(x, y, b);
        }
    }
    // Every pass of the loop adds at least one vertex, so n > 0 is enough for p[0] to exist.
    if (closed && n > 0 && std::bernoulli_distribution(0.1)(rng))
        p.addVertex(p[0].x, p[0].y, 0.0); // ends on its first vertex
    return p;
}

double randomDistance(std::mt19937 &rng, bool hostile)
{
    // Bad distances are kept to a tenth of the hostile rounds; with more of them, most rounds
    // would be refused for the distance and say little about the vertices.
    if (hostile && std::bernoulli_distribution(0.1)(rng))
        return pick(rng, {kNaN, kInf, -kInf, 2e9, -1e300});
    return pick(rng, {0.0, 1e-9, -1e-9, 0.1, -0.1, 1.0, -1.0, 5.0, -5.0, 60.0, -1e9});
}

// The polyline with its vertex k given twice: the copy takes the bulge, the
// first one bulge 0, so that cleaning gives back the polyline.
KBulgePolyline withVertexTwice(const KBulgePolyline &p, std::size_t k)
{
    KBulgePolyline out(p.closed);
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A bulge belongs to the segment that leaves its vertex. For k = 1 in A, B, C this gives
        // A, B with bulge 0, B with its own bulge, C: the added segment has no length and the arc
        // from B to C is unchanged.
        if (i == k)
            out.addVertex(p[i].x, p[i].y, 0.0);
        out.appendVertex(p[i]);
    }
    return out;
}

// The knot removal as a plain walk from every vertex, with no shortcut: the
// reference the engine's pass must agree with bit for bit.
void dropMicroLoopsByWalking(KBulgePolyline &p)
{
    std::vector<KBulgeVertex> &v = p.vertices;
    const double limit = KOffsetTolerance::ClosedSliceLength;
    // Written as i + 2 < size because the size is unsigned and size - 2 would wrap on fewer than
    // two vertices. The size is read anew each time, as the loop body erases. The walk does not go
    // across the closing segment of a closed polyline.
    for (std::size_t i = 0; i + 2 < v.size(); ++i) {
        double chords = 0.0;
        for (std::size_t j = i + 1; j < v.size(); ++j) {
            // Chords are summed first because an arc is never shorter than its chord: once they
            // exceed the limit, the true length does too.
            chords += std::sqrt(KBulgeMath::distSq(v[j - 1], v[j]));
            // The negated comparison also stops at NaN, which a plain chords > limit would let
            // through. A non-finite vertex thus ends the walk, and no knot is cut across it.
            if (!(chords <= limit))
                break;
            // At least two segments are needed for a loop, so a vertex repeated right after the
            // start is not taken for one; that is left to cleaning.
            if (j >= i + 2 && KBulgeMath::fuzzyEqual(v[i], v[j], KOffsetTolerance::Position)) {
                double length = 0.0;
                for (std::size_t k = i + 1; k <= j; ++k)
                    length += bulgeSegmentLength(v[k - 1], v[k]);
                // The first return decides, cut or not. Two half circles on a chord of 0.004 have
                // chords of 0.008 but a length of about 0.0126, so they stay.
                if (length <= limit) {
                    // The start vertex stays where it is and takes over the bulge of the segment
                    // leaving the loop's end, so the path goes on as before. Its old bulge
                    // belonged to the first segment of the loop, which is erased with the rest.
                    v[i].bulge = v[j].bulge;
                    v.erase(v.begin() + std::ptrdiff_t(i) + 1, v.begin() + std::ptrdiff_t(j) + 1);
                }
                // Leaves this start even after a cut, so a second knot from the same vertex is
                // kept. The engine's pass has to reproduce that as well.
                break;
            }
        }
    }
}

// A run of long and short steps with knots in it: loops of a few steps that
// come back onto their start (just within and just beyond the shortest
// closed length, on lines and arcs), knots one after another from one
// vertex, knots inside knots, repeated vertices, and non-finite values.
KBulgePolyline randomKnotted(std::mt19937 &rng)
{
    KBulgePolyline p(std::bernoulli_distribution(0.5)(rng));
    // (x, y) is the current end of the path. Each piece starts there, and only the long and short
    // steps move it, so pieces in a row without such a step pile up on one point.
    double x = uniform(rng, -10, 10), y = uniform(rng, -10, 10);
    const int pieces = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int k = 0; k < pieces; ++k) {
        switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
        case 0: // a long step
            p.addVertex(x, y, randomBulge(rng));
            x += uniform(rng, -1, 1);
            y += uniform(rng, -1, 1);
            break;
        case 1:
        case 2: { // a knot of m steps round a small polygon, back onto (x, y)
            const int m = std::uniform_int_distribution<int>(2, 5)(rng);
            const double perimeter = pick(rng, {0.002, 0.0099, 0.01, 0.0101, 0.02, uniform(rng, 0.0, 0.015)});
            // A regular polygon with m corners on a circle of radius r has sides of 2 r sin(pi /
            // m), solved here for r. With m = 2 the polygon is a line out and back: a perimeter of
            // 0.01 gives r = 0.0025 and two steps of 0.005.
            const double r = perimeter / (2.0 * m * std::sin(KBulgeMath::Pi / m));
            const double a0 = uniform(rng, 0, 2 * KBulgeMath::Pi);
            // A bulge makes the loop longer than its chords. With -0.3 the arcs are about 1.059
            // times as long, so a perimeter of 0.0099 becomes about 0.0105 and crosses the limit
            // although its chords do not.
            const double bulge = pick(rng, {0.0, 0.0, 0.1, -0.3, 1e-6});
            const int repeats = std::uniform_int_distribution<int>(1, 2)(rng);
            for (int rep = 0; rep < repeats; ++rep) {
                for (int s = 0; s < m; ++s) {
                    const double a = a0 + 2.0 * KBulgeMath::Pi * s / m;
                    // Subtracting the direction of a0 shifts the polygon so that its corner s = 0
                    // falls exactly on (x, y). The second round therefore begins at the point
                    // where the first one returns.
                    p.addVertex(x + r * (std::cos(a) - std::cos(a0)), y + r * (std::sin(a) - std::sin(a0)), bulge);
                }
            }
            // Back within the position precision, or exactly.
            p.addVertex(x + pick(rng, {0.0, 4e-6, -9.9e-6, 2e-5}), y, randomBulge(rng));
            break;
        }
        case 3: // a short step
            p.addVertex(x, y, randomBulge(rng));
            x += uniform(rng, -0.004, 0.004);
            y += uniform(rng, -0.004, 0.004);
            break;
        case 4: // the same vertex again
            p.addVertex(x, y, randomBulge(rng));
            p.addVertex(x, y, randomBulge(rng));
            break;
        case 5:
            // x and y themselves are not changed, so the pieces that follow are finite again.
            p.addVertex(pick(rng, {kNaN, kInf, x}), pick(rng, {kNaN, -kInf, y}), pick(rng, {kNaN, kInf, 0.0}));
            break;
        default: { // a knot with a smaller one inside it
            // The outer loop is about 4.41 s long and the inner one s. With s = 0.002 the outer
            // loop (0.0088) goes in one cut; with 0.003 it is too long (0.0132) and only the inner
            // one (0.003) is removed.
            const double s = pick(rng, {0.001, 0.002, 0.003});
            p.addVertex(x, y, 0.0);
            p.addVertex(x + s, y, 0.0);
            p.addVertex(x + s, y + s / 2, 0.0);
            p.addVertex(x + s, y, 0.0);
            p.addVertex(x + s, y + s, 0.0);
            p.addVertex(x, y, randomBulge(rng));
        }
        }
    }
    return p;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to fill the
// table for its namesake. Tables pin down single cases with known answers, while the random tests
// compare two ways of computing the same thing and count their hits, so that they cannot pass on
// input that exercises nothing.
class TestOffsetScan : public QObject
{
    Q_OBJECT

private slots:
    void scanFlags_data();
    void scanFlags();
    void randomScanMissesNothing();
    void skippedPreparationsOffsetAlike();
    void knotsAsByWalking_data();
    void knotsAsByWalking();
    void randomKnotsAsByWalking();
};

void TestOffsetScan::scanFlags_data()
{
    // Each row must stream its values in the order and with the exact types of these columns. A
    // distance written as 1 instead of 1.0 would be an int and stop the test.
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("needsCleaning");
    QTest::addColumn<bool>("overHalfTurn");
    QTest::addColumn<bool>("mayRetrace"); // not looked at where needsCleaning

    const Vertices square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    QTest::newRow("clean square") << square << true << 1.0 << true << false << false << false;
    QTest::newRow("clean open run") << square << false << 1.0 << true << false << false << false;
    QTest::newRow("no vertex") << Vertices{} << true << 1.0 << true << false << false << false;
    // The last vertex of an open run has no segment after it, so its bulge means nothing and
    // cleaning has to clear it.
    QTest::newRow("one vertex with a bulge, open") << Vertices{{1, 1, 0.5}} << false << 1.0 << true << true << false
                                                   << false;
    QTest::newRow("one vertex with a bulge, closed") << Vertices{{1, 1, 0.5}} << true << 1.0 << true << true
                                                     << false << false;

    // Repeated vertices.
    QTest::newRow("vertex given twice") << Vertices{{0, 0}, {10, 0}, {10, 0, 0.3}, {10, 10}} << false << 1.0 << true
                                        << true << false << false;
    QTest::newRow("vertex within the position precision")
        << Vertices{{0, 0}, {10, 0}, {10 + 9e-6, -9e-6}, {10, 10}, {0, 10}} << true << 1.0 << true << true << false
        << false;
    QTest::newRow("vertex just beyond the position precision")
        << Vertices{{0, 0}, {10, 0}, {10 + 2e-5, 0}, {10, 10}, {0, 10}} << true << 1.0 << true << false << false
        << false;
    QTest::newRow("step between one and two position precisions")
        << Vertices{{0, 0}, {10, 0}, {10 + 1.2e-5, 0}, {10, 10}, {0, 10}} << true << 1.0 << true << false << false
        << false;
    // The precision applies to each coordinate by itself: 1.1e-5 in x is enough to keep the
    // vertices apart, however small the step in y.
    QTest::newRow("diagonal step within twice the position precision")
        << Vertices{{0, 0}, {10, 0}, {10 + 1.1e-5, 5e-6}, {10, 10}, {0, 10}} << true << 1.0 << true << false << false
        << false;
    // The closing step turns back from the edge before it by 135 degrees and, being so short, ends
    // only about 1.06e-5 off that edge, so the full look is asked for.
    QTest::newRow("closing step within twice the position precision")
        << Vertices{{0, 0}, {10, 0}, {10, 10}, {-1.5e-5, 0}} << true << 1.0 << true << false << false << true;
    QTest::newRow("closed, last vertex on the first")
        << Vertices{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}} << true << 1.0 << true << true << false << false;
    QTest::newRow("open, last vertex on the first") << Vertices{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}} << false
                                                    << 1.0 << true << false << false << false;
    QTest::newRow("open, bulge on the last vertex")
        << Vertices{{0, 0}, {10, 0}, {10, 10, 0.4}} << false << 1.0 << true << true << false << false;
    // No segment uses this bulge, so NaN here is a matter for cleaning and no ground for refusal.
    // On a vertex with a segment after it, as in "NaN bulge" below, it is.
    QTest::newRow("open, NaN bulge on the last vertex")
        << Vertices{{0, 0}, {10, 0}, {10, 10, kNaN}} << false << 1.0 << true << true << false << false;
    QTest::newRow("two vertices on each other") << Vertices{{3, 3}, {3, 3}} << true << 1.0 << true << true << false
                                                << false;

    // Refused values.
    QTest::newRow("NaN distance") << square << true << kNaN << false << false << false << false;
    QTest::newRow("infinite distance") << square << false << -kInf << false << false << false << false;
    QTest::newRow("distance beyond the range") << square << true << 1.5e9 << false << false << false << false;
    QTest::newRow("NaN x") << Vertices{{0, 0}, {kNaN, 0}, {10, 10}} << false << 1.0 << false << false << false
                           << false;
    QTest::newRow("infinite y of the first vertex") << Vertices{{0, -kInf}, {10, 0}, {10, 10}} << true << 1.0
                                                    << false << false << false << false;
    QTest::newRow("NaN x of the last vertex") << Vertices{{0, 0}, {10, 0}, {kNaN, 10}} << false << 1.0 << false
                                              << false << false << false;
    QTest::newRow("coordinate beyond the range") << Vertices{{0, 0}, {1.0000001e9, 0}, {10, 10}} << true << 1.0
                                                 << false << false << false << false;
    QTest::newRow("NaN bulge") << Vertices{{0, 0, kNaN}, {10, 0}, {10, 10}} << false << 1.0 << false << false
                               << false << false;
    QTest::newRow("infinite bulge of the closing segment") << Vertices{{0, 0}, {10, 0}, {10, 10, kInf}} << true
                                                           << 1.0 << false << false << false << false;
    QTest::newRow("huge coordinates in range")
        << Vertices{{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}} << true << 1e9 << true << false << false
        << false;

    // Each coordinate is within 1e9 but |x| + |y| is 1.2e9, so a shortcut that tests a sum must
    // not refuse this on its own.
    QTest::newRow("coordinates in range, their sum beyond it")
        << Vertices{{6e8, 6e8}, {-6e8, 6e8}, {-6e8, -6e8}, {6e8, -6e8}} << true << 1.0 << true << false << false
        << false;
    QTest::newRow("coordinates at the range with a NaN bulge")
        << Vertices{{1e9, 1e9}, {-1e9, 1e9, kNaN}, {-1e9, -1e9}} << true << 1.0 << false << false << false << false;

    // Arcs over half a turn.
    QTest::newRow("half turn exactly") << Vertices{{0, 0, 1.0}, {10, 0}, {10, 10}, {0, 10}} << true << 1.0 << true
                                       << false << false << false;
    QTest::newRow("just over half a turn") << Vertices{{0, 0, 1.0000001}, {10, 0}, {10, 10}, {0, 10}} << true << 1.0
                                           << true << false << true << false;
    QTest::newRow("half turns both ways") << Vertices{{0, 0, -1.0}, {10, 0}, {10, 10, 1.0}, {0, 10}} << true << 1.0
                                          << true << false << false << false;
    // At (0, 10) an arc of bulge 1 meets one of the opposite sign, which is why mayRetrace is set
    // here and not in the row before, where lines separate the arcs.
    QTest::newRow("half turns and one just over")
        << Vertices{{0, 0, -1.0}, {10, 0}, {10, 10, 1.0}, {0, 10, -1.0000001}} << true << 1.0 << true << false << true
        << true;
    QTest::newRow("closing arc over half a turn") << Vertices{{0, 0}, {10, 0}, {10, 10, -3.0}} << true << 1.0
                                                  << true << false << true << false;
    QTest::newRow("open, last vertex's bulge over half a turn")
        << Vertices{{0, 0}, {10, 0}, {10, 10, -3.0}} << false << 1.0 << true << true << false << false;
    // Finite, hence usable, but its square overflows to infinity; the flag must still come out
    // right.
    QTest::newRow("huge bulge") << Vertices{{0, 0, 1e300}, {1, 0}, {1, 1}} << false << 1.0 << true << false << true
                                << false;

    // Spikes and corners that may be ones.
    QTest::newRow("spike out of a square")
        << Vertices{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 14}, {5, 10}, {0, 10}} << true << 1.0 << true << false
        << false << true;
    // The turn lies at vertex 0, between the closing segment and the first one, so it is found
    // only if the walk wraps round.
    QTest::newRow("spike at the first vertex")
        << Vertices{{5, 14}, {5, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {5, 10}} << true << 1.0 << true << false
        << false << true;
    QTest::newRow("spike at the last vertex, partial return")
        << Vertices{{5, 12}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 14}} << true << 1.0 << true << false
        << false << true;
    QTest::newRow("open spike") << Vertices{{0, 0}, {10, 0}, {4, 0}} << false << 1.0 << true << false << false
                                << false;
    QTest::newRow("closed, three vertices on a line") << Vertices{{0, 0}, {10, 0}, {5, 0}} << true << 1.0 << true
                                                      << false << false << true;
    // Out and back is the whole contour here, and it does not count as a spike.
    QTest::newRow("closed, two vertices") << Vertices{{0, 0}, {10, 0}} << true << 1.0 << true << false << false
                                          << false;
    QTest::newRow("arc out and back on its circle")
        << Vertices{{-5, -5}, {0, 0, 0.4}, {10, 0, -0.4}, {0, 0}, {-5, 5}} << true << 1.0 << true << false << false
        << true;
    QTest::newRow("sharp corner that does not turn back")
        << Vertices{{0, 0}, {10, 0}, {0, 1}, {-5, 5}} << true << 1.0 << true << false << false << false;
    // A sliver of a triangle that runs back along its long side within the
    // position precision (1e-5 off it at 10 mm), within the scan's wider
    // band round it, and beyond.
    QTest::newRow("back a hair off the line") << Vertices{{0, 0}, {10, 0}, {4, 5e-6}} << true << 1.0 << true << false
                                              << false << true;
    // Beyond the precision, yet still flagged: the scan may ask for a look that finds nothing, and
    // this row fixes how far that caution reaches.
    QTest::newRow("back just off the line") << Vertices{{0, 0}, {10, 0}, {4, 1.5e-5}} << true << 1.0 << true
                                            << false << false << true;
    QTest::newRow("back beside the line") << Vertices{{0, 0}, {10, 0}, {4, 3e-5}} << true << 1.0 << true << false
                                          << false << false;
    // Near 9e8 doubles are about 1.2e-7 apart, so the last y is a single step off the line, and
    // rounding must not hide the return.
    QTest::newRow("back along the line at huge coordinates")
        << Vertices{{-9e8, 9e8}, {9e8, 9e8}, {-3e8, 9e8 + 1e-7}} << true << 1.0 << true << false << false << true;
    QTest::newRow("open run turning back") << Vertices{{0, 0}, {10, 0}, {4, 5e-6}} << false << 1.0 << true << false
                                           << false << false;
    // The two arcs run on smoothly as an S and do not turn back at (10, 0); the flag is a cautious
    // one.
    QTest::newRow("arcs of opposite turns") << Vertices{{0, 0, 0.3}, {10, 0, -0.3}, {20, 0}, {10, -10}} << true
                                            << 1.0 << true << false << false << true;
    // A line and a true arc can touch but not overlap along a length, so no look is needed even
    // though the chord goes straight back.
    QTest::newRow("line then arc back along it") << Vertices{{0, 0}, {10, 0, 0.5}, {4, 0}, {4, -5}, {0, -5}} << true << 1.0
                                                 << true << false << false << false;

    // Tiny geometry.
    QTest::newRow("micro-arc in a contour")
        << Vertices{{0, 0}, {10, 0, 0.8}, {10 + 1e-4, 1e-4}, {10, 10}, {0, 10}} << true << 1.0 << true << false
        << false << false;
    QTest::newRow("tiny loop") << Vertices{{0, 0}, {1e-4, 0}, {1e-4, 1e-4}} << true << 0.1 << true << false << false
                               << false;
}

void TestOffsetScan::scanFlags()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    const KBulgePolyline p = makePolyline(input, closed);
    const KOffsetInputScan scan = scanOffsetInput(p, distance);
    QTEST(scan.usable, "usable");
    if (scan.usable) {
        QTEST(scan.needsCleaning, "needsCleaning");
        QTEST(scan.overHalfTurn, "overHalfTurn");
        // Input to be cleaned gets the full look for spikes after cleaning.
        if (!scan.needsCleaning)
            QTEST(scan.mayRetrace, "mayRetrace");
    }
    // Also holds the row against the full functions, so a wrong expectation in the table cannot
    // hide a scan that misses something.
    const QString why = disagreement(p, distance);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestOffsetScan::randomScanMissesNothing()
{
    std::mt19937 rng(20261220);
    int retraces = 0, looks = 0, clean = 0;
    for (int round = 0; round < 40000; ++round) {
        const KBulgePolyline p = randomInput(rng, true);
        const double d = randomDistance(rng, true);
        const QString why = disagreement(p, d);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("round %1: %2\n%3").arg(round).arg(why, describe(p))));
        const KOffsetInputScan scan = scanOffsetInput(p, d);
        if (scan.usable && p.closed && !scan.needsCleaning) {
            // Counts only contours on which the scan's answer decides whether the full look is
            // taken.
            ++clean;
            looks += scan.mayRetrace ? 1 : 0;
            retraces += hasRetrace(p) ? 1 : 0;
        }
    }
    // The generator makes real spikes on clean contours, and the scan lets
    // some of the contours through without the full look.
    QVERIFY(retraces > 500);
    // Without this a scan that always sets mayRetrace would pass, since disagreement() accepts
    // needless looks.
    QVERIFY(looks < clean);
}

void TestOffsetScan::skippedPreparationsOffsetAlike()
{
    // A clean polyline skips the preparations; the same polyline with a
    // vertex given twice goes through all of them (the full look for spikes
    // included) and must come out the same, bit for bit.
    std::mt19937 rng(1220);
    int offsets = 0;
    for (int round = 0; round < 6000; ++round) {
        // Cleaned first, so that p itself has nothing left to clean and differs from its doubled
        // copy only in the path it takes. Cleaning does not make bad values usable, hence the
        // check below.
        const KBulgePolyline p = cleanOffsetInput(randomInput(rng, round % 4 == 0));
        if (p.size() < 2)
            continue;
        const double d = randomDistance(rng, round % 4 == 0);
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, p.size() - 1)(rng);
        const KBulgePolyline twice = withVertexTwice(p, k);
        if (!isOffsetInputUsable(p, d)) {
            // Refused input must give an empty result on both paths, not a partial one.
            QVERIFY(offsetBulgePolyline(p, d).empty());
            QVERIFY(offsetBulgePolyline(twice, d, true).empty());
            continue;
        }
        // These two checks secure the premise: the copy cleans back to p bit for bit, and the scan
        // does send it through cleaning. Otherwise the comparison below would prove nothing.
        QVERIFY(samePolyline(cleanOffsetInput(twice), p));
        QVERIFY(scanOffsetInput(twice, d).needsCleaning);
        for (bool flagged : {false, true}) {
            const std::vector<KBulgePolyline> fast = offsetBulgePolyline(p, d, flagged);
            const std::vector<KBulgePolyline> full = offsetBulgePolyline(twice, d, flagged);
            QVERIFY2(sameResult(fast, full), qPrintable(QStringLiteral("round %1, d = %2, flagged %3\n%4\n%5 against %6")
                                                            .arg(round)
                                                            .arg(d)
                                                            .arg(flagged)
                                                            .arg(describe(p), describe(fast), describe(full))));
            offsets += fast.empty() ? 0 : 1;
        }
    }
    // Two empty results also compare equal, so enough of the up to 12000 comparisons must have had
    // output.
    QVERIFY(offsets > 3000);
}

void TestOffsetScan::knotsAsByWalking_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<int>("expectedSize");

    QTest::newRow("no vertex") << Vertices{} << 0;
    QTest::newRow("two vertices on each other") << Vertices{{0, 0}, {0, 0}} << 2;
    // The loop is 0.008 long. Its four later vertices go, and the start takes the bulge 0.5,
    // leaving three.
    QTest::newRow("a square of side 0.002 on a line")
        << Vertices{{-1, 0}, {0, 0}, {0.002, 0}, {0.002, 0.002}, {0, 0.002}, {0, 0, 0.5}, {1, 0}} << 3;
    // 0.0101 round: beyond the shortest closed length, kept.
    QTest::newRow("a square of side 0.002525")
        << Vertices{{-1, 0}, {0, 0}, {0.002525, 0}, {0.002525, 0.002525}, {0, 0.002525}, {0, 0}, {1, 0}} << 7;
    // Short chords, but the arcs over them are long.
    QTest::newRow("a knot of half circles")
        << Vertices{{-1, 0}, {0, 0, 1}, {0.004, 0, 1}, {0, 0}, {1, 0}} << 5;
    QTest::newRow("a knot whose first chord is long") << Vertices{{-1, 0}, {0, 0}, {0.02, 0}, {0, 0}, {1, 0}} << 5;
    // The return is 9e-6 off in both coordinates, and the loop is about 0.0085 long. The start's
    // position is kept, not that of the return.
    QTest::newRow("a knot back within the position precision")
        << Vertices{{-1, 0}, {0, 0}, {0.0025, 0}, {0.0025, 0.0025}, {9e-6, -9e-6}, {1, 0}} << 3;
    // The first knot (about 0.0068) is cut, three vertices of nine; the second stays because the
    // walk has moved on from that vertex.
    QTest::newRow("two knots from one vertex")
        << Vertices{{-1, 0}, {0, 0}, {0.002, 0}, {0, 0.002}, {0, 0}, {-0.002, 0}, {0, -0.002}, {0, 0}, {1, 0}} << 6;
    QTest::newRow("NaN inside a knot") << Vertices{{-1, 0}, {0, 0}, {kNaN, 0}, {0, 0.002}, {0, 0}, {1, 0}} << 6;
}

void TestOffsetScan::knotsAsByWalking()
{
    QFETCH(Vertices, input);
    // Both kinds must give the same size, as the closing segment plays no part in removing knots.
    for (bool closed : {false, true}) {
        KBulgePolyline p = makePolyline(input, closed);
        KBulgePolyline expected = p;
        dropMicroLoopsByWalking(expected);
        dropMicroLoops(p);
        QVERIFY2(samePolyline(p, expected), qPrintable(describe(p) + " against " + describe(expected)));
        QTEST(int(p.size()), "expectedSize");
    }
}

void TestOffsetScan::randomKnotsAsByWalking()
{
    std::mt19937 rng(2012);
    int cut = 0;
    for (int round = 0; round < 20000; ++round) {
        const KBulgePolyline input = randomKnotted(rng);
        KBulgePolyline p = input, expected = input;
        dropMicroLoopsByWalking(expected);
        dropMicroLoops(p);
        QVERIFY2(samePolyline(p, expected),
                 qPrintable(QStringLiteral("round %1\n%2\n%3 against %4")
                                .arg(round)
                                .arg(describe(input), describe(p), describe(expected))));
        // Counts rounds in which something was cut, not knots, so that the agreement is not just
        // that of two passes doing nothing.
        cut += p.size() < input.size() ? 1 : 0;
    }
    QVERIFY(cut > 2000);
}

// Runs without an application object, so tests added here cannot rely on an event loop. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_APPLESS_MAIN(TestOffsetScan)
#include "test_offset_scan.moc"

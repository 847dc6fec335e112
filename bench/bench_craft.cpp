// Speed of the cut path with craft (KEdgeChain::craftCutPath).
//
//  - BigContour: one closed contour of n edges (a 10^4-edge polygon with every
//    fifth edge an arc) with a start point, lead-in and lead-out, over-cut,
//    and 100 micro-joints with re-entry leads and 100 cooling points spread
//    along it.
//  - SmallParts: 10^4 closed parts of 20 edges each, each with a lead-in,
//    lead-out, start point, two micro-joints and a cooling point. Goal: the
//    whole sheet under 100 ms.
//
// The reference in the same run is the plain contour copied into a cut path
// (KEdgeChain::toCutPath) for the same chains: "ratio" is how many times
// longer the crafted path takes than that copy.
//
//  - Compensate{Round,Square}/n: kerf compensation (0.1 mm outwards) of a
//    closed wavy polygon of n vertices (lines only), against Clipper's offset
//    of the same points with round and with mitred joins
//    (ClipperRound/ClipperMiter, same n) as the reference.
//
//  - Hopeless/<shape>/<round>: a shrink by 1000 mm of a small contour that
//    cannot take it (a star of 400 bulged sides, radius 5; an ellipse of
//    10 x 0.033 mm, axis ratio 307, as 4000 lines), which gives no edges;
//    Taken/<shape>/<round> the same contours shrunk by 1 mm (the star) and
//    0.01 mm (the ellipse), and
//    Grown/<shape>/<round> grown by 1000 mm, beside it.
//
//  - HugeArcs/<k>: square corners of one closed contour of two nearly full
//    arcs of 67 and 95 m crossing each other (about 160 000 sampled points),
//    by +0.1, -0.1, +1000 and -1000 mm (k = 0 to 3).
//
// After the run the ratios of the compensation to Clipper at each size are
// printed with the machine's load (goal: at most 1). Run interleaved:
//
//   bench_craft --benchmark_filter='Compensate|Clipper|HugeArcs' \
//       --benchmark_enable_random_interleaving=true --benchmark_repetitions=5

#include "craft/kedgechain.h"
#include "geometry/offset/kparalleloffset.h"

#include "ratioreport.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <QtMath>

#include <vector>

namespace {

KEdgeChain polygonChain(int n, double radius, double cx, double cy)
{
    KEdgeChain chain;
    chain.flags = KEdgeChain::Closed;
    std::vector<QPointF> points;
    for (int i = 0; i < n; ++i) {
        const double phi = 2 * M_PI * i / n;
        const double r = radius * (1.0 + 0.05 * std::sin(7 * phi));
        points.emplace_back(cx + r * std::cos(phi), cy + r * std::sin(phi));
    }
    for (int i = 0; i < n; ++i) {
        const QPointF a = points[size_t(i)], b = points[size_t((i + 1) % n)];
        if (i % 5 == 2 && i + 1 < n) {
            // A shallow arc through a and b.
            const QPointF m = (a + b) / 2;
            const QPointF d = b - a;
            const double half = std::hypot(d.x(), d.y()) / 2;
            const double r = half * 4;
            const double h = std::sqrt(r * r - half * half);
            const QPointF normal(d.y() / (2 * half), -d.x() / (2 * half));
            const QPointF c = m + h * normal;
            const double a0 = std::atan2(a.y() - c.y(), a.x() - c.x());
            double a1 = std::atan2(b.y() - c.y(), b.x() - c.x());
            if (a1 < a0)
                a1 += 2 * M_PI;
            KEdge arc = KEdge::makeArc(c, r, a0, a1 - a0);
            points[size_t((i + 1) % n)] = arc.endPoint();
            chain.edges.push_back(arc);
        } else {
            chain.edges.push_back(KEdge::makeLine(a, b));
        }
    }
    for (const KEdge &e : chain.edges)
        chain.length += e.length();
    return chain;
}

LeadCraftInfo lineArcLead()
{
    LeadCraftInfo l;
    l.t = 3;
    l.a = M_PI_2;
    l.ll = 2;
    l.al = 1;
    return l;
}

KCraftMap craftFor(const KEdgeChain &chain, int joints, int coolPoints)
{
    KCraftMap craft;
    const int n = int(chain.edges.size());
    StartPointCraftInfo sp;
    sp.idx = n / 3;
    sp.p = 0.5;
    setCraftStartPoint(craft, sp);
    setCraftLeadIn(craft, lineArcLead());
    setCraftLeadOut(craft, lineArcLead());
    OverCutCraftInfo oc;
    oc.l = 1.0;
    setCraftOverCut(craft, oc);
    setCraftMicroJoint(craft, MicroJointCraftInfo());
    setCraftCoolPoint(craft, true);
    EdgeMicroJoint j;
    j.l = 0.3;
    j.ld.t = 1;
    j.ld.a = M_PI_2;
    j.ld.ll = 1;
    for (int k = 0; k < joints; ++k)
        addCraftMicroJoint(craft, (k * n) / joints + 1, 0.4, j);
    for (int k = 0; k < coolPoints; ++k)
        addCraftCoolPoint(craft, (k * n) / coolPoints + 2, 0.6);
    return craft;
}

void BigContour(benchmark::State &state)
{
    const KEdgeChain chain = polygonChain(int(state.range(0)), 1000, 0, 0);
    const KCraftMap craft = craftFor(chain, 100, 100);
    size_t edges = 0;
    for (auto _ : state) {
        KCraftMap work = craft;
        const KCutPath path = chain.craftCutPath(work);
        edges = size_t(path.size());
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = double(edges);
}

void BigContourPlainCopy(benchmark::State &state)
{
    const KEdgeChain chain = polygonChain(int(state.range(0)), 1000, 0, 0);
    for (auto _ : state) {
        const KCutPath path = chain.toCutPath();
        benchmark::DoNotOptimize(path.size());
    }
}

struct Sheet
{
    std::vector<KEdgeChain> chains;
    std::vector<KCraftMap> crafts;
};

const Sheet &sheet()
{
    static const Sheet s = [] {
        Sheet made;
        for (int i = 0; i < 10000; ++i) {
            made.chains.push_back(polygonChain(20, 8, (i % 100) * 20.0, (i / 100) * 20.0));
            made.crafts.push_back(craftFor(made.chains.back(), 2, 1));
        }
        return made;
    }();
    return s;
}

void SmallParts(benchmark::State &state)
{
    const Sheet &s = sheet();
    size_t edges = 0;
    for (auto _ : state) {
        edges = 0;
        for (size_t i = 0; i < s.chains.size(); ++i) {
            KCraftMap work = s.crafts[i];
            edges += size_t(s.chains[i].craftCutPath(work).size());
        }
        benchmark::DoNotOptimize(edges);
    }
    state.counters["parts"] = double(s.chains.size());
    state.counters["edges"] = double(edges);
}

void SmallPartsPlainCopy(benchmark::State &state)
{
    const Sheet &s = sheet();
    for (auto _ : state) {
        size_t edges = 0;
        for (const KEdgeChain &c : s.chains)
            edges += size_t(c.toCutPath().size());
        benchmark::DoNotOptimize(edges);
    }
}

KEdgeChain wavyPolygon(int n)
{
    KEdgeChain chain;
    chain.flags = KEdgeChain::Closed;
    std::vector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double phi = 2 * M_PI * i / n;
        const double r = 500.0 * (1.0 + 0.02 * std::sin(40 * phi));
        pts.emplace_back(r * std::cos(phi), r * std::sin(phi));
    }
    for (int i = 0; i < n; ++i)
        chain.edges.push_back(KEdge::makeLine(pts[size_t(i)], pts[size_t((i + 1) % n)]));
    return chain;
}

void compensate(benchmark::State &state, bool round)
{
    const KEdgeChain chain = wavyPolygon(int(state.range(0)));
    CompensateCraftInfo cs;
    cs.l = 0.1;
    cs.r = round;
    size_t edges = 0;
    for (auto _ : state) {
        edges = chain.compensated(cs, 0.001).size();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = double(edges);
}

void CompensateRound(benchmark::State &state)
{
    compensate(state, true);
}

void CompensateSquare(benchmark::State &state)
{
    compensate(state, false);
}

void clipper(benchmark::State &state, ClipperLib::JoinType join)
{
    const KEdgeChain chain = wavyPolygon(int(state.range(0)));
    ClipperLib::Path path;
    for (const KEdge &e : chain.edges)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(e.x1() * 1e6)),
                                            ClipperLib::cInt(std::llround(e.y1() * 1e6))));
    size_t points = 0;
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset(500.0, 0.001 * 1e6);
        offset.AddPath(path, join, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, 0.1 * 1e6);
        points = out.empty() ? 0 : out.front().size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["edges"] = double(points);
}

void ClipperRound(benchmark::State &state)
{
    clipper(state, ClipperLib::jtRound);
}

void ClipperMiter(benchmark::State &state)
{
    clipper(state, ClipperLib::jtMiter);
}

} // namespace

KEdgeChain hostileContour(int shape)
{
    KEdgeChain chain;
    chain.flags = KEdgeChain::Closed;
    if (shape == 0) {
        KBulgePolyline p(true);
        for (int i = 0; i < 400; ++i) {
            const double phi = 2 * M_PI * i / 400;
            const double r = i % 2 ? 4.0 : 5.0;
            p.addVertex(r * std::cos(phi), r * std::sin(phi), i % 2 ? 0.4 : -0.3);
        }
        chain.edges = bulgePolylineToEdges(p);
    } else {
        const int n = 4000;
        std::vector<QPointF> pts;
        for (int i = 0; i < n; ++i) {
            const double phi = 2 * M_PI * i / n;
            pts.emplace_back(10 * std::cos(phi), 10.0 / 307 * std::sin(phi));
        }
        for (int i = 0; i < n; ++i)
            chain.edges.push_back(KEdge::makeLine(pts[size_t(i)], pts[size_t((i + 1) % n)]));
    }
    return chain;
}

void offsetBy(benchmark::State &state, double l)
{
    const KEdgeChain chain = hostileContour(int(state.range(0)));
    CompensateCraftInfo cs;
    cs.l = l;
    cs.r = state.range(1) != 0;
    size_t edges = 0;
    for (auto _ : state) {
        edges = chain.compensated(cs, 0.001).size();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = double(edges);
}

void Hopeless(benchmark::State &state)
{
    offsetBy(state, -1000.0);
}

void Taken(benchmark::State &state)
{
    offsetBy(state, state.range(0) == 0 ? -1.0 : -0.01);
}

void Grown(benchmark::State &state)
{
    offsetBy(state, 1000.0);
}

void HugeArcs(benchmark::State &state)
{
    KBulgePolyline p(true);
    p.addVertex(1, -453.5331037, 318.9665289);
    p.addVertex(256.6441314, 342.8706065, 0);
    p.addVertex(367.9802199, 324.1419529, -442.9642328);
    KEdgeChain chain;
    chain.flags = KEdgeChain::Closed | KEdgeChain::Clockwise;
    chain.edges = bulgePolylineToEdges(p);
    static const double distances[] = {0.1, -0.1, 1000.0, -1000.0};
    CompensateCraftInfo cs;
    cs.l = distances[state.range(0)];
    cs.r = false;
    size_t edges = 0;
    for (auto _ : state) {
        edges = chain.compensated(cs, 0.001).size();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = double(edges);
}

BENCHMARK(HugeArcs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Hopeless)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Taken)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Grown)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(CompensateRound)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClipperRound)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompensateSquare)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClipperMiter)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BigContour)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BigContourPlainCopy)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallParts)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallPartsPlainCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nKerf compensation against Clipper's offset of the same points, machine load %.1f:\n",
                RatioReporter::load());
    for (int n = 10; n <= 100000; n *= 10) {
        reporter.printRatio("CompensateRound/" + std::to_string(n), "ClipperRound/" + std::to_string(n), 1.0);
        reporter.printRatio("CompensateSquare/" + std::to_string(n), "ClipperMiter/" + std::to_string(n), 1.0);
    }
    benchmark::Shutdown();
    return 0;
}

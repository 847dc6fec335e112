// Nesting geometry, a timed driver:
//  - outer no-fit polygon per pair of concave parts of 10, 100 and 1000
//    vertices with each engine: the exact sum and the sampled integer sum
//    (the reference), reported with the ratio exact : sampled;
//  - the tight outline of contours of 300, 3000 and 30 000 edges, against the
//    plain pull-back that scans every point at every vertex move (the
//    reference; skipped above the given edge count, default 3000);
//  - the cache hit ratio of a 100-part job: five shapes, twenty copies
//    each at quarter turns, paired into groups, measured for their pitch and
//    laid one after another against every part already laid.
//
// Run: bench_nestgeo [largest edge count for the plain pull-back, default 3000]
//                    [sections: any of n (no-fit polygons), t (tight outline),
//                     c (cache), default ntc]

#include "nest/knestgeometry.h"
#include "nest/knestnfp.h"
#include "nest/knestnfpcache.h"
#include "nest/knestpart.h"
#include "nest/knesttightoutline_p.h"

#include "entity/kentitypolyline.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace KNest;

namespace {

KCutPath ring(const QVector<QPointF>& pts)
{
    KCutPath c;
    for (int i = 0; i < pts.size(); ++i)
        c.append(KEdge::makeLine(pts[i], pts[(i + 1) % pts.size()]));
    return c;
}

// A concave star-like outline of n vertices, counter-clockwise.
QVector<QPointF> star(int n, double radius, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.55, 1.0);
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = (i % 2) ? radius * u(rng) : radius;
        pts.append(QPointF(r * std::cos(a), r * std::sin(a)));
    }
    return pts;
}

KEntityHandle closedPolyline(const QVector<QPointF>& pts)
{
    QList<KBulgeVertex> v;
    for (const QPointF& p : pts)
        v.append(KBulgeVertex(p.x(), p.y(), 0));
    v.append(v.first());
    return KEntityHandle(new KEntityPolyline(v));
}

template <typename F>
double timePerCall(F f, double minimumMs)
{
    QElapsedTimer t;
    t.start();
    int calls = 0;
    do {
        f();
        ++calls;
    } while (t.nsecsElapsed() < minimumMs * 1e6);
    return double(t.nsecsElapsed()) / 1e6 / calls;
}

// A part outline of n vertices with five shallow pockets and a rough edge,
// the kind a drawing's sampled curves give.
QVector<QPointF> lobed(int n, double radius, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(-0.01, 0.01);
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius * (1 + 0.25 * std::sin(5 * a) + u(rng));
        pts.append(QPointF(r * std::cos(a), r * std::sin(a)));
    }
    return pts;
}

void outerNfpTimes()
{
    std::printf("Outer no-fit polygon per pair (parts with five pockets)\n");
    std::printf("%10s %14s %14s %10s\n", "vertices", "exact ms", "sampled ms", "ratio");
    std::mt19937 rng(1);
    for (int n : {10, 100, 1000}) {
        KNestOutline a(ring(lobed(n, 50, rng)), {});
        KNestOutline b(ring(lobed(n, 30, rng)), {});
        a.orient();
        b.orient();
        const KNestShapeBlock block{a.outer, {}};
        const double exact = timePerCall([&] { outerNfp(a, b); }, n >= 1000 ? 0 : 500);
        std::printf("%10d %14.3f", n, exact);
        const double sampled = timePerCall([&] { nfpOuterLoop(block, b.outer); }, n >= 1000 ? 0 : 500);
        std::printf(" %14.3f %10.4f\n", sampled, exact / sampled);
    }
}

void tightOutlineTimes(int plainLimit)
{
    std::printf("\nTight outline (outer contour, step factor 1)\n");
    std::printf("%10s %10s %14s %14s %10s\n", "edges", "result", "pruned ms", "plain ms", "ratio");
    std::mt19937 rng(2);
    for (int n : {300, 3000, 30000}) {
        std::uniform_real_distribution<double> noise(-0.2, 0.2);
        QVector<QPointF> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = 200 * (1 + 0.2 * std::sin(7 * a)) + noise(rng);
            pts.append(QPointF(r * std::cos(a), r * std::sin(a)));
        }
        const KCutPath c = ring(pts);
        QList<KCutPath> out;
        const double pruned = timePerCall([&] { out = tightOutlineScan(c, false, 1.0, false); }, 300);
        if (n <= plainLimit) {
            const double plain = timePerCall([&] { tightOutlineScan(c, false, 1.0, true); }, 300);
            std::printf("%10d %10d %14.2f %14.2f %10.2f\n", n, out.first().size(), pruned, plain, plain / pruned);
        } else {
            std::printf("%10d %10d %14.2f %14s %10s\n", n, out.first().size(), pruned, "-", "-");
        }
    }
}

void cacheHitRatio()
{
    KNestNfpCache& cache = KNestNfpCache::instance();
    cache.clear();
    std::mt19937 rng(3);
    QList<KNestItem> shapes;
    for (int s = 0; s < 5; ++s) {
        const KNestItem p = KNestPartBasic::create(QStringLiteral("P%1").arg(s), closedPolyline(star(8 + 2 * s, 20 + 3 * s, rng)),
                                                   {}, 1.0, false);
        shapes.append(p);
    }
    QList<KNestItem> parts;
    for (int i = 0; i < 100; ++i) {
        const KNestItem p = shapes[i % 5];
        parts.append(p->rotated(p->center(), 90.0 * ((i / 5) % 4)));
    }
    QElapsedTimer t;
    t.start();
    for (const KNestItem& s : shapes) {
        KNestPartGroup g(s, 2);
        s->selfPitch(QVector2D(1, 0));
    }
    QList<KNestItem> laid;
    for (int i = 0; i < parts.size(); ++i) {
        const KNestItem p = parts[i]->translated(QPointF(60.0 * (i % 10), 60.0 * (i / 10)));
        for (const KNestItem& q : laid)
            cache.outerNfp(q, p);
        laid.append(p);
    }
    const KNestNfpCache::Statistics st = cache.statistics();
    std::printf("\nCache of a 100-part job (5 shapes x 20 copies at quarter turns, %.0f ms)\n", double(t.elapsed()));
    std::printf("lookups %lld, hits %lld, rotation twins %lld, computed %lld: hit ratio %.4f\n", (long long)st.lookups,
                (long long)st.hits, (long long)st.twins, (long long)st.computed,
                st.lookups ? double(st.hits) / double(st.lookups) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int plainLimit = argc > 1 ? std::atoi(argv[1]) : 3000;
    const QString sections = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("ntc");
    if (sections.contains(QLatin1Char('n')))
        outerNfpTimes();
    if (sections.contains(QLatin1Char('t')))
        tightOutlineTimes(plainLimit);
    if (sections.contains(QLatin1Char('c')))
        cacheHitRatio();
    return 0;
}

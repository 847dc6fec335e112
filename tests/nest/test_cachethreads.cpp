// The shared no-fit-polygon cache used from several threads at once.

#include "nesttesthelpers.h"

#include "nest/knestgeometry.h"
#include "nest/knestnfp.h"
#include "nest/knestnfpcache.h"
#include "nest/knestpart.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace KNest;
using namespace NestTest;

class TestCacheThreads : public QObject
{
    Q_OBJECT

private slots:
    void concurrentLookupsAgree();
};

// Four stars at four quarter turns make 16 items and 256 ordered pairs. Eight threads look up each
// pair in three rounds, 6144 lookups in all, and only count mismatches; the check itself waits
// until they have ended.
void TestCacheThreads::concurrentLookupsAgree()
{
    KNestNfpCache& cache = KNestNfpCache::instance();
    cache.clear();
    std::mt19937 rng(9);
    QList<KNestItem> items;
    for (int i = 0; i < 4; ++i) {
        const KNestItem p = KNestPartBasic::create(QStringLiteral("T%1").arg(i), closedPolyline(starShape(rng, 5 + i, 10)),
                                                   {}, 0.5, false);
        QVERIFY(p);
        for (int k = 0; k < 4; ++k)
            items.append(p->rotated(p->center(), 90.0 * k));
    }
    // Serial answers first, from a cache of their own run.
    QList<NfpEntry> expected;
    // The loop order fixes the index: pair (a, b) lies at 16 * a + b, and the threads count n the
    // same way.
    for (const KNestItem& a : items)
        for (const KNestItem& b : items)
            expected.append(outerNfp(a->outline(), b->outline()));
    cache.clear();

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                int n = 0;
                for (const KNestItem& a : items) {
                    for (const KNestItem& b : items) {
                        // The shift differs by thread and round, for example (300, 100) for thread
                        // 3 in round 2, and the answer is moved back by it.
                        const KNestItem moved = a->translated(QPointF(t * 100.0, round * 50.0));
                        const NfpEntry got = cache.outerNfp(moved, b).translated(-QPointF(t * 100.0, round * 50.0));
                        if (std::fabs(polygonArea(got.polygon) - polygonArea(expected[n].polygon))
                            > 1e-3 * polygonArea(expected[n].polygon) + 1e-6)
                            ++mismatches;
                        ++n;
                    }
                }
                if (t == 0 && round == 1)
                    cache.clear(); // a run starting meanwhile: the others go on computing
            }
        });
    }
    // The threads hold references to locals of this method, so they must end before it returns.
    for (std::thread& th : threads)
        th.join();
    QCOMPARE(mismatches.load(), 0);
    const KNestNfpCache::Statistics st = cache.statistics();
    QVERIFY(st.lookups > 0);
}

QTEST_MAIN(TestCacheThreads)
#include "test_cachethreads.moc"

// The node pool of the cut paths' edge lists: what an edge of a path costs
// on the heap, nodes moved between paths, paths made on one thread and
// freed on another, and slots of ending threads taken again.

#include "kcutpath.h"
#include "kedgenodepool.h"

#include <QtTest>

#include "geometry_test_support.h"

#include <malloc.h>

#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using geomtest::line;

// Heap bytes held by live blocks: the allocator's in-use and mapped bytes,
// less the pool's free slots.
qint64 heapHeld()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd) - qint64(KEdgeNodePool::figures().idleBytes());
}

// With no path alive and every other thread ended, whether every slot ever
// handed out is back in the pool (none kept by a thread that ended).
bool allSlotsFree()
{
    const KEdgeNodePool::Figures f = KEdgeNodePool::figures();
    return f.sharedFree + f.threadFree == f.carved;
}

QString slotFigures()
{
    const KEdgeNodePool::Figures f = KEdgeNodePool::figures();
    return QStringLiteral("carved %1, shared free %2, this thread free %3")
        .arg(f.carved)
        .arg(f.sharedFree)
        .arg(f.threadFree);
}

// A path of n unit lines along x starting at x0 (edge i from x0 + i).
KCutPath run(int n, double x0 = 0.0)
{
    KCutPath path;
    for (int i = 0; i < n; ++i)
        path.append(line(x0 + i, 0, x0 + i + 1, 0));
    return path;
}

// Whether path is run(n, x0), edge for edge.
bool isRun(const KCutPath& path, int n, double x0 = 0.0)
{
    if (path.size() != n)
        return false;
    int i = 0;
    for (const KEdge& e : path) {
        if (e != line(x0 + i, 0, x0 + i + 1, 0))
            return false;
        ++i;
    }
    return true;
}

} // namespace

class TestEdgeNodePool : public QObject
{
    Q_OBJECT

private slots:
    void bytesPerEdge_data();
    void bytesPerEdge();
    void nodesMoveBetweenPaths();
    void pathsCrossThreads_data();
    void pathsCrossThreads();
    void concurrentPaths();
    void pathsOutlivingTheThreadsList();
    void requestsBeyondASlot();
};

// An edge of a path holds its 64-byte node and nothing more (the general
// heap would take 80 bytes for it), whether the slots are new or reused.
void TestEdgeNodePool::bytesPerEdge_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<bool>("reused");
    QTest::newRow("10^4 new") << 10000 << false;
    QTest::newRow("10^5 new") << 100000 << false;
    QTest::newRow("10^5 reused") << 100000 << true;
}

void TestEdgeNodePool::bytesPerEdge()
{
    QFETCH(int, edges);
    QFETCH(bool, reused);
    if (reused)
        run(edges); // made and freed: its slots wait in the pool
    const qint64 before = heapHeld();
    const KCutPath path = run(edges);
    const double perEdge = double(heapHeld() - before) / edges;
    QVERIFY(isRun(path, edges));
    QVERIFY2(perEdge <= 64.5, qPrintable(QString::number(perEdge)));
    QVERIFY2(perEdge >= 63.5, qPrintable(QString::number(perEdge)));
}

// Splice, swap and move hand nodes over as they are: iterators and the
// positions taken on them stay valid once the source is gone.
void TestEdgeNodePool::nodesMoveBetweenPaths()
{
    KCutPath target = run(3, 100);
    KCutPathPosition kept;
    {
        KCutPath source = run(5);
        kept = source.nearestPosition(QPointF(2.5, 1));
        QVERIFY(kept.found);
        QCOMPARE(kept.edgeIndex, 2);
        auto first = source.edges().begin();
        auto last = std::next(first, 4);
        target.edges().splice(target.edges().begin(), source.edges(), first, last);
        QCOMPARE(source.size(), 1);
    }
    QCOMPARE(target.size(), 7);
    QCOMPARE(*kept.edgeIt, line(2, 0, 3, 0));
    QCOMPARE(*std::next(target.cbegin(), 2), line(2, 0, 3, 0));

    KCutPath other = run(2, 50);
    std::swap(target.edges(), other.edges());
    QVERIFY(isRun(target, 2, 50));
    QCOMPARE(other.size(), 7);
    QCOMPARE(*kept.edgeIt, line(2, 0, 3, 0));

    KCutPath moved(std::move(other));
    QCOMPARE(moved.size(), 7);
    QCOMPARE(*kept.edgeIt, line(2, 0, 3, 0));
    moved.edges().erase(kept.edgeIt);
    QCOMPARE(moved.size(), 6);
}

// Paths made on one thread and freed on another, and threads that end
// holding free slots: every path reads back what was put in, and once the
// paths are gone and the threads ended every slot is back in the pool for
// any thread to take (none lost with an ended thread).
void TestEdgeNodePool::pathsCrossThreads_data()
{
    QTest::addColumn<bool>("madeOnWorker");
    QTest::addColumn<bool>("freedOnWorker");
    QTest::newRow("made on workers, freed here") << true << false;
    QTest::newRow("made here, freed on workers") << false << true;
    QTest::newRow("made and freed on workers") << true << true;
}

void TestEdgeNodePool::pathsCrossThreads()
{
    QFETCH(bool, madeOnWorker);
    QFETCH(bool, freedOnWorker);
    constexpr int threads = 4;
    constexpr int pathsPerThread = 50;
    constexpr int edgesPerPath = 100;

    auto oneRound = [&]() {
        std::vector<std::vector<KCutPath>> paths(threads);
        auto make = [&](int t) {
            for (int i = 0; i < pathsPerThread; ++i)
                paths[t].push_back(run(edgesPerPath, t * 1000.0 + i));
        };
        auto check = [&](int t, std::atomic<int>& bad) {
            for (int i = 0; i < pathsPerThread; ++i)
                if (!isRun(paths[t][i], edgesPerPath, t * 1000.0 + i))
                    ++bad;
        };
        std::atomic<int> bad{0};
        if (madeOnWorker) {
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back(make, t);
            for (std::thread& w : workers)
                w.join();
        } else {
            for (int t = 0; t < threads; ++t)
                make(t);
        }
        if (freedOnWorker) {
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&, t]() {
                    check(t, bad);
                    paths[t].clear();
                });
            for (std::thread& w : workers)
                w.join();
        } else {
            for (int t = 0; t < threads; ++t) {
                check(t, bad);
                paths[t].clear();
            }
        }
        return bad.load();
    };

    for (int round = 0; round < 5; ++round) {
        QCOMPARE(oneRound(), 0);
        QVERIFY2(allSlotsFree(), qPrintable(slotFigures()));
    }
}

// Threads taking and giving slots at the same time, each path checked.
void TestEdgeNodePool::concurrentPaths()
{
    std::atomic<int> bad{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t)
        workers.emplace_back([t, &bad]() {
            for (int round = 0; round < 200; ++round) {
                std::vector<KCutPath> kept;
                for (int i = 0; i < 10; ++i)
                    kept.push_back(run(1 + (round * 7 + i) % 300, t * 100.0 + i));
                KCutPath joined;
                for (KCutPath& p : kept)
                    joined.edges().splice(joined.edges().end(), p.edges());
                int expected = 0;
                for (int i = 0; i < 10; ++i)
                    expected += 1 + (round * 7 + i) % 300;
                if (joined.size() != expected || !kept.front().isEmpty())
                    ++bad;
            }
        });
    for (std::thread& w : workers)
        w.join();
    QCOMPARE(bad.load(), 0);
    QVERIFY2(allSlotsFree(), qPrintable(slotFigures()));
}

// A thread's own objects that outlive its free-slot list (made before the
// thread's first path, so destroyed after the list is handed back) still
// make and free paths at the thread's end: the slots go straight to the
// shared store, none is lost.
namespace {
struct EndOfThreadPaths
{
    KCutPath kept;
    std::atomic<int>* bad = nullptr;
    ~EndOfThreadPaths()
    {
        const KCutPath copy = kept; // taken after the thread's list is gone
        if (bad && !isRun(copy, 300, 7))
            ++*bad;
    }
};
thread_local EndOfThreadPaths endOfThreadPaths;
} // namespace

void TestEdgeNodePool::pathsOutlivingTheThreadsList()
{
    std::atomic<int> bad{0};
    std::thread worker([&bad]() {
        EndOfThreadPaths& paths = endOfThreadPaths; // constructed first
        paths.bad = &bad;
        paths.kept = run(300, 7);
        const KCutPath scratch = run(1000);
        if (!isRun(scratch, 1000))
            ++bad;
    });
    worker.join();
    QCOMPARE(bad.load(), 0);
    QVERIFY2(allSlotsFree(), qPrintable(slotFigures()));
}

// Several objects at once, objects larger than a slot and a null slot go
// past the pool; nothing of them reaches it.
void TestEdgeNodePool::requestsBeyondASlot()
{
    struct Large
    {
        char bytes[KEdgeNodePool::SlotSize + 8];
    };
    const KEdgeNodePool::Figures before = KEdgeNodePool::figures();
    KEdgeNodeAllocator<KEdge> edges;
    KEdge* three = edges.allocate(3);
    QVERIFY(three);
    edges.deallocate(three, 3);
    KEdgeNodeAllocator<Large> large;
    Large* one = large.allocate(1);
    QVERIFY(one);
    large.deallocate(one, 1);
    KEdgeNodePool::give(nullptr);
    const KEdgeNodePool::Figures after = KEdgeNodePool::figures();
    QCOMPARE(after.sharedFree + after.threadFree + after.uncarved,
             before.sharedFree + before.threadFree + before.uncarved);
    QCOMPARE(after.blocks, before.blocks);
    QVERIFY(KEdgeNodeAllocator<KEdge>() == KEdgeNodeAllocator<Large>());
}

QTEST_APPLESS_MAIN(TestEdgeNodePool)
#include "test_edgenodepool.moc"

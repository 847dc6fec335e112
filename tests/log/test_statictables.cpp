/*
 * Checks the start values of the shared tables, flags, aliases and files in VxStatic, then the
 * behaviour of KAutoResetEvent, which the two gantry events there rely on. The event is first
 * driven by scripts on one thread, then by several threads that wait, stop and time out. The
 * threaded tests use waiterCount() to be sure a thread is already waiting before they set the
 * event or ask it to stop. The last test takes the shared gantry events themselves and has to
 * leave them set, as it found them.
 */
#include "log/kautoresetevent.h"
#include "log/kstatictables.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace VxStatic;

class TestStaticTables : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in declaration order; a slot ending in _data is no test but fills the
    // rows for the test of the same name.
    void layerColors_data();
    void layerColors();
    void layerFlagsAtStart();
    void nearestLayerColourPrefersLowerLayer();
    void craftKeySets();
    void sharedValuesAtStart();
    void curveColours();

    void eventSingleThread_data();
    void eventSingleThread();
    void eventReleasesOneWaiterPerSet();
    void eventServesWaitersInArrivalOrder();
    void eventWaitSeesStop();
    void eventStopDoesNotLoseARelease();
    void eventTimeOut();
    void gantryEventsKeepTwoRunsOfOneGantryApart();
};

void TestStaticTables::layerColors_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("rgb");
    const char *expected[] = {"#ff0000", "#00ff00", "#ffcc80", "#3f51b5", "#03a9f4", "#009688", "#8bc34a",
                              "#ffeb3b", "#ff9800", "#795548", "#607d8b", "#ef9a9a", "#ce93d8", "#9fa8da",
                              "#81d4fa", "#80cbc4", "#c5e1a5", "#fff59d", "#ffcc80", "#bcaaa4"};
    // Rows 2 and 18 expect the same colour, #ffcc80, which the look-up test further down depends
    // on.
    for (int i = 0; i < 20; ++i)
        QTest::addRow("layer %d", i) << i << QString::fromLatin1(expected[i]);
}

void TestStaticTables::layerColors()
{
    QFETCH(int, layer);
    QFETCH(QString, rgb);
    QCOMPARE(VxStatic::layerColors.size(), layerCount);
    // name() gives only #rrggbb, so a wrong alpha would pass here; the next line checks it
    // separately.
    QCOMPARE(VxStatic::layerColors.at(layer).name(), rgb);
    QCOMPARE(VxStatic::layerColors.at(layer).alpha(), 255);
}

void TestStaticTables::layerFlagsAtStart()
{
    // The sizes are checked first because an empty table would also pass the two contains() checks
    // below.
    QCOMPARE(layerFrozen.size(), 20);
    QCOMPARE(layerVisible.size(), 20);
    QVERIFY(!layerFrozen.contains(true));
    QVERIFY(!layerVisible.contains(false));
}

void TestStaticTables::nearestLayerColourPrefersLowerLayer()
{
    // The first exact match in table order is layer 2, never 18.
    QCOMPARE(VxStatic::layerColors.indexOf(QColor(0xFF, 0xCC, 0x80)), 2);
    QCOMPARE(VxStatic::layerColors.lastIndexOf(QColor(0xFF, 0xCC, 0x80)), 18);
}

void TestStaticTables::craftKeySets()
{
    // Both sets are compared as lists, so the order of the keys counts as well as their presence.
    QCOMPARE(craftKeys, QStringList({"sp", "li", "lo", "cs", "rc", "oc", "edgeInfo", "mj", "co", "invLead",
                                     "pclead", "breakup"}));
    QCOMPARE(copiedCraftKeys, QStringList({"li", "lo", "lp", "rc", "mj", "cs", "co", "fi", "mjli", "sp",
                                           "invLead", "oc", "mmj", "usrExt", "mc", "autoLiCo", "breakup"}));
    // "breakup" survives both copies; "edgeInfo" only the craft-item copy.
    QVERIFY(craftKeys.contains("breakup") && copiedCraftKeys.contains("breakup"));
    QVERIFY(craftKeys.contains("edgeInfo") && !copiedCraftKeys.contains("edgeInfo"));
}

void TestStaticTables::sharedValuesAtStart()
{
    QCOMPARE(bufferCoordinateMarker, QStringLiteral("ry"));
    QVERIFY(plannedPathPoints.isEmpty());
    // Comparing addresses shows that two names mean one object, which equal contents would not.
    // Whoever locks or changes it under one name therefore does so under the other too.
    QCOMPARE(&laserSwitchPoints, &plannedPathPoints);
    QCOMPARE(&cutUnitComputeLock, &cutQueueMutex);
    QCOMPARE(&x1ZoneEvent, &gantryX1Ready);
    QCOMPARE(&x2ZoneEvent, &gantryX2Ready);
    QVERIFY(sameShapeHull.isEmpty());
    QVERIFY(!jobExtendsReader);
    QVERIFY(!jobExtendsWriter);
    QCOMPARE(qmlWarningFile.fileName(), QStringLiteral("qmlWaring.txt"));
    QCOMPARE(cmdLogFile.fileName(), QStringLiteral("cmdLogFile.txt"));
    QVERIFY(!cmdLogFile.isOpen());
}

void TestStaticTables::curveColours()
{
    QCOMPARE(curveBackgroundColor, QColor(Qt::white));
    QCOMPARE(curveAxisColor, QColor(Qt::gray));
    QCOMPARE(curveGridColor, QColor(Qt::gray));
    QCOMPARE(curvePowerColor, QColor(Qt::blue));
    QCOMPARE(curveFrequencyColor, QColor(Qt::red));
    QCOMPARE(curveSelectedPointColor, QColor(Qt::blue));
}

// A script of operations on one event from one thread: 's' set, 'r' reset,
// 'w' wait with time-out 0 expecting success, 'x' the same expecting failure.
void TestStaticTables::eventSingleThread_data()
{
    QTest::addColumn<bool>("initially");
    QTest::addColumn<QString>("script");
    QTest::newRow("initially set: one take") << true << "wx";
    QTest::newRow("initially reset") << false << "x";
    // The event holds one pending release, not a count: after two sets the first wait succeeds and
    // the second fails.
    QTest::newRow("set twice is one release") << false << "sswx";
    QTest::newRow("reset clears a pending set") << true << "rx";
    QTest::newRow("set after take") << true << "wxswx";
    QTest::newRow("reset of a reset event") << false << "rxswx";
}

void TestStaticTables::eventSingleThread()
{
    QFETCH(bool, initially);
    QFETCH(QString, script);
    KAutoResetEvent event(initially);
    for (int i = 0; i < script.size(); ++i) {
        const QChar op = script.at(i);
        if (op == 's')
            event.set();
        else if (op == 'r')
            event.reset();
        else if (op == 'w')
            QVERIFY2(event.wait(0), qPrintable(QString("step %1").arg(i)));
        else if (op == 'x')
            QVERIFY2(!event.wait(0), qPrintable(QString("step %1").arg(i)));
    }
}

void TestStaticTables::eventReleasesOneWaiterPerSet()
{
    KAutoResetEvent event(false);
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // A time-out is not counted, so passed grows only when a wait really took a release.
            if (event.wait(20000))
                ++passed;
        });
    // All four must be waiting before the first set, otherwise the check that nobody else got
    // through would prove little.
    QTRY_COMPARE(event.waiterCount(), 4);
    for (int released = 1; released <= 4; ++released) {
        event.set();
        QTRY_COMPARE(passed.load(), released);
        // The count has already reached its target; the pause gives a second, wrongly released
        // thread time to show up.
        QTest::qWait(30);
        QCOMPARE(passed.load(), released); // nobody else slipped through
    }
    for (auto &t : threads)
        t.join();
    QVERIFY(!event.isSet());
}

void TestStaticTables::eventServesWaitersInArrivalOrder()
{
    KAutoResetEvent event(false);
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 5; ++i) {
        threads.emplace_back([&, i] {
            event.wait();
            std::lock_guard<std::mutex> lock(orderLock);
            order.push_back(i);
        });
        QTRY_COMPARE(event.waiterCount(), i + 1); // arrival order is fixed
    }
    // The next set comes only after the last released thread has recorded itself, so the list
    // shows the order of release and not a race for orderLock.
    for (int i = 0; i < 5; ++i) {
        event.set();
        QTRY_COMPARE(int(order.size()), i + 1);
    }
    for (auto &t : threads)
        t.join();
    QCOMPARE(order, std::vector<int>({0, 1, 2, 3, 4}));
}

void TestStaticTables::eventWaitSeesStop()
{
    KAutoResetEvent event(false);
    std::atomic<bool> stop{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = event.waitOrStop([&] { return stop.load(); }); });
    QTRY_COMPARE(event.waiterCount(), 1);
    QTest::qWait(30);
    // Still -1, the value no wait has written yet, so the waiter is blocked and has not returned
    // early.
    QCOMPARE(result.load(), -1);
    // Only the flag changes and the event is not touched, so the wait has to notice the stop by
    // calling the predicate itself.
    stop = true;
    QTRY_COMPARE(result.load(), int(KAutoResetEvent::Stopped));
    waiter.join();
    QCOMPARE(event.waiterCount(), 0);
    // The stopped waiter took nothing: the next set is still there for someone.
    event.set();
    QVERIFY(event.wait(0));

    // A stop that is already requested returns at once when the event is reset...
    QCOMPARE(event.waitOrStop([] { return true; }), KAutoResetEvent::Stopped);
    // ...but a set event is taken even then.
    event.set();
    // Signalled, although the predicate says stop: a pending release goes before a stop request.
    QCOMPARE(event.waitOrStop([] { return true; }), KAutoResetEvent::Signalled);
    QVERIFY(!event.isSet());
}

void TestStaticTables::eventStopDoesNotLoseARelease()
{
    // Many rounds of a set racing a stop: every set is either taken by the
    // stopping waiter (Signalled) or still pending afterwards.
    for (int round = 0; round < 200; ++round) {
        KAutoResetEvent event(false);
        std::atomic<bool> stop{false};
        // Starts as TimedOut so that a round without a real answer fails below. It needs no
        // atomic, because it is read only after the waiter is joined.
        KAutoResetEvent::WaitResult r = KAutoResetEvent::TimedOut;
        std::thread waiter([&] { r = event.waitOrStop([&] { return stop.load(); }, 5000, 1); });
        // The race starts only once the waiter is queued, so both the set and the stop meet a
        // thread that is really waiting.
        while (event.waiterCount() != 1)
            std::this_thread::yield();
        std::thread setter([&] { event.set(); });
        stop = true;
        setter.join();
        waiter.join();
        if (r == KAutoResetEvent::Signalled)
            QVERIFY(!event.isSet());
        else
            QVERIFY2(r == KAutoResetEvent::Stopped && event.isSet(), qPrintable(QString::number(round)));
    }
}

void TestStaticTables::eventTimeOut()
{
    KAutoResetEvent event(false);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!event.wait(50));
    // The limit is 5 ms below the time-out to allow for coarse timers. There is no upper limit, so
    // a slow machine does not fail the test.
    QVERIFY(clock.elapsed() >= 45);
    QCOMPARE(event.waitOrStop([] { return false; }, 40), KAutoResetEvent::TimedOut);
    // A waiter that timed out must leave the queue, or a later set could be spent on it.
    QCOMPARE(event.waiterCount(), 0);
}

void TestStaticTables::gantryEventsKeepTwoRunsOfOneGantryApart()
{
    // Two runs on X1 and one on X2 start together: the X1 runs follow each
    // other, the X2 run overlaps them. Each run gives its event back.
    std::atomic<int> runningOnX1{0}, maxOnX1{0}, overlapX2{0};
    std::atomic<bool> x1Busy{false};
    auto runX1 = [&] {
        // Nothing sets the event beforehand and this wait has no time-out, so the test needs both
        // gantry events to be set when it starts.
        gantryX1Ready.wait();
        const int now = ++runningOnX1;
        int seen = maxOnX1.load();
        // Raises the maximum without a lock. If another thread changed it first, the exchange
        // fails and reloads seen: with now 2 and seen 1 it tries again until 2 is stored or a
        // larger value is found.
        while (now > seen && !maxOnX1.compare_exchange_weak(seen, now)) {
        }
        x1Busy = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        x1Busy = false;
        --runningOnX1;
        // Must come last. Set before the count goes down, it would let the other X1 run in early
        // and the maximum could read 2.
        gantryX1Ready.set();
    };
    auto runX2 = [&] {
        gantryX2Ready.wait();
        // Looks up to 100 times, 2 ms apart, so for at least 200 ms, while the two X1 runs are
        // busy for about 60 ms each.
        for (int i = 0; i < 100 && !overlapX2; ++i) {
            if (x1Busy)
                overlapX2 = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        gantryX2Ready.set();
    };
    std::thread a(runX1), b(runX1), c(runX2);
    a.join();
    b.join();
    c.join();
    QCOMPARE(maxOnX1.load(), 1);
    QCOMPARE(overlapX2.load(), 1);
    // Each run gave its event back, so both are set again for whoever waits next.
    QVERIFY(gantryX1Ready.isSet());
    QVERIFY(gantryX2Ready.isSet());
}

QTEST_GUILESS_MAIN(TestStaticTables)
#include "test_statictables.moc"

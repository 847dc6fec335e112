// The gas device facade as start-up and shutdown use it: the interface
// registry, closing the gas on the caller's thread or as a pool task, and the
// change signals of its state; the rules of its operation queue.

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include "kairdevice.h"
#include "kaircorrect.h"
#include "kairqueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class TestAirDevice : public QObject
{
    Q_OBJECT

private slots:
    void interfaces_data();
    void interfaces();
    void airOff_data();
    void airOff();
    void switchAirRange_data();
    void switchAirRange();
    void correctionTables();
    void queueOrder_data();
    void queueOrder();
    void queueBound();
    void queueWaitEnds_data();
    void queueWaitEnds();
};

void TestAirDevice::interfaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::newRow("Board") << "Board" << true;
    QTest::newRow("unknown") << "Serial" << false;
    QTest::newRow("case matters") << "board" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAirDevice::interfaces()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    KAirDevice device;
    const QSharedPointer<AirInterFace> board = device.switchInterface(QStringLiteral("Board"));
    QVERIFY(board);
    const QSharedPointer<AirInterFace> result = device.switchInterface(name);
    QCOMPARE(bool(result), created);
    if (created) {
        QVERIFY(result != board); // a new interface each time
        QCOMPARE(device.currentInterface(), result);
    } else {
        QCOMPARE(device.currentInterface(), board); // the current one is kept
    }
}

void TestAirDevice::airOff_data()
{
    QTest::addColumn<bool>("withInterface");
    QTest::addColumn<bool>("async");
    QTest::newRow("caller's thread") << true << false;
    QTest::newRow("pool task") << true << true;
    QTest::newRow("no interface yet") << false << false;
}

void TestAirDevice::airOff()
{
    QFETCH(bool, withInterface);
    QFETCH(bool, async);
    KAirDevice device;
    device.setIsAirOn(true);
    if (withInterface)
        QVERIFY(device.switchInterface(QStringLiteral("Board")));
    QSignalSpy airOn(&device, &KAirDevice::isAirOnChanged);
    QSignalSpy processing(&device, &KAirDevice::isProcessingChanged);
    device.airOff(async);
    if (async)
        device.waitAir();
    // Without an interface nothing happens; with one the gas is off and the
    // operation was marked as running and then as done.
    QCOMPARE(device.isAirOn(), !withInterface);
    QCOMPARE(airOn.count(), withInterface ? 1 : 0);
    // waitAir is itself a gas operation on the device's lock.
    QCOMPARE(processing.count(), async ? 4 : 2);
    QCOMPARE(device.isProcessing(), false);
}

void TestAirDevice::switchAirRange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("air") << 0 << true;
    QTest::newRow("low-pressure gas") << 7 << true;
    QTest::newRow("below") << -1 << false;
    QTest::newRow("above") << 8 << false;
}

void TestAirDevice::switchAirRange()
{
    QFETCH(int, type);
    QFETCH(bool, accepted);
    Air_Board board;
    if (!accepted)
        QTest::ignoreMessage(QtInfoMsg, "换气错误");
    QCOMPARE(board.switchAir(type), accepted);
}

void TestAirDevice::correctionTables()
{
    QVERIFY(KAirCorrect::instance(0));
    QVERIFY(KAirCorrect::instance(0) != KAirCorrect::instance(1));
    QVERIFY(KAirCorrect::instance(1) != KAirCorrect::instance(2));
    QCOMPARE(KAirCorrect::instance(2), KAirCorrect::instance(2));
    QCOMPARE(KAirCorrect::instance(3), nullptr);
    QCOMPARE(KAirCorrect::instance(-1), nullptr);
}

namespace {

// A queue whose thread is held in a first operation until release(): what is
// posted meanwhile waits, and the order it then runs in is recorded.
struct HeldQueue
{
    KAirQueue queue;
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false;
    bool released = false;
    QStringList ran;

    HeldQueue()
    {
        queue.post(KAirQueue::Other, [this] {
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            cv.notify_all();
            cv.wait(lock, [this] { return released; });
        });
        // The holding operation has left the queue before anything else is
        // posted.
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(60), [this] { return held; });
    }
    ~HeldQueue() { release(); }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        cv.notify_all();
    }
    bool post(KAirQueue::Kind kind, const QString &label)
    {
        return queue.post(kind, [this, label] {
            std::lock_guard<std::mutex> lock(mutex);
            ran << label;
        });
    }
};

KAirQueue::Kind kindOf(QChar c)
{
    switch (c.toLatin1()) {
    case 'P': return KAirQueue::Pressure;
    case 'O': return KAirQueue::Open;
    case 'C': return KAirQueue::Close;
    default: return KAirQueue::Other;
    }
}

} // namespace

void TestAirDevice::queueOrder_data()
{
    // Posted while the queue is busy: kind letter (P pressure, O open, C close,
    // S selection) and a number; what runs, in order.
    QTest::addColumn<QString>("posted");
    QTest::addColumn<QString>("ran");
    QTest::newRow("posting order") << "O1 P1 S1 O2 P2" << "O1 P1 S1 O2 P2";
    QTest::newRow("pressures behind one another: the newest") << "P1 P2 P3" << "P3";
    QTest::newRow("pressures apart stay") << "P1 O1 P2" << "P1 O1 P2";
    QTest::newRow("close drops waiting switches and goes first") << "O1 P1 O2 S1 C1" << "C1 P1 S1";
    QTest::newRow("after a close, the order again") << "O1 C1 P1 O2" << "C1 P1 O2";
    QTest::newRow("closes behind one another: one") << "C1 C2" << "C2";
    QTest::newRow("close alone") << "C1" << "C1";
}

void TestAirDevice::queueOrder()
{
    QFETCH(QString, posted);
    QFETCH(QString, ran);
    HeldQueue q;
    for (const QString &p : posted.split(QLatin1Char(' ')))
        QVERIFY(q.post(kindOf(p.at(0)), p));
    q.release();
    QVERIFY(q.queue.drain(60000));
    QCOMPARE(q.ran.join(QLatin1Char(' ')), ran);
}

// The queue holds a bounded number of operations: further ones are refused,
// a close is always taken, and a merged pressure takes no room.
void TestAirDevice::queueBound()
{
    HeldQueue q;
    int accepted = 0;
    for (int i = 0; i < 1000; ++i)
        accepted += q.post(i % 2 ? KAirQueue::Open : KAirQueue::Other, QString::number(i)) ? 1 : 0;
    QCOMPARE(accepted, KAirQueue::kMaxPending);
    QVERIFY(!q.post(KAirQueue::Other, QStringLiteral("refused")));
    QVERIFY(q.post(KAirQueue::Close, QStringLiteral("close")));
    QVERIFY(q.queue.pending() <= KAirQueue::kMaxPending);
    for (int i = 0; i < 1000; ++i)
        QVERIFY(q.post(KAirQueue::Pressure, QStringLiteral("p%1").arg(i)));
    q.release();
    QVERIFY(q.queue.drain(60000));
    QCOMPARE(q.ran.first(), QStringLiteral("close"));
    QCOMPARE(q.ran.last(), QStringLiteral("p999"));
    QCOMPARE(q.ran.count(QStringLiteral("p999")), 1);
    QVERIFY(!q.ran.contains(QStringLiteral("refused")));
}

// A wait for the queue ends on its time-out and on the stop flag, while the
// operation it waits for is still held; from the queue's own thread it does
// not wait at all.
void TestAirDevice::queueWaitEnds_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("stop");
    QTest::newRow("time-out") << 50 << false;
    QTest::newRow("stop flag") << 600000 << true;
    QTest::newRow("zero time-out") << 0 << false;
    QTest::newRow("negative time-out") << -5 << false;
}

void TestAirDevice::queueWaitEnds()
{
    QFETCH(int, timeoutMs);
    QFETCH(bool, stop);
    HeldQueue q;
    QVERIFY(q.post(KAirQueue::Pressure, QStringLiteral("p")));
    std::atomic<bool> flag{stop};
    QVERIFY(!q.queue.drain(timeoutMs, &flag));
    QVERIFY(q.ran.isEmpty());
    bool inner = false;
    QVERIFY(q.queue.post(KAirQueue::Other, [&] { inner = q.queue.drain(600000); }));
    q.release();
    QVERIFY(q.queue.drain(60000, &flag) || stop);
    QVERIFY(q.queue.drain(60000));
    QVERIFY(inner);
    QCOMPARE(q.ran, QStringList{QStringLiteral("p")});
}

QTEST_GUILESS_MAIN(TestAirDevice)
#include "test_airdevice.moc"

// The gas device facade as start-up and shutdown use it: the interface
// registry, closing the gas on the caller's thread or as a pool task, and the
// change signals of its state.

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include "kairdevice.h"
#include "kaircorrect.h"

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

QTEST_GUILESS_MAIN(TestAirDevice)
#include "test_airdevice.moc"

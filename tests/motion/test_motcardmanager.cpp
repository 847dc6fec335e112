// The program's motion manager against the simulated card on a fast clock: a
// whole start-up, polls that follow moves and limit touches made on the
// card's clock, and the shutdown, with every text the manager sent understood.
#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "mccsimclient.h"

#include <QTest>

#include <cmath>

class TestMotcardManager : public QObject
{
    Q_OBJECT

private slots:
    void startPollMoveShutdown()
    {
        MccSimClient sim;
        QVERIFY2(sim.isLoaded(), qPrintable(sim.errorString()));
        QCOMPARE(sim.reset("motor1.poslimit=30;motor2.neglimit=-4"), 0);
        sim.setClock(20);
        KMessageService::setScripted({});
        KMotionManager *m = KMotionManager::instance();
        m->init();
        QVERIFY(m->waitForFirstPoll(5000));
        QTRY_VERIFY_WITH_TIMEOUT(sim.commandLog().contains(QStringLiteral("*L32EXOUT1=0")), 10000);
        QVERIFY(m->connectState());
        // the drives of X and Y are on, in position
        QTRY_VERIFY(m->motorState().value(1) & 0x20);
        QVERIFY(m->motorState().value(1) & 0x18);
        QVERIFY(m->motorState().value(2) & 0x20);

        // a move on the card's clock: the poll sees it under way, then in place
        QCOMPARE(m->getResponse(QStringLiteral("#1j:12000A1000.0FF1.0")), QStringLiteral("OK"));
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(m->axisPos().value(1) - 12.0) < 1e-9 && (m->motorState().value(1) & 0x10),
                                 5000);
        QCOMPARE(m->axisEncoderPos().value(1), 12000);
        // limits stop a motor and count
        QCOMPARE(m->getResponse(QStringLiteral("#1j+A1000.0FF1.0")), QStringLiteral("OK"));
        QCOMPARE(m->getResponse(QStringLiteral("#2j-A1000.0FF1.0")), QStringLiteral("OK"));
        QTRY_VERIFY_WITH_TIMEOUT(m->posLimitUnexpectCount().value(1) == 1 && m->negLimitUnexpectCount().value(2) == 1,
                                 5000);
        QTRY_VERIFY((m->motorState().value(1) & 0x11) == 0x11);
        QVERIFY((m->motorState().value(2) & 0x12) == 0x12);
        QCOMPARE(m->axisEncoderPos().value(1), 30000);
        QCOMPARE(m->axisEncoderPos().value(2), -4000);
        // a buffer left running is closed by the shutdown
        QCOMPARE(m->getResponse(QStringLiteral("open buffer")), QStringLiteral("OK"));
        QCOMPARE(m->getResponse(QStringLiteral("$G01X20.000000Y0.000000|M1|G01X0.000000Y0.000000|")),
                 QStringLiteral("OK"));
        QCOMPARE(m->getResponse(QStringLiteral("RS")), QStringLiteral("OK"));

        m->shutdown();
        QVERIFY(m->isFinished());
        QCOMPARE(sim.unknownCommands(), QStringList());
        // the card holds what the exit sequence left: laser off, drives off,
        // no buffer open, nothing moving any more
        QCOMPARE(sim.query("laser"), QStringLiteral("0,0"));
        QCOMPARE(sim.query("PR"), QStringLiteral("0,I,0,0"));
        const QStringList log = sim.commandLog();
        int killed = 0;
        for (int i = 1; i <= 12; ++i) {
            if (!log.contains(QStringLiteral("#%1k").arg(i)))
                continue;
            ++killed;
            QCOMPARE(sim.query("#" + QByteArray::number(i) + "MS").toInt() & 0x28, 0);
        }
        QVERIFY(killed >= 11);
        QVERIFY(log.indexOf(QStringLiteral("close buffer"), log.indexOf(QStringLiteral("RS")))
                < log.indexOf(QStringLiteral("SPWM CLOSE"), log.indexOf(QStringLiteral("RS"))));
    }
};

QTEST_GUILESS_MAIN(TestMotcardManager)
#include "test_motcardmanager.moc"

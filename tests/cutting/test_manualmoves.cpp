// Manual moves on the simulated card: the return moves to a tag point and to
// the work zero (bounded tag lists, the soft-limit refusal, a stop that ends
// the move on the motors it drives, the breakpoint flags), the in-place
// watcher (one per axis, ended by a card that never reports the axis in
// place and by a lost link), and the jog release, which always stops the
// motion its press started.
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "device/kairdevice.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include "testwait.h"

#include <QElapsedTimer>
#include <QVector>
#include <QTest>

#include <cmath>

namespace {


QPointF head()
{
    return KMotionManager::instance()->realCurrentXY();
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

class TestManualMoves : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    void moveHeadTo(const QPointF &p)
    {
        KMotionManager *mm = KMotionManager::instance();
        mm->setJogSpeed(200, 200, 50, 50);
        mm->setAxisJogAcc(mm->getXAxisNum(), 200, 1000);
        mm->setAxisJogAcc(mm->getYAxisNum(), 200, 1000);
        mm->moveToXY(p, true);
        QVERIFY2(waitFor([&] { return distance(head(), p) < 0.01; }, 20000),
                 qPrintable(QStringLiteral("head at %1,%2").arg(head().x()).arg(head().y())));
        QVERIFY(waitFor([] { return !KCutter::instance()->stepping(); }, 5000));
    }

    bool returnMoveDone()
    {
        KCutter *c = KCutter::instance();
        return !c->isRunning() && !c->goHomeDisableJog() && !KUserSetting::instance()->visibleJogTips();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset("i10=1000");
        m_sim.setClock(10);
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setSoftwareLimitation(false);
        s->setJogSpeedX(200);
        s->setJogSpeedY(200);
        s->setCommonValue(100);
        KDeviceConfig *dc = KDeviceConfig::instance();
        dc->setCutRangeLeft(0);
        dc->setCutRangeRight(300);
        dc->setCutRangeTop(0);
        dc->setCutRangeBottom(200);
        // The card takes plain jogs once the jog frequencies and accelerations
        // of a return move have been set: a first return move to (0, 0).
        KCutter::instance()->returnTagPoint(19);
        QVERIFY(waitFor([&] { return returnMoveDone(); }, 30000));
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // A tag point by index: the stored lists are shorter than 20 entries; an
    // index within 20 reads them padded with zeros, one outside is refused;
    // with soft limits a point outside the cut range is not driven to.
    void returnTagPoint_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("softLimit");
        QTest::addColumn<QPointF>("stored");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QPointF>("target");
        QTest::newRow("stored point") << 1 << false << QPointF(60, 40) << true << QPointF(60, 40);
        QTest::newRow("padded entry") << 15 << false << QPointF(60, 40) << true << QPointF(0, 0);
        QTest::newRow("index 20") << 20 << false << QPointF(60, 40) << false << QPointF();
        QTest::newRow("negative index") << -1 << false << QPointF(60, 40) << false << QPointF();
        QTest::newRow("huge index") << 1000000 << false << QPointF(60, 40) << false << QPointF();
        QTest::newRow("outside the cut range") << 1 << true << QPointF(500, 40) << false << QPointF();
        QTest::newRow("inside with soft limits") << 1 << true << QPointF(250, 150) << true << QPointF(250, 150);
        QTest::newRow("not a number") << 1 << false << QPointF(qQNaN(), 40) << false << QPointF();
        QTest::newRow("infinite") << 1 << true << QPointF(qInf(), 40) << false << QPointF();
    }
    void returnTagPoint()
    {
        QFETCH(int, index);
        QFETCH(bool, softLimit);
        QFETCH(QPointF, stored);
        QFETCH(bool, moves);
        QFETCH(QPointF, target);
        KUserSetting *s = KUserSetting::instance();
        KCutter *cutter = KCutter::instance();
        moveHeadTo(QPointF(30, 30));
        s->setSoftwareLimitation(softLimit);
        QList<double> xs = QVector<double>(11, 0.0).toList(), ys = xs;
        xs[1] = stored.x();
        ys[1] = stored.y();
        s->setTagPointX(xs);
        s->setTagPointY(ys);
        cutter->setCanBreakPoint(true);
        s->setIsAllowBreakPointCut(false);
        const QPointF before = head();
        cutter->returnTagPoint(index);
        QVERIFY(waitFor([&] { return returnMoveDone(); }, 30000));
        if (moves) {
            QVERIFY(waitFor([&] { return distance(head(), target) < 0.01; }, 20000));
        } else {
            QTest::qWait(100);
            QVERIFY(distance(head(), before) < 0.01);
        }
        // The breakpoint is kept usable whatever the move did.
        QVERIFY(!cutter->canBreakPoint());
        QVERIFY(s->isAllowBreakPointCut());
        s->setSoftwareLimitation(false);
    }

    // Stop during a return move ends it at the next poll, on the motors the move drives.
    void stopEndsReturnMove()
    {
        KUserSetting *s = KUserSetting::instance();
        KCutter *cutter = KCutter::instance();
        moveHeadTo(QPointF(0, 0));
        s->setJogSpeedX(20);
        s->setJogSpeedY(20);
        QList<double> xs = QVector<double>(20, 0.0).toList(), ys = xs;
        xs[3] = 280;
        ys[3] = 190;
        s->setTagPointX(xs);
        s->setTagPointY(ys);
        m_sim.clearLog();
        cutter->returnTagPoint(3);
        QVERIFY(waitFor([&] { return distance(head(), QPointF(0, 0)) > 5; }, 10000));
        cutter->stop();
        QVERIFY(waitFor([&] { return returnMoveDone(); }, 5000));
        const int x = KMotionManager::instance()->getXAxisNum();
        const int y = KMotionManager::instance()->getYAxisNum();
        const QStringList log = m_sim.commandLog();
        QVERIFY(log.contains(QStringLiteral("#%1JS").arg(x)));
        QVERIFY(log.contains(QStringLiteral("#%1JS").arg(y)));
        QTest::qWait(1500);
        const QPointF stopped = head();
        QTest::qWait(300);
        QVERIFY(distance(head(), stopped) < 0.01);
        QVERIFY(distance(stopped, QPointF(280, 190)) > 10);
        // The next move starts with the stop flag cleared and arrives.
        s->setJogSpeedX(200);
        s->setJogSpeedY(200);
        cutter->returnTagPoint(3);
        QVERIFY(waitFor([&] { return distance(head(), QPointF(280, 190)) < 0.01; }, 30000));
        QVERIFY(waitFor([&] { return returnMoveDone(); }, 5000));
    }

    // A return move has its own stop: the stop request that an automatic
    // production leaves set does not end it, and the move does not clear
    // that request either.
    void returnMoveIgnoresProductionStop()
    {
        KUserSetting *s = KUserSetting::instance();
        KCutter *cutter = KCutter::instance();
        moveHeadTo(QPointF(0, 0));
        QList<double> xs = QVector<double>(20, 0.0).toList(), ys = xs;
        xs[4] = 40;
        ys[4] = 30;
        s->setTagPointX(xs);
        s->setTagPointY(ys);
        s->setAutoModeIsStoped(true);
        cutter->returnTagPoint(4);
        QVERIFY(waitFor([&] { return returnMoveDone(); }, 30000));
        QVERIFY2(distance(head(), QPointF(40, 30)) < 0.01,
                 qPrintable(QStringLiteral("head at %1,%2").arg(head().x()).arg(head().y())));
        QVERIFY(s->autoModeIsStoped());
        s->setAutoModeIsStoped(false);
    }

    // A command given during a return move is refused.
    void busyDuringReturnMove()
    {
        KCutter *cutter = KCutter::instance();
        KUserSetting *s = KUserSetting::instance();
        moveHeadTo(QPointF(0, 0));
        s->setJogSpeedX(20);
        s->setJogSpeedY(20);
        cutter->returnTagPoint(3);
        QVERIFY(cutter->isRunning());
        cutter->setCuttingMode(CuttingModeType::Idle);
        cutter->runBorder();
        QCOMPARE(int(cutter->cuttingMode()), int(CuttingModeType::Idle));
        cutter->stop();
        QVERIFY(waitFor([&] { return returnMoveDone(); }, 5000));
        s->setJogSpeedX(200);
        s->setJogSpeedY(200);
    }

    // A continuous jog started before a job is stopped by its release even
    // though the manual-move guard is up meanwhile.
    void releaseStopsItsJog()
    {
        KUserSetting *s = KUserSetting::instance();
        KCutter *cutter = KCutter::instance();
        KCutterDispatch *d = KCutterDispatch::instance();
        moveHeadTo(QPointF(50, 50));
        s->setIsJogStep_Checked(false);
        const QPointF start = head();
        d->right_down();
        QVERIFY(waitFor([&] { return head().x() > start.x() + 2; }, 10000));
        cutter->setIsRunning(true);
        d->right_up();
        QTest::qWait(800);
        const QPointF stopped = head();
        QTest::qWait(300);
        QVERIFY2(distance(head(), stopped) < 0.01, "the jog ran on after its release");
        cutter->setIsRunning(false);
    }

    // One watcher per axis however often the axis is pressed; a card that
    // never reports the axis in place ends it at its time-out, a lost link at once.
    void watcherPerAxis_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("never in place, time-out") << "never";
        // Last: the link stays lost for the rest of the program.
        QTest::newRow("link lost") << "link";
    }
    void watcherPerAxis()
    {
        QFETCH(QString, fault);
        KCutterDispatch *d = KCutterDispatch::instance();
        KCutter *cutter = KCutter::instance();
        const int x = KMotionManager::instance()->getXAxisNum();
        QVERIFY(x >= 1 && x <= 8);
        QCOMPARE(d->watchedAxes(), 0);
        d->setWatchTimeout(fault == "never" ? 400 : 60000);
        QCOMPARE(m_sim.motorFault(x, "never_in_position", 1), 0);
        for (int i = 0; i < 50; ++i)
            d->checkAxisInPlace(x);
        QCOMPARE(d->watchedAxes(), 1 << x);
        QVERIFY(waitFor([&] { return cutter->stepping(); }, 2000));
        if (fault == "link")
            m_sim.failExchanges(20);
        QVERIFY(waitFor([&] { return d->watchedAxes() == 0; }, fault == "never" ? 3000 : 2000));
        QVERIFY(!cutter->stepping());
        QVERIFY(!KUserSetting::instance()->visibleJogTips());
        m_sim.motorFault(x, "never_in_position", 0);
        d->setWatchTimeout(600000);
        // Axes outside 1..8 are not watched.
        for (int axis : {0, 9, -1, 1000000})
            d->checkAxisInPlace(axis);
        QCOMPARE(d->watchedAxes(), 0);
    }
};

QTEST_MAIN(TestManualMoves)
#include "test_manualmoves.moc"

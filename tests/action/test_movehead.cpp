// Moving the head to a clicked point, from the canvas command through the
// hooks the editing dispatcher installs to the motion manager's thread on the
// simulated card: refused while a job or a homing run drives the axes, before
// homing, on the operator's no and outside the cutting range; otherwise the
// card's X and Y motors end at the clicked point.

#include "cardfixture.h"

#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "document/kdocument.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include "mccsimclient.h"

#include <climits>

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;

namespace {

KDrawingView *mainView()
{
    return KDrawingView::instance();
}

QPointF scr(const QPointF &world)
{
    return mainView()->worldToScreen(world);
}

} // namespace

class TestMoveHead : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MccSimClient m_sim;
    KMotionManager *m_mgr = nullptr;

    // Absolute moves the card was sent since the log was cleared.
    QStringList moves()
    {
        static const QRegularExpression move(QStringLiteral("^#\\d+j="));
        return m_sim.commandLog().filter(move);
    }
    // A reply that is not a count (the card busy with the poll) is no
    // position: read as 0 it would pass for the origin.
    long counts(int motor)
    {
        bool ok = false;
        const long c = m_sim.query("#" + QByteArray::number(motor) + "P").toLong(&ok);
        return ok ? c : LONG_MIN;
    }

private slots:
    void initTestCase()
    {
        CardFixture::startDispatcher(m_dir, m_sim);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(KActionDispatch::instance()->lastSetupLoad(), KActionDispatch::SetupLoad::Created);
        // the load left the machine unhomed
        QVERIFY(!KUserSetting::instance()->isReturnHome());

        m_mgr = KMotionManager::instance();
        m_mgr->init();
        QVERIFY(m_mgr->waitForFirstPoll(5000));
        const int x = m_mgr->getXAxisNum();
        const int y = m_mgr->getYAxisNum();
        QVERIFY(x > 0 && y > 0 && x != y);
        // the drives are up once start-up has enabled them
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.commandLog().contains(QStringLiteral("#%1j/").arg(y)), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.commandLog().contains(QStringLiteral("*L32EXOUT1=0")), 15000);
        m_sim.setClock(20);

        KDeviceConfig *d = KDeviceConfig::instance();
        d->setCutRangeLeft(0);
        d->setCutRangeRight(200);
        d->setCutRangeTop(0);
        d->setCutRangeBottom(150);
        KUserSetting::instance()->setCurrentXAxisIndex(0);
        KUserSetting::instance()->setCurrentPlatformIndex(0);
        mainView()->setWidth(400);
        mainView()->setHeight(400);
        mainView()->setFactor(1.0);
        mainView()->setOffset(QPointF(0, 400));
        KUserSetting::instance()->setCurrentRelativeZero(QPointF(-9000, -9000));
    }

    void cleanupTestCase()
    {
        if (m_mgr)
            m_mgr->shutdown();
    }

    void moveToClickedPoint_data()
    {
        QTest::addColumn<bool>("jobRunning");
        QTest::addColumn<bool>("homing");
        QTest::addColumn<bool>("homed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QPointF>("world");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("moved");
        // Rows run in order: each starts where the one before left the head.
        QTest::newRow("not homed") << false << false << false << int(S::Yes) << QPointF(50, 40) << false << false << false;
        QTest::newRow("inside the range") << false << false << true << int(S::Yes) << QPointF(50, 40) << true << false << true;
        QTest::newRow("a job runs") << true << false << true << int(S::Yes) << QPointF(120, 80) << false << false << false;
        QTest::newRow("a homing run") << false << true << true << int(S::Yes) << QPointF(120, 80) << false << false << false;
        QTest::newRow("the operator says no") << false << false << true << int(S::No) << QPointF(120, 80) << true << false << false;
        QTest::newRow("beyond the right edge") << false << false << true << int(S::Yes) << QPointF(201, 80) << true << true << false;
        QTest::newRow("below the bottom edge") << false << false << true << int(S::Yes) << QPointF(120, -1) << true << true << false;
        QTest::newRow("the range's origin") << false << false << true << int(S::Yes) << QPointF(0, 0) << true << false << true;
        QTest::newRow("half millimetres") << false << false << true << int(S::Yes) << QPointF(120.5, 80.5) << true << false << true;
    }
    void moveToClickedPoint()
    {
        QFETCH(bool, jobRunning);
        QFETCH(bool, homing);
        QFETCH(bool, homed);
        QFETCH(int, answer);
        QFETCH(QPointF, world);
        QFETCH(bool, asked);
        QFETCH(bool, warned);
        QFETCH(bool, moved);

        KCutter::instance()->setIsRunning(jobRunning);
        m_mgr->setHoming(homing);
        KUserSetting::instance()->setIsReturnHome(homed);
        const int xMotor = m_mgr->getXAxisNum();
        const int yMotor = m_mgr->getYAxisNum();
        const long x0 = counts(xMotor);
        const long y0 = counts(yMotor);
        m_sim.clearLog();
        S::setScripted({answer});
        QSignalSpy softLimit(KActionDispatch::instance(), &KActionDispatch::notifyWarningSoftLimit);

        KViewDispatch *canvas = KViewDispatch::instance();
        canvas->mouseMove(scr(world), false);
        canvas->moveXY_ToCurrentPos();

        // the question, then the soft-limit box of the warning
        QCOMPARE(S::asked().size(), (asked ? 1 : 0) + (warned ? 1 : 0));
        if (asked)
            QCOMPARE(S::asked().first().text, QStringLiteral("是否确定定位到这一点?"));
        if (warned)
            QCOMPARE(S::asked().last().text, QStringLiteral("超出切割行程范围 "));
        QCOMPARE(softLimit.count(), warned ? 1 : 0);
        if (!moved) {
            QCOMPARE(moves(), QStringList());
            QTest::qWait(50);
            QCOMPARE(counts(xMotor), x0);
            QCOMPARE(counts(yMotor), y0);
        } else {
            const long xTarget = long(world.x() * 1000);
            const long yTarget = long(world.y() * 1000);
            const QStringList sent = moves();
            QCOMPARE(sent.size(), 2);
            QVERIFY2(sent.at(0).startsWith(QStringLiteral("#%1j=%2A").arg(xMotor).arg(xTarget)), qPrintable(sent.at(0)));
            QVERIFY2(sent.at(1).startsWith(QStringLiteral("#%1j=%2A").arg(yMotor).arg(yTarget)), qPrintable(sent.at(1)));
            QTRY_COMPARE_WITH_TIMEOUT(counts(xMotor), xTarget, 15000);
            QTRY_COMPARE_WITH_TIMEOUT(counts(yMotor), yTarget, 15000);
            // the polled head position follows
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_mgr->axisPos().value(xMotor) - world.x()) < 1e-9, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_mgr->axisPos().value(yMotor) - world.y()) < 1e-9, 5000);
        }
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        KCutter::instance()->setIsRunning(false);
        m_mgr->setHoming(false);
    }
};

QTEST_MAIN(TestMoveHead)
#include "test_movehead.moc"

// The machine control of the right panel driven as the operator does: the
// buttons are found in the QML object tree and clicked with the mouse; what
// the simulated card did is read back from its traces. Start cuts the whole
// drawing with the cutter view fed and the progress and clock advancing;
// pause holds the head with the laser off; the jog arrows move the head by a
// step or for as long as they are held.
#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterview.h"
#include "device/kairdevice.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "document/kdxfimport.h"
#include "entity/kcutorder.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "process/kprocessparameter.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include "testwait.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>

namespace {

QByteArray groups(const QList<QPair<int, QString>> &pairs)
{
    QByteArray out;
    for (const auto &p : pairs)
        out += QByteArray::number(p.first) + "\n" + p.second.toUtf8() + "\n";
    return out;
}

// cols x rows square parts with a round hole each.
QByteArray sheetDxf(int cols, int rows, double size, double pitch)
{
    QByteArray body = groups({{0, "SECTION"}, {2, "ENTITIES"}});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double x = 20 + c * pitch, y = 20 + r * pitch;
            body += groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}});
            for (const QPointF &p : {QPointF(x, y), QPointF(x + size, y), QPointF(x + size, y + size), QPointF(x, y + size)})
                body += groups({{10, QString::number(p.x())}, {20, QString::number(p.y())}});
            body += groups({{0, "CIRCLE"}, {8, "0"}, {10, QString::number(x + size / 2)},
                            {20, QString::number(y + size / 2)}, {40, QString::number(size / 5)}});
        }
    }
    return body + groups({{0, "ENDSEC"}, {0, "EOF"}});
}


double pathLength(const mccsim::Path &p)
{
    double l = 0;
    for (size_t i = 1; i < p.size(); ++i)
        l += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    return l;
}

} // namespace

class TestControlPanel : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QQmlEngine *m_engine = nullptr;
    QQuickView *m_view = nullptr;
    KEntityList m_parts;
    std::atomic<int> m_viewPoints{0};

    QQuickItem *button(const char *name)
    {
        QQuickItem *item = m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
        if (!item)
            qWarning() << "no control" << name;
        return item;
    }

    QPoint centre(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    bool click(const char *name)
    {
        QQuickItem *item = button(name);
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(item));
        return true;
    }

    bool press(const char *name)
    {
        QQuickItem *item = button(name);
        if (!item || !item->isEnabled())
            return false;
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centre(item));
        return true;
    }

    void release(const char *name) { QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centre(button(name))); }

    QPointF head() { return KMotionManager::instance()->realCurrentXY(); }

    bool laserOn() { return m_sim.query("laser") != QStringLiteral("0,0"); }

    void placeSheet()
    {
        KDocument *doc = KDocument::currentDocument();
        for (const KEntityHandle &e : doc->entities())
            doc->removeEntity(e, false);
        KDxfImport importer;
        importer.setCodec("UTF-8");
        QString error;
        QVERIFY2(importer.readContent(sheetDxf(2, 1, 40, 60), &error), qPrintable(error));
        KEntityList entities;
        importer.addEntities([](const QString &) { return 1; }, [&](const KEntityHandle &e) { entities << e; }, true);
        QCOMPARE(entities.size(), 4);
        for (const KEntityHandle &e : entities)
            e->setLayer(1, false);
        orderBySortType(entities, 8);
        int n = 1;
        for (const KEntityHandle &e : entities) {
            e->order = n++;
            doc->addEntity(e, true);
        }
        m_parts = entities;
    }

    void checkSafeEnd()
    {
        QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
        QVERIFY(!KMotorBuffer::instance()->isMoterBufferOn());
        QVERIFY(!KLaserDevice::instance()->isLaserOn());
        QVERIFY(!KAirDevice::instance()->isAirOn());
        QVERIFY(!KCutter::instance()->isRunning());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset("i10=1000");
        m_sim.setClock(1);
        QVERIFY(KAirDevice::instance()->switchInterface(QStringLiteral("Board")));
        QVERIFY(startMotionManager());
        KUserSetting *s = KUserSetting::instance();
        s->setSplineToPolylineTol(0.01);
        s->setEnableGlobleFocus(false);
        s->setSoftwareLimitation(false);
        s->setIsRepeateCut(false);
        s->setCutAfterAutoReturned(false);
        s->setOnlyCutSelected(false);
        s->setUpperInterpolartion(false);
        s->setEnableSortTips(false);
        s->setIsJogStep_Checked(false);
        s->setIsJogFast_Checked(false);
        s->setIsAbsolutePos(true); // cut where drawn, not moved to a work origin
        QList<double> speed = KProcessParameter::instance()->lineSpeed();
        speed[1] = 60;
        KProcessParameter::instance()->setLineSpeed(speed);
        KMessageService::setScripted({});
        connect(KCutterView::instance(), &KCutterView::notifyAppendCuttedPath, this,
                [this](QPointF, bool, bool) { ++m_viewPoints; }, Qt::DirectConnection);

        registerQmlTypes();
        m_engine = new QQmlEngine(this);
        publishContextObjects(m_engine->rootContext(), QCoreApplication::applicationDirPath());
        m_view = new QQuickView(m_engine, nullptr);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(320, 760);
        QQmlComponent wrapper(m_engine);
        wrapper.setData("import QtQuick 2.15\nItem { width: 320; height: 760\n"
                        "  MainControlPanel { objectName: \"panel\"; width: 300 } }\n",
                        QUrl(QStringLiteral("qrc:/src/resource/PanelProbe.qml")));
        QQuickItem *root = qobject_cast<QQuickItem *>(wrapper.create(m_engine->rootContext()));
        QVERIFY2(root, qPrintable(wrapper.errorString()));
        m_view->setContent(QUrl(), nullptr, root);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        for (const char *name : {"startButton", "pauseButton", "stopButton", "jogLeft", "jogRight", "jogUp",
                                 "jogDown", "runBorderButton", "breakPointContinueButton"})
            QVERIFY2(button(name), name);
    }

    void cleanupTestCase()
    {
        KMessageService::stopScripted();
        delete m_view;
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Start, then pause while the second contour is cut: the card program is
    // halted, the laser goes off, the head holds, and the breakpoint can be continued.
    void pauseHoldsTheHead()
    {
        placeSheet();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        m_sim.clearTraces();
        QVERIFY(!button("pauseButton")->isEnabled());
        QVERIFY(click("startButton"));
        QVERIFY(cutter->isRunning());
        QVERIFY(!button("startButton")->isEnabled());
        QVERIFY(waitFor([&] { return m_sim.laserTrace(1, 1).size() >= 2 && laserOn(); }, 60000));
        QTRY_VERIFY(button("pauseButton")->isEnabled());
        m_sim.clearLog();
        QVERIFY(click("pauseButton"));
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("R")));
        checkSafeEnd();
        QVERIFY(cutter->isPaused());
        const QPointF at = head();
        QTest::qWait(300);
        QVERIFY(std::hypot(head().x() - at.x(), head().y() - at.y()) < 0.01);
        // The breakpoint is located: back and front are offered, start continues.
        QTRY_VERIFY(KUserSetting::instance()->isBreakPointLocating());
        QTRY_VERIFY(button("backButton")->isEnabled() && button("frontButton")->isEnabled());
        // Stop afterwards ends the pause.
        QVERIFY(click("stopButton"));
        QVERIFY(!cutter->isPaused());
    }

    // The arrows: a step press moves the head by the step; a held continuous
    // press moves it until the release, which stops it.
    void jogMovesTheHead()
    {
        KUserSetting *s = KUserSetting::instance();
        QTRY_VERIFY(button("jogRight")->isEnabled());
        s->setIsJogStep_Checked(true);
        s->setStepValue(5);
        const QPointF before = head();
        QVERIFY(press("jogRight"));
        release("jogRight");
        QVERIFY(waitFor([&] { return std::fabs(head().x() - (before.x() + 5)) < 0.01; }, 10000));
        QCOMPARE(head().y(), before.y());

        s->setIsJogStep_Checked(false);
        const QPointF start = head();
        QVERIFY(press("jogUp"));
        QVERIFY(waitFor([&] { return head().y() > start.y() + 1; }, 10000));
        release("jogUp");
        QTest::qWait(500);
        const QPointF stopped = head();
        QTest::qWait(300);
        QVERIFY2(std::fabs(head().y() - stopped.y()) < 0.01, "the release stops the jog");
        QVERIFY(head().y() > start.y() + 1);
        QVERIFY(std::fabs(head().x() - start.x()) < 0.01);
        QTRY_VERIFY(!KCutter::instance()->stepping());
    }

    // "走边框" walks the job rectangle from the docking corner and comes back
    // to the work zero, with the laser off all the way.
    void runBorderWalksTheBorder()
    {
        placeSheet();
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(7);
        s->setIsPlaceInit(0);
        s->setRunBorderIsReverse(false);
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        m_sim.clearTraces();
        QTRY_VERIFY(button("runBorderButton")->isEnabled());
        QVERIFY(click("runBorderButton"));
        QVERIFY(cutter->isRunning());
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QString());
        checkSafeEnd();
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        const mccsim::Path moved = m_sim.motionTrace(1);
        // Two 40 mm parts 60 mm apart from (20, 20): the rectangle (20, 20) to (120, 60).
        for (const QPointF &corner : {QPointF(20, 20), QPointF(20, 60), QPointF(120, 60), QPointF(120, 20)}) {
            bool reached = false;
            for (const mccsim::P &p : moved)
                reached = reached || std::hypot(p.x - corner.x(), p.y - corner.y()) < 0.01;
            QVERIFY2(reached, qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        }
        const QPointF zero = s->currentRelativeZero();
        QVERIFY(std::hypot(head().x() - zero.x(), head().y() - zero.y()) < 0.01);
    }

    // Start cuts the whole drawing: every contour traced with the laser on,
    // every part marked cut, the cutter view fed, progress and clock advanced.
    void startCutsTheDrawing()
    {
        placeSheet();
        for (const KEntityHandle &e : m_parts)
            e->setState(KEntity::CutDoneState, false);
        KCutter *cutter = KCutter::instance();
        // A breakpoint left by the pause is discarded.
        KMessageService::setScripted({KMessageService::Yes});
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        m_sim.clearTraces();
        m_viewPoints = 0;
        const int countBefore = cutter->currentCutCount();
        QTRY_VERIFY(button("startButton")->isEnabled());
        QVERIFY(click("startButton"));
        QVERIFY(cutter->isRunning());
        QVERIFY(waitFor([&] { return cutter->cuttingProgress() > 0.2 && cutter->cutTime() > 0.1; }, 60000));
        QVERIFY(ended.wait(180000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QString());
        checkSafeEnd();
        const std::vector<mccsim::Path> traced = m_sim.laserTrace(1, 1);
        QVERIFY2(traced.size() >= 4, qPrintable(QString::number(traced.size())));
        double total = 0;
        for (const mccsim::Path &p : traced)
            total += pathLength(p);
        // Two 40 mm squares and two holes of 8 mm radius.
        QVERIFY2(total > 2 * 160 + 2 * 2 * M_PI * 8 - 2, qPrintable(QString::number(total)));
        for (const KEntityHandle &e : m_parts)
            QVERIFY(e->testState(KEntity::CutDoneState));
        QVERIFY(m_viewPoints.load() > 20);
        QTRY_COMPARE(cutter->currentCutCount(), countBefore + 1);
        QCOMPARE(cutter->cuttingProgress(), 1.0);
        QVERIFY(!cutter->showWorkCutTime().isEmpty());
    }
};

QTEST_MAIN(TestControlPanel)
#include "test_controlpanel.moc"

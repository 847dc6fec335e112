// The machine section of the window's top area over the simulated card: each
// entry is pressed as the operator does; the test windows open from it, and
// the runs it starts (edge finding from its window, the following-error
// measurement) start the job thread in their mode and end with the machine
// left safe.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "cutting/kcutterdispatch.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "view/kdrawingview.h"

#include "../cutting/cutjobfixture.h"
#include "../resource/qmlfind.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

using namespace cutjob;

class TestWindowEntries : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QObject *top(const QString &name) { return findNamed(findNamed(m_window, QStringLiteral("mainTop")), name); }

    QQuickWindow *dialog(const QString &name)
    {
        QVariant d;
        QMetaObject::invokeMethod(m_window, "dialog", Q_RETURN_ARG(QVariant, d), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(d.value<QObject *>());
    }

    // Presses a button (or menu entry) that the operator can reach: shown and enabled.
    bool press(QObject *control, const char *signal = "clicked")
    {
        if (!control || !control->property("visible").toBool() || !control->property("enabled").toBool())
            return false;
        return QMetaObject::invokeMethod(control, signal);
    }

    // Opens the menu of a top-area button and triggers one of its entries
    // once the menu shows it.
    bool choose(const QString &button, const QString &entry)
    {
        if (!press(top(button)))
            return false;
        QObject *item = top(entry);
        if (!item || !waitFor([item] { return item->property("visible").toBool(); }, 5000))
            return false;
        return press(item, "triggered");
    }

    // Waits for the job thread to start in the mode and to end; its message.
    QString waitForJob(CuttingModeType::Type mode, const QList<int> &modes)
    {
        KCutter *cutter = KCutter::instance();
        if (!waitFor([&] { return modes.contains(int(mode)); }, 10000))
            return QStringLiteral("<not started>");
        if (!waitFor([&] { return !cutter->isRunning() && !cutter->cuttingProcess()->isRunning(); }, 60000)) {
            cutter->stop();
            return QStringLiteral("<time-out>");
        }
        return QStringLiteral("ended");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        // The settings objects the window binds belong to this thread, not
        // to the card's polling thread that first asks for them otherwise.
        KDeviceConfig::instance();
        KUserSetting::instance();
        KMessageService::setScripted({});
        QVERIFY2(startMachine(m_sim, 1), qPrintable(m_sim.errorString()));
        registerQmlTypes();
        m_engine = std::make_unique<QQmlEngine>();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent c(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        QObject *o = c.create();
        QVERIFY2(o, qPrintable(c.errorString()));
        m_window = qobject_cast<QQuickWindow *>(o);
        QVERIFY(m_window);
        QTRY_VERIFY_WITH_TIMEOUT(top(QStringLiteral("machineArea")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog(QStringLiteral("BallBar")), 10000);
    }

    void cleanupTestCase()
    {
        KMessageService::stopScripted();
        delete m_window;
        QCOMPARE(m_sim.unknownCommands(), QStringList());
    }

    // Each test window opens from its entry; a hidden entry is not there to press.
    void entriesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("ball-bar") << "" << "ballBarButton" << "BallBar" << QStringLiteral("球杆仪");
        QTest::newRow("focus test") << "" << "focusTestButton" << "FocusTestDialog" << QStringLiteral("焦点测试");
        QTest::newRow("interference") << "" << "motorInterfButton" << "MotorInterfereCorrectDialog" << QStringLiteral("干涉测试");
        QTest::newRow("multi-file") << "" << "mutiFileButton" << "EditMutiFileConfig" << QStringLiteral("2多文件编辑");
        QTest::newRow("three-point edge") << "findEdgeButton" << "menuAutoFindEdge" << "AutoFindEdge" << QStringLiteral("三点寻边");
        QTest::newRow("manual edge") << "findEdgeButton" << "menuManualFindEdge" << "ManualFindEdge" << QStringLiteral("手动寻边");
        QTest::newRow("billing") << "reportButton" << "menuBillingSet" << "BillingSetDialog" << QStringLiteral("计费设置");
    }
    void entriesOpenTheirWindows()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(QString, title);
        KUserSetting *s = KUserSetting::instance();
        s->setIsShow_motorInterf(true);
        s->setEnableFindEdge(true);
        QQuickWindow *d = dialog(window);
        QVERIFY(d);
        d->close();
        QVERIFY(!d->isVisible());
        // (a menu's entries are made when the menu first opens)
        QVERIFY2(!menu.isEmpty() || top(entry), qPrintable(entry));
        QVERIFY2(menu.isEmpty() ? press(top(entry)) : choose(menu, entry), qPrintable(entry));
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(d->title(), title);
        d->close();
    }

    // The switches that show the edge-finding menu and the interference entry.
    void hiddenEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("edge finding off") << "findEdgeButton";
        QTest::newRow("interference hidden") << "motorInterfButton";
    }
    void hiddenEntries()
    {
        QFETCH(QString, entry);
        KUserSetting *s = KUserSetting::instance();
        s->setIsShow_motorInterf(false);
        s->setEnableFindEdge(false);
        QObject *control = top(entry);
        QVERIFY(control);
        QTRY_VERIFY(!control->property("visible").toBool());
        s->setIsShow_motorInterf(true);
        s->setEnableFindEdge(true);
        QTRY_VERIFY(control->property("visible").toBool());
    }

    // "自动寻边" of the three-point window runs the search as a job; without a
    // height controller it ends at once with the laser off.
    void edgeFindingRunsFromItsWindow()
    {
        KUserSetting::instance()->setEnableFindEdge(true);
        QQuickWindow *d = dialog(QStringLiteral("AutoFindEdge"));
        QVERIFY(choose(QStringLiteral("findEdgeButton"), QStringLiteral("menuAutoFindEdge")));
        QTRY_VERIFY(d->isVisible());
        KCutter *cutter = KCutter::instance();
        QList<int> modes;
        const auto c = connect(cutter, &KCutter::cuttingModeChanged, this,
                               [&] { modes << int(cutter->cuttingMode()); }, Qt::DirectConnection);
        QSignalSpy ended(cutter->cuttingProcess(), &KCuttingProcess::jobEnded);
        QVERIFY(press(findNamed(d, QStringLiteral("autoFindEdgeButton"))));
        QCOMPARE(waitForJob(CuttingModeType::AutoFindEdge, modes), QStringLiteral("ended"));
        disconnect(c);
        QTRY_VERIFY(!ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QStringLiteral("寻边失败：调高器未启用"));
        checkSafeEnd(m_sim);
        d->close();
    }

    // "误差测定" asks first; after Yes the card gathers the traced square and
    // the measured path comes back into the drawing; after No nothing runs.
    void diffMeasureRunsFromTheTop_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("yes") << int(KMessageService::Yes) << true;
        QTest::newRow("no") << int(KMessageService::No) << false;
    }
    void diffMeasureRunsFromTheTop()
    {
        QFETCH(int, answer);
        QFETCH(bool, runs);
        placeJob({square(30, 30, 20)});
        m_sim.clearLog();
        KCutter *cutter = KCutter::instance();
        QList<int> modes;
        const auto c = connect(cutter, &KCutter::cuttingModeChanged, this,
                               [&] { modes << int(cutter->cuttingMode()); }, Qt::DirectConnection);
        KMessageService::enqueueAnswer(answer);
        QVERIFY(press(top(QStringLiteral("diffMeasureButton"))));
        if (runs) {
            QCOMPARE(waitForJob(CuttingModeType::DiffMeasure, modes), QStringLiteral("ended"));
            QVERIFY(m_sim.commandLog().contains(QStringLiteral("gatgat")));
            QVERIFY(m_sim.laserTrace(1, 1).empty());
        } else {
            QTest::qWait(300);
            QVERIFY(!modes.contains(int(CuttingModeType::DiffMeasure)));
            QVERIFY(!cutter->isRunning());
            QVERIFY(!m_sim.commandLog().contains(QStringLiteral("gatgat")));
        }
        disconnect(c);
        checkSafeEnd(m_sim);
    }

    // "计费设置" from the report button's menu: the prices are editable only
    // while the report shows them, are shown with three decimals and take
    // only numbers.
    void billingSettings()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setShowBillingInfo(false);
        s->setAreaUnitPrice(2);
        QQuickWindow *d = dialog(QStringLiteral("BillingSetDialog"));
        QVERIFY(d);
        QVERIFY(choose(QStringLiteral("reportButton"), QStringLiteral("menuBillingSet")));
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(d->title(), QStringLiteral("计费设置"));
        QObject *area = findNamed(d, QStringLiteral("areaPrice"));
        QVERIFY(area);
        QCOMPARE(area->property("text").toString(), QStringLiteral("2.000"));
        QVERIFY(!area->property("enabled").toBool());
        QVERIFY(press(findNamed(d, QStringLiteral("showBilling")), "toggle"));
        QMetaObject::invokeMethod(findNamed(d, QStringLiteral("showBilling")), "toggled");
        QTRY_VERIFY(s->showBillingInfo());
        QTRY_VERIFY(area->property("enabled").toBool());
        for (const char *typed : {"12.5", "abc", "NaN", "1e400"}) {
            area->setProperty("text", QString::fromLatin1(typed));
            QMetaObject::invokeMethod(area, "edited");
            QMetaObject::invokeMethod(area, "commit");
        }
        QCOMPARE(s->areaUnitPrice(), 12.5);
        // A negative or non-numeric price is refused with the field's range
        // warning, and the stored price stays.
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        for (QObject *field : {area, findNamed(d, QStringLiteral("timePrice"))}) {
            QVERIFY(field);
            const QString key = field->property("key").toString();
            const double stored = s->property(key.toLatin1().constData()).toDouble();
            for (const char *typed : {"-3", "-0.001", "abc", "", "1,5"}) {
                warned.clear();
                field->setProperty("text", QString::fromLatin1(typed));
                QMetaObject::invokeMethod(field, "edited");
                QMetaObject::invokeMethod(field, "commit");
                QCOMPARE(s->property(key.toLatin1().constData()).toDouble(), stored);
                QVERIFY2(!warned.isEmpty(), typed);
                QVERIFY2(warned.first().first().toString().contains(field->property("caption").toString()), typed);
            }
        }
        s->setShowBillingInfo(false);
        d->close();
    }

    // The repeat-cut dialog behind "循环加工": its OK arms the repeat and,
    // when so chosen, starts it at once; the cycles cut (or only run the
    // track) as many times as set; "取消循环" disarms it.
    void repeatCut_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cycles");
        QTest::newRow("cut twice") << 0 << 2;
        QTest::newRow("track twice") << 1 << 2;
        QTest::newRow("cut once") << 0 << 1;
    }
    void repeatCut()
    {
        QFETCH(int, mode);
        QFETCH(int, cycles);
        KUserSetting *s = KUserSetting::instance();
        s->setIsRepeateCut(false);
        s->setRemainRepeateCutCount(5);
        s->setRepeateCutInterval(0);
        s->setIsClearRepeateCounter(true);
        s->setIsPressOKToRepeatCut(true);
        s->setEnableSortTips(false);
        setLineSpeed(100);
        placeJob({square(30, 30, 20)});
        QQuickWindow *d = dialog(QStringLiteral("RepeateCutDialog"));
        QVERIFY(d);
        QMetaObject::invokeMethod(d, "openWindow");
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(d->title(), QStringLiteral("循环加工 已加工(5次)"));
        QObject *count = findNamed(d, QStringLiteral("count"));
        // Out of range or not a number: refused, the count stays.
        s->setRepeateCutCount(7);
        QMetaObject::invokeMethod(d, "reload");
        for (const char *typed : {"0", "-3", "1000000000", "x", "NaN"}) {
            count->setProperty("text", QString::fromLatin1(typed));
            QMetaObject::invokeMethod(count, "edited");
            QMetaObject::invokeMethod(count, "commit");
            QCOMPARE(s->repeateCutCount(), 7);
        }
        count->setProperty("text", QString::number(cycles));
        QMetaObject::invokeMethod(count, "edited");
        QMetaObject::invokeMethod(count, "commit");
        QCOMPARE(s->repeateCutCount(), cycles);
        QCOMPARE(s->remainRepeateCutCount(), 0);
        QVERIFY(press(findNamed(d, mode == 0 ? QStringLiteral("modeCut") : QStringLiteral("modeTrack"))));
        QCOMPARE(s->repeateCutMode(), mode);

        m_sim.clearTraces();
        KCutter *cutter = KCutter::instance();
        QSignalSpy ended(cutter, &KCutter::jobEnded);
        QVERIFY(press(findNamed(d, QStringLiteral("okButton"))));
        QVERIFY(!d->isVisible());
        QVERIFY(s->isRepeateCut());
        QVERIFY(cutter->isRunning());
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QString());
        QTRY_VERIFY(!cutter->isRunning());
        QCOMPARE(s->remainRepeateCutCount(), cycles);
        double cut = 0;
        for (const mccsim::Path &p : m_sim.laserTrace(1, 1))
            cut += pathLength(p);
        if (mode == 0)
            QVERIFY2(std::fabs(cut - 80.0 * cycles) < 2.0, qPrintable(QString::number(cut)));
        else
            QCOMPARE(cut, 0.0);
        checkSafeEnd(m_sim);

        // Disarmed from the dialog; with the start not chosen, OK only arms.
        QMetaObject::invokeMethod(d, "openWindow");
        QVERIFY(press(findNamed(d, QStringLiteral("cancelRepeatButton"))));
        QVERIFY(!s->isRepeateCut());
        s->setIsPressOKToRepeatCut(false);
        QMetaObject::invokeMethod(d, "openWindow");
        QVERIFY(press(findNamed(d, QStringLiteral("okButton"))));
        QVERIFY(s->isRepeateCut());
        QVERIFY(!cutter->isRunning());
        s->setIsRepeateCut(false);
    }

    // "已加工" counts the contours marked cut: it moves while a job cuts, keeps
    // what a paused job had cut and reaches the whole drawing when the
    // breakpoint job has cut the rest; the slider marks them by hand.
    void cutDoneCountFollowsTheJobs()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setEnableSortTips(false);
        s->setIsRepeateCut(false);
        setLineSpeed(20);
        placeJob({square(30, 30, 20), square(70, 30, 20)});
        for (const KEntityHandle &e : document()->entities())
            e->setState(KEntity::CutDoneState, false);
        KCutter *cutter = KCutter::instance();
        cutter->refreshCutDoneCount();
        emit KDrawingView::instance()->notifyUpdate();
        QObject *slider = findNamed(m_window, QStringLiteral("cutDoneSlider"));
        QVERIFY(slider);
        QTRY_COMPARE_WITH_TIMEOUT(slider->property("to").toInt(), 2, 10000);
        QCOMPARE(slider->property("value").toInt(), 0);

        QSignalSpy ended(cutter, &KCutter::jobEnded);
        KMessageService::enqueueAnswer(KMessageService::Yes); // a breakpoint left before is discarded
        cutter->cut();
        QVERIFY(cutter->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(slider->property("value").toInt() == 1, 60000);
        QVERIFY(cutter->isRunning());
        KCutterDispatch::instance()->pause();
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        checkSafeEnd(m_sim);
        QCOMPARE(slider->property("value").toInt(), 1);
        // the paused job's breakpoint is located: back, front and continue are offered
        QTRY_VERIFY(s->isBreakPointLocating());

        ended.clear();
        setLineSpeed(100);
        cutter->breakPointCut(true);
        QVERIFY(cutter->isRunning());
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QCOMPARE(ended.first().first().toString(), QString());
        checkSafeEnd(m_sim);
        QTRY_COMPARE(slider->property("value").toInt(), 2);

        // A new work origin places the drawing afresh: the count follows
        // the marks the drawing then holds.
        KActionDispatch::instance()->setRelativeZero(QPointF(7, 9));
        auto marked = [] {
            int n = 0;
            for (const KEntityHandle &e : document()->entities())
                n += e->layer() != 0 && e->testState(KEntity::CutDoneState) ? 1 : 0;
            return n;
        };
        QTRY_COMPARE(slider->property("value").toInt(), marked());
        for (const KEntityHandle &e : document()->entities())
            e->setState(KEntity::CutDoneState, true);
        emit KDrawingView::instance()->notifyUpdate();
        QTRY_COMPARE(slider->property("value").toInt(), 2);

        // By hand: the first contour only.
        slider->setProperty("value", 1);
        QMetaObject::invokeMethod(slider, "moved");
        QCOMPARE(cutter->cutDoneCount(), 1);
        const KEntityList ordered = document()->orderedEntities();
        QVERIFY(ordered.first()->testState(KEntity::CutDoneState));
        QVERIFY(!ordered.last()->testState(KEntity::CutDoneState));
    }
};

QTEST_MAIN(TestWindowEntries)
#include "test_windowentries.moc"

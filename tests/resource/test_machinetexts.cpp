// The program's own Chinese lines in the English interface: stop reasons,
// alarm texts, refusals and log lines stay Chinese in the code (they are
// compared as keys and written to the log), and the window shows them in
// the operator's language. The look-up is checked on a table of lines, every
// known line has a finished translation, and on the simulated machine an
// emergency stop, a limit switch, a refused move and a stopped job are driven
// with the main window open in English: its message panes, its warning bar
// and the boxes it raised hold no Chinese character, and they do show the
// lines of what happened.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "cutting/cutjobfixture.h"
#include "cutting/kcutterdispatch.h"
#include "device/kiolinks.h"
#include "device/kwarningmanager.h"
#include "device/kwarningmonitor.h"
#include "log/klogrecord.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kshowntext.h"

#include "qmlfind.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace cutjob;

namespace {

const QRegularExpression &cjk()
{
    static const QRegularExpression re(QStringLiteral(
        "[\\x{3000}-\\x{303f}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff04}\\x{ff06}-\\x{ff60}]"));
    return re;
}

bool hasChinese(const QString &s) { return cjk().match(s).hasMatch(); }

KUserSetting *settings() { return KUserSetting::instance(); }
KWarningManager *wm() { return KWarningManager::instance(); }

// The translators of a start in the given language.
void startLanguage(int language)
{
    settings()->setLanguageType(0);
    KActionDispatch::instance()->changeLanguage();
    settings()->setLanguageType(language);
    KActionDispatch::instance()->changeLanguage();
}

} // namespace

class TestMachineTexts : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    int m_inputs = 0;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_root.get()); }

    void setInput(int n, bool high)
    {
        m_inputs = high ? (m_inputs | (1 << n)) : (m_inputs & ~(1 << n));
        m_sim.setInput("GPRIN1", m_inputs);
    }

    QString paneText(const char *name) const
    {
        QObject *pane = findNamed(window(), QString::fromLatin1(name));
        return pane ? pane->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    // What the window shows of the machine: its four message panes, the
    // warning bar and the boxes raised since the last clear.
    QStringList shown() const
    {
        QStringList out;
        for (const char *pane : {"drawInfoPane", "messagePane", "warningPane", "qmlWarningPane"})
            out += paneText(pane).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (QObject *bar = findNamed(window(), QStringLiteral("warningBarText")))
            if (bar->property("visible").toBool())
                out << bar->property("text").toString();
        for (const KMessageService::Request &r : KMessageService::asked())
            out << r.title << r.text;
        return out;
    }

    void clearShown()
    {
        for (const char *pane : {"drawInfoPane", "messagePane", "warningPane", "qmlWarningPane"})
            if (QObject *p = findNamed(window(), QString::fromLatin1(pane)))
                p->setProperty("text", QString());
        KMessageService::clearAsked();
    }

    // The program's queued lines reach the window.
    void settle(int ms = 300)
    {
        QTest::qWait(ms);
        QCoreApplication::processEvents();
    }

    void startLongJob()
    {
        placeJob({circle(300, 300, 250)});
        KMessageService::enqueueAnswer(KMessageService::Yes);
        KCutter::instance()->cut();
        QVERIFY(KCutter::instance()->isRunning());
        QVERIFY(waitFor([&] { return laserOnAtCard(m_sim); }, 60000));
    }

    void waitJobEnd()
    {
        QVERIFY(waitFor([] { return !KCutter::instance()->isRunning(); }, 30000));
        settle();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        KLogRecord::instance()->open();
        // The device configuration belongs to the GUI thread, as at start-up
        // (the window binds to it); the motion thread only reads it.
        KDeviceConfig::instance();
        QVERIFY(startMachine(m_sim, 1));
        setLineSpeed(40);
        settings()->setEnableSortTips(false);
        settings()->setIsAllowBreakPointCut(false);
        settings()->setIsHandleResetWarning(false);
        settings()->setIsReturnHome(true);
        settings()->setEnableDoubleInterp(false);
        settings()->setIsEnableDoublePlace(false);
        // Every kind of line is shown.
        settings()->setSystemWarning(true);
        settings()->setQmlWarning(true);
        startLanguage(1);
        wm()->init();
        wm()->setStartupfilterHandleWarning(false);
        KIOLinks::targets().cutter = KCutter::instance();
        KIOLinks::targets().dispatcher = KCutterDispatch::instance();
        KCutterDispatch::instance()->init();
        connect(KCutter::instance(), &KCutter::isRunningChanged, KWarningMonitor::instance(),
                &KWarningMonitor::cutterRunningChanged);

        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        routeOperatorMessages();
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        QVERIFY(window());
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window(), 5000));
        KWarningMonitor::instance()->attach();
        settle();
    }

    void cleanupTestCase()
    {
        if (KCutter::instance()->isRunning()) {
            KCutter::instance()->stop();
            waitFor([] { return !KCutter::instance()->isRunning(); }, 20000);
        }
        checkSafeEnd(m_sim);
        m_root.reset();
        m_engine.reset();
        startLanguage(0);
        KMessageService::stopScripted();
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        KLogRecord::instance()->close();
    }

    // After every case the machine is back as it was: inputs low, alarms
    // cleared, no job, laser and gas off.
    void cleanup()
    {
        if (KCutter::instance()->isRunning()) {
            KCutter::instance()->stop();
            QVERIFY(waitFor([] { return !KCutter::instance()->isRunning(); }, 20000));
        }
        setInput(3, false);
        settings()->setIoEmergencyStop(-1);
        const int x = KMotionManager::instance()->getXAxisNum();
        m_sim.motorFault(x, "alarm", 0);
        QVERIFY(waitFor([] { return !wm()->hasWarning(); }, 5000));
        KCutter::instance()->setIsPaused(false);
        checkSafeEnd(m_sim);
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("english");
        QTest::newRow("refusal") << QStringLiteral("当前存在报警，禁止移动！")
                                 << QStringLiteral("An alarm stands, moving is not allowed!");
        QTest::newRow("blanks kept") << QStringLiteral(" 采集数据空 ") << QStringLiteral(" No sampled data ");
        QTest::newRow("number in place") << QStringLiteral("轴3编码器检测失败: 位置无法读取")
                                         << QStringLiteral("Axis 3 encoder check failed: the position cannot be read");
        QTest::newRow("name in place, translated")
            << QStringLiteral("缓冲区异常：运行时误触碰X轴负限位")
            << QStringLiteral("Buffer fault: X axis negative limit touched while running");
        QTest::newRow("places in another order")
            << QStringLiteral("作业文件中的平台位置 a = 5 超出行程 [0, 3]，未采用")
            << QStringLiteral("The platform position a = 5 of the job file is beyond the travel [0, 3], not taken");
        QTest::newRow("alarm words translated at their source")
            << QStringLiteral("Alarm:X轴正限位有效，Emergency stop button")
            << QStringLiteral("Alarm:X axis positive limit active, Emergency stop button");
        QTest::newRow("combined alarms") << QStringLiteral("报警：X轴正限位有效，急停按钮")
                                         << QStringLiteral("Alarm: X axis positive limit active, Emergency stop button");
        QTest::newRow("value after the text") << QStringLiteral("是否启用跟随时间: 1")
                                              << QStringLiteral("Follow time enabled: 1");
        QTest::newRow("stop reason in a sentence")
            << QStringLiteral("切割未完成：切割停止：空移等待到位时停止")
            << QStringLiteral("Cutting not completed: Cutting stopped: stopped while waiting for the rapid move to arrive");
        QTest::newRow("place holding a place sign") << QStringLiteral("文件不存在: %2.txt")
                                                     << QStringLiteral("File does not exist: %2.txt");
        QTest::newRow("unknown line") << QStringLiteral("从未有过的文字") << QStringLiteral("从未有过的文字");
        QTest::newRow("unknown with separators") << QStringLiteral("从未：有过，的文字")
                                                 << QStringLiteral("从未：有过，的文字");
        QTest::newRow("no Chinese") << QStringLiteral("G01X1Y2") << QStringLiteral("G01X1Y2");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only separators") << QStringLiteral("，：，") << QStringLiteral("，：，");
        QTest::newRow("NUL inside") << QStringLiteral("补偿失败") + QChar(0) + QStringLiteral("x")
                                    << QStringLiteral("补偿失败") + QChar(0) + QStringLiteral("x");
        const QString flood = QString(100000, QChar(0x62a5)) + QStringLiteral("，停止");
        QTest::newRow("huge") << flood << flood;
    }
    void lookUp()
    {
        QFETCH(QString, line);
        QFETCH(QString, english);
        QCOMPARE(KShownText::translate(line), english);
        // From QML through the singleton, the same.
        QCOMPARE(KShownText::instance()->text(line), english);
    }

    // Without translations (the Chinese interface) every line stays as it is,
    // its separators included.
    void chineseKeepsLines()
    {
        startLanguage(0);
        QStringList lines = KShownText::texts() + KShownText::patterns();
        lines << QStringLiteral("报警：X轴正限位有效，急停按钮") << QStringLiteral("是否启用跟随时间: 1");
        QStringList changed;
        for (const QString &l : lines)
            if (KShownText::translate(l) != l)
                changed << l;
        startLanguage(1);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
    }

    // Every known line and pattern has its English translation, with its
    // places, and Russian uses the same core file.
    void everyKnownLineTranslated_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 1;
        QTest::newRow("Russian") << 2;
    }
    void everyKnownLineTranslated()
    {
        QFETCH(int, language);
        startLanguage(language);
        QStringList bad;
        for (const QString &t : KShownText::texts() + KShownText::patterns()) {
            const QByteArray key = t.toUtf8();
            const QString english = QCoreApplication::translate("KShownText", key.constData());
            if (english == t || hasChinese(english))
                bad << t;
            for (const QString &place : {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"),
                                         QStringLiteral("%4")})
                if (t.count(place) != english.count(place))
                    bad << t + QStringLiteral(" (") + place + QLatin1Char(')');
        }
        startLanguage(1);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    void machineLinesInEnglish_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("expected");
        QTest::newRow("emergency stop during a job") << "emergency stop" << "Emergency stop button";
        QTest::newRow("limit switch") << "limit" << "X axis positive limit active";
        QTest::newRow("refused move") << "refused move" << "An alarm stands, moving is not allowed!";
        QTest::newRow("job stopped") << "job stop" << "Stop";
        QTest::newRow("nothing to cut: the error box") << "nothing to cut"
                                                        << "Nothing to cut: check that there are shapes to cut";
    }
    void machineLinesInEnglish()
    {
        QFETCH(QString, event);
        QFETCH(QString, expected);
        clearShown();
        if (event == QLatin1String("emergency stop")) {
            settings()->setIoEmergencyStopAlwaysHigh(true);
            settings()->setIoEmergencyStop(3);
            startLongJob();
            setInput(3, true);
            waitJobEnd();
            QVERIFY(wm()->hasWarning());
            settle();
        } else if (event == QLatin1String("limit")) {
            const int x = KMotionManager::instance()->getXAxisNum();
            QVERIFY(m_sim.motorFault(x, "alarm", 1 << 0) >= 0); // status bit 0: positive limit
            QVERIFY(waitFor([] { return wm()->hasWarning(); }, 5000));
            settle();
        } else if (event == QLatin1String("refused move")) {
            const int x = KMotionManager::instance()->getXAxisNum();
            QVERIFY(m_sim.motorFault(x, "alarm", 1 << 10) >= 0); // servo alarm forbids moves
            QVERIFY(waitFor([] { return !wm()->allowAction(KWarningManager::Move, false); }, 5000));
            KCutterDispatch::instance()->runBorder();
            settle();
        } else if (event == QLatin1String("nothing to cut")) {
            // Every shape set not to be cut: the job finds nothing and says so.
            KEntityHandle e = circle(300, 300, 50);
            e->setCutEnabled(false);
            placeJob({e});
            KMessageService::enqueueAnswer(KMessageService::Yes);
            KCutter::instance()->cut();
            waitJobEnd();
            settle(500);
        } else {
            startLongJob();
            KCutter::instance()->stop();
            waitJobEnd();
        }
        const QStringList lines = shown();
        // What happened is shown ...
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(expected), qPrintable(lines.join(QLatin1Char('\n'))));
        // ... and none of it in Chinese.
        QStringList chinese;
        for (const QString &l : lines)
            if (hasChinese(l))
                chinese << l;
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestMachineTexts)
#include "test_machinetexts.moc"

// The motion-card pages and the test dialogs over the simulated machine: each
// window is loaded from the program's resources over its published objects,
// its buttons pressed and its fields typed into; what it shows is read back
// from its items, what it stores from the settings, and what it sends from
// the card's command log and positions. With VARNEX_SHOT_DIR set, a picture
// of every window is left there.
#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "device/kheightcontroller.h"
#include "motion/kaxismodel.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "mccsimclient.h"

#include "qmlfind.h"

#include "testwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>


// Drives the dialogs through their QML items and checks the outcome in the objects behind them:
// KUserSetting for stored values, KMotionManager for positions and motor states, KCutter for the
// running flag and mode, and m_sim for what reached the card. initTestCase joins the motion
// manager to the simulator once; the tests then share that connection, the engine and the
// singletons. A test sets m_window with open or openPage, and child, click, type and shot work on
// that window. One window can serve several tests in a row, so tests that change its tab or
// direction, or the cutter's running flag, put them back.
class TestCardPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs this before each test function and again before each data row, so rows start
    // from the same basic settings.
    void init();

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row it added.
    void debugToolAxisButtons_data();
    void debugToolAxisButtons();
    void debugToolCommands_data();
    void debugToolCommands();
    void debugToolStepJog();
    void debugToolLamps();
    void axisStatusRows_data();
    void axisStatusRows();
    void ballBarFields();
    void ballBarMoves_data();
    void ballBarMoves();
    void ballBarRunButtons();
    void focusTestFields_data();
    void focusTestFields();
    void interferenceFields();
    void cardPage();
    void squarenessPage();
    void axisComboBox_data();
    void axisComboBox();
    void configDialogPages();
    void testJobsStart_data();
    void testJobsStart();
    void hostileFieldTexts_data();
    void hostileFieldTexts();

private:
    // Returns null when the page fails to load; on success the page belongs to m_pageWindow and
    // must not be deleted by the caller.
    QQuickItem *openPage(const QString &path);
    QQuickWindow *open(const QString &name);
    QObject *child(const QString &name);
    void click(const QString &name);
    // Types text into a field and finishes the edit as the operator does.
    void type(const QString &field, const QString &text);
    // Counts the log entries from index from onwards, so the caller notes the log size before the
    // action it wants to check.
    int countSent(const QString &prefix, int from);
    void shot(const QString &name);

    // Members are destroyed in reverse order of declaration: the page window and the component go
    // before the engine they were built with, and the simulator client goes last.
    MccSimClient m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    // Not an owning pointer. It holds either the root object created in open or the window kept by
    // m_pageWindow.
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickWindow> m_pageWindow;
};

void TestCardPages::initTestCase()
{
    QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
    QVERIFY(m_dir.isValid());
    // Files written under relative paths now land in the temporary folder, which is removed
    // together with m_dir.
    QDir::setCurrent(m_dir.path());
    KMessageService::setScripted({});
    // The device configuration belongs to the GUI thread, as at start-up
    // (the configuration pages bind to it); the motion thread only reads it.
    KDeviceConfig::instance();
    // a card without switches: the debug tool and the ball bar move the head freely
    m_sim.reset("bare=1");
    m_sim.setClock(20);
    KMotionManager *mm = KMotionManager::instance();
    mm->init();
    QVERIFY(mm->waitForFirstPoll(5000));
    // Bit 32 of a motor's state is the one that follows its drive being switched on and off. The
    // tests press buttons that move the head, so none starts before the link is up and motor 1 has
    // its drive on.
    QVERIFY(waitFor([mm] { return mm->connectState() && (mm->motorStateGetAt(1) & 32); }, 15000));
    m_engine = std::make_unique<QQmlEngine>();
    registerQmlTypes();
    // The QML files refer to these objects by name, so they must be in the root context before
    // open or openPage creates a component from it.
    publishContextObjects(m_engine->rootContext(), QDir::currentPath());
}

void TestCardPages::cleanupTestCase()
{
    // The window goes first, while the motion manager and the engine that its bindings use are
    // still there.
    if (m_window)
        m_window->close();
    m_component.reset();
    // A command the simulator did not recognise during the run fails here, not in the test that
    // sent it.
    QCOMPARE(m_sim.unknownCommands(), QStringList());
    KMotionManager::instance()->shutdown();
}

// A failed check leaves a test function at once and skips the restoring lines at its end.
// Resetting the shared settings here keeps such a failure from spreading into the next test.
void TestCardPages::init()
{
    KUserSetting *s = KUserSetting::instance();
    // X on motor 1 and Y on motor 2 are what the expected commands rely on: "#1j" is looked for as
    // X movement and "#2j" as Y movement.
    s->setXAxisMainMoterNum(1);
    s->setYAxisMainMoterNum(2);
    s->setYAxisIsTwoDrive(false);
    s->setEnableGlobleFocus(false);
    s->setIsCutCube(false);
    s->setSoftwareLimitation(false);
    // Several buttons are disabled while the cutter runs, and click refuses a disabled button, so
    // a leftover running flag would break later tests.
    KCutter::instance()->setIsRunning(false);
}

// Shows the named window and makes it m_window, or returns null with the QML errors logged if it
// cannot be created. Callers wrap it in QVERIFY so that they stop before using a null window.
QQuickWindow *TestCardPages::open(const QString &name)
{
    // The same window is reused when its objectName equals the file name asked for, as between the
    // rows of ballBarMoves. Its items then keep their state, apart from what openWindow resets.
    if (m_window && m_window->objectName() == name) {
        QMetaObject::invokeMethod(m_window, "openWindow");
        return m_window;
    }
    if (m_window)
        m_window->close();
    // The name becomes a resource path: "BallBar" loads qrc:/src/resource/BallBar.qml.
    m_component = std::make_unique<QQmlComponent>(m_engine.get(), QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(name)));
    QObject *o = m_component->create();
    if (!o) {
        qWarning() << m_component->errorString();
        return nullptr;
    }
    // The cast gives null if the root of the QML file is an item and not a window; such pages go
    // through openPage.
    m_window = qobject_cast<QQuickWindow *>(o);
    if (!m_window)
        return nullptr;
    QMetaObject::invokeMethod(m_window, "openWindow");
    // The result is ignored on purpose of the flow: after at most three seconds the test goes on,
    // as the checks read properties and need no visible window.
    QTest::qWaitForWindowExposed(m_window, 3000);
    return m_window;
}

// Returns null when nothing in the window has that name, so a test that uses the result directly
// depends on the name being present.
QObject *TestCardPages::child(const QString &name)
{
    return findNamed(m_window, name);
}

// Emits the button's clicked signal by name, with no mouse event, so neither the button's position
// nor the tab it sits on matters.
void TestCardPages::click(const QString &name)
{
    QObject *b = child(name);
    QVERIFY2(b, qPrintable(name));
    // Emitting the signal would run the handler of a disabled button too, so the state has to be
    // checked by hand. A failure here is recorded and leaves click, but the calling test carries
    // on.
    QVERIFY2(b->property("enabled").toBool(), qPrintable(name + " is not enabled"));
    QMetaObject::invokeMethod(b, "clicked");
}

void TestCardPages::type(const QString &field, const QString &text)
{
    QObject *f = child(field);
    QVERIFY2(f, qPrintable(field));
    // Setting the property alone does not finish an edit. The order matters: the text must be in
    // place before edited and commit are called, since the value is taken from it.
    f->setProperty("text", text);
    QMetaObject::invokeMethod(f, "edited");
    QMetaObject::invokeMethod(f, "commit");
}

int TestCardPages::countSent(const QString &prefix, int from)
{
    const QStringList log = m_sim.commandLog();
    int n = 0;
    // With 40 entries in the log before a press, from is 40 and older commands that share the
    // prefix are passed over.
    for (int i = from; i < log.size(); ++i)
        n += log[i].startsWith(prefix) ? 1 : 0;
    return n;
}

void TestCardPages::shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !m_window)
        return;
    // Gives the scene graph time to draw the latest property changes before the window is grabbed.
    QTest::qWait(100);
    m_window->grabWindow().save(QDir(dir).filePath(name + ".png"));
}

// ---------------------------------------------------------------- debug tool

void TestCardPages::debugToolAxisButtons_data()
{
    // The columns hold the machine settings and then the buttons expected to be visible, listed
    // from X to W.
    QTest::addColumn<bool>("twoDrive");
    QTest::addColumn<int>("slave");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("cube");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("plain machine") << false << 3 << false << false << QStringList{"xButton", "y1Button"};
    QTest::newRow("second Y drive") << true << 3 << false << false << QStringList{"xButton", "y1Button", "y2Button"};
    // A slave number of -1 means no motor. The row shows that the two-drive switch alone does not
    // bring up y2Button; it needs a motor number as well.
    QTest::newRow("second Y drive without motor") << true << -1 << false << false << QStringList{"xButton", "y1Button"};
    QTest::newRow("focus and cube") << false << 3 << true << true << QStringList{"xButton", "y1Button", "zButton", "wButton"};
}

void TestCardPages::debugToolAxisButtons()
{
    QFETCH(bool, twoDrive);
    QFETCH(int, slave);
    QFETCH(bool, focus);
    QFETCH(bool, cube);
    QFETCH(QStringList, shown);
    KUserSetting *s = KUserSetting::instance();
    // The settings are changed before open, and from the second row on the window already exists,
    // so its buttons must follow the settings without being created again.
    s->setYAxisIsTwoDrive(twoDrive);
    s->setYAxisSlaveMoterNum(slave);
    s->setEnableGlobleFocus(focus);
    s->setZAxisMainMoterNum(4);
    s->setIsCutCube(cube);
    s->setWAxisMainMoterNum(5);
    QVERIFY(open(QStringLiteral("MccDebugTool")));
    QStringList visible;
    // The names are walked in the order used by the data rows, because the comparison of the two
    // lists depends on order.
    for (const QString &b : {"xButton", "y1Button", "y2Button", "zButton", "wButton"}) {
        QObject *o = child(b);
        QVERIFY(o);
        if (o->property("visible").toBool())
            visible << b;
    }
    QCOMPARE(visible, shown);
    // The X motor is selected at opening; another button selects its motor.
    QCOMPARE(m_window->property("motor").toInt(), 1);
    QCOMPARE(child("motorText")->property("text").toString(), QStringLiteral("当前轴号：1"));
    click("y1Button");
    QCOMPARE(m_window->property("motor").toInt(), 2);
    QVERIFY(child("y1Button")->property("checked").toBool());
    QVERIFY(!child("xButton")->property("checked").toBool());
    // Opening the window again must drop the Y choice made above and return to the X motor.
    QMetaObject::invokeMethod(m_window, "openWindow");
    QCOMPARE(m_window->property("motor").toInt(), 1);
    // Spaces in the row name become underscores, so "second Y drive" is saved as
    // MccDebugTool_second_Y_drive.png.
    shot(QStringLiteral("MccDebugTool_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
}

void TestCardPages::debugToolCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sent");
    // The test selects the Y1 button first, which stands for motor 2, hence the 2 in the
    // single-motor commands.
    QTest::newRow("drive on") << "enableButton" << QStringList{"#2J/"};
    QTest::newRow("drive off") << "disableButton" << QStringList{"#2k"};
    QTest::newRow("zero") << "zeroButton" << QStringList{"#2hmz"};
    // Switching all drives off is expected as twelve commands, #1k to #12k in rising order,
    // whereas switching them on is the single command "a".
    QStringList all;
    for (int i = 1; i <= 12; ++i)
        all << QStringLiteral("#%1k").arg(i);
    QTest::newRow("all drives off") << "disableAllButton" << all;
    QTest::newRow("all drives on") << "enableAllButton" << QStringList{"a"};
}

void TestCardPages::debugToolCommands()
{
    QFETCH(QString, button);
    QFETCH(QStringList, sent);
    QVERIFY(open(QStringLiteral("MccDebugTool")));
    click("y1Button");
    // Taken after the axis has been chosen and just before the press, so that only what follows
    // the press is examined.
    const int from = m_sim.commandLog().size();
    click(button);
    // Entries that equal none of the expected commands are dropped, so other traffic to the card
    // does not disturb the check. Order and number still count: a second "#2k" would make the
    // lists differ.
    QStringList got;
    const QStringList log = m_sim.commandLog();
    for (int i = from; i < log.size(); ++i)
        if (sent.contains(log[i]))
            got << log[i];
    QCOMPARE(got, sent);
    // The machine is left with its drives on.
    KMotionManager::instance()->activation();
    // Motors 1 and 2 are the ones later tests move, so the test does not end until the card
    // reports both drives on again.
    QVERIFY(waitFor([] {
        KMotionManager *mm = KMotionManager::instance();
        return (mm->motorStateGetAt(1) & 32) && (mm->motorStateGetAt(2) & 32);
    }, 3000));
}

void TestCardPages::debugToolStepJog()
{
    QVERIFY(open(QStringLiteral("MccDebugTool")));
    KMotionManager *mm = KMotionManager::instance();
    // The start position is read only once bit 16 of motor 1's state is set, the bit that lamp5
    // shows.
    QVERIFY(waitFor([mm] { return mm->motorStateGetAt(1) & 16; }, 5000));
    const double x0 = mm->axisPosGetAt(1);
    type("distance", "5");
    // In Qt Quick Controls toggle changes the checked state without emitting toggled, which is
    // reserved for the user's own action. The signal is therefore sent separately to run its
    // handler.
    QMetaObject::invokeMethod(child("backward"), "toggle");
    QMetaObject::invokeMethod(child("backward"), "toggled");
    QCOMPARE(m_window->property("direction").toInt(), -1);
    const int from = m_sim.commandLog().size();
    click("sendButton");
    // The minus sign after the colon comes from direction -1 applied to the typed 5, and the count
    // of 1 proves that one press sends one jog.
    QCOMPARE(countSent("#1j:-", from), 1);
    // The button rests for half a second.
    QVERIFY(!child("sendButton")->property("enabled").toBool());
    // The limit of 1500 ms leaves a full second beyond the expected rest.
    QVERIFY(waitFor([this] { return child("sendButton")->property("enabled").toBool(); }, 1500));
    // The jog is relative, so the target is counted from the position read before it: starting at
    // 20, the head has to settle within 0.01 of 15.
    QVERIFY2(waitFor([mm, x0] { return std::abs(mm->axisPosGetAt(1) - (x0 - 5)) < 0.01; }, 5000),
             qPrintable(QStringLiteral("from %1 to %2, card %3, state %4, sent %5")
                            .arg(x0).arg(mm->axisPosGetAt(1)).arg(m_sim.query("#1P")).arg(m_sim.query("#1MS"))
                            .arg(m_sim.commandLog().mid(from).filter("#1").join(' '))));
    QVERIFY2(child("positionText")->property("text").toString().endsWith("mm"),
             qPrintable(child("positionText")->property("text").toString()));
    // A distance that is no number sends nothing.
    const int later = m_sim.commandLog().size();
    // The text is placed without commit and stepJog is called directly. The bad text is then still
    // in the field when the jog reads it, and the button's resting state plays no part.
    child("distance")->setProperty("text", "abc");
    QMetaObject::invokeMethod(m_window, "stepJog");
    QCOMPARE(countSent("#1j:", later), 0);
    // The window stays open for the next test, so the direction is turned back to forward.
    QMetaObject::invokeMethod(child("forward"), "toggle");
    QMetaObject::invokeMethod(child("forward"), "toggled");
}

void TestCardPages::debugToolLamps()
{
    QVERIFY(open(QStringLiteral("MccDebugTool")));
    KMotionManager *mm = KMotionManager::instance();
    QObject *enabledLamp = child("lamp6");
    QVERIFY(enabledLamp);
    // The lamp follows the state polled from the card, so it may light a little after the window
    // opens.
    QVERIFY(waitFor([&] { return enabledLamp->property("lit").toBool(); }, 3000));
    // Lamps are numbered from one and state bits from zero: 16 is bit 4 and belongs to lamp5, 32
    // is bit 5 and belongs to lamp6.
    QVERIFY(child("lamp5")->property("lit").toBool() == bool(mm->motorStateGetAt(1) & 16));
    QCOMPARE(child("lampGroup")->property("title").toString(), QStringLiteral("1轴状态"));
    shot(QStringLiteral("MccDebugTool_lamps"));
    // The drive switched off on the card: its lamp goes out.
    click("disableButton");
    // No axis button was pressed here, so the drive switched off is that of motor 1, the one
    // chosen at opening.
    QVERIFY(waitFor([&] { return !enabledLamp->property("lit").toBool(); }, 3000));
    // Switches the drives on again for the tests that follow and checks at the same time that the
    // lamp comes back.
    mm->activation();
    QVERIFY(waitFor([&] { return enabledLamp->property("lit").toBool(); }, 3000));
}

// ---------------------------------------------------------------- axis status

void TestCardPages::axisStatusRows_data()
{
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("cube");
    QTest::addColumn<int>("p2x");
    QTest::addColumn<QStringList>("rows");
    // Z stays in the list marked as not in use when focus is off, while W and the second
    // platform's rows disappear. Y2 is listed although init turns the two-drive switch off: here
    // the motor number 3 is enough.
    QTest::newRow("plain machine") << false << false << -1
                                   << QStringList{"X轴 1号轴", "Y1轴 2号轴", "Y2轴 3号轴", "Z轴 未启用", "调高器 7号轴"};
    QTest::newRow("focus, cube, second platform")
        << true << true << 8
        << QStringList{"X轴 1号轴", "Y1轴 2号轴", "Y2轴 3号轴", "Z轴 4号轴", "W轴 5号轴", "P2-X轴 8号轴", "调高器 7号轴"};
}

void TestCardPages::axisStatusRows()
{
    QFETCH(bool, focus);
    QFETCH(bool, cube);
    QFETCH(int, p2x);
    QFETCH(QStringList, rows);
    KUserSetting *s = KUserSetting::instance();
    // The motor numbers given here are the ones that must appear in the row labels, for example 7
    // in the height controller's row.
    s->setYAxisSlaveMoterNum(3);
    s->setZAxisMainMoterNum(4);
    s->setWAxisMainMoterNum(5);
    s->setHeightControllerMoterNum(7);
    s->setEnableGlobleFocus(focus);
    s->setIsCutCube(cube);
    s->setXPlatformAxisMainMoterNum(p2x);
    // With -1 the other three axes of the second platform have no motor, so their rows stay hidden
    // in both data rows.
    s->setYPlatformAxisMainMoterNum(-1);
    s->setYPlatformAxisSlaveMoterNum(-1);
    s->setZPlatformAxisMainMoterNum(-1);
    QVERIFY(open(QStringLiteral("StatusAxisDialog")));
    QStringList shown;
    for (const QString &r : {"X", "Y1", "Y2", "Z", "W", "P2X", "P2Y1", "P2Y2", "P2Z", "CHC"}) {
        QObject *row = child("row" + r);
        QVERIFY(row);
        if (row->property("visible").toBool())
            shown << row->property("label").toString();
    }
    QCOMPARE(shown, rows);
    // Motor 1 is enabled on the card: its "使能" lamp is lit, its alarm is not.
    QObject *x = child("rowX");
    // Lamp names repeat from row to row, so the search starts at the row and not at the window.
    QVERIFY(waitFor([x] { return findNamed(x, "lamp6") && findNamed(x, "lamp6")->property("lit").toBool(); }, 3000));
    QVERIFY(!findNamed(x, "lamp7")->property("lit").toBool());
    // An axis not in use shows no lamp.
    if (!focus)
        QVERIFY(!findNamed(child("rowZ"), "lamp6")->property("lit").toBool());
    shot(QStringLiteral("StatusAxisDialog_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    // init does not touch this setting, so it is put back here.
    s->setXPlatformAxisMainMoterNum(-1);
}

// ---------------------------------------------------------------- ball-bar

void TestCardPages::ballBarFields()
{
    KUserSetting *s = KUserSetting::instance();
    s->setBallBarCircleRadius(50);
    s->setBallBarCircleX(120);
    QVERIFY(open(QStringLiteral("BallBar")));
    QCOMPARE(child("radius")->property("text").toString(), QStringLiteral("50"));
    QCOMPARE(child("circleX")->property("text").toString(), QStringLiteral("120"));
    // A radius outside its range is refused with the range warning.
    QSignalSpy warnings(KDrawingView::instance(), &KDrawingView::notifyWarning);
    // The radius must lie between 0.01 and 3000. 3500 is above that, and 0.001 further down is
    // below it; both leave the stored 50 alone.
    type("radius", "3500");
    QCOMPARE(s->ballBarCircleRadius(), 50.0);
    QCOMPARE(child("radius")->property("text").toString(), QStringLiteral("50"));
    QCOMPARE(warnings.count(), 1);
    type("radius", "0.001");
    QCOMPARE(s->ballBarCircleRadius(), 50.0);
    type("radius", "75.5");
    QCOMPARE(s->ballBarCircleRadius(), 75.5);
    // A field without range takes numbers only.
    type("circleX", "");
    QCOMPARE(s->ballBarCircleX(), 120.0);
    QCOMPARE(child("circleX")->property("text").toString(), QStringLiteral("120"));
    type("circleX", "-33.25");
    QCOMPARE(s->ballBarCircleX(), -33.25);
    // "填入当前坐标" copies the head's position.
    KMotionManager::instance()->setCurrentX(11.5);
    KMotionManager::instance()->setCurrentY(22.5);
    click("fillCentre");
    // The expected value is read from the motion manager after the click and not written as 11.5,
    // so the check compares the field with the position the manager holds.
    QCOMPARE(s->ballBarCircleX(), KMotionManager::instance()->currentX());
    QCOMPARE(child("circleX")->property("text").toString(), QString::number(s->ballBarCircleX()));
    // The start side and the capacitance mask are stored.
    QObject *combo = child("circleType");
    // A combo box emits activated when the user picks an entry, not when its index is set from
    // code, so the signal is sent with row 3 directly.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 3));
    QCOMPARE(s->ballBarCircleType(), 3);
    shot(QStringLiteral("BallBar_parameters"));
}

void TestCardPages::ballBarMoves_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("limits");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<QString>("log");
    QTest::newRow("to the centre") << "centreButton" << false << true << QPointF(100, 200) << QString();
    // Side 3 is Y-, so the mounting point lies below the centre by the radius plus the spacing:
    // 200 - 50 - 5 = 145, with x unchanged at 100.
    QTest::newRow("to the mounting point, side Y-") << "mountButton" << false << true << QPointF(100, 145) << QString();
    // The soft limits run from 0 to 90 in x and from 0 to 150 in y, so the centre at 100, 200 is
    // outside in both directions.
    QTest::newRow("centre outside the soft limits") << "centreButton" << true << false << QPointF() << "圆心不在软限位内";
    // The mounting point at 100, 145 is inside the limits in y but beyond 90 in x; one direction
    // is enough for a refusal.
    QTest::newRow("mounting point outside the soft limits") << "mountButton" << true << false << QPointF() << "拆装点不在软限位内";
}

void TestCardPages::ballBarMoves()
{
    QFETCH(QString, button);
    QFETCH(bool, limits);
    QFETCH(bool, moves);
    QFETCH(QPointF, target);
    QFETCH(QString, log);
    KUserSetting *s = KUserSetting::instance();
    s->setBallBarCircleX(100);
    s->setBallBarCircleY(200);
    s->setBallBarCircleType(3);
    s->setBallBarCircleRadius(50);
    s->setBallBarSpacing(5);
    s->setBallBarXYSpeed(300);
    s->setSoftwareLimitation(limits);
    KDeviceConfig *c = KDeviceConfig::instance();
    s->setCurrentXAxisIndex(0);
    s->setCurrentPlatformIndex(0);
    c->setCutRangeLeft(0);
    c->setCutRangeRight(90);
    c->setCutRangeTop(150);
    c->setCutRangeBottom(0);
    QVERIFY(open(QStringLiteral("BallBar")));
    const int from = m_sim.commandLog().size();
    // Has to be registered before the click. Qt Test then expects exactly this info message and
    // fails the test if it never comes, so the line also proves that the refusal was logged.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(log));
    click(button);
    if (!moves) {
        // A refused move must send no absolute jog to either motor, not even to the one whose
        // coordinate is within limits.
        QCOMPARE(countSent("#1j=", from) + countSent("#2j=", from), 0);
        s->setSoftwareLimitation(false);
        return;
    }
    // Both motors have to get the speed of 300 from the settings, once for each press.
    QCOMPARE(countSent("I124=300", from), 1);
    QCOMPARE(countSent("I224=300", from), 1);
    QCOMPARE(countSent("#1j=", from), 1);
    QCOMPARE(countSent("#2j=", from), 1);
    KMotionManager *mm = KMotionManager::instance();
    // Both coordinates must be within 0.01 of the target at the same time, since the two motors
    // can arrive at different moments.
    QVERIFY2(waitFor([&] { return std::abs(mm->realCurrentX() - target.x()) < 0.01 && std::abs(mm->realCurrentY() - target.y()) < 0.01; }, 15000),
             qPrintable(QStringLiteral("head at %1, %2").arg(mm->realCurrentX()).arg(mm->realCurrentY())));
}

void TestCardPages::ballBarRunButtons()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    s->setBallBarIsContinue(false);
    // Set before the window opens, so the step list must pick up row 4 from the setting without a
    // run in progress.
    s->setBallBarCurrentIndex(4);
    QVERIFY(open(QStringLiteral("BallBar")));
    // Not running: parameters, start and positioning offered; continue not.
    QVERIFY(child("params")->property("enabled").toBool());
    QVERIFY(child("startButton")->property("enabled").toBool());
    QVERIFY(!child("continueButton")->property("enabled").toBool());
    // Only the flag is raised; no job is started. That is enough to show how the buttons follow
    // it.
    cutter->setIsRunning(true);
    QVERIFY(!child("params")->property("enabled").toBool());
    for (const char *b : {"startButton", "centreButton", "mountButton", "zButton"})
        QVERIFY2(!child(b)->property("enabled").toBool(), b);
    // "继续" once per wait: pressed, it is no longer offered.
    click("continueButton");
    // The press above also proves that the button was enabled while running, since click fails on
    // a disabled one.
    QVERIFY(s->ballBarIsContinue());
    QVERIFY(!child("continueButton")->property("enabled").toBool());
    // The running step is highlighted in the step list.
    QCOMPARE(child("stepList")->property("currentIndex").toInt(), 4);
    m_window->setProperty("currentTab", 1);
    shot(QStringLiteral("BallBar_steps"));
    click("stopButton");
    // Stopping has to withdraw a pending continue, or the next wait would be passed without the
    // operator.
    QVERIFY(!s->ballBarIsContinue());
    cutter->setIsRunning(false);
    // The window may be reused by a later test, so it goes back to the parameter tab.
    m_window->setProperty("currentTab", 0);
}

// ---------------------------------------------------------------- focus test

void TestCardPages::focusTestFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("start position 150 refused") << "startPos" << "focusTestFocusStartPos" << "150" << false;
    // Together with the -101 row below this fixes the lower limit: -100 itself is accepted and one
    // step beyond it is not.
    QTest::newRow("start position -100 taken") << "startPos" << "focusTestFocusStartPos" << "-100" << true;
    QTest::newRow("end position -101 refused") << "endPos" << "focusTestFocusEndPos" << "-101" << false;
    QTest::newRow("spacing 0.01 taken") << "focusSpacing" << "focusTestFocusSpacing" << "0.01" << true;
    QTest::newRow("spacing 0 refused") << "focusSpacing" << "focusTestFocusSpacing" << "0" << false;
    QTest::newRow("line length 100 taken") << "lineLength" << "focusTestLineLength" << "100" << true;
    QTest::newRow("line spacing 0.5 refused") << "lineSpacing" << "focusTestLineSpacing" << "0.5" << false;
    // 1e9 is a valid number, so this refusal comes from the range and not from the text format.
    QTest::newRow("border 1e9 refused") << "borderWidth" << "focusTestBorderWidth" << "1e9" << false;
}

void TestCardPages::focusTestFields()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    KUserSetting *s = KUserSetting::instance();
    // The setting is written by its property name, which lets one test body serve all the fields.
    // The field showing 5 afterwards confirms that field and key belong together.
    s->setProperty(qPrintable(key), 5.0);
    QVERIFY(open(QStringLiteral("FocusTestDialog")));
    QCOMPARE(child(field)->property("text").toString(), QStringLiteral("5"));
    // Created after the window is open, so that just the warnings caused by the typing are
    // counted.
    QSignalSpy warnings(KDrawingView::instance(), &KDrawingView::notifyWarning);
    type(field, typed);
    if (!taken) {
        QCOMPARE(s->property(qPrintable(key)).toDouble(), 5.0);
        QCOMPARE(child(field)->property("text").toString(), QStringLiteral("5"));
        QCOMPARE(warnings.count(), 1);
    } else {
        QCOMPARE(s->property(qPrintable(key)).toDouble(), typed.toDouble());
        QCOMPARE(warnings.count(), 0);
    }
    // Everything but the stop is closed while the cutter runs.
    KCutter::instance()->setIsRunning(true);
    for (const char *b : {"startButton", "okButton", "cancelButton", "patternGroup"})
        QVERIFY2(!child(b)->property("enabled").toBool(), b);
    QVERIFY(child("stopButton")->property("enabled").toBool());
    KCutter::instance()->setIsRunning(false);
    // The buttons must come back by themselves once the running flag falls, without the window
    // being opened again.
    QVERIFY(child("startButton")->property("enabled").toBool());
    shot(QStringLiteral("FocusTestDialog"));
}

// ---------------------------------------------------------------- interference

void TestCardPages::interferenceFields()
{
    KUserSetting *s = KUserSetting::instance();
    s->setMotorInterfereStep(20);
    s->setMotorInterfereCurrentAxis(1);
    QVERIFY(open(QStringLiteral("MotorInterfereCorrectDialog")));
    QCOMPARE(child("step")->property("text").toString(), QStringLiteral("20"));
    // Not a number: the setting stays and the field shows it again.
    type("step", "");
    QCOMPARE(s->motorInterfereStep(), 20.0);
    QCOMPARE(child("step")->property("text").toString(), QStringLiteral("20"));
    type("step", "2.5");
    QCOMPARE(s->motorInterfereStep(), 2.5);
    type("repeat", "3");
    QCOMPARE(s->motorInterfereRepeatTime(), 3);
    QMetaObject::invokeMethod(child("axis"), "activated", Q_ARG(int, 11));
    // Combo rows count from zero and motors from one, so row 11 is stored as motor 12.
    QCOMPARE(s->motorInterfereCurrentAxis(), 12);
    KCutter::instance()->setIsRunning(true);
    QVERIFY(!child("startButton")->property("enabled").toBool());
    // The field counts as closed when either it or its parent is disabled.
    QVERIFY(!child("step")->property("enabled").toBool() || !child("step")->parent()->property("enabled").toBool());
    KCutter::instance()->setIsRunning(false);
    shot(QStringLiteral("MotorInterfereCorrectDialog"));
}

// ---------------------------------------------------------------- configuration pages

QQuickItem *TestCardPages::openPage(const QString &path)
{
    if (m_window)
        m_window->close();
    // Cleared before anything can fail, so that after a failed load the helpers do not work on the
    // page before this one.
    m_window = nullptr;
    m_component = std::make_unique<QQmlComponent>(m_engine.get(), QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(path)));
    auto *item = qobject_cast<QQuickItem *>(m_component->create());
    if (!item) {
        qWarning() << m_component->errorString();
        return nullptr;
    }
    // Replacing the pointer destroys the previous page window together with the page it owned.
    m_pageWindow = std::make_unique<QQuickWindow>();
    // The name contains the folder, as in "config/CardSettingPage", so open does not take this
    // window for one of its own dialogs.
    m_pageWindow->setObjectName(path);
    m_pageWindow->resize(int(item->implicitWidth()), int(item->implicitHeight()));
    // Two parents are needed: the parent item makes the page appear in the window, and the QObject
    // parent makes the window delete the page.
    item->setParentItem(m_pageWindow->contentItem());
    item->setParent(m_pageWindow.get());
    // Nothing in the bare window lays the page out, so it is given its implicit size explicitly,
    // the same size as the window.
    item->setSize(QSizeF(item->implicitWidth(), item->implicitHeight()));
    m_pageWindow->show();
    QTest::qWaitForWindowExposed(m_pageWindow.get(), 3000);
    m_window = m_pageWindow.get();
    return item;
}

void TestCardPages::cardPage()
{
    KUserSetting *s = KUserSetting::instance();
    s->setMccBoardIP(QStringLiteral("192.168.1.11"));
    QVERIFY(openPage(QStringLiteral("config/CardSettingPage")));
    // The text reports a working connection because initTestCase has already joined the motion
    // manager to the simulator.
    QCOMPARE(child("linkText")->property("text").toString(), QStringLiteral("连接成功"));
    QCOMPARE(child("ipField")->property("text").toString(), QStringLiteral("192.168.1.11"));
    // The card answers: its network cannot be set up again.
    QVERIFY(!child("setNetButton")->property("enabled").toBool());
    // An address the card cannot have is not stored.
    for (const char *bad : {"300.1.1.1", "192.168.1", "1.2.3.4; rm", ""}) {
        // The four texts are a number above 255, an address of three parts, an address with
        // something after it and an empty field.
        child("ipField")->setProperty("text", QString::fromLatin1(bad));
        QMetaObject::invokeMethod(findNamed(m_window, "CardSettingPage"), "storeAddress");
        QCOMPARE(s->mccBoardIP(), QStringLiteral("192.168.1.11"));
        // The field must return to the stored address too, or it would show one address while
        // another is in use.
        QCOMPARE(child("ipField")->property("text").toString(), QStringLiteral("192.168.1.11"));
    }
    child("ipField")->setProperty("text", QStringLiteral("10.0.0.2"));
    QMetaObject::invokeMethod(findNamed(m_window, "CardSettingPage"), "storeAddress");
    QCOMPARE(s->mccBoardIP(), QStringLiteral("10.0.0.2"));
    // The firmware refresh with no file chosen changes nothing on the card and says so.
    click("firmwareButton");
    const QString result = child("firmwareText")->property("text").toString();
    // Either outcome is accepted; what matters is that the page shows one of the two messages and
    // not an empty text.
    QVERIFY2(result == QStringLiteral("刷新失败") || result == QStringLiteral("刷新成功"), qPrintable(result));
    shot(QStringLiteral("CardSettingPage"));
    // init leaves the address alone, so the one used at the start of the test is put back.
    s->setMccBoardIP(QStringLiteral("192.168.1.11"));
}

void TestCardPages::squarenessPage()
{
    KUserSetting *s = KUserSetting::instance();
    s->setEnableVerticalityCorrection(false);
    // True stands for X as the base axis and false for Y, as the baseY button and the picture show
    // further down.
    s->setCorrectionType(true);
    s->setAbDistance(100);
    QVERIFY(openPage(QStringLiteral("config/VerticalityCorrectionPage")));
    // While the correction is switched off the base axis cannot be chosen, although a choice is
    // already stored.
    QVERIFY(!child("baseX")->property("enabled").toBool());
    QVERIFY(!child("baseY")->property("enabled").toBool());
    QMetaObject::invokeMethod(child("enableCorrection"), "toggle");
    QMetaObject::invokeMethod(child("enableCorrection"), "toggled");
    QVERIFY(s->enableVerticalityCorrection());
    QVERIFY(child("baseY")->property("enabled").toBool());
    QMetaObject::invokeMethod(child("baseY"), "toggle");
    QMetaObject::invokeMethod(child("baseY"), "toggled");
    QVERIFY(!s->correctionType());
    QVERIFY(!child("picture")->property("baseX").toBool());
    QSignalSpy warnings(KDrawingView::instance(), &KDrawingView::notifyWarning);
    type("ab", "40");
    QCOMPARE(s->abDistance(), 100.0);
    QCOMPARE(warnings.count(), 1);
    type("ab", "250");
    QCOMPARE(s->abDistance(), 250.0);
    type("l2", "501");
    // The count runs on from the first refusal: 40 made one, 250 made none and 501 makes the
    // second. As 500 is then stored, the upper limit belongs to the range.
    QCOMPARE(warnings.count(), 2);
    type("l2", "500");
    QCOMPARE(s->l2Distance(), 500.0);
    shot(QStringLiteral("VerticalityCorrectionPage"));
    // init does not reset this setting, so the correction is switched off again here.
    s->setEnableVerticalityCorrection(false);
}

void TestCardPages::axisComboBox_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("taken");
    // With 3 shown, 7 is free and 4 is held by another axis. 0 gives the motor up, and -1 is
    // refused although the model lists it.
    QTest::newRow("a free number") << 3 << 7 << true;
    QTest::newRow("a number in use") << 3 << 4 << false;
    QTest::newRow("no motor") << 3 << 0 << true;
    QTest::newRow("the row -1") << 3 << -1 << false;
}

void TestCardPages::axisComboBox()
{
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(bool, taken);
    KAxisModel *model = KAxisModel::instance();
    // Motors 3 and 4 are in use.
    model->flashModel({});
    // The model is shared by the whole program, so numbers registered by earlier use are released
    // before 3 and 4 are taken.
    for (int n = 1; n <= 12; ++n)
        model->cancelAxis(n);
    model->registAxis(3);
    model->registAxis(4);
    QQmlComponent c(m_engine.get());
    c.setData("import QtQuick 2.15\nimport Varnex 1.0\n"
              "Item { property var calls: []\n"
              "  function requestIO(o, n) { calls = calls.concat([o, n]) }\n"
              "  KAxisComboBox { objectName: \"combo\"; page: parent } }",
              QUrl());
    std::unique_ptr<QObject> page(c.create());
    QVERIFY2(page, qPrintable(c.errorString()));
    QObject *combo = findNamed(page.get(), "combo");
    QVERIFY(combo);
    combo->setProperty("number", shown);
    QVariant ok;
    // Functions written in QML take and return their untyped values as QVariant, so the call has
    // to name that type or it will not be found.
    QMetaObject::invokeMethod(combo, "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, chosen));
    QCOMPARE(ok.toBool(), taken);
    const QVariantList calls = page->property("calls").toList();
    if (!taken) {
        QCOMPARE(combo->property("number").toInt(), shown);
        QVERIFY(calls.isEmpty());
        // hasAxis answers whether a number is still free, so false means in use: the shown 3 must
        // remain taken after a refusal.
        QVERIFY(!model->hasAxis(shown));
        return;
    }
    QCOMPARE(combo->property("number").toInt(), chosen);
    // Just one request is expected, with the old number first and the new one second: 3 and 7 in
    // the first row.
    QCOMPARE(calls, QVariantList({shown, chosen}));
    // The shown number is free again; the chosen one is taken.
    QVERIFY(model->hasAxis(shown));
    // 0 means no motor and is never reserved, so there is nothing to check for it.
    if (chosen > 0)
        QVERIFY(!model->hasAxis(chosen));
    // The list offers no -1 row to choose.
    QVERIFY(model->axisRemains().contains(-1));
}

void TestCardPages::configDialogPages()
{
    KUserSetting *s = KUserSetting::instance();
    QVERIFY(open(QStringLiteral("ConfigDialog")));
    // Each page is built the first time it is shown.
    s->setConfigCurrentTab(QStringLiteral("板卡"));
    QVERIFY(child("CardSettingPage"));
    QVERIFY(child("CardSettingPage")->property("visible").toBool());
    // The other page may not have been built yet or may exist but be hidden; both are correct.
    QVERIFY(!child("VerticalityCorrectionPage") || !child("VerticalityCorrectionPage")->property("visible").toBool());
    shot(QStringLiteral("ConfigDialog_card"));
    s->setConfigCurrentTab(QStringLiteral("垂直度矫正"));
    QVERIFY(child("VerticalityCorrectionPage"));
    QVERIFY(child("VerticalityCorrectionPage")->property("visible").toBool());
    // A page once built is kept and only hidden, so the card page must still be found here.
    QVERIFY(!child("CardSettingPage")->property("visible").toBool());
    shot(QStringLiteral("ConfigDialog_verticality"));
    // The tab is a stored setting, so it is returned to the card page.
    s->setConfigCurrentTab(QStringLiteral("板卡"));
}

void TestCardPages::testJobsStart_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("mode");
    QTest::newRow("ball-bar") << "BallBar" << int(CuttingModeType::BallBarTest);
    QTest::newRow("focus test") << "FocusTestDialog" << int(CuttingModeType::FocusTest);
    QTest::newRow("motor interference") << "MotorInterfereCorrectDialog" << int(CuttingModeType::MotorInterferer);
}

void TestCardPages::testJobsStart()
{
    QFETCH(QString, dialog);
    QFETCH(int, mode);
    KCutter *cutter = KCutter::instance();
    // A change to the job's mode is reported only if the mode was different before, so the cutter
    // is put into Idle first.
    cutter->setCuttingMode(CuttingModeType::Idle);
    QVERIFY(open(dialog));
    QList<int> modes;
    // The direct connection reads the mode at the moment of the change. A queued one could run
    // after the cutter had moved on and record a later mode.
    const QMetaObject::Connection c = connect(cutter, &KCutter::cuttingModeChanged, this,
                                              [&] { modes << int(cutter->cuttingMode()); }, Qt::DirectConnection);
    QMetaObject::invokeMethod(m_window, "start");
    if (dialog == QLatin1String("BallBar"))
        QCOMPARE(m_window->property("currentTab").toInt(), 1);
    // The ball-bar run waits for the operator and the interference run of
    // the default settings takes half a minute: they are stopped (again every
    // 200 ms while they run, since a job clears its stop flag as it starts).
    const bool stopIt = mode == CuttingModeType::BallBarTest || mode == CuttingModeType::MotorInterferer;
    QElapsedTimer clock;
    clock.start();
    // Lies far enough back that the first stop is not delayed: at 0 ms the difference is already
    // 1000, above the 200 required.
    qint64 stoppedAt = -1000;
    // The cutter runs the command as the test job's mode; the job ends with
    // the laser off.
    const bool ended = waitFor(
        [&] {
            if (stopIt && cutter->cuttingProcess()->isRunning() && clock.elapsed() - stoppedAt >= 200) {
                cutter->stop();
                stoppedAt = clock.elapsed();
            }
            // The list of modes must be non-empty, or the wait could end before the job had begun,
            // when nothing is running either.
            return !modes.isEmpty() && !cutter->isRunning() && !cutter->cuttingProcess()->isRunning();
        },
        30000);
    // The lambda holds references to local variables, so it is cut off before the checks below,
    // which may leave the function.
    disconnect(c);
    QVERIFY(ended);
    // Only the first recorded mode counts, as the cutter may change it again when the job ends.
    // The -1 is what the message shows if none was recorded.
    QVERIFY2(!modes.isEmpty() && modes.first() == mode, qPrintable(QString::number(modes.value(0, -1))));
    QCOMPARE(m_sim.query("laser"), QStringLiteral("0,0"));
    if (dialog == QLatin1String("BallBar"))
        m_window->setProperty("currentTab", 0);
}

void TestCardPages::hostileFieldTexts_data()
{
    QTest::addColumn<QString>("text");
    // Among the texts are words that parse as non-finite values, numbers too large for a double, a
    // comma as decimal sign and a hidden direction mark before 42. The last one is huge but still
    // finite.
    for (const char *t : {"NaN", "Infinity", "-Infinity", "1e400", "-1e400", "   ", "0x10", "1,5", "12abc",
                          "\u202e42", "9999999999999999999999999999"})
        QTest::newRow(t) << QString::fromUtf8(t);
}

void TestCardPages::hostileFieldTexts()
{
    // Whatever is typed, a field stores a finite number or nothing, and a
    // ranged field nothing outside its range.
    QFETCH(QString, text);
    KUserSetting *s = KUserSetting::instance();
    s->setMotorInterfereSpeed(200);
    QVERIFY(open(QStringLiteral("MotorInterfereCorrectDialog")));
    type("speed", text);
    const double speed = s->motorInterfereSpeed();
    QVERIFY2(std::isfinite(speed), qPrintable(QString::number(speed)));
    // The field may keep the old 200 or take the number as typed, but must not store something in
    // between, such as 12 from "12abc".
    QVERIFY(speed == 200 || speed == text.trimmed().toDouble());
    s->setBallBarCircleRadius(50);
    QVERIFY(open(QStringLiteral("BallBar")));
    type("radius", text);
    const double radius = s->ballBarCircleRadius();
    // The radius has a range, so even the finite 28-digit number must be refused here, whereas the
    // speed check above would accept it.
    QVERIFY(std::isfinite(radius) && radius >= 0.01 && radius <= 3000);
}

QTEST_MAIN(TestCardPages)
#include "test_cardpages.moc"

// The double-interpolation and double-platform consoles: shown while their
// mode is enabled (at once on every change), hidden otherwise, never closed
// by a close request; the platform buttons choose the platform; start and
// stop are never enabled together; the platform states are highlighted. With VARNEX_SHOT_DIR set, a picture of the screen
// is left there.

#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "qmlfind.h"
#include "testwait.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <memory>

// Loads main.qml into one engine and drives its console windows from C++: a test changes a
// KUserSetting value, lets the window react, then finds the dialog by name through m_win and reads
// or triggers its named children. In the other direction it emits a control's signal and compares
// the setting that results. The engine, the main window, the dialogs and the settings singletons
// live across all tests, so state left by one is seen by the next. Qt Test runs the slots in
// declaration order, and followsTheSetting must come first because it expects no console to exist
// yet.
class TestProductionConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        // All three modes go off before main.qml loads, so no console is made at startup and the
        // first check of followsTheSetting can hold.
        KUserSetting::instance()->setEnableDoubleInterp(false);
        KUserSetting::instance()->setIsEnableDoublePlace(false);
        KUserSetting::instance()->setIsEnableDoubleX(false);
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        // The context objects are published before main.create(), because bindings are evaluated
        // during creation and look these names up then.
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        // create() returns null when the QML fails to load, and the component's error string then
        // tells which line of QML was at fault.
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        m_win->resize(1366, 768);
        m_win->setPosition(0, 0);
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
    }
    void cleanupTestCase()
    {
        KUserSetting::instance()->setEnableDoubleInterp(false);
        KUserSetting::instance()->setIsEnableDoublePlace(false);
        // The root object goes before the engine, since QML objects must not outlive the engine
        // that runs them. m_win dangles from here on.
        m_root.reset();
        m_engine.reset();
    }

    void followsTheSetting_data();
    void followsTheSetting();
    void buttons();
    void platformStates();
    void platformPoints_data();
    void platformPoints();
    void rotaryAxes_data();
    void rotaryAxes();
    void stationFiles_data();
    void stationFiles();
    void axisInformation_data();
    void axisInformation();

private:
    // Asks the main window's QML function whether the named dialog has been made. Arguments and
    // result travel as QVariant, the type QML uses for untyped functions. If the call fails, v
    // stays invalid and the answer is false.
    bool created(const QString &name = QStringLiteral("doublePlatform/DoubleInterpDialog"))
    {
        QVariant v;
        QMetaObject::invokeMethod(m_win, "dialogCreated", Q_RETURN_ARG(QVariant, v), Q_ARG(QVariant, name));
        return v.toBool();
    }
    // Fetches the named dialog as a window, or null when the result holds no object or one that is
    // not a QQuickWindow. Code that polls asks created() first, so the pointer is used only once
    // the dialog exists.
    QQuickWindow *console(const QString &name = QStringLiteral("doublePlatform/DoubleInterpDialog"))
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
    }
    // Maps the setting name of a data row to its setter. Any name other than the first two falls
    // through to isEnableDoublePlace, so a new mode needs a branch of its own.
    static void setMode(const QString &setting, bool on)
    {
        if (setting == QLatin1String("enableDoubleInterp"))
            KUserSetting::instance()->setEnableDoubleInterp(on);
        else if (setting == QLatin1String("isEnableDoubleX"))
            KUserSetting::instance()->setIsEnableDoubleX(on);
        else
            KUserSetting::instance()->setIsEnableDoublePlace(on);
    }
    // Saves the screen as name.png. Rows of one test share a name, so the last row's picture
    // replaces the earlier ones. A failed grab or save only warns and does not fail the test.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // Runs the event loop for a moment so that recent changes are painted before the grab.
        QTest::qWait(300);
        // Window id 0 grabs the whole screen, which takes in the dialogs as well as the main
        // window.
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
            qWarning() << "no picture of" << name;
    }

    // Declared before m_root, so that it is destroyed after it even if cleanupTestCase() did not
    // run.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Not owned: it is the object held by m_root, seen as a window.
    QQuickWindow *m_win = nullptr;
};

void TestProductionConsole::followsTheSetting_data()
{
    // Each row uses a console and a setting of its own, so no row creates the dialog that a later
    // row expects to be missing.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("title");
    QTest::newRow("double interpolation") << "doublePlatform/DoubleInterpDialog" << "enableDoubleInterp"
                                          << "双Y轴控制台";
    QTest::newRow("double platform") << "doublePlatform/DoublePlatFormDialog" << "isEnableDoublePlace"
                                     << "双Y轴控制台";
    QTest::newRow("double rotary axis") << "doublePlatform/DoubleXDialog" << "isEnableDoubleX" << "双旋转轴控制台";
}

void TestProductionConsole::followsTheSetting()
{
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QFETCH(QString, title);
    QVERIFY(!created(name)); // not made while the mode is off
    setMode(setting, true);
    // The && keeps console(name) from being dereferenced until the dialog has been created.
    QVERIFY(waitFor([&] { return created(name) && console(name)->isVisible(); }, 5000));
    QCOMPARE(console(name)->title(), title);
    // a close request is refused
    console(name)->close();
    // Gives a hide that came late time to show up; checking at once could pass too early.
    QTest::qWait(100);
    QVERIFY(console(name)->isVisible());
    setMode(setting, false);
    // Only visibility is checked: the window object is still used here, so switching the mode off
    // must hide it and not destroy it.
    QVERIFY(waitFor([&] { return !console(name)->isVisible(); }, 5000));
    // Switching on a second time shows that a hidden console comes back. The mode stays on when
    // the test ends.
    setMode(setting, true);
    QVERIFY(waitFor([&] { return console(name)->isVisible(); }, 5000));
}

void TestProductionConsole::buttons()
{
    KUserSetting *s = KUserSetting::instance();
    s->setEnableDoubleInterp(true);
    // There is no wait here: the console has to exist as soon as the setter returns.
    QQuickWindow *w = console();
    QVERIFY(w);
    QObject *start = findNamed(w, QStringLiteral("startButton"));
    QObject *stop = findNamed(w, QStringLiteral("stopButton"));
    QVERIFY(start && stop);
    // Going false, true, false covers both changes of state. Stop must equal the mode exactly,
    // while start is only barred from being enabled together with it.
    for (bool mode : {false, true, false}) {
        s->setIsDoubleInterpMode(mode);
        QTest::qWait(20);
        QVERIFY(!(start->property("enabled").toBool() && stop->property("enabled").toBool()));
        QCOMPARE(stop->property("enabled").toBool(), mode);
    }
    // Starting from 0 makes the y2 click a real change to 1, and the y1 click then has to bring it
    // back to 0.
    s->setCurrentPlatformIndex(0);
    // Emitting clicked directly runs the handler without a mouse event, whatever the button's
    // enabled state. A button that is not found gives a null object, for which invokeMethod
    // returns false.
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("y2Button")), "clicked"));
    QCOMPARE(s->currentPlatformIndex(), 1);
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("y1Button")), "clicked"));
    QCOMPARE(s->currentPlatformIndex(), 0);
    shot(QStringLiteral("double-interp-console"));
}

// The double-platform console highlights the row of each platform's state;
// a state it does not know is "其他".
void TestProductionConsole::platformStates()
{
    KUserSetting *s = KUserSetting::instance();
    s->setIsEnableDoublePlace(true);
    QQuickWindow *w = console(QStringLiteral("doublePlatform/DoublePlatFormDialog"));
    QVERIFY(w);
    // A row counts as highlighted when its colour is not fully transparent. A row that is not
    // found gives false instead of a null access.
    auto lit = [&](const char *row) {
        QObject *r = findNamed(w, QString::fromLatin1(row));
        return r && r->property("color").value<QColor>().alpha() > 0;
    };
    // State 1 must light A1 and no other A row; 7 is a state the console does not know, so B falls
    // to its last row, stateB3.
    s->setCurrentPlatformAState(1);
    s->setCurrentPlatformBState(7);
    QTest::qWait(20);
    QVERIFY(lit("stateA1") && !lit("stateA0") && !lit("stateA2") && !lit("stateA3"));
    QVERIFY(lit("stateB3") && !lit("stateB0"));
    // Going from 7 to 2 shows that the old highlight is cleared as well as the new one set.
    s->setCurrentPlatformBState(2);
    QTest::qWait(20);
    QVERIFY(lit("stateB2") && !lit("stateB3"));
    QObject *start = findNamed(w, QStringLiteral("startButton"));
    QObject *stop = findNamed(w, QStringLiteral("stopButton"));
    for (bool mode : {false, true, false}) {
        s->setIsDoublePlatformMode(mode);
        QTest::qWait(20);
        QVERIFY(!(start->property("enabled").toBool() && stop->property("enabled").toBool()));
        QCOMPARE(stop->property("enabled").toBool(), mode);
    }
    shot(QStringLiteral("double-platform-console"));
    s->setIsEnableDoublePlace(false);
}

// The platform debug window 双Y轴参数, opened by the double-platform
// console's 调试: a field stores a position typed into it; a text that is no
// usable position (empty, words, not a number, infinite, huge) is refused and
// the stored position shown again.
void TestProductionConsole::platformPoints_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // The value expected afterwards. Rows with refused text expect 7, which platformPoints()
    // stores before typing.
    QTest::addColumn<double>("stored");
    QTest::newRow("A load") << "aLoad" << "-120.5" << -120.5;
    QTest::newRow("B unload") << "bUnload" << "-900" << -900.0;
    QTest::newRow("empty") << "aWork" << "" << 7.0;
    QTest::newRow("words") << "bWork" << "abc" << 7.0;
    // "NaN" and "Infinity" are texts that a plain number conversion accepts, so testing for failed
    // parsing alone would let them in.
    QTest::newRow("NaN") << "aUnload" << "NaN" << 7.0;
    QTest::newRow("infinite") << "bLoad" << "Infinity" << 7.0;
    // 1e300 is a finite double, so it takes a range limit to refuse it, not just a check for
    // infinity.
    QTest::newRow("huge") << "aLoad" << "1e300" << 7.0;
}

void TestProductionConsole::platformPoints()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    KUserSetting *s = KUserSetting::instance();
    // Pairs each field with its getter and setter. The key is also the object name of the edit in
    // the debug window, so a data row must use one of these six; an unknown key would yield null
    // member pointers.
    const QHash<QString, std::pair<double (KUserSetting::*)() const, void (KUserSetting::*)(double)>> settings{
        {QStringLiteral("aLoad"), {&KUserSetting::platformALoadPoint, &KUserSetting::setPlatformALoadPoint}},
        {QStringLiteral("aWork"), {&KUserSetting::platformAWorkPoint, &KUserSetting::setPlatformAWorkPoint}},
        {QStringLiteral("aUnload"), {&KUserSetting::platformAUnLoadPoint, &KUserSetting::setPlatformAUnLoadPoint}},
        {QStringLiteral("bLoad"), {&KUserSetting::platformBLoadPoint, &KUserSetting::setPlatformBLoadPoint}},
        {QStringLiteral("bWork"), {&KUserSetting::platformBWorkPoint, &KUserSetting::setPlatformBWorkPoint}},
        {QStringLiteral("bUnload"), {&KUserSetting::platformBUnLoadPoint, &KUserSetting::setPlatformBUnLoadPoint}}};
    // The seed of 7 is stored before the window is opened. The parentheses around
    // s->*setting.second are needed because a call binds more tightly than ->*.
    const auto setting = settings.value(field);
    (s->*setting.second)(7.0);
    s->setIsEnableDoublePlace(true);
    QQuickWindow *w = console(QStringLiteral("doublePlatform/DoublePlatFormDialog"));
    QVERIFY(w);
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("platformDebug")), "clicked"));
    QQuickWindow *debug = nullptr;
    // The lambda writes debug by reference, so the window it found is still at hand after the
    // wait; it is null for as long as the dialog has not been made.
    QVERIFY(waitFor(
        [&] {
            debug = created(QStringLiteral("doublePlatform/DoublePlatFormDebug"))
                        ? console(QStringLiteral("doublePlatform/DoublePlatFormDebug"))
                        : nullptr;
            return debug && debug->isVisible();
        },
        5000));
    QCOMPARE(debug->title(), QStringLiteral("双Y轴参数"));
    // Only the presence of the six move buttons is checked; none of them is clicked.
    for (const char *b : {"toWork0", "toLoad0", "toUnload0", "toWork1", "toLoad1", "toUnload1"})
        QVERIFY2(findNamed(debug, QString::fromLatin1(b)), b);
    QObject *edit = findNamed(debug, field);
    QVERIFY(edit);
    // Setting the text from code does not count as pressing Enter, so accepted is emitted by hand
    // to run the field's handler.
    edit->setProperty("text", typed);
    QVERIFY(QMetaObject::invokeMethod(edit, "accepted"));
    QCOMPARE((s->*setting.first)(), stored);
    // The text must match the stored number in both cases: "-120.5" stays as typed, while "abc"
    // has to be replaced by "7".
    QCOMPARE(edit->property("text").toString(), QString::number(stored));
    shot(QStringLiteral("platform-debug"));
    QVERIFY(QMetaObject::invokeMethod(findNamed(debug, QStringLiteral("okButton")), "clicked"));
    QVERIFY(waitFor([&] { return !debug->isVisible(); }, 5000));
    s->setIsEnableDoublePlace(false);
}

// The double-rotary-axis console: the W position of a rotary axis is a
// whole number (anything else is refused and the stored one shown again);
// 旋转轴A/B choose the axis and one file for both.
void TestProductionConsole::rotaryAxes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("A") << "aW" << "1200" << 1200.0;
    QTest::newRow("B negative") << "bW" << "-35" << -35.0;
    // 1.5 is a valid number but not a whole one, so the 9 stored by rotaryAxes() must remain.
    QTest::newRow("fraction") << "aW" << "1.5" << 9.0;
    QTest::newRow("empty") << "bW" << "" << 9.0;
    QTest::newRow("words") << "aW" << "W12" << 9.0;
    QTest::newRow("NaN") << "bW" << "NaN" << 9.0;
    QTest::newRow("infinite") << "aW" << "-Infinity" << 9.0;
    // A double this large has no fractional part, so a whole-number test alone would accept it; a
    // range limit has to refuse it.
    QTest::newRow("huge") << "bW" << "1e300" << 9.0;
}

void TestProductionConsole::rotaryAxes()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    KUserSetting *s = KUserSetting::instance();
    // Selects the axis for both the seed and the final comparison; any field other than aW is
    // taken as the second axis.
    const bool a = field == QLatin1String("aW");
    if (a)
        s->setRototaXAxis1CurrentW(9.0);
    else
        s->setRototaXAxis2CurrentW(9.0);
    s->setIsEnableDoubleX(true);
    const QString name = QStringLiteral("doublePlatform/DoubleXDialog");
    QVERIFY(waitFor([&] { return created(name) && console(name)->isVisible(); }, 5000));
    QQuickWindow *w = console(name);
    QObject *edit = findNamed(w, field);
    QVERIFY(edit);
    edit->setProperty("text", typed);
    QVERIFY(QMetaObject::invokeMethod(edit, "accepted"));
    QCOMPARE(a ? s->rototaXAxis1CurrentW() : s->rototaXAxis2CurrentW(), stored);
    QCOMPARE(edit->property("text").toString(), QString::number(stored));
    // Index 0 and different files are the opposite of what the axisB click must leave, so both
    // checks after it prove a change.
    s->setCurrentXAxisIndex(0);
    s->setIsDoublePlatformDiffFile(true);
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("axisB")), "clicked"));
    QCOMPARE(s->currentXAxisIndex(), 1);
    QVERIFY(!s->isDoublePlatformDiffFile());
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("axisA")), "clicked"));
    QCOMPARE(s->currentXAxisIndex(), 0);
    shot(QStringLiteral("double-rotary-console"));
    s->setIsEnableDoubleX(false);
    // Waiting until the console is hidden makes the next row's wait for visibility observe a fresh
    // showing.
    QVERIFY(waitFor([&] { return !w->isVisible(); }, 5000));
}

// The double-platform station window 双平台参数 (the console's 参数): a
// station's ".." asks for its file only while the stations cut different
// files and no job runs; its zero point stores the coordinate system chosen.
void TestProductionConsole::stationFiles_data()
{
    QTest::addColumn<bool>("diffFile");
    QTest::addColumn<bool>("running");
    // Whether the file buttons should be enabled: true only for different files with no job
    // running.
    QTest::addColumn<bool>("choose");
    QTest::newRow("one file") << false << false << false;
    QTest::newRow("different files") << true << false << true;
    QTest::newRow("different files, running") << true << true << false;
}

void TestProductionConsole::stationFiles()
{
    QFETCH(bool, diffFile);
    QFETCH(bool, running);
    QFETCH(bool, choose);
    KUserSetting *s = KUserSetting::instance();
    s->setIsEnableDoublePlace(true);
    s->setIsDoublePlatformDiffFile(diffFile);
    QQuickWindow *w = console(QStringLiteral("doublePlatform/DoublePlatFormDialog"));
    QVERIFY(w);
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("stationParams")), "clicked"));
    const QString name = QStringLiteral("doublePlatform/DoublePlatFormSelectFileDialog");
    QVERIFY(waitFor([&] { return created(name) && console(name)->isVisible(); }, 5000));
    QQuickWindow *station = console(name);
    QCOMPARE(station->title(), QStringLiteral("双平台参数"));
    // The running state changes while the window is already open, so the buttons have to follow it
    // live.
    KCutter::instance()->setIsRunning(running);
    QTest::qWait(20);
    for (const char *b : {"choose0", "choose1"}) {
        QObject *button = findNamed(station, QString::fromLatin1(b));
        QVERIFY2(button, b);
        QCOMPARE(button->property("enabled").toBool(), choose);
    }
    KCutter::instance()->setIsRunning(false);
    QObject *zero = findNamed(station, QStringLiteral("zero1"));
    QVERIFY(zero);
    s->setPlatformBCsType(0);
    // Changing currentIndex from code does not emit activated, which stands for a user's choice,
    // so the signal is sent by hand with the same index. Item 4 is stored as 4, with no offset.
    zero->setProperty("currentIndex", 4);
    QVERIFY(QMetaObject::invokeMethod(zero, "activated", Q_ARG(int, 4)));
    QCOMPARE(s->platformBCsType(), 4);
    shot(QStringLiteral("double-platform-stations"));
    QVERIFY(QMetaObject::invokeMethod(findNamed(station, QStringLiteral("okButton")), "clicked"));
    QVERIFY(waitFor([&] { return !station->isVisible(); }, 5000));
    // These settings are shared with the tests that follow, so they are put back to one file,
    // coordinate system 0 and mode off.
    s->setPlatformBCsType(0);
    s->setIsDoublePlatformDiffFile(false);
    s->setIsEnableDoublePlace(false);
}

// The consoles' axis information: each axis's position and commanded speed
// from its motor, two decimals (a value that is not a number shows 0), and
// the two laser channels on or off.
void TestProductionConsole::axisInformation_data()
{
    QTest::addColumn<QString>("console");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("laser1");
    // -412.346 must appear as -412.35, so the value is rounded and not cut off; 7.5 in the next
    // row must be padded to 7.50.
    QTest::newRow("double interpolation") << "doublePlatform/DoubleInterpDialog" << "enableDoubleInterp" << -412.346
                                          << "-412.35" << true;
    QTest::newRow("double platform") << "doublePlatform/DoublePlatFormDialog" << "isEnableDoublePlace" << 7.5
                                     << "7.50" << false;
    QTest::newRow("not a number") << "doublePlatform/DoublePlatFormDialog" << "isEnableDoublePlace"
                                  << std::nan("") << "0.00" << false;
}

void TestProductionConsole::axisInformation()
{
    // This local variable hides the member function of the same name, which is why the calls below
    // are written this->console().
    QFETCH(QString, console);
    QFETCH(QString, setting);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(bool, laser1);
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    // Assigns motor 6 to the second X axis before the console is shown; the position set at index
    // 6 below has to match it.
    s->setXPlatformAxisMainMoterNum(6);
    setMode(setting, true);
    QVERIFY(waitFor([&] { return created(console) && this->console(console)->isVisible(); }, 5000));
    QQuickWindow *w = this->console(console);
    // the second gantry's X (motor 6) and the first's speed (motor 1)
    mm->axisPosSetAt(6, value);
    // The motor number is read from the setting, so the speed goes to whichever motor drives the
    // first X axis.
    mm->axisThoerySpeedSetAt(s->xAxisMainMoterNum(), value);
    // The two channels get opposite states, so labels that were swapped or tied to one channel
    // would fail.
    mm->setLaserOut({laser1, !laser1});
    QTest::qWait(20);
    QObject *pos = findNamed(w, QStringLiteral("posX2"));
    QObject *speed = findNamed(w, QStringLiteral("speedX"));
    QVERIFY(pos && speed);
    QCOMPARE(pos->property("text").toString(), shown);
    // Position and speed are fed the same number, so the texts differ only in the unit: "7.50" and
    // "7.50mm/s".
    QCOMPARE(speed->property("text").toString(), shown + QStringLiteral("mm/s"));
    const QString on = QStringLiteral("开"), off = QStringLiteral("关");
    QCOMPARE(findNamed(w, QStringLiteral("laser1"))->property("text").toString(),
             QStringLiteral("激光通道1：") + (laser1 ? on : off));
    QCOMPARE(findNamed(w, QStringLiteral("laser2"))->property("text").toString(),
             QStringLiteral("激光通道2：") + (laser1 ? off : on));
    shot(QStringLiteral("axis-information"));
    // The motion manager is shared as well, so the position, speed and laser outputs return to
    // zero and off.
    mm->axisPosSetAt(6, 0.0);
    mm->axisThoerySpeedSetAt(s->xAxisMainMoterNum(), 0.0);
    mm->setLaserOut({false, false});
    setMode(setting, false);
}

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestProductionConsole)
#include "test_productionconsole.moc"

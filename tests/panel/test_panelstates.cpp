// Which controls of the right panel the operator can use in which machine
// state, as one table: each row sets the cutter's, the settings' and the
// editing dispatcher's state flags and lists the controls that are then
// shown and enabled. No job runs; only the panel's bindings are read. The
// rows below the table check the panel's own fields: the precise-light time,
// the coordinate-system menu, and the focus and tube rows.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "device/klaserdevice.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// The controls the table looks at, by object name.
const QStringList kControls{
    "startButton",         "pauseButton",          "stopButton",        "runBorderButton",
    "simulateButton",      "runTrackButton",       "breakPointLocateButton", "breakPointContinueButton",
    "returnZeroButton",    "backButton",           "frontButton",       "noPunchContinueButton",
    "tagCurrentButton",    "retTagButton",         "laserGateButton",   "laserRedButton",
    "laserButton",         "airButton",            "preciseLightButton", "coordSystemButton",
    "jogLeft",             "chcUp"};

// One machine state of a row.
struct State
{
    // The defaults describe the idle machine: a row names the flags that differ from it, and a
    // plain State() puts the panel back to idle.
    bool running = false;
    // Held as an int and cast to CuttingModeType::Type in apply().
    int mode = CuttingModeType::Idle;
    bool paused = false;
    bool allowBreakPoint = false;
    bool locating = false;
    bool aligning = false;
    bool jogTips = false;
    bool stepping = false;
    bool toZero = false;
    bool returnMoving = false;
    bool production = false;
    bool autoPaused = false;
    bool visioning = false;
    bool repeat = false;
    // Matters together with repeat: in the loop cutting rows, mode 1 takes the pause button away
    // and mode 0 leaves it.
    int repeatMode = 0;
    bool processing = false;
};

} // namespace

// Lets a State travel through a QVariant-style test column, which addColumn<State>() and QFETCH
// need. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(State)

class TestPanelStates : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    // Shared by all tests of the class: made in initTestCase() and deleted by hand in
    // cleanupTestCase(), since it is created without a parent. The panel therefore keeps its state
    // from one test to the next, and a test sets whatever it depends on.
    QQuickView *m_view = nullptr;

    // Searches the whole object tree under the root, hidden and disabled controls included, so
    // finding a control says nothing about whether it can be used. Returns null with a warning
    // when the name is unknown.
    QQuickItem *control(const QString &name)
    {
        QQuickItem *item = m_view->rootObject()->findChild<QQuickItem *>(name);
        if (!item)
            qWarning() << "no control" << name;
        return item;
    }

    // An entry of the coordinate-system menu: the menu holds its entries
    // outside the panel's item tree, and is made when it is first asked for.
    QObject *menuItem(const QString &name)
    {
        // The loader is reached through the panel's tree; the menu it hands out is not, which is
        // why control() can't be used for the entries.
        QObject *loader = m_view->rootObject()->findChild<QObject *>(QStringLiteral("coordSystemMenuLoader"));
        if (!loader)
            return nullptr;
        // A function written in QML gives its result back as a QVariant, so the return argument
        // must have that type; the object pointer is unpacked from it afterwards.
        QVariant made;
        QMetaObject::invokeMethod(loader, "menu", Q_RETURN_ARG(QVariant, made));
        QObject *menu = made.value<QObject *>();
        // The name is checked so that an object other than the expected menu ends the search here
        // instead of being asked for entries.
        if (!menu || menu->objectName() != QLatin1String("coordSystemMenu"))
            return nullptr;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            // Reset for each index, so that a call that yields nothing leaves null and the entry
            // is skipped rather than compared with the previous one. itemAt returns an item
            // pointer directly, unlike the QML function above.
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->objectName() == name)
                return item;
        }
        return nullptr;
    }

    // Writes every field of State, the false ones too, so a row inherits nothing from the row
    // before it. A flag added to State has to be written here as well, or it would leak from row
    // to row. The flags live in four singletons that outlast the test.
    void apply(const State &st)
    {
        KCutter *cutter = KCutter::instance();
        KUserSetting *s = KUserSetting::instance();
        cutter->setIsRunning(st.running);
        cutter->setCuttingMode(CuttingModeType::Type(st.mode));
        cutter->setIsPaused(st.paused);
        cutter->setStepping(st.stepping);
        cutter->setGoHomeDisableJog(st.returnMoving);
        s->setIsAllowBreakPointCut(st.allowBreakPoint);
        s->setIsBreakPointLocating(st.locating);
        s->setVisibleJogTips(st.jogTips);
        s->setToZeroPointing(st.toZero);
        s->setIsDoublePlatformMode(st.production);
        s->setAutoModeIsPaused(st.autoPaused);
        s->setIsVisioning(st.visioning);
        s->setIsRepeateCut(st.repeat);
        s->setRepeateCutMode(st.repeatMode);
        KActionDispatch::instance()->setIsHandVisioning(st.aligning);
        KLaserDevice::instance()->setIsProcessing(st.processing);
    }

    // Lists the names in the order of kControls. isVisible() and isEnabled() give the effective
    // state, so a control inside a hidden or disabled container drops out even if its own flags
    // are set.
    QStringList usable()
    {
        QStringList out;
        for (const QString &name : kControls) {
            QQuickItem *item = control(name);
            if (item && item->isVisible() && item->isEnabled())
                out << name;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        KUserSetting *s = KUserSetting::instance();
        // Both settings are on before the panel is created, because the last loop of this method
        // expects the rotary, focus and tube controls to be visible right away.
        s->setEnableGlobleFocus(true);
        s->setIsCutCube(true);
        // The types must be registered and the context objects published before the component is
        // created below: its QML is resolved against them.
        registerQmlTypes();
        m_engine = new QQmlEngine(this);
        publishContextObjects(m_engine->rootContext(), QCoreApplication::applicationDirPath());
        m_view = new QQuickView(m_engine, nullptr);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(320, 900);
        QQmlComponent wrapper(m_engine);
        // The QML comes from this string; the URL serves as its base address. MainControlPanel is
        // found without an import because the engine looks for unknown types in the directory of
        // that URL.
        wrapper.setData("import QtQuick 2.15\nItem { width: 320; height: 900\n"
                        "  MainControlPanel { objectName: \"panel\"; width: 300 } }\n",
                        QUrl(QStringLiteral("qrc:/src/resource/PanelProbe.qml")));
        // A failed create() gives null, and the component's errorString() then tells which part of
        // the QML could not be loaded.
        QQuickItem *root = qobject_cast<QQuickItem *>(wrapper.create(m_engine->rootContext()));
        QVERIFY2(root, qPrintable(wrapper.errorString()));
        // The root object is ready made, so no URL or component is passed. That lets the local
        // component go out of scope while the panel lives on in the view.
        m_view->setContent(QUrl(), nullptr, root);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        // A control that is missing would merely be absent from the result of usable(), where it
        // looks like a disabled one. Checking the names once here tells the two cases apart.
        for (const QString &name : kControls)
            QVERIFY2(control(name), qPrintable(name));
        // the parts this machine shows from the start are there with the
        // first frame
        for (const char *name : {"rotateCcw", "focusSetButton", "tubeStoreButton"}) {
            // These three are not in kControls, so the table doesn't look at them.
            QQuickItem *part = control(QLatin1String(name));
            QVERIFY2(part && part->isVisible(), name);
        }
    }

    void cleanupTestCase()
    {
        // buttonStates() skips its own reset when its comparison fails, so the singletons are put
        // back to idle here too.
        apply(State());
        KMessageService::stopScripted();
        // The view goes while its engine still exists: the engine is a child of the test object
        // and is destroyed with it, later.
        delete m_view;
    }

    void buttonStates_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QStringList>("expected");
        // Sixteen of the 22 controls in kControls. The six left out are the pause button, the two
        // breakpoint buttons, back, front and continuing without piercing. Many rows below are
        // written as changes to this list.
        const QStringList idleSet{"startButton", "stopButton", "runBorderButton", "simulateButton",
                                  "runTrackButton", "returnZeroButton", "tagCurrentButton", "retTagButton",
                                  "laserGateButton", "laserRedButton", "laserButton", "airButton",
                                  "preciseLightButton", "coordSystemButton", "jogLeft", "chcUp"};
        State st;
        // The row stores a copy of st, so st can be changed for the next row.
        QTest::newRow("idle") << st << idleSet;

        st = State();
        st.running = true;
        st.mode = CuttingModeType::Cut;
        QTest::newRow("cutting") << st << QStringList{"pauseButton", "stopButton"};
        // running stays true from the row above and only the mode changes. The two cutting modes
        // offer pause; simulating and walking the border leave nothing but stop.
        st.mode = CuttingModeType::NoPunchBreakPointCut;
        QTest::newRow("continuing without piercing") << st << QStringList{"pauseButton", "stopButton"};
        st.mode = CuttingModeType::Simulate;
        QTest::newRow("simulating") << st << QStringList{"stopButton"};
        st.mode = CuttingModeType::RunBorder;
        QTest::newRow("walking the border") << st << QStringList{"stopButton"};

        // A paused job has running off, so the idle controls are back. Track running goes and the
        // two breakpoint buttons come: 16 - 1 + 2 = 17 controls.
        st = State();
        st.paused = true;
        st.allowBreakPoint = true;
        {
            QStringList e = idleSet;
            e.removeAll("runTrackButton");
            e << "breakPointLocateButton" << "breakPointContinueButton";
            QTest::newRow("paused with a breakpoint") << st << e;
        }

        // paused is off again here; locating alone brings back, front and continuing without
        // piercing. Two idle controls go and five come: 16 - 2 + 5 = 19. Track running, gone in
        // the paused row, is usable here.
        st = State();
        st.locating = true;
        st.allowBreakPoint = true;
        {
            QStringList e = idleSet;
            e.removeAll("runBorderButton");
            e.removeAll("simulateButton");
            e << "breakPointLocateButton" << "breakPointContinueButton" << "backButton" << "frontButton"
              << "noPunchContinueButton";
            QTest::newRow("locating the breakpoint") << st << e;
        }

        // The jog keys themselves stay usable while the tips show, and so do start and the laser
        // and air buttons; the tag and coordinate-system controls are locked.
        st = State();
        st.jogTips = true;
        QTest::newRow("jog held") << st
                                  << QStringList{"startButton", "stopButton", "returnZeroButton", "laserGateButton",
                                                 "laserRedButton", "laserButton", "airButton", "jogLeft", "chcUp"};
        // Nearly the reverse of the row above: start and the laser and air buttons are locked, the
        // tag and coordinate-system controls are free. Stop and the jog keys are in both lists.
        st = State();
        st.stepping = true;
        QTest::newRow("axis still travelling") << st
                                               << QStringList{"stopButton", "tagCurrentButton", "retTagButton",
                                                              "preciseLightButton", "coordSystemButton", "jogLeft",
                                                              "chcUp"};
        st = State();
        st.aligning = true;
        QTest::newRow("aligning by hand") << st << QStringList{"startButton", "stopButton"};

        // The three laser buttons go and the air button stays: 16 - 3 = 13.
        st = State();
        st.processing = true;
        {
            QStringList e = idleSet;
            e.removeAll("laserGateButton");
            e.removeAll("laserRedButton");
            e.removeAll("laserButton");
            QTest::newRow("laser processing") << st << e;
        }

        // allowBreakPoint is set as in the paused row, yet the expected list has neither
        // breakpoint button: the return to zero outweighs the breakpoint.
        st = State();
        st.toZero = true;
        st.returnMoving = true;
        st.allowBreakPoint = true;
        {
            QStringList e = idleSet;
            e.removeAll("startButton");
            e.removeAll("returnZeroButton");
            e.removeAll("laserButton");
            QTest::newRow("returning to zero") << st << e;
        }

        // In production mode start depends on autoPaused rather than on running: it is offered
        // here although running is true, and is missing from the idle production row below, where
        // autoPaused is false.
        st = State();
        st.production = true;
        st.running = true;
        st.autoPaused = true;
        QTest::newRow("production paused") << st << QStringList{"startButton", "stopButton"};
        st.autoPaused = false;
        st.mode = CuttingModeType::Cut;
        QTest::newRow("production cutting") << st << QStringList{"pauseButton", "stopButton"};
        // production, running and the Cut mode carry over from the row above, so the vision step
        // alone accounts for the loss of the pause button.
        st.visioning = true;
        QTest::newRow("production at a vision step") << st << QStringList{"stopButton"};
        st = State();
        st.production = true;
        // The lambda is called on the spot; it builds the shortened list inside the row
        // expression, without a named variable in the surrounding scope.
        QTest::newRow("production idle, not paused") << st << [&] {
            QStringList e = idleSet;
            e.removeAll("startButton");
            return e;
        }();

        st = State();
        st.running = true;
        st.mode = CuttingModeType::Cut;
        st.repeat = true;
        st.repeatMode = 1;
        QTest::newRow("loop cutting, track-only repeat") << st << QStringList{"stopButton"};
        st.repeatMode = 0;
        QTest::newRow("loop cutting") << st << QStringList{"pauseButton", "stopButton"};
    }
    void buttonStates()
    {
        QFETCH(State, state);
        QFETCH(QStringList, expected);
        apply(state);
        // Lets whatever the setters have queued run before the panel is read.
        QCoreApplication::processEvents();
        QStringList got = usable();
        // usable() follows the order of kControls while the rows are written freely, so both lists
        // are sorted and compared as sets.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        apply(State());
    }

    // The precise-light time takes a whole number of 1 to 10000 ms; anything
    // else brings the last time back.
    void preciseTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("in range") << "250" << 250.0;
        QTest::newRow("largest") << "10000" << 10000.0;
        // From here on the input is refused. The 100 expected is the value preciseTime() stores
        // before typing, not a limit of the field.
        QTest::newRow("zero") << "0" << 100.0;
        QTest::newRow("too long") << "10001" << 100.0;
        QTest::newRow("negative") << "-5" << 100.0;
        // Inside the range, and refused because it is not whole.
        QTest::newRow("fraction") << "12.5" << 100.0;
        QTest::newRow("not a number") << "abc" << 100.0;
        QTest::newRow("empty") << "" << 100.0;
        // Twenty digits exceed even an unsigned 64-bit integer, so a conversion that wraps round
        // would show up here.
        QTest::newRow("huge") << "99999999999999999999" << 100.0;
    }
    void preciseTime()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        KUserSetting::instance()->setPreciseTime(100);
        QQuickItem *field = control("preciseTimeField");
        QVERIFY(field);
        // Writing the text and emitting editingFinished by hand runs the panel's handler without
        // key events, so the handler's own check is what decides.
        field->setProperty("text", typed);
        QVERIFY(QMetaObject::invokeMethod(field, "editingFinished"));
        QCOMPARE(KUserSetting::instance()->preciseTime(), stored);
        // The field must show what is stored, also after a refusal. QString::number() writes six
        // significant digits by default, so 10000.0 becomes "10000" and not an exponent form.
        QCOMPARE(field->property("text").toString(), QString::number(stored));
    }

    // The coordinate-system button names the system in use; choosing one
    // from its menu selects it at its stored origin; setting the zero at the
    // head is offered for the workpiece systems only.
    void coordinateSystems()
    {
        KUserSetting *s = KUserSetting::instance();
        QList<double> xs, ys;
        // The lists are indexed by the number of the system: entry 4 set below is what choosing
        // system 4 must bring up.
        for (int i = 0; i < 13; ++i) {
            xs << 0.0;
            ys << 0.0;
        }
        // The two coordinates differ in size and sign, so swapped axes or a wrong index can't pass
        // unnoticed.
        xs[4] = 12.5;
        ys[4] = -7;
        s->setRelativeZerosX(xs);
        s->setRelativeZerosY(ys);
        // Starts on a system other than 4, so that the choice below is a real change.
        s->setCsType(1);
        QQuickItem *button = control("coordSystemButton");
        QCOMPARE(button->property("text").toString(), QStringLiteral(" 工件坐标系1"));
        QObject *item4 = menuItem(QStringLiteral("coordSystemItem4"));
        QVERIFY(item4);
        // Emitting triggered stands for a click on the entry; the menu need not be open.
        QVERIFY(QMetaObject::invokeMethod(item4, "triggered"));
        QCOMPARE(s->csType(), 4);
        // The origin is compared only when positions are not absolute; the choice of the system
        // itself is checked either way.
        if (!s->isAbsolutePos())
            QCOMPARE(s->currentRelativeZero(), QPointF(12.5, -7));
        QCOMPARE(button->property("text").toString(), QStringLiteral(" 工件坐标系4"));
        QObject *floating = menuItem(QStringLiteral("coordSystemItem0"));
        QVERIFY(floating);
        QVERIFY(QMetaObject::invokeMethod(floating, "triggered"));
        QCOMPARE(s->csType(), 0);
        QCOMPARE(button->property("text").toString(), QStringLiteral(" 浮动坐标系"));
        QObject *setHere = menuItem(QStringLiteral("setZeroHereItem"));
        QVERIFY(setHere);
        QVERIFY(!setHere->property("enabled").toBool());
        // The entry is not fetched again: the same object must become enabled when the system
        // changes from floating to 1.
        s->setCsType(1);
        QVERIFY(setHere->property("enabled").toBool());
    }

    // The number fields below the processing buttons and beside the jog
    // options take only values inside their ranges; anything else brings
    // the last value back.
    void optionFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // True means that the typed number is stored as it is, false that the old value stays.
        QTest::addColumn<bool>("taken");
        QTest::newRow("front/back length") << "frontBackLengthField" << "12.5" << true;
        QTest::newRow("front/back length, smallest") << "frontBackLengthField" << "0.01" << true;
        QTest::newRow("front/back length, largest") << "frontBackLengthField" << "500" << true;
        QTest::newRow("front/back length, too short") << "frontBackLengthField" << "0.005" << false;
        QTest::newRow("front/back length, too long") << "frontBackLengthField" << "500.5" << false;
        // Both this text and the next convert to a floating-point value without an error. NaN also
        // compares false with either bound, so a check that merely rejects values below or above
        // the range would let it through.
        QTest::newRow("front/back length, not a number") << "frontBackLengthField" << "NaN" << false;
        QTest::newRow("front/back length, infinite") << "frontBackLengthField" << "Infinity" << false;
        QTest::newRow("front/back speed") << "frontBackSpeedField" << "3000" << true;
        QTest::newRow("front/back speed, too fast") << "frontBackSpeedField" << "3001" << false;
        QTest::newRow("front/back speed, zero") << "frontBackSpeedField" << "0" << false;
        QTest::newRow("jog speed") << "jogSpeedField" << "999" << true;
        QTest::newRow("jog speed, too fast") << "jogSpeedField" << "1000" << false;
        QTest::newRow("jog speed, empty") << "jogSpeedField" << "" << false;
        QTest::newRow("jog speed, negative") << "jogSpeedField" << "-20" << false;
    }
    void optionFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        KUserSetting *s = KUserSetting::instance();
        // The speeds are compared with the typed number without conversion, so the unit is fixed
        // first; the jog choice is fixed because commonValue is the speed read for the jog field.
        s->setUnitSpeedType(0);
        s->setIsJogFast_Checked(false);
        // The three start values differ from the numbers typed into their fields, so an accepted
        // row proves that something was written.
        s->setFrontBackStepLength(100);
        s->setFrontBackSpeed(100);
        s->setCommonValue(20);
        // Reads the setting behind the field under test afresh at each call; a name that is
        // neither of the two front/back fields falls through to the jog speed.
        auto value = [&] {
            if (field == QLatin1String("frontBackLengthField"))
                return s->frontBackStepLength();
            if (field == QLatin1String("frontBackSpeedField"))
                return s->frontBackSpeed();
            return s->commonValue();
        };
        const double before = value();
        QQuickItem *item = control(field);
        QVERIFY(item);
        item->setProperty("text", typed);
        QVERIFY(QMetaObject::invokeMethod(item, "editingFinished"));
        if (taken)
            QCOMPARE(value(), typed.toDouble());
        else
            QCOMPARE(value(), before);
        // Compared as numbers, because the panel may write the same value with other digits. A
        // refused "NaN" must have given way to 100 in the length field.
        QCOMPARE(item->property("text").toString().toDouble(), value());
    }

    // Switching the soft limits either way asks first; No keeps them as they were.
    void softLimitAsks_data()
    {
        QTest::addColumn<bool>("from");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::newRow("switch on, yes") << false << int(KMessageService::Yes) << "您确定要启用软限位保护嘛?";
        QTest::newRow("switch on, no") << false << int(KMessageService::No) << "您确定要启用软限位保护嘛?";
        QTest::newRow("switch off, yes") << true << int(KMessageService::Yes)
                                         << "关闭软限位保护将增加机械撞机的风险,您确定要关闭嘛?";
        QTest::newRow("switch off, no") << true << int(KMessageService::No)
                                        << "关闭软限位保护将增加机械撞机的风险,您确定要关闭嘛?";
    }
    void softLimitAsks()
    {
        QFETCH(bool, from);
        QFETCH(int, answer);
        QFETCH(QString, question);
        KUserSetting *s = KUserSetting::instance();
        // The check box has to be shown before it can be clicked with the mouse.
        s->setIsShow_softwareLimitation(true);
        s->setSoftwareLimitation(from);
        QQuickItem *check = control("softLimitCheck");
        QVERIFY(check && check->isVisible() && check->isEnabled());
        KMessageService::setScripted({answer});
        // The record of questions is emptied so that the count of one below belongs to this click
        // alone.
        KMessageService::clearAsked();
        // The click lands 10 pixels from the left edge at half height, not in the middle of the
        // item; mapToScene turns that point into window coordinates.
        QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                          check->mapToScene(QPointF(10, check->height() / 2)).toPoint());
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, question);
        // Yes flips the starting value and No keeps it: from off, Yes gives on and No gives off;
        // from on, Yes gives off and No gives on.
        const bool expected = answer == KMessageService::Yes ? !from : from;
        QCOMPARE(s->softwareLimitation(), expected);
        // The mark must agree with the setting, so after No it shows the old value although it was
        // clicked.
        QCOMPARE(check->property("checked").toBool(), expected);
        KMessageService::setScripted({});
    }

    // The tag selector's third mark chooses tag 3; the return target's
    // marks count from the fifth entry.
    void selectors()
    {
        KUserSetting *s = KUserSetting::instance();
        QQuickItem *tags = control("tagSelector");
        QVERIFY(tags);
        // The signal is emitted with the chosen number, as if the mark had been clicked; the
        // setting and currentIndex both take it unchanged.
        QVERIFY(QMetaObject::invokeMethod(tags, "activated", Q_ARG(int, 3)));
        QCOMPARE(s->tagType(), 3);
        QCOMPARE(tags->property("currentIndex").toInt(), 3);
        s->setIsShow_autoReturnOrigin(true);
        s->setCutAfterAutoReturned(true);
        QQuickItem *target = control("autoReturnTarget");
        QVERIFY(target && target->isEnabled());
        // One choice sets two values: 6 is stored as retType and gives paramTagType 2, which is 6
        // - 4.
        QVERIFY(QMetaObject::invokeMethod(target, "activated", Q_ARG(int, 6)));
        QCOMPARE(s->retType(), 6);
        QCOMPARE(s->paramTagType(), 2);
        s->setCutAfterAutoReturned(false);
        QVERIFY(!target->isEnabled());
    }

    // The parts that show only on some machines or settings come when they
    // are first to show, and stay (the same controls) when hidden and shown
    // again; a part shown once keeps following its settings.
    void partsShownLater_data()
    {
        QTest::addColumn<QString>("name");
        // Names of KUserSetting properties, switched together. The last row needs two of them on
        // before its control shows.
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("rotary jog keys") << "rotateCcw" << QStringList{"isCutCube"};
        QTest::newRow("focus axis") << "focusSetButton" << QStringList{"enableGlobleFocus"};
        QTest::newRow("tube centre") << "tubeStoreButton" << QStringList{"isCutCube"};
        QTest::newRow("return after the job") << "autoReturnTarget" << QStringList{"isShow_autoReturnOrigin"};
        QTest::newRow("tube or sheet") << "cubeCutCheck"
                                       << QStringList{"isCutCube", "isEnableCubeAndSheetIntegrated"};
    }
    void partsShownLater()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, settings);
        KUserSetting *s = KUserSetting::instance();
        // setProperty() returns false for a name the class doesn't declare as a property, so a
        // misspelt setting fails instead of passing silently.
        auto set = [&](bool on) {
            for (const QString &setting : settings)
                QVERIFY(s->setProperty(setting.toLatin1().constData(), on));
        };
        set(false);
        // Searched directly rather than through control(), because a missing object is a valid
        // result here and deserves no warning. A part that was shown earlier in the run exists
        // already and must then be hidden.
        QQuickItem *before = m_view->rootObject()->findChild<QQuickItem *>(name);
        QVERIFY(!before || !before->isVisible());
        set(true);
        // Looked up straight after the settings change, with no event processing between, so the
        // part has to be created at once.
        QQuickItem *shown = control(name);
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        set(false);
        QVERIFY(!shown->isVisible());
        set(true);
        // The pointers are compared: a part that was destroyed and built anew would fail even if
        // it looked the same.
        QCOMPARE(control(name), shown);
        QVERIFY(shown->isVisible());
        set(false);
    }

    // The focus and tube rows show only where the machine has the axis; the
    // tube row stores the rotary centre to two decimals.
    void focusAndTubeRows()
    {
        KUserSetting *s = KUserSetting::instance();
        // Both settings may be off at this point, as partsShownLater() leaves them; the rows are
        // found even while hidden.
        QQuickItem *focus = control("focusRow");
        QQuickItem *tube = control("tubeRow");
        QVERIFY(focus && tube);
        s->setEnableGlobleFocus(true);
        s->setIsCutCube(true);
        QVERIFY(focus->isVisible());
        QVERIFY(tube->isVisible());
        QVERIFY(control("focusText")->property("text").toString().endsWith(QStringLiteral("毫米")));
        // Chosen to tell rounding from cutting off: 12.3456 rounds to 12.35, while dropping the
        // digits would give 12.34.
        KMotionManager::instance()->setCurrentW(12.3456);
        QVERIFY(QMetaObject::invokeMethod(control("tubeStoreButton"), "clicked"));
        QCOMPARE(s->cutCubeWCenterPosition(), 12.35);
        // Both rows are still shown, so it is the running flag alone that must disable their
        // buttons.
        KCutter::instance()->setIsRunning(true);
        QVERIFY(!control("tubeStoreButton")->isEnabled());
        QVERIFY(!control("focusSetButton")->isEnabled());
        KCutter::instance()->setIsRunning(false);
        s->setEnableGlobleFocus(false);
        s->setIsCutCube(false);
        QVERIFY(!focus->isVisible());
        QVERIFY(!tube->isVisible());
    }
};

// Supplies main() with an application object, which the view needs. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPanelStates)
#include "test_panelstates.moc"

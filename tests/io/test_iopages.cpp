// The IO pages of the configuration, loaded from the program's resources
// over its published objects: the boards added from their page, custom
// outputs added and given an output through the picker (claimed in the
// registry under the row's name), an alarm moved onto an input that already
// has a warning refused by its picker, an input binding added from the
// action table, the zone page showing the grid, and the custom-output
// buttons switching their output on the simulated card. With VARNEX_SHOT_DIR
// set, a picture of every page is left there.
#include "app/kcontextobjects.h"
#include "device/kalarmlistmodel.h"
#include "device/kcustomoutputmanager.h"
#include "device/kinputactionmodel.h"
#include "device/kioconfiger.h"
#include "device/kiomanager.h"
#include "device/kwarningmanager.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kpasswordhash.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "resource/qmlfind.h"
#include "testwait.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The slots share one engine, one simulated card and the program's singletons, and Qt Test runs
// them in declaration order, so state passes from one to the next. customOutputsPage leaves a row
// on output 5 that customOutputButtons and workingAreaButtons need, and alarmPage leaves input 6
// claimed for inputActionsPage. The tab slots all work on the IOPages window opened in
// initTestCase, until customOutputButtons opens another page. A slot moved, or run on its own, can
// fail for want of that state.
class TestIoPages : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;
    // Becomes the working directory and is the path given to publishContextObjects, so files
    // written under relative paths land here and go when the test object is destroyed.
    QTemporaryDir m_dir;
    // Declared before the component and the window because members are destroyed in reverse order:
    // the engine has to outlive what was created from it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned: the item belongs to m_window and dies with it. After a reset of the window this
    // pointer is stale until openPage succeeds again, so showTab needs an open page.
    QQuickItem *m_page = nullptr;

    // Takes the path below the resource folder without ".qml", as in "io/IOPages". On failure it
    // logs the component's errors and returns null, and the previous window is already gone by
    // then.
    QQuickItem *openPage(const QString &path, int width, int height)
    {
        // The old page goes with its window before the new one is created, so two pages are not
        // bound to the shared managers at once.
        m_window.reset();
        m_component = std::make_unique<QQmlComponent>(m_engine.get(), QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(path)));
        // The cast gives null both when creation failed and when the root object is not an item,
        // so one check covers both.
        auto *item = qobject_cast<QQuickItem *>(m_component->create());
        if (!item) {
            qWarning() << m_component->errorString();
            return nullptr;
        }
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(width, height);
        // Two different parents are needed: the parent item puts the page into the window's scene,
        // while the QObject parent set next makes the window delete it.
        item->setParentItem(m_window->contentItem());
        item->setParent(m_window.get());
        item->setSize(QSizeF(width, height));
        m_window->show();
        // The result is not checked: a window that stays unexposed for 3 s does not fail the page,
        // since most checks read properties and not pixels.
        QTest::qWaitForWindowExposed(m_window.get(), 3000);
        m_page = item;
        return item;
    }
    // Searches afresh at each call, so a caller does not hold on to a delegate that the view has
    // rebuilt meanwhile. Callers check the result for null.
    QObject *child(const QString &name) { return findNamed(m_window.get(), name); }
    // Emits the button's signal directly, without a mouse event, so the button need not be in
    // view. That also bypasses the enabled state, which is why it is checked by hand first. A
    // failed check returns from this helper alone: the calling slot runs on, though the test is
    // marked as failed.
    void click(const QString &name)
    {
        QObject *b = child(name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->property("enabled").toBool(), qPrintable(name + " is not enabled"));
        QMetaObject::invokeMethod(b, "clicked");
    }
    // The short wait runs the event loop, so that the new tab's bindings and layout can settle
    // before the caller looks for its items.
    void showTab(int index)
    {
        m_page->setProperty("currentPage", index);
        QTest::qWait(50);
    }
    // Does nothing without the variable or a window. A picture that can't be saved gives a
    // warning, not a failure, so the pictures don't decide the test's result.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
        if (dir.isEmpty() || !m_window)
            return;
        QTest::qWait(100);
        const QImage image = m_window->grabWindow();
        if (!image.save(QDir(dir).filePath(name + ".png")))
            qWarning() << "picture not saved:" << name << image.size();
    }
    // The pickers (KIOComboBox) below an item, in tree order.
    QList<QObject *> pickers(QObject *root)
    {
        QList<QObject *> out;
        if (!root)
            return out;
        // A picker is known by this QML function, whose untyped parameter appears as QVariant in
        // the signature. If the function is renamed or gets another parameter, the list comes back
        // empty without an error.
        if (root->metaObject()->indexOfMethod("claimStored(QVariant)") >= 0)
            out << root;
        // Walks the visual children, not the QObject children, because a view's delegates hang
        // below its content item in the visual tree.
        if (auto *item = qobject_cast<QQuickItem *>(root))
            for (QQuickItem *c : item->childItems())
                out += pickers(c);
        return out;
    }
    // Null while the list or the wanted row has not been built, which is why callers wrap the
    // first lookup after adding a row in QTRY_VERIFY. The row is a place in tree order and must
    // not be negative.
    QObject *picker(const QString &list, int row = 0)
    {
        const QList<QObject *> all = pickers(child(list));
        return row < all.size() ? all.at(row) : nullptr;
    }
    // Calls the picker's own QML function, so the choice takes the page's path to the manager,
    // refusals included. The number -1 stands for "not used".
    void choose(QObject *p, int number)
    {
        QVERIFY(p);
        QMetaObject::invokeMethod(p, "choose", Q_ARG(QVariant, number));
        QTest::qWait(20);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.isLoaded());
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        // Messages are scripted for the whole run. boardsPage puts in its own answers and empties
        // the script again when it is done.
        KMessageService::setScripted({});
        // Has to come before the root password is set in inputTestBehindPassword: the lowest
        // iteration count keeps the hashing short.
        KPasswordHash::setIterations(KPasswordHash::minIterations);
        // The simulated card is reset and its clock set before the motion manager starts, so the
        // manager meets a card in a known state.
        m_sim.reset("i10=1000");
        m_sim.setClock(20);
        QVERIFY(startMotionManager());
        KWarningManager::instance()->init();
        m_engine = std::make_unique<QQmlEngine>();
        // Types and context objects must be in place before openPage loads the first component,
        // whose imports and bindings look them up.
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QVERIFY(openPage(QStringLiteral("io/IOPages"), 900, 600));
    }
    // The window and the component go first, while the engine and the managers that their bindings
    // use are still there.
    void cleanupTestCase()
    {
        m_window.reset();
        m_component.reset();
        KMessageService::stopScripted();
        // Covers the whole run: a command that the simulated card did not know, sent by any slot
        // before this, fails here.
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        KMotionManager::instance()->shutdown();
    }

    void registryPages()
    {
        KIOManager::instance()->setInputCustomName(2, QStringLiteral("启动按钮"));
        showTab(0);
        shot(QStringLiteral("io_inputs"));
        QObject *list = child(QStringLiteral("ioList"));
        QVERIFY(list);
        // The list has to show one row for each number of the registry, whatever the current
        // boards make that count.
        QCOMPARE(list->property("count").toInt(), KIOManager::instance()->rowCount());
        showTab(1);
        shot(QStringLiteral("io_outputs"));
    }

    void boardsPage()
    {
        showTab(2);
        QCOMPARE(KIOConfiger::instance()->size(), 0);
        QObject *type = child(QStringLiteral("boardType"));
        QVERIFY(type);
        // Entry 1 of the type list is the 24-way board, as the IOCount check below confirms.
        type->setProperty("currentIndex", 1);
        click(QStringLiteral("addBoard"));
        QCOMPARE(KIOConfiger::instance()->size(), 1);
        QCOMPARE(KIOConfiger::instance()->boards().first().IOCount, 24);
        // 32 numbers of the main card plus 64 for the board: a board takes a full block of 64
        // numbers even if it has just 24 inputs and outputs.
        QCOMPARE(KIOManager::instance()->rowCount(), 96);
        shot(QStringLiteral("io_boards"));
        // deleting asks first; a "No" keeps the board
        KMessageService::setScripted({KMessageService::No});
        click(QStringLiteral("deleteBoard"));
        QCOMPARE(KIOConfiger::instance()->size(), 1);
        KMessageService::setScripted({KMessageService::Yes});
        click(QStringLiteral("deleteBoard"));
        QCOMPARE(KIOConfiger::instance()->size(), 0);
        KMessageService::setScripted({});
    }

    void customOutputsPage()
    {
        showTab(3);
        KCustomOutputManager *m = KCustomOutputManager::instance();
        click(QStringLiteral("addCustomOutput"));
        QCOMPARE(m->count(), 1);
        // This name comes from the page's button; the manager's own add() without arguments leaves
        // the name empty.
        QCOMPARE(m->outputNames().first(), QStringLiteral("请输入"));
        QTRY_VERIFY(picker(QStringLiteral("customOutputList")));
        choose(picker(QStringLiteral("customOutputList")), 5);
        QCOMPARE(m->gpioPins().first(), 5);
        // hasOutput() tells that a number is free, so false here means that 5 is claimed. It turns
        // true again when the row is set to -1 below.
        QVERIFY(!KIOManager::instance()->hasOutput(5));
        QCOMPARE(KIOManager::instance()->outputRegistName().at(5), QStringLiteral("请输入"));
        shot(QStringLiteral("io_custom_outputs"));
        // "不使用" releases it
        choose(picker(QStringLiteral("customOutputList")), -1);
        QCOMPARE(m->gpioPins().first(), -1);
        QVERIFY(KIOManager::instance()->hasOutput(5));
        // Claims output 5 again on purpose: customOutputButtons and workingAreaButtons start by
        // checking that the first row holds it.
        choose(picker(QStringLiteral("customOutputList")), 5);
    }

    void alarmPage()
    {
        showTab(5);
        KAlarmListModel *a = KAlarmListModel::instance();
        KWarningManager *wm = KWarningManager::instance();
        click(QStringLiteral("addAlarm"));
        QCOMPARE(a->length(), 1);
        // Set before an input is chosen, because the name entered in the registry for input 6
        // contains this text.
        a->setAlarmDiscript(0, QStringLiteral("水冷机"));
        QTRY_VERIFY(picker(QStringLiteral("alarmList")));
        choose(picker(QStringLiteral("alarmList")), 6);
        QCOMPARE(a->portNumber().first(), 6);
        QCOMPARE(KIOManager::instance()->inputRegistName().at(6), QStringLiteral("报警:水冷机"));
        // input 7 carries another warning: refused, input 7 stays free
        QVERIFY(wm->regInputWarning(7, QStringLiteral("急停按钮"), true, true, true, true, true, true, true, true));
        choose(picker(QStringLiteral("alarmList")), 7);
        QCOMPARE(a->portNumber().first(), 6);
        // Warnings and registry claims are separate records: input 7 carries a warning but was not
        // claimed, so the picker's refusal must come from the warning side.
        QVERIFY(KIOManager::instance()->hasInput(7));
        QVERIFY(!KIOManager::instance()->hasInput(6));
        // The picker has to fall back to 6 after the refusal, or the page would show an input that
        // the model did not take.
        QCOMPARE(picker(QStringLiteral("alarmList"))->property("number").toInt(), 6);
        // Removes just the foreign warning. The alarm stays on input 6, and inputActionsPage needs
        // it there as the other owner.
        wm->cancelInputWarning(7);
        shot(QStringLiteral("io_alarms"));
    }

    void inputActionsPage()
    {
        showTab(4);
        KInputActionModel *m = KInputActionModel::instance();
        // The row is added through the model; what the page contributes here is the picker that
        // appears for it.
        m->add(QStringLiteral("开始"));
        QTRY_VERIFY(picker(QStringLiteral("inputActionList")));
        choose(picker(QStringLiteral("inputActionList")), 9);
        QCOMPARE(m->portNumber().first(), 9);
        QCOMPARE(KIOManager::instance()->inputRegistName().at(9), QStringLiteral("开始"));
        // a number another owner holds is refused: the row keeps its input
        choose(picker(QStringLiteral("inputActionList")), 6);
        QCOMPARE(m->portNumber().first(), 9);
        shot(QStringLiteral("io_input_actions"));
    }

    void handwheelAndZonePages()
    {
        showTab(6);
        shot(QStringLiteral("io_handwheel"));
        showTab(7);
        QQuickItem *holder = qobject_cast<QQuickItem *>(child(QStringLiteral("zoneHolder")));
        QVERIFY(holder);
        // The layout sizes the holder some time after the tab is shown; the limit of 100 just
        // tells a laid-out holder from a collapsed one.
        QTRY_VERIFY(holder->width() > 100 && holder->height() > 100);
        QObject *view = m_engine->rootContext()->contextProperty(QStringLiteral("splitZoneView")).value<QObject *>();
        QVERIFY(view);
        // The grid is a single published object, not one created by the page, so the page has to
        // move it into its own holder.
        QCOMPARE(qobject_cast<QQuickItem *>(view)->parentItem(), holder);
        shot(QStringLiteral("io_zones"));
    }

    void customOutputButtons()
    {
        KCustomOutputManager *m = KCustomOutputManager::instance();
        QCOMPARE(m->gpioPins().first(), 5);
        QVERIFY(openPage(QStringLiteral("io/CustomOutputButtons"), 300, 100));
        QTRY_VERIFY(child(QStringLiteral("customOutput_0")));
        QObject *b = child(QStringLiteral("customOutput_0"));
        // Pressed and released together make up a click. In toggle mode the pair switches the
        // output once, and the next pair switches it back.
        QMetaObject::invokeMethod(b, "pressed");
        QMetaObject::invokeMethod(b, "released");
        // Bit 5 of the card's output word is output 5: a value of 32 shifted right by 5 gives 1.
        // An answer that is not a number converts to 0 and reads as off.
        QVERIFY(waitFor([&] { return (m_sim.query("*GPOUT1").toInt() >> 5) & 1; }, 3000));
        // The button's own state is waited for apart from the card's, since it can follow later
        // than the output itself.
        QTRY_VERIFY_WITH_TIMEOUT(b->property("isOn").toBool(), 5000);
        shot(QStringLiteral("io_buttons"));
        QMetaObject::invokeMethod(b, "pressed"); // toggle: off again
        QMetaObject::invokeMethod(b, "released");
        QVERIFY(waitFor([&] { return !((m_sim.query("*GPOUT1").toInt() >> 5) & 1); }, 3000));
        m->setLock(0, true); // held: on while pressed
        QMetaObject::invokeMethod(b, "pressed");
        QVERIFY(waitFor([&] { return (m_sim.query("*GPOUT1").toInt() >> 5) & 1; }, 3000));
        QMetaObject::invokeMethod(b, "released");
        QVERIFY(waitFor([&] { return !((m_sim.query("*GPOUT1").toInt() >> 5) & 1); }, 3000));
        // Back to toggle mode, which workingAreaButtons relies on when it clicks the same output
        // on and off.
        m->setLock(0, false);
    }

    // "输入口测试" in the IO status window: the card's input test mode only
    // after the root password; a wrong password or a cancel leaves it off
    // and sends nothing. Once on, a click on an input forces it (a toggle
    // in "自锁", held in "触点") and the polled state follows.
    void inputTestBehindPassword_data()
    {
        QTest::addColumn<QString>("entry"); // empty: cancelled
        QTest::addColumn<bool>("on");
        QTest::newRow("wrong password") << QStringLiteral("guess") << false;
        QTest::newRow("cancelled") << QString() << false;
        // The entry contains the text of the very command that switches the mode on, so the log
        // check also shows that what is typed is not passed on to the card.
        QTest::newRow("hostile entry") << QStringLiteral("' OR 1=1; I1=1 --\n\0") << false;
        QTest::newRow("root password") << QStringLiteral("root-secret") << true;
    }
    void inputTestBehindPassword()
    {
        QFETCH(QString, entry);
        QFETCH(bool, on);
        KUserSetting *s = KUserSetting::instance();
        // The password stays set from the first row on, so later rows skip this and are checked
        // against the same one.
        if (!s->hasPassword(KUserSetting::RootPassword))
            QVERIFY(s->setPasswordText(KUserSetting::RootPassword, QStringLiteral("root-secret")));
        m_window.reset();
        // The component is built from inline text. The URL passed with it lies in the resource
        // folder, which lets PasswordDialog and StatusIODialog resolve as neighbours although no
        // file of that name is needed.
        m_component = std::make_unique<QQmlComponent>(m_engine.get());
        // the main window's dialog lookup, with the two windows it needs
        m_component->setData("import QtQuick 2.15\n"
                             "Item {\n"
                             "    id: mainWindow\n"
                             "    function dialog(name) { return name === \"PasswordDialog\" ? password : null }\n"
                             "    property alias status: status\n"
                             "    property alias password: password\n"
                             "    PasswordDialog { id: password }\n"
                             "    StatusIODialog { id: status }\n"
                             "}\n",
                             QUrl(QStringLiteral("qrc:/src/resource/iostatustest.qml")));
        // Owns both dialogs, so they are destroyed at the end of the row, also when a failed check
        // returns early.
        std::unique_ptr<QObject> holder(m_component->create());
        QVERIFY2(holder, qPrintable(m_component->errorString()));
        auto *status = holder->property("status").value<QQuickWindow *>();
        auto *password = holder->property("password").value<QQuickWindow *>();
        QVERIFY(status && password);
        QMetaObject::invokeMethod(status, "openWindow");
        QVERIFY(QTest::qWaitForWindowExposed(status, 3000));
        QObject *box = findNamed(status, QStringLiteral("inputTestCheck"));
        QVERIFY(box);
        // Emptied first, so that an "I1=1" found below was sent by this row and not by an earlier
        // one.
        m_sim.clearLog();
        // Sets the state and then emits the signal, the two halves of a user's click on the box.
        box->setProperty("checked", true);
        QMetaObject::invokeMethod(box, "toggled");
        QTRY_VERIFY(password->isVisible());
        QVERIFY(!box->property("checked").toBool()); // nothing before the password
        if (entry.isEmpty()) {
            QMetaObject::invokeMethod(findNamed(password, QStringLiteral("cancelButton")), "clicked");
        } else {
            QObject *field = findNamed(password, QStringLiteral("passwordField"));
            QVERIFY(field);
            field->setProperty("text", entry);
            QMetaObject::invokeMethod(field, "accepted");
        }
        QTest::qWait(50);
        QCOMPARE(status->property("inputTest").toBool(), on);
        QCOMPARE(box->property("checked").toBool(), on);
        QCOMPARE(m_sim.commandLog().contains(QStringLiteral("I1=1")), on);
        if (!on) {
            // After a wrong password the dialog may still be open, while after a cancel it may
            // not, so it is closed only if visible.
            if (password->isVisible())
                QMetaObject::invokeMethod(password, "closeWindow");
            status->close();
            return;
        }
        QVERIFY(!password->isVisible());
        // the row of input 5 in the input table
        QQuickItem *row = nullptr;
        auto *table = qobject_cast<QQuickItem *>(findNamed(status, QStringLiteral("inputStates")));
        QVERIFY(table);
        // The search runs again at each try until the delegate exists and is visible; the
        // assignment inside the check keeps the row that was found.
        QTRY_VERIFY((row = [&]() -> QQuickItem * {
            for (QQuickItem *c : table->property("contentItem").value<QQuickItem *>()->childItems())
                if (c->property("number").toInt() == 5 && c->isVisible())
                    return c;
            return nullptr;
        }()));
        // Scene coordinates are the window's coordinates, which the mouse functions expect. Here
        // real mouse events are sent, so the row must lie in view.
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        // The state text has one character per input, counted from 0: in "000001" the one at place
        // 5 is input 5. The size check covers a text that is still empty or too short.
        auto input5 = [] {
            const QString t = KMotionManager::instance()->inputAllState();
            return t.size() > 5 && t.at(5) == QLatin1Char('1');
        };
        QTest::mouseClick(status, Qt::LeftButton, Qt::NoModifier, at);
        // The command is expected in the log right after the click, whereas the state read back
        // from the card is waited for.
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("*VGI5=1")));
        QVERIFY(waitFor(input5, 3000));
        QTest::mouseClick(status, Qt::LeftButton, Qt::NoModifier, at); // toggled back
        QVERIFY(waitFor([&] { return !input5(); }, 3000));
        // "触点": forced only while pressed
        QMetaObject::invokeMethod(findNamed(status, QStringLiteral("ioModeButton")), "clicked");
        QTest::mousePress(status, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(waitFor(input5, 3000));
        QTest::mouseRelease(status, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(waitFor([&] { return !input5(); }, 3000));
        QMetaObject::invokeMethod(findNamed(status, QStringLiteral("ioModeButton")), "clicked");
        // off again: the card reads its inputs
        box->setProperty("checked", false);
        QMetaObject::invokeMethod(box, "toggled");
        QVERIFY(!status->property("inputTest").toBool());
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("I1=0")));
        QVERIFY(!password->isVisible()); // switching off asks nothing
        status->close();
    }

    // The right panel's area beside the machine control shows the buttons
    // only while the settings ask for it; the top area's always show.
    void workingAreaButtons_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("setting off: hidden") << false;
        // Must stay the last row: it removes the custom output at its end, and the check of output
        // 5 at the start would then fail for a row after it.
        QTest::newRow("setting on: shown and working") << true;
    }
    void workingAreaButtons()
    {
        QFETCH(bool, enabled);
        KCustomOutputManager *m = KCustomOutputManager::instance();
        QCOMPARE(m->gpioPins().first(), 5);
        KUserSetting::instance()->setEnableWorkingCustomButton(enabled);
        QVERIFY(openPage(QStringLiteral("MainRight"), 300, 700));
        auto *area = qobject_cast<QQuickItem *>(child(QStringLiteral("workingCustomOutputArea")));
        QVERIFY(area);
        QCOMPARE(area->isVisible(), enabled);
        // The button exists in both rows, even in a hidden area; just its visibility depends on
        // the setting.
        QTRY_VERIFY(child(QStringLiteral("workingCustomOutput_0")));
        auto *b = qobject_cast<QQuickItem *>(child(QStringLiteral("workingCustomOutput_0")));
        QCOMPARE(b->isVisible(), enabled);
        // the setting follows at once, without reopening the panel
        KUserSetting::instance()->setEnableWorkingCustomButton(!enabled);
        QCOMPARE(area->isVisible(), !enabled);
        KUserSetting::instance()->setEnableWorkingCustomButton(enabled);
        if (!enabled) {
            // the top area does not depend on the setting
            QVERIFY(openPage(QStringLiteral("MainTop"), 1600, 140));
            // Opening MainTop has destroyed the MainRight window, so area and b are dangling from
            // here on and the branch returns without using them.
            auto *top = qobject_cast<QQuickItem *>(child(QStringLiteral("customOutputArea")));
            QVERIFY(top);
            QVERIFY(top->isVisible());
            return;
        }
        // below the machine control: the panel scrolls down to it
        auto *scroll = qobject_cast<QQuickItem *>(child(QStringLiteral("mainRightScroll")));
        QVERIFY(scroll);
        const qreal bottom = scroll->property("contentHeight").toReal();
        // Scrolls to the end: content 1000 high in a view of 700 gives 300, and content shorter
        // than the view gives 0 instead of a negative position.
        scroll->setProperty("contentY", qMax<qreal>(0, bottom - scroll->height()));
        const QRectF shown = area->mapRectToItem(scroll, QRectF(0, 0, area->width(), area->height()));
        // Mapped into the view, the whole area must lie inside it; half a pixel is allowed for
        // fractional layout sizes.
        QVERIFY2(shown.top() >= 0 && shown.bottom() <= scroll->height() + 0.5,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(shown.top()).arg(shown.bottom()).arg(scroll->height())));
        shot(QStringLiteral("io_working_buttons"));
        QMetaObject::invokeMethod(b, "pressed");
        QMetaObject::invokeMethod(b, "released");
        QVERIFY(waitFor([&] { return (m_sim.query("*GPOUT1").toInt() >> 5) & 1; }, 3000));
        QTRY_VERIFY_WITH_TIMEOUT(b->property("isOn").toBool(), 5000);
        QMetaObject::invokeMethod(b, "pressed");
        QMetaObject::invokeMethod(b, "released");
        QVERIFY(waitFor([&] { return !((m_sim.query("*GPOUT1").toInt() >> 5) & 1); }, 3000));
        // without a custom output the area goes
        m->erease(0);
        QCOMPARE(m->count(), 0);
        QVERIFY(!area->isVisible());
        KUserSetting::instance()->setEnableWorkingCustomButton(false);
    }
};

// Supplies a main() that creates the application object before the test object. The moc include
// after it is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestIoPages)
#include "test_iopages.moc"

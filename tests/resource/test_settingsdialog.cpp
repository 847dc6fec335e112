// The configuration tool, the user settings and the two password levels, as
// the operator uses them: windows loaded from the program's resources over
// its published objects, buttons pressed and fields typed into; what they
// store is read back from the settings, what survives a restart from the
// settings database after the tool's save and a fresh load.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "motion/kaxismodel.h"
#include "device/klaserdevice.h"
#include "device/laserinterface.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kpasswordhash.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"

#include "qmlfind.h"

#include <QColor>
#include <QDir>
#include <QJsonObject>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A per-motor list with every entry set to value.
template <typename T>
QList<T> filled(T value)
{
    // The index in the list is the motor number, so a test builds its expected result by changing
    // the entry of the motor it wrote to and comparing the whole list.
    return QVector<T>(KDeviceConfig::MotorCount, value).toList();
}

// All tests share the settings singletons, one engine and one window per QML name, so values and
// typed text carry over from slot to slot and from row to row; each test sets what it depends on.
// Some order matters: passwordPage leaves "new-root" as the root password, which operatorLock then
// types. child() works on windows that window() or open() has made, and ask() reports through
// record() into the list m_ran points to.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine, so the components are destroyed before it.
    std::map<QString, std::unique_ptr<QQmlComponent>> m_components;
    // Plain pointers to the windows made so far, for lookup. An entry can be null: a root object
    // that is not a window is kept as null, and child() adds a null entry for a name it does not
    // find.
    std::map<QString, QQuickWindow *> m_windows;

    KUserSetting *s() { return KUserSetting::instance(); }

    // Makes the window on the first call and hands out the same one afterwards, with whatever it
    // holds by then. A component that fails to load gives a warning and null and is not
    // remembered, so the next call tries again. It does not open the window.
    QQuickWindow *window(const QString &name)
    {
        auto it = m_windows.find(name);
        if (it != m_windows.end())
            return it->second;
        auto c = std::make_unique<QQmlComponent>(m_engine.get(),
                                                 QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(name)));
        QObject *o = c->create();
        if (!o) {
            qWarning() << c->errorString();
            return nullptr;
        }
        m_components[name] = std::move(c);
        auto *w = qobject_cast<QQuickWindow *>(o);
        m_windows[name] = w;
        return w;
    }
    // Runs openWindow each time, also on a window that is already there, as the program does when
    // the operator opens it again. A window not on the screen after 3 s gives a warning and the
    // test goes on.
    QQuickWindow *open(const QString &name)
    {
        QQuickWindow *w = window(name);
        if (w) {
            QMetaObject::invokeMethod(w, "openWindow");
            if (!QTest::qWaitForWindowExposed(w, 3000))
                qWarning() << name << "not exposed";
        }
        return w;
    }
    // Finds an object by name inside a window made earlier; call window() or open() for that name
    // first, or the lookup starts from null. The parts of a page in the configuration tool exist
    // once that page has been shown.
    QObject *child(const QString &window, const QString &name) { return findNamed(m_windows[window], name); }
    // Unlike a real click, emitting the signal would run the handler of a disabled button too, so
    // the enabled state is checked first. A failed check returns from this helper and not from the
    // calling test.
    void click(const QString &window, const QString &name)
    {
        QObject *b = child(window, name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->property("enabled").toBool(), qPrintable(name + " is not enabled"));
        QMetaObject::invokeMethod(b, "clicked");
    }
    // Types into a settings field and presses Enter.
    void type(const QString &window, const QString &field, const QString &text)
    {
        QObject *f = child(window, field);
        QVERIFY2(f, qPrintable(field));
        f->setProperty("text", text);
        // Setting the text from code does not count as an edit by the user, so the field is told
        // of the edit first and then made to take the value; the order is that of typing followed
        // by Enter.
        QMetaObject::invokeMethod(f, "edited");
        QMetaObject::invokeMethod(f, "commit");
    }
    // Types into a plain text field (a password) and presses Enter.
    void enter(const QString &window, const QString &field, const QString &text)
    {
        QObject *f = child(window, field);
        QVERIFY2(f, qPrintable(field));
        f->setProperty("text", text);
        QMetaObject::invokeMethod(f, "accepted");
    }
    // Asks for the root password: records which of the two operations ran.
    void ask(QStringList *ran, const QString &tag, bool withFailure = true)
    {
        QQuickWindow *w = window(QStringLiteral("PasswordDialog"));
        QJSValue self = m_engine->newQObject(this);
        // An object without a parent that is handed to the JavaScript engine belongs to it by
        // default and could be deleted by its garbage collector. The test object must stay with
        // C++.
        QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
        m_engine->globalObject().setProperty(QStringLiteral("probe"), self);
        // The list belongs to the caller and has to live as long as the window may still run one
        // of the two operations.
        m_ran = ran;
        // The tag tells the openings apart: with "first", the list gets "first ok" or "first
        // fail", in the order the operations run.
        const QJSValue ok = m_engine->evaluate(QStringLiteral("(function() { probe.record('%1 ok') })").arg(tag));
        const QJSValue fail = m_engine->evaluate(QStringLiteral("(function() { probe.record('%1 fail') })").arg(tag));
        // With withFailure false an empty value is passed, which stands for an opening that has no
        // failure operation.
        QMetaObject::invokeMethod(w, "ask", Q_ARG(QVariant, QVariant::fromValue(ok)),
                                  Q_ARG(QVariant, withFailure ? QVariant::fromValue(fail) : QVariant()));
    }
    QStringList *m_ran = nullptr;
    // A stored setup whose password key is empty: no password of that level.
    void clearPassword(const char *key)
    {
        // Goes through the same reading of a setup as a load does. The key "password" is the root
        // level, "lowPassword" the administrator level.
        s()->fromJson(QJsonObject{{QLatin1String(key), QString()}});
    }

public:
    // Invokable so that the JavaScript functions made in ask() can call it through "probe".
    // Without a list the report is dropped.
    Q_INVOKABLE void record(const QString &what)
    {
        if (m_ran)
            m_ran->append(what);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The database is opened further down, after the current folder has become the temporary
        // one, so the test works on a setup of its own. The setup is loaded before the objects are
        // published to QML.
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        // Passwords are hashed at each set and check; the lowest permitted number of rounds keeps
        // the many rows quick.
        KPasswordHash::setIterations(KPasswordHash::minIterations);
        // An exit requested by the program's code does nothing here, so it cannot end the test run
        // halfway.
        KActionDispatch::setExitHandler([](int) {});
        VxFile::instance()->openDatabase();
        QVERIFY(!VxFile::instance()->openFailed());
        QVERIFY(KActionDispatch::instance()->loadSetup());
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
    }
    void cleanupTestCase()
    {
        // Closes the windows but does not delete them. Null entries are possible, see m_windows.
        for (auto &w : m_windows)
            if (w.second)
                w.second->close();
    }

    // ---- passwords ----
    void rootPasswordGuards()
    {
        s()->setPasswordText(KUserSetting::RootPassword, QStringLiteral("root-secret"));
        QStringList ran;
        QQuickWindow *w = window(QStringLiteral("PasswordDialog"));
        QVERIFY(w);
        // a wrong entry runs the failure operation, shows the error, stays open
        ask(&ran, QStringLiteral("first"));
        QVERIFY(w->isVisible());
        QCOMPARE(child("PasswordDialog", "passwordField")->property("text").toString(), QString());
        enter("PasswordDialog", "passwordField", QStringLiteral("wrong"));
        // Compared at once after Enter: the failure operation runs while the entry is handled,
        // exactly once.
        QCOMPARE(ran, QStringList{"first fail"});
        QVERIFY(child("PasswordDialog", "passwordError")->property("visible").toBool());
        QVERIFY(w->isVisible());
        // cancel runs it again and closes
        click("PasswordDialog", "cancelButton");
        // The list still holds the report of the wrong entry, so the cancel is the second one.
        QCOMPARE(ran, (QStringList{"first fail", "first fail"}));
        QVERIFY(!w->isVisible());
        // a second opening starts empty, error hidden; the earlier failure
        // operation does not carry over to an opening without one
        ran.clear();
        ask(&ran, QStringLiteral("second"), false);
        QCOMPARE(child("PasswordDialog", "passwordField")->property("text").toString(), QString());
        QVERIFY(!child("PasswordDialog", "passwordError")->property("visible").toBool());
        // A wrong entry with no failure operation reports nothing. An empty list here shows that
        // the one of the first opening is gone; the right password afterwards still goes through
        // in the same opening.
        enter("PasswordDialog", "passwordField", QStringLiteral("nope"));
        QVERIFY(ran.isEmpty());
        enter("PasswordDialog", "passwordField", QStringLiteral("root-secret"));
        QCOMPARE(ran, QStringList{"second ok"});
        QVERIFY(!w->isVisible());
    }

    // The level switch takes only the stored administrator password: an
    // entry is never adopted as the password, whether none was ever set or
    // the stored one was cleared; the same password switches back.
    void levelSwitch_data()
    {
        QTest::addColumn<QString>("stored"); // "" none; "cleared": set, then cleared
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("error");
        QTest::newRow("no password stored") << "" << "picked-by-anyone" << false << "尚未设置管理员密码";
        QTest::newRow("no password stored, empty entry") << "" << "" << false << "尚未设置管理员密码";
        // The entry is the root password stored by rootPasswordGuards, so this row also shows that
        // the root password does not open the administrator level.
        QTest::newRow("wrong") << "admin" << "root-secret" << false << "密码错误，请重新输入";
        QTest::newRow("wrong, empty entry") << "admin" << "" << false << "密码错误，请重新输入";
        QTest::newRow("right") << "admin" << "admin" << true << "";
        // The entry was the right password before it was cleared, and must no longer be accepted.
        QTest::newRow("cleared") << "cleared" << "admin" << false << "尚未设置管理员密码";
    }
    // Each row builds the stored state, types one entry and looks at the level, the window and the
    // error line. In currentAdminMode, 0 is the operator and 1 the administrator.
    void levelSwitch()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(bool, switched);
        QFETCH(QString, error);
        // The settings outlive the row, so a password left by the row before has to go first. The
        // row "cleared" then sets "admin" and clears it again, while a row with "" stays at none.
        clearPassword("lowPassword");
        if (!stored.isEmpty())
            QVERIFY(s()->setPasswordText(KUserSetting::AdministratorPassword, QStringLiteral("admin")));
        if (stored == QLatin1String("cleared"))
            clearPassword("lowPassword");
        // as a loaded setup may hold it, whatever the password
        s()->setIsUseAdminMode(true);
        s()->setCurrentAdminMode(0);
        QQuickWindow *w = open(QStringLiteral("LowPasswordDialog"));
        QVERIFY(w);
        QMetaObject::invokeMethod(w, "ask");
        QVERIFY(w->title().contains(QStringLiteral("管理员")));
        enter("LowPasswordDialog", "passwordField", entry);
        QCOMPARE(s()->currentAdminMode(), switched ? 1 : 0);
        QCOMPARE(w->isVisible(), !switched);
        QObject *line = child("LowPasswordDialog", "passwordError");
        QCOMPARE(line->property("visible").toBool(), !switched);
        if (!switched)
            QCOMPARE(line->property("text").toString(), error);
        // never adopted
        QCOMPARE(s()->hasPassword(KUserSetting::AdministratorPassword), stored == QLatin1String("admin"));
        // For a typed entry with no password stored: had the window taken "picked-by-anyone" as
        // the new password, this check would accept it.
        if (!entry.isEmpty() && stored != QLatin1String("admin"))
            QVERIFY(!s()->checkPassword(KUserSetting::AdministratorPassword, entry));
        // The same window and the same password work in both directions: at level 1 a right entry
        // leads back to level 0.
        if (switched) {
            QMetaObject::invokeMethod(w, "ask");
            enter("LowPasswordDialog", "passwordField", entry);
            QCOMPARE(s()->currentAdminMode(), 0);
        }
        w->close();
        // Operator mode off again, so that the editing areas are not locked in the tests that
        // follow.
        s()->setIsUseAdminMode(false);
        s()->setCurrentAdminMode(0);
    }

    // The root password window on a machine without one: the first root
    // password is set only by two equal entries, and then opens the way.
    void firstRootPassword_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("set");
        QTest::newRow("equal") << "first-root" << "first-root" << true;
        // The second entry lacks one letter, so anything short of a full comparison would let it
        // through.
        QTest::newRow("different") << "first-root" << "first-rot" << false;
        QTest::newRow("no confirmation") << "first-root" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    // Starts from a machine without a root password. A success has to store the password, run the
    // "ok" operation once and close the window; a failure has to store nothing, run nothing and
    // stay open with the error shown.
    void firstRootPassword()
    {
        QFETCH(QString, entry);
        QFETCH(QString, confirm);
        QFETCH(bool, set);
        clearPassword("password");
        QStringList ran;
        QQuickWindow *w = window(QStringLiteral("PasswordDialog"));
        QVERIFY(w);
        ask(&ran, QStringLiteral("open"), false);
        QVERIFY(w->isVisible());
        QObject *c = child("PasswordDialog", "confirmField");
        QVERIFY(c && c->property("visible").toBool());
        // True for the row "no confirmation" alone: "first-root" with nothing in the second field.
        // Enter in the first field must not store it, and the OK button pressed with the second
        // field empty must not either. The other rows fill both fields and press Enter in the
        // second.
        if (confirm.isEmpty() && !entry.isEmpty()) {
            // Enter in the first field only moves on to the second
            enter("PasswordDialog", "passwordField", entry);
            QVERIFY(!s()->hasPassword(KUserSetting::RootPassword));
            QVERIFY(ran.isEmpty());
            // Put in again so that OK is pressed with the entry in the field, whatever Enter did
            // to the text.
            child("PasswordDialog", "passwordField")->setProperty("text", entry);
            click("PasswordDialog", "okButton");
        } else {
            child("PasswordDialog", "passwordField")->setProperty("text", entry);
            enter("PasswordDialog", "confirmField", confirm);
        }
        QCOMPARE(s()->hasPassword(KUserSetting::RootPassword), set);
        QCOMPARE(ran, set ? QStringList{"open ok"} : QStringList{});
        QCOMPARE(w->isVisible(), !set);
        if (set) {
            QVERIFY(s()->checkPassword(KUserSetting::RootPassword, entry));
            // from now on the window only checks it
            ask(&ran, QStringLiteral("again"), false);
            QVERIFY(!child("PasswordDialog", "confirmField")->property("visible").toBool());
            // With a password stored, a different entry is simply wrong: the old one still counts,
            // and the window stays open until the cancel below.
            enter("PasswordDialog", "passwordField", QStringLiteral("another"));
            QVERIFY(s()->checkPassword(KUserSetting::RootPassword, entry));
            QVERIFY(w->isVisible());
        } else {
            QVERIFY(child("PasswordDialog", "passwordError")->property("visible").toBool());
        }
        click("PasswordDialog", "cancelButton");
        QVERIFY(!w->isVisible());
        // Takes away what the row has set and stores "root-secret" again, so the next row and the
        // later tests do not depend on the outcome here.
        clearPassword("password");
        QVERIFY(s()->setPasswordText(KUserSetting::RootPassword, QStringLiteral("root-secret")));
    }

    // "leave" stands for leaving the field (Enter or another field taking
    // the focus), "save" for the button beside it; field is "field|button".
    void commitField(const QString &field, const QString &how)
    {
        // For "adminPasswordField|adminPasswordSave", "save" clicks part 1, adminPasswordSave, and
        // "leave" finishes the editing of part 0, adminPasswordField.
        if (how == QLatin1String("save"))
            click("ConfigDialog", field.section(QLatin1Char('|'), 1));
        else
        {
            QObject *f = child("ConfigDialog", field.section(QLatin1Char('|'), 0, 0));
            QVERIFY(f);
            const QMetaObject *mo = f->metaObject();
            // Emits the field's own signal without moving the focus. If the field had no such
            // signal, the index would be -1 and the invoke would return false, so the check fails
            // and the step is not passed over in silence.
            QVERIFY(mo->method(mo->indexOfSignal("editingFinished()")).invoke(f));
        }
    }
    void passwordPage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("save button") << "save";
        QTest::newRow("leaving the field") << "leave";
    }
    // Goes through the page once with the save buttons and once by leaving the fields; both ways
    // have to store the same passwords and show the same results, apart from the cases marked
    // below.
    void passwordPage()
    {
        QFETCH(QString, how);
        // The row before has left "new-root" as the root password and the mode may be on, so both
        // passwords and the mode are put back to the start.
        QVERIFY(s()->setPasswordText(KUserSetting::RootPassword, QStringLiteral("root-secret")));
        s()->setIsUseAdminMode(false);
        clearPassword("lowPassword");
        QQuickWindow *w = open(QStringLiteral("ConfigDialog"));
        QVERIFY(w);
        s()->setConfigCurrentTab(QStringLiteral("密码设置"));
        QObject *admin = child("ConfigDialog", "adminPasswordField");
        QObject *mode = child("ConfigDialog", "useAdminMode");
        QObject *result = child("ConfigDialog", "passwordResult");
        QObject *confirm = child("ConfigDialog", "adminPasswordConfirm");
        QVERIFY(admin && mode && result && confirm);
        // no administrator password: operator mode cannot be switched on
        mode->setProperty("checked", true);
        QMetaObject::invokeMethod(mode, "toggled");
        QVERIFY(!s()->isUseAdminMode());
        QVERIFY(!mode->property("checked").toBool());
        QCOMPARE(result->property("text").toString(), QStringLiteral("请先设置管理员密码"));
        // the first one needs two equal entries
        QVERIFY(admin->property("enabled").toBool() && confirm->property("visible").toBool());
        admin->setProperty("text", QStringLiteral("admin-2"));
        commitField(QStringLiteral("adminPasswordField|adminPasswordSave"), how);
        // The save button compares at once: "admin-2" against a second field not yet filled is
        // already a mismatch. Leaving the first field is no final answer, so this way needs a
        // different second entry, "admin-3", to reach the same refusal.
        if (how == QLatin1String("leave")) {
            // leaving the first entry waits for the second
            QVERIFY(!s()->hasPassword(KUserSetting::AdministratorPassword));
            QCOMPARE(admin->property("text").toString(), QStringLiteral("admin-2"));
            confirm->setProperty("text", QStringLiteral("admin-3"));
            commitField(QStringLiteral("adminPasswordConfirm|adminPasswordSave"), how);
        }
        QVERIFY(!s()->hasPassword(KUserSetting::AdministratorPassword));
        QCOMPARE(result->property("text").toString(), QStringLiteral("两次输入的密码不一致"));
        QCOMPARE(result->property("color").value<QColor>(), QColor(Qt::red));
        // Both entries are typed anew, so it does not matter what the refusal left in the fields.
        admin->setProperty("text", QStringLiteral("admin-2"));
        confirm->setProperty("text", QStringLiteral("admin-2"));
        commitField(QStringLiteral("adminPasswordConfirm|adminPasswordSave"), how);
        QVERIFY(s()->checkPassword(KUserSetting::AdministratorPassword, QStringLiteral("admin-2")));
        QCOMPARE(result->property("text").toString(), QStringLiteral("密码已设置"));
        QVERIFY(!confirm->property("visible").toBool());
        // now it can, starting at the operator level; the field follows the mode
        QVERIFY(!admin->property("enabled").toBool());
        // The same two steps as at the start of the test, now accepted because an administrator
        // password is stored.
        mode->setProperty("checked", true);
        QMetaObject::invokeMethod(mode, "toggled");
        QVERIFY(s()->isUseAdminMode());
        QCOMPARE(s()->currentAdminMode(), 0);
        QVERIFY(admin->property("enabled").toBool());

        // changing a stored one: one entry
        child("ConfigDialog", "rootPasswordField")->setProperty("text", QStringLiteral("new-root"));
        commitField(QStringLiteral("rootPasswordField|rootPasswordSave"), how);
        QVERIFY(s()->checkPassword(KUserSetting::RootPassword, QStringLiteral("new-root")));
        QVERIFY(!s()->checkPassword(KUserSetting::RootPassword, QStringLiteral("root-secret")));
        QCOMPARE(result->property("text").toString(), QStringLiteral("密码已修改"));
        QCOMPARE(result->property("color").value<QColor>(), QColor(QStringLiteral("green")));
        // the stored value is a hash, never shown, and QML cannot read it
        QVERIFY(KPasswordHash::isHash(s()->toJson().value(QStringLiteral("password")).toString()));
        QVERIFY(!s()->property("password").isValid());
        QCOMPARE(child("ConfigDialog", "rootPasswordField")->property("text").toString(), QString());
        // an empty entry changes nothing; "保存" says so, leaving says nothing
        result->setProperty("text", QString());
        commitField(QStringLiteral("rootPasswordField|rootPasswordSave"), how);
        QVERIFY(s()->checkPassword(KUserSetting::RootPassword, QStringLiteral("new-root")));
        QCOMPARE(result->property("text").toString(),
                 how == QLatin1String("save") ? QStringLiteral("密码不能为空") : QString());
        s()->setIsUseAdminMode(false);
        QVERIFY(!admin->property("enabled").toBool());
        // The administrator password is cleared, while the root password stays "new-root" for
        // operatorLock.
        clearPassword("lowPassword");
        w->close();
    }

    // Operator mode: at the operator level the editing areas of the ribbon,
    // the drawing-tool column, the layer controls of the right panel and the
    // card tool's shortcut are locked and the status bar shows the
    // level; switching the mode off unlocks at once and hides the level.
    void operatorLock()
    {
        // A complete main window of its own, made next to the cached windows and deleted with
        // everything in it at the end of this test.
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        std::unique_ptr<QObject> root(main.create());
        QVERIFY2(root, qPrintable(main.errorString()));
        const QStringList locked{"editArea",   "transformArea",     "drawArea",        "sortArea",
                                 "leadArea",   "cornerArea",        "cleanupArea",     "craftArea",
                                 "userSettingButton", "debugToolButton", "MainLeft",
                                 "layerList", "nestSection"};
        // The areas load asynchronously.
        QTRY_VERIFY_WITH_TIMEOUT(findNamed(root.get(), "editArea") && findNamed(root.get(), "debugToolButton")
                                     && findNamed(root.get(), "layerList"),
                                 20000);
        // and the top area's sections out of sight right after the first frame
        QTRY_VERIFY_WITH_TIMEOUT(root->property("laterPartsMade").toBool(), 20000);
        // Compares the enabled state of each object in the list with the wanted one, and is called
        // after each change of mode or level without waiting, so the lock has to follow the
        // settings at once.
        auto check = [&](bool editable) {
            for (const QString &name : locked) {
                QObject *o = findNamed(root.get(), name);
                QVERIFY2(o, qPrintable(name));
                QCOMPARE(o->property("enabled").toBool(), editable);
            }
        };
        s()->setIsUseAdminMode(false);
        check(true);
        QObject *level = findNamed(root.get(), "adminLevel");
        QVERIFY(level);
        QVERIFY(!level->property("visible").toBool());
        // The lock needs both, the mode switched on and the level at 0. Level 1 unlocks with the
        // mode still on.
        s()->setIsUseAdminMode(true);
        s()->setCurrentAdminMode(0);
        check(false);
        QCOMPARE(level->property("text").toString(), QStringLiteral("操作员"));
        s()->setCurrentAdminMode(1);
        check(true);
        QCOMPARE(level->property("text").toString(), QStringLiteral("管理员"));
        // Back to the locked state first, then the mode goes off with the level still 0: that must
        // unlock by itself.
        s()->setCurrentAdminMode(0);
        s()->setIsUseAdminMode(false);
        check(true);
        // every way into the configuration tool asks for the root password
        // first, each time with an empty field; a wrong entry opens nothing
        QVariant dialog;
        // These are the main window's own password window and configuration tool, not the ones
        // window() keeps. Asking for them does not open them, as the check at the start of each
        // attempt shows.
        QMetaObject::invokeMethod(root.get(), "dialog", Q_RETURN_ARG(QVariant, dialog),
                                  Q_ARG(QVariant, QStringLiteral("PasswordDialog")));
        auto *password = qobject_cast<QQuickWindow *>(dialog.value<QObject *>());
        QVERIFY(password);
        QMetaObject::invokeMethod(root.get(), "dialog", Q_RETURN_ARG(QVariant, dialog),
                                  Q_ARG(QVariant, QStringLiteral("ConfigDialog")));
        auto *tool = qobject_cast<QQuickWindow *>(dialog.value<QObject *>());
        QVERIFY(tool);
        QObject *field = findNamed(password, "passwordField");
        QVERIFY(field);
        // (with the button whose menu holds the entry: the menu is made when it first opens)
        const struct { const char *name; const char *signal; const char *menuButton; } openers[] = {
            {"softwareConfigButton", "clicked", nullptr}, // the ribbon's "软件配置"
            {"configDialogButton", "clicked", nullptr},   // the status bar's "系统设置"
            {"menuHomeSettings", "triggered", "homeButton"}, // the homing menu's "回原点设置"
        };
        for (const auto &opener : openers) {
            // The second round shows that a right answer is not remembered: the password is asked
            // for again, with the field empty and the error of the first round hidden.
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (opener.menuButton) {
                    QObject *menuButton = findNamed(root.get(), QString::fromLatin1(opener.menuButton));
                    QVERIFY2(menuButton, opener.menuButton);
                    QMetaObject::invokeMethod(menuButton, "clicked");
                }
                QObject *button = findNamed(root.get(), QString::fromLatin1(opener.name));
                QVERIFY2(button, opener.name);
                QVERIFY(!tool->isVisible());
                // The openers differ in kind: the buttons emit "clicked", the menu entry
                // "triggered".
                QMetaObject::invokeMethod(button, opener.signal);
                QVERIFY2(password->isVisible(), opener.name);
                QCOMPARE(field->property("text").toString(), QString());
                QVERIFY(!findNamed(password, "passwordError")->property("visible").toBool());
                QVERIFY2(!tool->isVisible(), opener.name);
                // A wrong entry first, then the right one in the same opening. The tool may appear
                // after the second alone, and the password window closes with it.
                field->setProperty("text", QStringLiteral("not-it"));
                QMetaObject::invokeMethod(field, "accepted");
                QVERIFY2(!tool->isVisible(), opener.name);
                QVERIFY(password->isVisible());
                QVERIFY(findNamed(password, "passwordError")->property("visible").toBool());
                field->setProperty("text", QStringLiteral("new-root"));
                QMetaObject::invokeMethod(field, "accepted");
                QVERIFY2(tool->isVisible(), opener.name);
                QVERIFY(!password->isVisible());
                // The next attempt starts by checking that the tool is hidden.
                tool->close();
            }
        }
        // the window hidden without an answer counts as a cancel
        QMetaObject::invokeMethod(findNamed(root.get(), "softwareConfigButton"), "clicked");
        QVERIFY(password->isVisible() && s()->isRootPasswordAsked());
        password->close();
        // Closing the window has to withdraw the question. Retried, because the withdrawal may
        // come a moment after the close.
        QTRY_VERIFY(!s()->isRootPasswordAsked());
        // The right password typed into the closed window must not open the tool, as no question
        // is waiting for an answer any more.
        field->setProperty("text", QStringLiteral("new-root"));
        QMetaObject::invokeMethod(field, "accepted");
        QVERIFY(!tool->isVisible());
        // the script parameters window says why it cannot edit
        QMetaObject::invokeMethod(root.get(), "dialog", Q_RETURN_ARG(QVariant, dialog),
                                  Q_ARG(QVariant, QStringLiteral("ScriptParamDialog")));
        QObject *script = dialog.value<QObject *>();
        QVERIFY(script);
        // Either the field is locked, or the window says that editing is available; an open field
        // in a window that is not available fails.
        QVERIFY(!findNamed(script, "nameField")->property("enabled").toBool() || script->property("available").toBool());
    }

    // ---- the configuration tool ----
    void pageList_data()
    {
        QTest::addColumn<bool>("doublePlace");
        QTest::newRow("one platform") << false;
        QTest::newRow("double table") << true;
    }
    // Switches the double table on through its box, as the operator does, and checks that the list
    // of pages follows and that each listed page can be shown.
    void pageList()
    {
        QFETCH(bool, doublePlace);
        QQuickWindow *w = open(QStringLiteral("ConfigDialog"));
        // All three options are switched off first, since the settings keep what earlier tests or
        // rows chose.
        s()->setIsEnableDoublePlace(false);
        s()->setIsEnableDoubleX(false);
        s()->setEnableDoubleInterp(false);
        s()->setConfigCurrentTab(QStringLiteral("高级功能"));
        if (doublePlace) {
            QObject *box = child("ConfigDialog", "field_isEnableDoublePlace");
            QVERIFY(box);
            // Ticking the box has two effects checked below: the setting is stored, and the tool
            // jumps to the page of the new machine type.
            box->setProperty("checked", true);
            QMetaObject::invokeMethod(box, "toggled");
            QVERIFY(s()->isEnableDoublePlace());
            QCOMPARE(s()->configCurrentTab(), QStringLiteral("双平台Y机床"));
            QVERIFY(child("ConfigDialog", "page_双平台Y机床")->property("visible").toBool());
        }
        QStringList list;
        for (const QVariant &v : w->property("pageList").toList())
            list << v.toString();
        // The two pages replace each other: the squareness page belongs to one platform, the
        // platform page to the double table.
        QCOMPARE(list.contains(QStringLiteral("垂直度矫正")), !doublePlace);
        QCOMPARE(list.contains(QStringLiteral("双平台配置")), doublePlace);
        QCOMPARE(list.first(), QStringLiteral("#机械结构"));
        QCOMPARE(list.last(), QStringLiteral("密码设置"));
        const int w0 = list.indexOf(QStringLiteral("w轴回零参数"));
        // Also fails when the W page is missing from the list: its index is then -1 and nothing
        // lies below that.
        QCOMPARE(list.indexOf(QStringLiteral("高级功能")) < w0, true);
        // Every page of the list and of the top row exists, and exactly the
        // current one is shown.
        for (const QString &page : list) {
            // Entries that begin with "#", such as the first one, are headings in the list and
            // have no page behind them.
            if (page.startsWith(QLatin1Char('#')))
                continue;
            // The page has to be made current before it is looked up, because it is built when
            // first shown.
            s()->setConfigCurrentTab(page);
            QObject *p = child("ConfigDialog", QStringLiteral("page_") + page);
            // Pages with a component of their own carry that component's name and not "page_" with
            // the title, so the lookup falls back for these titles.
            if (!p && page == QStringLiteral("板卡"))
                p = child("ConfigDialog", "CardSettingPage");
            if (!p && page == QStringLiteral("垂直度矫正"))
                p = child("ConfigDialog", "VerticalityCorrectionPage");
            if (!p && page == QStringLiteral("密码设置"))
                p = child("ConfigDialog", "PasswordSettingPage");
            if (!p && page == QStringLiteral("回原点设置"))
                p = child("ConfigDialog", "ReturnHomeConfig");
            if (!p && page == QStringLiteral("w轴回零参数"))
                p = child("ConfigDialog", "WAxisReturnHomeConfig");
            if (!p && page == QStringLiteral("IO列表"))
                p = child("ConfigDialog", "IOPages");
            QVERIFY2(p, qPrintable(page));
            QVERIFY2(p->property("visible").toBool(), qPrintable(page));
        }
        // The option and the current page are put back for the tests that follow.
        s()->setIsEnableDoublePlace(false);
        s()->setConfigCurrentTab(QStringLiteral("总览"));
    }

    // A page is built the first time it is shown and stays built, with what
    // was typed into it, when another page is shown; a page that is never
    // shown is never built.
    void pagesBuiltWhenFirstShown_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("part"); // an object of the built page
        QTest::newRow("field page") << QStringLiteral("报警") << QStringLiteral("field_ioGrating");
        QTest::newRow("homing page") << QStringLiteral("回原点设置") << QStringLiteral("ReturnHomeConfig");
        QTest::newRow("IO pages") << QStringLiteral("IO列表") << QStringLiteral("IOPages");
        QTest::newRow("password page") << QStringLiteral("密码设置") << QStringLiteral("rootPasswordField");
    }
    // Looks for one part of the page before it is shown, while it is shown and after another page
    // has taken its place.
    void pagesBuiltWhenFirstShown()
    {
        QFETCH(QString, page);
        QFETCH(QString, part);
        s()->setConfigCurrentTab(QStringLiteral("总览"));
        // A tool of its own and not the cached one, in which earlier tests may have built the
        // pages already. The current page is set before it is created, so that none of the pages
        // under test is built at the start.
        QQmlComponent c(m_engine.get(), QUrl(QStringLiteral("qrc:/src/resource/ConfigDialog.qml")));
        std::unique_ptr<QObject> tool(c.create());
        QVERIFY2(tool, qPrintable(c.errorString()));
        auto *w = qobject_cast<QQuickWindow *>(tool.get());
        QVERIFY(w);
        QVERIFY(findNamed(w, QStringLiteral("field_machineName")));
        QVERIFY(!findNamed(w, part));
        s()->setConfigCurrentTab(page);
        // Looked up right after the change of page, without waiting: the page has to be complete
        // by the time the setter returns.
        QObject *built = findNamed(w, part);
        QVERIFY(built);
        QVERIFY(built->property("visible").toBool());
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        // The same object again, so the page was hidden and not built anew; that is why typed text
        // survives.
        QCOMPARE(findNamed(w, part), built);
        QVERIFY(!built->property("visible").toBool());
        // the pages never shown are still not built
        QVERIFY(!findNamed(w, QStringLiteral("field_isEnableVision")));
        s()->setConfigCurrentTab(QStringLiteral("总览"));
    }

    // Every field of every page names a property its object has.
    void fieldsNameProperties()
    {
        QQuickWindow *w = open(QStringLiteral("ConfigDialog"));
        // Pages are built when first shown: show each once.
        const QString was = s()->configCurrentTab();
        for (const QVariant &v : w->property("pageList").toList())
            s()->setConfigCurrentTab(v.toString());
        s()->setConfigCurrentTab(was);
        QObject *pages = child("ConfigDialog", "ConfigPages");
        QVERIFY(pages);
        QList<QObject *> forms;
        // Collects the forms, known by having both a "fields" and a "defaultTarget" property. It
        // follows the QObject children and the visual child items, because a QML item can be shown
        // inside a parent that does not own it, and either path alone could miss some.
        std::function<void(QObject *)> find = [&](QObject *o) {
            if (o->property("fields").isValid() && o->property("defaultTarget").isValid())
                forms << o;
            for (QObject *c : o->children())
                find(c);
            if (auto *i = qobject_cast<QQuickItem *>(o))
                for (QQuickItem *c : i->childItems())
                    find(c);
        };
        find(pages);
        // Guards the loop below, which would pass without checking anything if the search found no
        // forms. The count of checked fields at the end does the same for the fields.
        QVERIFY(forms.size() > 15);
        int checked = 0;
        for (QObject *form : forms) {
            const QVariantList fields = form->property("fields").toList();
            for (const QVariant &fv : fields) {
                const QVariantMap f = fv.toMap();
                const QString key = f.value(QStringLiteral("key")).toString();
                // entries of per-motor lists are checked by the machine-page tests
                if (key.isEmpty() || f.contains(QStringLiteral("motors")))
                    continue;
                // A field can name its own object, such as the device configuration; without one
                // it belongs to the user settings.
                QObject *target = f.contains(QStringLiteral("target")) ? f.value(QStringLiteral("target")).value<QObject *>()
                                                                      : s();
                QVERIFY2(target, qPrintable(key));
                // Asks the class description, because a misspelt key causes no error by itself:
                // reading it gives an empty value and writing it adds a dynamic property to the
                // object.
                QVERIFY2(target->metaObject()->indexOfProperty(key.toLatin1().constData()) >= 0, qPrintable(key));
                ++checked;
            }
        }
        QVERIFY(checked > 150);
    }

    void polarityBits_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("after");
        // The 4 in the button's name is the fourth bit, of value 8: open turns 0011 into 1011,
        // closed turns 1111 into 0111.
        QTest::newRow("X servo alarm normally open") << 0b0011 << "field_xAxisStatusPolar_4_open" << 0b1011;
        QTest::newRow("X servo alarm normally closed, others kept") << 0b1111 << "field_xAxisStatusPolar_4_closed"
                                                                     << 0b0111;
    }
    // Starts from a known pattern and compares the whole number, so a change to one of the
    // neighbouring bits fails as well.
    void polarityBits()
    {
        QFETCH(int, before);
        QFETCH(QString, button);
        QFETCH(int, after);
        open(QStringLiteral("ConfigDialog"));
        s()->setXAxisStatusPolar(before);
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        QObject *b = child("ConfigDialog", button);
        QVERIFY2(b, qPrintable(button));
        QMetaObject::invokeMethod(b, "clicked");
        QCOMPARE(s()->xAxisStatusPolar(), after);
    }

    void rangeRefusals_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("gantry limit in range") << "报警" << "field_twoDriveTolLimit" << "25" << true;
        QTest::newRow("gantry limit too large") << "报警" << "field_twoDriveTolLimit" << "2000000" << false;
        QTest::newRow("negative delay") << "分区输出" << "field_delaySplitZoneOutputTimeMs" << "-5" << false;
        QTest::newRow("not a number") << "分区输出" << "field_delaySplitZoneOutputTimeMs" << "abc" << false;
        QTest::newRow("infinite") << "报警" << "field_twoDriveTolLimit" << "inf" << false;
        // Notations other than plain decimal numbers are refused too and not read as 16.
        QTest::newRow("hexadecimal") << "报警" << "field_twoDriveTolLimit" << "0x10" << false;
        QTest::newRow("empty") << "报警" << "field_twoDriveTolLimit" << "" << false;
        QTest::newRow("speed") << "机床" << "field_xAxisMaxSpeed" << "800" << true;
        QTest::newRow("travel on the device configuration") << "机床" << "field_cutRangeRight" << "3000" << true;
    }
    // One test for fields of both kinds of target: a stored entry has to arrive as the typed
    // number without a warning, a refused one has to leave the value as it was.
    void rangeRefusals()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(page);
        QObject *f = child("ConfigDialog", field);
        QVERIFY2(f, qPrintable(field));
        // The field itself knows which object and property it writes, so the test works the same
        // for the user settings and for the travel on the device configuration.
        QObject *target = f->property("target").value<QObject *>();
        const QByteArray key = f->property("key").toString().toLatin1();
        const double before = target->property(key).toDouble();
        // Made after the page is shown and before typing, so it counts the warnings of this entry
        // alone.
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        type("ConfigDialog", field, text);
        if (stored) {
            QCOMPARE(target->property(key).toDouble(), text.toDouble());
            QCOMPARE(warned.count(), 0);
        } else {
            QCOMPARE(target->property(key).toDouble(), before);
            // What counts for each refused row is the unchanged value. A warning is demanded for
            // entries such as "2000000", "-5", "inf" and "0x10"; for "abc" it may be missing, and
            // for an empty entry it is not looked at.
            if (!text.isEmpty())
                QVERIFY(warned.count() >= 1 || text == QLatin1String("abc"));
        }
    }

    void textFieldsWriteOnEveryKeystroke()
    {
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("总览"));
        QObject *f = child("ConfigDialog", "field_machineName");
        QVERIFY(f);
        f->setProperty("text", QStringLiteral("M1"));
        // No commit and no Enter here: a text field stores with the edit itself, unlike the number
        // fields that type() fills.
        QMetaObject::invokeMethod(f, "textEdited");
        QCOMPARE(s()->machineName(), QStringLiteral("M1"));
    }

    void topButtons()
    {
        open(QStringLiteral("ConfigDialog"));
        click("ConfigDialog", "top_激光器");
        QCOMPARE(s()->configCurrentTab(), QStringLiteral("激光器"));
        click("ConfigDialog", "top_总览");
        QCOMPARE(s()->configCurrentTab(), QStringLiteral("总览"));
        // reopening shows the page shown last
        s()->setConfigCurrentTab(QStringLiteral("报警"));
        // The cached window is closed and opened again, so this shows that opening leaves the
        // current page alone and does not jump to a first page.
        m_windows["ConfigDialog"]->close();
        open(QStringLiteral("ConfigDialog"));
        QCOMPARE(s()->configCurrentTab(), QStringLiteral("报警"));
        QVERIFY(child("ConfigDialog", "page_报警")->property("visible").toBool());
    }

    // "激光器": each choice of the type list selects the laser device's
    // source of the same index ("通用" the card-driven source), and "连接"
    // opens the chosen source on the page's port.
    void laserPage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("connects");
        QTest::newRow("QCW150 on a port that does not exist")
            << 0 << "QCW150" << "QCW150" << false;
        // The list shows the operator a different name from the one the device uses for this
        // source, so the two are joined by the index and not by the text.
        QTest::newRow("通用") << 1 << "通用" << "Board" << true;
    }
    // Follows one choice from the list through the settings to the laser device and then tries to
    // connect. The device works in the background, so the test waits for it to be idle before it
    // looks.
    void laserPage()
    {
        QFETCH(int, index);
        QFETCH(QString, shown);
        QFETCH(QString, source);
        QFETCH(bool, connects);
        KLaserDevice *laser = KLaserDevice::instance();
        // The port names COM0 to COM3 are pointed at a path that does not exist, before init, so
        // that the device does not open a real port of the machine the test runs on.
        for (int n = 0; n < 4; ++n)
            qputenv(qPrintable(QStringLiteral("VARNEX_COM%1").arg(n)),
                    m_dir.filePath(QStringLiteral("no-such-port")).toLocal8Bit());
        laser->init();
        QVERIFY(laser->waitIdle(20000));
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("激光器"));
        QObject *type = child("ConfigDialog", "field_laserDeviceType");
        QVERIFY(type);
        const QStringList items = type->property("model").toStringList();
        // The index chosen in the list is used as the index of the source, so both lists need the
        // same length.
        QCOMPARE(items.size(), laser->interfaceNames().size());
        QCOMPARE(items.value(index), shown);
        QMetaObject::invokeMethod(type, "activated", Q_ARG(int, index));
        QCOMPARE(s()->laserDeviceType(), index);
        QCOMPARE(laser->interfaceNames().value(index), source);
        QVERIFY(laser->currentInterface());
        // The source in use has to be a Laser_Board for the choice "通用" and must not be one for
        // the other, which proves that the choice reached the device and not just the setting.
        QCOMPARE(dynamic_cast<Laser_Board *>(laser->currentInterface().data()) != nullptr,
                 source == QLatin1String("Board"));
        s()->setLaserDeviceConnectInfo(QStringLiteral("COM97"));
        // The port typed on the page does not exist either. The source "Board" connects all the
        // same, as it needs no serial port, while QCW150 has to report a failure.
        qputenv("VARNEX_COM97", m_dir.filePath(QStringLiteral("no-such-port")).toLocal8Bit());
        click("ConfigDialog", "field_isConnect");
        QVERIFY(laser->waitIdle(20000));
        QCOMPARE(laser->isConnect(), connects);
        // The label follows the device's state a little later, hence the retry.
        QTRY_COMPARE(child("ConfigDialog", "state_isConnect")->property("text").toString(),
                     connects ? QStringLiteral("已连接") : QStringLiteral("未连接"));
    }

    // The gas page: every valve output, DA choice, maximum pressure and alarm
    // input with its level; pressures typed in the display unit and kept in
    // bar, anything else refused with the stored value shown again.
    void gasPageFields()
    {
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("辅助气体"));
        // The names are collected and reported together, so one run tells every field that is
        // missing.
        QStringList missing;
        for (const char *key :
             {"ioNormalAirOn", "ioOxygenOn", "ioNitrogenOn", "daNormalAirNum", "daOxygenNum", "daNitrogenNum",
              "normalAirMaxValue", "oxygenMaxValue", "nitrogenMaxValue", "ioHighpreNormalAirOn", "ioHighpreOxygenOn",
              "ioHighpreNitrogenOn", "ioLowpreOn", "ioHighpreOn", "ioAirOn", "maxAirDa", "isAirOffToClearAirPre",
              "ioNormalAirWarning", "ioOxygenWarning", "ioNitrogenWarning", "ioHighpreNormalAirWarning",
              "ioHighpreOxygenWarning", "ioHighpreNitrogenWarning", "ioLowpreWarning", "ioHighpreWarning",
              "ioAirWarning"}) {
            if (!child("ConfigDialog", QStringLiteral("field_") + QLatin1String(key)))
                missing << QLatin1String(key);
            // Each alarm input also needs its level choice: for ioOxygenWarning that is
            // field_ioOxygenWarningAlwaysHigh.
            if (QByteArray(key).endsWith("Warning")
                && !child("ConfigDialog", QStringLiteral("field_%1AlwaysHigh").arg(QLatin1String(key))))
                missing << QLatin1String(key) + QStringLiteral("AlwaysHigh");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }
    void gasPagePressure_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("bar");
        QTest::addColumn<QString>("shown");
        // unit 0 bar, 1 psi (14.5 to the bar), 2 MPa (a tenth of a bar)
        QTest::newRow("bar") << 0 << "16" << 16.0 << "16";
        // 29 psi divided by 14.5 is 2 bar; the field goes on showing the 29 that was typed.
        QTest::newRow("psi") << 1 << "29" << 2.0 << "29";
        // 1 MPa is 10 bar, so 2.5 is stored as 25.
        QTest::newRow("MPa") << 2 << "2.5" << 25.0 << "2.5";
        // Zero is no valid maximum. From here on each entry is refused, and the 8 bar set before
        // typing stay stored and are shown again.
        QTest::newRow("zero") << 0 << "0" << 8.0 << "8";
        QTest::newRow("negative") << 0 << "-3" << 8.0 << "8";
        QTest::newRow("not a number") << 0 << "abc" << 8.0 << "8";
        QTest::newRow("empty") << 0 << "" << 8.0 << "8";
        QTest::newRow("NaN") << 0 << "NaN" << 8.0 << "8";
        QTest::newRow("infinite") << 0 << "inf" << 8.0 << "8";
        QTest::newRow("huge") << 0 << "1e300" << 8.0 << "8";
    }
    void gasPagePressure()
    {
        QFETCH(int, unit);
        QFETCH(QString, text);
        QFETCH(double, bar);
        QFETCH(QString, shown);
        // The unit and the starting value are set before the page is shown, and the events are run
        // after it, so that the field is up to date with both before anything is typed.
        s()->setUnitAirType(unit);
        s()->setOxygenMaxValue(8);
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("辅助气体"));
        QCoreApplication::processEvents();
        type("ConfigDialog", "field_oxygenMaxValue", text);
        QCOMPARE(s()->oxygenMaxValue(), bar);
        QObject *f = child("ConfigDialog", "field_oxygenMaxValue");
        QVERIFY(f);
        // the stored value in the display unit again (8 bar shown in bar)
        if (unit == 0 || bar != 8.0)
            QCOMPARE(f->property("text").toString(), shown);
        // Back to bar, so that later tests read pressures without conversion.
        s()->setUnitAirType(0);
    }
    void gasPageChoices_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("0-5V") << "maxAirDa" << 0 << QVariant(5.0);
        QTest::newRow("0-10V") << "maxAirDa" << 1 << QVariant(10.0);
        // In the level choices index 0 is normally open and stored as true, index 1 is normally
        // closed and stored as false.
        QTest::newRow("oxygen alarm normally closed") << "ioOxygenWarningAlwaysHigh" << 1 << QVariant(false);
        QTest::newRow("main valve alarm normally open") << "ioAirWarningAlwaysHigh" << 0 << QVariant(true);
        QTest::newRow("low-pressure alarm normally closed") << "ioLowpreWarningAlwaysHigh" << 1 << QVariant(false);
    }
    // Chooses one entry of a list field and checks both sides: the typed value in the settings and
    // the entry the list shows.
    void gasPageChoices()
    {
        QFETCH(QString, field);
        QFETCH(int, index);
        QFETCH(QVariant, stored);
        s()->setMaxAirDa(7); // none of the choices
        // Each of the three starts at the opposite of what its row expects, so a choice that
        // writes nothing cannot pass.
        s()->setIoOxygenWarningAlwaysHigh(true);
        s()->setIoAirWarningAlwaysHigh(false);
        s()->setIoLowpreWarningAlwaysHigh(true);
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("辅助气体"));
        QCoreApplication::processEvents();
        QObject *box = child("ConfigDialog", QStringLiteral("field_") + field);
        QVERIFY(box);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
        QCOMPARE(s()->property(qPrintable(field)), stored);
        QCOMPARE(box->property("currentIndex").toInt(), index);
    }

    // A page whose list is edited elsewhere shows its fields disabled and
    // names the page where the list is edited ("IO列表", which is there).
    void unavailablePagesSayWhy_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("general inputs") << QStringLiteral("通用输入");
        QTest::newRow("extension IO") << QStringLiteral("扩展IO");
    }
    // The page has to be shown first, because its parts are built then.
    void unavailablePagesSayWhy()
    {
        QFETCH(QString, page);
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(page);
        QObject *shown = child("ConfigDialog", QStringLiteral("page_") + page);
        QVERIFY(shown);
        const QString reason = shown->property("unavailableReason").toString();
        QVERIFY2(reason.contains(QStringLiteral("“IO列表”")), qPrintable(reason));
        // The page named in the reason has its place in the tool, so the operator is not sent to a
        // page that is not there.
        QVERIFY(child("ConfigDialog", QStringLiteral("lazy_IO列表")));
        QObject *form = findNamed(shown, "form");
        QVERIFY(form);
        QVERIFY(!form->property("enabled").toBool());
    }

    // ---- the machine page's per-motor entries ----
    // A count field writes the entry of its axis's motor (Y also at the
    // second drive's motor); 0, fractions, out-of-range and non-numbers are
    // refused with a warning and the entries stay as they were.
    void machineCounts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numerator");
        QTest::addColumn<QStringList>("motors"); // the settings naming the motors written
        QTest::addColumn<bool>("stored");
        const QString xNum = QStringLiteral("field_xAxisMainMoterNum_countNumerator");
        const QString xDen = QStringLiteral("field_xAxisMainMoterNum_countDenominator");
        const QString yNum = QStringLiteral("field_yAxisMainMoterNum_countNumerator");
        const QStringList x{"xAxisMainMoterNum"};
        QTest::newRow("X pulses") << xNum << "4000" << true << x << true;
        // A negative count is valid and means a reversed motor; machineTravel shows what the sign
        // does to the range.
        QTest::newRow("X pulses reversed") << xNum << "-2500" << true << x << true;
        QTest::newRow("X millimetres") << xDen << "2" << false << x << true;
        QTest::newRow("Y pulses on both drives") << yNum << "3000" << true
                                                 << QStringList{"yAxisMainMoterNum", "yAxisSlaveMoterNum"} << true;
        QTest::newRow("Y millimetres on both drives")
            << QStringLiteral("field_yAxisMainMoterNum_countDenominator") << "5" << false
            << QStringList{"yAxisMainMoterNum", "yAxisSlaveMoterNum"} << true;
        QTest::newRow("W pulses") << QStringLiteral("field_wAxisMainMoterNum_countNumerator") << "777" << true
                                  << QStringList{"wAxisMainMoterNum"} << true;
        QTest::newRow("zero millimetres") << xDen << "0" << false << x << false;
        QTest::newRow("zero pulses") << xNum << "0" << true << x << false;
        QTest::newRow("fraction") << xNum << "2.5" << true << x << false;
        QTest::newRow("too large") << xNum << "1e12" << true << x << false;
        QTest::newRow("infinite") << xNum << "inf" << true << x << false;
        QTest::newRow("not a number") << xDen << "abc" << false << x << false;
        QTest::newRow("empty") << xNum << "" << true << x << false;
    }
    // Sets every entry of both lists to a known value, types into one field and compares the
    // complete list, so a write to a wrong motor shows up as much as a missing one.
    void machineCounts()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, numerator);
        QFETCH(QStringList, motors);
        QFETCH(bool, stored);
        KDeviceConfig *dc = KDeviceConfig::instance();
        // Four different motors, so that the entry of each axis can be told from the others.
        s()->setXAxisMainMoterNum(1);
        s()->setYAxisMainMoterNum(2);
        s()->setYAxisSlaveMoterNum(3);
        s()->setWAxisMainMoterNum(5);
        // Tube mode offers other fields on this page, see machineCountsPerTurn.
        s()->setIsCutCube(false);
        dc->setCountNumerator(filled<int>(1000));
        dc->setCountDenominator(filled<int>(1));
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        QObject *f = child("ConfigDialog", field);
        QVERIFY2(f, qPrintable(field));
        // The lists were changed behind the field's back, so it is made to read its entry again
        // before the typing starts.
        QMetaObject::invokeMethod(f, "load");
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        type("ConfigDialog", field, text);
        // For "Y pulses on both drives" every numerator stays 1000 except entries 2 and 3, the
        // main and the second drive, which become 3000. For a refused entry nothing differs from
        // the start.
        QList<int> expected = numerator ? filled<int>(1000) : filled<int>(1);
        if (stored)
            for (const QString &m : motors)
                expected[s()->property(m.toLatin1()).toInt()] = text.toInt();
        QCOMPARE(numerator ? dc->countNumerator() : dc->countDenominator(), expected);
        // As in rangeRefusals, "abc" and an empty entry are not required to warn; zero, fractions
        // and numbers out of range are.
        if (stored)
            QCOMPARE(warned.count(), 0);
        else if (!text.isEmpty() && text != QLatin1String("abc"))
            QVERIFY(warned.count() >= 1);
        // the field shows the entry that is stored
        QCOMPARE(f->property("text").toString().toInt(), expected[s()->property(motors.first().toLatin1()).toInt()]);
    }

    // The travel is one number; the sign of the motor's count numerator
    // says which end of the range it is.
    void machineTravel_data()
    {
        QTest::addColumn<bool>("isX");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("X forward") << true << 1000 << 0.0 << 2500.0;
        // With a negative numerator the typed 2500 becomes the lower end, so the range runs from
        // -2500 to 0.
        QTest::newRow("X reversed") << true << -1000 << -2500.0 << 0.0;
        QTest::newRow("Y forward") << false << 500 << 0.0 << 2500.0;
        QTest::newRow("Y reversed") << false << -500 << -2500.0 << 0.0;
    }
    // Types one travel and checks both ends of that axis's range, then that the other axis and a
    // refused entry change nothing.
    void machineTravel()
    {
        QFETCH(bool, isX);
        QFETCH(int, numerator);
        QFETCH(double, low);
        QFETCH(double, high);
        KDeviceConfig *dc = KDeviceConfig::instance();
        s()->setXAxisMainMoterNum(1);
        s()->setYAxisMainMoterNum(2);
        QList<int> counts = filled<int>(1000);
        // Entry 1 is X's motor and entry 2 is Y's, as set above; only the axis under test gets the
        // sign of the row.
        counts[isX ? 1 : 2] = numerator;
        dc->setCountNumerator(counts);
        // None of the expected ends is 7 or -7, so an end that was not written is noticed, and so
        // is a write to the other axis.
        dc->setCutRangeLeft(-7);
        dc->setCutRangeRight(7);
        dc->setCutRangeBottom(-7);
        dc->setCutRangeTop(7);
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        // The field carries the name of the upper end but writes both ends of its axis.
        const QString field = isX ? QStringLiteral("field_cutRangeRight") : QStringLiteral("field_cutRangeTop");
        type("ConfigDialog", field, QStringLiteral("2500"));
        QCOMPARE(isX ? dc->cutRangeLeft() : dc->cutRangeBottom(), low);
        QCOMPARE(isX ? dc->cutRangeRight() : dc->cutRangeTop(), high);
        // the other axis is untouched
        QCOMPARE(isX ? dc->cutRangeTop() : dc->cutRangeRight(), 7.0);
        // out of range: refused, both ends kept
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        // The direction comes from the motor's numerator, so a minus sign in the travel itself is
        // no way to turn the range round and is refused.
        type("ConfigDialog", field, QStringLiteral("-1"));
        QCOMPARE(isX ? dc->cutRangeLeft() : dc->cutRangeBottom(), low);
        QCOMPARE(isX ? dc->cutRangeRight() : dc->cutRangeTop(), high);
        QCOMPARE(warned.count(), 1);
    }

    // The encoder options are entries of the lists at the axis's motor; the
    // axis number, chosen through the axis model, moves them to another motor.
    void machineEncoderAndAxisNumber()
    {
        // Ticks the three boxes for motor 1, then moves X to motor 9, tries a taken number and
        // finally releases the axis, checking after each step which entry the fields stand for.
        KDeviceConfig *dc = KDeviceConfig::instance();
        s()->setXAxisMainMoterNum(1);
        dc->setJogReverse(filled<bool>(false));
        dc->setMoterEncoderReverse(filled<bool>(false));
        dc->setMoterVirtualEncoderReverse(filled<bool>(false));
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        // Each box is paired with the getter of the list it writes, so one loop can check all
        // three.
        const struct { const char *field; QList<bool> (KDeviceConfig::*list)() const; } boxes[] = {
            {"field_xAxisMainMoterNum_jogReverse", &KDeviceConfig::jogReverse},
            {"field_xAxisMainMoterNum_moterEncoderReverse", &KDeviceConfig::moterEncoderReverse},
            {"field_xAxisMainMoterNum_moterVirtualEncoderReverse", &KDeviceConfig::moterVirtualEncoderReverse},
        };
        for (const auto &b : boxes) {
            QObject *box = child("ConfigDialog", QString::fromLatin1(b.field));
            QVERIFY2(box, b.field);
            box->setProperty("checked", true);
            QMetaObject::invokeMethod(box, "toggled");
            QList<bool> expected = filled<bool>(false);
            expected[1] = true;
            QCOMPARE((dc->*b.list)(), expected);
            QVERIFY(box->property("checked").toBool());
        }
        // a free motor number taken by X: the boxes now show that motor's entries
        QObject *axis = child("ConfigDialog", "field_xAxisMainMoterNum");
        QVERIFY(axis);
        // Puts number 9 back among the free ones, whatever held it before.
        KAxisModel::instance()->cancelAxis(9);
        QVariant ok;
        QMetaObject::invokeMethod(axis, "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 9));
        QVERIFY(ok.toBool());
        QCOMPARE(s()->xAxisMainMoterNum(), 9);
        // The model lists the numbers that are still free: 9 leaves it when X takes it and returns
        // when X is set to 0 below.
        QVERIFY(!KAxisModel::instance()->hasAxis(9));
        // The box was ticked for motor 1. Unticked now, it shows the entry of motor 9, which was
        // never set.
        QVERIFY(!child("ConfigDialog", "field_xAxisMainMoterNum_jogReverse")->property("checked").toBool());
        type("ConfigDialog", "field_xAxisMainMoterNum_countNumerator", QStringLiteral("1234"));
        QCOMPARE(dc->countNumerator().at(9), 1234);
        // a number taken already is refused
        KAxisModel::instance()->registAxis(10);
        QMetaObject::invokeMethod(axis, "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 10));
        QVERIFY(!ok.toBool());
        QCOMPARE(s()->xAxisMainMoterNum(), 9);
        // 0 releases the axis: its entries are then refused
        QMetaObject::invokeMethod(axis, "choose", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 0));
        QVERIFY(ok.toBool());
        QCOMPARE(s()->xAxisMainMoterNum(), 0);
        QVERIFY(KAxisModel::instance()->hasAxis(9));
        // With no motor there is no entry to write to. The whole list is compared, so a write to
        // entry 0 would be noticed too.
        const QList<int> before = dc->countNumerator();
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        type("ConfigDialog", "field_xAxisMainMoterNum_countNumerator", QStringLiteral("4321"));
        QCOMPARE(dc->countNumerator(), before);
        QCOMPARE(warned.count(), 1);
        // Gives X a motor again for the tests that follow.
        s()->setXAxisMainMoterNum(1);
    }

    // Tube mode: the counts per turn set the X motor's counts per unit.
    void machineCountsPerTurn()
    {
        KDeviceConfig *dc = KDeviceConfig::instance();
        s()->setXAxisMainMoterNum(1);
        // The radius enters the conversion below, so it is fixed here; the half type is switched
        // off to keep the plain formula.
        s()->setCubeRadius(10);
        s()->setCubeHalfType(false);
        s()->setIsCutCube(true);
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        // The count per turn is offered in tube mode, and the page swaps its fields after the mode
        // has changed, so the test waits for it.
        QTRY_VERIFY(child("ConfigDialog", "field_wAxisCircleCount"));
        type("ConfigDialog", "field_wAxisCircleCount", QStringLiteral("62832"));
        QCOMPARE(dc->wAxisCircleCount(), 62832.0);
        // 62832 counts over 2π·10/2 mm: 2000.01 counts per mm, kept as 2000010/1000
        QCOMPARE(dc->countNumerator().at(1), int(62832 / (2 * M_PI * 10 / 2) * 1000));
        // The ratio is kept as a fraction over 1000, which saves three decimals; int() cuts off
        // what is left and does not round.
        QCOMPARE(dc->countDenominator().at(1), 1000);
        // Zero, a negative count, text and a number out of range all leave the count per turn as
        // it was.
        for (const char *bad : {"0", "-5", "abc", "1e20"}) {
            type("ConfigDialog", "field_wAxisCircleCount", QString::fromLatin1(bad));
            QCOMPARE(dc->wAxisCircleCount(), 62832.0);
        }
        s()->setIsCutCube(false);
        // Waits until the page has its usual fields back, because later tests type into them.
        QTRY_VERIFY(child("ConfigDialog", "field_xAxisMainMoterNum_countNumerator"));
    }

    // Settings kept across a restart: the tool's save writes the platform
    // setup; changed values come back from the database at the next load.
    void keptAcrossRestart()
    {
        open(QStringLiteral("ConfigDialog"));
        s()->setConfigCurrentTab(QStringLiteral("报警"));
        type("ConfigDialog", "field_twoDriveTolLimit", QStringLiteral("325"));
        s()->setConfigCurrentTab(QStringLiteral("机床"));
        // All numerators are positive, so the travel typed next goes to the upper end,
        // cutRangeTop; a reversed motor would put it at the lower end.
        KDeviceConfig::instance()->setCountNumerator(filled<int>(1000));
        type("ConfigDialog", "field_cutRangeTop", QStringLiteral("1500"));
        s()->setYAxisMainMoterNum(2);
        type("ConfigDialog", "field_yAxisMainMoterNum_countNumerator", QStringLiteral("8192"));
        QObject *encoder = child("ConfigDialog", "field_yAxisMainMoterNum_moterEncoderReverse");
        QVERIFY(encoder);
        encoder->setProperty("checked", true);
        QMetaObject::invokeMethod(encoder, "toggled");
        // A value from a second window is included: the save button of the configuration tool has
        // to keep what was set there as well.
        open(QStringLiteral("OptimSettingDialog"));
        type("OptimSettingDialog", "logSaveDaysField", QStringLiteral("33"));
        QCOMPARE(s()->logSaveDays(), 33);
        click("ConfigDialog", "top_保存");
        // Each value is overwritten in memory after the save. If the load below brought nothing
        // back, the comparisons would meet these values and fail.
        s()->setTwoDriveTolLimit(1);
        s()->setLogSaveDays(5);
        KDeviceConfig::instance()->setCutRangeTop(10);
        KDeviceConfig::instance()->countNumeratorSetAt(2, 1);
        KDeviceConfig::instance()->moterEncoderReverseSetAt(2, false);
        QVERIFY(KActionDispatch::instance()->loadSetup());
        // Index 2 is Y's motor, set before the count and the encoder option were entered.
        QCOMPARE(KDeviceConfig::instance()->countNumerator().at(2), 8192);
        QVERIFY(KDeviceConfig::instance()->moterEncoderReverse().at(2));
        QCOMPARE(s()->twoDriveTolLimit(), 325);
        QCOMPARE(s()->logSaveDays(), 33);
        QCOMPARE(KDeviceConfig::instance()->cutRangeTop(), 1500.0);
    }

    // ---- user settings ----
    void splineTolerance_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");
        // A tolerance above the maximum is not refused but cut down to it: 0.02 is stored as 0.01.
        QTest::newRow("above the maximum") << "0.02" << 0.01;
        QTest::newRow("the maximum") << "0.01" << 0.01;
        QTest::newRow("below") << "0.005" << 0.005;
    }
    void splineTolerance()
    {
        QFETCH(QString, text);
        QFETCH(double, stored);
        open(QStringLiteral("OptimSettingDialog"));
        // Differs from each expected result, so an entry that is not taken is noticed.
        s()->setSplineToPolylineTol(0.003);
        type("OptimSettingDialog", "splineTolField", text);
        QCOMPARE(s()->splineToPolylineTol(), stored);
    }

    void logDaysRange()
    {
        QQuickWindow *w = open(QStringLiteral("OptimSettingDialog"));
        w->setProperty("currentTab", 1);
        s()->setLogSaveDays(12);
        QObject *f = child("OptimSettingDialog", "logSaveDaysField");
        // The 12 was set in the settings directly; loading makes the field show it, so that the
        // check after the refusal compares with the right text.
        QMetaObject::invokeMethod(f, "load");
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        // One above the upper limit: refused with a single warning and not cut down to 90, unlike
        // the spline tolerance. The field goes back to the stored 12.
        type("OptimSettingDialog", "logSaveDaysField", QStringLiteral("91"));
        QCOMPARE(s()->logSaveDays(), 12);
        QCOMPARE(warned.count(), 1);
        QVERIFY(warned.first().first().toString().contains(QStringLiteral("设置失败，值在1--90之间")));
        QCOMPARE(f->property("text").toString(), QStringLiteral("12"));
        // The limit itself is allowed.
        type("OptimSettingDialog", "logSaveDaysField", QStringLiteral("90"));
        QCOMPARE(s()->logSaveDays(), 90);
    }

    void circleStartPoint()
    {
        QQuickWindow *w = open(QStringLiteral("OptimSettingDialog"));
        w->setProperty("currentTab", 1);
        QObject *box = child("OptimSettingDialog", "field_circleStartPointPos");
        QVERIFY(box);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 7));
        QCOMPARE(s()->circleStartPointPos(), 7);
        // The choice also sets the angle; index 7 gives 315 degrees, which is 7 times 45.
        QCOMPARE(s()->startPointAngle(), 315.0);
    }

    void findEdgeOffClearsPlacement()
    {
        QQuickWindow *w = open(QStringLiteral("OptimSettingDialog"));
        w->setProperty("currentTab", 1);
        // Both are switched on first, so the two checks at the end show a change: turning the edge
        // search off also drops the placement that was made with it.
        s()->setEnableFindEdge(true);
        s()->setIsPlaceInit(true);
        QObject *box = child("OptimSettingDialog", "field_enableFindEdge");
        QVERIFY(box);
        box->setProperty("checked", false);
        QMetaObject::invokeMethod(box, "toggled");
        QVERIFY(!s()->enableFindEdge());
        QVERIFY(!s()->isPlaceInit());
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settingsdialog.moc"

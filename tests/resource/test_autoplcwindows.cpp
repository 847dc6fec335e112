// The automation editor and debug windows opened from the main window: after
// each edit, move, step-menu choice and parameter change the program holds the
// expected steps, and the stored setup gives them back. With VARNEX_SHOT_DIR
// set, pictures of both windows are left there.

#include "app/kcontextobjects.h"
#include "plc/kautoplcmanager.h"
#include "plc/kautoplcprocess.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "qmlfind.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {
// Does nothing in an ordinary run: without the environment variable, or with a null window, it
// returns at once. A picture that can't be taken or written only logs a warning, so it never fails
// a test.
void shot(QQuickWindow *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    // Runs the event loop for 200 ms so pending bindings, loads and frames are done before the
    // grab; otherwise the picture could show the state before the last edit.
    QTest::qWait(200);
    const QImage image = w->grabWindow();
    if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
        qWarning() << "no picture of" << name;
    // The whole screen as well, where the platform can grab it (X11).
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Window id 0 stands for the whole screen. Platforms that can't grab it return a null
        // pixmap, which is skipped without a warning.
        const QPixmap all = screen->grabWindow(0);
        if (!all.isNull())
            all.save(QDir(dir).filePath(name + QStringLiteral("-screen.png")));
    }
}

// Reduces a program to one "key@depth" text per step, such as "延时@1" for a delay inside a loop.
// Parameters and user names are left out, so comparing shapes checks only order, kind and nesting.
QStringList shape(KAutoPLCProcess *p)
{
    QStringList out;
    for (const AutoPLCActionPtr &s : p->steps())
        out << s->key + QLatin1Char('@') + QString::number(s->deepth);
    return out;
}

// Emits the button's signal through the meta-object instead of sending a mouse event, so position
// and size play no part. The checks return from this helper only: after a failure the calling test
// still runs on.
void click(QObject *root, const char *name)
{
    QObject *b = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

// A drop-down choice as the operator makes it: the entry shown, then the
// activation.
void activate(QObject *root, const QString &name, int index)
{
    QObject *box = findNamed(root, name);
    QVERIFY2(box, qPrintable(name));
    // Assigning the index from code does not emit "activated", so the signal is raised by hand
    // afterwards. The index goes first because a handler may read currentIndex.
    box->setProperty("currentIndex", index);
    QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index)));
}

// Text typed into a field of the parameter editor and the field left.
void type(QObject *root, const QString &name, const QString &text)
{
    QObject *field = findNamed(root, name);
    QVERIFY2(field, qPrintable(name));
    // Assigned text does not finish an edit by itself; "editingFinished", which Enter or loss of
    // focus would emit, has to be raised for the editor to take the value.
    field->setProperty("text", text);
    QVERIFY(QMetaObject::invokeMethod(field, "editingFinished"));
}

// Parses the encoded step of one row. Text that is not a JSON object gives an empty object, so a
// later value().toString() yields an empty string and the comparison fails instead of crashing.
QJsonObject params(KAutoPLCProcess *p, int row)
{
    return QJsonDocument::fromJson(p->getEncode(row).toUtf8()).object();
}
} // namespace

// One engine and one main window serve all the tests. The two programs, the settings and the
// manager are singletons, so their state passes from one test to the next; tests therefore erase
// the programs and set the model before relying on them.
class TestAutoPlcWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The setups file of the save lands in a folder of the test's own.
        QVERIFY(m_dir.isValid());
        // Must come before the context objects are published, as they are given the current path,
        // and before any save.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        KMessageService::setScripted({});
        m_engine = std::make_unique<QQmlEngine>();
        // Types and context objects have to be in place before main.qml is created, because its
        // imports and bindings are resolved during creation.
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        // A failed creation gives null, and the component's errorString then holds the QML errors
        // shown by the next check.
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        m_win->resize(1366, 768);
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
    }
    void cleanupTestCase()
    {
        // The QML objects go before the engine they run in. m_win points into m_root and is not
        // valid after this.
        m_root.reset();
        m_engine.reset();
    }

    void editorEdits();
    void stepMenus_data();
    void stepMenus();
    void parameterEditors_data();
    void parameterEditors();
    void entriesAndImport();
    void debugWindow();

private:
    // Calls the main window's QML function "dialog". Its argument and result travel as QVariant,
    // the types the meta-object gives untyped QML functions. The result is null if no window comes
    // back; the tests close the window but never delete it.
    QQuickWindow *dialog(const QString &name)
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
    }
    // Chooses a step kind from the step menu after or before the selected step.
    void choose(QQuickWindow *w, const char *button, const QString &key)
    {
        // Both add buttons work with the same "stepMenu", so the button clicked here decides
        // whether the entry triggered below inserts before or after the selected step.
        click(w, button);
        QObject *menu = findNamed(w, QStringLiteral("stepMenu"));
        QVERIFY(menu);
        QObject *entry = findEntry(menu, key);
        QVERIFY2(entry, qPrintable(key));
        QVERIFY(QMetaObject::invokeMethod(entry, "triggered"));
    }
    // The entry of a menu or of one of its submenus.
    static QObject *findEntry(QObject *menu, const QString &key)
    {
        // Searches depth first and returns the first entry whose text equals the key. A submenu is
        // entered but its own title is never matched, so "单轴运动" is found inside "轴运动" without
        // naming the path.
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (!item)
                continue;
            // An item without a submenu gives a null pointer here and is then compared by its
            // text.
            if (QObject *sub = item->property("subMenu").value<QObject *>()) {
                if (QObject *e = findEntry(sub, key))
                    return e;
            } else if (item->property("text").toString() == key) {
                return item;
            }
        }
        return nullptr;
    }
    // The entries' texts, submenus as "title>entry".
    static QStringList entries(QObject *menu, const QString &prefix = QString())
    {
        // The prefix grows with each level: the submenu "轴运动" is walked with "轴运动>", so its entry
        // comes out as "轴运动>单轴运动". Menu order is kept, which lets a test compare the whole list.
        QStringList out;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (!item)
                continue;
            if (QObject *sub = item->property("subMenu").value<QObject *>())
                out << entries(sub, prefix + sub->property("title").toString() + QLatin1Char('>'));
            else
                out << prefix + item->property("text").toString();
        }
        return out;
    }
    QObject *editorItem(QQuickWindow *w)
    {
        // The loaded item can be replaced when another step is selected, so callers fetch it again
        // after a selection or tab change instead of keeping the pointer. Null means no loader or
        // nothing loaded.
        QObject *loader = findNamed(w, QStringLiteral("paramEditor"));
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    }
    QQuickWindow *openEditor()
    {
        QQuickWindow *w = dialog(QStringLiteral("autoModePLC/AutoPLCDialog"));
        if (w) {
            w->show();
            // The result of the wait is not checked here; callers only test the returned pointer,
            // which is null if the dialog could not be had.
            QTest::qWaitForWindowExposed(w, 5000);
        }
        return w;
    }

    // Declared first and so destroyed last, after the window and the engine; the folder is removed
    // with it.
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Borrowed from m_root, which owns the window.
    QQuickWindow *m_win = nullptr;
};

// One running scenario: each expected list builds on the steps and the selection left by the edit
// before it, so inserting or reordering an edit changes all the expectations after it.
void TestAutoPlcWindows::editorEdits()
{
    KUserSetting *settings = KUserSetting::instance();
    // Program 0 is chosen before the editor opens, so the menu choices below land in p and not in
    // p2.
    settings->setCurrentPLCModel(0);
    KAutoPLCProcess *p = KAutoPLCProcess::instance();
    KAutoPLCProcess *p2 = KAutoPLCProcess::slaveInstance();
    p->eraseAll();
    p2->eraseAll();
    QQuickWindow *w = openEditor();
    QVERIFY(w);
    QCOMPARE(w->width(), 850);
    QCOMPARE(w->height(), 600);
    QCOMPARE(w->title(), QStringLiteral("多Y轴PLC编辑"));

    // Step-menu choices after and before the selected step.
    choose(w, "addAfter", QStringLiteral("循环"));
    QCOMPARE(shape(p), QStringList{"循环@0"});
    choose(w, "addAfter", QStringLiteral("切割X1Y1"));
    // A step added after a loop goes inside it, hence depth 1 under the loop's 0.
    QCOMPARE(shape(p), QStringList({"循环@0", "切割X1Y1@1"}));
    choose(w, "addBefore", QStringLiteral("延时"));
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "切割X1Y1@1"}));
    // The delay just inserted is now the selected step, so this one lands behind it at row 2,
    // still ahead of the cut.
    choose(w, "addAfter", QStringLiteral("输出口控制"));
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "输出口控制@1", "切割X1Y1@1"}));

    // Moves on the selected step.
    QCOMPARE(p->currentIndex(), 2);
    // Only the selected row changes depth, from 1 to 0; the cut below it keeps its 1.
    click(w, "toLeft");
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "输出口控制@0", "切割X1Y1@1"}));
    click(w, "toRight");
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "输出口控制@1", "切割X1Y1@1"}));
    // The selected step trades places with the next one and the selection goes along, from row 2
    // to row 3. The two moves up then bring it from 3 to 1, so the erase takes away the output
    // step and not a neighbour.
    click(w, "toDown");
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "切割X1Y1@1", "输出口控制@1"}));
    QCOMPARE(p->currentIndex(), 3);
    click(w, "toUp");
    click(w, "toUp");
    QCOMPARE(shape(p), QStringList({"循环@0", "输出口控制@1", "延时@1", "切割X1Y1@1"}));
    QCOMPARE(p->currentIndex(), 1);
    click(w, "erase");
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "切割X1Y1@1"}));

    // A parameter change in the selected step's editor, and its user name.
    p->setCurrentIndex(1);
    QObject *editor = editorItem(w);
    QVERIFY(editor);
    QCOMPARE(editor->property("param").toString(), p->getEncode(1));
    type(editor, QStringLiteral("timeMsEdit"), QStringLiteral("200"));
    // toString() gives an empty string for a JSON number, so this also proves that the value is
    // kept as text.
    QCOMPARE(params(p, 1).value("timeMs").toString(), QStringLiteral("200"));
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "切割X1Y1@1"}));
    QObject *userName = findNamed(w, QStringLiteral("userName"));
    QVERIFY(userName);
    userName->setProperty("text", QStringLiteral("等料"));
    // Setting the text from code does not emit "textEdited", the signal a keystroke would give, so
    // it is raised here to have the name stored.
    QVERIFY(QMetaObject::invokeMethod(userName, "textEdited"));
    QCOMPARE(p->getUserName(1), QStringLiteral("等料"));
    shot(w, QStringLiteral("autoplc-editor"));

    // The Y2 tab shows program 1; edits there leave program 0 alone.
    click(w, "tabY2");
    QCOMPARE(settings->currentPLCModel(), 1);
    choose(w, "addAfter", QStringLiteral("切割X1Y2"));
    choose(w, "addAfter", QStringLiteral("等待Y1平台切割/裂片"));
    // The first step of an empty program stands at depth 0, and a step added after a cut stays at
    // the same depth, since only a loop takes the next step inside.
    QCOMPARE(shape(p2), QStringList({"切割X1Y2@0", "等待Y1平台切割/裂片@0"}));
    QCOMPARE(shape(p), QStringList({"循环@0", "延时@1", "切割X1Y1@1"}));
    QCOMPARE(findNamed(w, QStringLiteral("copyPlatform"))->property("text").toString(), QStringLiteral("复制Y1到Y2"));
    shot(w, QStringLiteral("autoplc-editor-y2"));
    click(w, "tabY1");
    QCOMPARE(settings->currentPLCModel(), 0);
    // The editor is looked up anew, because the tab change put another step's parameters into the
    // loader.
    QCOMPARE(editorItem(w)->property("param").toString(), p->getEncode(p->currentIndex()));

    // Saved into the entry in use and written to the setups file: a fresh
    // read of the file gives both programs back, parameters and names too.
    click(w, "save");
    KAutoPLCManager *m = KAutoPLCManager::instance();
    QVERIFY(m->save());
    // Both encodings are taken before the programs are erased; after the erase only load() can
    // bring the steps back, so equality shows that the file held everything.
    const QJsonObject y1 = p->encode(), y2 = p2->encode();
    p->eraseAll();
    p2->eraseAll();
    QVERIFY(m->load());
    QCOMPARE(p->encode(), y1);
    QCOMPARE(p2->encode(), y2);
    QCOMPARE(params(p, 1).value("timeMs").toString(), QStringLiteral("200"));
    QCOMPARE(p->getUserName(1), QStringLiteral("等料"));
    w->close();
}

void TestAutoPlcWindows::stepMenus_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("expected");
    // Written the way entries() builds them, with the submenu title before ">".
    const QStringList head{"轴运动>单轴运动", "轴运动>单轴运动(不等待)", "输出口控制", "延时", "输入口控制>等待多个输入"};
    const QStringList tail{"循环", "跳转", "打印字符"};
    // "+" binds tighter than "<<", so the three lists are joined first and streamed as one column
    // value. Only the three entries in the middle differ between the platforms, each waiting for
    // the other one.
    QTest::newRow("Y1") << 0 << head + QStringList{"切割X1Y1", "切割X2Y1", "等待Y2平台切割/裂片"} + tail;
    QTest::newRow("Y2") << 1 << head + QStringList{"切割X1Y2", "切割X2Y2", "等待Y1平台切割/裂片"} + tail;
}

// Every entry of the step menu inserts the step of its key.
void TestAutoPlcWindows::stepMenus()
{
    QFETCH(int, model);
    QFETCH(QStringList, expected);
    // Set before the editor opens; the tab checks below rely on the window taking its tab from
    // this setting.
    KUserSetting::instance()->setCurrentPLCModel(model);
    KAutoPLCProcess *p = model == 0 ? KAutoPLCProcess::instance() : KAutoPLCProcess::slaveInstance();
    p->eraseAll();
    QQuickWindow *w = openEditor();
    QVERIFY(w);
    // The tab shown is the program's.
    QCOMPARE(findNamed(w, QStringLiteral("tabs"))->property("currentIndex").toInt(), model);
    QCOMPARE(findNamed(w, QStringLiteral("tabY1"))->property("checked").toBool(), model == 0);
    QCOMPARE(findNamed(w, QStringLiteral("tabY2"))->property("checked").toBool(), model == 1);
    QObject *menu = findNamed(w, QStringLiteral("stepMenu"));
    QVERIFY(menu);
    QCOMPARE(entries(menu), expected);
    QStringList keys;
    int depth = 0; // a step after a loop goes into the loop
    for (const QString &e : expected) {
        // Takes the part after the last ">", as the step key has no submenu title: "轴运动>单轴运动"
        // gives "单轴运动". An entry without ">" is returned whole.
        const QString key = e.section(QLatin1Char('>'), -1);
        choose(w, "addAfter", key);
        // For Y1 the eight entries before the loop and the loop itself get depth 0; "跳转" and
        // "打印字符", chosen after it, get depth 1.
        keys << key + QLatin1Char('@') + QString::number(depth);
        if (key == QStringLiteral("循环"))
            ++depth;
        QCOMPARE(shape(p), keys);
        // Holds because each new step becomes the selected one, so the next "addAfter" always
        // appends at the end.
        QCOMPARE(p->currentIndex(), keys.size() - 1);
        // Its editor follows the new step.
        QObject *editor = editorItem(w);
        QVERIFY2(editor, qPrintable(key));
        QCOMPARE(editor->property("param").toString(), p->getEncode(p->currentIndex()));
    }
    p->eraseAll();
    w->close();
}

// In the refused rows the expected value is the step's default, such as 1000 for timeMs or 50 for
// speed, because a refused entry must leave the parameter as it was. The value column is not used
// by "toggle" and "click".
void TestAutoPlcWindows::parameterEditors_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("control");  // objectName in the editor
    QTest::addColumn<QString>("action");   // "type", "choose", "toggle", "click"
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("paramKey");
    QTest::addColumn<QString>("expected"); // the parameter after the action
    QTest::addColumn<bool>("refused");     // a message stands under the field

    QTest::newRow("delay") << "延时" << "timeMs" << "type" << "250" << "timeMs" << "250" << false;
    QTest::newRow("delay, not a number") << "延时" << "timeMs" << "type" << "abc" << "timeMs" << "1000" << true;
    QTest::newRow("delay, negative") << "延时" << "timeMs" << "type" << "-5" << "timeMs" << "1000" << true;
    QTest::newRow("delay, fraction") << "延时" << "timeMs" << "type" << "2.5" << "timeMs" << "1000" << true;
    QTest::newRow("delay, empty") << "延时" << "timeMs" << "type" << "" << "timeMs" << "1000" << true;
    // Twenty digits, beyond even a 64-bit integer, so the number must be refused and not wrapped
    // or cut.
    QTest::newRow("delay, huge") << "延时" << "timeMs" << "type" << "99999999999999999999" << "timeMs" << "1000"
                                 << true;
    QTest::newRow("loop count") << "循环" << "time" << "type" << "3" << "time" << "3" << false;
    QTest::newRow("loop count, nan") << "循环" << "time" << "type" << "nan" << "time" << "1" << true;
    QTest::newRow("move axis") << "单轴运动" << "axisNum" << "choose" << "4" << "axisNum" << "4" << false;
    // The key is spelled "postion" in the control's name and in the encoded step alike; the rows
    // must use the same spelling to find either.
    QTest::newRow("move position") << "单轴运动" << "postion" << "type" << "-12.5" << "postion" << "-12.5" << false;
    QTest::newRow("move position, infinite") << "单轴运动" << "postion" << "type" << "inf" << "postion" << "0"
                                             << true;
    // Looks like a number but exceeds the range of a double, about 1.8e308, so it must be refused
    // like "inf".
    QTest::newRow("move position, exponent") << "单轴运动" << "postion" << "type" << "1e999" << "postion" << "0"
                                             << true;
    QTest::newRow("move speed, zero") << "单轴运动" << "speed" << "type" << "0" << "speed" << "50" << true;
    QTest::newRow("move acceleration") << "单轴运动(不等待)" << "acc" << "type" << "80" << "acc" << "80" << false;
    QTest::newRow("move, current position") << "单轴运动" << "takePosition" << "click" << "" << "postion" << "0"
                                            << false;
    QTest::newRow("output off") << "输出口控制" << "isOn" << "choose" << "0" << "isOn" << "0" << false;
    QTest::newRow("output number") << "输出口控制" << "number" << "choose" << "5" << "number" << "5" << false;
    // The count sets the length of the input list: 2 turns the default "[1]" into "[1,1]".
    QTest::newRow("inputs, count 2") << "等待多个输入" << "count" << "type" << "2" << "waitInputs" << "[1,1]"
                                     << false;
    QTest::newRow("inputs, count not a number") << "等待多个输入" << "count" << "type" << "x" << "waitInputs"
                                                << "[1]" << true;
    QTest::newRow("inputs, count too many") << "等待多个输入" << "count" << "type" << "33" << "waitInputs" << "[1]"
                                            << true;
    QTest::newRow("vision on") << "切割X1Y1" << "isDoVision" << "toggle" << "" << "isDoVision" << "1" << false;
    QTest::newRow("wait for the X2 zone") << "等待Y2平台切割/裂片" << "isWaitX1" << "choose" << "0" << "isWaitX1"
                                          << "0" << false;
    // Index 1 is the jump's own row; row 0 is the delay that the test puts in front of it.
    QTest::newRow("jump target") << "跳转" << "jmpLine" << "choose" << "1" << "jmpLine" << "1" << false;
    QTest::newRow("print text") << "打印字符" << "text" << "text" << "片料到位" << "text" << "片料到位" << false;
}

void TestAutoPlcWindows::parameterEditors()
{
    QFETCH(QString, step);
    QFETCH(QString, control);
    QFETCH(QString, action);
    QFETCH(QString, value);
    QFETCH(QString, paramKey);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    KUserSetting::instance()->setCurrentPLCModel(0);
    KAutoPLCProcess *p = KAutoPLCProcess::instance();
    p->eraseAll();
    QQuickWindow *w = openEditor();
    QVERIFY(w);
    // A delay first, so the jump has two rows to choose from.
    choose(w, "addAfter", QStringLiteral("延时"));
    choose(w, "addAfter", step);
    QCOMPARE(p->currentIndex(), 1);
    // The whole encoded step is kept, not just one parameter, so a refused entry can be shown to
    // have changed nothing at all.
    const QString before = p->getEncode(1);
    QObject *editor = editorItem(w);
    QVERIFY(editor);
    // Merely opening the editor must hand back the step unaltered, before anything is entered.
    QCOMPARE(editor->property("result").toString(), before);

    if (action == QLatin1String("type")) {
        // The editor's names derive from the control: "timeMs" has its field in "timeMsEdit" and
        // its message in "timeMsError".
        type(editor, control + QStringLiteral("Edit"), value);
    } else if (action == QLatin1String("choose")) {
        activate(editor, control, value.toInt());
    } else if (action == QLatin1String("toggle")) {
        QObject *box = findNamed(editor, control);
        QVERIFY(box);
        // Setting "checked" from code does not emit "toggled", so the signal follows by hand once
        // the new state is in place.
        box->setProperty("checked", !box->property("checked").toBool());
        QVERIFY(QMetaObject::invokeMethod(box, "toggled"));
    } else if (action == QLatin1String("click")) {
        click(editor, qPrintable(control));
    } else {
        // Reached by the action "text". No signal is raised by hand here, so the change of the
        // text property itself has to carry the value into the step.
        QObject *area = findNamed(editor, control);
        QVERIFY(area);
        area->setProperty("focus", true);
        area->setProperty("text", value);
    }
    QJsonObject o = params(p, 1);
    // Spaces are dropped so that a list written as "[1, 1]" equals the expected "[1,1]".
    QCOMPARE(o.value(paramKey).toString().remove(QLatin1Char(' ')), expected);
    // Every parameter stays text, as the program file keeps them.
    for (const QString &k : o.keys())
        QVERIFY2(o.value(k).isString(), qPrintable(k));
    if (refused) {
        QCOMPARE(p->getEncode(1), before);
        QObject *message = findNamed(editor, control + QStringLiteral("Error"));
        QVERIFY(message);
        QVERIFY(!message->property("text").toString().isEmpty());
        shot(w, QStringLiteral("autoplc-editor-refused"));
    } else if (action != QLatin1String("click")) {
        // The click is exempt because taking the current position gives 0, which is also the
        // default, so the encoded step may stay the same.
        QVERIFY(p->getEncode(1) != before);
    }
    // The steps are the same two, only the parameter changed.
    QCOMPARE(shape(p), QStringList({QStringLiteral("延时@0"), step + QStringLiteral("@0")}));
    if (step == QStringLiteral("单轴运动") && control == QLatin1String("axisNum"))
        shot(w, QStringLiteral("autoplc-editor-move"));
    if (step == QStringLiteral("等待多个输入") && !refused)
        shot(w, QStringLiteral("autoplc-editor-inputs"));
    p->eraseAll();
    w->close();
}

// "当前编辑PLC" stores the shown programs into the entry in use before it
// switches, so switching back restores the edits; "导入" copies an entry
// over the one in use.
void TestAutoPlcWindows::entriesAndImport()
{
    KUserSetting::instance()->setCurrentPLCModel(0);
    KAutoPLCManager *m = KAutoPLCManager::instance();
    KAutoPLCProcess *p = KAutoPLCProcess::instance();
    // Brings the manager down to a single entry, whatever earlier tests left. Entry 0 is put in
    // use before each deletion, so the last entry, the one removed, is never the one in use.
    while (m->names().size() > 1) {
        m->manageToCurrentPLC(0);
        m->del(m->names().size() - 1);
    }
    m->manageToCurrentPLC(0);
    p->eraseAll();
    // Adds the second entry, index 1, while entry 0 stays in use; the steps chosen next therefore
    // belong to entry 0.
    m->add();
    QCOMPARE(m->names().size(), 2);
    QQuickWindow *w = openEditor();
    QVERIFY(w);
    choose(w, "addAfter", QStringLiteral("延时"));
    choose(w, "addAfter", QStringLiteral("打印字符"));
    const QStringList first{"延时@0", "打印字符@0"};
    QCOMPARE(shape(p), first);

    activate(w, QStringLiteral("usedEntry"), 1);
    QCOMPARE(m->currentUsedIndex(), 1);
    // The new entry has no steps, so the shown program must become empty and not keep the steps of
    // entry 0.
    QCOMPARE(shape(p), QStringList());
    choose(w, "addAfter", QStringLiteral("循环"));
    QCOMPARE(shape(p), QStringList{"循环@0"});
    activate(w, QStringLiteral("usedEntry"), 0);
    QCOMPARE(m->currentUsedIndex(), 0);
    QCOMPARE(shape(p), first);
    activate(w, QStringLiteral("usedEntry"), 1);
    QCOMPARE(shape(p), QStringList{"循环@0"});

    // Import entry 0 into entry 1 (in use).
    activate(w, QStringLiteral("importEntry"), 0);
    QCOMPARE(m->currentUsedIndex(), 1);
    QCOMPARE(shape(p), first);
    // The stored text of the entry must match too, not only the steps on show.
    QCOMPARE(m->jsonCodeStrings().at(1), m->jsonCodeStrings().at(0));
    // Back to entry 0 before entry 1 is deleted, so the entry in use is not the one removed.
    m->manageToCurrentPLC(0);
    m->del(1);
    p->eraseAll();
    w->close();
}

void TestAutoPlcWindows::debugWindow()
{
    QQuickWindow *w = dialog(QStringLiteral("autoModePLC/AutoPLCDebugDialog"));
    QVERIFY(w);
    QCOMPARE(w->width(), 600);
    QCOMPARE(w->height(), 400);
    QCOMPARE(w->title(), QStringLiteral("调试界面"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w, 5000));
    // A program in the list, its second step highlighted as a run shows it.
    KAutoPLCProcess *p = KAutoPLCProcess::instance();
    p->eraseAll();
    p->add(QStringLiteral("循环"));
    p->add(QStringLiteral("延时"));
    p->add(QStringLiteral("切割X1Y1"));
    p->toRight(1);
    p->toRight(2);
    // Rows count from 0, so 1 is the delay. This part only sets up the picture; it makes no check
    // of its own.
    p->setDbgCurrentIndex(1);
    shot(w, QStringLiteral("autoplc-debug"));
    // No row has index -1, so the highlight is gone before the steps are erased.
    p->setDbgCurrentIndex(-1);
    p->eraseAll();
    // A change of the automatic mode's stop flag stops both debug runs.
    KAutoPLCProcess::instance()->setDbgIsStop(false);
    // Both flags are cleared first, so finding them true below can only come from the change of
    // the setting.
    KAutoPLCProcess::slaveInstance()->setDbgIsStop(false);
    KUserSetting *s = KUserSetting::instance();
    // Inverted instead of set to a fixed value: assigning the value it already has would be no
    // change, and the flag's state at this point depends on what ran before.
    s->setAutoModeIsStoped(!s->autoModeIsStoped());
    QVERIFY(KAutoPLCProcess::instance()->dbgIsStop());
    QVERIFY(KAutoPLCProcess::slaveInstance()->dbgIsStop());
    w->close();
}

// The class is declared in this .cpp with Q_OBJECT, so its generated moc code has to be included
// below for the test to link.
QTEST_MAIN(TestAutoPlcWindows)
#include "test_autoplcwindows.moc"

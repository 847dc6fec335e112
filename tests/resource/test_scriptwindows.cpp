// The script windows opened from the main window: the editor loads the
// current script file into its code view with the highlighter attached, its
// save button writes the text back, a gutter click sets a breakpoint that a
// debugged run stops at (the held line marked), the list dialog's rows and
// the top bar's script buttons follow the list, and the parameter dialog adds
// a parameter and tells a refusal. With VARNEX_SHOT_DIR set, pictures of the
// windows are left there.

#include "app/kcontextobjects.h"
#include "plc/fabreakpointmodel.h"
#include "plc/faparametermodel.h"
#include "plc/kjavascriptmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "qmlfind.h"
#include "testwait.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

namespace {

KJavaScriptManager *js() { return KJavaScriptManager::instance(); }

// Waits 300 ms so that pending changes are drawn before the window is grabbed. Without the
// environment variable, or with a null window, it does nothing; a picture that cannot be taken or
// saved gives a warning and does not fail the test.
void shot(QQuickWindow *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QTest::qWait(300);
    const QImage image = w->grabWindow();
    if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
        qWarning() << "no picture of" << name;
}

// Emits the button's signal by name, so its handlers run without a mouse event and whether or not
// the button is enabled. A failed check returns from this helper and not from the test that called
// it.
void click(QObject *root, const char *name)
{
    QObject *b = findNamed(root, QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(QMetaObject::invokeMethod(b, "clicked"));
}

const QByteArray kScript = "// move to the corner\n"
                           "function corner(x, y) {\n"
                           "    var text = 'corner ' + x + ',' + y;\n"
                           "    javaScriptManager.log(text);\n"
                           "    return x + y;\n"
                           "}\n"
                           "/* the job's\n"
                           "   start */\n"
                           "var sum = corner(10, 20);\n"
                           "javaScriptManager.log(\"sum \" + sum);\n";

} // namespace

// The slots share one engine, one main window and the script manager, and they run in the order
// written. editorLoadsAndSaves writes javaScript/corner.js, which the debugged run and the list
// rows then use, so it has to stay first. m_win points into m_root and owns nothing.
class TestScriptWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;

    // Asks the main window's QML function for the dialog of that name, opens it and waits up to 5
    // s for it to appear. Returns null when the answer is not a window, so callers check the
    // result.
    QQuickWindow *openDialog(const QString &name)
    {
        QVariant dialog;
        QMetaObject::invokeMethod(m_root.get(), "dialog", Q_RETURN_ARG(QVariant, dialog), Q_ARG(QVariant, name));
        auto *w = qobject_cast<QQuickWindow *>(dialog.value<QObject *>());
        if (w) {
            QMetaObject::invokeMethod(w, "openWindow");
            QTest::qWaitForWindowExposed(w, 5000);
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The script paths in these tests are relative, so the temporary folder has to be the
        // current one before the javaScript folder is made and the script manager starts.
        QDir::setCurrent(m_dir.path());
        QDir().mkpath(QStringLiteral("javaScript"));
        KMessageService::setScripted({});
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        // The context objects and the script list are in place before main.qml is created, because
        // its bindings look them up while it loads.
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        prepareScripts();
        js()->init();
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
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
        js()->deInit();
        // The QML objects go before the engine they were created in.
        m_root.reset();
        m_engine.reset();
    }

    // The editor shows the file, highlighted; saving writes the edit back.
    void editorLoadsAndSaves()
    {
        QFile f(QStringLiteral("javaScript/corner.js"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kScript);
        // Closing flushes the text to disk; setFile below has the same file read into the editor.
        f.close();
        QQuickWindow *editor = openDialog(QStringLiteral("ScriptEditor"));
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("scriptEditor"));
        QVERIFY(js()->setFile(QStringLiteral("javaScript/corner.js")));
        QObject *code = findNamed(editor, QStringLiteral("codeEditor"));
        QVERIFY(code);
        QTRY_COMPARE(code->property("text").toString(), QString::fromUtf8(kScript));
        auto *doc = code->property("textDocument").value<QQuickTextDocument *>();
        QVERIFY(doc);
        QTextBlock keywordLine = doc->textDocument()->findBlockByNumber(1);
        QTRY_VERIFY(!keywordLine.layout()->formats().isEmpty());
        QCOMPARE(keywordLine.layout()->formats().first().format.foreground().color().name(), QStringLiteral("#000080"));
        // the gutter has a row per line
        QTRY_COMPARE(findNamed(editor, QStringLiteral("gutter"))->property("height").toDouble() > 0, true);
        shot(editor, QStringLiteral("script_editor"));

        // Only the code view is changed here, so the new last line can reach the file in no other
        // way than through the save button.
        code->setProperty("text", QString::fromUtf8(kScript) + QStringLiteral("// edited\n"));
        click(editor, "saveButton");
        QFile back(QStringLiteral("javaScript/corner.js"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QVERIFY(back.readAll().endsWith("// edited\n"));
    }

    // A breakpoint set in the gutter holds a debugged run at its line; the
    // editor is read-only while it runs; continue runs it to the end.
    void debugFromTheEditor()
    {
        QQuickWindow *editor = openDialog(QStringLiteral("ScriptEditor"));
        QVERIFY(editor);
        QObject *gutter = findNamed(editor, QStringLiteral("gutter"));
        QVERIFY(gutter);
        auto *model = qobject_cast<FaBreakPointModel *>(
            m_engine->rootContext()->contextProperty(QStringLiteral("id_breakPointModel")).value<QObject *>());
        QVERIFY(model);
        // The model fills after the editor has its text: ten lines of kScript and the line added
        // by the save test.
        QTRY_VERIFY(model->rowCount() >= 10);
        // what a click on the gutter row of line 4 does
        model->setBreakPoint(3, true);
        js()->setBreakPointList(model->breakPointList());
        click(editor, "debugButton");
        QTRY_COMPARE(js()->currentState(), KJavaScriptManager::Interrupt);
        QTRY_COMPARE(js()->currentPostion(), 4);
        QObject *code = findNamed(editor, QStringLiteral("codeEditor"));
        QTRY_COMPARE(code->property("readOnly").toBool(), true);
        shot(editor, QStringLiteral("script_editor_held"));
        // the window sees the held state through the queued change signal
        QTRY_VERIFY(findNamed(editor, QStringLiteral("commandButton"))->property("enabled").toBool());
        QTRY_VERIFY(findNamed(editor, QStringLiteral("continueButton"))->property("enabled").toBool());
        QObject *field = findNamed(editor, QStringLiteral("commandField"));
        field->setProperty("text", QStringLiteral("text"));
        click(editor, "commandButton");
        // Sending the command empties the field.
        QCOMPARE(field->property("text").toString(), QString());
        click(editor, "continueButton");
        QTRY_COMPARE(js()->currentState(), KJavaScriptManager::Stop);
        QTRY_VERIFY(!js()->isScriptRunning());
        QTRY_COMPARE(code->property("readOnly").toBool(), false);
        QObject *console = findNamed(editor, QStringLiteral("console"));
        QTRY_VERIFY(console->property("count").toInt() >= 4);
        shot(editor, QStringLiteral("script_editor_console"));
        // Taken out of both the model and the manager, so that no later run stops here.
        model->setBreakPoint(3, false);
        js()->setBreakPointList(model->breakPointList());
        QMetaObject::invokeMethod(editor, "closeWindow");
    }

    // The list dialog shows the rows; the top bar shows a button for each
    // row marked to show.
    void listAndTopBar()
    {
        js()->add(QStringLiteral("开料"), QStringLiteral("javaScript/corner.js"), true);
        js()->add(QStringLiteral("hidden"), QStringLiteral("javaScript/corner.js"), false);
        QQuickWindow *list = openDialog(QStringLiteral("EditJavaScriptDialog"));
        QVERIFY(list);
        QObject *table = findNamed(list, QStringLiteral("scriptTable"));
        // Compared with the manager's own count and not with 2, so rows that were in the list
        // before do not matter.
        QTRY_COMPARE(table->property("count").toInt(), js()->rowCount());
        shot(list, QStringLiteral("script_list"));
        // no external editor set: "编辑" opens the row's file in the built-in editor
        KUserSetting::instance()->setDefualtJsEditPath(QString());
        js()->setCurrentIndex(js()->names().indexOf(QStringLiteral("开料")));
        QSignalSpy read(js(), &KJavaScriptManager::notifyReadFile);
        click(list, "editScriptButton");
        // Read right after the click without waiting, so the signal has to come while the click is
        // handled.
        QCOMPARE(read.count(), 1);
        QVariant dialog;
        // Fetches the editor window without calling openWindow on it, so its being visible below
        // is the work of the edit button.
        QMetaObject::invokeMethod(m_root.get(), "dialog", Q_RETURN_ARG(QVariant, dialog),
                                  Q_ARG(QVariant, QStringLiteral("ScriptEditor")));
        auto *editor = qobject_cast<QQuickWindow *>(dialog.value<QObject *>());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QTRY_VERIFY(findNamed(editor, QStringLiteral("codeEditor"))->property("text").toString().startsWith(
            QStringLiteral("// move to the corner")));
        QMetaObject::invokeMethod(editor, "closeWindow");
        QMetaObject::invokeMethod(list, "closeWindow");
        QTRY_VERIFY(findNamed(m_win, QStringLiteral("scriptButton_开料")));
        QObject *shown = findNamed(m_win, QStringLiteral("scriptButton_开料"));
        QTRY_VERIFY(shown->property("visible").toBool());
        // A row not marked to show still has its button in the top bar; the button is just not
        // visible.
        QObject *hidden = findNamed(m_win, QStringLiteral("scriptButton_hidden"));
        QVERIFY(hidden);
        QVERIFY(!hidden->property("visible").toBool());
        shot(m_win, QStringLiteral("script_topbar"));
    }

    // The name is typed once and added twice: the first click stores "speed" with an empty value,
    // the second meets the name already in the model and is refused. The value set near the end is
    // there for the picture.
    void parameterDialog()
    {
        QQuickWindow *d = openDialog(QStringLiteral("ScriptParamDialog"));
        QVERIFY(d);
        QObject *name = findNamed(d, QStringLiteral("nameField"));
        name->setProperty("text", QStringLiteral("speed"));
        click(d, "addButton");
        QCOMPARE(FaParameterModel::instance()->getValue(QStringLiteral("speed")), QString());
        QVERIFY(FaParameterModel::instance()->varNames().contains(QStringLiteral("speed")));
        QCOMPARE(findNamed(d, QStringLiteral("addResult"))->property("text").toString(), QStringLiteral("添加变量成功"));
        click(d, "addButton");
        QCOMPARE(findNamed(d, QStringLiteral("addResult"))->property("text").toString(),
                 QStringLiteral("添加变量失败，变量名已存在"));
        FaParameterModel::instance()->setVarValue(0, QStringLiteral("12.5"));
        shot(d, QStringLiteral("script_parameters"));
        QMetaObject::invokeMethod(d, "closeWindow");
    }
};

QTEST_MAIN(TestScriptWindows)
#include "test_scriptwindows.moc"

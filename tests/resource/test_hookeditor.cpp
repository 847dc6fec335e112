// The hook editor "PLC过程编辑" as the operator meets it: opened from the
// device area behind the root password, its tree of groups and hooks folded
// and selected with the mouse, the shown hook's list edited through its
// buttons and action menus (the running menu for the job's stages up to the
// file end, the idle menu after), values typed into the list, and the file
// buttons. Windows are loaded from the program's resources over its
// published objects.
#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "plc/kplcmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kpasswordhash.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"

#include "qmlfind.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kRoot = QStringLiteral("root-secret");

// The shown hook's list and selection as "name=value,...@currentIndex"
// (entries without a value by name only).
QString state(const CustomProcess *p)
{
    if (!p)
        return QStringLiteral("<none>");
    QStringList rows;
    for (const CustomActionPtr &a : p->actionList())
        rows.append(a->hasParam ? a->name + QLatin1Char('=') + QString::number(a->param) : a->name);
    return rows.join(QLatin1Char(',')) + QLatin1Char('@') + QString::number(p->currentIndex());
}

} // namespace

class TestHookEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_main;
    QQuickWindow *m_editor = nullptr;

    KPLCManager *plc() { return KPLCManager::instance(); }
    CustomProcess *shown() { return plc()->processAt(plc()->currentIndex()); }

    QObject *dialog(const QString &name)
    {
        QVariant d;
        QMetaObject::invokeMethod(m_main.get(), "dialog", Q_RETURN_ARG(QVariant, d), Q_ARG(QVariant, name));
        return d.value<QObject *>();
    }

    // Evaluates an expression in the editor's own scope (its ids).
    QVariant js(const QString &expression)
    {
        QQmlExpression e(qmlContext(m_editor), m_editor, expression);
        const QVariant v = e.evaluate();
        if (e.hasError())
            qWarning() << e.error().toString();
        return v;
    }

    QQuickItem *item(const QString &name) { return qobject_cast<QQuickItem *>(findNamed(m_editor, name)); }

    bool press(const QString &name)
    {
        QObject *b = findNamed(m_editor, name);
        if (!b || !b->property("visible").toBool() || !b->property("enabled").toBool())
            return false;
        return QMetaObject::invokeMethod(b, "clicked");
    }

    // The centre of a delegate's child item in the window, the tree scrolled
    // to show the row first.
    QPoint at(QQuickItem *i)
    {
        return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
    }
    QQuickItem *treeRow(int row)
    {
        js(QStringLiteral("tree.positionViewAtIndex(%1, ListView.Contain)").arg(row));
        return qvariant_cast<QQuickItem *>(js(QStringLiteral("tree.itemAtIndex(%1)").arg(row)));
    }
    QQuickItem *childOf(QQuickItem *parent, const QString &name)
    {
        return qobject_cast<QQuickItem *>(findNamed(parent, name));
    }

    // The submenus and items the action menu offers now, "title:item,item"
    // joined by "|"; a disabled item ends in "(off)".
    QString menuContent()
    {
        return js(QStringLiteral(
                      "(function() { var r = []; for (var i = 0; i < actionMenu.count; ++i) {"
                      " var m = actionMenu.menuAt(i); var items = [];"
                      " for (var j = 0; j < m.count; ++j) { var it = m.itemAt(j);"
                      "  items.push(it.objectName.substring(8) + (it.enabled ? '' : '(off)')) }"
                      " r.push(m.objectName.substring(8) + ':' + items.join(',')) } return r.join('|') })()"))
            .toString();
    }
    // Chooses an item of the open action menu by its action name.
    bool choose(const QString &name)
    {
        return js(QStringLiteral(
                      "(function() { for (var i = 0; i < actionMenu.count; ++i) {"
                      " var m = actionMenu.menuAt(i);"
                      " for (var j = 0; j < m.count; ++j) { var it = m.itemAt(j);"
                      "  if (it.objectName === 'plcItem:%1' && it.enabled) { it.triggered(); return true } } }"
                      " return false })()")
                      .arg(name))
            .toBool();
    }

    // One operator step on the editor: "after NAME", "before NAME", "next",
    // "prev", "erase", "all", "step ROW" (press a list row), "value ROW TEXT"
    // (double click the value field and type), "tree ROW" (press a tree row).
    void step(const QString &op)
    {
        const QStringList w = op.split(QLatin1Char(' '));
        const QString verb = w.value(0);
        if (verb == QLatin1String("after") || verb == QLatin1String("before")) {
            QVERIFY2(press(verb == QLatin1String("after") ? QStringLiteral("addBackButton")
                                                         : QStringLiteral("addFrontButton")),
                     qPrintable(op));
            QTRY_VERIFY(js(QStringLiteral("actionMenu.visible")).toBool());
            QVERIFY2(choose(w.value(1)), qPrintable(op + QStringLiteral(" is not offered")));
            QTRY_VERIFY(!js(QStringLiteral("actionMenu.visible")).toBool());
        } else if (verb == QLatin1String("locale")) {
            QLocale::setDefault(QLocale(w.value(1)));
        } else if (verb == QLatin1String("next")) {
            QVERIFY(press(QStringLiteral("forwardButton")));
        } else if (verb == QLatin1String("prev")) {
            QVERIFY(press(QStringLiteral("backwardButton")));
        } else if (verb == QLatin1String("erase")) {
            QVERIFY(press(QStringLiteral("eraseButton")));
        } else if (verb == QLatin1String("all")) {
            QVERIFY(press(QStringLiteral("eraseAllButton")));
        } else if (verb == QLatin1String("step") || verb == QLatin1String("value")) {
            const int row = w.value(1).toInt();
            QQuickItem *r = nullptr;
            // the list view makes the row's delegate when it next lays out
            QTRY_VERIFY2(r = qvariant_cast<QQuickItem *>(js(QStringLiteral("actions.itemAtIndex(%1)").arg(row))),
                         qPrintable(op));
            if (verb == QLatin1String("step")) {
                QTest::mouseClick(m_editor, Qt::LeftButton, {}, at(childOf(r, QStringLiteral("stepName"))));
                return;
            }
            QQuickItem *field = childOf(r, QStringLiteral("stepValue"));
            QVERIFY2(field && field->isVisible(), qPrintable(op + QStringLiteral(": no value field")));
            // a single press does not open it for typing
            QTest::mouseClick(m_editor, Qt::LeftButton, {}, at(field));
            QVERIFY(field->property("readOnly").toBool());
            QTest::mouseDClick(m_editor, Qt::LeftButton, {}, at(field));
            QTRY_VERIFY(!field->property("readOnly").toBool());
            QTest::keyClick(m_editor, Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : w.value(2))
                QTest::keyClick(m_editor, c.toLatin1());
            QTest::keyClick(m_editor, Qt::Key_Return);
        } else if (verb == QLatin1String("tree")) {
            QQuickItem *r = treeRow(w.value(1).toInt());
            QVERIFY2(r, qPrintable(op));
            QTest::mouseClick(m_editor, Qt::LeftButton, {}, at(childOf(r, QStringLiteral("nodeName"))));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + op));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        KPasswordHash::setIterations(KPasswordHash::minIterations);
        KActionDispatch::setExitHandler([](int) {});
        VxFile::instance()->openDatabase();
        QVERIFY(!VxFile::instance()->openFailed());
        QVERIFY(KActionDispatch::instance()->loadSetup());
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        plc()->init(m_engine.get());
        // Actions that change nothing on the machine, under menu names.
        for (const char *name : {"开激光", "关激光", "延时", "设置切割峰值功率"})
            plc()->registerAction(QString::fromUtf8(name), [name] {
                return makeCustomAction(QString::fromUtf8(name), [](double) {}, true, 0.0);
            });
        plc()->registerAction(QStringLiteral("关闭所有输出口"), [] {
            return makeCustomAction(QStringLiteral("关闭所有输出口"), [](double) {}, false, 0.0);
        });
        KUserSetting::instance()->setPasswordText(KUserSetting::RootPassword, kRoot);

        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_main.reset(main.create());
        QVERIFY2(m_main, qPrintable(main.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(findNamed(m_main.get(), "plcProcessButton"), 20000);
    }

    void cleanupTestCase()
    {
        if (m_editor)
            m_editor->close();
        m_main.reset();
    }

    // The device area's "PLC过程" opens the editor only after the root
    // password; a wrong entry or a cancel opens nothing.
    void openedBehindRootPassword()
    {
        auto *password = qobject_cast<QQuickWindow *>(dialog(QStringLiteral("PasswordDialog")));
        m_editor = qobject_cast<QQuickWindow *>(dialog(QStringLiteral("EditCustomActionDialog")));
        QVERIFY(password && m_editor);
        QObject *button = findNamed(m_main.get(), "plcProcessButton");
        QObject *field = findNamed(password, "passwordField");
        QVERIFY(button && field);
        QCOMPARE(button->property("text").toString(), QStringLiteral("PLC过程"));

        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(password->isVisible());
        field->setProperty("text", QStringLiteral("wrong"));
        QMetaObject::invokeMethod(field, "accepted");
        QVERIFY(!m_editor->isVisible());
        QMetaObject::invokeMethod(findNamed(password, "cancelButton"), "clicked");
        QVERIFY(!password->isVisible());
        QVERIFY(!m_editor->isVisible());

        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(password->isVisible());
        field->setProperty("text", kRoot);
        QMetaObject::invokeMethod(field, "accepted");
        QVERIFY(!password->isVisible());
        QVERIFY(m_editor->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(m_editor, 10000));
    }

    // What the window shows before anything is pressed.
    void objectTree()
    {
        QVERIFY(m_editor);
        QCOMPARE(m_editor->title(), QStringLiteral("PLC过程编辑"));
        QCOMPARE(m_editor->width(), 820);
        QCOMPARE(m_editor->height(), 560);
        QCOMPARE(item("cautionText")->property("text").toString(), QStringLiteral("请谨慎修改！"));
        QCOMPARE(item("cautionText")->property("color").value<QColor>(), QColor(Qt::red));
        QCOMPARE(item("hookTitle")->property("text").toString(), QStringLiteral("预置标准切割_/直接切割"));
        QQuickItem *tree = item("plcTree");
        QVERIFY(tree);
        QCOMPARE(tree->width(), 240.0 - 2);
        QCOMPARE(tree->property("count").toInt(), 119);
        QCOMPARE(tree->property("currentIndex").toInt(), 1);
        // a group row with its arrow and name, a hook row indented without one
        QQuickItem *group = treeRow(0);
        QQuickItem *hook = treeRow(1);
        QVERIFY(group && hook);
        QVERIFY(childOf(group, QStringLiteral("arrow"))->isVisible());
        QVERIFY(!childOf(hook, QStringLiteral("arrow"))->isVisible());
        QCOMPARE(childOf(group, QStringLiteral("nodeName"))->property("text").toString(), QStringLiteral("切割流程"));
        QCOMPARE(childOf(hook, QStringLiteral("nodeName"))->property("text").toString(), QStringLiteral("切割流程进入"));
        QVERIFY(childOf(hook, QStringLiteral("nodeName"))->x() > childOf(group, QStringLiteral("nodeName"))->x());
        // the hook at the tree's selection is shown and editable
        QCOMPARE(shown()->name, QStringLiteral("切割流程进入"));
        for (const char *b : {"addBackButton", "addFrontButton", "forwardButton", "backwardButton", "eraseButton",
                              "eraseAllButton"})
            QVERIFY2(item(QString::fromLatin1(b))->isVisible(), b);
        const struct { const char *name; const char *text; } bottom[] = {
            {"importButton", "导入"}, {"exportButton", "导出"}, {"scriptButton", "高级脚本编辑"},
            {"recoverButton", "恢复默认配置"}, {"okButton", "确定"}};
        for (const auto &b : bottom) {
            QQuickItem *i = item(QString::fromLatin1(b.name));
            QVERIFY2(i && i->isVisible(), b.name);
            QCOMPARE(i->property("text").toString(), QString::fromUtf8(b.text));
            QCOMPARE(i->width(), 130.0);
        }
        // no save button: the lists reach the working file at shut-down
        QVERIFY(!item("saveButton"));
    }

    void editWithButtons_data()
    {
        QTest::addColumn<int>("treeRow");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("add after twice, then before the first")
            << 14 << QStringList{"after 延时", "after 开激光", "step 0", "before 关闭所有输出口"}
            << QStringList{"延时=0@0", "延时=0,开激光=0@1", "延时=0,开激光=0@0", "关闭所有输出口,延时=0,开激光=0@0"};
        QTest::newRow("move the selection forward and back, within the list")
            << 14 << QStringList{"after 延时", "after 开激光", "prev", "prev", "next", "next", "next"}
            << QStringList{"延时=0@0", "延时=0,开激光=0@1", "延时=0,开激光=0@0", "延时=0,开激光=0@0", "延时=0,开激光=0@1",
                           "延时=0,开激光=0@1", "延时=0,开激光=0@1"};
        QTest::newRow("erase one step and all")
            << 6 << QStringList{"after 开激光", "after 延时", "after 关激光", "erase", "step 0", "erase", "all"}
            << QStringList{"开激光=0@0", "开激光=0,延时=0@1", "开激光=0,延时=0,关激光=0@2", "开激光=0,延时=0@1",
                           "开激光=0,延时=0@0", "延时=0@0", "@0"};
        // pressing the value field selects its row
        QTest::newRow("values typed into the list")
            << 14 << QStringList{"after 延时", "after 关闭所有输出口", "value 0 500", "value 0 -2.5"}
            << QStringList{"延时=0@0", "延时=0,关闭所有输出口@1", "延时=500,关闭所有输出口@0", "延时=-2.5,关闭所有输出口@0"};
        QTest::newRow("values typed under a comma-decimal system locale")
            << 14 << QStringList{"locale ru_RU", "after 延时", "value 0 2.5", "value 0 -0.125", "locale C"}
            << QStringList{"@0", "延时=0@0", "延时=2.5@0", "延时=-0.125@0", "延时=-0.125@0"};
        QTest::newRow("a custom procedure in a job stage")
            << 18 << QStringList{"after 3号自定义过程", "after 开激光"}
            << QStringList{"3号自定义过程@0", "3号自定义过程,开激光=0@1"};
        QTest::newRow("the idle menu's delay in a custom procedure")
            << 106 << QStringList{"after 延时", "before 开激光"} << QStringList{"延时=0@0", "开激光=0,延时=0@0"};
    }

    void editWithButtons()
    {
        struct RestoreLocale
        {
            ~RestoreLocale() { QLocale::setDefault(QLocale::c()); }
        } restoreLocale;
        QFETCH(int, treeRow);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, after);
        for (const CustomProcessPtr &p : plc()->processList()) {
            p->replaceEntries({});
            p->setCurrentIndex(0);
        }
        step(QStringLiteral("tree %1").arg(treeRow));
        QCOMPARE(plc()->currentIndex(), treeRow);
        CustomProcess *hook = shown();
        QCOMPARE(item("hookTitle")->property("text").toString(), hook->parentName() + QLatin1Char('/') + hook->name);
        for (int i = 0; i < steps.size(); ++i) {
            step(steps.at(i));
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(state(hook) == after.at(i),
                     qPrintable(steps.at(i) + QStringLiteral(" gives ") + state(hook) + QStringLiteral(", expected ")
                                + after.at(i)));
            // the list view shows the same rows
            QCOMPARE(item("plcActionList")->property("count").toInt(), hook->rowCount());
        }
    }

    void menus_data()
    {
        QTest::addColumn<int>("treeRow");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("mustHave");
        QTest::addColumn<QString>("mustLack");

        const QStringList running{"激光", "焦点控制", "气体", "数字输入", "数字输出", "延时", "调用过程"};
        const QStringList idle{"激光", "气体", "数字输入", "数字输出", "延时"};
        QTest::newRow("first hook of the job") << 1 << running << "设置三级峰值功率" << "";
        QTest::newRow("file end after zero, last of the running menu") << 18 << running << "15号自定义过程" << "";
        QTest::newRow("loop end gets the idle menu") << 19 << idle << "关闭所有输出口" << "设置切割峰值功率";
        QTest::newRow("a custom procedure gets no other procedure") << 106 << idle << "等待输入口6"
                                                                    << "1号自定义过程";
        QTest::newRow("the stop command's hook") << 60 << idle << "打开6输出口" << "等待焦点动作完成（并行）";
    }

    void menus()
    {
        QFETCH(int, treeRow);
        QFETCH(QStringList, titles);
        QFETCH(QString, mustHave);
        QFETCH(QString, mustLack);
        step(QStringLiteral("tree %1").arg(treeRow));
        QCOMPARE(plc()->currentIndex(), treeRow);
        for (const char *button : {"addBackButton", "addFrontButton"}) {
            QVERIFY(press(QString::fromLatin1(button)));
            QTRY_VERIFY(js(QStringLiteral("actionMenu.visible")).toBool());
            const QString content = menuContent();
            QStringList got;
            for (const QString &section : content.split(QLatin1Char('|')))
                got.append(section.section(QLatin1Char(':'), 0, 0));
            QCOMPARE(got, titles);
            QVERIFY2(content.contains(mustHave), qPrintable(content));
            if (!mustLack.isEmpty())
                QVERIFY2(!content.contains(mustLack), qPrintable(content));
            // no item of a menu stands disabled, none is offered twice
            QVERIFY2(!content.contains(QStringLiteral("(off)")), qPrintable(content));
            QStringList all;
            for (const QString &section : content.split(QLatin1Char('|')))
                all += section.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
            QCOMPARE(all.removeDuplicates(), 0);
            // every item names an action of the catalogue, so it always adds
            for (const QString &name : qAsConst(all))
                QVERIFY2(plc()->actionCatalogue().contains(name), qPrintable(name + QStringLiteral(" is not registered")));
            js(QStringLiteral("actionMenu.close()"));
            QTRY_VERIFY(!js(QStringLiteral("actionMenu.visible")).toBool());
        }
        // the full lists of the two smallest submenus
        QVERIFY(press(QStringLiteral("addBackButton")));
        const QString content = menuContent();
        js(QStringLiteral("actionMenu.close()"));
        QVERIFY2(content.contains(QStringLiteral("数字输入:等待某个输入口,等待输入口1,等待输入口2,等待输入口3,等待输入口4,"
                                                 "等待输入口5,等待输入口6|")),
                 qPrintable(content));
        QVERIFY2(content.contains(QStringLiteral("数字输出:关闭所有输出口,打开某个输出口,打开0输出口,打开1输出口,打开2输出口,"
                                                 "打开3输出口,打开4输出口,打开5输出口,打开6输出口,关闭某个输出口,关闭0输出口,"
                                                 "关闭1输出口,关闭2输出口,关闭3输出口,关闭4输出口,关闭5输出口,关闭6输出口|")),
                 qPrintable(content));
    }

    // A group's arrow and a double click on its name fold and unfold it; a
    // group's row shows no edit buttons.
    void foldGroups()
    {
        const int group = 53; // "视觉流程", hooks 54 to 58
        QQuickItem *row = treeRow(group);
        QVERIFY(row);
        QQuickItem *arrow = childOf(row, QStringLiteral("arrow"));
        QCOMPARE(arrow->rotation(), 90.0); // pointing down: unfolded
        QTest::mouseClick(m_editor, Qt::LeftButton, {}, at(arrow));
        QTRY_COMPARE(arrow->rotation(), 0.0);
        QCOMPARE(item("plcTree")->property("currentIndex").toInt(), group);
        for (int r = 54; r <= 58; ++r) {
            QVERIFY(!plc()->processAt(r)->visible());
            QQuickItem *hidden = treeRow(r);
            QVERIFY(!hidden || (!hidden->isVisible() && hidden->height() == 0));
        }
        QQuickItem *next = treeRow(59);
        QVERIFY(next && next->isVisible() && next->height() > 0);
        // a double click on the name unfolds it again
        row = treeRow(group);
        QTest::mouseDClick(m_editor, Qt::LeftButton, {}, at(childOf(row, QStringLiteral("nodeName"))));
        QTRY_COMPARE(childOf(treeRow(group), QStringLiteral("arrow"))->rotation(), 90.0);
        for (int r = 54; r <= 58; ++r) {
            QQuickItem *shownRow = treeRow(r);
            QVERIFY(shownRow && shownRow->isVisible() && shownRow->height() > 0);
        }
        // the tree follows the manager's selection; a group shows no buttons
        plc()->setCurrentIndex(group);
        QCOMPARE(item("plcTree")->property("currentIndex").toInt(), group);
        QVERIFY(!item("addBackButton")->isVisible());
        QVERIFY(!item("eraseAllButton")->isVisible());
        QCOMPARE(item("plcActionList")->property("count").toInt(), 0);
        plc()->setCurrentIndex(1);
        QCOMPARE(item("plcTree")->property("currentIndex").toInt(), 1);
        QVERIFY(item("addBackButton")->isVisible());
    }

    // The nodes the editor reaches by row stay the tree's: a garbage
    // collection of the script engine deletes none.
    void nodesOutliveTheScripts()
    {
        QList<QPointer<CustomProcess>> nodes;
        for (const CustomProcessPtr &p : plc()->processList())
            nodes.append(p.get());
        js(QStringLiteral("(function() { for (var i = 0; i < 119; ++i) plcManager.processAt(i) })()"));
        m_engine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (int i = 0; i < nodes.size(); ++i)
            QVERIFY2(nodes.at(i), qPrintable(QStringLiteral("row %1 deleted").arg(i)));
    }

    // "导出" writes the lists to the file the operator names and "导入"
    // reads them back; a cancelled question changes nothing.
    void exportAndImport()
    {
        const QString file = m_dir.filePath(QStringLiteral("exported.plcp"));
        QString answer;
        KPLCManager::setFileQuestions([&](const QString &, const QString &) { return answer; },
                                      [&](const QString &, const QString &) { return answer; });
        step(QStringLiteral("tree 14")); // "切割前"
        step(QStringLiteral("all"));
        step(QStringLiteral("after 开激光"));
        step(QStringLiteral("after 延时"));
        step(QStringLiteral("value 1 250"));
        const QString saved = state(shown());
        QCOMPARE(saved, QStringLiteral("开激光=0,延时=250@1"));
        answer = file;
        QVERIFY(press(QStringLiteral("exportButton")));
        QVERIFY(QFileInfo::exists(file));
        step(QStringLiteral("all"));
        answer.clear(); // cancelled
        QVERIFY(press(QStringLiteral("importButton")));
        QCOMPARE(shown()->rowCount(), 0);
        answer = file;
        QVERIFY(press(QStringLiteral("importButton")));
        QCOMPARE(item("plcActionList")->property("count").toInt(), 2);
        QCOMPARE(state(shown()).section(QLatin1Char('@'), 0, 0), saved.section(QLatin1Char('@'), 0, 0));
        KPLCManager::setFileQuestions({}, {});
    }

    // "恢复默认配置" restores the factory lists in the open window; "确定"
    // closes it.
    void recoverAndClose()
    {
        step(QStringLiteral("tree 10")); // "1级停光吹气"
        QCOMPARE(shown()->name, QStringLiteral("1级停光吹气"));
        step(QStringLiteral("all"));
        QCOMPARE(item("plcActionList")->property("count").toInt(), 0);
        QVERIFY(press(QStringLiteral("recoverButton")));
        // the factory list holds two actions here
        QTRY_VERIFY(shown()->rowCount() >= 1);
        QTRY_COMPARE(item("plcActionList")->property("count").toInt(), shown()->rowCount());
        QCOMPARE(shown()->actionList().first()->name, QStringLiteral("关激光"));
        QVERIFY(press(QStringLiteral("okButton")));
        QTRY_VERIFY(!m_editor->isVisible());
    }
};

QTEST_MAIN(TestHookEditor)
#include "test_hookeditor.moc"

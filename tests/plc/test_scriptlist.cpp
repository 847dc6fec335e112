// The script list: its file (round trip, missing keys, a missing, empty or
// damaged file), the script actions it registers in the hook catalogue, the
// row slots behind the list dialog and the top-bar button grid (selection,
// showCount, hostile indices), the snake map, and the script parameters'
// model and JSON form.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "faparametermodel.h"
#include "fulldisk.h"
#include "kjavascriptmanager.h"
#include "kplcmanager.h"
#include "motion/motiontestkit.h"
#include "scripttesthelpers.h"

#include <climits>

namespace {

KJavaScriptManager *js() { return KJavaScriptManager::instance(); }
FaParameterModel *params() { return FaParameterModel::instance(); }
const QString kFile = QString::fromLatin1(KJavaScriptManager::kListFile);

void clearList()
{
    while (js()->rowCount() > 0)
        js()->erease(0);
    js()->setCurrentIndex(0);
    params()->decode(QJsonObject());
}

QJsonObject fileObject()
{
    return QJsonDocument::fromJson(scripttest::readFile(kFile)).object();
}

bool hasAction(const QString &name)
{
    return KPLCManager::instance()->actionCatalogue().contains(QStringLiteral("javaScript脚本:") + name);
}

} // namespace

class TestScriptList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        scripttest::dataFolder();
        motiontest::captureMessages();
    }

    void init()
    {
        clearList();
        QFile::remove(kFile);
        js()->save();
        QFile::remove(kFile);
        js()->load();
        motiontest::clearMessages();
    }

    // A missing file: an empty list and no parameters; the save then
    // writes an empty "array".
    void missingFile()
    {
        js()->load();
        QCOMPARE(js()->rowCount(), 0);
        QCOMPARE(params()->rowCount(), 0);
        js()->save();
        const QJsonObject o = fileObject();
        QCOMPARE(o.value("array").toArray(), QJsonArray());
        QCOMPARE(o.value("param").toObject().value("arr").toArray(), QJsonArray());
    }

    // The rows and the parameters are written, in the indented form, and
    // read back as they were; each name becomes a script action.
    void roundTrip()
    {
        js()->add(QStringLiteral("开料"), QStringLiteral("javaScript/a.js"), true);
        js()->add(QStringLiteral("b"), QStringLiteral("/elsewhere/b.js"), false);
        js()->setUsePressAndRelease(1, true);
        params()->add(QStringLiteral("speed"));
        params()->setVarValue(0, QStringLiteral("12.5"));
        params()->setVarDiscript(0, QStringLiteral("切割速度"));
        js()->save();
        QVERIFY(scripttest::readFile(kFile).contains("\n    \"array\": ["));
        const QJsonArray rows = fileObject().value("array").toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject(), (QJsonObject{{"names", "开料"}, {"paths", "javaScript/a.js"},
                                                     {"isShows", true}, {"isUsePressAndReleases", false}}));
        clearList();
        js()->load();
        QCOMPARE(js()->names(), (QStringList{"开料", "b"}));
        QCOMPARE(js()->paths(), (QStringList{"javaScript/a.js", "/elsewhere/b.js"}));
        QCOMPARE(js()->isShows(), (QList<bool>{true, false}));
        QCOMPARE(js()->isUsePressAndReleases(), (QList<bool>{false, true}));
        QCOMPARE(js()->showCount(), 1);
        QCOMPARE(js()->data(js()->index(1), KJavaScriptManager::PathRole).toString(), QStringLiteral("/elsewhere/b.js"));
        QCOMPARE(js()->data(js()->index(2), KJavaScriptManager::NameRole), QVariant());
        QCOMPARE(params()->getValue(QStringLiteral("speed")), QStringLiteral("12.5"));
        QCOMPARE(params()->getDiscript(QStringLiteral("speed")), QStringLiteral("切割速度"));
        QVERIFY(hasAction(QStringLiteral("开料")));
        QVERIFY(hasAction(QStringLiteral("b")));
        // a stored path is the operator's earlier choice: it may run
        QVERIFY(js()->isRunnablePath(QStringLiteral("/elsewhere/b.js")));
    }

    // Missing keys read as empty text and false; any JSON layout is read.
    void missingKeys()
    {
        QFile f(kFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"array":[{"names":"x"},{},{"paths":"p.js","isShows":true}]})");
        f.close();
        js()->load();
        QCOMPARE(js()->names(), (QStringList{"x", "", ""}));
        QCOMPARE(js()->paths(), (QStringList{"", "", "p.js"}));
        QCOMPARE(js()->isShows(), (QList<bool>{false, false, true}));
        QCOMPARE(js()->isUsePressAndReleases(), (QList<bool>{false, false, false}));
        QCOMPARE(params()->rowCount(), 0);
    }

    // A damaged file keeps the list as it was, is told once, and is not
    // saved over at the close; once the list is edited, the save writes.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray(R"({"array":[{"names":"x")");
        QTest::newRow("an array") << QByteArray("[1,2,3]");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
        QTest::newRow("huge junk") << QByteArray(1 << 20, '{');
    }

    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        js()->add(QStringLiteral("kept"), QStringLiteral("javaScript/k.js"), true);
        QFile f(kFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        js()->load();
        js()->load();
        QCOMPARE(js()->names(), QStringList{"kept"});
        int told = 0;
        for (const QString &w : motiontest::warnings())
            told += w.contains(QStringLiteral("脚本列表文件已损坏")) ? 1 : 0;
        QCOMPARE(told, 1);
        js()->save();
        QCOMPARE(scripttest::readFile(kFile), bytes);
        js()->setShow(0, false);
        js()->save();
        QCOMPARE(fileObject().value("array").toArray().size(), 1);
    }

    // A save that cannot be written whole (a full disk) leaves the stored
    // list as it was.
    void saveOnAFullDiskKeepsTheFile()
    {
        js()->add(QStringLiteral("stored"), QStringLiteral("javaScript/s.js"), true);
        js()->save();
        const QByteArray before = scripttest::readFile(kFile);
        QVERIFY(!before.isEmpty());
        for (int i = 0; i < 200; ++i)
            js()->add(QStringLiteral("row %1").arg(i), QStringLiteral("javaScript/row%1.js").arg(i), false);
        {
            VxFullDisk::FileSizeLimit limit(before.size() + 100);
            QVERIFY(limit.ok());
            js()->save();
        }
        QCOMPARE(scripttest::readFile(kFile), before);
    }

    void emptyFileIsAnEmptyList()
    {
        QFile f(kFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("  \n");
        f.close();
        js()->load();
        QCOMPARE(js()->rowCount(), 0);
        QVERIFY(motiontest::warnings().isEmpty());
    }

    // add() selects the new row; add with three arguments keeps row 0
    // selected and otherwise selects the new row; erasing moves the
    // selection onto the list; showCount follows the flags.
    void selectionAndShowCount()
    {
        js()->add();
        QCOMPARE(js()->currentIndex(), 0);
        js()->add();
        QCOMPARE(js()->currentIndex(), 1);
        js()->setCurrentIndex(0);
        js()->add(QStringLiteral("a"), QString(), true);
        QCOMPARE(js()->currentIndex(), 0);
        js()->setCurrentIndex(2);
        js()->add(QStringLiteral("b"), QString(), true);
        QCOMPARE(js()->currentIndex(), 3);
        QCOMPARE(js()->showCount(), 2);
        js()->setShow(0, true);
        QCOMPARE(js()->showCount(), 3);
        js()->erease(3);
        QCOMPARE(js()->currentIndex(), 2);
        QCOMPARE(js()->showCount(), 2);
        js()->erease(0);
        js()->erease(0);
        js()->erease(0);
        QCOMPARE(js()->rowCount(), 0);
        QCOMPARE(js()->currentIndex(), 0);
        QCOMPARE(js()->showCount(), 0);
    }

    // Indices outside the rows change nothing.
    void hostileIndices()
    {
        js()->add(QStringLiteral("only"), QStringLiteral("p"), false);
        for (int bad : {-1, 1, INT_MAX, INT_MIN}) {
            js()->setName(bad, QStringLiteral("x"));
            js()->setPath(bad, QStringLiteral("x"));
            js()->setShow(bad, true);
            js()->setUsePressAndRelease(bad, true);
            js()->erease(bad);
        }
        QCOMPARE(js()->names(), QStringList{"only"});
        QCOMPARE(js()->paths(), QStringList{"p"});
        QCOMPARE(js()->isShows(), QList<bool>{false});
        QCOMPARE(js()->isUsePressAndReleases(), QList<bool>{false});
        QVERIFY(!js()->editJsTextByJsEditor(5));
        js()->editJsText(-1);
        QCOMPARE(motiontest::infos().count(QStringLiteral("脚本打开失败（无此编号）")), 2);
    }

    // Typing a name registers each text; the action runs the script as a
    // blocking run, takes no value and bears the key as its name.
    void renameRegistersEachName()
    {
        js()->add();
        js()->setName(0, QStringLiteral("q"));
        js()->setName(0, QStringLiteral("qw"));
        QVERIFY(hasAction(QStringLiteral("q")));
        QVERIFY(hasAction(QStringLiteral("qw")));
        const CustomActionPtr a = KPLCManager::instance()->makeAction(QStringLiteral("javaScript脚本:qw"));
        QVERIFY(a);
        QCOMPARE(a->name, QStringLiteral("javaScript脚本:qw"));
        QVERIFY(!a->hasParam);
        QCOMPARE(a->param, 0.0);
        // the earlier name is no row any more: its action tells so
        motiontest::clearMessages();
        KPLCManager::instance()->makeAction(QStringLiteral("javaScript脚本:q"))->callback(0);
        QVERIFY(motiontest::infos().contains(QStringLiteral("脚本 q执行失败（无此脚本名）")));
    }

    void snakeMap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("map");
        QTest::newRow("three numbers") << "[1,2,3]" << QList<int>{1, 2, 3};
        QTest::newRow("not whole numbers") << R"([1.5,"a",null,true,[],7])" << QList<int>{0, 0, 0, 0, 0, 7};
        QTest::newRow("out of the integer range") << "[1e300,-1e300,2147483648]" << QList<int>{0, 0, 0};
        QTest::newRow("an object") << "{}" << QList<int>{};
        QTest::newRow("empty text") << "" << QList<int>{};
        QTest::newRow("junk") << "[1,2" << QList<int>{};
    }

    void snakeMap()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, map);
        js()->setSnakeMap(text);
        QCOMPARE(js()->snackMap(), map);
    }

    void snakeMapStartsWithABorder()
    {
        KJavaScriptManager fresh;
        const QList<int> m = fresh.snackMap();
        QCOMPARE(m.size(), 144);
        QCOMPARE(std::count(m.begin(), m.end(), 1), 44L);
        QCOMPARE(m.at(13), 0);
        QCOMPARE(m.at(12), 1);
    }

    // ---- script parameters ----

    void parameterAddTwice()
    {
        FaParameterModel m;
        QVERIFY(m.add(QStringLiteral("a")));
        QCOMPARE(m.currentIndex(), 0);
        QVERIFY(m.add(QStringLiteral("b")));
        QCOMPARE(m.currentIndex(), 1);
        QVERIFY(!m.add(QStringLiteral("a")));
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.currentIndex(), 1);
        QVERIFY(m.add(QString())); // any text, the empty one included
        QVERIFY(!m.add(QString()));
    }

    void parameterRemove_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("selected");
        QTest::newRow("last of three") << 3 << 2 << true << 1;
        QTest::newRow("middle of three") << 3 << 1 << true << 1;
        QTest::newRow("the only row") << 1 << 0 << true << -1;
        QTest::newRow("outside") << 2 << 2 << false << 1;
        QTest::newRow("negative") << 2 << -1 << false << 1;
        QTest::newRow("huge") << 2 << INT_MAX << false << 1;
    }

    void parameterRemove()
    {
        QFETCH(int, rows);
        QFETCH(int, index);
        QFETCH(bool, removed);
        QFETCH(int, selected);
        FaParameterModel m;
        for (int i = 0; i < rows; ++i)
            m.add(QString::number(i));
        QCOMPARE(m.remove(index), removed);
        QCOMPARE(m.rowCount(), removed ? rows - 1 : rows);
        QCOMPARE(m.currentIndex(), selected);
        if (removed) {
            QVERIFY(m.getValue(QString::number(index)).isNull());
            QVERIFY(m.add(QString::number(index)));
        }
    }

    void parameterJson()
    {
        FaParameterModel m;
        m.add(QStringLiteral("速度"));
        m.setVarValue(0, QStringLiteral("12.50"));
        m.setVarDiscript(0, QStringLiteral("d"));
        m.add(QStringLiteral("n"));
        const QJsonObject o = m.encode();
        QCOMPARE(o.value("arr").toArray().at(0).toObject(),
                 (QJsonObject{{"varName", "速度"}, {"varValue", "12.50"}, {"varDiscript", "d"}}));
        FaParameterModel back;
        back.setCurrentIndex(7);
        back.decode(o);
        QCOMPARE(back.varNames(), (QStringList{"速度", "n"}));
        QCOMPARE(back.varValues(), (QStringList{"12.50", ""}));
        QCOMPARE(back.currentIndex(), 7);
        QVERIFY(!back.add(QStringLiteral("n")));
        // missing keys, a missing array, rows that are not objects
        back.decode(QJsonObject{{"arr", QJsonArray{QJsonObject{{"varName", "x"}}, 5, QJsonValue()}}});
        QCOMPARE(back.varNames(), (QStringList{"x", "", ""}));
        QCOMPARE(back.varValues(), (QStringList{"", "", ""}));
        back.decode(QJsonObject{{"other", 1}});
        QCOMPARE(back.rowCount(), 0);
        QCOMPARE(back.getValue(QStringLiteral("x")), QString());
    }

    void parameterHostileIndices()
    {
        FaParameterModel m;
        m.add(QStringLiteral("a"));
        for (int bad : {-1, 1, INT_MAX, INT_MIN}) {
            m.setVarValue(bad, QStringLiteral("v"));
            m.setVarDiscript(bad, QStringLiteral("v"));
            QCOMPARE(m.getVarValue(bad), QString());
            QCOMPARE(m.getVarDiscript(bad), QString());
            QCOMPARE(m.data(m.index(bad), FaParameterModel::VarNameRole), QVariant());
        }
        QCOMPARE(m.varValues(), QStringList{""});
        QSignalSpy values(&m, &FaParameterModel::varValuesChanged);
        m.setVarValue(0, QString());
        QCOMPARE(values.count(), 0);
        m.setVarValue(0, QStringLiteral("1"));
        QCOMPARE(values.count(), 1);
        // lists of another length than the rows are refused
        m.setVarValues({"1", "2"});
        QCOMPARE(m.varValues(), QStringList{"1"});
    }
};

QTEST_MAIN(TestScriptList)
#include "test_scriptlist.moc"

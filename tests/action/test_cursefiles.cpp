// The curve files of the dispatcher: all layers in one file read at start
// and written at shut-down, one layer in a file the operator chooses; broken
// and hostile files change nothing.

#include "actiontesthelpers.h"
#include "process/kcursemanager.h"
#include "settings/kmessageservice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace ActionTest;

namespace {

// Marks curves in the shared KCurseManager, lets the dispatcher behind act() write or read a file,
// and compares what the manager then holds. A curve is addressed by a layer from 0 to 19 and a
// flag that picks one of two. Manager, message service and file path are shared state, so init()
// resets them before each test and data row. File dialogs are replaced by functions that answer
// m_chosen, which a test sets before the call.
KCurseManager *curves() { return KCurseManager::instance(); }

// The heights all follow from y, so a curve can be recognised after a round trip: marked(0.9) has
// 0.9, 0.45 and 0.3.
CurseInfo marked(double y)
{
    CurseInfo c;
    c.showType = 1;
    c.points = {QPointF(0.1, y), QPointF(0.5, y / 2), QPointF(0.9, y / 3)};
    return c;
}

// Tests also call this between saving and loading, so that a curve found afterwards can only come
// from the file.
void resetCurves()
{
    for (int layer = 0; layer < 20; ++layer) {
        curves()->curseData(layer, true) = CurseInfo();
        curves()->curseData(layer, false) = CurseInfo();
    }
}

// A short write counts as failure too. The file is closed when f goes out of scope, so the caller
// can load it at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file that cannot be opened looks like an empty one; fromJson() then gives a null document and
// the callers' isArray() or isObject() check fails.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCurseFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_chosen; // what the scripted file dialogs answer

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        prepareTestView();
        KActionDispatch::FileDialogs d;
        // Another filter text gets an empty path, just like a cancelled dialog. m_chosen is read
        // when the dialog is asked for, so a test can change it between calls.
        d.open = [this](const QString &, const QString &, const QString &filter) {
            return filter == QStringLiteral("Varnex CursePoints (*.vcp);") ? m_chosen : QString();
        };
        d.save = [this](const QString &, const QString &, const QString &filter, QString *) {
            return filter == QStringLiteral("Varnex CursePoints (*.vcp);") ? m_chosen : QString();
        };
        KActionDispatch::setFileDialogs(d);
    }

    void init()
    {
        resetCurves();
        KMessageService::setScripted({});
        // The data folder is not made here: the first save has to create it.
        KActionDispatch::setAllLayerCurseFile(m_dir.filePath(QStringLiteral("data/cursePoints.vcps")));
        QFile::remove(KActionDispatch::allLayerCurseFile());
    }

    void cleanupTestCase() { KActionDispatch::setAllLayerCurseFile(QString()); }

    // A fresh installation has no file: the start keeps the defaults and the
    // shut-down creates it (and its folder); the next start reads it back.
    void allLayersRoundTrip()
    {
        const QString path = KActionDispatch::allLayerCurseFile();
        act()->loadAllLayerCurse();
        QCOMPARE(curves()->curse(3, true), CurseInfo());
        curves()->curseData(3, true) = marked(0.7);
        // Layer 19 is the last valid one, and the other flag is used here to show that both curves
        // of a layer are stored.
        curves()->curseData(19, false) = marked(0.4);
        act()->saveAllLayerCurse();
        const QJsonDocument stored = QJsonDocument::fromJson(readFile(path));
        QVERIFY(stored.isArray());
        // Every layer gets a record, although only two were changed.
        QCOMPARE(stored.array().size(), 20);

        resetCurves();
        act()->loadAllLayerCurse();
        QCOMPARE(curves()->curse(3, true), marked(0.7));
        QCOMPARE(curves()->curse(19, false), marked(0.4));
        // The unmarked curve of layer 3 must not pick up the values of its partner.
        QCOMPARE(curves()->curse(3, false), CurseInfo());
    }

    // Broken or foreign all-layer files leave the curves as they are.
    void allLayersBrokenFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("{[}");
        QTest::newRow("an object") << QByteArray("{\"freqVelocity\": {}}");
        QTest::newRow("a number") << QByteArray("42");
        QTest::newRow("records of the wrong type") << QByteArray("[1, \"a\", null, [], true]");
        QTest::newRow("curve with NaN-like values") << QByteArray(
            "[{\"freqVelocity\": {\"vs\": [null, 1e999], \"fs\": [\"x\"]}, \"powerVelocity\": 7}]");
        // Builds 100001 empty records; the last is added without a comma to keep the JSON valid.
        QByteArray huge = "[";
        for (int i = 0; i < 100000; ++i)
            huge += "{},";
        huge += "{}]";
        QTest::newRow("far more than 20 records") << huge;
        QTest::newRow("larger than any curve file") << QByteArray(17 * 1024 * 1024, ' ');
    }
    void allLayersBrokenFile()
    {
        QFETCH(QByteArray, content);
        // A marked curve tells "left alone" from "reset to defaults", which would look the same on
        // an empty one.
        curves()->curseData(2, false) = marked(0.6);
        const QString path = KActionDispatch::allLayerCurseFile();
        // writeFile() does not create folders, and this test may run before anything was saved.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(writeFile(path, content));
        act()->loadAllLayerCurse();
        QCOMPARE(curves()->curse(2, false), marked(0.6));
        for (int layer = 0; layer < 20; ++layer)
            if (layer != 2)
                QCOMPARE(curves()->curse(layer, false), CurseInfo());
    }

    // One layer saved and loaded into another copies both of its curves; a
    // cancelled dialog or a layer that does not exist does nothing.
    void oneLayerCopiesBothCurves()
    {
        const QString file = m_dir.filePath(QStringLiteral("layer2.vcp"));
        curves()->curseData(2, true) = marked(0.9);
        curves()->curseData(2, false) = marked(0.3);
        m_chosen = file;
        act()->saveOneLayerCurse(2);
        const QJsonDocument stored = QJsonDocument::fromJson(readFile(file));
        QVERIFY(stored.isObject());
        QVERIFY(stored.object().contains(QStringLiteral("freqVelocity")));
        QVERIFY(stored.object().contains(QStringLiteral("powerVelocity")));

        act()->loadOneLayerCurse(5);
        QCOMPARE(curves()->curse(5, true), marked(0.9));
        QCOMPARE(curves()->curse(5, false), marked(0.3));
        QVERIFY(KMessageService::asked().isEmpty());

        // With no path the load must stop early; the mark on layer 6 would reveal an overwrite.
        m_chosen.clear();
        curves()->curseData(6, true) = marked(0.2);
        act()->loadOneLayerCurse(6);
        QCOMPARE(curves()->curse(6, true), marked(0.2));

        m_chosen = m_dir.filePath(QStringLiteral("outside.vcp"));
        // -1 and 20 lie just outside the valid range; the two extremes would expose index
        // arithmetic that overflows. The file name is new, so its mere existence afterwards would
        // prove a write.
        for (int layer : {-1, 20, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
            act()->saveOneLayerCurse(layer);
            act()->loadOneLayerCurse(layer);
        }
        QVERIFY(!QFile::exists(m_chosen));
        QVERIFY(KMessageService::asked().isEmpty());
    }

    // A one-layer file that is not one: the warning box, and no change.
    void oneLayerBrokenFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        // Content is empty in this row and the next; only the exists flag separates a missing file
        // from an empty one.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("not json") << QByteArray("freqVelocity") << true;
        QTest::newRow("an array") << QByteArray("[{}]") << true;
    }
    void oneLayerBrokenFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        m_chosen = m_dir.filePath(QStringLiteral("broken.vcp"));
        // The rows share one file name, so a file left by an earlier row has to go first.
        QFile::remove(m_chosen);
        if (exists)
            QVERIFY(writeFile(m_chosen, content));
        curves()->curseData(4, true) = marked(0.5);
        act()->loadOneLayerCurse(4);
        QCOMPARE(curves()->curse(4, true), marked(0.5));
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, KMessageService::Warning);
        // The match is exact, including the trailing space.
        QCOMPARE(asked.first().text, QStringLiteral("格式错误,解析失败 "));
    }

    // The start reads the file and the shut-down writes it (here without a
    // settings database: its refusal to start is caught, not carried out).
    void startAndShutDown()
    {
        int exitCode = 0;
        // The handler holds a reference to the local exitCode, so it is replaced at the end,
        // before that variable goes away.
        KActionDispatch::setExitHandler([&exitCode](int code) { exitCode = code; });
        curves()->curseData(7, true) = marked(0.8);
        // Shut-down comes first here because it writes the file that init() then reads.
        act()->deInit();
        QVERIFY(QFile::exists(KActionDispatch::allLayerCurseFile()));
        resetCurves();
        act()->init();
        QCOMPARE(curves()->curse(7, true), marked(0.8));
        KActionDispatch::setExitHandler({});
    }
};

QTEST_MAIN(TestCurseFiles)
#include "test_cursefiles.moc"

// A drawing named on the command line is opened at start through the
// document's file-type routing: the run log tells "打开文件" with its path
// (in English and Russian "Open file " and the path).

#include "vxsandbox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

// Runs the real program in a sandbox folder with a drawing's path as its argument and judges it by
// its exit, its log and its message boxes. Every test stores the settings and puts the drawing in
// place before the run, because the program acts on both at start. The rows come from the slot of
// the same name ending in _data, so its column names and types must agree with the QFETCH lines.
// The helpers build small DXF texts in memory where a test needs exact control over the content.
class TestOpenDrawing : public QObject
{
    Q_OBJECT

private slots:
    void drawingOpensAtStart_data();
    void drawingOpensAtStart();
    void hostileDrawingAtStart_data();
    void hostileDrawingAtStart();
    void drawingUnitsAtStart_data();
    void drawingUnitsAtStart();
};

namespace {

// Puts the group code on one line and its value on the next, so {0, "LINE"} becomes "0\nLINE\n"
// and an empty list gives an empty text. Values go in as they stand: a line break inside one would
// shift every pair after it.
QByteArray groups(const QList<QPair<int, QByteArray>> &pairs)
{
    QByteArray out;
    for (const auto &p : pairs)
        out += QByteArray::number(p.first) + '\n' + p.second + '\n';
    return out;
}

// Nine levels of ten references each to a block that imports nothing.
QByteArray fanOut()
{
    QList<QPair<int, QByteArray>> p{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "L0"}, {70, "0"},
                                    {10, "0"}, {20, "0"}, {0, "ENDBLK"}};
    // The file holds only 91 references, yet following them all reaches L0 a thousand million
    // times: L1 names L0 ten times, L2 names L1 ten times, and so on to L9. As L0 is empty, a
    // limit on the entities produced would never be reached.
    for (int level = 1; level <= 9; ++level) {
        p += {{0, "BLOCK"}, {8, "0"}, {2, "L" + QByteArray::number(level)}, {70, "0"}, {10, "0"}, {20, "0"}};
        for (int i = 0; i < 10; ++i)
            p += {{0, "INSERT"}, {8, "0"}, {2, "L" + QByteArray::number(level - 1)}, {10, QByteArray::number(i)}, {20, "0"}};
        p += {{0, "ENDBLK"}};
    }
    // This one reference to L9 sets the expansion going; without it the blocks would be defined
    // but placed nowhere.
    p += {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "0"}, {2, "L9"}, {10, "0"}, {20, "0"},
          {0, "ENDSEC"}, {0, "EOF"}};
    return groups(p);
}

} // namespace

void TestOpenDrawing::hostileDrawingAtStart_data()
{
    QTest::addColumn<bool>("quickReading");
    QTest::addColumn<QByteArray>("content");
    const QByteArray whole = groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"},
                                     {11, "100"}, {21, "50"}, {0, "ENDSEC"}, {0, "EOF"}});
    // Both settings of isQuickReadFile get the same two contents, so neither way of reading can
    // pass on the strength of the other.
    for (bool quick : {false, true}) {
        const QString path = quick ? QStringLiteral("quick: ") : QStringLiteral("normal: ");
        QTest::newRow(qPrintable(path + "fan-out of references")) << quick << fanOut();
        // The last eight bytes are "C\n0\nEOF\n", so the text ends in "0\nENDSE". The LINE before
        // it is complete, which makes this a drawing that could be opened half.
        QTest::newRow(qPrintable(path + "cut short")) << quick << whole.left(whole.size() - 8);
    }
}

void TestOpenDrawing::hostileDrawingAtStart()
{
    // A drawing that would freeze the program or open half is refused at
    // start with the failure told, and the program goes on: the run takes
    // no longer than with a good drawing plus the two seconds allowed.
    QFETCH(bool, quickReading);
    QFETCH(QByteArray, content);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = VarnexSandbox::quietSettings();
    settings.insert(QStringLiteral("isQuickReadFile"), quickReading);
    QVERIFY(box.writeSettings(settings));
    const QString good = QDir(box.root()).filePath(QStringLiteral("good.dxf"));
    const QString bad = QDir(box.root()).filePath(QStringLiteral("bad.dxf"));
    QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../document/fixtures/entities_r12.dxf")), good));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();

    QElapsedTimer timer;
    timer.start();
    // The good drawing runs first, in the same box with the same settings, to measure what a plain
    // start costs on this machine. A fixed limit would depend on the machine's speed.
    ChildResult r = box.run({good}, 300);
    const qint64 withGood = timer.elapsed();
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));

    timer.restart();
    r = box.run({bad}, 300);
    const qint64 withBad = timer.elapsed();
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));
    // If the good run took 4000 ms, the bad one must end in less than 6000 ms.
    QVERIFY2(withBad < withGood + 2000, qPrintable(QStringLiteral("%1 ms against %2 ms").arg(withBad).arg(withGood)));
    const QStringList log = box.logMessages();
    // The list is searched for an entry equal to this text, while the message boxes below are
    // joined first, so there the words may stand inside a longer line.
    QVERIFY2(log.contains(QStringLiteral("打开文件失败")), qPrintable(log.join('|')));
    QVERIFY2(box.messages().join('|').contains(QStringLiteral("打开文件失败")), qPrintable(box.messages().join('|')));
}

void TestOpenDrawing::drawingOpensAtStart_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("language"); // 0 Chinese, 1 English, 2 Russian
    QTest::addColumn<QString>("told");  // what the log says before the path
    QTest::newRow("dxf") << "blocks.dxf" << "drawing.dxf" << true << 0 << "打开文件";
    QTest::newRow("dxf in capitals") << "entities_r12.dxf" << "PLAN.DXF" << true << 0 << "打开文件";
    // The content is the same DXF text as in the first row and only the suffix differs. The
    // attempt must still be logged, and then fail.
    QTest::newRow("dwg") << "blocks.dxf" << "drawing.dwg" << false << 0 << "打开文件";
    // the translated line keeps a space before the path
    QTest::newRow("dxf, English") << "blocks.dxf" << "drawing.dxf" << true << 1 << "Open file ";
    QTest::newRow("dxf, Russian") << "blocks.dxf" << "drawing.dxf" << true << 2 << "Open file ";
}

void TestOpenDrawing::drawingOpensAtStart()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(int, language);
    QFETCH(QString, told);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = VarnexSandbox::quietSettings();
    settings.insert(QStringLiteral("languageType"), language);
    QVERIFY(box.writeSettings(settings));
    // The copy takes the row's name and not the fixture's, which lets one fixture be tried under
    // several suffixes.
    const QString drawing = QDir(box.root()).filePath(name);
    QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../document/fixtures/") + fixture), drawing));
    const ChildResult r = box.run({drawing}, 300);
    // A refused drawing is no failed start: the dwg row needs exit code 0 as well.
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));
    const QStringList log = box.logMessages();
    QVERIFY2(log.contains(told + drawing), qPrintable(log.join('|')));
    // The failure line is looked for by its Chinese wording, so only the Chinese rows compare it.
    // It must be missing when opens is true and present when it is false.
    if (language == 0)
        QCOMPARE(log.contains(QStringLiteral("打开文件失败")), !opens);
}

void TestOpenDrawing::drawingUnitsAtStart_data()
{
    QTest::addColumn<bool>("quickReading");
    QTest::addColumn<QByteArray>("units");
    QTest::addColumn<QString>("note"); // empty: none in the log
    QTest::newRow("normal: inches") << false << QByteArray("1") << "图纸单位为英寸，已按 25.4 倍换算为毫米";
    QTest::newRow("quick: inches") << true << QByteArray("1") << "图纸单位为英寸，已按 25.4 倍换算为毫米";
    QTest::newRow("quick: metres") << true << QByteArray("6") << "图纸单位为米，已按 1000 倍换算为毫米";
    QTest::newRow("normal: millimetres") << false << QByteArray("4") << "";
}

void TestOpenDrawing::drawingUnitsAtStart()
{
    // A drawing that declares its unit, opened by the program: the run log
    // tells the scale it was brought to millimetres with.
    QFETCH(bool, quickReading);
    QFETCH(QByteArray, units);
    QFETCH(QString, note);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QJsonObject settings = VarnexSandbox::quietSettings();
    settings.insert(QStringLiteral("isQuickReadFile"), quickReading);
    QVERIFY(box.writeSettings(settings));
    const QString drawing = QDir(box.root()).filePath(QStringLiteral("plate.dxf"));
    // Group 9 names the header variable and the 70 after it carries its value, so the two must
    // stay next to each other.
    const QByteArray content = groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, units}, {0, "ENDSEC"},
                                       {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"},
                                       {11, "10"}, {21, "5"}, {0, "ENDSEC"}, {0, "EOF"}});
    QFile file(drawing);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    const ChildResult r = box.run({drawing}, 300);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));
    const QStringList log = box.logMessages();
    QVERIFY2(log.contains(QStringLiteral("打开文件") + drawing), qPrintable(log.join('|')));
    QVERIFY(!log.contains(QStringLiteral("打开文件失败")));
    // Without a note, the search is for the stem shared by the unit notes, which catches a line
    // with any factor. With a note, the whole line must match.
    if (note.isEmpty())
        QVERIFY2(log.filter(QStringLiteral("图纸单位")).isEmpty(), qPrintable(log.join('|')));
    else
        QVERIFY2(log.contains(note), qPrintable(log.join('|')));
}

// The test process needs no window of its own, as the program runs as a separate process.
QTEST_GUILESS_MAIN(TestOpenDrawing)
#include "test_opendrawing.moc"

// Opening a drawing by file type and saving it by file name: the DXF and
// job-file routing, encoding detection, the complete and the bare DXF export
// with a re-import of what was written, and failures that keep old files.

#include "document/kdocument.h"
#include "document/kdxfexport.h"
#include "entity/kentitygroup.h"
#include "dxftestsupport.h"

#include "entity/kentities.h"
#include "log/kstatictables.h"
#include "settings/kusersetting.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cmath>
#include <fstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The list lives as a function-local static because the message handler is a plain function with
// no object to reach. collect() appends to it and init() empties it before each test row.
QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // The level becomes the first word of the stored line, so a test checks severity and wording
    // in one comparison, as in "warning 打开文件失败". Critical messages come out as "other".
    const char *level = type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning" : type == QtDebugMsg ? "debug" : "other";
    logLines().append(QString::fromLatin1(level) + QLatin1Char(' ') + text);
}

// A short write counts as failure, so a test does not go on with a truncated input file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// against content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returning the handle lets a call sit inside a list initialiser. The entity itself is changed,
// not a copy of it.
KEntityHandle onLayer(KEntityHandle e, int layer)
{
    e->setLayer(layer, true);
    return e;
}

// What dxflib reads back from an exported file, kept raw.
struct Reader : DL_CreationAdapter
{
    QList<DL_LayerData> layers;
    // Runs parallel to layers. dxflib delivers a layer's colour through the current attributes
    // rather than in DL_LayerData. By DXF convention a negative value means the layer is switched
    // off.
    QList<int> layerColours;
    QStringList entityLayers;
    QList<int> entityColours;
    QList<DL_ArcData> arcs;
    void addLayer(const DL_LayerData &d) override
    {
        layers.append(d);
        layerColours.append(attributes.getColor());
    }
    // Not a dxflib callback: the entity callbacks below call it to note the layer and colour in
    // force at that moment. A polyline adds one entry however many vertices it has, because the
    // vertex callback is not overridden.
    void entity()
    {
        entityLayers.append(QString::fromStdString(attributes.getLayer()));
        entityColours.append(attributes.getColor());
    }
    void addLine(const DL_LineData &) override { entity(); }
    void addArc(const DL_ArcData &d) override
    {
        arcs.append(d);
        entity();
    }
    void addCircle(const DL_CircleData &) override { entity(); }
    void addPoint(const DL_PointData &) override { entity(); }
    void addEllipse(const DL_EllipseData &) override { entity(); }
    void addPolyline(const DL_PolylineData &) override { entity(); }
};

// (dxflib's adapters own a raw pointer: never copied)
void readBack(const QString &path, Reader *reader)
{
    // The result of in() is dropped. A file that cannot be read leaves the reader's lists empty,
    // which the size checks in exportForms() then catch.
    DL_Dxf().in(path.toStdString(), reader);
}

} // namespace

// Qt Test runs each private slot as a test, once per row of its _data partner, with init() before
// and cleanup() after every run. Many tests work on document 0, the settings object and the static
// layer tables, which outlive a single test, so whatever a test changes there must be put back or
// set anew by the next one.
class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openByExtension_data();
    void openByExtension();
    void layerNamesAcrossOpens();
    void layerNamesInTheFilesCodePage();
    void openRefusesHugeFile();
    void detectCodec_data();
    void detectCodec();

    void exportThenImport();
    void exportForms();
    void exportFlattensGroups();
    void saveRouting_data();
    void saveRouting();
    void saveFailureKeepsTheOldFile_data();
    void saveFailureKeepsTheOldFile();
    void exportRefusesBadArguments();

private:
    // Shared by the tests of the whole run, so a name written by one test is still there for the
    // next unless it is removed. Tests that list a folder's content make their own directory
    // instead.
    QTemporaryDir m_dir;
    // Builds new entities on every call, so one set can be handed to a document and altered while
    // another serves as an untouched reference.
    KEntityList sampleEntities() const;
};

void TestDocumentFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The same angle as the kPi / 4 given to the circle in sampleEntities(). A DXF circle stores
    // only centre and radius, so its start point cannot come from the file.
    KUserSetting::instance()->setStartPointAngle(45.0);
    // The spline check in exportThenImport() relies on this 0.05 as its largest allowed distance;
    // change both together.
    KUserSetting::instance()->setSplineToPolylineTol(0.05);
    // Replaces Qt Test's own handler, so Qt messages no longer appear in the test output. That is
    // why the log checks print the joined lines when they fail.
    qInstallMessageHandler(collect);
}

void TestDocumentFile::init()
{
    // Without this a message from an earlier row could satisfy or break a check in the current
    // one.
    logLines().clear();
}

// Also runs after a failed check, so a test that stops halfway cannot leave entities, layer names
// or the flags set in exportForms() to the next one.
void TestDocumentFile::cleanup()
{
    KDocument::document(0)->clear(false);
    // The name table is emptied separately because a silent open continues its numbering, as
    // layerNamesAcrossOpens() shows.
    KDocument::document(0)->layerNames.clear();
    for (int i = 0; i < VxStatic::layerCount; ++i) {
        VxStatic::layerVisible[i] = true;
        VxStatic::layerFrozen[i] = false;
    }
}

void TestDocumentFile::openByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    // The same valid bytes are used under several names, so in those rows only the extension can
    // decide the outcome.
    const QByteArray blocks = DxfTest::fixtureBytes(QStringLiteral("blocks.dxf"));
    QTest::newRow("capital extension") << "drawing.DXF" << blocks << true << 11;
    QTest::newRow("mixed case") << "drawing.Dxf" << blocks << true << 11;
    QTest::newRow("gbk layer names") << "gbk.dxf" << DxfTest::fixtureBytes(QStringLiteral("layers_gbk.dxf")) << true << 2;
    QTest::newRow("dwg") << "drawing.dwg" << blocks << false << 0;
    QTest::newRow("other extension") << "drawing.txt" << blocks << false << 0;
    QTest::newRow("no extension") << "drawing" << blocks << false << 0;
    QTest::newRow("text named dxf") << "letter.dxf" << QByteArray("hello\nworld\n") << false << 0;
    QTest::newRow("empty dxf") << "empty.dxf" << QByteArray() << false << 0;
    QTest::newRow("missing file") << "missing.dxf" << QByteArray() << false << 0;
    // A file cut short opens as nothing, not as the part before the cut.
    QTest::newRow("cut inside a section") << "cut.dxf" << blocks.left(blocks.size() * 2 / 3) << false << 0;
    // Everything up to the final mark is still present here, yet the file must be refused.
    // Completeness is judged by the mark, not by whether entities were found.
    QTest::newRow("cut before the end-of-file mark")
        << "noeof.dxf" << blocks.left(blocks.lastIndexOf("EOF")) << false << 0;
    // The extension chooses the reader: valid DXF content does not rescue a file named as a job
    // file.
    QTest::newRow("job file that is not one") << "fake.vxc" << blocks << false << 0;
}

// One line is placed in the document first, so success and failure can be told apart by count: a
// good open replaces it with the row's entities, a failed one leaves exactly that 1.
void TestDocumentFile::openByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(int, count);
    const QString path = m_dir.filePath(name);
    // The missing-file row must leave the path absent, since writing its empty content would turn
    // it into the empty-file case.
    if (name != QLatin1String("missing.dxf"))
        QVERIFY(writeFile(path, content));
    KDocument *document = KDocument::document(0);
    document->addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), false); // replaced by a successful open
    // Raised by hand so that both outcomes show: a successful open lowers the flag, a failed one
    // must leave the unsaved-changes state as it was.
    KUserSetting::instance()->setIsChangeEntitys(true);
    QCOMPARE(document->open(path, false, false), ok);
    QCOMPARE(document->entityCount(), ok ? count : 1); // a failed open keeps the drawing
    QCOMPARE(KUserSetting::instance()->isChangeEntitys(), !ok);
    // The start line is expected on failures too, so it has to be logged before the outcome is
    // known.
    QVERIFY2(logLines().contains(QStringLiteral("info 打开文件") + path), qPrintable(logLines().join('\n')));
    QCOMPARE(logLines().contains(QStringLiteral("warning 打开文件失败")), !ok);
    if (ok) {
        // The ordered list leaves out layer 0, so equal sizes also prove that no imported entity
        // ended up there.
        const KEntityList ordered = document->orderedEntities();
        QCOMPARE(ordered.size(), count);
    }
    // A silent open logs no start line.
    logLines().clear();
    // Only the log matters in this second pass, so the result is ignored. The first flag is what
    // makes the open silent.
    document->open(path, true, false);
    QVERIFY(!logLines().contains(QStringLiteral("info 打开文件") + path));
    QFile::remove(path);
}

void TestDocumentFile::layerNamesAcrossOpens()
{
    const QString path = m_dir.filePath(QStringLiteral("layers.dxf"));
    QVERIFY(writeFile(path, DxfTest::fixtureBytes(QStringLiteral("entities_r12.dxf"))));
    KDocument *document = KDocument::document(0);
    // Uses entities() and sorts by hand because orderedEntities() would drop layer 0, which the
    // overflow check below has to count.
    auto layersOf = [document] {
        KEntityList all = document->entities(); // layer 0 included
        std::sort(all.begin(), all.end(), [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
        QList<int> layers;
        for (const KEntityHandle &e : all)
            layers.append(e->layer());
        return layers;
    };
    QVERIFY(document->open(path, false, false));
    const QList<int> first = layersOf();
    // Layers are numbered from 1 in the order their names first appear, so eight entities on five
    // names give 1 to 5, with repeats for shared names.
    QCOMPARE(first, (QList<int>{1, 1, 2, 2, 3, 4, 5, 5}));
    QVERIFY(document->open(path, false, false));
    QCOMPARE(layersOf(), first); // the name table restarts with every normal open
    // Silent opens into the same document continue the numbering.
    const QString other = m_dir.filePath(QStringLiteral("other.dxf"));
    QVERIFY(writeFile(other, DxfTest::fixtureBytes(QStringLiteral("layers25.dxf"))));
    // The silent flag keeps the name table, so the five names of the first file still hold layers
    // 1 to 5 when this file is read.
    QVERIFY(document->open(other, true, false));
    QList<int> layers = layersOf();
    // Layers stop at 19 and 5 are taken, leaving 14 for the 25 new names. The other 11 fall back
    // to layer 0.
    QCOMPARE(layers.count(0), 25 - (19 - 5));
    // Starting at 6 shows two things: the numbering went on after 5, and the first drawing's
    // entities are gone although its names remain.
    QCOMPARE(layers.mid(0, 14), (QList<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

void TestDocumentFile::layerNamesInTheFilesCodePage()
{
    // Two GBK layer names that are not UTF-8: each keeps its own layer.
    const QString path = m_dir.filePath(QStringLiteral("gbk.dxf"));
    QVERIFY(writeFile(path, DxfTest::fixtureBytes(QStringLiteral("layers_gbk.dxf"))));
    KDocument *document = KDocument::document(0);
    QVERIFY(document->open(path, false, false));
    QCOMPARE(document->layerNames.size(), 2);
    const int first = document->layerNames.value(QString::fromUtf8("图层一"));
    const int second = document->layerNames.value(QString::fromUtf8("图层二"));
    // value() returns 0 for a name that is not in the table, so the checks above 0 also prove that
    // both names were decoded correctly.
    QVERIFY(first > 0 && second > 0 && first != second);
    QSet<int> layers;
    for (const KEntityHandle &e : document->entities())
        layers.insert(e->layer());
    QCOMPARE(layers, (QSet<int>{first, second}));
}

void TestDocumentFile::openRefusesHugeFile()
{
    // A sparse file just above the size cap: refused before it is read.
    const QString path = m_dir.filePath(QStringLiteral("huge.dxf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1 GiB plus one byte, that is 1073741825. resize() sets the length without the test having to
    // write that much data.
    QVERIFY(file.resize((qint64(1) << 30) + 1));
    file.close();
    KDocument document;
    document.addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), false);
    QVERIFY(!document.open(path, false, false));
    QCOMPARE(document.entityCount(), 1);
    QVERIFY(logLines().contains(QStringLiteral("warning 打开文件失败")));
    // Removed at once rather than at the end of the run, because on a file system without sparse
    // files it would occupy its full size.
    QFile::remove(path);
}

void TestDocumentFile::detectCodec_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("codecs");
    QTest::newRow("ascii") << QByteArray("0\nSECTION\n") << QStringList{"UTF-8"};
    QTest::newRow("utf-8") << QString::fromUtf8("8\n图层\n").toUtf8() << QStringList{"UTF-8"};
    // Several names are accepted because Qt can report the GB family under different names
    // depending on how its codecs are provided.
    QTest::newRow("gbk") << DxfTest::fixtureBytes(QStringLiteral("layers_gbk.dxf"))
                         << QStringList{"GB2312", "GBK", "GB18030", "GB18030-0"};
    // With no bytes to judge, as with pure ASCII, the answer is UTF-8 and not a null codec.
    QTest::newRow("empty") << QByteArray() << QStringList{"UTF-8"};
}

void TestDocumentFile::detectCodec()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, codecs);
    const QString path = m_dir.filePath(QStringLiteral("codec.dxf"));
    QVERIFY(writeFile(path, content));
    QTextCodec *codec = KDocument::detectCodec(path);
    QVERIFY(codec);
    QVERIFY2(codecs.contains(QString::fromLatin1(codec->name())), codec->name().constData());
    // Null is kept for a file that cannot be read, which separates it from the empty file above.
    QVERIFY(!KDocument::detectCodec(m_dir.filePath(QStringLiteral("no such file"))));
}

// Covers the shapes the exporter has to handle, including a clockwise arc and a partial ellipse.
// The order matters: exportForms() expects a layer 1 entity first and the clockwise arc as the
// second arc.
KEntityList TestDocumentFile::sampleEntities() const
{
    // The third number is the bulge of the segment that starts at the vertex. In DXF terms it is
    // the tangent of a quarter of the arc's angle, so 0 is straight, -1 a clockwise half circle
    // and 0.4 roughly 87 degrees.
    QList<KBulgeVertex> bulged{{0, 0, 0.4}, {5, 0, 0}, {5, 5, -1}, {0, 5, 0}};
    return {
        onLayer(makeEntity<KEntityLine>(0, 0, 10, 0), 1),
        onLayer(makeEntity<KEntityArc>(5, 5, 3, 0.0, kPi / 2), 2),
        onLayer(makeEntity<KEntityArc>(20, 5, 3, kPi / 2, 0.0), 2), // clockwise 90 -> 0
        onLayer(makeEntity<KEntityCircle>(-10, -10, 2, kPi / 4, false), 3),
        onLayer(makeEntity<KEntityEllipse>(30, 30, 6, 2, 0.5, 0.0, 2 * kPi), 3),
        onLayer(makeEntity<KEntityEllipse>(30, 50, 6, 2, 0.5, kPi / 2, 0.0), 3),
        onLayer(makeEntity<KEntityPolyline>(bulged), 4),
        onLayer(makeEntity<KEntityPoint>(-3, 7), 5),
    };
}

void TestDocumentFile::exportThenImport()
{
    KDocument document;
    KEntityList entities = sampleEntities();
    // Placed far outside the samples on purpose: if it were exported, the extents would reach 200
    // and the total length would grow by about 141.
    entities.append(onLayer(makeEntity<KEntityLine>(100, 100, 200, 200), 0)); // layer 0: not exported
    for (int i = 0; i < entities.size(); ++i)
        entities[i]->order = i + 1;
    document.addEntities(entities, false);
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.dxf"));
    QVERIFY(exportDxfFile(path, &document));

    KDocument reread;
    QVERIFY(reread.open(path, true, false));
    // A second sample set without the layer 0 line, so the comparison does not depend on anything
    // the document or the export did to the first.
    const KEntityList original = sampleEntities();
    const KEntityList back = reread.orderedEntities();
    QCOMPARE(back.size(), original.size());
    const QRectF a = DxfTest::extents(original), b = DxfTest::extents(back);
    QVERIFY(std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6);
    QVERIFY(std::abs(a.right() - b.right()) < 1e-6 && std::abs(a.bottom() - b.bottom()) < 1e-6);
    // Extents alone can miss an arc that runs the wrong way round. Length shows it: a quarter of
    // radius 3 is about 4.71, the remaining three quarters about 14.14.
    QVERIFY2(std::abs(DxfTest::totalLength(original) - DxfTest::totalLength(back)) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(DxfTest::totalLength(original)).arg(DxfTest::totalLength(back))));

    // A spline goes out as a polyline that follows it within the tolerance.
    QPainterPath path2;
    path2.moveTo(0, 0);
    path2.cubicTo(10, 20, 30, 20, 40, 0);
    KDocument splineDocument;
    splineDocument.addEntity(onLayer(makeEntity<KEntitySpline>(path2), 1), false);
    QVERIFY(exportDxfFile(path, &splineDocument));
    QVERIFY(reread.open(path, true, false));
    QCOMPARE(reread.entityCount(), 1);
    const KEntityHandle polyline = reread.entities().first();
    QCOMPARE(int(polyline->type()), int(POLYLINE));
    // A much finer sampling of the original spline stands for the true curve.
    const QVector<QPointF> exact = splineDocument.entities().first()->toPoints(0.0005);
    for (const QPointF &p : polyline->toPoints(0.05)) {
        double best = 1e9;
        for (const QPointF &q : exact)
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        // The distance is taken to the nearest sample, not to the curve between samples, so a
        // little more than the 0.05 tolerance is allowed.
        QVERIFY(best < 0.05 + 0.001);
    }
}

void TestDocumentFile::exportFlattensGroups()
{
    // A plain group and a group cut as one contour (fly-cut) both reach the
    // file as their member lines.
    const KEntityHandle plain = onLayer(makeEntity<KEntityGroup>(
        KEntityList{onLayer(makeEntity<KEntityLine>(0, 0, 10, 0), 1), onLayer(makeEntity<KEntityLine>(10, 0, 10, 10), 1)}, KEntityList{}), 1);
    const KEntityHandle flyCut = onLayer(makeEntity<KEntityGroup>(
        KEntityList{onLayer(makeEntity<KEntityLine>(20, 0, 30, 0), 2), onLayer(makeEntity<KEntityLine>(30, 0, 30, 5), 2)}, KEntityList{}), 2);
    // Only this state separates the two groups, so the export has to open a group whether or not
    // it is set.
    flyCut->setState(KEntity::FlyCutGroupState, true);
    plain->order = 1;
    flyCut->order = 2;
    KDocument document;
    document.addEntities({plain, flyCut}, false);
    const QString path = m_dir.filePath(QStringLiteral("groups.dxf"));
    QVERIFY(exportDxfFile(path, &document));

    KDocument reread;
    QVERIFY(reread.open(path, true, false));
    QCOMPARE(reread.entityCount(), 4);
    // The plain group contributes 10 + 10 and the fly-cut group 10 + 5, so 35 means every member
    // was written once.
    QVERIFY(std::abs(DxfTest::totalLength(reread.orderedEntities()) - 35.0) < 1e-6);
    const QRectF box = DxfTest::extents(reread.orderedEntities());
    QVERIFY(std::abs(box.left()) < 1e-6 && std::abs(box.right() - 30.0) < 1e-6);
}

void TestDocumentFile::exportForms()
{
    KDocument document;
    KEntityList entities = sampleEntities();
    for (int i = 0; i < entities.size(); ++i)
        entities[i]->order = i + 1;
    document.addEntities(entities, false);
    // Two different layers are used so that the hidden and the frozen mark cannot be mistaken for
    // each other in the file. cleanup() restores both.
    VxStatic::layerVisible[5] = false;
    VxStatic::layerFrozen[7] = true;

    const QString complete = m_dir.filePath(QStringLiteral("complete.dxf"));
    QVERIFY(exportDxfFile(complete, &document));
    const QByteArray text = readFile(complete);
    QVERIFY(text.startsWith("999\nversion 1.0.0.0\n"));
    QVERIFY(text.contains("AC1015"));
    QVERIFY(text.contains("DuZAR_OBJECTS"));
    QVERIFY(text.trimmed().endsWith("EOF"));
    Reader r;
    readBack(complete, &r);
    // DXF layer "0" comes first, followed by twenty layers named 1 to 20. Layer index i is
    // therefore at position i + 1 under the name i + 1.
    QCOMPARE(r.layers.size(), 21);
    QCOMPARE(QString::fromStdString(r.layers[0].name), QStringLiteral("0"));
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(QString::fromStdString(r.layers[i + 1].name), QString::number(i + 1));
        // Hidden index 5 appears as layer "6" with a negative colour, while frozen index 7 appears
        // as layer "8" with bit 1 of its flags set. The colour comparison below drops the sign for
        // this reason.
        QCOMPARE(r.layerColours[i + 1] < 0, i == 5);
        QCOMPARE(r.layers[i + 1].flags & 1, i == 7 ? 1 : 0);
        QCOMPARE(std::abs(r.layerColours[i + 1]), KDocument::dxfColorIndex(VxStatic::layerColors[i]));
    }
    QCOMPARE(r.entityLayers.first(), QStringLiteral("2")); // layer index 1 is DXF layer "2"
    // 256 is the DXF colour "by layer": in the complete form entities carry no colour of their
    // own.
    QVERIFY(r.entityColours.toSet() == QSet<int>{256});
    // A clockwise arc from 90 to 0 degrees is written from 0 to 90.
    QCOMPARE(r.arcs.size(), 2);
    // QCOMPARE on doubles is relative, so against 0.0 it accepts nothing but an exact zero.
    QCOMPARE(r.arcs[1].angle1, 0.0);
    QCOMPARE(r.arcs[1].angle2, 90.0);

    const QString bare = m_dir.filePath(QStringLiteral("bare.dxf"));
    QCOMPARE(exportDxfEntities(bare, &document), KDxfExportResult::Written);
    const QByteArray bareText = readFile(bare);
    // Group codes may be padded with blanks or not; both spellings are valid DXF.
    QVERIFY(bareText.startsWith("  0\nSECTION\n  2\nENTITIES\n") || bareText.startsWith("0\nSECTION\n2\nENTITIES\n"));
    QVERIFY(!bareText.contains("HEADER"));
    Reader b;
    readBack(bare, &b);
    QCOMPARE(b.entityLayers.size(), entities.size());
    for (int i = 0; i < entities.size(); ++i) {
        // The bare form writes the layer index unchanged, so index 1 is layer "1" here but "2" in
        // the complete form. The colour is that same number instead of 256.
        QCOMPARE(b.entityLayers[i], QString::number(entities[i]->layer()));
        QCOMPARE(b.entityColours[i], entities[i]->layer());
    }
}

void TestDocumentFile::saveRouting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("dxf in capitals") << "plan.DXF" << QStringList{"plan.DXF"};
    QTest::newRow("job file") << "plan.vxc" << QStringList{"plan.vxc"};
    // Without a known extension both a job file and a DXF are written. The new extension is added
    // to the name, not swapped in, so a.txt gives a.txt.vxc and a.txt.dxf.
    QTest::newRow("no extension") << "a" << QStringList{"a.vxc", "a.dxf"};
    QTest::newRow("unknown extension") << "a.txt" << QStringList{"a.txt.vxc", "a.txt.dxf"};
}

void TestDocumentFile::saveRouting()
{
    QFETCH(QString, name);
    QFETCH(QStringList, written);
    // A directory of its own, because the check compares the complete list of files and would trip
    // over leftovers.
    QTemporaryDir dir;
    KDocument *document = KDocument::document(0);
    // Passing true marks the drawing as changed, which the next line confirms; the save must then
    // lower that flag.
    document->addEntities(sampleEntities(), true);
    QVERIFY(KUserSetting::instance()->isChangeEntitys());
    KDocument::save(document, dir.filePath(name));
    QVERIFY2(logLines().contains(QStringLiteral("info 保存成功")), qPrintable(logLines().join('\n')));
    QVERIFY(!KUserSetting::instance()->isChangeEntitys());
    QStringList present = QDir(dir.path()).entryList(QDir::Files);
    present.sort();
    written.sort();
    QCOMPARE(present, written);
    for (const QString &file : written) {
        if (file.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)) {
            KDocument reread;
            QVERIFY(reread.open(dir.filePath(file), true, false));
            QCOMPARE(reread.entityCount(), sampleEntities().size());
        }
    }
}

void TestDocumentFile::saveFailureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only dxf") << "locked.dxf" << "info 文件保存失败，请检查文件属性，或使用另存为";
    QTest::newRow("read-only bare dxf") << "locked" << "info 文件保存失败，请检查文件属性，或使用另存为";
}

void TestDocumentFile::saveFailureKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // A name without the extension is saved with .dxf added, so both rows protect the same file,
    // locked.dxf.
    const QString target = dir.filePath(name.endsWith(QLatin1String(".dxf")) ? name : name + QStringLiteral(".dxf"));
    const QByteArray old("the old drawing\n");
    QVERIFY(writeFile(target, old));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    KDocument *document = KDocument::document(0);
    document->addEntities(sampleEntities(), true);
    KDocument::save(document, dir.filePath(name));
    QVERIFY2(logLines().contains(message), qPrintable(logLines().join('\n')));
    QVERIFY(!logLines().contains(QStringLiteral("info 保存成功")));
    // The changes are still unsaved, so the flag must stay up after the failure.
    QVERIFY(KUserSetting::instance()->isChangeEntitys());
    QCOMPARE(readFile(target), old);
    // No scratch file is left behind.
    for (const QString &file : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!file.startsWith(QLatin1String(".vxdxf")), qPrintable(file));
    // Write permission is given back so that the temporary directory can be deleted where
    // read-only files resist removal.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

void TestDocumentFile::exportRefusesBadArguments()
{
    KDocument document;
    QVERIFY(!exportDxfFile(QString(), &document));
    QVERIFY(!exportDxfFile(m_dir.filePath(QStringLiteral("x.dxf")), nullptr));
    // The export does not create missing folders.
    QVERIFY(!exportDxfFile(m_dir.filePath(QStringLiteral("no/such/folder/x.dxf")), &document));
    QVERIFY(!exportDxfFile(m_dir.path(), &document)); // a folder
    // An empty drawing is a valid (empty) DXF file.
    QVERIFY(exportDxfFile(m_dir.filePath(QStringLiteral("empty.dxf")), &document));
    KDocument reread;
    QVERIFY(reread.open(m_dir.filePath(QStringLiteral("empty.dxf")), true, false));
    // A drawing without entities opens successfully, unlike the file of zero bytes in
    // openByExtension_data(), which is refused.
    QCOMPARE(reread.entityCount(), 0);
}

// No window system is needed, as only a core application is created. The .moc include below is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDocumentFile)
#include "test_documentfile.moc"

// The job file: entity records of every kind, cut order, layers, the
// container checks (truncated, random, foreign files), atomic writes, the
// hooks and the progress reports.

#include "document/kdocument.h"
#include "document/kjobentityrecord.h"
#include "document/kjobfile.h"
#include "entity/kentities.h"
#include "entity/kentitycomponment.h"
#include "entity/kentitycomposite.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Exercises KDocument's job file writer and reader, and the record functions entityToJson() and
// entityFromJson(), with Qt Test. The whole-file tests build a document, save it in a temporary
// folder, then read it back or decode its CBOR directly to see what was stored. Others put
// hand-made or damaged bytes on disk and check what is refused and what the document still holds
// afterwards. Static documents, user settings, extends hooks, progress reporter and message
// handler are shared by the tests, so init(), cleanup() and scoped helpers put state back between
// them.
Q_DECLARE_METATYPE(KEntityHandle)

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty bytes fails for a missing file too.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Comparing the count with the size catches a short write. An empty array passes as 0 == 0, which
// the truncation tests need for their file of no bytes.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Goes round the document's reader to show what is really on disk. Bytes that do not hold a CBOR
// map end up as an empty object, so lookups in it give defaults.
QJsonObject decoded(const QString &path)
{
    return QCborValue::fromCbor(readBytes(path)).toMap().toJsonObject();
}

// Turns a hand-written job into container bytes without the document's writer, so a test can store
// records that a save would not produce.
QByteArray jobBytes(const QJsonObject &job)
{
    return QCborValue::fromJsonValue(job).toCbor();
}

// The records of a document in cut order: what a save would write.
QList<QJsonObject> recordsOf(KDocument &doc)
{
    // Sorting this list leaves the document's own sequence alone. std::sort is not stable, so
    // entities with equal order may come out either way; callers that compare two results need
    // distinct numbers.
    KEntityList list = doc.entities();
    std::sort(list.begin(), list.end(), [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    QList<QJsonObject> out;
    for (const KEntityHandle &e : list)
        out << entityToJson(e);
    return out;
}

// The handle is copied but the entity behind it is shared, so the layer and order are set on the
// caller's entity as well.
KEntityHandle withLayer(KEntityHandle e, int layer, int order = 0)
{
    e->setLayer(layer, false);
    e->order = order;
    return e;
}

// Gives a path of five elements: one move, three for the cubic (two control points and the end)
// and one line. At three numbers per element the record's d has 5 * 3 = 15 numbers.
KEntityHandle splineMoveCubicLine()
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(1, 2, 3, 4, 5, 0);
    path.lineTo(8, 1);
    return makeEntity<KEntitySpline>(path);
}

// Collects the log lines of one scope.
struct LogCapture
{
    // A Qt message handler is a plain function and cannot carry an object, so the lines live in a
    // static list shared by all captures.
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    // Keeps the text and passes nothing on. While a capture is active the messages do not reach Qt
    // Test, so a test expects a line either here or through QTest::ignoreMessage(), not both.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { lines() << text; }
    QtMessageHandler previous;
    // Clearing the shared list drops what an earlier capture left behind, so a line found later
    // was logged in this scope.
    LogCapture() : previous(qInstallMessageHandler(handler)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

// Replaces the callbacks of the shared progress reporter for one scope. They hold this object's
// address, so the destructor has to remove them. A second log made in the same scope takes over
// from the first, which then receives nothing more.
struct ProgressLog
{
    // Calls in the order they came: 's' with the announced total, 'u' with the progress value, 'e'
    // with an unused 0.0.
    QList<QPair<char, double>> calls;
    ProgressLog()
    {
        jobProgressReporter().start = [this](double t) { calls << qMakePair('s', t); };
        jobProgressReporter().update = [this](double v) { calls << qMakePair('u', v); };
        jobProgressReporter().end = [this] { calls << qMakePair('e', 0.0); };
    }
    // Puts back a default reporter, not the one found at construction.
    ~ProgressLog() { jobProgressReporter() = KJobProgressReporter(); }
    QList<double> updates() const
    {
        QList<double> out;
        for (const auto &c : calls)
            if (c.first == 'u')
                out << c.second;
        return out;
    }
};

} // namespace

// Qt Test runs the private slots as tests in declaration order. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init() and cleanup()
// around each run.
class TestJobFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordRoundTrip_data();
    void recordRoundTrip();
    void recordReading_data();
    void recordReading();

    void roundTripOfAWholeDrawing();
    void orderNumbers();
    void emptyDrawing();
    void unknownKindBetweenTwoLines();
    void componentsSurviveTheJobFile();
    void nonFiniteRecordsAreSkipped();
    void shortRecordsDroppedAndCounted();
    void sameFileTwiceSameDocument();

    void refusedFiles_data();
    void refusedFiles();
    void mutatedFilesNeverCrash();
    void refusedWrites_data();
    void refusedWrites();
    void readOnlyFolderKeepsOldFile();
    void fullDiskKeepsOldFile();

    void hooks();
    void silentReadIntoScratchDocument();
    void imagePaths_data();
    void imagePaths();
    void parametersAndCurves_data();
    void parametersAndCurves();

private:
    // One folder for the whole run, deleted with the test object. It is not emptied between tests,
    // so they use file names of their own, and rows that share a name have to clear it themselves.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

// Starts with the changed flag off, so a test that later finds it on knows that its own steps set
// it.
void TestJobFile::init()
{
    KUserSetting::instance()->setIsChangeEntitys(false);
}

// Also runs after a failed test, when the lines at the end of that test were skipped.
void TestJobFile::cleanup()
{
    // These documents outlive a test, so their entities would otherwise turn up in the next one.
    for (int i = 0; i < KDocument::documentCount; ++i)
        KDocument::document(i)->clear(false);
    // Tests install lambdas that capture local variables by reference. Left in place, such a hook
    // would use dead variables at the next read.
    jobExtendsReadHook() = nullptr;
    jobExtendsWriteHook() = nullptr;
}

void TestJobFile::recordRoundTrip_data()
{
    QTest::addColumn<KEntityHandle>("entity");
    // The expected length of the record's d array.
    QTest::addColumn<int>("numbers");
    QTest::newRow("point") << makeEntity<KEntityPoint>(1.5, -2) << 2;
    QTest::newRow("line") << makeEntity<KEntityLine>(0, 0, 10, 5) << 4;
    // Four vertices of x, y and bulge: 4 * 3 = 12 numbers. Positive, negative and zero bulges are
    // all present.
    QTest::newRow("closed polyline with bulges")
        << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 0.5}, {10, 0, 0}, {10, 10, -0.3}, {0, 0, 0}}) << 12;
    QTest::newRow("spline move cubic line") << splineMoveCubicLine() << 15;
    QTest::newRow("arc ccw") << makeEntity<KEntityArc>(1, 2, 3, 0.5, 2.0) << 5;
    // The same two angles swapped. A reader or writer that sorted them would fail the comparison
    // of params() and of the direction.
    QTest::newRow("arc cw") << makeEntity<KEntityArc>(1, 2, 3, 2.0, 0.5) << 5;
    QTest::newRow("circle") << makeEntity<KEntityCircle>(5, 5, 2, 0.25, false) << 5;
    QTest::newRow("reversed circle") << makeEntity<KEntityCircle>(5, 5, 2, 0.25, true) << 5;
    QTest::newRow("ellipse arc") << makeEntity<KEntityEllipse>(0, 0, 4, 3, 0.5, 0.1, 2.0) << 7;
    // Starts at 2 * pi and ends at 0, so a full turn must not be folded into an empty sweep or
    // turned round.
    QTest::newRow("reversed full ellipse") << makeEntity<KEntityEllipse>(0, 0, 4, 0, 0.5, 2 * M_PI, 0.0) << 7;
}

void TestJobFile::recordRoundTrip()
{
    QFETCH(KEntityHandle, entity);
    QFETCH(int, numbers);
    // A layer and a craft value are set because they travel outside d; a record that kept just the
    // geometry would fail further down.
    entity->setLayer(17, false);
    KCraftMap map;
    LeadCraftInfo lead;
    lead.t = 1;
    lead.ll = 2.5;
    setCraftLeadIn(map, lead);
    entity->setCraftMap(map);

    const QJsonObject record = entityToJson(entity);
    QCOMPARE(record.value("t").toInt(), int(entity->type()));
    QCOMPARE(record.value("d").toArray().size(), numbers);

    // Through the file's container, as the reader sees it.
    const QJsonObject stored = QCborValue::fromCbor(QCborValue::fromJsonValue(record).toCbor()).toMap().toJsonObject();
    const KEntityHandle back = entityFromJson(stored);
    QVERIFY(back);
    QCOMPARE(back->type(), entity->type());
    QCOMPARE(back->params(), entity->params());
    QCOMPARE(back->layer(), 17);
    QCOMPARE(back->isClosed(), entity->isClosed());
    QCOMPARE(back->isClockwise(), entity->isClockwise());
    QCOMPARE(craftLeadIn(back->craft).ll, 2.5);
    // Encoding the result again covers members that the single checks above do not look at.
    QCOMPARE(entityToJson(back), record);
    // A circle carries its direction in its two angles. From a start of 0.25 the reversed one has
    // to end at 0.25 - 6.283 = -6.033, so the sweep is -2 * pi; the other ends at 6.533.
    if (entity->type() == CIRCLE) {
        const QJsonArray d = record.value("d").toArray();
        const double sweep = d[4].toDouble() - d[3].toDouble();
        QCOMPARE(sweep, entity->isClockwise() ? -2 * M_PI : 2 * M_PI);
    }
}

// A row expects one of three results: an entity, no entity with the invalid count raised, or no
// entity without counting. The last is for kinds that are not read and splines that have no usable
// element.
void TestJobFile::recordReading_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<int>("type"); // -1: no entity
    QTest::addColumn<QList<double>>("params");
    QTest::addColumn<bool>("invalid"); // dropped and counted for its numbers
    // Numbers missing, cut short or of another type would make parts of
    // zeros that are not in the drawing: such records are dropped and counted.
    QTest::newRow("no t and no d") << QJsonObject() << -1 << QList<double>{} << true;
    QTest::newRow("point of 2 numbers") << QJsonObject{{"t", 0}, {"d", QJsonArray{3, 4}}} << 0 << QList<double>{3, 4}
                                        << false;
    // Vertices take three numbers, so 7 leaves one over and the whole record is dropped instead of
    // being cut to two vertices. The next row has the same numbers without the odd one and is
    // accepted.
    QTest::newRow("polyline of 7 numbers") << QJsonObject{{"t", 2}, {"d", QJsonArray{0, 0, 0, 5, 0, 0, 5}}} << -1
                                           << QList<double>{} << true;
    QTest::newRow("polyline of 6 numbers") << QJsonObject{{"t", 2}, {"d", QJsonArray{0, 0, 0, 5, 0, 0}}} << 2
                                           << QList<double>{0, 0, 0, 5, 0, 0} << false;
    QTest::newRow("polyline without numbers") << QJsonObject{{"t", 2}, {"d", QJsonArray{}}} << -1 << QList<double>{}
                                              << true;
    QTest::newRow("line with a short d") << QJsonObject{{"t", 1}, {"d", QJsonArray{1, 2, 3}}} << -1 << QList<double>{}
                                         << true;
    QTest::newRow("strings in d") << QJsonObject{{"t", 1}, {"d", QJsonArray{"a", 2, true, 4}}} << -1
                                  << QList<double>{} << true;
    QTest::newRow("null in d") << QJsonObject{{"t", 1}, {"d", QJsonArray{0, 2, QJsonValue(), 4}}} << -1
                               << QList<double>{} << true;
    QTest::newRow("d not an array") << QJsonObject{{"t", 0}, {"d", "x"}} << -1 << QList<double>{} << true;
    QTest::newRow("circle of 3 numbers") << QJsonObject{{"t", 5}, {"d", QJsonArray{1, 1, 2}}} << -1 << QList<double>{}
                                         << true;
    QTest::newRow("arc of 4 numbers") << QJsonObject{{"t", 4}, {"d", QJsonArray{1, 1, 2, 0}}} << -1 << QList<double>{}
                                      << true;
    QTest::newRow("ellipse of 6 numbers") << QJsonObject{{"t", 6}, {"d", QJsonArray{0, 0, 2, 0, 0.5, 0}}} << -1
                                          << QList<double>{} << true;
    // The move 0, 0, 0 and the first control point 2, 1, 2 are whole, but the next element stops
    // after two numbers and the cubic's end is absent.
    QTest::newRow("spline whose cubic is cut short")
        << QJsonObject{{"t", 3}, {"d", QJsonArray{0, 0, 0, 2, 1, 2, 3, 3}}} << -1 << QList<double>{} << true;
    // The length is a whole element, so the numbers count as valid; its type 9 adds nothing to the
    // path and no entity results.
    QTest::newRow("spline without element") << QJsonObject{{"t", 3}, {"d", QJsonArray{9, 1, 1}}} << -1
                                            << QList<double>{} << false;
    // Here d is empty. Unlike the empty polyline above, this gives no entity but is not counted as
    // invalid.
    QTest::newRow("spline of unknown element types only")
        << QJsonObject{{"t", 3}, {"d", QJsonArray{}}} << -1 << QList<double>{} << false;
    QTest::newRow("component") << QJsonObject{{"t", 13}, {"d", QJsonArray()}} << -1 << QList<double>{} << false;
    QTest::newRow("barcode") << QJsonObject{{"t", 10}, {"d", QJsonArray()}} << -1 << QList<double>{} << false;
    QTest::newRow("code 12") << QJsonObject{{"t", 12}} << -1 << QList<double>{} << false;
    QTest::newRow("negative code") << QJsonObject{{"t", -3}} << -1 << QList<double>{} << false;
    // Far outside the range of int, so the code has to be checked as a double before it is
    // converted.
    QTest::newRow("huge code") << QJsonObject{{"t", 1e300}} << -1 << QList<double>{} << false;
    // Must not be rounded or cut to 1, which would make it a line record.
    QTest::newRow("fractional code") << QJsonObject{{"t", 1.5}} << -1 << QList<double>{} << false;
    // The end angle is 1.0 - 6.283 = -5.283, below the start, and both angles have to come back
    // unchanged.
    QTest::newRow("circle read reversed when start > end")
        << QJsonObject{{"t", 5}, {"d", QJsonArray{0, 0, 1, 1.0, 1.0 - 2 * M_PI}}} << 5
        << QList<double>{0, 0, 1, 1.0, 1.0 - 2 * M_PI} << false;
    QTest::newRow("infinite coordinate")
        << QJsonObject{{"t", 1}, {"d", QJsonArray{0, 0, std::numeric_limits<double>::infinity(), 1}}} << -1
        << QList<double>{} << true;
}

void TestJobFile::recordReading()
{
    QFETCH(QJsonObject, record);
    QFETCH(int, type);
    QFETCH(QList<double>, params);
    QFETCH(bool, invalid);
    // The counter is shared and taking it sets it back, so this throws away what earlier reads
    // counted. The comparison below then sees this record alone.
    takeInvalidEntityRecords();
    // For these three codes the log line is required, since ignoreMessage() fails the test when
    // the message does not come.
    if (record.value("t").toDouble() == 13 || record.value("t").toDouble() == 12
        || record.value("t").toDouble() == -3)
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("no entity type %1").arg(record.value("t").toInt())));
    const KEntityHandle e = entityFromJson(record);
    QCOMPARE(takeInvalidEntityRecords(), invalid ? 1 : 0);
    if (type < 0) {
        QVERIFY(!e);
        return;
    }
    QVERIFY(e);
    QCOMPARE(int(e->type()), type);
    QCOMPARE(e->params(), params);
}

// Saves and reloads a drawing of 22 entities. Records, layers and entity count have to survive,
// while the cool point flag is expected to be lost.
void TestJobFile::roundTripOfAWholeDrawing()
{
    KDocument *doc = KDocument::document(0);
    KEntityList made;
    // Orders run from 100 down to 81 while the lines are added with rising layers, so the cut
    // order is the reverse of the adding order. A save that ignored order would be noticed.
    for (int layer = 0; layer < 20; ++layer)
        made << withLayer(makeEntity<KEntityLine>(layer, 0, layer + 1, 1), layer, 100 - layer);
    made << withLayer(splineMoveCubicLine(), 3, 200) << withLayer(makeEntity<KEntityCircle>(0, 0, 4, 1.0, true), 5, 201);
    made.last()->setCutEnabled(false);
    KCraftMap map;
    setCraftCoolPoint(map, true);
    made.first()->setCraftMap(map);
    for (const KEntityHandle &e : made)
        doc->addEntity(e, false);
    // Taken before the save, which gives the entities new order numbers. The records still match
    // afterwards because they depend on the sequence, not on the numbers themselves.
    const QList<QJsonObject> before = recordsOf(*doc);
    QVERIFY(doc->writeJobFile(path("drawing.vxc")));

    const QJsonObject stored = decoded(path("drawing.vxc"));
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the order of writing.
    QCOMPARE(stored.keys(), QStringList({"cursePoints", "ents", "extends", "processParameter"}));
    QCOMPARE(stored.value("ents").toArray().size(), made.size());

    // Adding or saving may have touched the flag; cleared here, it proves below that the read sets
    // it.
    KUserSetting::instance()->setIsChangeEntitys(false);
    // The arguments after the path are silent and import parameters. The document is still full,
    // so the matching entity count also shows that a read replaces the drawing instead of adding
    // to it.
    QVERIFY(doc->readJobFile(path("drawing.vxc"), false, true));
    QVERIFY(KUserSetting::instance()->isChangeEntitys()); // the routing clears it after an open
    QCOMPARE(doc->entityCount(), made.size());
    const KEntityList ordered = doc->orderedEntities();
    QCOMPARE(recordsOf(*doc), before);
    QSet<int> layers;
    for (const KEntityHandle &e : doc->entities()) {
        layers.insert(e->layer());
        // The key has to exist even though its value was not stored; the loop below checks that it
        // then reads false.
        QVERIFY(e->craft.contains("co"));
        QVERIFY(e->testState(KEntity::CutPathDirtyState));
    }
    QCOMPARE(layers.size(), 20);
    // "co" is not carried by the craft record: every entity reads false.
    for (const KEntityHandle &e : doc->entities())
        QVERIFY(!craftCoolPoint(e->craft));
    Q_UNUSED(ordered)
}

// A save renumbers the live entities from 1 without gaps: 7, 3, 3, 12 become 3, then 1 and 2 for
// the tied pair, then 4. A read numbers them by their place in the file.
void TestJobFile::orderNumbers()
{
    KDocument *doc = KDocument::document(0);
    const QList<int> orders = {7, 3, 3, 12};
    KEntityList made;
    for (int i = 0; i < orders.size(); ++i) {
        made << withLayer(makeEntity<KEntityLine>(i, 0, i, 10), 1, orders[i]);
        doc->addEntity(made.last(), false);
    }
    QVERIFY(doc->writeJobFile(path("order.vxc")));
    QCOMPARE(made[0]->order, 3);
    QCOMPARE(made[3]->order, 4);
    // Compared as a set because either of the two entities with order 3 may come first.
    QCOMPARE(QSet<int>({made[1]->order, made[2]->order}), QSet<int>({1, 2}));

    const QJsonArray ents = decoded(path("order.vxc")).value("ents").toArray();
    // Line i starts at x = i, so the first number of d tells which entity a record came from. The
    // file has to hold 1 and 2 in either order, then 0, then 3.
    QList<double> firstX;
    for (const QJsonValue &r : ents)
        firstX << r.toObject().value("d").toArray().at(0).toDouble();
    QCOMPARE(firstX.mid(2), QList<double>({0, 3}));
    QCOMPARE(QSet<double>({firstX[0], firstX[1]}), QSet<double>({1, 2}));

    doc->clear(false);
    QVERIFY(doc->readJobFile(path("order.vxc"), true, false));
    KEntityList list = doc->entities();
    std::sort(list.begin(), list.end(), [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    for (int k = 0; k < list.size(); ++k) {
        QCOMPARE(list[k]->order, k + 1);
        QCOMPARE(list[k]->params().first(), firstX[k]);
    }
}

// A drawing without entities must still store ents as an empty array, and reading it back is a
// success, not a refusal.
void TestJobFile::emptyDrawing()
{
    KDocument doc;
    ProgressLog progress;
    QVERIFY(doc.writeJobFile(path("empty.vxc")));
    const QJsonObject stored = decoded(path("empty.vxc"));
    QVERIFY(stored.value("ents").isArray());
    QVERIFY(stored.value("ents").toArray().isEmpty());
    QVERIFY(stored.value("extends").toObject().isEmpty()); // default write hook
    QVERIFY(doc.readJobFile(path("empty.vxc"), false, true));
    QCOMPARE(doc.entityCount(), 0);
}

void TestJobFile::unknownKindBetweenTwoLines()
{
    const QJsonObject job{{"ents", QJsonArray{QJsonObject{{"t", 1}, {"d", QJsonArray{0, 0, 1, 0}}, {"s", 0x20001}},
                                              QJsonObject{{"t", 12}, {"d", QJsonArray()}},
                                              QJsonObject{{"t", 1}, {"d", QJsonArray{0, 1, 1, 1}}, {"s", 0x20001}}}}};
    QVERIFY(writeBytes(path("unknown.vxc"), jobBytes(job)));
    KDocument doc;
    ProgressLog progress;
    QTest::ignoreMessage(QtInfoMsg, "no entity type 12");
    QVERIFY(doc.readJobFile(path("unknown.vxc"), false, false));
    QCOMPARE(doc.entityCount(), 2);
    // Progress moves on for the skipped record too: the total of 3 and the values 0, 1, 2 count
    // the records in the file, not the entities made from them.
    QCOMPARE(progress.updates(), QList<double>({0, 1, 2}));
    QCOMPARE(progress.calls.first(), qMakePair('s', 3.0));
    QCOMPARE(progress.calls.last().first, 'e');
    QList<int> numbers;
    for (const KEntityHandle &e : doc.entities())
        numbers << e->order;
    std::sort(numbers.begin(), numbers.end());
    // The skipped record leaves no gap: the two lines get 1 and 2, not 1 and 3.
    QCOMPARE(numbers, QList<int>({1, 2}));

    // A silent read reports no progress.
    ProgressLog quiet;
    // The second log has taken over the callbacks, so a report made by this read would land in it.
    QVERIFY(doc.readJobFile(path("unknown.vxc"), true, false));
    QVERIFY(quiet.calls.isEmpty());
}

void TestJobFile::componentsSurviveTheJobFile()
{
    // A square holding a circle, as the containment tree makes them, and a
    // root component that refers to no entity.
    const KEntityHandle square = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    const KEntityHandle circle = makeEntity<KEntityCircle>(5, 5, 2, 0.0, false);
    const KEntityHandle inner = makeEntity<KEntityComponment>(circle, KEntityList());
    // Nests one component in another: the square is the outline and the circle's component is its
    // child, so the record has to be written and read recursively.
    const KEntityHandle part = makeEntity<KEntityComponment>(square, KEntityList{inner});
    part->setLayer(3, false);
    const KEntityHandle root = makeEntity<KEntityComponment>(KEntityHandle(), KEntityList{part});
    KDocument doc;
    // The part is added on its own and also as the root's child, so its contents are stored twice
    // and the file has two top-level records.
    doc.addEntities({part, root}, false);
    QVERIFY(doc.writeJobFile(path("component.vxc")));

    KDocument back;
    QVERIFY(back.readJobFile(path("component.vxc"), true, false));
    QCOMPARE(back.entityCount(), 2);
    int roots = 0;
    for (const KEntityHandle &e : back.entities()) {
        QCOMPARE(e->type(), COMPONMENT);
        const auto *c = static_cast<const KEntityComponment *>(e.data());
        // Finds the square's component in both entries: the part itself, or the first child when
        // the entry is the root without an entity. The checks below then serve for both.
        const KEntityHandle top = c->entity() ? e : c->children().value(0);
        if (!c->entity())
            ++roots;
        QVERIFY(top);
        const auto *t = static_cast<const KEntityComponment *>(top.data());
        QCOMPARE(t->entity()->type(), POLYLINE);
        QCOMPARE(t->entity()->params(), square->params());
        QCOMPARE(t->children().size(), 1);
        const auto *held = static_cast<const KEntityComponment *>(t->children().first().data());
        QCOMPARE(held->entity()->type(), CIRCLE);
        QCOMPARE(held->entity()->params(), circle->params());
        // The layer was set on the part alone, so this also shows that a child nested under the
        // root keeps its own layer.
        QCOMPARE(top->layer(), 3);
        QCOMPARE(top->extentsRect(), part->extentsRect());
    }
    QCOMPARE(roots, 1);
}

// Three records go in and one point comes out. The maps are built as CBOR directly, so the NaN
// reaches the file as a number.
void TestJobFile::nonFiniteRecordsAreSkipped()
{
    // Huge coordinates whose extents overflow, and a non-finite number in d.
    QCborMap bad;
    bad.insert(QStringLiteral("t"), 1);
    bad.insert(QStringLiteral("d"), QCborArray{0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), 1.0});
    QCborMap huge;
    huge.insert(QStringLiteral("t"), 5);
    // Each number is finite, but the centre plus the radius is 2e308, beyond the largest double of
    // about 1.8e308. A check of the single numbers would let this pass; the extents have to be
    // tested.
    huge.insert(QStringLiteral("d"), QCborArray{1e308, 0.0, 1e308, 0.0, 2 * M_PI});
    QCborMap good;
    good.insert(QStringLiteral("t"), 0);
    good.insert(QStringLiteral("d"), QCborArray{4.0, 4.0});
    QCborMap job;
    job.insert(QStringLiteral("ents"), QCborArray{bad, huge, good});
    QVERIFY(writeBytes(path("nonfinite.vxc"), QCborValue(job).toCbor()));
    KDocument doc;
    QVERIFY(doc.readJobFile(path("nonfinite.vxc"), true, false));
    QCOMPARE(doc.entityCount(), 1);
    // The point is third in the file but gets number 1, since dropped records do not use up
    // numbers.
    QCOMPARE(doc.entities().first()->order, 1);
}

void TestJobFile::shortRecordsDroppedAndCounted()
{
    // A good line, a line of three numbers, a circle without its radius and
    // a group holding a good line and a point of one number: the parts of
    // zeros stay out of the drawing and the log says how many were dropped.
    const QJsonObject line{{"t", 1}, {"d", QJsonArray{0, 0, 10, 0}}};
    // Three records are dropped: the line of three numbers, the circle of two and the point inside
    // the group. The group's d holds records instead of numbers, so the count has to include
    // nested ones.
    const QJsonObject job{
        {"ents", QJsonArray{line, QJsonObject{{"t", 1}, {"d", QJsonArray{5, 5, 0}}},
                            QJsonObject{{"t", 5}, {"d", QJsonArray{1, 1}}},
                            QJsonObject{{"t", 7}, {"d", QJsonArray{line, QJsonObject{{"t", 0}, {"d", QJsonArray{2}}}}}}}}};
    QVERIFY(writeBytes(path("short.vxc"), jobBytes(job)));
    // The log line about dropped records is wanted for a silent read as well.
    for (const bool silent : {false, true}) {
        KDocument doc;
        LogCapture log;
        QVERIFY(doc.readJobFile(path("short.vxc"), silent, false));
        QCOMPARE(doc.entityCount(), 2);
        // Two top-level entities remain, the line and the group, and the group has lost its point,
        // so flattening gives two equal lines.
        QCOMPARE(flattenEntitys(doc.entities(), true, false).size(), 2);
        for (const KEntityHandle &e : flattenEntitys(doc.entities(), true, false))
            QCOMPARE(e->params(), QList<double>({0, 0, 10, 0}));
        QVERIFY2(LogCapture::lines().contains(QStringLiteral("3 个图元的数值无效，未导入")),
                 qPrintable(LogCapture::lines().join('\n')));
    }
}

void TestJobFile::sameFileTwiceSameDocument()
{
    KDocument source;
    // Orders 2, 1 and 3 differ from the adding order, so the comparisons below depend on the cut
    // order being kept.
    source.addEntity(withLayer(makeEntity<KEntityArc>(0, 0, 5, 0.0, 1.0), 2, 2), false);
    source.addEntity(withLayer(makeEntity<KEntityPoint>(3, 3), 4, 1), false);
    source.addEntity(withLayer(makeEntity<KEntityEllipse>(1, 1, 2, 2, 0.3, 0.0, 2 * M_PI), 19, 3), false);
    QVERIFY(source.writeJobFile(path("twice.vxc")));
    KDocument a;
    KDocument b;
    QVERIFY(a.readJobFile(path("twice.vxc"), true, false));
    QVERIFY(b.readJobFile(path("twice.vxc"), true, false));
    QCOMPARE(recordsOf(a), recordsOf(b));
    QCOMPARE(recordsOf(a), recordsOf(source));
    // Reading again into a filled document replaces its drawing.
    QVERIFY(a.readJobFile(path("twice.vxc"), true, false));
    QCOMPARE(a.entityCount(), 3);
    // Writing what was read gives the same bytes.
    QVERIFY(a.writeJobFile(path("twice2.vxc")));
    // Needs the same output for the same content. The parameters and curves come from shared
    // objects that these silent reads without import leave alone, so both saves store the same
    // values.
    QCOMPARE(readBytes(path("twice2.vxc")), readBytes(path("twice.vxc")));
}

// Holds container bytes that must not open, from near misses to plain noise. The last four rows
// carry a word instead of bytes, which refusedFiles() turns into a missing file, an oversized one,
// a folder or an empty path.
void TestJobFile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QJsonObject job{{"ents", QJsonArray{QJsonObject{{"t", 1}, {"d", QJsonArray{0, 0, 1, 0}}, {"s", 0x20001}}}}};
    const QByteArray good = jobBytes(job);
    QTest::newRow("truncated") << good.left(good.size() - 3);
    QTest::newRow("truncated to one byte") << good.left(1);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("JSON text") << QJsonDocument(job).toJson();
    QByteArray random(512, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char &c : random)
        c = char(rng.bounded(256));
    QTest::newRow("random bytes") << random;
    QTest::newRow("an array, not a map") << QCborValue(QCborArray{1, 2}).toCbor();
    // The map at the front is complete and valid. A reader that stopped after the first value
    // would accept this, so leftover bytes have to be checked.
    QTest::newRow("a map followed by more") << good + QByteArray("\x01", 1);
    QTest::newRow("two maps") << good + good;
    // Announces far more text than follows. It has to end in a refusal and not in an attempt to
    // reserve that much memory.
    QTest::newRow("huge string length") << QByteArray::fromHex("a164" "74657874" "7b" "ffffffffffffffff");
    QByteArray deep;
    // At 100000 levels a parser that recurses without a limit would run out of stack.
    for (int i = 0; i < 100000; ++i)
        deep += char(0x81); // nested one-element arrays
    QTest::newRow("deep nesting") << QByteArray::fromHex("a16164") + deep + char(0x00);
    QTest::newRow("a missing file") << QByteArray("MISSING");
    QTest::newRow("a file larger than any job") << QByteArray("HUGE");
    QTest::newRow("a folder") << QByteArray("FOLDER");
    QTest::newRow("an empty path") << QByteArray("NOPATH");
}

// A refused file must leave no trace: the entities, the changed flag and the extends hook are
// checked after the failed read.
void TestJobFile::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    KDocument *doc = KDocument::document(0);
    const KEntityHandle kept = makeEntity<KEntityLine>(0, 0, 3, 3);
    doc->addEntity(kept, false);
    // Set to true, so a read that cleared the flag before it had accepted the file would be
    // caught.
    KUserSetting::instance()->setIsChangeEntitys(true);
    QString file = path("refused.vxc");
    // Rows share one name, and the row before may have left a file or a folder there. remove()
    // deals with the first and removeRecursively() with the second.
    QFile::remove(file);
    QDir(file).removeRecursively();
    if (bytes == "HUGE") {
        // A sparse file: its size without the disk space.
        QFile f(file);
        // One byte more than 1 GiB (2^30 + 1).
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize((qint64(1) << 30) + 1));
    } else if (bytes == "FOLDER") {
        QVERIFY(QDir().mkpath(file));
    } else if (bytes == "NOPATH") {
        file.clear();
    } else if (bytes != "MISSING") {
        QVERIFY(writeBytes(file, bytes));
    }

    bool extendsSeen = false;
    jobExtendsReadHook() = [&](const QJsonObject &) { extendsSeen = true; };
    LogCapture log;
    // Read as a normal open with parameters, the case with the most side effects, so that none can
    // hide behind a flag.
    QVERIFY(!doc->readJobFile(file, false, true));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("打开文件失败")));
    QCOMPARE(doc->entities(), KEntityList({kept}));
    QVERIFY(KUserSetting::instance()->isChangeEntitys());
    QVERIFY(!extendsSeen);
}

void TestJobFile::mutatedFilesNeverCrash()
{
    // Every truncation and random byte flips of a small job either open or
    // are refused with the document untouched.
    KDocument source;
    source.addEntity(makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 1}, {5, 0, 0}, {5, 5, 0}}), false);
    source.addEntity(splineMoveCubicLine(), false);
    source.addEntity(makeEntity<KEntityCircle>(1, 1, 1, 0.0, false), false);
    // Entities and a small settings record; the parameter and curve members
    // check their own values.
    QJsonArray ents;
    for (const KEntityHandle &e : source.entities())
        ents.append(entityToJson(e));
    const QByteArray good =
        jobBytes(QJsonObject{{"ents", ents}, {"extends", QJsonObject{{"isCutCube", false}, {"leadInLength", 2}}}});
    QRandomGenerator rng(99);
    LogCapture quiet;
    QList<QJsonObject> records;
    jobExtendsReadHook() = [&records](const QJsonObject &r) { records << r; };
    // The first good.size() rounds cut the file to 0, 1, 2 bytes and so on up to one short of
    // whole. The 400 rounds after that keep the length and overwrite bytes.
    for (int round = 0; round < good.size() + 400; ++round) {
        QByteArray bytes = good;
        if (round < good.size()) {
            bytes.truncate(round);
        } else {
            // Overwrites one to four places. A place can be drawn twice or get its old value, so a
            // round may leave the file intact and it then opens.
            for (int flips = 1 + rng.bounded(4); flips > 0; --flips)
                bytes[rng.bounded(bytes.size())] = char(rng.bounded(256));
        }
        QVERIFY(writeBytes(path("fuzz-m.vxc"), bytes));
        KDocument doc;
        const KEntityHandle kept = makeEntity<KEntityPoint>(9, 9);
        doc.addEntity(kept, false);
        if (!doc.readJobFile(path("fuzz-m.vxc"), true, false)) {
            // A refusal has to leave exactly the point put in beforehand; a partly replaced
            // drawing would fail here.
            QCOMPARE(doc.entities(), KEntityList({kept}));
        } else {
            // The job has three records, so more entities would mean that damaged data was read as
            // extra ones. Those that were read need finite extents.
            QVERIFY(doc.entityCount() <= 3);
            for (const KEntityHandle &e : doc.entities())
                QVERIFY(isFiniteBox(entityExtentsBox(*e)));
        }
    }
}

void TestJobFile::refusedWrites_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder; "" the empty path
    QTest::newRow("empty path") << "";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("missing folder") << "missing/x.vxc";
    QTest::newRow("a file as folder") << "plain.txt/x.vxc";
}

// Targets that cannot be written must give false and a log line, and must not harm what already
// exists at or above the path.
void TestJobFile::refusedWrites()
{
    QFETCH(QString, target);
    QDir().mkpath(path("folder"));
    QVERIFY(writeBytes(path("plain.txt"), "plain"));
    KDocument doc;
    doc.addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), false);
    LogCapture log;
    // path("") would give the test folder instead of an empty path, so the empty case passes its
    // own QString.
    QVERIFY(!doc.writeJobFile(target.isEmpty() ? QString() : path(target)));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("保存文件失败")));
    QVERIFY(QFileInfo(path("folder")).isDir());
    QCOMPARE(readBytes(path("plain.txt")), QByteArray("plain"));
}

void TestJobFile::readOnlyFolderKeepsOldFile()
{
    // A child without root rights tries to replace a job in a folder it may
    // not write: the write fails and the old file stays byte for byte.
    QTemporaryDir base;
    // QTemporaryDir makes its folder for the owner alone. The child runs under another user id and
    // needs read and execute rights here to reach the folder below.
    QVERIFY(QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const QString folder = base.filePath("ro");
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + "/old.vxc";
    const QByteArray old("old job bytes");
    QVERIFY(writeBytes(file, old));
    // The file itself may be written by anyone: only the folder refuses.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    // Without write permission on the folder no file can be created or renamed in it, which is
    // what replacing the old job needs.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QVERIFY(QFile::setPermissions(folder, readOnly));

    KDocument doc;
    doc.addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), false);
    bool written = true;
    // Root is not held back by permission bits, so the write is tried in a child that gives up its
    // rights. The parent keeps its own and can tidy up afterwards.
    if (geteuid() == 0) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            alarm(30); // the child never outlives a stuck write
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group. Exit code 3 keeps a failure here apart from the result of the write.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            // _exit() skips destructors and exit handlers, so the child does not delete the
            // temporary folders the parent still uses. Code 1 means the file was written, 0 that
            // the write was refused.
            _exit(doc.writeJobFile(file) ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // False when a signal ended the child, as the alarm does after 30 seconds.
        QVERIFY(WIFEXITED(status));
        QVERIFY(WEXITSTATUS(status) != 3);
        written = WEXITSTATUS(status) == 1;
    } else {
        // Expected in this branch alone: with a child the warnings come up in the other process,
        // and ignoreMessage() here would wait for them in vain.
        QTest::ignoreMessage(QtWarningMsg, "保存文件失败");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("old.vxc"));
        written = doc.writeJobFile(file);
    }
    QVERIFY(!written);
    QCOMPARE(readBytes(file), old);
    // The owner needs write permission back, or QTemporaryDir could not delete the file inside the
    // folder.
    QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
}

void TestJobFile::fullDiskKeepsOldFile()
{
    // A file-size limit stands in for a full disk: the write stops half-way.
    const QString file = path("full.vxc");
    const QByteArray old("the previous job");
    QVERIFY(writeBytes(file, old));
    KDocument doc;
    // Makes the job much larger than the 4096 bytes allowed below, so the limit is hit during the
    // write.
    for (int i = 0; i < 2000; ++i)
        doc.addEntity(makeEntity<KEntityLine>(i, 0, i, 1), false);

    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error that the code under test can handle.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::ignoreMessage(QtWarningMsg, "保存文件失败");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("full.vxc"));
    const bool written = doc.writeJobFile(file);
    // Restored before any check, because a failing QVERIFY returns at once and would leave the
    // limit on the rest of the run.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!written);
    QCOMPARE(readBytes(file), old);
    // Also looks for names that continue after full.vxc, hidden ones included, so a partly written
    // temporary file left behind would show up.
    QCOMPARE(QDir(m_dir.path()).entryList({"full.vxc*"}, QDir::Files | QDir::Hidden), QStringList({"full.vxc"}));
}

void TestJobFile::hooks()
{
    KDocument doc;
    doc.addEntity(makeEntity<KEntityPoint>(0, 0), false);

    // Default hooks: an empty record is written, a read record is ignored.
    QVERIFY(doc.writeJobFile(path("hooks.vxc")));
    QVERIFY(decoded(path("hooks.vxc")).value("extends").toObject().isEmpty());

    // Returns the settings record that a save stores under extends; the write below has to call it
    // and keep its number.
    jobExtendsWriteHook() = [] { return QJsonObject{{"leadInLength", 4.5}}; };
    QVERIFY(doc.writeJobFile(path("hooks.vxc")));
    QCOMPARE(decoded(path("hooks.vxc")).value("extends").toObject().value("leadInLength").toDouble(), 4.5);

    QList<QJsonObject> seen;
    jobExtendsReadHook() = [&seen](const QJsonObject &r) { seen << r; };
    QVERIFY(doc.readJobFile(path("hooks.vxc"), true, false));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().value("leadInLength").toDouble(), 4.5);

    // "extends" of the wrong type reaches the hook as an empty object; a file
    // without it does not call the hook at all.
    QVERIFY(writeBytes(path("hooks2.vxc"), jobBytes(QJsonObject{{"extends", 5}, {"ents", "x"}})));
    // Here ents is a string, yet the read succeeds and leaves an empty drawing: a wrong type
    // inside a valid map is not a damaged container.
    QVERIFY(doc.readJobFile(path("hooks2.vxc"), true, false));
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen.last().isEmpty());
    QCOMPARE(doc.entityCount(), 0);
    QVERIFY(writeBytes(path("hooks3.vxc"), jobBytes(QJsonObject{{"ents", QJsonArray()}})));
    QVERIFY(doc.readJobFile(path("hooks3.vxc"), true, false));
    // Still two calls, so a file without settings cannot make the hook overwrite current ones with
    // an empty record.
    QCOMPARE(seen.size(), 2);

    // Empty functions put the defaults back.
    jobExtendsReadHook() = nullptr;
    jobExtendsWriteHook() = nullptr;
    QVERIFY(doc.readJobFile(path("hooks.vxc"), true, false));
    QVERIFY(doc.writeJobFile(path("hooks.vxc")));
    QVERIFY(decoded(path("hooks.vxc")).value("extends").toObject().isEmpty());
}

// The queue reset, the changed flag and the end of break point cutting belong to a normal read
// into the main drawing. The first two reads each miss one condition, a main document or a read
// that is not silent, and have to leave all three alone.
void TestJobFile::silentReadIntoScratchDocument()
{
    KDocument source;
    source.addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), false);
    QVERIFY(source.writeJobFile(path("scratch.vxc")));

    KUserSetting *s = KUserSetting::instance();
    s->setIsChangeEntitys(false);
    s->setIsAllowBreakPointCut(true);
    int resets = 0;
    // Counts the resets instead of performing one. It captures a local variable, so it is removed
    // again before the test ends.
    KDocument::setCutPathQueueReset([&resets] { ++resets; });
    KDocument preview;
    QVERIFY(preview.readJobFile(path("scratch.vxc"), false, false));
    KDocument *main = KDocument::document(0);
    QVERIFY(main->readJobFile(path("scratch.vxc"), true, false));
    QCOMPARE(resets, 0);
    QVERIFY(!s->isChangeEntitys());
    QVERIFY(s->isAllowBreakPointCut());
    // A normal read into the drawing marks it.
    QVERIFY(main->readJobFile(path("scratch.vxc"), false, false));
    QCOMPARE(resets, 1);
    QVERIFY(s->isChangeEntitys());
    QVERIFY(!s->isAllowBreakPointCut());
    KDocument::setCutPathQueueReset(nullptr);
    // Shared settings outlive the test and cleanup() does not touch this one.
    s->setIsAllowBreakPointCut(false);
}

void TestJobFile::imagePaths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected"); // relative to the job folder; empty: refused
    QTest::newRow("relative") << "pic.png" << "pic.png";
    QTest::newRow("relative in a sub-folder") << "sub/deep.png" << "sub/deep.png";
    QTest::newRow("backslashes") << "sub\\deep.png" << "sub/deep.png";
    // imagePaths() replaces the @ with the absolute path of the job folder, which is not known
    // while the table is built.
    QTest::newRow("absolute") << "@/pic.png" << "pic.png";
    QTest::newRow("missing") << "gone.png" << "";
    QTest::newRow("not a picture") << "text.png" << "";
    QTest::newRow("a folder") << "sub" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("http URL") << "http://example.com/pic.png" << "";
    // Names a picture that exists, so it is the URL form itself that has to be refused.
    QTest::newRow("file URL") << "file://@/pic.png" << "";
    QTest::newRow("network share") << "\\\\server\\share\\pic.png" << "";
    QTest::newRow("double slash") << "//server/share/pic.png" << "";
    // Reading this device never reaches an end, so a loader that simply tried to read it all would
    // hang.
    QTest::newRow("device") << "/dev/zero" << "";
    // System calls end a name at the NUL and would open pic.png, a file other than the one the
    // string names.
    QTest::newRow("embedded NUL") << QString("pic.png") + QChar(0) + "x" << "";
}

void TestJobFile::imagePaths()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QString folder = path("images");
    QDir().mkpath(folder + "/sub");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder + "/pic.png"));
    QVERIFY(picture.save(folder + "/sub/deep.png"));
    QVERIFY(writeBytes(folder + "/text.png", "not an image"));
    stored.replace('@', folder);
    const QString got = jobImagePath(stored, folder);
    // The canonical path is expected because the temporary folder may itself be reached through a
    // symbolic link.
    QCOMPARE(got, expected.isEmpty() ? QString() : QFileInfo(folder + "/" + expected).canonicalFilePath());
}

// Parameters follow the import flag alone, while curves need the import flag and a read that is
// not silent.
void TestJobFile::parametersAndCurves_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("importParameters");
    QTest::addColumn<bool>("parametersTaken");
    QTest::addColumn<bool>("curvesTaken");
    QTest::newRow("open") << false << true << true << true;
    QTest::newRow("silent with parameters") << true << true << true << false;
    QTest::newRow("without parameters") << false << false << false << false;
    QTest::newRow("silent preview") << true << false << false << false;
}

void TestJobFile::parametersAndCurves()
{
    QFETCH(bool, silent);
    QFETCH(bool, importParameters);
    QFETCH(bool, parametersTaken);
    QFETCH(bool, curvesTaken);
    KProcessParameter *pp = KProcessParameter::instance();
    KCurseManager *curves = KCurseManager::instance();
    // The parameters and curves are shared objects, so the original values are kept both for
    // comparing and for putting back at the end.
    const QList<double> originalSpeeds = pp->lineSpeed();
    const CurseInfo originalCurve = curves->curse(5, false);

    QList<double> speeds = originalSpeeds;
    // Eleven more than the original, so the check after the read can tell the file's value from
    // the one in place.
    speeds[3] = originalSpeeds[3] + 11.0;
    pp->setLineSpeed(speeds);
    CurseInfo curve = originalCurve;
    curve.points = {QPointF(0.0, 0.1), QPointF(0.5, 0.7), QPointF(1.0, 0.9)};
    curves->curseData(5, false) = curve;

    KDocument doc;
    doc.addEntity(makeEntity<KEntityLine>(0, 0, 1, 1), false);
    QVERIFY(doc.writeJobFile(path("params.vxc")));
    const QJsonObject stored = decoded(path("params.vxc"));
    // All 20 curves are stored, although just the one at index 5 was changed.
    QCOMPARE(stored.value("cursePoints").toArray().size(), 20);
    QCOMPARE(stored.value("processParameter").toObject(), pp->toJson());

    // Other values in place, then the file read.
    pp->setLineSpeed(originalSpeeds);
    curves->curseData(5, false) = originalCurve;
    QVERIFY(doc.readJobFile(path("params.vxc"), silent, importParameters));
    QCOMPARE(pp->lineSpeed()[3], parametersTaken ? speeds[3] : originalSpeeds[3]);
    QCOMPARE(curves->curse(5, false).points, curvesTaken ? curve.points : originalCurve.points);

    // cleanup() does not reset these objects, so later tests would otherwise save and compare the
    // changed values.
    pp->setLineSpeed(originalSpeeds);
    curves->curseData(5, false) = originalCurve;
}

// Runs with a QCoreApplication, so no display is needed; QImage and QPainterPath work without a
// GUI application.
QTEST_GUILESS_MAIN(TestJobFile)
#include "test_jobfile.moc"

// Small drawings that cost much to import: nested block references whose
// fan-out multiplies the walk, arrays of arrays, splines of absurd degree,
// parameter spans of billions of turns, texts far out of range. Each one ends
// quickly on both import paths, refused with a warning or bounded, and a
// refused file leaves the drawing on screen alone.

#include "dxftestsupport.h"

#include "document/kdocument.h"
#include "document/kdwginterface.h"
#include "document/kdxfimport.h"
#include "document/kjobentityrecord.h"

#include "craft/kentitytype.h"
#include "entity/kentities.h"
#include "settings/kusersetting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>

using namespace DxfTest;
using Pairs = QList<QPair<int, QString>>;

namespace {

// A hang guard, not a speed goal: each of these ends in well under a second
// on its own; the guard leaves room for a machine loaded by a parallel run.
constexpr qint64 kGuardMs = 10000;

// A valid line from (0,0) to (1,0). Later tests put it beside a broken record, so a reader that
// skips the broken one still has an entity to keep.
const Pairs kLine{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
// A LINE of no length: dropped by both paths, so its block imports nothing.
const Pairs kNothing{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}};

// The checks in bothPaths test for Refused and treat the other values as an import that succeeds.
// Opens together with a limit of 0 asks for more on the normal path: the file opens, but a warning
// must explain why nothing came out of it.
enum Outcome { Refused, Bounded, Opens };

// Counts entities after nested groups and arrays are flattened, so copies count one by one: a 300
// x 300 nested array of one line is expected to give 90000.
qint64 basicCount(const KEntityList &entities)
{
    return flattenEntitys(entities, true, false).size();
}

// The lines of a drawing as sorted (x1, y1, x2, y2) rows, moved so that the
// box centre lies at the origin (the quick path centres what it opens).
QVector<std::array<qint64, 4>> centredLines(const KEntityList &entities)
{
    const KEntityList basics = flattenEntitys(entities, true, false);
    const QRectF box = extents(basics);
    const QPointF c = box.center();
    QVector<std::array<qint64, 4>> rows;
    rows.reserve(basics.size());
    // Rounds to millionths and stores integers, so 0.25 becomes 250000. The two import paths reach
    // a coordinate by different sums, and tiny floating-point differences would otherwise upset
    // both the sort and the exact comparison.
    const auto grid = [](double v) { return qint64(std::llround(v * 1e6)); };
    for (const KEntityHandle &e : basics) {
        // One entity of another type empties the whole result. The caller therefore has to check
        // the number of rows before comparing two results, since two empty lists would be equal.
        // The check also makes the static_cast below valid.
        if (e->type() != LINE)
            return {};
        const auto *l = static_cast<const KEntityLine *>(e.data());
        rows.append({grid(l->x1() - c.x()), grid(l->y1() - c.y()), grid(l->x2() - c.x()), grid(l->y2() - c.y())});
    }
    // The order in which the copies were created must not matter, so the rows are sorted. The
    // direction of a line still counts: start and end are not swapped into a common order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// True only if the file opened and every byte was accepted. The file closes when the function
// returns, so the caller can open the path straight away.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Qt Test calls the slot ending in _data first and then runs its partner once for each row. The
// slots use both import paths on the same bytes, apart from ellipseSpans, which tries several ways
// to make an ellipse, and refusedFileKeepsTheDrawing, which goes through a document.
class TestHostileDxf : public QObject
{
    Q_OBJECT

private slots:
    void bothPaths_data();
    void bothPaths();
    void nestedCopiesOpenWhole_data();
    void nestedCopiesOpenWhole();
    void unclosedBlocks_data();
    void unclosedBlocks();
    void brokenRecordsCounted_data();
    void brokenRecordsCounted();
    void ellipseSpans_data();
    void ellipseSpans();
    void refusedFileKeepsTheDrawing_data();
    void refusedFileKeepsTheDrawing();
};

void TestHostileDxf::bothPaths_data()
{
    // The values streamed into a row must follow the order of these columns. The outcomes travel
    // as int, which is why the rows cast them and bothPaths fetches int.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("quick");
    // At most this many basic entities when bounded (-1: no check).
    QTest::addColumn<qint64>("atMost");

    // Ten references per level, nine levels, to a block that imports nothing:
    // a billion visits for no entity at all.
    QTest::newRow("fan-out of empty blocks") << nestedReferences(9, 10, 1, 1, kNothing) << int(Refused)
                                            << int(Refused) << qint64(0);
    // The innermost block here has no entity at all, where the row above has one that is dropped.
    // In the grid rows further down, each level multiplies by 300 x 300 = 90000, so three levels
    // make about 7.3e14 copies.
    QTest::newRow("fan-out of an empty block definition")
        << nestedReferences(9, 10, 1, 1, {}) << int(Refused) << int(Refused) << qint64(0);
    // Arrays of 300 x 300 of arrays of arrays of nothing.
    QTest::newRow("grid of grids of nothing")
        << nestedReferences(3, 1, 300, 300, {}) << int(Refused) << int(Opens) << qint64(0);
    // The quick path keeps lines of no length until the open drops them.
    QTest::newRow("grid of grids of points of no length")
        << nestedReferences(3, 1, 300, 300, kNothing) << int(Refused) << int(Refused) << qint64(0);
    // Both spline rows expect the file to open while the spline itself gives no entity. With Opens
    // and a limit of 0 the normal path must also warn, so a spline that vanished silently would
    // fail the row.
    QTest::newRow("spline of degree 2000")
        << entitiesSection(splinePairs(2000, 2010)) << int(Opens) << int(Opens) << qint64(0);
    // The degree is far lower than in the row above, but it comes with 3000 control points, so a
    // limit on the degree of 2000 alone would not cover this row.
    QTest::newRow("spline of degree 60 with many control points")
        << entitiesSection(splinePairs(60, 3000)) << int(Opens) << int(Opens) << qint64(0);
}

void TestHostileDxf::bothPaths()
{
    QFETCH(QByteArray, content);
    QFETCH(int, normal);
    QFETCH(int, quick);
    QFETCH(qint64, atMost);

    // The time is checked after the import has returned. The guard therefore measures a slow
    // import but does not interrupt one.
    QElapsedTimer timer;
    timer.start();
    const Imported imported = importContent(content);
    QVERIFY2(timer.elapsed() < kGuardMs, qPrintable(QStringLiteral("normal path: %1 ms").arg(timer.elapsed())));
    const QString warnings = imported.warnings.join(QLatin1Char('\n'));
    // A refusal on the normal path has three parts: ok is false, no entity is handed over, and at
    // least one warning tells the user why. An error without a warning is not enough.
    if (normal == Refused) {
        QVERIFY(!imported.ok);
        QVERIFY(imported.entities.isEmpty());
        QVERIFY2(!warnings.isEmpty(), qPrintable(imported.error));
    } else {
        QVERIFY2(imported.ok, qPrintable(imported.error));
        // A limit of -1 switches the count check off, while 0 is a real limit that demands an
        // empty result.
        if (atMost >= 0)
            QVERIFY(basicCount(imported.entities) <= atMost);
        if (normal == Opens && atMost == 0) // an entity refused on its own says why
            QVERIFY(!warnings.isEmpty());
    }

    // Restarted so that the quick path gets the full guard time and is not charged for the normal
    // path.
    timer.restart();
    const QuickImported q = quickImport(content);
    QVERIFY2(timer.elapsed() < kGuardMs, qPrintable(QStringLiteral("quick path: %1 ms").arg(timer.elapsed())));
    // The quick path reports a drawing that is too costly through refused and leaves ok true. A
    // file whose structure is broken gives ok false instead, as unclosedBlocks expects.
    QVERIFY(q.ok);
    QCOMPARE(q.refused, quick == Refused);
    if (quick == Refused)
        QVERIFY(q.entities.isEmpty());
    // This runs after a refusal as well, where the list is already known to be empty and passes
    // any limit of 0 or more.
    if (atMost >= 0)
        QVERIFY2(basicCount(q.entities) <= atMost, qPrintable(QString::number(basicCount(q.entities))));
}

// The expected count is the product of the second, third and fourth arguments of nestedReferences,
// raised to the power of the first. For (3, 1, 40, 1) that is 40 cubed = 64000, and for (5, 10, 1,
// 1) it is 10 to the fifth = 100000.
void TestHostileDxf::nestedCopiesOpenWhole_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<bool>("quickOpens");
    // A slanted line, so that copies placed wrong do not coincide.
    const Pairs slanted{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0.5"}, {21, "0.25"}};
    QTest::newRow("300 x 300") << nestedReferences(2, 1, 300, 1, slanted) << qint64(90000) << true;
    QTest::newRow("300 x 300 in rows and columns") << nestedReferences(1, 1, 300, 300, slanted) << qint64(90000) << true;
    QTest::newRow("40 x 40 x 40") << nestedReferences(3, 1, 40, 1, slanted) << qint64(64000) << true;
    // The largest count here that the quick path must still open. Together with the 360000 lines
    // of the last row it brackets the quick path's limit, so moving that limit outside this gap
    // breaks one of the two rows.
    QTest::newRow("60 x 60 x 60") << nestedReferences(3, 1, 60, 1, slanted) << qint64(216000) << true;
    QTest::newRow("fan-out of 10 references, 5 deep") << nestedReferences(5, 10, 1, 1, slanted) << qint64(100000) << true;
    // Past the quick path's copy cap, well inside the normal path's entity cap.
    QTest::newRow("600 x 600") << nestedReferences(2, 1, 600, 1, slanted) << qint64(360000) << false;
}

void TestHostileDxf::nestedCopiesOpenWhole()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, lines);
    QFETCH(bool, quickOpens);

    // Honest nested drawings, well under the entity cap, open whole.
    const Imported imported = importContent(content);
    QVERIFY2(imported.ok, qPrintable(imported.error + imported.warnings.join(QLatin1Char('\n'))));
    // An import that left copies out could still report ok, so an empty warning list is asked for
    // as well as the exact count below.
    QVERIFY2(imported.warnings.isEmpty(), qPrintable(imported.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(basicCount(imported.entities), lines);

    const QuickImported q = quickImport(content);
    QVERIFY(q.ok);
    // The flag is inverted: quickOpens true means refused must be false.
    QCOMPARE(!q.refused, quickOpens);
    if (!quickOpens) {
        // Past the cap the drawing is refused, never opened in part.
        QVERIFY(q.entities.isEmpty());
        // A refused drawing has no entities, so there is nothing to count or to compare with the
        // normal path.
        return;
    }
    QCOMPARE(basicCount(q.entities), lines);
    // Equal counts do not show that the copies stand in the right places, so the positions are
    // compared too. Both sides are centred first, because the two paths may place the same drawing
    // at different offsets.
    const auto normal = centredLines(imported.entities);
    // Must come before the comparison below. centredLines returns an empty list when it meets
    // anything but a line, and two empty lists would compare equal.
    QCOMPARE(normal.size(), int(lines));
    QVERIFY(centredLines(q.entities) == normal);
}

namespace {

// Runs from (5,5) to (9,0), clear of kLine, so a drawing with both has two distinct lines.
const Pairs kSecondLine{{0, "LINE"}, {8, "0"}, {10, "5"}, {20, "5"}, {11, "9"}, {21, "0"}};

// Wraps the two lists in a BLOCKS section followed by an ENTITIES section. The block records go in
// as given, with no ENDBLK added, so a caller makes an unclosed block simply by leaving ENDBLK
// out.
QByteArray withBlocks(const Pairs &blocks, const Pairs &entities)
{
    return groups(Pairs{{0, "SECTION"}, {2, "BLOCKS"}} + blocks + Pairs{{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}
                  + entities + Pairs{{0, "ENDSEC"}, {0, "EOF"}});
}

// Opens a block named B with its base point at the origin and does not close it. referenceWith
// inserts a block by this same name, so the two must change together.
const Pairs kBlockHead{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}};

} // namespace

void TestHostileDxf::unclosedBlocks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    // Block B is defined but never inserted, so its line must not count: the expected result is
    // the two lines of the ENTITIES section, not three.
    QTest::newRow("block closed by ENDBLK") << withBlocks(kBlockHead + kLine + Pairs{{0, "ENDBLK"}}, kLine + kSecondLine)
                                            << true;
    // Both would swallow every later entity and open as an empty drawing.
    QTest::newRow("block without ENDBLK") << withBlocks(kBlockHead + kLine, kLine + kSecondLine) << false;
    // kLine comes before the stray BLOCK and could be read without trouble. The file must be
    // refused all the same, not opened with one line out of two.
    QTest::newRow("stray BLOCK among the entities") << entitiesSection(kLine + kBlockHead + kSecondLine) << false;
    // No entity follows the BLOCK here, so nothing would be lost by ignoring it, yet the refusal
    // must be the same.
    QTest::newRow("stray BLOCK as the last entity") << entitiesSection(kLine + kSecondLine + kBlockHead) << false;
}

void TestHostileDxf::unclosedBlocks()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    const Imported imported = importContent(content);
    const QuickImported q = quickImport(content);
    if (opens) {
        QVERIFY2(imported.ok, qPrintable(imported.error));
        QCOMPARE(basicCount(imported.entities), qint64(2));
        QVERIFY(q.ok && !q.refused);
        QCOMPARE(basicCount(q.entities), qint64(2));
        return;
    }
    // Refused with a word, never opened as something else.
    QVERIFY(!imported.ok);
    // The check looks for the word ENDBLK and leaves the rest of the text free, so the message may
    // be reworded as long as it names the missing record.
    QVERIFY2(imported.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("ENDBLK")),
             qPrintable(imported.warnings.join(QLatin1Char('\n'))));
    // Here ok itself is false. A drawing over the quick path's limit keeps ok true and sets
    // refused instead.
    QVERIFY(!q.ok);
}

namespace {

// The warnings logged while it lives.
struct WarningLog
{
    // A Qt message handler is a plain function with no object behind it, so the collected lines
    // have to be static. All instances share this one list.
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    // Keeps the warnings and drops messages of other types. Nothing is passed on to the previous
    // handler, so the test output stays silent while a log is alive.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler previous;
    // The list outlives each instance. Without the clear, a warning from an earlier row could
    // satisfy the check of a later one.
    WarningLog() : previous(qInstallMessageHandler(handler)) { lines().clear(); }
    // Puts back the handler that was in place before, so Qt Test reports messages again once the
    // log goes out of scope.
    ~WarningLog() { qInstallMessageHandler(previous); }
};

// Inserts block B at (1,1). The caller adds the groups under test: 41 and 42 are the x and y
// scale, 70 and 71 the column and row counts, 44 and 45 the column and row spacing.
Pairs referenceWith(const Pairs &groupsOfInsert)
{
    return Pairs{{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "1"}, {20, "1"}} + groupsOfInsert;
}

} // namespace

void TestHostileDxf::brokenRecordsCounted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");
    // The text says that the numbers of 1 entity are invalid and that it was not imported. It is
    // compared as a whole, so the leading 1 matters: counting the same broken record twice fails
    // the row.
    const QString one = QStringLiteral("1 个图元的数值无效，未导入");
    const Pairs block = kBlockHead + kSecondLine + Pairs{{0, "ENDBLK"}};
    QTest::newRow("column spacing -1e300")
        << withBlocks(block, kLine + referenceWith({{70, "2"}, {71, "2"}, {44, "-1e300"}, {45, "1"}})) << one;
    QTest::newRow("row spacing 1e300")
        << withBlocks(block, kLine + referenceWith({{70, "2"}, {71, "2"}, {44, "1"}, {45, "1e300"}})) << one;
    QTest::newRow("scale 1e300") << withBlocks(block, kLine + referenceWith({{41, "1e300"}})) << one;
    // 1e13 is an ordinary finite double, so testing for infinity after scaling would not catch it.
    // The row asks for a limit on size.
    QTest::newRow("scale 1e13") << withBlocks(block, kLine + referenceWith({{42, "1e13"}})) << one;
    // The group 42 stands between the two vertices and belongs to the first, so the segment from
    // (0,0) to (5,0) carries the impossible bulge.
    QTest::newRow("bulge 1e300")
        << entitiesSection(kLine + Pairs{{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"},
                                         {42, "1e300"}, {10, "5"}, {20, "0"}})
        << one;
    QTest::newRow("ellipse ratio 1e300")
        << entitiesSection(kLine + Pairs{{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                                         {40, "1e300"}, {41, "0"}, {42, "6.283185307179586"}})
        << one;
    // A ratio of 0 gives the minor axis no length. The parameters span a full turn, as in the row
    // above, so the ratio is the one bad value.
    QTest::newRow("ellipse ratio 0")
        << entitiesSection(kLine + Pairs{{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                                         {40, "0"}, {41, "0"}, {42, "6.283185307179586"}})
        << one;
    QTest::newRow("circle of radius -2")
        << entitiesSection(kLine + Pairs{{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "-2"}}) << one;
    // The block is placed in two columns 20 apart, yet the warning must say 1: the broken record
    // is counted once, not once for each copy.
    QTest::newRow("broken line in a block placed twice")
        << withBlocks(kBlockHead + Pairs{{0, "LINE"}, {8, "0"}, {10, "1e300"}, {20, "0"}, {11, "1"}, {21, "0"}}
                          + kSecondLine + Pairs{{0, "ENDBLK"}},
                      kLine + referenceWith({{70, "2"}, {44, "20"}}))
        << one;
    // A cubic spline with four control points needs 4 + 3 + 1 = 8 knots, while this one declares
    // 100005. The loop below really writes that many, so the declared and the actual number agree
    // and the size alone is what gets refused.
    Pairs spline{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "100005"}, {73, "4"}, {74, "0"}};
    for (int i = 0; i < 100005; ++i)
        spline += {40, QString::number(i)};
    for (int i = 0; i < 4; ++i)
        spline += Pairs{{10, QString::number(i)}, {20, "0"}, {30, "0"}};
    QTest::newRow("spline over the knot bound") << entitiesSection(kLine + spline)
                                                << QStringLiteral("knots over size 100005");
}

void TestHostileDxf::brokenRecordsCounted()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    // Both paths drop what the numbers cannot give, keep the rest and say so.
    const Imported imported = importContent(content);
    QVERIFY2(imported.ok, qPrintable(imported.error));
    // contains looks for a list element equal to the whole text, not for a part of one.
    QVERIFY2(imported.warnings.contains(warning), qPrintable(imported.warnings.join(QLatin1Char('\n'))));

    // The normal path returns its warnings with the result, but the quick path's are read from
    // Qt's message log. The handler is installed just before the quick import, so nothing logged
    // by the normal import can pass for it.
    WarningLog log;
    const QuickImported q = quickImport(content);
    QVERIFY(q.ok && !q.refused);
    QVERIFY2(WarningLog::lines().contains(warning), qPrintable(WarningLog::lines().join(QLatin1Char('\n'))));
    const qint64 kept = basicCount(imported.entities);
    // kLine is sound in each row, so an import that threw everything away fails here even if both
    // paths agreed on zero.
    QVERIFY(kept >= 1);
    QCOMPARE(basicCount(q.entities), kept);
}

void TestHostileDxf::ellipseSpans_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("sweep"); // what the entity keeps
    const double turn = 2 * 3.14159265358979323846;
    // 2147483648 is one more than a signed 32-bit integer can hold, and the span is about 3.4e8
    // turns. One turn must remain.
    QTest::newRow("2^31 rad") << 0.0 << 2147483648.0 << turn;
    QTest::newRow("1e9 rad") << 1.0 << 1e9 << turn;
    // The sign survives the cut: a span running backwards keeps one backward turn.
    QTest::newRow("backwards 1e9 rad") << 1e9 << 0.0 << -turn;
    // The start has to be brought near zero without losing the sweep. Near 1e11 neighbouring
    // doubles lie about 1.5e-5 apart, so both halves are exact and the difference is 1.0.
    QTest::newRow("start far out") << 1e11 + 0.5 << 1e11 + 1.5 << 1.0;
    QTest::newRow("a quarter") << 0.0 << turn / 4 << turn / 4;
}

void TestHostileDxf::ellipseSpans()
{
    // Every way into the drawing keeps at most one turn of an ellipse.
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, sweep);
    // A failing QVERIFY2 in here returns from the lambda, not from the test. The failure is
    // recorded, and the ways that follow are still tried.
    auto check = [sweep](const KEntityHandle &e, const char *path) {
        QVERIFY2(e && e->type() == ELLIPSE, path);
        const auto *ellipse = static_cast<const KEntityEllipse *>(e.data());
        const double kept = ellipse->endParam() - ellipse->startParam();
        // The tolerance grows with the sweep but not below 1e-3: for a full turn of 6.283 it is
        // about 0.0063.
        QVERIFY2(std::abs(kept - sweep) < 1e-3 * std::max(1.0, std::abs(sweep)),
                 qPrintable(QStringLiteral("%1: %2").arg(path).arg(kept, 0, 'g', 17)));
        QVERIFY2(std::abs(ellipse->startParam()) <= 2 * 3.14159265358979323846 + 1e-9, path);
        // A span of 1e9 rad is about 1.6e8 turns. If it were kept whole, the outline could not
        // stay under this number of points.
        QVERIFY(e->toPoints(0.01).size() < 10000);
    };
    QElapsedTimer timer;
    timer.start();
    check(makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, start, end), "entity");
    QJsonObject record;
    record.insert(QStringLiteral("t"), 6);
    // The same seven values as in the constructor call above, in the same order, so the job record
    // must arrive at the same ellipse.
    record.insert(QStringLiteral("d"), QJsonArray{0, 0, 10, 0, 0.5, start, end});
    check(entityFromJson(record), "job record");
    // Written with 17 significant digits so that the doubles survive the text. With the default of
    // six, 1e11 + 0.5 and 1e11 + 1.5 would both become 1e+11 and the sweep would be gone.
    const QByteArray content = entitiesSection({{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                                                {40, "0.5"}, {41, QString::number(start, 'g', 17)},
                                                {42, QString::number(end, 'g', 17)}});
    const QuickImported quick = quickImport(content);
    QCOMPARE(quick.entities.size(), 1);
    // The quick path reads an end below the start as one turn further on.
    if (sweep > 0)
        check(quick.entities.first(), "quick");
    QVERIFY2(timer.elapsed() < kGuardMs, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));

    // Ranges that are no numbers are refused.
    QVERIFY(makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, start, std::nan(""))->hasRefusedGeometry());
    // makeEntity still hands back an object for such values, and the refusal is read from its
    // flag. An infinite start counts as much as an end that is no number.
    QVERIFY(makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, -INFINITY, end)->hasRefusedGeometry());
}

void TestHostileDxf::refusedFileKeepsTheDrawing_data()
{
    QTest::addColumn<bool>("quickReading");
    QTest::addColumn<QByteArray>("content");
    // The same contents go through both ways of opening. The prefix in the row name tells which
    // one failed.
    for (bool quickReading : {false, true}) {
        const char *path = quickReading ? "quick: " : "normal: ";
        QTest::newRow(qPrintable(QString::fromLatin1(path) + "fan-out"))
            << quickReading << nestedReferences(9, 10, 1, 1, kNothing);
        const QByteArray whole = entitiesSection(kLine + Pairs{{0, "LINE"}, {8, "0"}, {10, "5"}, {20, "5"},
                                                               {11, "9"}, {21, "0"}});
        // Keeps the word LINE of the second entity and the 12 bytes after it, so the file stops in
        // the middle of that record, after a first line that is complete.
        QTest::newRow(qPrintable(QString::fromLatin1(path) + "cut inside a section"))
            << quickReading << whole.left(whole.lastIndexOf("LINE") + 16);
        // Both lines and the end of their section are present and just the closing EOF is gone.
        // Even so the file must count as cut short and be refused.
        QTest::newRow(qPrintable(QString::fromLatin1(path) + "cut before the end-of-file mark"))
            << quickReading << whole.left(whole.lastIndexOf("EOF"));
        QTest::newRow(qPrintable(QString::fromLatin1(path) + "stray BLOCK among the entities"))
            << quickReading << entitiesSection(kLine + kBlockHead + kSecondLine);
    }
}

void TestHostileDxf::refusedFileKeepsTheDrawing()
{
    QFETCH(bool, quickReading);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString good = dir.filePath("good.dxf"), bad = dir.filePath("bad.dxf");
    QVERIFY(writeFile(good, entitiesSection(kLine)));
    QVERIFY(writeFile(bad, content));
    // The document is not created here but fetched, and it outlives the row, which is why the test
    // empties it at the end.
    KDocument *doc = KDocument::document(0);
    auto open = [&](const QString &path) { return quickReading ? doc->openDxfQuick(path, false) : doc->open(path, false, false); };
    QVERIFY(open(good));
    const KEntityList before = doc->entities();
    QCOMPARE(before.size(), 1);
    // Opening the good file may have set the flag. Clearing it now means that a flag found set
    // later must come from the refused file.
    KUserSetting::instance()->setIsChangeEntitys(false);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!open(bad));
    QVERIFY2(timer.elapsed() < kGuardMs, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    // Compares the entities themselves with the list taken earlier. Equal counts would not show
    // that the drawing had been emptied and filled again.
    QCOMPARE(doc->entities(), before);
    // A refused file must not mark the drawing as changed either, since nothing in it was touched.
    QVERIFY(!KUserSetting::instance()->isChangeEntitys());
    doc->clear(false);
}

// Creates an application object with GUI support before the slots run, in contrast to
// QTEST_GUILESS_MAIN. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestHostileDxf)
#include "test_hostiledxf.moc"

// The genetic strategy's placement run: every result checked independently
// (exact CGAL areas: no overlaps, nothing outside the sheet or in its holes),
// the same input giving the same result, the placement and scoring rules, the
// fitness, the stop flag, hostile records, and the helpers that spread
// placements over sheets and turn them into drawing entities.

#include "nest/knestdeepnest.h"
#include "nesttesthelpers.h"
#include "nest/knestgeometry.h"

#include "entity/kentities.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace DeepNest;
using NestTest::closedPolyline;

Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

QVector<QPointF> rectPoints(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

// An L made of a foot w x t and an upright t x (h - t), counter-clockwise from the lower left
// corner. t has to be smaller than w and h. With 40, 30 and 10 the area is 400 + 200 = 600.
QVector<QPointF> lPoints(double x, double y, double w, double h, double t)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + t), QPointF(x + t, y + t), QPointF(x + t, y + h),
            QPointF(x, y + h)};
}

// Takes its argument by value, so the caller's list keeps its order.
QVector<QPointF> reversed(QVector<QPointF> p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

// Builds the drawing entities and the contours from the same points, so both describe one shape.
// Parts of one shape share the kind, while the id has to differ within a run because checkRun
// tells parts apart by it. The parameter block is left for strategyOf to set.
KNestComponment part(const QString& kind, int id, const QVector<QPointF>& outer,
                     const QList<QVector<QPointF>>& holes = {})
{
    KNestComponment c;
    c.entity = closedPolyline(outer);
    c.outline = NestTest::contour(outer);
    for (const auto& h : holes) {
        c.innerEntities.append(closedPolyline(h));
        // The hole contour runs against the outer one, while its entity keeps the order of the
        // points as given.
        c.holes.append(NestTest::contour(reversed(h)));
    }
    c.id = id;
    c.textId = kind;
    return c;
}

// The sheet's lower left corner is at the origin, so positions on it can be read directly as
// distances from the left and lower edges. Obstacles are stored the way part() stores holes:
// entity as given, contour reversed.
KNestSheet sheet(int id, double w, double h, const QList<QVector<QPointF>>& obstacles = {})
{
    KNestSheet s;
    const QVector<QPointF> outer = rectPoints(0, 0, w, h);
    s.entity = closedPolyline(outer);
    s.outline = NestTest::contour(outer);
    for (const auto& o : obstacles) {
        s.innerEntities.append(closedPolyline(o));
        s.holes.append(NestTest::contour(reversed(o)));
    }
    s.sheetId = id;
    s.id = id;
    return s;
}

// Only the shift is applied. A placed record's outline is expected to be turned already, since
// rotateBy turns the contour itself; applying the angle here as well would turn it twice.
NestTest::Region region(const KNestComponment& c, const QPointF& t)
{
    NestTest::Region r;
    r.outer = c.outline.toPolygon(0.05).translated(t);
    for (const KCutPath& h : c.holes)
        r.holes.append(h.toPolygon(0.05).translated(t));
    return r;
}

// Problems of a finished run: overlapping parts, parts outside their sheet
// or on its obstacles, a part placed twice, parts lost.
QStringList checkRun(const KNestStrategy_DeepNest& s, const QList<KNestSheet>& sheets, int inputCount)
{
    QStringList problems;
    if (s.placedParts.size() != s.positions.size())
        problems << QStringLiteral("placed parts and positions differ in length");
    // Each input part must end up in exactly one of the two lists, so their lengths have to add up
    // to the input count.
    if (s.placedParts.size() + s.parts.size() != inputCount)
        problems << QStringLiteral("parts lost or doubled: %1 + %2 != %3")
                        .arg(s.placedParts.size())
                        .arg(s.parts.size())
                        .arg(inputCount);
    // Positions are matched by part id, so input with repeated ids is reported here even when both
    // parts were placed correctly.
    QSet<int> ids;
    for (const KNestPotision& p : s.positions) {
        if (ids.contains(p.partId))
            problems << QStringLiteral("part %1 placed twice").arg(p.partId);
        ids.insert(p.partId);
    }
    // The sheets passed in are filled, not the strategy's own, because a run takes sheets out of
    // its list.
    const QList<KNestSheet> filled = distributePlacementsToSheets(sheets, s.positions, s.placedParts);
    for (const KNestSheet& sh : filled) {
        NestTest::Region board;
        board.outer = sh.outline.toPolygon(0.05);
        for (const KCutPath& h : sh.holes)
            board.holes.append(h.toPolygon(0.05));
        for (int i = 0; i < sh.placedParts.size(); ++i) {
            const NestTest::Region a = region(sh.placedParts[i], sh.positions[i].position());
            const double out = NestTest::exactAreaOutside(board, a);
            // The limit is an area in mm². It lets through the slivers that rounded positions
            // leave between touching shapes, and catches anything larger.
            if (out > 1e-4)
                problems << QStringLiteral("part %1 outside sheet %2 by %3").arg(i).arg(sh.sheetId).arg(out);
            // Starting at i + 1 tests each pair once and keeps a part from being compared with
            // itself.
            for (int j = i + 1; j < sh.placedParts.size(); ++j) {
                const double o =
                    NestTest::exactOverlapArea(a, region(sh.placedParts[j], sh.positions[j].position()));
                if (o > 1e-4)
                    problems << QStringLiteral("parts %1 and %2 overlap by %3").arg(i).arg(j).arg(o);
            }
        }
    }
    return problems;
}

// Returns a named set of parts with ids counted from 0 in list order. An unknown name gives an
// empty list. The order matters to the tests: the frames, for instance, come before the squares
// meant for their holes.
QList<KNestComponment> family(const QString& name)
{
    QList<KNestComponment> out;
    int id = 0;
    if (name == QLatin1String("rectangles")) {
        for (int i = 0; i < 6; ++i)
            out << part(QStringLiteral("r40x20"), id++, rectPoints(0, 0, 40, 20));
        for (int i = 0; i < 4; ++i)
            out << part(QStringLiteral("r25x25"), id++, rectPoints(0, 0, 25, 25));
    } else if (name == QLatin1String("lshapes")) {
        // The extents of the eight Ls add up to 9600 mm² but their net area only to 4800, so
        // interlocking them saves a lot of room.
        for (int i = 0; i < 8; ++i)
            out << part(QStringLiteral("L"), id++, lPoints(0, 0, 40, 30, 10));
    } else if (name == QLatin1String("holes")) {
        // A frame whose hole takes the small squares.
        for (int i = 0; i < 2; ++i)
            out << part(QStringLiteral("frame"), id++, rectPoints(0, 0, 60, 60), {rectPoints(10, 10, 40, 40)});
        // Two 15 mm squares fit side by side in a 40 mm hole, so one frame can hold four of these
        // six.
        for (int i = 0; i < 6; ++i)
            out << part(QStringLiteral("sq"), id++, rectPoints(0, 0, 15, 15));
    } else if (name == QLatin1String("mixed")) {
        for (int i = 0; i < 3; ++i)
            out << part(QStringLiteral("L"), id++, lPoints(0, 0, 50, 35, 12));
        for (int i = 0; i < 4; ++i)
            out << part(QStringLiteral("r30x12"), id++, rectPoints(0, 0, 30, 12));
        out << part(QStringLiteral("tri"), id++, {QPointF(0, 0), QPointF(40, 0), QPointF(0, 30)});
    }
    return out;
}

// Makes a strategy ready to run. The part and sheet records get the address of the block and not a
// copy of its values, so the block has to outlive the run.
KNestStrategy_DeepNest strategyOf(const QList<KNestComponment>& parts, const QList<KNestSheet>& sheets,
                                  const KNestParamBlock* block)
{
    KNestStrategy_DeepNest s;
    s.parts = parts;
    for (KNestComponment& p : s.parts)
        p.params = block;
    s.sheets = sheets;
    for (KNestSheet& sh : s.sheets)
        sh.params = block;
    return s;
}

// Writes the placements as text so that two runs can be compared in one step and a failure shows
// both. The order of placements counts as well as their values; coordinates are compared to six
// decimals and angles to three.
QString positionsText(const QList<KNestPotision>& ps)
{
    QStringList out;
    for (const KNestPotision& p : ps)
        out << QString::asprintf("%d:%d@%.6f,%.6f,%.3f", p.partId, p.sheetNumber, p.x, p.y, p.angle);
    return out.join(QLatin1Char(' '));
}

// Contours with arcs, as records may carry them: a disc, a plate with round
// corners, a ring's round hole.
KCutPath discContour(double cx, double cy, double r)
{
    // A bulge is the tangent of a quarter of the arc's angle. Each of the four arcs spans 90
    // degrees, hence tan(22.5 degrees), about 0.414. The bulge belongs to the vertex its arc
    // starts from, and the last vertex repeats the first to close the disc.
    const double b = std::tan(M_PI / 8);
    return makeEntity<KEntityPolyline>(
               QList<KBulgeVertex>{{cx - r, cy, b}, {cx, cy - r, b}, {cx + r, cy, b}, {cx, cy + r, b}, {cx - r, cy}})
        ->cutPath();
}

KCutPath roundedContour(double w, double h, double r)
{
    // The same quarter-arc bulge as for the disc, set only on the vertices where a corner begins.
    // r may be at most half of w and of h; 30 x 20 with r = 8 leaves straight edges of 14 and 4.
    const double b = std::tan(M_PI / 8);
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{r, 0},
                                                           {w - r, 0, b},
                                                           {w, r},
                                                           {w, h - r, b},
                                                           {w - r, h},
                                                           {r, h, b},
                                                           {0, h - r},
                                                           {0, r, b},
                                                           {r, 0}})
        ->cutPath();
}

// Holes are passed in running the same way as the outline and are reversed here. No entity is set:
// these records carry contours only, so a run on them has to work from the outlines.
KNestComponment arcPart(const QString& kind, int id, const KCutPath& outer, const QList<KCutPath>& holes = {})
{
    KNestComponment c;
    c.outline = outer;
    for (const KCutPath& h : holes)
        c.holes.append(h.reversed());
    c.id = id;
    c.textId = kind;
    return c;
}

// The record's region with its arcs followed to a micrometre.
NestTest::Region fineRegion(const KNestComponment& c, const QPointF& t)
{
    NestTest::Region r;
    r.outer = c.outline.toPolygon(0.001).translated(t);
    for (const KCutPath& h : c.holes)
        r.holes.append(h.toPolygon(0.001).translated(t));
    return r;
}

// Absolute values make the direction of the rings irrelevant. The holes must lie inside the outer
// ring and apart from each other, otherwise too much is subtracted.
double regionArea(const NestTest::Region& r)
{
    double a = std::fabs(KNest::polygonArea(r.outer));
    for (const QPolygonF& h : r.holes)
        a -= std::fabs(KNest::polygonArea(h));
    return a;
}

} // namespace

// Each slot builds its own block, records and strategy, so the slots share no state and can run
// alone or in any order. A slot with a _data partner runs once for each row the partner adds.
class TestDeepNest : public QObject
{
    Q_OBJECT

private slots:
    void runsAreValidAndRepeatable_data();
    void runsAreValidAndRepeatable();
    void fitnessAndRotationRules_data();
    void fitnessAndRotationRules();
    void firstPlacementCorner_data();
    void firstPlacementCorner();
    void scoreTieGoesToLowerY();
    void hostileRecordsStayUnplaced_data();
    void hostileRecordsStayUnplaced();
    void stopKeepsFinishedPlacements_data();
    void stopKeepsFinishedPlacements();
    void copiesOwnTheirCache();
    void picturesOfTheRun();
    void rotateByAndNetArea_data();
    void rotateByAndNetArea();
    void outlineSpacings();
    void placedPartsPointsPairs();
    void distributeGroupsBySheet();
    void placedEntitiesTurnAboutExtents();
    void resultSheetsOfAnOutcome();
    void arcOutlinesKeepApart_data();
    void arcOutlinesKeepApart();
    void exactFitsArePlaced_data();
    void exactFitsArePlaced();
};

// Four families with seven squeeze types give 28 rows, and three special rows follow. Values are
// streamed in the order of the columns, and their types have to match those declared.
void TestDeepNest::runsAreValidAndRepeatable_data()
{
    QTest::addColumn<QString>("familyName");
    QTest::addColumn<int>("squeeze");
    QTest::addColumn<bool>("obstacle");
    QTest::addColumn<int>("sheetCount");
    for (const char* f : {"rectangles", "lshapes", "holes", "mixed"})
        for (int t : {0, 1, 2, 3, 4, 5, 9})
            QTest::addRow("%s-type%d", f, t) << QString::fromLatin1(f) << t << false << 2;
    QTest::newRow("rectangles-obstacle") << QStringLiteral("rectangles") << 0 << true << 2;
    QTest::newRow("mixed-obstacle-hull") << QStringLiteral("mixed") << 5 << true << 3;
    // A sheet count of 1 also selects the smaller 90 x 70 sheet in the test.
    QTest::newRow("lshapes-one-small-sheet") << QStringLiteral("lshapes") << 0 << false << 1;
}

// Runs the same input in two separate strategies, since a run uses up the part list it works on.
// The second run has no progress callback, so the comparison also shows that reporting does not
// influence the result.
void TestDeepNest::runsAreValidAndRepeatable()
{
    QFETCH(QString, familyName);
    QFETCH(int, squeeze);
    QFETCH(bool, obstacle);
    QFETCH(int, sheetCount);
    KNestParamBlock block;
    block.placeSquazeType = squeeze;
    const QList<KNestComponment> parts = family(familyName);
    QList<KNestSheet> sheets;
    for (int i = 0; i < sheetCount; ++i) {
        QList<QVector<QPointF>> obstacles;
        if (obstacle)
            obstacles << rectPoints(45, 20, 20, 20);
        // The single sheet has 6300 mm², less than the 9600 mm² of the Ls' extents, so parts may
        // be left over there. The obstacle, where there is one, covers x 45 to 65 and y 20 to 40
        // on each sheet.
        sheets << (sheetCount == 1 ? sheet(i, 90, 70, obstacles) : sheet(i, 130, 90, obstacles));
    }
    KNestStrategy_DeepNest a = strategyOf(parts, sheets, &block);
    KNestStrategy_DeepNest b = strategyOf(parts, sheets, &block);
    DeepNestRunContext ctx;
    QList<double> progress;
    ctx.progress = [&](double v) { progress << v; };
    a.run(ctx);
    DeepNestRunContext quiet;
    b.run(quiet);

    // The check gets the untouched sheets and the original part count, as both lists inside the
    // strategy have changed by now.
    const QStringList problems = checkRun(a, sheets, parts.size());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
    QVERIFY(!a.placedParts.isEmpty());
    QVERIFY(std::isfinite(a.fitness) && a.fitness > 0);
    QCOMPARE(positionsText(a.positions), positionsText(b.positions));
    QCOMPARE(a.fitness, b.fitness);
    // The small slack above 1 allows for a fraction that was added up in floating point.
    for (double v : progress)
        QVERIFY2(v >= 0 && v <= 1.0 + 1e-12, qPrintable(QString::number(v)));
    // With two or more sheets the families other than the Ls must be placed completely. The rows
    // with Ls accept leftovers, which checkRun still counts.
    if (sheetCount > 1 && familyName != QLatin1String("lshapes"))
        QCOMPARE(a.parts.size(), 0);
}

// The string picks the branch in fitnessAndRotationRules, so a new row needs a branch of its own
// there.
void TestDeepNest::fitnessAndRotationRules_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::newRow("lone part adds only the sheet") << QStringLiteral("lone");
    QTest::newRow("quarter turn to fit") << QStringLiteral("quarter");
    QTest::newRow("fits nowhere") << QStringLiteral("nowhere");
    QTest::newRow("nothing on first sheet ends the run") << QStringLiteral("firstEmpty");
    QTest::newRow("first placed at a later index") << QStringLiteral("laterIndex");
    QTest::newRow("parts but no sheets") << QStringLiteral("noSheets");
    QTest::newRow("no rotation tries") << QStringLiteral("noTries");
    QTest::newRow("no parts") << QStringLiteral("noParts");
    QTest::newRow("small parts go into a part's hole") << QStringLiteral("intoHole");
}

void TestDeepNest::fitnessAndRotationRules()
{
    QFETCH(QString, caseName);
    KNestParamBlock block;
    DeepNestRunContext ctx;
    if (caseName == QLatin1String("lone")) {
        // With one part and nothing left over, the fitness is just the area of the used sheet: 100
        // x 50 = 5000.
        KNestStrategy_DeepNest s = strategyOf({part("a", 0, rectPoints(0, 0, 10, 10))}, {sheet(0, 100, 50)}, &block);
        s.run(ctx);
        QCOMPARE(s.placedParts.size(), 1);
        QVERIFY(qFuzzyCompare(s.fitness, 5000.0));
    } else if (caseName == QLatin1String("quarter")) {
        // At 50 high the part does not fit a sheet 30 high. One quarter turn makes it 50 x 20,
        // which does. The angle must be recorded in both the position and the placed part.
        KNestStrategy_DeepNest s = strategyOf({part("tall", 0, rectPoints(0, 0, 20, 50))}, {sheet(0, 100, 30)}, &block);
        s.run(ctx);
        QCOMPARE(s.placedParts.size(), 1);
        QCOMPARE(s.positions.first().angle, 90.0);
        QCOMPARE(s.placedParts.first().angle, 90.0);
        QVERIFY(checkRun(s, {sheet(0, 100, 30)}, 1).isEmpty());
    } else if (caseName == QLatin1String("nowhere")) {
        // The big part fits at no angle. Its 360 degrees show that it was turned all the way round
        // before it was given up, and that the angle is not reset afterwards.
        KNestStrategy_DeepNest s = strategyOf({part("a", 0, rectPoints(0, 0, 10, 10)), part("big", 1, rectPoints(0, 0, 200, 200))},
                                              {sheet(0, 100, 50)}, &block);
        s.run(ctx);
        QCOMPARE(s.parts.size(), 1);
        QCOMPARE(s.parts.first().id, 1);
        QCOMPARE(s.parts.first().angle, 360.0);
        // A part left over adds its area divided by the sheet's, times 1e10: 40000 / 5000 = 8
        // gives 8e10 on top of the 5000 for the sheet. One leftover thus outweighs the sheet area
        // by far.
        QVERIFY(qFuzzyCompare(s.fitness, 5000.0 + 40000.0 / 5000.0 * 1e10));
    } else if (caseName == QLatin1String("firstEmpty")) {
        // The part would fit the second sheet, but a sheet that takes nothing ends the run. So one
        // of the two sheets remains, and the fitness uses the first sheet's area alone: 2500 +
        // 2.56 * 1e10.
        KNestStrategy_DeepNest s =
            strategyOf({part("big", 0, rectPoints(0, 0, 80, 80))}, {sheet(0, 50, 50), sheet(1, 100, 100)}, &block);
        s.run(ctx);
        QCOMPARE(s.placedParts.size(), 0);
        QCOMPARE(s.sheets.size(), 1);
        QVERIFY(qFuzzyCompare(s.fitness, 2500.0 + 6400.0 / 2500.0 * 1e10));
    } else if (caseName == QLatin1String("laterIndex")) {
        // The part at index 0 is too large, so the first part to be placed comes from index 1. The
        // ids show that the right record moved to the placed list and the other one stayed.
        KNestStrategy_DeepNest s = strategyOf({part("big", 0, rectPoints(0, 0, 80, 80)), part("a", 1, rectPoints(0, 0, 10, 10))},
                                              {sheet(0, 50, 50)}, &block);
        s.run(ctx);
        QCOMPARE(s.placedParts.size(), 1);
        QCOMPARE(s.placedParts.first().id, 1);
        QCOMPARE(s.parts.size(), 1);
        QCOMPARE(s.parts.first().id, 0);
    } else if (caseName == QLatin1String("noSheets")) {
        // There is no sheet area to divide by here, so the areas count in full: 10 x 10 + 5 x 4 =
        // 120, times 1e10. The finite check comes first to tell a division by zero from a wrong
        // sum.
        KNestStrategy_DeepNest s = strategyOf({part("a", 0, rectPoints(0, 0, 10, 10)), part("b", 1, rectPoints(0, 0, 5, 4))}, {}, &block);
        s.run(ctx);
        QCOMPARE(s.placedParts.size(), 0);
        QCOMPARE(s.parts.size(), 2);
        QVERIFY(std::isfinite(s.fitness));
        QVERIFY(qFuzzyCompare(s.fitness, 120.0 * 1e10));
    } else if (caseName == QLatin1String("noTries")) {
        KNestStrategy_DeepNest s = strategyOf({part("a", 0, rectPoints(0, 0, 10, 10))}, {sheet(0, 100, 50)}, &block);
        for (int tries : {0, -3}) {
            // Each try count runs on a fresh copy, so the second starts from the same state as the
            // first.
            KNestStrategy_DeepNest c = s;
            c.rotationTries = tries;
            c.run(ctx);
            QCOMPARE(c.placedParts.size(), 0);
            QCOMPARE(c.parts.size(), 1);
            QVERIFY(std::isfinite(c.fitness));
        }
    } else if (caseName == QLatin1String("intoHole")) {
        // The sheet takes one frame; the squares fit only in its hole.
        QList<KNestComponment> parts = {part("frame", 0, rectPoints(0, 0, 60, 60), {rectPoints(10, 10, 40, 40)})};
        for (int i = 1; i <= 4; ++i)
            parts << part("sq", i, rectPoints(0, 0, 15, 15));
        KNestStrategy_DeepNest s = strategyOf(parts, {sheet(0, 62, 62)}, &block);
        s.run(ctx);
        QCOMPARE(s.placedParts.size(), 5);
        const QStringList problems = checkRun(s, {sheet(0, 62, 62)}, 5);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    } else if (caseName == QLatin1String("noParts")) {
        // Without parts no sheet is taken, so the fitness stays 0 and the sheet remains in the
        // list.
        KNestStrategy_DeepNest s = strategyOf({}, {sheet(0, 100, 50)}, &block);
        s.run(ctx);
        QCOMPARE(s.fitness, 0.0);
        QCOMPARE(s.sheets.size(), 1);
    }
}

void TestDeepNest::firstPlacementCorner_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("expected");
    // Region vertices: (0,0) (10,0) (10,5) (0,5) (0,0 repeated) and a second
    // polygon with (20,-1) — the part's reference point is (0,0).
    QTest::newRow("0 leftmost then lowest") << 0 << QPointF(0, 0);
    // Types 0, 1 and 5 share a rule: the smallest x, here 0, and among those vertices the smaller
    // y, 0 rather than 5.
    QTest::newRow("1 leftmost then lowest") << 1 << QPointF(0, 0);
    QTest::newRow("5 leftmost then lowest") << 5 << QPointF(0, 0);
    QTest::newRow("2 leftmost then highest") << 2 << QPointF(0, 5);
    QTest::newRow("3 leftmost then highest") << 3 << QPointF(0, 5);
    // Only one vertex has x = 20, so its low y does not matter: y decides only between equal x.
    QTest::newRow("4 rightmost then highest") << 4 << QPointF(20, -1);
    // A type without a rule of its own takes the first vertex of the first polygon.
    QTest::newRow("other keeps the first") << 7 << QPointF(10, 0);
}

void TestDeepNest::firstPlacementCorner()
{
    QFETCH(int, type);
    QFETCH(QPointF, expected);
    KNestParamBlock block;
    block.placeSquazeType = type;
    KNestStrategy_DeepNest s = strategyOf({part("a", 3, rectPoints(0, 0, 2, 2))}, {sheet(0, 100, 100)}, &block);
    KNestSheet sh = s.sheets.first();
    // The first vertex is repeated at the end, as in a closed ring, and the last polygon has a
    // vertex that is not a number. None of the types may choose that vertex.
    const QList<QPolygonF> regions = {QPolygonF({QPointF(10, 0), QPointF(10, 5), QPointF(0, 5), QPointF(0, 0), QPointF(10, 0)}),
                                      QPolygonF(QVector<QPointF>{QPointF(20, -1), QPointF(kNan, 0)})};
    // The 0 is the part's index in the list and ends up in placedIndices, while the 2 is the sheet
    // number written into the position. The part's id, 3, is different from both so that a mix-up
    // would show.
    s.placeFirstPart(sh, s.parts.first(), 0, regions, 2);
    QCOMPARE(sh.positions.size(), 1);
    QCOMPARE(sh.positions.first().position(), expected);
    QCOMPARE(sh.positions.first().sheetNumber, 2);
    QCOMPARE(sh.positions.first().partId, 3);
    QCOMPARE(sh.placedIndices, QList<int>({0}));
}

void TestDeepNest::scoreTieGoesToLowerY()
{
    KNestParamBlock block;
    KNestStrategy_DeepNest s = strategyOf({part("a", 0, rectPoints(0, 0, 10, 10)), part("b", 1, rectPoints(0, 0, 10, 10))},
                                          {sheet(0, 100, 100)}, &block);
    // placeFirstPart and scorePlacement write into the sheet they are handed. Working on a copy
    // leaves the strategy's own sheet empty for the last check of this test.
    KNestSheet sh = s.sheets.first();
    // A region of one vertex leaves no choice and puts the first part at the origin.
    s.placeFirstPart(sh, s.parts[0], 0, {QPolygonF({QPointF(0, 0)})}, 0);
    // Right of the first part (area 200) and above it at (0,10) (area 200):
    // equal rectangles, the lower candidate wins although it comes second.
    const QList<QPolygonF> f = {QPolygonF({QPointF(0, 10), QPointF(10, 0), QPointF(50, 50)})};
    // The third candidate, (50, 50), would span 60 x 60 = 3600 and loses on area. The other two
    // both reach 200, so only the tie rule separates them.
    const QVariantMap score = s.scorePlacement(sh, s.parts, 1, f, 0);
    QCOMPARE(sh.positions.size(), 2);
    QCOMPARE(sh.positions.last().position(), QPointF(10, 0));
    QVERIFY(std::fabs(score.value("minArea").toDouble() - 200.0) < 1e-6);
    // The height is that of the winning arrangement: 20 wide and 10 high, where the candidate
    // above would have been 20 high.
    QVERIFY(std::fabs(score.value("minHeight").toDouble() - 10.0) < 1e-6);
    // The index of the new part goes to the front of placedIndices, while its position goes to the
    // end of positions.
    QCOMPARE(sh.placedIndices, QList<int>({1, 0}));
    // Final polygons without a vertex place nothing.
    KNestSheet other = s.sheets.first();
    // An empty result map tells the caller that no candidate was found, and the sheet must be
    // unchanged in that case.
    QVERIFY(s.scorePlacement(other, s.parts, 1, {QPolygonF()}, 0).isEmpty());
    QVERIFY(other.positions.isEmpty());
}

// The names select what gets spoilt in the test. Those ending in "Sheet" spoil the sheet instead
// of the part, and the test relies on that ending to choose what it expects.
void TestDeepNest::hostileRecordsStayUnplaced_data()
{
    QTest::addColumn<QString>("what");
    for (const char* w : {"nanOutline", "infOutline", "emptyOutline", "twoEdges", "zeroArea", "hugeCoordinates",
                          "nanGene", "nanSheet", "emptySheet", "repeatedIds"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TestDeepNest::hostileRecordsStayUnplaced()
{
    QFETCH(QString, what);
    KNestParamBlock block;
    QList<KNestComponment> parts = {part("good", 0, rectPoints(0, 0, 10, 10))};
    QList<KNestSheet> sheets = {sheet(0, 100, 50)};
    // The bad part starts as a valid square and has one property spoilt below, so the outcome can
    // be traced to that property. The good part before it must be placed regardless, as long as
    // the sheet is usable.
    KNestComponment bad = part("bad", 1, rectPoints(0, 0, 10, 10));
    // Says whether the bad part is expected to be left over; the cases where it is still placed
    // set this to false.
    bool badPartStays = true;
    if (what == QLatin1String("nanOutline"))
        bad.outline = NestTest::contour({QPointF(0, 0), QPointF(kNan, 0), QPointF(5, 5)});
    else if (what == QLatin1String("infOutline"))
        bad.outline = NestTest::contour({QPointF(0, 0), QPointF(kInf, 0), QPointF(5, 5)});
    else if (what == QLatin1String("emptyOutline"))
        bad.outline = KCutPath();
    else if (what == QLatin1String("twoEdges"))
        bad.outline = NestTest::contour({QPointF(0, 0), QPointF(5, 0)});
    else if (what == QLatin1String("zeroArea"))
        bad.outline = NestTest::contour({QPointF(0, 0), QPointF(5, 0), QPointF(10, 0)});
    else if (what == QLatin1String("hugeCoordinates"))
        bad.outline = NestTest::contour({QPointF(0, 0), QPointF(1e15, 0), QPointF(1e15, 1e15)});
    else if (what == QLatin1String("nanGene")) {
        bad.rotationGene = kNan;
        badPartStays = false; // a turn that is not finite is ignored
    } else if (what == QLatin1String("nanSheet")) {
        sheets.first().outline = NestTest::contour({QPointF(0, 0), QPointF(kNan, 0), QPointF(5, 5)});
    } else if (what == QLatin1String("emptySheet")) {
        sheets.first().outline = KCutPath();
    } else if (what == QLatin1String("repeatedIds")) {
        // The second part becomes a twin of the first in id and kind. Both must be placed, so the
        // run may not treat an id it has seen as done.
        bad.id = 0;
        bad.textId = QStringLiteral("good");
        badPartStays = false;
    }
    parts << bad;
    KNestStrategy_DeepNest s = strategyOf(parts, sheets, &block);
    DeepNestRunContext ctx;
    s.run(ctx);
    QVERIFY(std::isfinite(s.fitness));
    // Whatever was spoilt, neither of the two parts may vanish or be counted twice.
    QCOMPARE(s.placedParts.size() + s.parts.size(), 2);
    // On an unusable sheet not even the good part is placed, and there is no result left to check
    // for overlaps.
    if (what.endsWith(QLatin1String("Sheet"))) {
        QCOMPARE(s.placedParts.size(), 0);
        return;
    }
    QCOMPARE(s.placedParts.size(), badPartStays ? 1 : 2);
    // checkRun reports an id that occurs twice as a part placed twice, which is the intended input
    // in this one case.
    if (what != QLatin1String("repeatedIds")) {
        const QStringList problems = checkRun(s, sheets, 2);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }
}

void TestDeepNest::stopKeepsFinishedPlacements_data()
{
    QTest::addColumn<int>("stopAfter"); // placements before the flag is set; -1: set from the start
    QTest::newRow("set before the run") << -1;
    QTest::newRow("set after the first placement") << 1;
    QTest::newRow("set after three placements") << 3;
}

// Sets the stop flag from within the progress callback, so the moment is fixed by the number of
// placements and not by time. The run ends by throwing, and the strategy must afterwards hold the
// placements finished until then.
void TestDeepNest::stopKeepsFinishedPlacements()
{
    QFETCH(int, stopAfter);
    KNestParamBlock block;
    KNestStrategy_DeepNest s = strategyOf(family("rectangles"), {sheet(0, 130, 90), sheet(1, 130, 90)}, &block);
    // The context keeps a pointer to this variable, so a change made in the callback is seen by
    // the running strategy.
    bool stop = stopAfter < 0;
    DeepNestRunContext ctx;
    ctx.stop = &stop;
    int lastCount = 0;
    ctx.progress = [&](double v) {
        // The family has ten parts, so a progress of 0.3 stands for three placements. Values in
        // between, such as 0.35, are not a whole number of tenths and are passed over by the next
        // test.
        const int placed = int(std::lround(v * 10));
        if (std::fabs(v * 10 - placed) < 1e-9) {
            lastCount = placed;
            if (placed >= stopAfter && stopAfter >= 0)
                stop = true;
        }
    };
    QString thrown;
    try {
        s.run(ctx);
    } catch (const QString& text) {
        // The stop arrives as a thrown QString. It is caught here so that the strategy can be
        // examined, and the exact text is compared below.
        thrown = text;
    }
    QCOMPARE(thrown, QStringLiteral("排样：计算时停止"));
    // An exact count, not a lower bound: once the flag is set, no further part may be placed.
    QCOMPARE(s.placedParts.size(), stopAfter < 0 ? 0 : stopAfter);
    QCOMPARE(s.positions.size(), s.placedParts.size());
    Q_UNUSED(lastCount);
}

void TestDeepNest::copiesOwnTheirCache()
{
    KNestParamBlock block;
    KNestStrategy_DeepNest s = strategyOf(family("lshapes"), {sheet(0, 130, 90)}, &block);
    DeepNestRunContext ctx;
    // Copied before the run, so a cache shared between copies would show up as entries in this
    // one.
    KNestStrategy_DeepNest fresh = s;
    s.run(ctx);
    QVERIFY(!s.nfpCache->inner.isEmpty());
    QVERIFY(!s.nfpCache->outer.isEmpty());
    QVERIFY(fresh.nfpCache->inner.isEmpty());
    KNestStrategy_DeepNest copy = s;
    // The copy gets a cache object of its own that starts with the same entries.
    QVERIFY(copy.nfpCache != s.nfpCache);
    QCOMPARE(copy.nfpCache->outer.size(), s.nfpCache->outer.size());
    // The part records point to the cache as well. They have to follow the copy, otherwise its
    // parts would go on using the cache of the strategy they were copied from.
    for (const KNestComponment& c : copy.placedParts)
        QCOMPARE(c.cache, copy.nfpCache);
    for (const KNestComponment& c : copy.parts)
        QCOMPARE(c.cache, copy.nfpCache);
    // Emptying one cache must leave the other filled, which rules out shared contents behind two
    // different pointers.
    copy.nfpCache->outer.clear();
    QVERIFY(!s.nfpCache->outer.isEmpty());
    // Assignment has to follow the same rule as copy construction, here onto an object that
    // already owns a cache.
    fresh = s;
    QVERIFY(fresh.nfpCache != s.nfpCache);
    QCOMPARE(positionsText(fresh.positions), positionsText(s.positions));
}

// The context asks for pictures in both passes, and showImages decides how often. Without it there
// is one call for the whole run; with it there are more calls than placed parts.
void TestDeepNest::picturesOfTheRun()
{
    KNestParamBlock block;
    for (bool on : {false, true}) {
        KNestStrategy_DeepNest s = strategyOf(family("rectangles"), {sheet(0, 130, 90), sheet(1, 130, 90)}, &block);
        s.showImages = on;
        DeepNestRunContext ctx;
        ctx.showImage = true;
        QList<QStringList> calls;
        ctx.images = [&](const QStringList& l) { calls << l; };
        s.run(ctx);
        QVERIFY(!calls.isEmpty());
        if (!on)
            QCOMPARE(calls.size(), 1);
        else
            QVERIFY(calls.size() > s.placedParts.size());
        const QStringList last = calls.last();
        // The last call carries one picture for each sheet up to the one used last: a last
        // placement on sheet 0 means one picture, on sheet 1 two.
        QCOMPARE(last.size(), 1 + (s.positions.last().sheetNumber));
        for (const QString& img : last) {
            QCOMPARE(img.size(), 250000);
            QVERIFY(img.contains(QLatin1Char('2')));
            QVERIFY(img.contains(QLatin1Char('1')));
        }
    }
}

void TestDeepNest::rotateByAndNetArea_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("angle");
    QTest::newRow("plain") << 0.0 << 90.0 << 90.0;
    QTest::newRow("wraps above 360") << 350.0 << 20.0 << 10.0;
    // Only angles above 360 wrap: 350 + 20 = 370 becomes 10, while 270 + 90 stays at 360. Code
    // comparing angles must therefore expect both 0 and 360.
    QTest::newRow("exactly 360 stays") << 270.0 << 90.0 << 360.0;
    QTest::newRow("negative stays negative") << 0.0 << -90.0 << -90.0;
    QTest::newRow("nan ignored") << 30.0 << kNan << 30.0;
    QTest::newRow("inf ignored") << 30.0 << kInf << 30.0;
}

void TestDeepNest::rotateByAndNetArea()
{
    QFETCH(double, start);
    QFETCH(double, turn);
    QFETCH(double, angle);
    KNestComponment c = part("a", 0, rectPoints(0, 0, 40, 20), {rectPoints(5, 5, 10, 10)});
    c.angle = start;
    const double area = c.netArea();
    // The hole is subtracted: 40 x 20 - 10 x 10 = 700. A turn must not change this, so it is
    // checked again afterwards.
    QCOMPARE(area, 700.0);
    c.rotateBy(turn);
    QCOMPARE(c.angle, angle);
    QVERIFY(qFuzzyCompare(c.netArea(), 700.0));
    // Only an odd number of quarter turns swaps width and height exactly, so the extents are
    // checked for 90 and -90. The 20 degree turn and the ignored ones skip this.
    if (std::isfinite(turn) && std::fmod(std::fabs(turn), 180.0) == 90.0) {
        // Turned about the centre of the extents (20, 10).
        const QRectF r = c.outline.boundingRect();
        QVERIFY(std::fabs(r.center().x() - 20) < 1e-9 && std::fabs(r.center().y() - 10) < 1e-9);
        QVERIFY(std::fabs(r.width() - 20) < 1e-9 && std::fabs(r.height() - 40) < 1e-9);
    }
}

void TestDeepNest::outlineSpacings()
{
    KNestParamBlock block;
    block.partSpacing = 4;
    block.sheetSpacing = 5;
    block.curveTol = 0.25;
    block.complexPartUseHull = true;
    // The flag selects the values for a part (true) or for a sheet (false).
    const KNest::DeepNestOutlineParams p = outlineParams(block, true);
    QCOMPARE(p.spacing, 2.0);
    QCOMPARE(p.simplifyFactor, 0.25);
    QVERIFY(p.useHull);
    // Of the sheet spacing of 5 only 3 remain here, because the part's own outline, grown by half
    // of 4, already accounts for the other 2.
    QCOMPARE(outlineParams(block, false).spacing, 3.0);
    // The part grows by half the part spacing: two parts nested side by side
    // keep the whole part spacing between them.
    KNestComponment c = part("a", 0, rectPoints(0, 0, 20, 10));
    // The hull is switched off for the growing. p above was computed earlier and is not affected.
    block.complexPartUseHull = false;
    QVERIFY(KNest::makeNestPartPolygons(c.entity, {}, c.outline, c.holes, outlineParams(block, true), true));
    const QRectF r = c.outline.boundingRect();
    // Growing by 2 on each side turns 20 x 10 into 24 x 14. The outline is replaced in place, so
    // its extents are read from the record itself.
    QVERIFY2(std::fabs(r.width() - 24) < 0.05 && std::fabs(r.height() - 14) < 0.05,
             qPrintable(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height())));
}

void TestDeepNest::placedPartsPointsPairs()
{
    QList<KNestComponment> parts = {part("a", 0, rectPoints(0, 0, 1, 1)), part("b", 1, rectPoints(0, 0, 2, 2))};
    KNestPotision p;
    p.x = 10;
    p.y = 20;
    // Two parts but one position: points are returned for the first part only, within the 1 x 1
    // square moved to (10, 20).
    const QList<QPointF> one = placedPartsPoints(parts, {p});
    QVERIFY(!one.isEmpty());
    for (const QPointF& q : one)
        QVERIFY(q.x() >= 10 && q.x() <= 11 && q.y() >= 20 && q.y() <= 21);
    KNestPotision p2;
    p2.x = -5;
    // The third position has no part and is ignored. The first part covers (10, 20) to (11, 21)
    // and the second (-5, 0) to (-3, 2), which together give the rectangle expected below.
    const QList<QPointF> both = placedPartsPoints(parts, {p, p2, p});
    QVERIFY(both.size() > one.size());
    QCOMPARE(KNest::pointsBoundingRect(both), QRectF(QPointF(-5, 0), QPointF(11, 21)));
    QVERIFY(placedPartsPoints({}, {p}).isEmpty());
    QVERIFY(placedPartsPoints(parts, {}).isEmpty());
}

void TestDeepNest::distributeGroupsBySheet()
{
    QList<KNestSheet> sheets = {sheet(0, 10, 10), sheet(1, 10, 10), sheet(2, 10, 10)};
    QList<KNestComponment> parts;
    QList<KNestPotision> positions;
    // Sheet numbers in placement order. 7 and -1 name none of the three sheets, so parts 3 and 4
    // must be dropped without disturbing the others.
    const QList<int> numbers = {2, 0, 2, 7, -1, 0};
    for (int i = 0; i < numbers.size(); ++i) {
        parts << part("p", i, rectPoints(0, 0, 1, 1));
        KNestPotision p;
        p.sheetNumber = numbers[i];
        p.partId = i;
        positions << p;
    }
    const QList<KNestSheet> out = distributePlacementsToSheets(sheets, positions, parts);
    QCOMPARE(out.size(), 3);
    auto ids = [](const KNestSheet& s) {
        QList<int> l;
        for (int i = 0; i < s.placedParts.size(); ++i) {
            l << s.placedParts[i].id;
            // Parts and positions of a sheet belong together by index. A pair that does not match
            // adds -100, which makes the comparison of the id lists fail.
            if (s.positions[i].partId != s.placedParts[i].id)
                l << -100;
        }
        return l;
    };
    // Within a sheet the placements keep the order of the input.
    QCOMPARE(ids(out[0]), QList<int>({1, 5}));
    QCOMPARE(ids(out[1]), QList<int>());
    QCOMPARE(ids(out[2]), QList<int>({0, 2}));
    // The function fills copies, so the same input sheets can be used again for the next call.
    QVERIFY(sheets[0].placedParts.isEmpty());
    // More placements than parts: the extra placements have no part.
    QCOMPARE(distributePlacementsToSheets(sheets, positions, parts.mid(0, 1))[2].placedParts.size(), 1);
}

void TestDeepNest::placedEntitiesTurnAboutExtents()
{
    KNestSheet sh = sheet(0, 100, 100);
    KNestComponment c = part("a", 0, rectPoints(0, 0, 40, 20), {rectPoints(5, 5, 10, 10)});
    // The angle is set directly instead of through rotateBy, so the entity is still unturned and
    // the function has to apply the turn itself.
    c.angle = 90;
    KNestPotision p;
    p.x = 100;
    p.y = 50;
    sh.placedParts << c;
    sh.positions << p;
    // This part has no position, so it must give no entity: the two expected ones are the outline
    // and the hole of the first part.
    sh.placedParts << part("b", 1, rectPoints(0, 0, 5, 5));
    const QList<KEntityHandle> es = deepNestPlacedEntities(sh);
    QCOMPARE(es.size(), 2);
    const QRectF outer = es[0]->boundingRect();
    // A quarter turn about the centre (20, 10) gives x 10 to 30 and y -10 to 30; the shift by
    // (100, 50) makes that 110 to 130 and 40 to 80. In a QRectF, top is the smaller y.
    QVERIFY(std::fabs(outer.left() - 110) < 1e-9 && std::fabs(outer.right() - 130) < 1e-9);
    QVERIFY(std::fabs(outer.top() - 40) < 1e-9 && std::fabs(outer.bottom() - 80) < 1e-9);
    // The hole (5..15, 5..15) turned about (20, 10): x 15..25, y -5..5, then moved.
    const QRectF hole = es[1]->boundingRect();
    QVERIFY(std::fabs(hole.left() - 115) < 1e-9 && std::fabs(hole.right() - 125) < 1e-9);
    QVERIFY(std::fabs(hole.top() - 45) < 1e-9 && std::fabs(hole.bottom() - 55) < 1e-9);
    QVERIFY(deepNestPlacedEntities(KNestSheet()).isEmpty());
}

void TestDeepNest::resultSheetsOfAnOutcome()
{
    // Three sheet records (rows 4, 5, 6), 100 x 40 with a 10 x 10 obstacle on
    // the first; twelve 10 x 10 parts of rows 1 and 2, shared out over sheets
    // 2, 0 and one index that names no sheet.
    QList<KNestSheet> sheets = {sheet(0, 100, 40, {rectPoints(80, 20, 10, 10)}), sheet(1, 100, 40), sheet(2, 100, 40)};
    for (int i = 0; i < sheets.size(); ++i)
        sheets[i].rowIndex = 4 + i;
    QList<KNestComponment> placed;
    QList<KNestPotision> positions;
    // Nine placements go to sheet 0, three to sheet 2 and none to sheet 1. The 9 names no sheet,
    // so that part is left out of the result.
    const QList<int> sheetOf = {2, 0, 2, 0, 0, 0, 0, 9, 0, 0, 0, 2, 0};
    for (int i = 0; i < sheetOf.size(); ++i) {
        KNestComponment c = part("sq", i, rectPoints(0, 0, 10, 10));
        c.rowIndex = 1 + i % 2;
        placed << c;
        KNestPotision p;
        p.x = (i % 9) * 11;
        p.y = 0;
        p.sheetNumber = sheetOf[i];
        positions << p;
    }
    const QList<GeneticResultSheet> rows = geneticResultSheets(sheets, positions, placed);
    // Sheet 1 holds nothing and gets no result, which is why the rows go from 4 to 6. Results come
    // in sheet order although the first placement is on sheet 2.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].sheetRow, 4);
    QCOMPARE(rows[1].sheetRow, 6);
    QCOMPARE(rows[0].partRows.size(), 9);
    QCOMPARE(rows[1].partRows.size(), 3);
    QCOMPARE(rows[0].partRows.first(), 2); // placement 1 is of row 2
    // Parts counted over the call: sheet 0 holds the first nine, so its fifth
    // part is on layer 6 and the tenth part (first of sheet 2) on layer 1.
    QCOMPARE(rows[0].partEntities[4]->layer(), 6);
    // Both values fit a layer of the running count modulo 10, plus 1: 5 gives 6 and 10 gives 1.
    // The count does not start again with a new sheet.
    QCOMPARE(rows[1].partEntities[0]->layer(), 1);
    // One entity is the sheet's outline and the other its obstacle. Both stay on layer 0, which
    // the layers of the parts checked above do not use.
    QCOMPARE(rows[0].sheetEntities.size(), 2);
    for (const KEntityHandle& e : rows[0].sheetEntities)
        QCOMPARE(e->layer(), 0);
    // The result must hold entities of its own, so that giving them a layer leaves the input
    // drawing alone.
    QVERIFY(rows[0].sheetEntities[0] != sheets[0].entity);
    // 900 of the net 3900 of sheet 0; 300 of 4000 of sheet 2.
    QVERIFY(std::fabs(rows[0].usageRatio - 900.0 / 3900.0) < 1e-6);
    QVERIFY(std::fabs(rows[1].usageRatio - 0.075) < 1e-6);
    QCOMPARE(rows[0].sizeInfo, QStringLiteral("100.00 x 40.00"));
    QCOMPARE(rows[0].image.size(), 4900);
    QVERIFY(rows[0].image.contains(QLatin1Char('2')));
    // Forty percent of a sheet.
    KNestComponment big = part("big", 0, rectPoints(0, 0, 40, 40));
    KNestPotision p;
    // The placement is left at its defaults, which here means the first sheet. The part covers
    // 1600 of 4000 mm², and there is no obstacle to subtract.
    const QList<GeneticResultSheet> one = geneticResultSheets({sheet(0, 100, 40)}, {p}, {big});
    QCOMPARE(one.size(), 1);
    QVERIFY(std::fabs(one[0].usageRatio - 0.4) < 1e-9);
    QVERIFY(geneticResultSheets({}, positions, placed).isEmpty());
    QVERIFY(geneticResultSheets(sheets, {}, {}).isEmpty());
}

// Five arrangements, each with squeeze types 0 and 5, give ten rows. The last job is the final
// else branch of the test, so a new name needs its own branch before that one.
void TestDeepNest::arcOutlinesKeepApart_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("squeeze");
    for (const char* job : {"discs", "round corners", "discs in a round hole", "round obstacle", "round sheet"})
        for (int squeeze : {0, 5})
            QTest::addRow("%s squeeze %d", job, squeeze) << QString::fromLatin1(job) << squeeze;
}

// Records whose outlines carry arcs: the sampled no-fit polygons must not
// let an arc reach into a neighbour, a hole's or an obstacle's edge, or out
// of a round sheet, by the chords the arcs were sampled at.
void TestDeepNest::arcOutlinesKeepApart()
{
    QFETCH(QString, job);
    QFETCH(int, squeeze);
    KNestParamBlock block;
    block.placeSquazeType = squeeze;
    QList<KNestComponment> parts;
    QList<KNestSheet> sheets;
    KNestSheet board = sheet(0, 100, 60);
    int id = 0;
    if (job == QLatin1String("discs")) {
        // A plain grid holds 6 x 3 = 18 of these 16 mm discs on 100 x 60, so leftovers are to be
        // expected and are accepted below.
        for (int i = 0; i < 24; ++i)
            parts << arcPart(QStringLiteral("disc"), id++, discContour(0, 0, 8));
    } else if (job == QLatin1String("round corners")) {
        for (int i = 0; i < 8; ++i)
            parts << arcPart(QStringLiteral("plate"), id++, roundedContour(30, 20, 8));
    } else if (job == QLatin1String("discs in a round hole")) {
        board = sheet(0, 90, 90);
        // The plate leaves a margin of 10 mm on the 90 mm sheet, too narrow for discs 14 mm
        // across. Once it is placed, further discs fit only into the hole of radius 30.
        parts << arcPart(QStringLiteral("ring"), id++, NestTest::contour(rectPoints(0, 0, 80, 80)),
                         {discContour(40, 40, 30)});
        for (int i = 0; i < 12; ++i)
            parts << arcPart(QStringLiteral("disc"), id++, discContour(0, 0, 7));
    } else if (job == QLatin1String("round obstacle")) {
        // The disc is reversed to run like the other hole contours. It is added to the contours
        // only, without an entity for it.
        board.holes << discContour(50, 30, 20).reversed();
        for (int i = 0; i < 12; ++i)
            parts << arcPart(QStringLiteral("square"), id++, NestTest::contour(rectPoints(0, 0, 14, 14)));
    } else {
        board.outline = discContour(50, 50, 50);
        // The entity still describes the 100 x 60 rectangle, which no longer matches the round
        // outline, so it is removed.
        board.entity = KEntityHandle();
        for (int i = 0; i < 16; ++i)
            parts << arcPart(QStringLiteral("square"), id++, NestTest::contour(rectPoints(0, 0, 15, 15)));
    }
    sheets << board;
    KNestStrategy_DeepNest s = strategyOf(parts, sheets, &block);
    DeepNestRunContext ctx;
    s.run(ctx);
    QCOMPARE(s.placedParts.size() + s.parts.size(), parts.size());
    // A run that placed nothing would pass the overlap checks below, so at least four parts are
    // required.
    QVERIFY2(s.placedParts.size() >= 4, qPrintable(QString::number(s.placedParts.size())));
    NestTest::Region sheetRegion;
    // Sampled at 0.001 like the parts, much finer than the 0.05 used by region(), so that the
    // chords of this check do not hide or feign an overlap of the arcs.
    sheetRegion.outer = board.outline.toPolygon(0.001);
    for (const KCutPath& h : board.holes)
        sheetRegion.holes.append(h.toPolygon(0.001));
    for (int i = 0; i < s.placedParts.size(); ++i) {
        const NestTest::Region a = fineRegion(s.placedParts[i], s.positions[i].position());
        const double area = regionArea(a);
        const double out = NestTest::exactAreaOutside(sheetRegion, a);
        // The limit grows with the part: a disc of radius 8 has about 201 mm², which allows 0.0002
        // mm² outside the sheet.
        QVERIFY2(out <= 1e-6 * area, qPrintable(QStringLiteral("part %1 outside by %2 mm²").arg(i).arg(out)));
        for (int j = i + 1; j < s.placedParts.size(); ++j) {
            const NestTest::Region b = fineRegion(s.placedParts[j], s.positions[j].position());
            const double o = NestTest::exactOverlapArea(a, b);
            // The smaller of the two parts sets the limit, so a small part beside a large one is
            // not judged more loosely.
            QVERIFY2(o <= 1e-6 * std::min(area, regionArea(b)),
                     qPrintable(QStringLiteral("parts %1 and %2 overlap by %3 mm²").arg(i).arg(j).arg(o)));
        }
    }
}

void TestDeepNest::exactFitsArePlaced_data()
{
    QTest::addColumn<double>("partW");
    QTest::addColumn<double>("partH");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("sheetW");
    QTest::addColumn<double>("sheetH");
    QTest::addColumn<int>("expected");
    QTest::newRow("25 of 20 x 10 on 100 x 50") << 20.0 << 10.0 << 25 << 100.0 << 50.0 << 25;
    // The same sheet with one part too many: 25 parts of 200 mm² fill its 5000 mm², so the last
    // must be left over and not squeezed in.
    QTest::newRow("26 of 20 x 10 on 100 x 50") << 20.0 << 10.0 << 26 << 100.0 << 50.0 << 25;
    QTest::newRow("row of 5 on 100 x 10") << 20.0 << 10.0 << 5 << 100.0 << 10.0 << 5;
    QTest::newRow("one as large as the sheet") << 30.0 << 20.0 << 2 << 30.0 << 20.0 << 1;
    QTest::newRow("column of 4 on 10 x 80") << 10.0 << 20.0 << 4 << 10.0 << 80.0 << 4;
}

// Parts that fill the sheet exactly, at no spacing: every one that fits is
// placed, none overlaps or leaves the sheet.
void TestDeepNest::exactFitsArePlaced()
{
    // An exact fit leaves hardly any room for the reference point. For a 20 x 10 part on 100 x 10
    // it can move only along a line, and for a part as large as the sheet only one point remains.
    // Such a region has no area, and a run that discarded it would place nothing.
    QFETCH(double, partW);
    QFETCH(double, partH);
    QFETCH(int, count);
    QFETCH(double, sheetW);
    QFETCH(double, sheetH);
    QFETCH(int, expected);
    KNestParamBlock block;
    QList<KNestComponment> parts;
    for (int i = 0; i < count; ++i)
        parts << part(QStringLiteral("plate"), i, rectPoints(0, 0, partW, partH));
    const QList<KNestSheet> sheets{sheet(0, sheetW, sheetH)};
    KNestStrategy_DeepNest s = strategyOf(parts, sheets, &block);
    DeepNestRunContext ctx;
    s.run(ctx);
    const QStringList problems = checkRun(s, sheets, parts.size());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
    // Checked after the overlaps, so a run that reaches the right count by stacking parts fails
    // with the clearer message.
    QCOMPARE(s.placedParts.size(), expected);
}

// The guiless variant starts the tests without a window system, so nothing here may need a widget
// or a screen.
QTEST_GUILESS_MAIN(TestDeepNest)
#include "test_deepnest.moc"

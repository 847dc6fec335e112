// Whole layouts of every strategy, checked independently: exact fits placed
// to the last part, random concave and convex parts (hostile ones refused)
// laid by the line nest, the bottom-left fill, the fill command's row search
// and the genetic strategy, each layout cut by exact booleans (no overlap
// beyond a millionth of a part's area, inside the sheet, spacing kept, every
// part placed or left over); and the check that refuses a layout before it
// is applied.

#include "nest/knestdeepnest.h"
#include "nest/knestexecutor.h"
#include "nest/knestlayoutcheck.h"
#include "nest/knestmodel.h"
#include "nest/knestnfpcache.h"
#include "nest/knestprocess.h"
#include "nest/knestnfp.h"
#include "nest/knestsheet.h"
#include "nest/knesttightoutline.h"
#include "nestplacecheck.h"
#include "nesttesthelpers.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace KNest;
using NestTest::closedPolyline;

// QTest stores table values in QVariant, so the container types used as columns with addColumn and
// QFETCH have to be declared to the meta-type system first.
Q_DECLARE_METATYPE(QList<QVector<QPointF>>)
Q_DECLARE_METATYPE(QVector<QPointF>)
Q_DECLARE_METATYPE(QList<QPointF>)
Q_DECLARE_METATYPE(QList<QRectF>)

namespace {

// Used for hostile outlines. A NaN compares false with everything, so a plain range test written
// the wrong way round lets it through; that is why both NaN and infinity appear in the tables
// below.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Four corners without repeating the first one; closing the outline is left to the caller. A width
// or height of zero is passed on as it is, which is how the flat and point obstacles below are
// made.
QVector<QPointF> rectPoints(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

// A comb: a base strip with teeth standing on it, notches between them.
QVector<QPointF> comb(int teeth, double tooth, double gap, double base, double height)
{
    // Teeth and notches alternate, with a tooth at both ends. comb(3, 10, 8, 8, 40) is 3 * 10 + 2
    // * 8 = 46 wide and has 4 * 3 = 12 points.
    const double w = teeth * tooth + (teeth - 1) * gap;
    QVector<QPointF> p{QPointF(0, 0), QPointF(w, 0)};
    // The top is walked from right to left after the base has been drawn from left to right, so
    // the outline runs round in one direction and does not cross itself.
    double x = w;
    for (int i = 0; i < teeth; ++i) {
        p << QPointF(x, height) << QPointF(x - tooth, height);
        x -= tooth;
        // No notch follows the last tooth. There x has come down to 0, and the closing edge runs
        // from (0, height) back to (0, 0).
        if (i + 1 < teeth) {
            p << QPointF(x, base) << QPointF(x - gap, base);
            x -= gap;
        }
    }
    return p;
}

// The sheet's corner lies at the origin, so positions in the tests can be read as distances from
// the sheet's edges. The spacing given here belongs to the sheet alone; a part brings its own.
KNestItem sheetItem(const QString &name, double w, double h, double spacing = 0.0,
                    const QList<QRectF> &obstacles = {})
{
    QList<KEntityHandle> o;
    for (const QRectF &r : obstacles)
        o.append(closedPolyline(rectPoints(r.x(), r.y(), r.width(), r.height())));
    return KNestItem(new KNestSheet(name, closedPolyline(rectPoints(0, 0, w, h)), o, spacing));
}

// The cast is unchecked, so the item must hold a KNestSheet. The pointer does not own the sheet
// and is good only while an item keeps it alive.
KNestSheet *asSheet(const KNestItem &item)
{
    return static_cast<KNestSheet *>(item.data());
}

// The values travel through the data tables as int and also index the names arrays there. A new or
// moved enumerator therefore needs the same change in each of those arrays; the arrays with three
// names stop at RowFill.
enum Strategy { LineNest, BottomLeft, RowFill, FillCommand };

// Fills the sheets with the parts by the strategy; returns the sheets and
// the number of copies placed per part name.
QList<KNestItem> runStrategy(Strategy strategy, const QList<KNestPartPair> &parts, const KNestItem &sheet, int sheets)
{
    // Starts each run with an empty cache, so a layout cannot depend on polygons left behind by an
    // earlier row or by the strategy run before it.
    KNestNfpCache::instance().clear();
    // The line nest takes the number of sheets and the wanted counts itself and does its own
    // sharing out. The other strategies work on one sheet at a time and need the loops below.
    if (strategy == LineNest) {
        KNestExec_LineNest exec(parts, {{sheet, sheets}});
        // The flag stays false, so the run is never asked to stop early and goes to its own end.
        bool stop = false;
        exec.run(&stop);
        return exec.sheets();
    }
    // One clone per sheet, so that each has placements of its own and the caller's sheet stays
    // empty for another run.
    QList<KNestItem> out;
    for (int i = 0; i < sheets; ++i)
        out.append(sheet->clone());
    // Copies still to place, counted by part name. Pairs with the same name are added up and share
    // one count.
    QMap<QString, int> left;
    for (const KNestPartPair &p : parts)
        left[p.first->name()] += p.second;
    // Greedy: a sheet is offered the parts in list order, each until it is refused or used up, and
    // what remains goes on to the next sheet. A part refused here does not stop later, smaller
    // ones from going into the gaps.
    for (const KNestItem &s : out) {
        KNestSheet *sh = asSheet(s);
        for (const KNestPartPair &p : parts) {
            // A reference, so that the count carries over from sheet to sheet. All names were
            // entered above, so no insertion happens while it is held.
            int &n = left[p.first->name()];
            while (n > 0) {
                if (strategy == BottomLeft) {
                    if (!sh->placeOne(p.first, nullptr))
                        break;
                    --n;
                } else if (strategy == FillCommand) {
                    // The fill command: whole rows, as many as the sheet takes.
                    const int before = sh->placedCount();
                    // placePart reports only success, so the number of copies is read from the
                    // sheet's count before and after. Whole rows may overshoot: with 2 wanted and
                    // a row of 5, n becomes -3, which ends the loop and skips the part on later
                    // sheets.
                    if (!sh->placePart(p.first, nullptr))
                        break;
                    n -= sh->placedCount() - before;
                } else {
                    // The search gets the remaining count as its limit and only returns records;
                    // the sheet does not hold them until appendPlacements. A record may stand for
                    // a group of several copies, so partCount() is subtracted and not 1.
                    const QList<PlacementInfo> got = sh->findPlacementsLimited(p.first, n, nullptr);
                    if (got.isEmpty())
                        break;
                    sh->appendPlacements(got);
                    for (const PlacementInfo &g : got)
                        n -= g.part->partCount();
                }
            }
        }
    }
    return out;
}

// Counts single parts, not records: a group is opened down to its members, so a pair of the same
// part adds 2 under that part's name and the group's own name does not appear.
QMap<QString, int> placedByName(const QList<KNestItem> &sheets)
{
    QMap<QString, int> out;
    // A std::function and not auto, because the lambda calls itself by name for groups inside
    // groups.
    std::function<void(const KNestItem &)> add = [&](const KNestItem &item) {
        // The type test has to come first, since it is what makes the static_cast to
        // KNestPartGroup valid.
        if (item->type() == PartGroup) {
            for (const KNestItem &m : static_cast<const KNestPartGroup *>(item.data())->members())
                add(m);
            return;
        }
        out[item->name()] += 1;
    };
    for (const KNestItem &s : sheets)
        for (const PlacementInfo &p : asSheet(s)->placements())
            add(p.part);
    return out;
}

// Takes the sheets' own counts, while placedByName walks the records; the random test uses both.
int placedCount(const QList<KNestItem> &sheets)
{
    int n = 0;
    for (const KNestItem &s : sheets)
        n += asSheet(s)->placedCount();
    return n;
}

// Random parts: convex polygons, stars, combs with deep notches and
// L shapes, with a hostile one now and then (not finite, flat, repeated
// points) that the part constructor must refuse.
struct RandomJob
{
    // Only parts that may be nested, each with the number of copies wanted.
    QList<KNestPartPair> parts;
    // Hostile outlines drawn, and below it how many of them the part constructor turned down. The
    // two must be equal, which the random test checks before it nests anything.
    int hostile = 0;
    int refused = 0;
};

// Draws six shapes whose size grows with i. The part gets half the spacing, so two neighbours
// together keep the whole of it: for a spacing of 2 each part carries 1.
RandomJob randomJob(std::mt19937 &rng, double spacing)
{
    RandomJob job;
    // The C++ standard fixes the numbers of mt19937 but not those of the distributions, so a seed
    // may give another job with another standard library. The tests therefore check rules and do
    // not compare with stored layouts.
    std::uniform_int_distribution<int> kind(0, 5), count(1, 6);
    for (int i = 0; i < 6; ++i) {
        const int k = kind(rng);
        QVector<QPointF> pts;
        bool bad = false;
        switch (k) {
        case 0:
            pts = NestTest::convexShape(rng, 5 + i, 12 + 3 * i);
            break;
        case 1:
            pts = NestTest::starShape(rng, 5 + i % 3, 15 + 2 * i);
            break;
        case 2:
            // Three to five teeth. The largest comes at i = 5: comb(5, 13, 11, 8, 80) is 5 * 13 +
            // 4 * 11 = 109 wide and 80 high, well inside the 260 x 180 sheet of the random test.
            pts = comb(3 + i % 3, 8 + i, 6 + i, 8, 40 + 8 * i);
            break;
        case 3:
            pts = {QPointF(0, 0), QPointF(40, 0), QPointF(40, 10), QPointF(10, 10), QPointF(10, 30), QPointF(0, 30)};
            break;
        case 4: {
            // Hostile: a coordinate that is not finite, or a flat outline.
            bad = true;
            // The kind of hostility follows the place in the job: i = 0 and 3 give a NaN, 1 and 4
            // three points on one line, 2 and 5 an infinite coordinate.
            const int h = i % 3;
            if (h == 0)
                pts = {QPointF(0, 0), QPointF(kNan, 0), QPointF(10, 10)};
            else if (h == 1)
                pts = {QPointF(0, 0), QPointF(20, 0), QPointF(40, 0)};
            else
                pts = {QPointF(0, 0), QPointF(kInf, 5), QPointF(3, 9), QPointF(0, 9)};
            break;
        }
        default:
            pts = rectPoints(0, 0, 15 + 4 * i, 9 + i);
            break;
        }
        const KNestItem p =
            KNestPartBasic::create(QStringLiteral("p%1").arg(i), closedPolyline(pts), {}, spacing / 2, false);
        // A hostile shape never joins the job, even when the constructor accepts it. Such an
        // acceptance shows up as refused staying below hostile.
        if (bad) {
            ++job.hostile;
            if (!p)
                ++job.refused;
            continue;
        }
        // The count, 1 to 6, is drawn only for a part that was made. A change in what the
        // constructor accepts therefore shifts the random numbers of all later shapes in the job.
        if (p)
            job.parts.append({p, count(rng)});
    }
    return job;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table
// first, and the slot of the same name without the ending then runs once per row and reads it with
// QFETCH. The rows build their own parts and sheets; what they share is the global polygon cache
// and, for the group outlines, the list of collected warnings.
class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void exactFitsArePlaced_data();
    void exactFitsArePlaced();
    void exactFitsBesideObstaclesArePlaced_data();
    void exactFitsBesideObstaclesArePlaced();
    void obstaclesOfAnyShape_data();
    void obstaclesOfAnyShape();
    void rowEndGapsTakeTurnedCopies_data();
    void rowEndGapsTakeTurnedCopies();
    void singleCopiesReachNoFartherThanBottomLeft_data();
    void singleCopiesReachNoFartherThanBottomLeft();
    void randomLayoutsNeverOverlap_data();
    void randomLayoutsNeverOverlap();
    void geneticLayoutsNeverOverlap_data();
    void geneticLayoutsNeverOverlap();
    void geneticCavitiesHoldOnlyWhatFits_data();
    void geneticCavitiesHoldOnlyWhatFits();
    void layoutCheck_data();
    void layoutCheck();
    void layoutCheckNamesTheFault_data();
    void layoutCheckNamesTheFault();
    // Has no data slot, so it runs once.
    void overlappingSheetIsNotAResult();
    void fewCopiesTakeTheBestPosition_data();
    void fewCopiesTakeTheBestPosition();
    void singleCopiesDoNotDependOnTheSheetLength_data();
    void singleCopiesDoNotDependOnTheSheetLength();
    void memberInAFramesHoleIsNotFreeSpace_data();
    void memberInAFramesHoleIsNotFreeSpace();
    void groupOutlinesTakeExactNfps_data();
    void groupOutlinesTakeExactNfps();
    void plainPartWhereTheFormDoesNotFit_data();
    void plainPartWhereTheFormDoesNotFit();
};

void TestLayouts::plainPartWhereTheFormDoesNotFit_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("sheetW");
    QTest::addColumn<double>("sheetH");
    // Copies placed over two sheets when four are wanted: 2 means one on each sheet, 4 means two
    // on each.
    QTest::addColumn<int>("expected");
    // Forms chosen on the roomy test sheet (a turn of 315 degrees, a block
    // of four at 164 degrees, a turn of 16 degrees) that these sheets do
    // not take, though the part alone fits once on each.
    QTest::newRow("ell turned") << QVector<QPointF>{QPointF(0, 0), QPointF(40, 0), QPointF(40, 10), QPointF(10, 10),
                                                    QPointF(10, 40), QPointF(0, 40)}
                                << 45.0 << 45.0 << 2;
    // The part is 60 x 40 on a sheet of 62 x 45, so it can shift by no more than 2 and 5 when
    // lying as drawn. That leaves no room for a block of copies, only for the part itself.
    QTest::newRow("ell in a block of four")
        << QVector<QPointF>{QPointF(0, 0), QPointF(60, 0), QPointF(60, 15), QPointF(15, 15), QPointF(15, 40),
                            QPointF(0, 40)}
        << 62.0 << 45.0 << 2;
    QTest::newRow("tee turned") << QVector<QPointF>{QPointF(0, 0), QPointF(60, 0), QPointF(60, 10), QPointF(35, 10),
                                                    QPointF(35, 40), QPointF(25, 40), QPointF(25, 10), QPointF(0, 10)}
                                << 62.0 << 42.0 << 2;
    // A form that fits keeps the sheets to itself.
    QTest::newRow("triangle") << QVector<QPointF>{QPointF(0, 0), QPointF(40, 0), QPointF(0, 30)} << 42.0 << 32.0 << 4;
}

void TestLayouts::plainPartWhereTheFormDoesNotFit()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, sheetW);
    QFETCH(double, sheetH);
    QFETCH(int, expected);
    const KNestItem part = KNestPartBasic::create(QStringLiteral("x"), closedPolyline(points), {}, 0.0, false);
    QVERIFY(part);
    // Four copies for two sheets: enough to fill both in each row of the table, so the count is
    // set by the sheets and not by the order.
    KNestExec_LineNest exec({{part, 4}}, {{sheetItem(QStringLiteral("a"), sheetW, sheetH), 2}});
    bool stop = false;
    exec.run(&stop);
    QCOMPARE(placedCount(exec.sheets()), expected);
    for (const KNestItem &s : exec.sheets()) {
        // The total alone would also pass if both copies lay on one sheet, so each sheet must hold
        // something.
        QVERIFY(!asSheet(s)->placements().isEmpty());
        const NestTest::SheetCheck c = NestTest::checkSheet(*asSheet(s), 0.0, 0.0);
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    }
}

// The areas are chosen so that the expected count leaves no slack: one position lost to rounding
// lowers the count and fails the row.
void TestLayouts::exactFitsArePlaced_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<double>("sheetW");
    QTest::addColumn<double>("sheetH");
    QTest::addColumn<double>("sheetSpacing");
    QTest::addColumn<double>("partW");
    QTest::addColumn<double>("partH");
    QTest::addColumn<double>("partSpacing");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("expected");
    // Three names only. Adding FillCommand to the loop below would read past the end of this
    // array.
    const char *names[] = {"line nest", "bottom-left", "row fill"};
    for (int s : {LineNest, BottomLeft, RowFill}) {
        // Five columns of 20 by five rows of 10 cover the sheet fully: 25 * 200 = 5000 = 100 * 50.
        QTest::addRow("%s 100x50 takes 25 of 20x10", names[s]) << s << 100.0 << 50.0 << 0.0 << 20.0 << 10.0 << 0.0 << 25 << 25;
        // The same sheet with more copies wanted than it can hold; the five extra ones have to be
        // left over and not squeezed in.
        QTest::addRow("%s 100x50 takes 25 of 20x10 of 30", names[s])
            << s << 100.0 << 50.0 << 0.0 << 20.0 << 10.0 << 0.0 << 30 << 25;
        // Four columns of 25 by four rows of 12.5. The half unit checks sizes that are not whole
        // numbers.
        QTest::addRow("%s 100x50 takes 16 of 25x12.5", names[s]) << s << 100.0 << 50.0 << 0.0 << 25.0 << 12.5 << 0.0 << 20 << 16;
        QTest::addRow("%s 100x50 takes 50 of 10x10", names[s]) << s << 100.0 << 50.0 << 0.0 << 10.0 << 10.0 << 0.0 << 60 << 50;
        QTest::addRow("%s 60x40 takes 6 of 20x20", names[s]) << s << 60.0 << 40.0 << 0.0 << 20.0 << 20.0 << 0.0 << 9 << 6;
        // Fewer copies than the sheet would hold, so here the wanted count is the limit.
        QTest::addRow("%s 7 of 20x10 on 100x50", names[s]) << s << 100.0 << 50.0 << 0.0 << 20.0 << 10.0 << 0.0 << 7 << 7;
        // Parts as tall or as wide as the usable sheet (and too long to turn):
        // their positions are a line, or a point, of no width.
        QTest::addRow("%s the whole sheet", names[s]) << s << 100.0 << 50.0 << 0.0 << 100.0 << 50.0 << 0.0 << 2 << 1;
        QTest::addRow("%s a strip as tall as the sheet", names[s])
            << s << 50.0 << 60.0 << 0.0 << 10.0 << 60.0 << 0.0 << 7 << 5;
        QTest::addRow("%s a stack as wide as the sheet", names[s])
            << s << 100.0 << 50.0 << 0.0 << 100.0 << 10.0 << 0.0 << 7 << 5;
        // Three strips take 45 of the width of 50. The 5 left over are loose and too narrow for a
        // fourth.
        QTest::addRow("%s as tall, with a loose width", names[s])
            << s << 50.0 << 60.0 << 0.0 << 15.0 << 60.0 << 0.0 << 4 << 3;
        // The sheet's spacing of 5 comes off each side: 110 - 10 = 100 and 60 - 10 = 50, exactly
        // the part.
        QTest::addRow("%s the sheet's spacing makes the whole sheet", names[s])
            << s << 110.0 << 60.0 << 5.0 << 100.0 << 50.0 << 0.0 << 2 << 1;
        // The usable sheet is 60 - 10 = 50 by 70 - 10 = 60, which takes five strips of 10 x 60
        // side by side.
        QTest::addRow("%s the sheet's spacing makes a strip as tall", names[s])
            << s << 60.0 << 70.0 << 5.0 << 10.0 << 60.0 << 0.0 << 6 << 5;
        // Grown by 1 on each side, the 8 x 58 part needs 10 x 60. Five of them fill the 50 x 60
        // sheet to the last bit.
        QTest::addRow("%s the part's spacing makes a strip as tall", names[s])
            << s << 50.0 << 60.0 << 0.0 << 8.0 << 58.0 << 1.0 << 6 << 5;
    }
}

void TestLayouts::exactFitsArePlaced()
{
    QFETCH(int, strategy);
    QFETCH(double, sheetW);
    QFETCH(double, sheetH);
    QFETCH(double, sheetSpacing);
    QFETCH(double, partW);
    QFETCH(double, partH);
    QFETCH(double, partSpacing);
    QFETCH(int, wanted);
    QFETCH(int, expected);
    const KNestItem part = KNestPartBasic::create(QStringLiteral("r"), closedPolyline(rectPoints(0, 0, partW, partH)), {},
                                                  partSpacing, false);
    QVERIFY(part);
    const QList<KNestItem> sheets = runStrategy(Strategy(strategy), {{part, wanted}},
                                                sheetItem(QStringLiteral("s"), sheetW, sheetH, sheetSpacing), 1);
    QCOMPARE(placedCount(sheets), expected);
    // Parts carry their spacing on both sides of a gap, hence twice the value between two parts.
    // At the edge the part's spacing and the sheet's add up: a sheet spacing of 5 and a part
    // spacing of 0 leave 5.
    const NestTest::SheetCheck c = NestTest::checkSheet(*asSheet(sheets.first()), 2 * partSpacing, sheetSpacing + partSpacing);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    // The check from the product has to agree with the independent one above. An empty text means
    // it found nothing wrong, so exact fits must not be refused as overlaps.
    const QString problem = sheetLayoutProblem(*asSheet(sheets.first()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::exactFitsBesideObstaclesArePlaced_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<QList<QRectF>>("obstacles");
    QTest::addColumn<double>("partW");
    QTest::addColumn<double>("partH");
    QTest::addColumn<int>("expected");
    // A 100 x 50 sheet; the parts cannot turn into any other gap.
    const QList<QRectF> leftGap{QRectF(20, 5, 70, 40)};
    // The gap lies between x = 30 and x = 50, exactly 20 wide. The strips of 5 left around the
    // obstacles are too thin for a part.
    const QList<QRectF> middleGap{QRectF(5, 5, 25, 40), QRectF(50, 5, 45, 40)};
    // The second obstacle covers y = 30 to 45 in the left strip, so the strip's free piece is just
    // 20 x 30 and the part has a single point to lie on.
    const QList<QRectF> cornerGap{QRectF(20, 5, 70, 40), QRectF(1, 30, 18, 15)};
    const char *names[] = {"line nest", "bottom-left", "row fill"};
    for (int s : {LineNest, BottomLeft, RowFill}) {
        // The obstacle starts at x = 20, leaving a strip of 20 x 50 at the left. One part 30 high
        // goes in, two would need 60.
        QTest::addRow("%s between an obstacle and the edge", names[s]) << s << leftGap << 20.0 << 30.0 << 1;
        // Two parts 25 high fill the strip's height of 50 exactly.
        QTest::addRow("%s two stacked between an obstacle and the edge", names[s]) << s << leftGap << 20.0 << 25.0 << 2;
        QTest::addRow("%s between two obstacles", names[s]) << s << middleGap << 20.0 << 30.0 << 1;
        QTest::addRow("%s two stacked between two obstacles", names[s]) << s << middleGap << 20.0 << 25.0 << 2;
        QTest::addRow("%s boxed in by two obstacles and the edges", names[s]) << s << cornerGap << 20.0 << 30.0 << 1;
    }
}

void TestLayouts::exactFitsBesideObstaclesArePlaced()
{
    QFETCH(int, strategy);
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(double, partW);
    QFETCH(double, partH);
    QFETCH(int, expected);
    const KNestItem part =
        KNestPartBasic::create(QStringLiteral("r"), closedPolyline(rectPoints(0, 0, partW, partH)), {}, 0.0, false);
    QVERIFY(part);
    // Four copies are wanted, more than any of these gaps takes, so the count shows what the gap
    // holds.
    const QList<KNestItem> sheets =
        runStrategy(Strategy(strategy), {{part, 4}}, sheetItem(QStringLiteral("s"), 100, 50, 0.0, obstacles), 1);
    QCOMPARE(placedCount(sheets), expected);
    const NestTest::SheetCheck c = NestTest::checkSheet(*asSheet(sheets.first()), 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    const QString problem = sheetLayoutProblem(*asSheet(sheets.first()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::obstaclesOfAnyShape_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<QList<QRectF>>("obstacles");
    // -1: as many as on the sheet without obstacles; -2: any count, the
    // layout sound; -3: the layout check refuses whatever was placed.
    QTest::addColumn<int>("expected");
    const char *names[] = {"line nest", "bottom-left", "row fill"};
    for (int s : {LineNest, BottomLeft, RowFill}) {
        // The obstacle reaches from -10 to 110 and from -10 to 60, past the sheet on all sides, so
        // nothing may be placed.
        QTest::addRow("%s obstacle over the whole sheet", names[s]) << s << QList<QRectF>{QRectF(-10, -10, 120, 70)} << 0;
        QTest::addRow("%s obstacle off the sheet", names[s]) << s << QList<QRectF>{QRectF(300, 300, 10, 10)} << -1;
        // Zero width: the obstacle has length but no area. How many parts go in is left open; the
        // layout still has to pass both checks.
        QTest::addRow("%s flat obstacle", names[s]) << s << QList<QRectF>{QRectF(50, 0, 0, 50)} << -2;
        QTest::addRow("%s point obstacle", names[s]) << s << QList<QRectF>{QRectF(50, 25, 0, 0)} << -2;
        // Two obstacles with identical edges have to act as one: the strip at the left, 20 wide,
        // still takes its one part.
        QTest::addRow("%s the same obstacle twice", names[s])
            << s << QList<QRectF>{QRectF(20, 5, 70, 40), QRectF(20, 5, 70, 40)} << 1;
        // Its corners reach 2e6, which is far off but within the 1e9 that the layout check
        // accepts, so the count must equal that of the empty sheet.
        QTest::addRow("%s huge obstacle far off", names[s]) << s << QList<QRectF>{QRectF(1e6, 1e6, 1e6, 1e6)} << -1;
        QTest::addRow("%s obstacle beyond the coordinate range", names[s])
            << s << QList<QRectF>{QRectF(1e9, 1e9, 1e9, 1e9)} << -3;
        // The obstacle sticks out of the sheet at y = -10 and ends at y = 45. Only the strip left
        // of x = 20 is wide enough for the 20 x 30 part.
        QTest::addRow("%s obstacle across the edge", names[s]) << s << QList<QRectF>{QRectF(20, -10, 70, 55)} << 1;
    }
}

void TestLayouts::obstaclesOfAnyShape()
{
    QFETCH(int, strategy);
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(int, expected);
    const KNestItem part =
        KNestPartBasic::create(QStringLiteral("r"), closedPolyline(rectPoints(0, 0, 20, 30)), {}, 0.0, false);
    QVERIFY(part);
    KNestItem sheet;
    // Building a sheet can report trouble by throwing a QString. It is caught here to fail this
    // row with a clear message; left uncaught it would leave the test function as an exception.
    try {
        sheet = sheetItem(QStringLiteral("s"), 100, 50, 0.0, obstacles);
    } catch (const QString &) {
        QFAIL("an obstacle made the sheet unusable");
    }
    const QList<KNestItem> sheets = runStrategy(Strategy(strategy), {{part, 4}}, sheet, 1);
    // The reference count comes from the same strategy on a bare sheet of the same size, so the
    // row holds whatever number that strategy reaches there.
    if (expected == -1)
        expected = placedCount(runStrategy(Strategy(strategy), {{part, 4}}, sheetItem(QStringLiteral("s"), 100, 50), 1));
    // By now -1 has been replaced by a real count, so only -2 and -3 skip the comparison.
    if (expected >= 0)
        QCOMPARE(placedCount(sheets), expected);
    const QString problem = sheetLayoutProblem(*asSheet(sheets.first()));
    if (expected == -3) {
        // Beyond the coordinates the layout check takes: refused, never
        // applied.
        QVERIFY(placedCount(sheets) == 0 || !problem.isEmpty());
        // This row asks for nothing but the refusal, so the independent check and the demand for
        // an empty problem text below are left out for it.
        return;
    }
    const NestTest::SheetCheck c = NestTest::checkSheet(*asSheet(sheets.first()), 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::rowEndGapsTakeTurnedCopies_data()
{
    QTest::addColumn<double>("partW");
    QTest::addColumn<double>("partH");
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("stripW");
    // The greatest length allowed. For 79 x 36 on 600: seven copies per row leave 47 free, four
    // rows hold 28 in 144, and two turned copies (36 wide, 79 high) stacked in the gap make 30
    // with a length of 158. Five plain rows would take 180.
    QTest::addColumn<double>("longest");
    // Rows of copies as drawn leave a gap at the row's end that copies
    // turned by a quarter take without lengthening the layout.
    QTest::newRow("79x36, 30 copies, 600 wide") << 79.0 << 36.0 << 30 << 600.0 << 158.0;
    // Two copies per row leave 20 free. Six rows hold 12 in a length of 90, and two turned copies,
    // 15 wide and 80 high together, go in the gap. Seven plain rows would need 105.
    QTest::newRow("40x15, 14 copies, 100 wide") << 40.0 << 15.0 << 14 << 100.0 << 90.0;
    // Five copies per row leave 75 free. Two rows hold 10 in 102, and one turned copy, 51 wide and
    // 105 high, is the eleventh and sets the length. Three plain rows would need 153.
    QTest::newRow("105x51, 11 copies, 600 wide") << 105.0 << 51.0 << 11 << 600.0 << 105.0;
}

void TestLayouts::rowEndGapsTakeTurnedCopies()
{
    QFETCH(double, partW);
    QFETCH(double, partH);
    QFETCH(int, copies);
    QFETCH(double, stripW);
    QFETCH(double, longest);
    const KNestItem part =
        KNestPartBasic::create(QStringLiteral("r"), closedPolyline(rectPoints(0, 0, partW, partH)), {}, 0.0, false);
    QVERIFY(part);
    // The strip is 2000 long, far more than the layout needs, so its length is the strategy's own
    // choice and not forced by the sheet.
    const QList<KNestItem> sheets =
        runStrategy(LineNest, {{part, copies}}, sheetItem(QStringLiteral("s"), stripW, 2000.0), 1);
    // Has to hold before the length means anything: a layout that left copies out would be shorter
    // too.
    QCOMPARE(placedCount(sheets), copies);
    const KNestSheet *sheet = asSheet(sheets.first());
    // In QRectF bottom() is the larger y, so this is the distance from the sheet's top edge to the
    // end of the bounds in the last record. It needs at least one placement, which the count above
    // has made sure of.
    const double length = sheet->placements().last().bounds.bottom() - sheet->outline().outer.boundingRect().top();
    QVERIFY2(length <= longest + 1e-6, qPrintable(QStringLiteral("layout %1 long").arg(length)));
    const NestTest::SheetCheck c = NestTest::checkSheet(*sheet, 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    const QString problem = sheetLayoutProblem(*sheet);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::singleCopiesReachNoFartherThanBottomLeft_data()
{
    QTest::addColumn<QList<QVector<QPointF>>>("shapes");
    // Two arms of thickness t that meet in the corner at the origin.
    auto ell = [](double w, double h, double t) {
        return QVector<QPointF>{QPointF(0, 0), QPointF(w, 0), QPointF(w, t), QPointF(t, t), QPointF(t, h), QPointF(0, h)};
    };
    auto tee = [](double w, double h, double t) {
        // Where the stem starts, so that it stands in the middle of the bar: for w = 50 and t = 12
        // it runs from 19 to 31.
        const double a = (w - t) / 2;
        return QVector<QPointF>{QPointF(0, 0), QPointF(w, 0), QPointF(w, t), QPointF(a + t, t), QPointF(a + t, h),
                                QPointF(a, h), QPointF(a, t), QPointF(0, t)};
    };
    // One copy each of parts of one kind in several sizes, largest first.
    QList<QVector<QPointF>> ells, tees;
    for (int i = 15; i >= 0; --i) {
        // The factor goes through seven sizes, 1.0 to 1.9, and then repeats, so among 16 shapes
        // some are equal. The order by size comes from the sort in the test itself.
        const double k = 1.0 + 0.15 * (i % 7);
        ells << ell(70 * k, 50 * k, 18);
        // Five widths and three heights give 15 combinations; i = 15 repeats that of i = 0.
        tees << tee(50 + 6 * (i % 5), 40 + 4 * (i % 3), 12);
    }
    QTest::newRow("L shapes") << ells;
    QTest::newRow("T shapes") << tees;
}

// Lone copies of many different parts: the line nest's layout reaches no
// farther than a plain bottom-left fill of the same parts in the same order.
void TestLayouts::singleCopiesReachNoFartherThanBottomLeft()
{
    QFETCH(QList<QVector<QPointF>>, shapes);
    QList<KNestPartPair> parts;
    for (int i = 0; i < shapes.size(); ++i) {
        // Each shape gets a name of its own, even where two outlines are equal, so the nest sees
        // them as separate parts with one copy each.
        const KNestItem p =
            KNestPartBasic::create(QStringLiteral("p%1").arg(i), closedPolyline(shapes[i]), {}, 0.5, false);
        QVERIFY(p);
        parts.append({p, 1});
    }
    // The area carries a sign from the outline's direction, hence fabs. The sort is stable so that
    // equal shapes keep their order, and both strategies then get the very same list.
    std::stable_sort(parts.begin(), parts.end(), [](const KNestPartPair &a, const KNestPartPair &b) {
        return std::fabs(a.first->outline().outer.area()) > std::fabs(b.first->outline().outer.area());
    });
    const auto length = [](const QList<KNestItem> &sheets) {
        const KNestSheet *s = asSheet(sheets.first());
        return s->placements().last().bounds.bottom() - s->outline().outer.boundingRect().top();
    };
    // Long enough to hold all the parts on one sheet, so that the two lengths can be compared
    // directly.
    const KNestItem strip = sheetItem(QStringLiteral("s"), 600, 5000, 0.5);
    const QList<KNestItem> line = runStrategy(LineNest, parts, strip, 1);
    const QList<KNestItem> plain = runStrategy(BottomLeft, parts, strip, 1);
    // Both runs have to place all parts, or the one that left some out could win with a shorter
    // layout.
    QCOMPARE(placedCount(line), parts.size());
    QCOMPARE(placedCount(plain), parts.size());
    QVERIFY2(length(line) <= length(plain) + 1e-6,
             qPrintable(QStringLiteral("line nest %1, bottom-left %2").arg(length(line)).arg(length(plain))));
    const QString problem = sheetLayoutProblem(*asSheet(line.first()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::randomLayoutsNeverOverlap_data()
{
    QTest::addColumn<int>("strategy");
    QTest::addColumn<int>("seed");
    QTest::addColumn<double>("spacing");
    // Here all four strategies take part, so the array has a fourth name.
    const char *names[] = {"line nest", "bottom-left", "row fill", "fill command"};
    for (int s : {LineNest, BottomLeft, RowFill, FillCommand})
        for (int seed : {1, 2, 3, 4})
            for (double spacing : {0.0, 2.0})
                QTest::addRow("%s seed %d spacing %g", names[s], seed, spacing) << s << seed << spacing;
}

void TestLayouts::randomLayoutsNeverOverlap()
{
    QFETCH(int, strategy);
    QFETCH(int, seed);
    QFETCH(double, spacing);
    // Each row seeds its own engine, so a single row can be run alone and give the same job.
    std::mt19937 rng{unsigned(seed)};
    const RandomJob job = randomJob(rng, spacing);
    QCOMPARE(job.refused, job.hostile);
    // All six draws may turn out hostile. Such a seed would make the checks below pass on nothing,
    // so it is refused here.
    QVERIFY(!job.parts.isEmpty());
    // Sheet spacing less half the part spacing keeps parts `spacing` from
    // the edge, as the nesting job builds its sheets.
    const QList<KNestItem> sheets =
        runStrategy(Strategy(strategy), job.parts, sheetItem(QStringLiteral("s"), 260, 180, spacing / 2), 2);
    // For a spacing of 2 the part carries 1 and the sheet 1: two parts are 1 + 1 = 2 apart, and a
    // part is 1 + 1 = 2 from the edge. Hence the same value twice in the check.
    for (const KNestItem &s : sheets) {
        const NestTest::SheetCheck c = NestTest::checkSheet(*asSheet(s), spacing, spacing);
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
        const QString problem = sheetLayoutProblem(*asSheet(s));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // Every part placed or left over, none placed more often than wanted
    // (the fill command fills whole rows and wants no count).
    const QMap<QString, int> placed = placedByName(sheets);
    int wanted = 0;
    for (const KNestPartPair &p : job.parts) {
        // Names are unique within a job, so the count per name can be held against one pair.
        if (strategy != FillCommand)
            QVERIFY2(placed.value(p.first->name()) <= p.second, qPrintable(p.first->name()));
        wanted += p.second;
    }
    // The names given out by randomJob begin with p. Anything else would mean that something other
    // than a single part had been counted.
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        QVERIFY2(it.key().startsWith('p'), qPrintable(it.key()));
    // An empty layout has no overlaps, so without this a strategy that places nothing would pass.
    QVERIFY(placedCount(sheets) > 0);
    if (strategy != FillCommand)
        QVERIFY(placedCount(sheets) <= wanted);
}

namespace {

// The outline is set straight from the points and nothing is refused here, unlike in
// KNestPartBasic::create. This is how the NaN and the flat record reach the genetic strategy
// itself.
DeepNest::KNestComponment geneticPart(const QString &kind, int id, const QVector<QPointF> &outer)
{
    DeepNest::KNestComponment c;
    c.entity = closedPolyline(outer);
    c.outline = NestTest::contour(outer);
    c.id = id;
    c.textId = kind;
    return c;
}

// Both id fields get the same number; the tests below number their sheets from 0 in list order.
DeepNest::KNestSheet geneticSheet(int id, double w, double h)
{
    DeepNest::KNestSheet s;
    s.entity = closedPolyline(rectPoints(0, 0, w, h));
    s.outline = NestTest::contour(rectPoints(0, 0, w, h));
    s.sheetId = id;
    s.id = id;
    return s;
}

} // namespace

// A genetic part built as the nesting job builds it: its nest outline and
// holes from the drawing (grown by the spacing), the drawing kept for the
// real shape.
DeepNest::KNestComponment geneticDrawnPart(const QString &kind, int id, const QVector<QPointF> &outer,
                                           const QList<QVector<QPointF>> &inner, double spacing)
{
    DeepNest::KNestComponment c;
    c.entity = closedPolyline(outer);
    for (const QVector<QPointF> &h : inner)
        c.innerEntities.append(closedPolyline(h));
    // The spacing given here is the growth of a single part, so callers pass half the gap they
    // want between two parts.
    KNest::DeepNestOutlineParams p;
    p.spacing = spacing;
    KCutPath outline;
    QList<KCutPath> holes;
    // When no outline can be made, outline and holes keep their default state, while the entity
    // and its inner entities are set in either case.
    if (KNest::makeNestPartPolygons(c.entity, c.innerEntities, outline, holes, p, true)) {
        c.outline = outline;
        c.holes = holes;
    }
    c.id = id;
    c.textId = kind;
    return c;
}

// Works on a copy, so the same base shape can be used again elsewhere.
QVector<QPointF> movedPoints(const QVector<QPointF> &pts, double dx, double dy)
{
    QVector<QPointF> out;
    for (const QPointF &p : pts)
        out.append(p + QPointF(dx, dy));
    return out;
}

void TestLayouts::geneticLayoutsNeverOverlap_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("squeeze");
    // Nine rows. The squeeze value goes unchanged into the parameter block, and the rules checked
    // are the same for each value.
    for (int seed : {1, 2, 3})
        for (int squeeze : {0, 2, 5})
            QTest::addRow("seed %d squeeze %d", seed, squeeze) << seed << squeeze;
}

void TestLayouts::geneticLayoutsNeverOverlap()
{
    QFETCH(int, seed);
    QFETCH(int, squeeze);
    std::mt19937 rng{unsigned(seed)};
    // Parts and sheets point to this block, so it has to be declared before the strategy and
    // outlive the run.
    DeepNest::KNestParamBlock block;
    block.placeSquazeType = squeeze;
    QList<DeepNest::KNestComponment> parts;
    int id = 0;
    // Large combs with deep notches that smaller parts fit into, stars,
    // convex parts and a frame with a hole.
    const QVector<QPointF> big = comb(4, 30, 35 + seed * 5, 30, 250);
    // The star is drawn before the convex shape. Both take numbers from the same engine, so
    // swapping the lines would change the shapes for a seed.
    const QVector<QPointF> star = NestTest::starShape(rng, 5 + seed, 14);
    const QVector<QPointF> convex = NestTest::convexShape(rng, 7, 12);
    for (int i = 0; i < 2; ++i)
        parts << geneticPart(QStringLiteral("comb"), id++, big);
    for (int i = 0; i < 10; ++i)
        parts << geneticPart(QStringLiteral("star"), id++, star);
    for (int i = 0; i < 10; ++i)
        parts << geneticPart(QStringLiteral("convex"), id++, convex);
    for (int i = 0; i < 8; ++i)
        parts << geneticPart(QStringLiteral("bar"), id++, rectPoints(0, 0, 12, 60));
    // Hostile records stay unplaced.
    parts << geneticPart(QStringLiteral("nan"), id++, {QPointF(0, 0), QPointF(kNan, 1), QPointF(5, 5)});
    parts << geneticPart(QStringLiteral("flat"), id++, {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)});
    const QList<DeepNest::KNestSheet> sheets = {geneticSheet(0, 500, 300), geneticSheet(1, 500, 300)};
    // The strategy works on copies. The lists parts and sheets stay as built, since the part total
    // and the empty sheets are needed again after the run.
    KNestStrategy_DeepNest s;
    s.parts = parts;
    for (DeepNest::KNestComponment &p : s.parts)
        p.params = &block;
    s.sheets = sheets;
    for (DeepNest::KNestSheet &sh : s.sheets)
        sh.params = &block;
    DeepNest::DeepNestRunContext ctx;
    s.run(ctx);
    // Nothing gets lost: run moves what it places into placedParts, and what it could not place
    // must still be in parts.
    QCOMPARE(s.placedParts.size() + s.parts.size(), parts.size());
    // The job has 2 + 10 + 10 + 8 good parts and 2 hostile ones, 32 in all. Two are out for
    // certain and four more may stay over, so at least 26 must be placed.
    QVERIFY(s.placedParts.size() >= parts.size() - 2 - 4);
    for (const DeepNest::KNestComponment &p : s.placedParts)
        QVERIFY2(p.textId != QLatin1String("nan") && p.textId != QLatin1String("flat"), qPrintable(p.textId));
    // Independent exact areas, then the check the manager applies.
    const QList<DeepNest::KNestSheet> filled =
        DeepNest::distributePlacementsToSheets(sheets, s.positions, s.placedParts);
    for (const DeepNest::KNestSheet &sh : filled) {
        NestTest::Region board;
        // The sheet becomes a region like the parts, so the area of a part lying outside it can be
        // cut by the same exact booleans.
        board.outer = sh.outline.toPolygon(0.05);
        for (int i = 0; i < sh.placedParts.size(); ++i) {
            NestTest::Region a;
            // Only a shift by the position is applied, no turn. Outline i and position i belong
            // together, so the two lists must stay in step.
            a.outer = sh.placedParts[i].outline.toPolygon(0.05).translated(sh.positions[i].position());
            const double area = std::fabs(sh.placedParts[i].outline.area());
            // The limit goes with the part's size: for a 12 x 60 bar it is 720 * 1e-6 = 0.00072.
            // An exact zero would fail on the rounding of the coordinates.
            QVERIFY2(NestTest::exactAreaOutside(board, a) <= 1e-6 * area, qPrintable(QString::number(i)));
            // Starts after i, so a pair is cut once and a part is not cut with itself.
            for (int j = i + 1; j < sh.placedParts.size(); ++j) {
                NestTest::Region b;
                b.outer = sh.placedParts[j].outline.toPolygon(0.05).translated(sh.positions[j].position());
                const double o = NestTest::exactOverlapArea(a, b);
                // Measured against the smaller of the two, so that a small part cannot hide inside
                // the tolerance of a large one.
                QVERIFY2(o <= 1e-6 * std::min(area, std::fabs(sh.placedParts[j].outline.area())),
                         qPrintable(QStringLiteral("%1 %2 %3 %4").arg(sh.placedParts[i].textId,
                                                                       sh.placedParts[j].textId).arg(o).arg(i)));
            }
        }
    }
    const QString problem = geneticLayoutProblem(sheets, s.positions, s.placedParts);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::geneticCavitiesHoldOnlyWhatFits_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("squeeze");
    QTest::addColumn<double>("spacing");
    for (int seed : {1, 2, 3, 4})
        for (int squeeze : {0, 2, 5})
            for (double spacing : {0.0, 1.0})
                QTest::addRow("seed %d squeeze %d spacing %g", seed, squeeze, spacing) << seed << squeeze << spacing;
}

// Large parts with deep notches and with holes that are real cavities
// (a frame, a plate whose hole has deep notches of its own) among small
// parts that fit into the cavities: the real drawn shapes of every layout
// must not overlap, whatever the nest outlines say.
void TestLayouts::geneticCavitiesHoldOnlyWhatFits()
{
    QFETCH(int, seed);
    QFETCH(int, squeeze);
    QFETCH(double, spacing);
    std::mt19937 rng{unsigned(seed)};
    DeepNest::KNestParamBlock block;
    block.placeSquazeType = squeeze;
    QList<DeepNest::KNestComponment> parts;
    int id = 0;
    // Each outline grows by half the spacing, so two neighbours keep the whole of it.
    const double g = spacing / 2;
    parts << geneticDrawnPart(QStringLiteral("frame"), id++, rectPoints(0, 0, 140, 140), {rectPoints(20, 20, 100, 100)}, g);
    // The comb serves as the hole, shifted by 20 to leave a rim. At its widest, for seed 4, it is
    // 4 * 20 + 3 * 32 = 176 wide and ends at x = 196, inside the plate of 220.
    parts << geneticDrawnPart(QStringLiteral("notched hole"), id++, rectPoints(0, 0, 220, 160),
                              {movedPoints(comb(4, 20, 20 + 3 * seed, 20, 120), 20, 20)}, g);
    for (int i = 0; i < 2; ++i)
        parts << geneticDrawnPart(QStringLiteral("comb"), id++, comb(4, 30, 35 + seed * 5, 30, 250), {}, g);
    const QVector<QPointF> star = NestTest::starShape(rng, 5 + seed, 14);
    const QVector<QPointF> convex = NestTest::convexShape(rng, 7, 12);
    for (int i = 0; i < 8; ++i)
        parts << geneticDrawnPart(QStringLiteral("star"), id++, star, {}, g);
    for (int i = 0; i < 8; ++i)
        parts << geneticDrawnPart(QStringLiteral("convex"), id++, convex, {}, g);
    // Small concave parts with deep notches of their own.
    for (int i = 0; i < 6; ++i)
        parts << geneticDrawnPart(QStringLiteral("small comb"), id++, comb(3, 8, 6 + seed, 8, 45), {}, g);
    // Three lengths, 60, 70 and 80, named bar0 to bar2, with three, three and two copies.
    for (int i = 0; i < 8; ++i)
        // One text id per shape: the strategy keys its no-fit polygons by it.
        parts << geneticDrawnPart(QStringLiteral("bar%1").arg(i % 3), id++, rectPoints(0, 0, 12, 60 + 10 * (i % 3)), {}, g);
    const QList<DeepNest::KNestSheet> sheets = {geneticSheet(0, 500, 300), geneticSheet(1, 500, 300)};
    KNestStrategy_DeepNest s;
    s.parts = parts;
    for (DeepNest::KNestComponment &p : s.parts)
        p.params = &block;
    s.sheets = sheets;
    for (DeepNest::KNestSheet &sh : s.sheets)
        sh.params = &block;
    DeepNest::DeepNestRunContext ctx;
    s.run(ctx);
    QCOMPARE(s.placedParts.size() + s.parts.size(), parts.size());
    QVERIFY(!s.placedParts.isEmpty());
    const QList<DeepNest::KNestSheet> filled =
        DeepNest::distributePlacementsToSheets(sheets, s.positions, s.placedParts);
    // Counts pairs in which a part lies in another one's hole, to prove that the cavities are used
    // at all.
    int inCavity = 0;
    for (const DeepNest::KNestSheet &sh : filled) {
        // Two lists in step with placedParts: the real shape of part i and its area.
        QList<NestTest::Region> real;
        QList<double> areas;
        for (int i = 0; i < sh.placedParts.size(); ++i) {
            const QPointF t = sh.positions[i].position();
            const DeepNest::KNestComponment &p = sh.placedParts[i];
            NestTest::Region r;
            // Takes the drawn entity moved to its place and not the grown nest outline, so an
            // outline that is wrong itself cannot hide an overlap of the real parts.
            const KEntityHandle e = p.placedEntity(t.x(), t.y());
            QVERIFY(e);
            r.outer = e->cutPath().toPolygon(0.05);
            // The area of the material: holes are taken off below. For the frame that is 140 * 140
            // - 100 * 100 = 9600, so the tolerance does not grow with the size of a hole.
            double area = std::fabs(e->cutPath().area());
            for (const KEntityHandle &h : p.placedInnerEntities(t.x(), t.y())) {
                r.holes.append(h->cutPath().toPolygon(0.05));
                area -= std::fabs(h->cutPath().area());
            }
            real.append(r);
            areas.append(area);
        }
        for (int i = 0; i < real.size(); ++i)
            for (int j = i + 1; j < real.size(); ++j) {
                const double o = NestTest::exactOverlapArea(real[i], real[j]);
                QVERIFY2(o <= 1e-6 * std::min(areas[i], areas[j]),
                         qPrintable(QStringLiteral("%1 and %2 overlap by %3")
                                        .arg(sh.placedParts[i].textId, sh.placedParts[j].textId)
                                        .arg(o)));
                // The same part with its holes filled in. The real shapes have just been shown not
                // to overlap, so where the filled one covers more than half of the other part,
                // that part must be lying in a hole.
                NestTest::Region hull;
                hull.outer = real[i].outer;
                NestTest::Region other;
                other.outer = real[j].outer;
                if (!real[i].holes.isEmpty() && NestTest::exactOverlapArea(hull, other) > 0.5 * areas[j])
                    ++inCavity;
            }
    }
    // The real cavities stay free: small parts go into the frame and the
    // notched hole.
    QVERIFY(inCavity > 0);
    const QString problem = geneticLayoutProblem(sheets, s.positions, s.placedParts);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestLayouts::layoutCheck_data()
{
    QTest::addColumn<QList<QVector<QPointF>>>("outers");
    QTest::addColumn<bool>("framed"); // the first shape has a 20 x 20 hole at (10, 10)
    QTest::addColumn<bool>("ok");
    // An empty layout is a sound one.
    QTest::newRow("nothing placed") << QList<QVector<QPointF>>{} << false << true;
    QTest::newRow("two apart") << QList<QVector<QPointF>>{rectPoints(0, 0, 10, 10), rectPoints(20, 0, 10, 10)}
                               << false << true;
    // The squares share the edge at x = 10. Contact without common area is allowed, as exact fits
    // depend on it.
    QTest::newRow("two touching") << QList<QVector<QPointF>>{rectPoints(0, 0, 10, 10), rectPoints(10, 0, 10, 10)}
                                  << false << true;
    // An overlap of 2e-7 * 10 = 2e-6 against squares of 100: far below a millionth of their area.
    QTest::newRow("touching within the clipping grid")
        << QList<QVector<QPointF>>{rectPoints(0, 0, 10, 10), rectPoints(10 - 2e-7, 0, 10, 10)} << false << true;
    // Here the strip is 0.1 * 10 = 1, a hundredth of the square, and has to be refused.
    QTest::newRow("overlapping by a strip")
        << QList<QVector<QPointF>>{rectPoints(0, 0, 10, 10), rectPoints(9.9, 0, 10, 10)} << false << false;
    // No edges cross in this case, so a check that looked only for crossing edges would miss it.
    QTest::newRow("one inside the other")
        << QList<QVector<QPointF>>{rectPoints(0, 0, 50, 50), rectPoints(10, 10, 5, 5)} << false << false;
    // All edges coincide, again without a true crossing.
    QTest::newRow("the same place twice")
        << QList<QVector<QPointF>>{rectPoints(0, 0, 10, 10), rectPoints(0, 0, 10, 10)} << false << false;
    // The hole reaches from 10 to 30 and the square from 12 to 22, so it lies on free space
    // although it is inside the frame's outer edge.
    QTest::newRow("in the hole of a frame")
        << QList<QVector<QPointF>>{rectPoints(0, 0, 40, 40), rectPoints(12, 12, 10, 10)} << true << true;
    // The square runs from x = 5 to 15 while the hole starts at 10, so a strip 5 wide lies on the
    // frame.
    QTest::newRow("across the edge of a frame's hole")
        << QList<QVector<QPointF>>{rectPoints(0, 0, 40, 40), rectPoints(5, 12, 10, 10)} << true << false;
    QTest::newRow("past the sheet edge")
        << QList<QVector<QPointF>>{rectPoints(95, 0, 10, 10)} << false << false;
    // The square ends at x = 100 and y = 50, right in the sheet's corner: the border belongs to
    // the sheet.
    QTest::newRow("on the sheet edge") << QList<QVector<QPointF>>{rectPoints(90, 40, 10, 10)} << false << true;
    QTest::newRow("not finite")
        << QList<QVector<QPointF>>{{QPointF(0, 0), QPointF(kNan, 0), QPointF(5, 5)}} << false << false;
    QTest::newRow("infinite")
        << QList<QVector<QPointF>>{{QPointF(0, 0), QPointF(kInf, 0), QPointF(5, 5)}} << false << false;
    QTest::newRow("flat") << QList<QVector<QPointF>>{{QPointF(0, 0), QPointF(5, 0), QPointF(10, 0)}} << false
                          << false;
    // The coordinates are finite and the outline has an area, so only the limit on the range can
    // stop it.
    QTest::newRow("huge") << QList<QVector<QPointF>>{rectPoints(1e300, 0, 1e300, 10)} << false << false;
}

void TestLayouts::layoutCheck()
{
    QFETCH(QList<QVector<QPointF>>, outers);
    QFETCH(bool, framed);
    QFETCH(bool, ok);
    QList<LayoutShape> shapes;
    for (int i = 0; i < outers.size(); ++i) {
        LayoutShape s;
        s.outer = QPolygonF(outers[i]);
        // The hole goes to the first shape alone, as the framed rows in the table expect.
        if (i == 0 && framed)
            s.holes.append(QPolygonF(rectPoints(10, 10, 20, 20)));
        shapes.append(s);
    }
    LayoutShape sheet;
    sheet.outer = QPolygonF(rectPoints(0, 0, 100, 50));
    const QString problem = layoutProblem(shapes, sheet);
    // Both directions are tested: a sound layout must give an empty text and a faulty one any text
    // at all. Which text is the subject of the next test.
    QVERIFY2(problem.isEmpty() == ok, qPrintable(problem));
}

void TestLayouts::layoutCheckNamesTheFault_data()
{
    QTest::addColumn<QVector<QPointF>>("sheet");
    QTest::addColumn<QVector<QPointF>>("part");
    QTest::addColumn<QString>("problem");
    const QVector<QPointF> usable = rectPoints(0, 0, 100, 50);
    const QVector<QPointF> square = rectPoints(0, 0, 10, 10);
    QTest::newRow("sheet beyond 1e9 mm") << rectPoints(0, 0, 2e9, 50) << square
                                         << "the sheet has a coordinate beyond 1e9 mm";
    // The sheet itself is only 100 wide but lies at -1.5e9, so the limit applies to negative
    // coordinates and to the position, not just to the size.
    QTest::newRow("sheet far out") << rectPoints(-1.5e9, 0, 100, 50) << square
                                   << "the sheet has a coordinate beyond 1e9 mm";
    // 1e300 is finite, so the message must speak of the range and not of a value that is not
    // finite.
    QTest::newRow("sheet huge") << rectPoints(0, 0, 1e300, 1e300) << square
                                << "the sheet has a coordinate beyond 1e9 mm";
    QTest::newRow("sheet not finite") << QVector<QPointF>{QPointF(0, 0), QPointF(kNan, 0), QPointF(50, 50)} << square
                                      << "the sheet has a coordinate that is not finite";
    QTest::newRow("sheet infinite") << QVector<QPointF>{QPointF(0, 0), QPointF(kInf, 0), QPointF(50, 50)} << square
                                    << "the sheet has a coordinate that is not finite";
    QTest::newRow("sheet flat") << QVector<QPointF>{QPointF(0, 0), QPointF(50, 0), QPointF(100, 0)} << square
                                << "the sheet has no usable area";
    // No points at all are reported in the same words as a flat sheet.
    QTest::newRow("sheet empty") << QVector<QPointF>{} << square << "the sheet has no usable area";
    // Parts are numbered from 1 in the messages.
    QTest::newRow("part beyond 1e9 mm") << usable << rectPoints(2e9, 0, 10, 10)
                                        << "part 1 has a coordinate beyond 1e9 mm";
    QTest::newRow("part not finite") << usable << QVector<QPointF>{QPointF(0, 0), QPointF(kInf, 0), QPointF(5, 5)}
                                     << "part 1 has a coordinate that is not finite";
    QTest::newRow("part flat") << usable << QVector<QPointF>{QPointF(0, 0), QPointF(5, 0), QPointF(10, 0)}
                               << "part 1 has no valid outline";
    // The sheet's right edge lies exactly at 1e9 and is accepted, so the limit itself still
    // belongs to the range.
    QTest::newRow("sheet at the limit") << rectPoints(1e9 - 100, 0, 100, 50) << rectPoints(1e9 - 100, 0, 10, 10)
                                        << "";
}

// A layout the check refuses says why: a coordinate beyond the range it
// takes is not a sheet without area.
void TestLayouts::layoutCheckNamesTheFault()
{
    QFETCH(QVector<QPointF>, sheet);
    QFETCH(QVector<QPointF>, part);
    QFETCH(QString, problem);
    LayoutShape s;
    s.outer = QPolygonF(sheet);
    LayoutShape p;
    p.outer = QPolygonF(part);
    QCOMPARE(layoutProblem({p}, s), problem);
}

void TestLayouts::overlappingSheetIsNotAResult()
{
    const KNestItem part =
        KNestPartBasic::create(QStringLiteral("r"), closedPolyline(rectPoints(0, 0, 20, 10)), {}, 0.0, false);
    // All four copies fit on the first sheet, so the second one stays empty and the run gives a
    // single result row.
    KNestExec_LineNest exec({{part, 4}}, {{sheetItem(QStringLiteral("a"), 100, 50), 2}});
    bool stop = false;
    exec.run(&stop);
    QCOMPARE(KNestProcess::resultRows(exec).size(), 1);
    // A second sheet holding the same part twice at one place is refused;
    // the sound one stays a result.
    KNestSheet *second = asSheet(exec.sheets()[1]);
    // Without a previous record the part lands where it was drawn. The second record names the
    // first as its predecessor but uses the same unmoved part, so both lie at one place.
    const PlacementInfo p = second->makeRecord(part, nullptr);
    // appendPlacement puts the record on the sheet without a search for a free position; that is
    // what makes the overlap possible here.
    second->appendPlacement(p);
    second->appendPlacement(second->makeRecord(part, &p));
    const QList<NestEelement> rows = KNestProcess::resultRows(exec);
    QCOMPARE(rows.size(), 1);
    // Four are the copies of the sound sheet. The two on the refused sheet are not counted in.
    QCOMPARE(rows.first().allCount, 4);
}

void TestLayouts::fewCopiesTakeTheBestPosition_data()
{
    QTest::addColumn<double>("sheetW");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QList<QPointF>>("expected");
    // A thin strip lies in the corner. The row beside it is short on a
    // narrow sheet, so a longer row on top of the strip scores better; the
    // copies still wanted belong beside the strip, at the lowest position.
    for (double w : {100.0, 200.0, 400.0}) {
        // The strip is 60 x 5. On a sheet of 100 the row beside it holds (100 - 60) / 20 = 2
        // copies and the row on top 100 / 20 = 5; on 400 it is 17 against 20.
        QTest::addRow("one copy, sheet %g wide", w) << w << 1 << QList<QPointF>{QPointF(60, 0)};
        // The table lists positions of records and not of copies. A record may stand for several
        // copies, so the list can be shorter than the number wanted.
        QTest::addRow("two copies, sheet %g wide", w) << w << 2 << QList<QPointF>{QPointF(60, 0)};
    }
    // As many as the row beside the strip holds: that whole row.
    QTest::newRow("a whole row") << 200.0 << 7
                                 << QList<QPointF>{QPointF(60, 0), QPointF(80, 0), QPointF(100, 0), QPointF(120, 0),
                                                   QPointF(140, 0), QPointF(160, 0), QPointF(180, 0)};
}

void TestLayouts::fewCopiesTakeTheBestPosition()
{
    QFETCH(double, sheetW);
    QFETCH(int, wanted);
    QFETCH(QList<QPointF>, expected);
    // This test calls the sheet directly and not through runStrategy, so it has to empty the cache
    // itself.
    KNestNfpCache::instance().clear();
    const KNestItem strip =
        KNestPartBasic::create(QStringLiteral("strip"), closedPolyline(rectPoints(0, 0, 60, 5)), {}, 0.0, false);
    const KNestItem part =
        KNestPartBasic::create(QStringLiteral("r"), closedPolyline(rectPoints(0, 0, 20, 10)), {}, 0.0, false);
    const KNestItem s = sheetItem(QStringLiteral("s"), sheetW, 300);
    KNestSheet *sheet = asSheet(s);
    // Goes in first: the expected positions start at x = 60 because the strip takes up the corner
    // from 0 to 60.
    QVERIFY(sheet->placeOne(strip, nullptr));
    // The result is only read and not appended, so the sheet still holds nothing but the strip.
    const QList<PlacementInfo> got = sheet->findPlacementsLimited(part, wanted, nullptr);
    QList<QPointF> at;
    for (const PlacementInfo &p : got)
        at.append(p.part->referencePoint());
    // Has to come before the loop, which reads expected by the index of at.
    QCOMPARE(at.size(), expected.size());
    for (int i = 0; i < at.size(); ++i)
        QVERIFY2(QLineF(at[i], expected[i]).length() < 1e-6,
                 qPrintable(QStringLiteral("%1: %2, %3").arg(i).arg(at[i].x()).arg(at[i].y())));
}

void TestLayouts::singleCopiesDoNotDependOnTheSheetLength_data()
{
    QTest::addColumn<int>("kind");
    // Short, but still longer than the finished layout, so that a change of layout cannot be
    // blamed on a lack of room.
    QTest::addColumn<double>("shortLength");
    QTest::newRow("ells") << 0 << 300.0;
    QTest::newRow("tees") << 1 << 200.0;
    QTest::newRow("jigsaw pieces") << 2 << 260.0;
}

void TestLayouts::singleCopiesDoNotDependOnTheSheetLength()
{
    QFETCH(int, kind);
    QFETCH(double, shortLength);
    // Parts of different sizes, one copy each, on a strip 600 wide: the
    // forms chosen for rows of copies (pairs, blocks, odd turns) must not
    // leave the single copies where a row would start, or the layout would
    // change with the strip's length.
    QList<KNestPartPair> parts;
    for (int i = 0; i < 10; ++i) {
        // Seven sizes from 1.0 to 1.9; with ten parts the first three sizes come up twice.
        const double k = 1.0 + 0.15 * (i % 7);
        QVector<QPointF> pts;
        if (kind == 0)
            pts = {QPointF(0, 0), QPointF(70 * k, 0), QPointF(70 * k, 18), QPointF(18, 18), QPointF(18, 50 * k),
                   QPointF(0, 50 * k)};
        else if (kind == 1)
            pts = {QPointF(0, 0), QPointF(50 * k, 0), QPointF(50 * k, 12), QPointF(31 * k, 12), QPointF(31 * k, 40),
                   QPointF(19 * k, 40), QPointF(19 * k, 12), QPointF(0, 12)};
        else
            pts = comb(2 + i % 3, 10 * k, 12, 10, 40 * k);
        // Names differ even where sizes repeat, so no part has a second copy to form a row with.
        parts.append({KNestPartBasic::create(QStringLiteral("p%1").arg(i), closedPolyline(pts), {}, 0.5, false), 1});
    }
    QStringList layouts;
    QList<double> lengths;
    // The same parts go on the short strip first and then on one of 5000, and the two layouts are
    // compared after the loop.
    for (double length : {shortLength, 5000.0}) {
        const QList<KNestItem> sheets =
            runStrategy(LineNest, parts, sheetItem(QStringLiteral("strip"), 600, length, 0.5), 1);
        const KNestSheet *s = asSheet(sheets.first());
        QCOMPARE(s->placedCount(), parts.size());
        QStringList text;
        // One line per placement with name, position and angle. Rounding to four and two decimals
        // keeps noise in the last digits from counting as a difference.
        for (const PlacementInfo &p : s->placements())
            text << QString::asprintf("%s %.4f %.4f %.2f", qPrintable(p.part->name()), p.part->referencePoint().x(),
                                      p.part->referencePoint().y(), p.part->angle());
        layouts << text.join('\n');
        lengths << s->placements().last().bounds.bottom();
        // The part's spacing of 0.5 counts twice between parts, and at the edge it adds to the
        // sheet's 0.5, so both limits are 1.
        const NestTest::SheetCheck c = NestTest::checkSheet(*s, 1.0, 1.0);
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    }
    // The lines are in placement order, so the parts must also have been laid in the same order.
    QCOMPARE(layouts[0], layouts[1]);
    // Makes sure the short strip was not filled to its end; otherwise its length would have shaped
    // the layout.
    QVERIFY(lengths[0] < shortLength);
}

void TestLayouts::memberInAFramesHoleIsNotFreeSpace_data()
{
    QTest::addColumn<QVector<QPointF>>("inner");
    QTest::addColumn<double>("freeArea"); // of the frame's hole left free
    // Clear of the hole's edge: an island the holes cannot describe, so the
    // hole is taken as material.
    QTest::newRow("square in the hole") << rectPoints(20, 20, 15, 15) << 0.0;
    // Touching two edges of the hole, the square can be cut off it: 40 * 40 - 15 * 15 = 1375 stay
    // free as one hole.
    QTest::newRow("square in a corner of the hole") << rectPoints(10, 10, 15, 15) << 1600.0 - 225.0;
    // The bar runs from edge to edge and splits the hole into two pieces of 40 x 15, together
    // 1200.
    QTest::newRow("bar across the hole") << rectPoints(10, 25, 40, 10) << 1600.0 - 400.0;
    // The arms are 30 x 8 and 8 x 22, counted so that the corner is not taken twice: 1600 - 416 =
    // 1184.
    QTest::newRow("ell in a corner of the hole")
        << QVector<QPointF>{QPointF(10, 10), QPointF(40, 10), QPointF(40, 18), QPointF(18, 18), QPointF(18, 40),
                            QPointF(10, 40)}
        << 1600.0 - (30 * 8 + 8 * 22);
    // The part does not touch the hole, so the hole stays whole.
    QTest::newRow("beside the frame") << rectPoints(70, 0, 15, 15) << 1600.0;
}

void TestLayouts::memberInAFramesHoleIsNotFreeSpace()
{
    QFETCH(QVector<QPointF>, inner);
    QFETCH(double, freeArea);
    // A frame 60 x 60 with a hole 40 x 40, and a part where it lies: the
    // group keeps the part where it is (mode 5).
    const KNestItem frame = KNestPartBasic::create(QStringLiteral("frame"), closedPolyline(rectPoints(0, 0, 60, 60)),
                                                   {closedPolyline(rectPoints(10, 10, 40, 40))}, 0.0, false);
    const KNestItem part = KNestPartBasic::create(QStringLiteral("in"), closedPolyline(inner), {}, 0.0, false);
    QVERIFY(frame && part);
    const KNestItem group(new KNestPartGroup(frame, part, 1, 5));
    // A region with its holes, so a member lying over a hole of the group counts as outside.
    const NestTest::Region whole = NestTest::regionOf(group->outline());
    // The member in the hole is inside the group's outline, not in a hole.
    const double out = NestTest::exactAreaOutside(whole, NestTest::regionOf(part->outline()));
    QVERIFY2(out <= 1e-6 * part->area(), qPrintable(QString::number(out)));
    // Sums the holes, since a member may split the frame's hole into several. fabs because the
    // sign of the area depends on the direction.
    double holes = 0.0;
    for (const KCutPath &h : group->outline().holes)
        holes += std::fabs(h.area());
    QVERIFY2(std::fabs(holes - freeArea) < 1e-3, qPrintable(QString::number(holes)));
    // Parts nested round the group never land on the member.
    KNestNfpCache::instance().clear();
    // Leaves room round the group, so small parts have places both in what is free of the hole and
    // outside the frame.
    KNestSheet sheet(QStringLiteral("s"), closedPolyline(rectPoints(0, 0, 100, 70)), {}, 0.0);
    QVERIFY(sheet.placeOne(group, nullptr));
    const KNestItem small =
        KNestPartBasic::create(QStringLiteral("small"), closedPolyline(rectPoints(0, 0, 8, 8)), {}, 0.0, false);
    // The work is done in the condition: small parts go in until one is refused, with 60 as an
    // upper bound to the run.
    for (int i = 0; i < 60 && sheet.placeOne(small, nullptr); ++i) {
    }
    const NestTest::SheetCheck c = NestTest::checkSheet(sheet, 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    QVERIFY(sheetLayoutProblem(sheet).isEmpty());
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList g_warnings;
// Keeps warnings only. Other messages are dropped while this handler is installed, so it should
// stay in place briefly.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

// Four points per tooth: one on the inner radius r, two on the outer radius big, one on r again.
// gear(9, 22, 28) has a step of 40 degrees, with points at 0, 10, 20 and 30, 36 in all. big is
// also the centre's offset, which keeps the coordinates from going negative.
QVector<QPointF> gear(int teeth, double r, double big)
{
    QVector<QPointF> pts;
    const double step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        pts << QPointF(big + r * std::cos(a), big + r * std::sin(a))
            << QPointF(big + big * std::cos(a + step * 0.25), big + big * std::sin(a + step * 0.25))
            << QPointF(big + big * std::cos(a + step * 0.5), big + big * std::sin(a + step * 0.5))
            << QPointF(big + r * std::cos(a + step * 0.75), big + r * std::sin(a + step * 0.75));
    }
    return pts;
}

} // namespace

void TestLayouts::groupOutlinesTakeExactNfps_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<int>("groupMode");
    // A fixed seed, so the star and the convex part are the same in each run of this test.
    std::mt19937 rng(5);
    const QVector<QPointF> star = NestTest::starShape(rng, 6, 20);
    const QVector<QPointF> convex = NestTest::convexShape(rng, 7, 15);
    const QList<QPair<const char *, QVector<QPointF>>> shapes = {
        {"ell", {QPointF(0, 0), QPointF(40, 0), QPointF(40, 10), QPointF(10, 10), QPointF(10, 40), QPointF(0, 40)}},
        {"tee",
         {QPointF(0, 0), QPointF(60, 0), QPointF(60, 10), QPointF(35, 10), QPointF(35, 40), QPointF(25, 40),
          QPointF(25, 10), QPointF(0, 10)}},
        {"triangle", {QPointF(0, 0), QPointF(40, 0), QPointF(0, 30)}},
        {"rectangle", rectPoints(0, 0, 30, 20)},
        {"comb", comb(3, 10, 8, 8, 40)},
        {"star", star},
        {"convex", convex},
        {"gear", gear(9, 22, 28)},
    };
    // Eight shapes in two group modes make 16 rows.
    for (const auto &sh : shapes)
        for (int mode : {3, 100})
            QTest::addRow("%s mode %d", sh.first, mode) << sh.second << mode;
}

void TestLayouts::groupOutlinesTakeExactNfps()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(int, groupMode);
    const KNestItem part = KNestPartBasic::create(QStringLiteral("g"), closedPolyline(points), {}, 0.5, false);
    QVERIFY(part);
    const KNestItem group(new KNestPartGroup(part, groupMode));
    // The list is shared by all rows, so warnings of an earlier one must go first.
    g_warnings.clear();
    // Installed only round the outerNfp call, so warnings from building the group do not count.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    const NfpEntry nfp = KNest::outerNfp(group->outline(), group->outline());
    // Restored before the first check: a failing QVERIFY returns from the function at once and
    // would leave the collector in place for the rest of the run.
    qInstallMessageHandler(previous);
    // No fallback to the convex hull: the outline is one the exact sum takes.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
    // Silence alone would not do, since an empty result may come without a warning.
    QVERIFY(nfp.hasPoints());
    // The group outline still covers every member's outline.
    const NestTest::Region whole = NestTest::regionOf(group->outline());
    // The cast is valid because the group was built as a KNestPartGroup a few lines above.
    for (const KNestItem &m : static_cast<const KNestPartGroup *>(group.data())->members()) {
        const double out = NestTest::exactAreaOutside(whole, NestTest::regionOf(m->outline()));
        QVERIFY2(out <= 1e-6 * m->area(), qPrintable(QString::number(out)));
    }
}

// Makes a main with a QCoreApplication, so the tests run without a display. The include after it
// brings in the meta-object code, which Q_OBJECT needs for a class declared in a source file.
QTEST_GUILESS_MAIN(TestLayouts)
#include "test_layouts.moc"

// The nest sheet: usable area and its refusals, placement bookkeeping, the
// searches (corner, rows, groups, limits, stop flag), and whole jobs whose
// every placement is checked independently.

#include "nest/knestnfpcache.h"
#include "nest/knestpreview.h"
#include "nest/knestsheet.h"
#include "nestplacecheck.h"
#include "nesttesthelpers.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace KNest;
using NestTest::closedPolyline;

// Lets a point list be a column type in the data tables of refusals and jobsAreValid, since
// QTest::addColumn and QFETCH work only with types known to the meta-type system.
Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

// Used as spacings and coordinates in the refusal and hostile-input tests. NaN makes every ordered
// comparison false, so a check of the form "too large, refuse" lets it through; that is why it
// gets rows of its own.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Corners start at (x, y) and run along +x first, so the ring is counter-clockwise with y pointing
// up. The last corner is not repeated; closing the ring is left to closedPolyline.
QVector<QPointF> rectPoints(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

KEntityHandle rectEntity(double x, double y, double w, double h)
{
    return closedPolyline(rectPoints(x, y, w, h));
}

// The result is null when the shape is refused, as hostileItems expects, so callers with doubtful
// shapes must test it. The spacing belongs to one part, so two neighbours add theirs up: a wanted
// gap of 2 is passed as 1.
KNestItem part(const QString& name, const QVector<QPointF>& points, double spacing = 0.0)
{
    return KNestPartBasic::create(name, closedPolyline(points), {}, spacing, false);
}

// Fills the sheet with placePart until nothing fits (or the limit).
int fill(KNestSheet& sheet, const KNestItem& item, int limit)
{
    // Never raised, so the loop ends only at the limit or when placePart finds no more room.
    bool stop = false;
    int calls = 0;
    // The limit is looked at only between calls, and one placePart can put down a whole row, so
    // the placed count may end above the limit.
    while (sheet.placedCount() < limit && sheet.placePart(item, &stop))
        ++calls;
    // Counts successful calls, not parts; read placedCount for the parts.
    return calls;
}

// Turns the constructor's exception into a value that a data row can compare: the thrown text, or
// an empty string when the sheet was built. Only QString is caught, so an exception of another
// type still fails the test.
QString thrownBy(const KEntityHandle& e, const QList<KEntityHandle>& obstacles, double spacing)
{
    try {
        KNestSheet s(QStringLiteral("t"), e, obstacles, spacing);
        return QString();
    } catch (const QString& text) {
        return text;
    }
}

// An "E": three teeth to the right; copies one pitch apart interlock.
QVector<QPointF> comb()
{
    // Teeth and notches are both 6 high, so a tooth fills a notch with no clearance, and the spine
    // is 8 wide. The shape covers 636 of its 30 x 30 box, so close packing has to use the notches.
    return {QPointF(0, 0),   QPointF(30, 0),  QPointF(30, 6),  QPointF(8, 6),  QPointF(8, 12), QPointF(30, 12),
            QPointF(30, 18), QPointF(8, 18),  QPointF(8, 24),  QPointF(30, 24), QPointF(30, 30), QPointF(0, 30)};
}

} // namespace

// Exercises KNestSheet from construction up to filled sheets. The find methods only propose
// placements, the place methods also append them, and several tests compare the placement list
// before and after to hold that line. Small cases check exact positions, counts and ratios. Larger
// ones fill a sheet and pass it to NestTest::checkSheet, mostly with a minimum part count as well,
// because a nearly empty sheet has little that could be found wrong. Functions ending in _data
// supply the rows for the test of the same name.
class TestSheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and each data row. The cache is one shared instance, and
    // a sheet's key comes from its name alone ("S" gives "sS"), so without clearing, a sheet of
    // another size under the same name could meet stale entries.
    void init() { KNestNfpCache::instance().clear(); }

    void usableArea_data();
    void usableArea();
    void refusals_data();
    void refusals();
    void obstaclesBecomeHoles();
    void bookkeeping();
    void layersOfPlacedParts();
    void preview();
    void previewMarksOnlyWithBorders_data();
    void previewMarksOnlyWithBorders();

    void bottomLeftAndRow();
    void cornerRules_data();
    void cornerRules();
    void rowSelection_data();
    void rowSelection();
    void nothingFits();
    void roomAgainAfterTakingAPlacement();
    void stopFlag();
    void interlockingRow();
    void groupsKeepPlacements();
    void groupEndLeavesSpaceUsable();
    void limitedBreaksGroups();
    void hostileItems();
    void regionEdgeBand_data();
    void regionEdgeBand();

    void jobsAreValid_data();
    void jobsAreValid();
    void randomJobsAreValid();
};

// ---- construction -------------------------------------------------------------------

void TestSheet::usableArea_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<QRectF>("outer");
    // The spacing comes off both sides: 1000 - 2 * 5 = 990 and 500 - 2 * 5 = 490. A negative
    // spacing adds instead, so -2 gives 1004 by 504.
    QTest::newRow("spacing 5") << 5.0 << QRectF(5, 5, 990, 490);
    QTest::newRow("spacing 0 keeps the contour") << 0.0 << QRectF(0, 0, 1000, 500);
    QTest::newRow("below 1e-6 counts as 0") << 5e-7 << QRectF(0, 0, 1000, 500);
    QTest::newRow("negative spacing grows") << -2.0 << QRectF(-2, -2, 1004, 504);
}

void TestSheet::usableArea()
{
    QFETCH(double, spacing);
    QFETCH(QRectF, outer);
    KNestSheet s(QStringLiteral("S"), rectEntity(0, 0, 1000, 500), {}, spacing);
    const QRectF b = s.outline().outer.boundingRect();
    QVERIFY2(std::fabs(b.left() - outer.left()) < 1e-6 && std::fabs(b.right() - outer.right()) < 1e-6 &&
                 std::fabs(b.top() - outer.top()) < 1e-6 && std::fabs(b.bottom() - outer.bottom()) < 1e-6,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    // The area gets a wider tolerance than the coordinates because an edge error is multiplied by
    // the edge's length: 1e-7 along 1000 already changes the area by 1e-4.
    QVERIFY(std::fabs(s.area() - outer.width() * outer.height()) < 1e-3);
    QVERIFY(s.outline().holes.isEmpty());
    QCOMPARE(s.type(), 2);
    QCOMPARE(s.partCount(), 1);
    // The key holds only the name, not the spacing or the size, so sheets that differ must have
    // different names wherever they share a filled cache.
    QCOMPARE(s.cacheKey(), QStringLiteral("sS"));
    QCOMPARE(s.usageRatio(), 0.0);
}

void TestSheet::refusals_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<QString>("thrown");
    // Texts thrown by the constructor, saying that the spacing makes the sheet vanish or split.
    // They are compared in full, so rewording them in the sheet breaks these rows.
    const QString vanish = QStringLiteral("间距导致板材消失");
    const QString split = QStringLiteral("间距导致板材分裂");
    // Two 100 x 100 blocks joined by a waist 10 wide, from x = 45 to 55. Spacing 6 takes 12 off
    // the waist and cuts the sheet in two, while spacing 4 leaves a bridge 2 wide and the sheet
    // stays whole.
    const QVector<QPointF> hourglass = {QPointF(0, 0),    QPointF(100, 0),  QPointF(100, 100), QPointF(55, 100),
                                        QPointF(55, 180), QPointF(100, 180), QPointF(100, 280), QPointF(0, 280),
                                        QPointF(0, 180),  QPointF(45, 180), QPointF(45, 100),  QPointF(0, 100)};
    // 2 * 251 = 502 is more than the short side of 500, so nothing is left.
    QTest::newRow("more than half the short side") << rectPoints(0, 0, 1000, 500) << 251.0 << vanish;
    QTest::newRow("hourglass waist") << hourglass << 6.0 << split;
    QTest::newRow("hourglass waist wide enough") << hourglass << 4.0 << QString();
    // Spacings that are not finite or are far out of scale must end in the same refusal as a sheet
    // that shrinks to nothing.
    QTest::newRow("NaN spacing") << rectPoints(0, 0, 100, 100) << kNan << vanish;
    QTest::newRow("infinite spacing") << rectPoints(0, 0, 100, 100) << kInf << vanish;
    QTest::newRow("huge spacing") << rectPoints(0, 0, 100, 100) << 1e12 << vanish;
    // All three points lie on y = 0, so the contour encloses no area even before the spacing is
    // applied.
    QTest::newRow("flat sheet") << QVector<QPointF>{QPointF(0, 0), QPointF(100, 0), QPointF(50, 0)} << 1.0 << vanish;
}

void TestSheet::refusals()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, spacing);
    QFETCH(QString, thrown);
    // The row that expects no refusal carries an empty string, which is what thrownBy returns when
    // construction succeeds.
    QCOMPARE(thrownBy(closedPolyline(points), {}, spacing), thrown);
}

void TestSheet::obstaclesBecomeHoles()
{
    // A null sheet contour is refused like a vanished sheet. A null obstacle, the third entry in
    // the list below, is skipped instead.
    QCOMPARE(thrownBy(KEntityHandle(), {}, 1.0), QStringLiteral("间距导致板材消失"));
    // Two obstacles whose grown contours overlap stay two holes.
    KNestSheet s(QStringLiteral("S"), rectEntity(0, 0, 1000, 500),
                 {rectEntity(100, 100, 50, 50), rectEntity(155, 100, 50, 50), KEntityHandle()}, 5.0);
    // Grown by 5, the obstacles span x = 95 to 155 and x = 150 to 210, so they share a strip 5
    // wide.
    QCOMPARE(s.outline().holes.size(), 2);
    const QRectF h = s.outline().holes.first().boundingRect();
    QVERIFY(std::fabs(h.width() - 60) < 1e-6 && std::fabs(h.left() - 95) < 1e-6);
    // Each hole is subtracted in full, so the shared strip of 5 x 60 counts twice: 485100 - 7200 =
    // 477900. A change that merges the holes would alter this figure.
    QVERIFY(std::fabs(s.area() - (990.0 * 490 - 2 * 60 * 60)) < 1e-3);
    // A part fills around them and never meets them.
    KNestItem p = part(QStringLiteral("p"), rectPoints(0, 0, 40, 30), 1.0);
    fill(s, p, 100000);
    // The gaps add up from both sides: 1 + 1 = 2 between two parts, and 5 + 1 = 6 between a part
    // and the sheet edge or an obstacle.
    const NestTest::SheetCheck c = NestTest::checkSheet(s, 2.0, 6.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    QVERIFY(c.parts > 300);
}

void TestSheet::bookkeeping()
{
    KNestSheet s(QStringLiteral("B"), rectEntity(0, 0, 200, 100), {}, 0.0);
    KNestItem p = part(QStringLiteral("p"), rectPoints(0, 0, 20, 10));
    // Appending an invalid record or an empty list is reported as failure, and taking from an
    // empty sheet gives an invalid record or an empty list.
    QVERIFY(!s.appendPlacement(PlacementInfo()));
    QVERIFY(!s.appendPlacements({}));
    QCOMPARE(s.takeLastPlacement().valid, false);
    QVERIFY(s.takeLastPlacements(3).isEmpty());
    for (int i = 0; i < 4; ++i)
        QVERIFY(s.placeOne(p, nullptr));
    QCOMPARE(s.placedCount(), 4);
    // Four parts of 20 x 10 on a sheet of 200 x 100: 800 / 20000 = 0.04.
    QVERIFY(std::fabs(s.usageRatio() - 4 * 200.0 / 20000.0) < 1e-9);
    QCOMPARE(s.takeLastPlacements(0).size(), 0);
    QCOMPARE(s.takeLastPlacements(-2).size(), 0);
    const QList<PlacementInfo> two = s.takeLastPlacements(2);
    QCOMPARE(two.size(), 2);
    // The ratio is a running total, so a rising pair shows that the records come back oldest
    // first. That order is what lets them be appended again unchanged below.
    QVERIFY(two[0].usageRatio < two[1].usageRatio);
    QCOMPARE(s.placedCount(), 2);
    QVERIFY(s.appendPlacements(two));
    // A count above what is placed is cut to the four placements present.
    QCOMPARE(s.takeLastPlacements(99).size(), 4);
    QCOMPARE(s.placedCount(), 0);

    // A group of four counts four; a clone starts empty.
    KNestItem g(new KNestPartGroup(p, 100));
    QCOMPARE(g->partCount(), 4);
    // One record goes in but the count rises by four, because placedCount adds up the parts inside
    // each item rather than the records.
    QVERIFY(s.placeOne(g, nullptr));
    QCOMPARE(s.placedCount(), 4);
    KNestItem c = s.clone();
    // The clone keeps the area and the key but none of the placements, so it can be filled as a
    // fresh sheet of the same kind.
    QCOMPARE(static_cast<KNestSheet*>(c.data())->placements().size(), 0);
    QCOMPARE(c->area(), s.area());
    QCOMPARE(c->cacheKey(), s.cacheKey());
}

void TestSheet::layersOfPlacedParts()
{
    KNestSheet s(QStringLiteral("L"), rectEntity(0, 0, 200, 100), {}, 0.0);
    KNestItem p = part(QStringLiteral("p"), rectPoints(0, 0, 20, 10));
    QVERIFY(s.placeOne(p, nullptr));
    QVERIFY(s.placeOne(p, nullptr));
    // The first numbered placement of the program gets layer 2, then 3.
    const QList<KEntityHandle> numbered = s.placedPartEntities(-1, false, 9);
    QCOMPARE(numbered.size(), 2);
    QCOMPARE(numbered[0]->layer(), 2);
    QCOMPARE(numbered[1]->layer(), 3);
    for (const KEntityHandle& e : s.placedPartEntities(5, false, 9))
        QCOMPARE(e->layer(), 5);
    const QList<KEntityHandle> all = s.toEntities(5, true, 9);
    // Sheet clone on layer 0, its border, then the parts with theirs.
    QCOMPARE(all.first()->layer(), 0);
    // One sheet, one sheet border and an outline plus border for each of two parts make at least
    // 6. It is a lower bound, so an item may contribute more than one border entity.
    QVERIFY(all.size() >= 1 + 1 + 2 * 2);
}

void TestSheet::preview()
{
    KNestSheet s(QStringLiteral("P"), rectEntity(0, 0, 1000, 500), {}, 0.0);
    QVERIFY(s.placeOne(part(QStringLiteral("p"), rectPoints(0, 0, 300, 200)), nullptr));
    const QImage img = s.previewImage(200, 100, false);
    QCOMPARE(img.size(), QSize(200, 100));
    // Scale 0.18: the sheet spans 180 by 90 pixels, centred.
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    // A line one pixel wide may land on either side of the exact position, so two neighbouring
    // pixels are accepted. The margins are (200 - 180) / 2 = 10 and (100 - 90) / 2 = 5.
    QVERIFY(dark(10, 50) || dark(11, 50));
    QVERIFY(dark(189, 50) || dark(190, 50));
    QVERIFY(dark(100, 5) || dark(100, 6));
    QVERIFY(!dark(5, 50) && !dark(195, 50));
    // The placed part is filled in the bottom-left corner.
    QVERIFY(img.pixel(20, 85) != qRgb(255, 255, 255));
    // A width of zero or below gives a null image, with or without borders.
    QVERIFY(s.previewImage(0, 10, true).isNull());
    QVERIFY(s.previewImage(-5, 10, false).isNull());
}

void TestSheet::previewMarksOnlyWithBorders_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("borders");
    QTest::newRow("row picture") << 70 << false;
    QTest::newRow("debug picture") << 500 << false;
    QTest::newRow("debug picture with borders") << 500 << true;
    QTest::newRow("row picture with borders") << 70 << true;
}

void TestSheet::previewMarksOnlyWithBorders()
{
    // A sheet after row searches: a last search with a free region and rows
    // of candidate positions. Red (code "6") belongs to the collision
    // borders alone; the row pictures of the lists never carry it.
    QFETCH(int, size);
    QFETCH(bool, borders);
    KNestSheet s(QStringLiteral("M"), rectEntity(0, 0, 400, 300), {}, 0.0);
    const KNestItem p = part(QStringLiteral("m"), rectPoints(0, 0, 50, 30));
    // This puts down a first row, and the search after it leaves candidate rows behind without
    // placing anything. Both are needed: on a sheet that was never searched, the check for absent
    // red would prove little.
    QVERIFY(s.placePart(p, nullptr));
    QVERIFY(!s.findPlacements(p, nullptr).isEmpty());
    QVERIFY(!s.candidateRows().isEmpty());
    const QString code = imageToDigitString(size, size, s.previewImage(size, size, borders));
    // One digit per pixel, so looking for a digit in the string searches the whole picture.
    QCOMPARE(code.size(), size * size);
    QCOMPARE(code.contains(QLatin1Char('6')), borders);
    // The placed parts are there either way; without borders the outlines
    // are black (with borders the red outlines cover them).
    QVERIFY(code.contains(QRegularExpression(QStringLiteral("[2-5]"))));
    if (!borders)
        QVERIFY(code.contains(QLatin1Char('1')));
}

// ---- searches -----------------------------------------------------------------------

void TestSheet::bottomLeftAndRow()
{
    KNestSheet s(QStringLiteral("R"), rectEntity(0, 0, 1000, 500), {}, 5.0);
    // Drawn at (100, 100), away from the sheet's corner, to show that the search moves the part
    // and does not depend on where it was drawn.
    KNestItem p = part(QStringLiteral("p"), rectPoints(100, 100, 20, 10));
    const PlacementInfo b = s.findBestPlacement(p, nullptr);
    QVERIFY(b.valid);
    QVERIFY((b.part->referencePoint() - QPointF(5, 5)).manhattanLength() < 1e-6);
    // The proposed placement carries the free region it was chosen from, with the tolerance of
    // this sheet.
    QVERIFY(std::fabs(b.region.tolerance - s.regionTolerance) < 1e-12);
    QCOMPARE(s.placements().size(), 0);

    const QList<PlacementInfo> row = s.findPlacements(p, nullptr);
    QCOMPARE(s.placements().size(), 0);
    QCOMPARE(row.size(), 49); // 990 / 20
    for (int i = 0; i < row.size(); ++i) {
        QVERIFY((row[i].part->referencePoint() - QPointF(5 + 20.0 * i, 5)).manhattanLength() < 1e-6);
        // The ratios run on within the proposed row as if the earlier members were already placed:
        // the first is 200 / 485100, the second 400 / 485100.
        QVERIFY(std::fabs(row[i].usageRatio - (i + 1) * 200.0 / s.area()) < 1e-9);
    }
    QVERIFY(!s.candidateRows().isEmpty());
    QVERIFY(s.placePart(p, nullptr));
    QVERIFY(s.placePart(p, nullptr));
    // Each call places a full row of 49, so two calls give 98.
    QCOMPARE(s.placedCount(), 98);
    // The second row sits on the first.
    QVERIFY(std::fabs(s.placements().last().part->referencePoint().y() - 15) < 1e-6);
    // The bounds of a record cover what has been placed up to and including it: two rows of height
    // 10.
    QVERIFY(std::fabs(s.placements().last().bounds.height() - 20) < 1e-6);
}

void TestSheet::cornerRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QPointF>("first");
    // Usable area 0..105 x 0..55, part 20 x 10 with its reference at its own
    // bottom-left corner.
    QTest::newRow("0 lowest y, lowest x") << 0 << QPointF(0, 0);
    // The far positions follow from the reference being the bottom-left corner: 105 - 20 = 85 in x
    // and 55 - 10 = 45 in y.
    QTest::newRow("1 lowest y, highest x") << 1 << QPointF(85, 0);
    QTest::newRow("2 highest y, lowest x") << 2 << QPointF(0, 45);
    QTest::newRow("3 highest y, highest x") << 3 << QPointF(85, 45);
    QTest::newRow("4 lowest x, lowest y") << 4 << QPointF(0, 0);
    QTest::newRow("5 lowest x, highest y") << 5 << QPointF(0, 45);
    QTest::newRow("6 highest x, lowest y") << 6 << QPointF(85, 0);
    QTest::newRow("7 highest x, highest y") << 7 << QPointF(85, 45);
    QTest::newRow("out of range as 0") << 42 << QPointF(0, 0);
}

void TestSheet::cornerRules()
{
    QFETCH(int, rule);
    QFETCH(QPointF, first);
    // The reference setting must not change which corner the first part takes, so each rule is run
    // with all three values.
    for (int reference = 0; reference <= 2; ++reference) {
        // init clears the cache once per data row, but this loop builds three sheets with the same
        // names, so each one starts from an empty cache here.
        KNestNfpCache::instance().clear();
        KNestSheet s(QStringLiteral("C"), rectEntity(0, 0, 105, 55), {}, 0.0);
        s.cornerRule = rule;
        s.cornerReference = reference;
        KNestItem p = part(QStringLiteral("p"), rectPoints(0, 0, 20, 10));
        QVERIFY(s.placeOne(p, nullptr));
        QVERIFY2((s.placements().first().part->referencePoint() - first).manhattanLength() < 1e-6,
                 qPrintable(QStringLiteral("reference %1").arg(reference)));
        // Every later pick keeps to the sheet and clear of the others.
        while (s.placeOne(p, nullptr)) {
        }
        // Five columns (105 / 20) by five rows (55 / 10) is the most that fits, with strips 5 wide
        // left over. A rule that left gaps between parts would fall short of 25.
        QCOMPARE(s.placedCount(), 25);
        const NestTest::SheetCheck c = NestTest::checkSheet(s, 0.0, 0.0);
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    }
}

void TestSheet::rowSelection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("expected"); // index into the rows below
    // Modes 0 to 2 choose among the rows kept after single positions are dropped, so the first
    // kept row is index 1 of the full list. Mode 3 indexes the full list, which is why it can
    // return the single position.
    QTest::newRow("0 first kept row") << 0 << 0 << 1;
    QTest::newRow("1 longest kept row") << 1 << 0 << 2;
    QTest::newRow("2 best score") << 2 << 0 << 1;
    QTest::newRow("3 selected row of the full list") << 3 << 0 << 0;
    // A selection outside the list, negative ones included, falls back to row 0 of the full list.
    // An unknown mode does the same and so also returns the single position.
    QTest::newRow("3 selected row out of range") << 3 << 7 << 0;
    QTest::newRow("3 negative selection") << 3 << -1 << 0;
    QTest::newRow("unknown mode") << 9 << 0 << 0;
}

void TestSheet::rowSelection()
{
    QFETCH(int, mode);
    QFETCH(int, selected);
    QFETCH(int, expected);
    KNestSheet s(QStringLiteral("W"), rectEntity(0, 0, 1000, 500), {}, 0.0);
    s.rowSelectMode = mode;
    s.selectedRow = selected;
    KNestItem p = part(QStringLiteral("p"), rectPoints(0, 0, 20, 10)); // A0 = 200, W = 20
    auto row = [](double y, int n) {
        QList<QPointF> r;
        for (int i = 0; i < n; ++i)
            r.append(QPointF(20.0 * i, y));
        return r;
    };
    // A single position (dropped while longer rows exist), 5 low, 6 at 10 higher.
    const QList<QList<QPointF>> rows = {row(0, 1), row(0, 5), row(10, 6)};
    QCOMPARE(s.selectRow(p, rows), rows[expected]);
    QVERIFY(s.selectRow(p, {}).isEmpty());

    // Score n·(A0 − W·(y − y0)): a row of 6 at h above a row of 5 wins only when h < 10/6.
    s.rowSelectMode = 2;
    // The lower row scores 5 * 200 = 1000. Six at 1.6 score 6 * (200 - 32) = 1008 and win; six at
    // 1.7 score 6 * (200 - 34) = 996 and lose. The two heights bracket the limit of 10 / 6.
    QCOMPARE(s.selectRow(p, {row(0, 5), row(1.6, 6)}), row(1.6, 6));
    QCOMPARE(s.selectRow(p, {row(0, 5), row(1.7, 6)}), row(0, 5));
    QCOMPARE(s.selectRow(p, {row(0, 5), row(10, 5)}), row(0, 5));
    // Only single positions: they are kept.
    QCOMPARE(s.selectRow(p, {row(3, 1), row(0, 1)}), row(0, 1));
}

void TestSheet::nothingFits()
{
    KNestSheet s(QStringLiteral("N"), rectEntity(0, 0, 100, 50), {}, 0.0);
    // 120 is longer than either side and than the sheet's diagonal of about 112, so no position or
    // angle can fit it.
    KNestItem big = part(QStringLiteral("big"), rectPoints(0, 0, 120, 10));
    QVERIFY(!s.findBestPlacement(big, nullptr).valid);
    // The record of the last attempt must show the failure too, not a placement from an earlier
    // search.
    QVERIFY(!s.lastAttempt().valid);
    QVERIFY(s.findPlacements(big, nullptr).isEmpty());
    QVERIFY(s.findPlacementsLimited(big, 5, nullptr).isEmpty());
    QVERIFY(!s.placePart(big, nullptr));
    QVERIFY(!s.placeOne(big, nullptr));
    QCOMPARE(s.placedCount(), 0);
}

void TestSheet::roomAgainAfterTakingAPlacement()
{
    // A full sheet turns a part away; once a placement is taken off, the
    // part finds the freed place, and a stopped search is not taken as full.
    KNestSheet s(QStringLiteral("R"), rectEntity(0, 0, 40, 10), {}, 0.0);
    KNestItem a = part(QStringLiteral("a"), rectPoints(0, 0, 20, 10));
    QVERIFY(s.placeOne(a, nullptr));
    QVERIFY(s.placeOne(a, nullptr));
    QVERIFY(!s.placeOne(a, nullptr));
    QVERIFY(s.takeLastPlacement().valid);
    QVERIFY(s.placeOne(a, nullptr));
    QVERIFY(!s.findBestPlacement(a, nullptr).valid);
    QCOMPARE(s.takeLastPlacements(2).size(), 2);
    QVERIFY(s.placeOne(a, nullptr));
    QCOMPARE(s.placedCount(), 1);

    KNestItem b = part(QStringLiteral("b"), rectPoints(0, 0, 10, 10));
    // Raised before the search starts, so the result is invalid although half the sheet is free.
    // The next call, without a flag, must search afresh and find that place.
    bool stop = true;
    QVERIFY(!s.findBestPlacement(b, &stop).valid);
    QVERIFY(s.placeOne(b, nullptr));
}

void TestSheet::stopFlag()
{
    KNestSheet s(QStringLiteral("F"), rectEntity(0, 0, 200, 100), {}, 0.0);
    KNestItem a = part(QStringLiteral("a"), rectPoints(0, 0, 20, 10));
    KNestItem b = part(QStringLiteral("b"), rectPoints(0, 0, 15, 15));
    bool stop = false;
    // Fills one row, so the last placement has the key of a. The next steps rely on that.
    QVERIFY(s.placePart(a, &stop));
    stop = true;
    // Another key than the last placement: the free region reads the flag.
    QVERIFY(!s.placePart(b, &stop));
    // The same key: the incremental region does not need the list.
    QVERIFY(s.placePart(a, &stop));
    stop = false;
    // With the flag lowered, b goes in, which shows that the earlier refusal came from the flag
    // and not from lack of room.
    QVERIFY(s.placePart(b, &stop));
}

void TestSheet::interlockingRow()
{
    // Copies of the comb one pitch apart touch; a row walk that ignores the
    // shrinking region puts the copy two pitches on into the teeth.
    KNestSheet s(QStringLiteral("I"), rectEntity(0, 0, 400, 200), {}, 0.0);
    KNestItem e = part(QStringLiteral("comb"), comb());
    KNestItem turned = e->rotated(e->center(), 180);
    bool stop = false;
    for (int i = 0; i < 50; ++i) {
        // Both calls are made before the test, so the turned comb gets its try even when the plain
        // one fails. Filling ends only when neither finds room.
        const bool a = s.placePart(e, &stop);
        const bool b = s.placePart(turned, &stop);
        if (!a && !b)
            break;
    }
    QVERIFY(s.placedCount() > 20);
    const NestTest::SheetCheck c = NestTest::checkSheet(s, 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
}

void TestSheet::groupsKeepPlacements()
{
    KNestSheet s(QStringLiteral("G"), rectEntity(0, 0, 300, 200), {}, 0.0);
    KNestItem p = part(QStringLiteral("tri"), {QPointF(0, 0), QPointF(30, 0), QPointF(0, 20)});
    KNestItem g(new KNestPartGroup(p, 2));
    QVERIFY(s.placeOne(p, nullptr));
    const int before = s.placements().size();
    const QList<PlacementInfo> found = s.findPlacements(g, nullptr);
    QVERIFY(!found.isEmpty());
    // Searching for a group must leave the placement list as it was; the members become part of
    // the sheet only through appendPlacements.
    QCOMPARE(s.placements().size(), before);
    QVERIFY(s.appendPlacements(found));
    for (int i = 0; i < 30 && s.placePart(g, nullptr); ++i) {
    }
    const NestTest::SheetCheck c = NestTest::checkSheet(s, 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    // Each record must add to the running ratio, whether it came from appendPlacements or from
    // placePart, so a repeated or misordered total shows up here.
    for (int i = 1; i < s.placements().size(); ++i)
        QVERIFY(s.placements()[i].usageRatio > s.placements()[i - 1].usageRatio);
}

void TestSheet::groupEndLeavesSpaceUsable()
{
    // A group-end member carries no region; while it is the last placement a
    // search for its part must still find the space that is left.
    KNestSheet s(QStringLiteral("E"), rectEntity(0, 0, 305, 105), {}, 0.0);
    KNestItem p = part(QStringLiteral("sq"), rectPoints(0, 0, 20, 20));
    // Stands in for a group member: a valid record made by hand at x = 200, with no region
    // attached.
    PlacementInfo member = s.makeRecord(p->translated(QPointF(200, 0)), nullptr);
    QVERIFY(s.appendPlacement(member));
    QVERIFY(!s.placements().last().region.hasPoints());
    const PlacementInfo b = s.findBestPlacement(p, nullptr);
    QVERIFY(b.valid);
    QVERIFY((b.part->referencePoint() - QPointF(0, 0)).manhattanLength() < 1e-6);
    fill(s, p, 1000);
    // The sheet holds 15 x 5 = 75 squares of 20, and x = 200 is a multiple of 20, so the
    // hand-placed one does not disturb that grid. The bound of 70 leaves little slack for space
    // that is missed.
    QVERIFY2(s.placedCount() >= 70, qPrintable(QString::number(s.placedCount())));
    const NestTest::SheetCheck c = NestTest::checkSheet(s, 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
}

void TestSheet::limitedBreaksGroups()
{
    KNestSheet s(QStringLiteral("M"), rectEntity(0, 0, 100, 25), {}, 0.0);
    KNestItem p = part(QStringLiteral("r"), rectPoints(0, 0, 10, 10));
    KNestItem g(new KNestPartGroup(p, 5)); // the part and its half turn, side by side
    QCOMPARE(g->partCount(), 2);
    // A limit of zero or below proposes nothing.
    QVERIFY(s.findPlacementsLimited(g, 0, nullptr).isEmpty());
    QVERIFY(s.findPlacementsLimited(g, -3, nullptr).isEmpty());
    const QList<PlacementInfo> all = s.findPlacements(g, nullptr);
    QVERIFY(all.size() >= 2);
    const QList<PlacementInfo> three = s.findPlacementsLimited(g, 3, nullptr);
    // The limit counts parts, not records: one whole group gives 2, a second would make 4, so a
    // single part fills the remainder. Two records therefore stand for three parts.
    QCOMPARE(three.size(), 2);
    QCOMPARE(three[0].part->partCount(), 2);
    QCOMPARE(three[1].part->partCount(), 1);
    QCOMPARE(s.placements().size(), 0);
    QVERIFY(s.appendPlacements(three));
    QCOMPARE(s.placedCount(), 3);
    const NestTest::SheetCheck c = NestTest::checkSheet(s, 0.0, 0.0);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    // The largest int must work as a limit; adding anything to it would overflow.
    QVERIFY(s.findPlacementsLimited(g, std::numeric_limits<int>::max(), nullptr).size() >= 1);
}

void TestSheet::hostileItems()
{
    KNestSheet s(QStringLiteral("H"), rectEntity(0, 0, 100, 100), {}, 0.0);
    QVERIFY(!s.placePart(KNestItem(), nullptr));
    QVERIFY(!s.placeOne(KNestItem(), nullptr));
    QVERIFY(s.findPlacementsLimited(KNestItem(), 4, nullptr).isEmpty());
    QVERIFY(!s.freeRegion(KNestItem(), nullptr).hasPoints());
    // Not null, but built without any contour, so it passes a null check and has to be refused
    // further on.
    KNestItem empty(new KNestPartBasic());
    QVERIFY(!s.placePart(empty, nullptr));
    // Parts that are refused when built never reach the sheet.
    QVERIFY(!part(QStringLiteral("kNan"), {QPointF(0, 0), QPointF(kNan, 0), QPointF(0, 10)}));
    QVERIFY(!part(QStringLiteral("flat"), {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)}));
    QCOMPARE(s.placedCount(), 0);
    // Region arithmetic on empty and hostile entries.
    QVERIFY(!feasibleRegion(NfpEntry(), {}).hasPoints());
    NfpEntry bad;
    bad.rings.append(QPolygonF({QPointF(0, 0), QPointF(kInf, 0), QPointF(0, 1)}));
    QVERIFY(!feasibleRegion(bad, {}).hasPoints());
    QVERIFY(!regionAdmits(NfpEntry(), QPointF(0, 0)));
    // The region here is real and has room, so only the NaN coordinate can cause the refusal.
    QVERIFY(!regionAdmits(s.freeRegion(part(QStringLiteral("q"), rectPoints(0, 0, 5, 5)), nullptr), QPointF(kNan, 1)));
}

void TestSheet::regionEdgeBand_data()
{
    // A 10 x 10 square region; positions beside its right edge at x = 10.
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("admitted");
    QTest::addColumn<bool>("interior");
    QTest::newRow("inside") << 5.0 << true << true;
    QTest::newRow("on the edge") << 10.0 << true << false;
    QTest::newRow("one grid step out") << 10.0 + 1e-7 << true << false;
    QTest::newRow("one grid step in") << 10.0 - 1e-7 << true << false;
    // Beyond two grid steps a position overlaps more than rounding: a copy
    // placed there is refused by the placement check along a long contact.
    QTest::newRow("five grid steps out") << 10.0 + 5e-7 << false << false;
    QTest::newRow("five grid steps in") << 10.0 - 5e-7 << true << true;
    QTest::newRow("a micrometre out") << 10.0 + 1e-6 << false << false;
    QTest::newRow("a micrometre in") << 10.0 - 1e-6 << true << true;
}

void TestSheet::regionEdgeBand()
{
    QFETCH(double, x);
    QFETCH(bool, admitted);
    QFETCH(bool, interior);
    NfpEntry square;
    square.rings.append(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}));
    // y = 5 is halfway up, 5 away from the top and bottom edges, so only the distance to the right
    // edge decides.
    QCOMPARE(regionAdmits(square, QPointF(x, 5)), admitted);
    QCOMPARE(regionInterior(square, QPointF(x, 5)), interior);
}

// ---- whole jobs ---------------------------------------------------------------------

void TestSheet::jobsAreValid_data()
{
    QTest::addColumn<QVector<QPointF>>("shape");
    QTest::addColumn<double>("partGap");
    QTest::addColumn<double>("sheetGap");
    QTest::addColumn<bool>("withTurn");
    // A floor on the number of parts, so that a search which gives up early fails even though its
    // few placements are valid. For scale: 176400 of free area holds at most 176 rectangles of 40
    // x 25, and 120 are asked for.
    QTest::addColumn<int>("atLeast");
    QTest::newRow("rectangles, gap 2") << rectPoints(0, 0, 40, 25) << 2.0 << 3.0 << false << 100;
    QTest::newRow("rectangles, zero gap") << rectPoints(0, 0, 40, 25) << 0.0 << 0.0 << false << 120;
    QTest::newRow("triangles and their turns") << QVector<QPointF>{QPointF(0, 0), QPointF(50, 0), QPointF(10, 35)}
                                              << 1.0 << 1.0 << true << 80;
    QTest::newRow("combs interlocking") << comb() << 0.5 << 1.0 << true << 40;
    // The fixed seed draws the same star on each run, so a failure can be repeated.
    std::mt19937 rng(990);
    QTest::newRow("stars and their turns, zero gap") << NestTest::starShape(rng, 5, 25) << 0.0 << 0.0 << true << 30;
    QTest::newRow("L shapes") << QVector<QPointF>{QPointF(0, 0), QPointF(40, 0), QPointF(40, 10), QPointF(10, 10),
                                                  QPointF(10, 40), QPointF(0, 40)}
                              << 1.5 << 2.0 << true << 60;
}

void TestSheet::jobsAreValid()
{
    QFETCH(QVector<QPointF>, shape);
    QFETCH(double, partGap);
    QFETCH(double, sheetGap);
    QFETCH(bool, withTurn);
    QFETCH(int, atLeast);
    // The part brings half of the part gap with it, so the sheet is shrunk only by the rest. With
    // gaps 2 and 3, the sheet takes 3 - 1 = 2 and the part 1, giving 3 to the edge and 1 + 1 = 2
    // between parts.
    KNestSheet s(QStringLiteral("J"), rectEntity(0, 0, 600, 300), {rectEntity(250, 100, 60, 60)}, sheetGap - partGap / 2);
    KNestItem p = part(QStringLiteral("j"), shape, partGap / 2);
    // A refused shape would give a null item, which the next line dereferences.
    QVERIFY(p);
    KNestItem t = p->rotated(p->center(), 180);
    bool stop = false;
    for (int i = 0; i < 400; ++i) {
        const bool a = s.placePart(p, &stop);
        // The turned copy is tried after the plain one in each round, so the two kinds alternate
        // and can nest into each other. Without withTurn, b stays false and the plain part alone
        // decides when to stop.
        const bool b = withTurn && s.placePart(t, &stop);
        if (!a && !b)
            break;
    }
    // The check gets the wanted gaps, not the halves used for building, so a mistake in splitting
    // them would show up as a problem.
    const NestTest::SheetCheck c = NestTest::checkSheet(s, partGap, sheetGap);
    QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    QVERIFY2(c.parts >= atLeast, qPrintable(QString::number(c.parts)));
}

void TestSheet::randomJobsAreValid()
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> gap(0.0, 3.0);
    for (int job = 0; job < 6; ++job) {
        KNestNfpCache::instance().clear();
        // Job 0 forces a zero gap, where contours touch exactly; a random gap would hardly ever
        // hit that case. It also draws nothing from rng, so changing this condition shifts all the
        // shapes that follow.
        const double partGap = job == 0 ? 0.0 : gap(rng);
        // Half the gap on the sheet and half on the part leave the full gap at the edge, so the
        // check below uses partGap for both distances.
        KNestSheet s(QStringLiteral("X%1").arg(job), rectEntity(0, 0, 500, 250), {}, partGap / 2);
        QList<KNestItem> parts;
        for (int k = 0; k < 3; ++k) {
            // A star, a letter and a convex part: copies of the first two
            // touch each other tip to edge and tooth to notch.
            const QVector<QPointF> pts = k == 0   ? NestTest::starShape(rng, 5 + job % 3, 25)
                                         : k == 1 ? NestTest::letterShape(job % 2, 30 + job)
                                                  : NestTest::convexShape(rng, 9, 36);
            KNestItem it = part(QStringLiteral("r%1_%2").arg(job).arg(k), pts, partGap / 2);
            // A random shape may be refused and come back null; the job then goes on with the
            // others, as long as one remains.
            if (it)
                parts.append(it);
        }
        QVERIFY(!parts.isEmpty());
        bool stop = false;
        bool any = true;
        for (int round = 0; round < 60 && any; ++round) {
            any = false;
            // The call stands to the left of ||, so each part is tried in every round. With the
            // operands swapped, one success would skip the parts after it.
            for (const KNestItem& it : parts)
                any = s.placePart(it, &stop) || any;
        }
        const NestTest::SheetCheck c = NestTest::checkSheet(s, partGap, partGap);
        QVERIFY2(c.problems.isEmpty(), qPrintable(QStringLiteral("job %1: ").arg(job) + c.problems.join("; ")));
        QVERIFY(c.parts > 10);
    }
}

// Supplies main and runs the slots in the order they are declared. The moc file has to be included
// below because a Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestSheet)
#include "test_sheet.moc"

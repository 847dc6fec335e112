// Splitting lines at crossings, exploding polylines, grouping by direction and
// overlap removal.

#include "entitytesthelpers.h"
#include "overlaporacle.h"

#include "entity/kentityoverlap.h"
#include "entity/kentitysplit.h"

#include <QtTest>

#include <limits>
#include <random>

using Lines = QList<QList<double>>;
Q_DECLARE_METATYPE(Lines)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Makes a separate entity for each row of x1, y1, x2, y2. Rows with equal coordinates still get
// different handles, which the tests for repeated lines rely on.
KEntityList makeLines(const Lines &lines)
{
    KEntityList list;
    for (const QList<double> &l : lines)
        list.append(makeEntity<KEntityLine>(l[0], l[1], l[2], l[3]));
    return list;
}

// Lines as rounded text, sorted, so that results compare independent of order.
QStringList lineKeys(const KEntityList &list, bool sorted = true)
{
    QStringList keys;
    for (const KEntityHandle &e : list) {
        QStringList v;
        // Values that would round to zero are written as 0.0, because a tiny negative number would
        // otherwise print as -0.000000 and differ from 0.000000 as text.
        for (double p : e->params())
            v << QString::number(std::abs(p) < 5e-7 ? 0.0 : p, 'f', 6);
        // The type number in front keeps entities of different kinds apart even when their
        // parameters are equal.
        keys << QString::number(int(e->type())) + ":" + v.join(',');
    }
    // Sorting hides the result order. Tests that fix the order pass false.
    if (sorted)
        keys.sort();
    return keys;
}

QStringList lineKeys(const Lines &lines)
{
    return lineKeys(makeLines(lines));
}

double totalLength(const KEntityList &list)
{
    double sum = 0.0;
    for (const KEntityHandle &e : list) {
        const QList<double> p = e->params();
        // The type is tested first because the four coordinates belong to a line. A NaN or
        // infinity in any of them makes the sum non-finite, so such lines add no length.
        if (e->type() == LINE && std::isfinite(p[0] + p[1] + p[2] + p[3]))
            sum += std::hypot(p[2] - p[0], p[3] - p[1]);
    }
    return sum;
}

} // namespace

// Runs makeLines() tables and hand-built entities through splitting, exploding, grouping by angle
// and overlap removal. Results are compared as text keys for geometry and through contains() for
// identity, because whether an input handle comes back or is replaced by a new entity is part of
// what is tested. Fixed rows pin down the rules, and seeded random drawings check them at larger
// size and with bad input.
class TestSplitOverlap : public QObject
{
    Q_OBJECT

private slots:
    void splitIntersect_data();
    void splitIntersect();
    void splitKeepsNonLinesFirstAndCarriesLayer();
    void splitBadInput();
    void splitRandomKeepsLength();
    void groupByAngle_data();
    void groupByAngle();
    void dropOverlapLines_data();
    void dropOverlapLines();
    void dropOverlapShapes();
    void dropOverlapPassesOthers();
    void dropOverlapAgreesWithOracle();
    void dropOverlapBadInput();
};

void TestSplitOverlap::splitIntersect_data()
{
    QTest::addColumn<Lines>("input");
    QTest::addColumn<Lines>("expected");
    QTest::addColumn<int>("unchanged"); // how many input handles come back as they were

    // The lines meet at (5, 5) and are both cut there, so four new pieces replace the two handles.
    QTest::newRow("two crossing lines") << Lines{{0, 0, 10, 10}, {0, 10, 10, 0}}
                                        << Lines{{0, 0, 5, 5}, {5, 5, 10, 10}, {0, 10, 5, 5}, {5, 5, 10, 0}} << 0;
    QTest::newRow("one line crossing two")
        << Lines{{0, 5, 20, 5}, {5, 0, 5, 10}, {15, 0, 15, 10}}
        << Lines{{0, 5, 5, 5}, {5, 5, 15, 5}, {15, 5, 20, 5}, {5, 0, 5, 5}, {5, 5, 5, 10}, {15, 0, 15, 5}, {15, 5, 15, 10}}
        << 0;
    // The bar is cut where the stem touches its inside. The stem keeps its geometry but comes back
    // as a new entity, hence 0 unchanged.
    QTest::newRow("T junction") << Lines{{0, 0, 10, 0}, {5, 0, 5, 5}}
                                << Lines{{0, 0, 5, 0}, {5, 0, 10, 0}, {5, 0, 5, 5}} << 0;
    // Meeting at the ends of both lines cuts neither, and both handles come back.
    QTest::newRow("end to end") << Lines{{0, 0, 10, 0}, {10, 0, 10, 10}} << Lines{{0, 0, 10, 0}, {10, 0, 10, 10}} << 2;
    // The upright at x = 10 only touches the end of the first line and keeps its handle. The line
    // at x = 5 crosses the first one at (5, 0), so both of those are cut.
    QTest::newRow("touching B, crossing C")
        << Lines{{0, 0, 10, 0}, {10, 0, 10, 10}, {5, -5, 5, 5}}
        << Lines{{0, 0, 5, 0}, {5, 0, 10, 0}, {10, 0, 10, 10}, {5, -5, 5, 0}, {5, 0, 5, 5}} << 1;
    // Collinear lines that overlap have no single crossing point, so they stay whole; removing the
    // overlap is left to dropOverlapEntitys.
    QTest::newRow("parallel and overlapping") << Lines{{0, 0, 10, 0}, {5, 0, 15, 0}, {0, 1, 10, 1}}
                                              << Lines{{0, 0, 10, 0}, {5, 0, 15, 0}, {0, 1, 10, 1}} << 3;
    // Two entities with equal coordinates are both kept, unlike one handle passed twice.
    QTest::newRow("the same line twice") << Lines{{0, 0, 10, 0}, {0, 0, 10, 0}} << Lines{{0, 0, 10, 0}, {0, 0, 10, 0}}
                                         << 2;
}

void TestSplitOverlap::splitIntersect()
{
    QFETCH(Lines, input);
    QFETCH(Lines, expected);
    QFETCH(int, unchanged);
    const KEntityList in = makeLines(input);
    const KEntityList out = splitIntersectEntitys(in, 0.001);
    QCOMPARE(lineKeys(out), lineKeys(expected));
    // Counts the results that are the very input entities, not merely equal ones.
    int same = 0;
    for (const KEntityHandle &e : out)
        same += in.contains(e) ? 1 : 0;
    QCOMPARE(same, unchanged);
}

void TestSplitOverlap::splitKeepsNonLinesFirstAndCarriesLayer()
{
    const KEntityHandle circle = makeEntity<KEntityCircle>(50, 50, 3, 0, false);
    KEntityList in = makeLines({{0, 0, 10, 10}, {0, 10, 10, 0}});
    in[0]->setLayer(3, true);
    // Cutting is switched off on the first line only, so the pieces show whether the flag travels
    // with their own source.
    in[0]->setCutEnabled(false);
    in[1]->setLayer(5, true);
    const KEntityHandle open = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{20, 0}, {30, 0}, {30, 10}});
    open->setLayer(7, true);
    // Placed between the two lines, so finding it at the front of the result shows that non-lines
    // are moved ahead of the pieces.
    in.insert(1, circle);
    in.append(open);
    const KEntityList out = splitIntersectEntitys(in, 0.001);
    // The circle, two pieces from each crossing line and the two segments of the polyline: 1 + 4 +
    // 2 = 7.
    QCOMPARE(out.size(), 7);
    QCOMPARE(out.first(), circle);
    int onThree = 0, onFive = 0, onSeven = 0;
    for (const KEntityHandle &e : out.mid(1)) {
        QCOMPARE(e->type(), LINE);
        const QList<double> p = e->params();
        // The crossing lines stay within x = 0 to 10, so a start at x = 20 or more marks a segment
        // of the polyline.
        if (p[0] >= 20) {
            ++onSeven;
            QCOMPARE(e->layer(), 7);
            continue;
        }
        // The first line runs along y = x, so its pieces have equal coordinates at both ends.
        // Those of the second line, such as (0, 10) to (5, 5), do not.
        const bool fromFirst = EntityTest::fuzzyEqual(p[0], p[1], 1e-9) && EntityTest::fuzzyEqual(p[2], p[3], 1e-9);
        QCOMPARE(e->layer(), fromFirst ? 3 : 5);
        QCOMPARE(e->isCutEnabled(), !fromFirst);
        (fromFirst ? onThree : onFive)++;
    }
    QCOMPARE(onThree, 2);
    QCOMPARE(onFive, 2);
    QCOMPARE(onSeven, 2);

    // Exploding alone keeps every other entity's handle.
    const KEntityList exploded = splitPolylineEntitys({circle, open, in[0]});
    // The polyline is replaced in place by its two segments, so the circle stays at index 0 and
    // the line lands at index 3.
    QCOMPARE(exploded.size(), 4);
    QCOMPARE(exploded[0], circle);
    QCOMPARE(exploded[3], in[0]);
}

void TestSplitOverlap::splitBadInput()
{
    const KEntityHandle nanLine = makeEntity<KEntityLine>(kNaN, 0, 10, 10);
    const KEntityHandle infLine = makeEntity<KEntityLine>(-kInf, 5, kInf, 5);
    const KEntityHandle zero = makeEntity<KEntityLine>(5, 5, 5, 5);
    // Coordinates of 1e300 are finite, but their products overflow to infinity.
    const KEntityHandle huge = makeEntity<KEntityLine>(-1e300, -1e300, 1e300, 1e300);
    const KEntityHandle a = makeEntity<KEntityLine>(0, 0, 10, 10);
    const KEntityHandle b = makeEntity<KEntityLine>(0, 10, 10, 0);
    // The tolerance itself may be zero, negative, NaN, infinite or huge. Whatever its value,
    // non-finite lines come back as the same handles.
    for (double tol : {0.001, 0.0, -1.0, kNaN, kInf, 1e300}) {
        // `a` is passed twice as the same handle, and a null handle is in the list too.
        const KEntityList out = splitIntersectEntitys({nanLine, infLine, zero, huge, a, a, b, KEntityHandle()}, tol);
        QVERIFY(out.contains(nanLine));
        QVERIFY(out.contains(infLine));
        QVERIFY(out.size() >= 5);
    }
    QVERIFY(splitIntersectEntitys({}, 0.001).isEmpty());
    // Lines without a usable direction, non-finite or of zero length, belong to no group.
    QVERIFY(groupLinesByAngle({nanLine, infLine, zero}).isEmpty());
    QVERIFY(splitPolylineEntitys({makeEntity<KEntityPolyline>(QList<KBulgeVertex>{})}).isEmpty());
}

void TestSplitOverlap::splitRandomKeepsLength()
{
    // A fixed seed makes the generator's sequence repeat from run to run.
    std::mt19937 random(22);
    std::uniform_real_distribution<double> coord(0.0, 100.0);
    for (int round = 0; round < 20; ++round) {
        KEntityList in;
        for (int i = 0; i < 40; ++i) {
            // About one entity in twenty is a NaN line, one a repeated handle and one a
            // zero-length line. A repeat drawn while the list is empty becomes an ordinary line.
            const int kind = int(random() % 20);
            if (kind == 0)
                in.append(makeEntity<KEntityLine>(kNaN, coord(random), coord(random), coord(random)));
            else if (kind == 1 && !in.isEmpty())
                in.append(in[int(random() % in.size())]);
            else if (kind == 2) {
                const double x = coord(random), y = coord(random);
                in.append(makeEntity<KEntityLine>(x, y, x, y));
            } else
                in.append(makeEntity<KEntityLine>(coord(random), coord(random), coord(random), coord(random)));
        }
        // A handle that occurs twice in the input is expected to be split once, so the reference
        // length counts it once.
        KEntityList distinct;
        for (const KEntityHandle &e : in) {
            if (!distinct.contains(e))
                distinct.append(e);
        }
        const KEntityList out = splitIntersectEntitys(in, 1e-6);
        // Cutting must neither lose nor add length. The bound grows with the total, so it allows
        // for rounding over many pieces.
        QVERIFY(std::abs(totalLength(out) - totalLength(distinct)) < 1e-6 * totalLength(distinct));
        // Cutting again finds nothing new to cut.
        QCOMPARE(splitIntersectEntitys(out, 1e-6).size(), out.size());
    }
}

void TestSplitOverlap::groupByAngle_data()
{
    QTest::addColumn<Lines>("input");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<Lines>("expected");
    // Keys are the angle in degrees times 10000, brought below 180 by swapping a line's ends.
    // (0,0) to (10,10) has a QLineF angle of 315, so it is turned round and gets 135, or 1350000.
    QTest::newRow("315 turned, 135 kept") << Lines{{0, 0, 10, 10}, {10, 10, 0, 0}} << QList<int>{1350000, 1350000}
                                          << Lines{{10, 10, 0, 0}, {10, 10, 0, 0}};
    // The range excludes 180 itself, so a line pointing left is turned round and joins those at 0.
    QTest::newRow("180 turned to 0") << Lines{{0, 0, -10, 0}, {0, 0, 10, 0}} << QList<int>{0, 0}
                                     << Lines{{-10, 0, 0, 0}, {0, 0, 10, 0}};
    // The second line is only about 0.00007 long and is skipped like the zero-length one. The
    // third has angle 270, so it is turned round to 90.
    QTest::newRow("tiny pieces skipped") << Lines{{1, 1, 1, 1}, {1, 1, 1.00005, 1.00005}, {0, 0, 0, 5}}
                                         << QList<int>{900000} << Lines{{0, 5, 0, 0}};
}

void TestSplitOverlap::groupByAngle()
{
    QFETCH(Lines, input);
    QFETCH(QList<int>, keys);
    QFETCH(Lines, expected);
    const KEntityList in = makeLines(input);
    const QMap<int, KEntityList> groups = groupLinesByAngle(in);
    QList<int> gotKeys;
    KEntityList all;
    // QMap iterates by ascending key, which makes the order of the collected lines predictable.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        for (const KEntityHandle &e : it.value()) {
            gotKeys << it.key();
            all << e;
            // Groups hold new lines, also where the direction did not have to change, so the input
            // stays as it was.
            QVERIFY(!in.contains(e));
        }
    }
    QCOMPARE(gotKeys, keys);
    QCOMPARE(lineKeys(all, false), lineKeys(makeLines(expected), false));
}

void TestSplitOverlap::dropOverlapLines_data()
{
    QTest::addColumn<Lines>("input");
    QTest::addColumn<Lines>("expected"); // in result order
    QTest::newRow("equal lines") << Lines{{0, 0, 10, 0}, {0, 0, 10, 0}} << Lines{{0, 0, 10, 0}};
    // The earlier of two equal lines goes, so the direction of the later one remains.
    QTest::newRow("equal reversed") << Lines{{0, 0, 10, 0}, {10, 0, 0, 0}} << Lines{{10, 0, 0, 0}};
    // The earlier line is trimmed to the part that the later one leaves free, and the later one
    // stays whole.
    QTest::newRow("half overlap") << Lines{{0, 0, 10, 0}, {5, 0, 15, 0}} << Lines{{0, 0, 5, 0}, {5, 0, 15, 0}};
    // A trimmed line keeps its direction: 15 to 5 becomes 15 to 10.
    QTest::newRow("half overlap backward") << Lines{{15, 0, 5, 0}, {0, 0, 10, 0}} << Lines{{15, 0, 10, 0}, {0, 0, 10, 0}};
    QTest::newRow("end to end") << Lines{{0, 0, 10, 0}, {10, 0, 20, 0}} << Lines{{0, 0, 10, 0}, {10, 0, 20, 0}};
    QTest::newRow("opposite end to end") << Lines{{10, 0, 0, 0}, {10, 0, 20, 0}} << Lines{{10, 0, 0, 0}, {10, 0, 20, 0}};
    QTest::newRow("inside another") << Lines{{2, 0, 8, 0}, {0, 0, 10, 0}} << Lines{{0, 0, 10, 0}};
    // A later line lying wholly inside an earlier one is dropped. The earlier line is not cut into
    // the two parts on either side of it.
    QTest::newRow("covering another") << Lines{{0, 0, 10, 0}, {2, 0, 8, 0}} << Lines{{0, 0, 10, 0}};
    // A sideways offset of 0.001 keeps both lines, even though the test passes 0.01 to the call.
    QTest::newRow("parallel apart") << Lines{{0, 0, 10, 0}, {0, 0.001, 10, 0.001}}
                                    << Lines{{0, 0, 10, 0}, {0, 0.001, 10, 0.001}};
    // The two later lines together cover 0 to 10, so the first disappears. The second is then
    // trimmed from 6 back to 4, where the third begins.
    QTest::newRow("covered by two") << Lines{{0, 0, 10, 0}, {-1, 0, 6, 0}, {4, 0, 12, 0}}
                                    << Lines{{-1, 0, 4, 0}, {4, 0, 12, 0}};
}

void TestSplitOverlap::dropOverlapLines()
{
    QFETCH(Lines, input);
    QFETCH(Lines, expected);
    KEntityList in = makeLines(input);
    // Different layers do not protect lines from each other: the overlaps are expected to be
    // removed regardless.
    for (int i = 0; i < in.size(); ++i)
        in[i]->setLayer(i + 2, true);
    const KEntityList out = dropOverlapEntitys(in, 0.01);
    QCOMPARE(lineKeys(out, false), lineKeys(makeLines(expected), false));
    // Finite lines come back as new entities even when nothing was trimmed.
    for (const KEntityHandle &e : out)
        QVERIFY(!in.contains(e));
}

void TestSplitOverlap::dropOverlapShapes()
{
    // A line on a closed rectangle's edge disappears; the rectangle is passed on.
    const KEntityHandle rect = EntityTest::square(10, false);
    // Selected beforehand to show that the pass clears the selection on an entity that it hands
    // back unchanged.
    rect->setState(KEntity::SelectedState, true);
    const KEntityHandle onEdge = makeEntity<KEntityLine>(2, 0, 7, 0);
    KEntityList out = dropOverlapEntitys({onEdge, rect}, 0.01);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0], rect);
    QVERIFY(!rect->testState(KEntity::SelectedState));

    // An arc on a circle of the same centre and radius disappears.
    const KEntityHandle circle = makeEntity<KEntityCircle>(0, 0, 5, 0, false);
    out = dropOverlapEntitys({makeEntity<KEntityArc>(0, 0, 5, 0.3, 2.0), circle}, 0.01);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0], circle);

    // An arc half on another keeps its free half; two equal arcs leave one.
    const KEntityHandle arcA = makeEntity<KEntityArc>(0, 0, 5, 0.0, 2.0);
    const KEntityHandle arcB = makeEntity<KEntityArc>(0, 0, 5, 1.0, 3.0);
    out = dropOverlapEntitys({arcA, arcB}, 0.01);
    QCOMPARE(out.size(), 2);
    // arcA covers 0 to 2 and arcB 1 to 3, so arcA keeps 0 to 1 while the later arcB stays whole.
    QVERIFY(EntityTest::paramsEqual(out[0]->params(), {0, 0, 5, 0.0, 1.0}, 1e-9));
    QVERIFY(EntityTest::paramsEqual(out[1]->params(), arcB->params(), 1e-12));
    out = dropOverlapEntitys({arcA, makeEntity<KEntityArc>(0, 0, 5, 0.0, 2.0)}, 0.01);
    QCOMPARE(out.size(), 1);
    QVERIFY(EntityTest::paramsEqual(out[0]->params(), arcA->params(), 1e-9));

    // A polyline loses its overlapped end segments; the middle overlap stays.
    const KEntityHandle poly = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}});
    poly->setLayer(4, true);
    const KEntityHandle first = makeEntity<KEntityLine>(-5, 0, 5, 0);
    const KEntityHandle middle = makeEntity<KEntityLine>(12, 10, 18, 10);
    const KEntityHandle last = makeEntity<KEntityLine>(20, -1, 20, 12);
    // The later lines are measured against the trimmed polyline: the first
    // now only touches it and stays whole, the middle one lies on it and goes.
    out = dropOverlapEntitys({poly, first, middle, last}, 0.01);
    // The polyline, `first` and `last` remain. The trimmed polyline begins at (5, 0) and ends at
    // (20, 10), and `middle` goes because the polyline still covers it.
    QCOMPARE(out.size(), 3);
    QCOMPARE(lineKeys({out[1]}), lineKeys(Lines{{-5, 0, 5, 0}}));
    QCOMPARE(out[0]->type(), POLYLINE);
    QCOMPARE(out[0]->layer(), 4);
    QCOMPARE(lineKeys({out[0]}), lineKeys({makeEntity<KEntityPolyline>(
                                     QList<KBulgeVertex>{{5, 0}, {10, 0}, {10, 10}, {20, 10}})}));
    // Without lines at its ends the polyline keeps everything.
    out = dropOverlapEntitys({poly, middle}, 0.01);
    QCOMPARE(lineKeys({out[0]}), lineKeys({poly}));
}

void TestSplitOverlap::dropOverlapPassesOthers()
{
    const KEntityHandle point = makeEntity<KEntityPoint>(1, 1);
    QPainterPath path(QPointF(0, 0));
    // The curve starts and ends on the line's end points, yet neither is trimmed, as splines take
    // no part in the removal.
    path.cubicTo(3, 4, 6, 4, 10, 0);
    const KEntityHandle spline = makeEntity<KEntitySpline>(path);
    point->setState(KEntity::SelectedState, true);
    spline->setState(KEntity::SelectedState, true);
    const KEntityList out = dropOverlapEntitys({point, spline, makeEntity<KEntityLine>(0, 0, 10, 0)}, 0.01);
    QCOMPARE(out.size(), 3);
    // Points and splines come back as the same handles in their input order, with the selection
    // cleared.
    QCOMPARE(out[0], point);
    QCOMPARE(out[1], spline);
    QVERIFY(!point->testState(KEntity::SelectedState));
    QVERIFY(!spline->testState(KEntity::SelectedState));
}

void TestSplitOverlap::dropOverlapAgreesWithOracle()
{
    // Each seed gives its own repeatable drawing, and the result must match the oracle in order
    // and direction as well as in geometry.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const std::vector<OverlapOracle::Line> drawing = OverlapOracle::randomDrawing(random, 150, 12);
        Lines input;
        for (const auto &l : drawing)
            input << QList<double>{l[0], l[1], l[2], l[3]};
        Lines expected;
        for (const auto &l : OverlapOracle::dropOverlap(drawing))
            expected << QList<double>{l[0], l[1], l[2], l[3]};
        const KEntityList out = dropOverlapEntitys(makeLines(input), 0.01);
        QCOMPARE(lineKeys(out, false), lineKeys(makeLines(expected), false));
    }
}

void TestSplitOverlap::dropOverlapBadInput()
{
    const KEntityHandle nanLine = makeEntity<KEntityLine>(kNaN, 0, 10, 0);
    const KEntityHandle infLine = makeEntity<KEntityLine>(-kInf, 0, kInf, 0);
    const KEntityHandle zero = makeEntity<KEntityLine>(5, 0, 5, 0);
    const KEntityHandle line = makeEntity<KEntityLine>(0, 0, 10, 0);
    // An arc of radius 0 has no length, although its angles span 1.
    const KEntityHandle zeroArc = makeEntity<KEntityArc>(0, 0, 0, 0, 1);
    for (double tol : {0.01, 0.0, -1.0, kNaN, kInf}) {
        const KEntityList out = dropOverlapEntitys({nanLine, infLine, zero, line, line, zeroArc, KEntityHandle()}, tol);
        // Non-finite lines are handed back as the same handles, unlike finite ones, which are
        // replaced by new lines.
        QVERIFY(out.contains(nanLine));
        QVERIFY(out.contains(infLine));
        QVERIFY(!out.isEmpty());
    }
    QVERIFY(dropOverlapEntitys({}, 0.01).isEmpty());

    // Random drawings with non-finite, zero-length and repeated entities end.
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        KEntityList in;
        for (int i = 0; i < 60; ++i) {
            const int kind = int(random() % 12);
            // Whole coordinates from 0 to 9 make collinear and overlapping lines frequent, which
            // random real numbers would hardly give.
            const double x = double(random() % 10), y = double(random() % 10);
            if (kind == 0)
                in << makeEntity<KEntityLine>(x, kNaN, x + 1, y);
            else if (kind == 1)
                in << makeEntity<KEntityLine>(x, y, x, y);
            else if (kind == 2 && !in.isEmpty())
                in << in[int(random() % in.size())];
            else if (kind == 3)
                in << makeEntity<KEntityArc>(x, y, 1 + random() % 3, 0.0, double(random() % 7));
            else if (kind == 4)
                in << makeEntity<KEntityCircle>(x, y, 1 + random() % 3, 0.0, random() % 2 == 0);
            else
                in << makeEntity<KEntityLine>(x, y, double(random() % 10), double(random() % 10));
        }
        const KEntityList out = dropOverlapEntitys(in, 0.01);
        // Removal drops or shortens entities but does not split one into several, so the count
        // cannot grow. That the call returns at all is the other half of the check.
        QVERIFY(out.size() <= in.size());
    }
}

QTEST_GUILESS_MAIN(TestSplitOverlap)
#include "test_splitoverlap.moc"

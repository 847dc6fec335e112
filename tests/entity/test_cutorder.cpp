// The cut order: its keys, the nearest-next chaining, the sweeps, the list
// orders and their properties on random drawings (every order gives back its
// input, holes before the plates around them).

#include "entity/kcutorder.h"
#include "entity/kentities.h"
#include "entity/kentitylist.h"
#include "settings/kusersetting.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

// KEntityList is a column type in chaining_data, and Qt Test passes column values through
// QVariant, so the type has to be declared to the meta-type system before addColumn and QFETCH can
// use it.
Q_DECLARE_METATYPE(KEntityList)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every entity carries a test id in its user extension, which reversed
// copies keep.
int tid(const KEntityHandle &e) { return e ? e->userExtension().value("tid", -1).toInt() : -2; }

// Puts the id on the entity itself and hands back the same handle, so each handle that shares the
// entity sees it. The extension is replaced by a map holding only tid. tid() reads it back, giving
// -1 for an entity without an id and -2 for a null handle.
KEntityHandle tagged(const KEntityHandle &e, int id)
{
    QVariantMap m;
    m.insert("tid", id);
    e->setUserExtension(m);
    return e;
}

// A closed rectangle starting at its lower-left corner, counter-clockwise.
KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

KEntityHandle line(double x1, double y1, double x2, double y2) { return makeEntity<KEntityLine>(x1, y1, x2, y2); }
KEntityHandle point(double x, double y) { return makeEntity<KEntityPoint>(x, y); }
KEntityHandle circle(double cx, double cy, double r) { return makeEntity<KEntityCircle>(cx, cy, r, 0.0, false); }

// Numbers the entities by their position in the list, so an expected order such as {1, 2, 0} names
// input positions. The list is const but the entities are shared, which is why some callers drop
// the return value. Null handles get no id and go on reading as -2.
KEntityList taggedList(const KEntityList &list)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i))
            tagged(list.at(i), i);
    return list;
}

QList<int> ids(const KEntityList &list)
{
    QList<int> out;
    for (const KEntityHandle &e : list)
        out.append(tid(e));
    return out;
}

QString describe(const QList<int> &ids)
{
    QStringList s;
    for (int i : ids)
        s << QString::number(i);
    return s.join(',');
}

// Saves the three sort settings when it is created and writes them back when it goes out of scope.
// That also covers a QVERIFY or QCOMPARE that fails and returns early, so a test declares the
// guard before it changes a setting.
struct SettingsGuard
{
    bool byLayer = KUserSetting::instance()->sortByLayer();
    bool unidirectional = KUserSetting::instance()->enableUnidirectionalOptimization();
    bool noReverse = KUserSetting::instance()->sortNoReverse();
    ~SettingsGuard()
    {
        KUserSetting::instance()->setSortByLayer(byLayer);
        KUserSetting::instance()->setEnableUnidirectionalOptimization(unidirectional);
        KUserSetting::instance()->setSortNoReverse(noReverse);
    }
};

// Every entry of the cut order as one callable over a list.
using Order = std::function<void(KEntityList &, bool noReverse)>;

// Wraps the entry points with their different parameters as named callables, so the property tests
// can run them in one loop. The innerFirst and sortType entries ignore the flag because the
// functions they call take none; for sortType the caller has to set sortNoReverse to the same
// value.
QList<QPair<QString, Order>> everyOrder()
{
    QList<QPair<QString, Order>> orders = {
        {"nearest", [](KEntityList &l, bool nr) { orderNearest(l, 0, nr); }},
        {"smallToBig", [](KEntityList &l, bool nr) { orderSmallToBig(l, 0, nr); }},
        {"bigToSmall", [](KEntityList &l, bool nr) { orderBigToSmall(l, 0, nr); }},
        {"leftToRight", [](KEntityList &l, bool nr) { orderLeftToRight(l, 0, nr); }},
        {"rightToLeft", [](KEntityList &l, bool nr) { orderRightToLeft(l, 0, nr); }},
        {"topToBottom", [](KEntityList &l, bool nr) { orderTopToBottom(l, 0, nr); }},
        {"bottomToTop", [](KEntityList &l, bool nr) { orderBottomToTop(l, 0, nr); }},
        {"inToOut", [](KEntityList &l, bool nr) { orderInToOut(l, 0, nr); }},
        {"outToIn", [](KEntityList &l, bool nr) { orderOutToIn(l, 0, nr); }},
        {"grid", [](KEntityList &l, bool nr) { orderByGrid(l, 0, nr); }},
        {"anyAngle up", [](KEntityList &l, bool nr) { orderAnyAngle(l, QLineF(0, 0, 0, 100), nr); }},
        {"anyAngle 45", [](KEntityList &l, bool nr) { orderAnyAngle(l, QLineF(0, 0, 100, -100), nr); }},
        {"anyAngle 135", [](KEntityList &l, bool nr) { orderAnyAngle(l, QLineF(0, 0, -100, -100), nr); }},
        {"anyAngle 300", [](KEntityList &l, bool nr) { orderAnyAngle(l, QLineF(0, 0, 50, 87), nr); }},
        {"innerFirst", [](KEntityList &l, bool) { orderInnerFirst(l); }},
        {"chainNearest", [](KEntityList &l, bool nr) {
             // The chaining functions take the head position by reference and move it to where the
             // last entity is left, so they need a named variable even where the result is
             // dropped.
             QPointF c(3, 4);
             chainNearest(l, 0, l.size(), c, nr);
         }},
        {"chainNearestWithIndex", [](KEntityList &l, bool nr) {
             // A start with one coordinate that is no number has to give a full order too; only x
             // is NaN here.
             QPointF c(kNaN, 4);
             chainNearestWithIndex(l, 0, l.size(), c, nr);
         }},
    };
    // The types run from -1 to 10, one step beyond each end of the 0 to 9 the other tests use, so
    // unknown types are covered as well. The lambdas capture type by value, since they are called
    // long after the loop has ended.
    for (int type = -1; type <= 10; ++type)
        orders.append({QString("range %1").arg(type), [type](KEntityList &l, bool nr) {
                           // The range runs from position 1 up to but not including the last
                           // position, so both the first and the last entity lie outside it.
                           QPointF c(0, 0);
                           orderRange(l, 1, l.size() - 1, c, type, nr);
                       }});
    for (int type = -1; type <= 10; ++type)
        orders.append({QString("sortType %1").arg(type), [type](KEntityList &l, bool) { orderBySortType(l, type); }});
    return orders;
}

// A random drawing of plates with holes (some holding a part of their own),
// open runs, groups and points, with the hostile cases mixed in: null
// handles, entities given twice, refused geometry, extents of zero size or
// not finite, a part very far away. inside lists (inner id, outer id) of
// every entity lying inside a closed contour.
struct Drawing
{
    KEntityList list;
    QList<QPair<int, int>> inside;
};

// Lays the cells out on a 120 unit raster and fills each one by a random kind. Plates stay inside
// their cell: at most 15 of offset plus 100 of width gives 115. The same generator state gives the
// same drawing, because each choice is drawn from rng in a fixed order.
Drawing randomDrawing(QRandomGenerator &rng, int cells, bool hostile)
{
    Drawing d;
    const auto add = [&d](const KEntityHandle &e) {
        // The id is the list size before appending, so it equals the entity's position and
        // d.list.at(id) finds it again. The duplicate appended directly further down takes a
        // position but no new id, and ids given after it still match their positions.
        const int id = d.list.size();
        d.list.append(tagged(e, id));
        return id;
    };
    const auto u = [&rng](double a, double b) { return a + (b - a) * rng.generateDouble(); };
    // The column count is the whole part of the root, at least 1, and the rows grow as needed: 7
    // cells give 2 columns and 4 rows.
    const int side = std::max(1, int(std::sqrt(double(cells))));
    for (int c = 0; c < cells; ++c) {
        const double x0 = (c % side) * 120.0 + u(0, 15);
        const double y0 = (c / side) * 120.0 + u(0, 15);
        const int layer = 1 + int(rng.bounded(3));
        const int kind = int(rng.bounded(6));
        QList<int> made;
        if (kind <= 1) {
            const double w = u(60, 100), h = u(60, 100);
            const int plate = add(kind == 0 ? rect(x0, y0, w, h) : circle(x0 + 50, y0 + 50, 48));
            made << plate;
            // The corner of the area in which the contents are placed. For the circle it is 28
            // left of and below the centre, about 39.6 away and so within the radius of 48. For
            // the rectangle it is 5 in from the corner.
            const double ix = kind == 0 ? x0 + 5 : x0 + 22, iy = kind == 0 ? y0 + 5 : y0 + 22;
            // The usable width is shared by up to three hole slots. The narrowest plate, 60 wide,
            // leaves 50, so a slot is 16.67 wide and a rectangular hole 13.67; the round hole
            // covers 3 to 15 of its slot. Neighbouring holes therefore do not touch.
            const double iw = kind == 0 ? w - 10 : 56;
            const int holes = int(rng.bounded(4));
            for (int k = 0; k < holes; ++k) {
                const double hx = ix + k * iw / 3.0 + 1, hy = iy + u(0, 10);
                const int hole = add(rng.bounded(2) ? rect(hx, hy, iw / 3.0 - 3, 20) : circle(hx + 8, hy + 10, 6));
                made << hole;
                d.inside.append({hole, plate});
                if (rng.bounded(3) == 0) {
                    // A small part in the hole, and a mark point in the plate.
                    const int part = add(circle(hx + 8, hy + 10, 2));
                    made << part;
                    d.inside.append({part, plate});
                }
            }
            if (rng.bounded(2)) {
                // Mark and run sit above the holes, which end at most 30 above iy. The run reaches
                // iy + 52, which is y0 + 57 in a rectangle and so still below its smallest height
                // of 60.
                const int mark = add(point(ix + 2, iy + 40));
                made << mark;
                d.inside.append({mark, plate});
            }
            if (rng.bounded(2)) {
                const int run = add(line(ix + 3, iy + 50, ix + 20, iy + 52));
                made << run;
                d.inside.append({run, plate});
            }
        } else if (kind == 2) {
            made << add(line(x0, y0, x0 + u(-50, 80), y0 + u(-50, 80)));
        } else if (kind == 3) {
            QList<KBulgeVertex> v;
            // Vertices 1 and 3 carry a bulge of 0.4, so the open run mixes straight and curved
            // segments.
            for (int k = 0; k < 4; ++k)
                v.append({x0 + k * 20.0, y0 + u(0, 60), k % 2 ? 0.4 : 0.0});
            made << add(makeEntity<KEntityPolyline>(v));
        } else if (kind == 4) {
            KEntityList children = {line(x0, y0, x0 + 30, y0), line(x0 + 30, y0, x0 + 30, y0 + 30)};
            made << add(makeEntity<KEntityGroup>(children, KEntityList()));
        } else {
            made << add(point(x0 + u(0, 90), y0 + u(0, 90)));
        }
        // What one cell made goes on one layer, from 1 to 3, so sorting by layer alone does not
        // part a hole from its plate. The hostile entities added below are given no layer here.
        for (int id : made)
            d.list.at(id)->setLayer(layer, true);
    }
    if (hostile) {
        d.list.append(KEntityHandle());
        // The null handle was appended just before, so the bound of size - 1 leaves it out: with 7
        // entities and the null the size is 8 and the index runs from 0 to 6. The copy of the
        // handle keeps the id it has, so that id then occurs twice.
        d.list.append(d.list.at(int(rng.bounded(d.list.size() - 1))));       // the same entity twice
        add(line(kNaN, 0, 10, 10));                                            // refused geometry
        const int flat = add(point(0, 0));                                    // extents of zero size, off every band
        // Only the extents are overwritten; the point itself stays at (0, 0). An order thus meets
        // a box that disagrees with the geometry.
        d.list.at(flat)->minX = d.list.at(flat)->maxX = -500.0;
        d.list.at(flat)->minY = d.list.at(flat)->maxY = 9000.0;
        const int broken = add(point(0, 0));                                  // extents that are no numbers
        // Two of the four extents are spoilt, one with NaN and one with infinity, while minY and
        // maxX stay as they were.
        d.list.at(broken)->minX = kNaN;
        d.list.at(broken)->maxY = std::numeric_limits<double>::infinity();
        add(rect(1e9, 1e9, 50, 50));                                          // very far away
        add(point(5, 5));                                                     // repeated geometry
        add(point(5, 5));
    }
    return d;
}

// The ids (with multiplicity) and the null handles are the same.
void verifyPermutation(const KEntityList &before, const KEntityList &after, bool noReverse, const QString &what)
{
    QList<int> a = ids(before), b = ids(after);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QVERIFY2(a == b, qPrintable(QString("%1: %2 -> %3").arg(what, describe(ids(before)), describe(ids(after)))));
    // Only open entities may come back as new (reversed) copies.
    QSet<KEntity *> given;
    // Handles are compared by the entity they point to, because a reversed copy keeps its id and
    // cannot be told from the original by that. Whatever is not in this set was created by the
    // order.
    for (const KEntityHandle &e : before)
        given.insert(e.data());
    for (const KEntityHandle &e : after) {
        if (!e || given.contains(e.data()))
            continue;
        QVERIFY2(!noReverse, qPrintable(what + ": reversed although noReverse"));
        QVERIFY2(!e->isClosed(), qPrintable(what + ": a closed entity was replaced"));
    }
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The tests go from the comparison keys over chaining
// and containment to the single orders, and end with properties checked on random drawings.
class TestCutOrder : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The settings object is shared by the whole process,
    // so the orders start from the same three values whichever tests ran before.
    void init()
    {
        KUserSetting::instance()->setSortByLayer(false);
        KUserSetting::instance()->setEnableUnidirectionalOptimization(false);
        KUserSetting::instance()->setSortNoReverse(false);
    }

    // ---- keys ----

    void boxSizeKeys_data()
    {
        // Each key is asked in both directions. Two false answers mean that the boxes count as
        // equal, which one question alone could not show.
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<bool>("aFirstAscending");
        QTest::addColumn<bool>("bFirstAscending");
        QTest::addColumn<bool>("aFirstDescending");
        QTest::addColumn<bool>("bFirstDescending");
        // Sizes 5e-9 apart are equal: the centre y decides (a is lower).
        QTest::newRow("size within tolerance, y decides")
            << QRectF(0, 0, 10, 10 + 5e-9) << QRectF(0, 50, 10, 10) << true << false << false << true;
        // 2e-8 apart: the smaller box first whatever the centres.
        QTest::newRow("size beyond tolerance")
            << QRectF(0, 50, 10, 10) << QRectF(0, 0, 10, 10 + 2e-8) << true << false << false << true;
        QTest::newRow("same extents") << QRectF(3, 4, 5, 6) << QRectF(3, 4, 5, 6) << false << false << false << false;
        // Descending: equal sizes, centre y 5 before 3.
        QTest::newRow("equal size, higher centre first descending")
            << QRectF(-1, 4, 2, 2) << QRectF(-1, 2, 2, 2) << false << true << true << false;
        // The centres are (11, 1) and (1, 1), so b comes first ascending and a first descending.
        QTest::newRow("equal size and y, x decides")
            << QRectF(10, 0, 2, 2) << QRectF(0, 0, 2, 2) << false << true << true << false;
    }

    void boxSizeKeys()
    {
        QFETCH(QRectF, a);
        QFETCH(QRectF, b);
        // The keys read the extent fields and not the geometry, so a point with overwritten
        // extents can stand for any box. QRectF::top() is the smaller y and goes to minY:
        // QRectF(0, 50, 10, 10) becomes y 50 to 60.
        const auto box = [](const QRectF &r) {
            const KEntityHandle e = point(0, 0);
            e->minX = r.left();
            e->minY = r.top();
            e->maxX = r.right();
            e->maxY = r.bottom();
            return e;
        };
        const KEntityHandle ea = box(a), eb = box(b);
        QTEST(compareBoxSizeAscending()(ea, eb), "aFirstAscending");
        QTEST(compareBoxSizeAscending()(eb, ea), "bFirstAscending");
        QTEST(compareBoxSizeDescending()(ea, eb), "aFirstDescending");
        QTEST(compareBoxSizeDescending()(eb, ea), "bFirstDescending");
    }

    // Neighbours in the chain differ by 0.6e-8 and count as equal, but the two ends differ by
    // 1.2e-8 and do not. Being equal to a common third box therefore does not make two boxes
    // equal, which code that groups sorted entities into runs has to keep in mind.
    void boxSizeToleranceDoesNotCarryOver()
    {
        // The height is zero, so the box has no area and its width alone makes the size.
        const auto sized = [](double s) {
            const KEntityHandle e = point(0, 0);
            e->minX = e->minY = 0.0;
            e->maxX = s;
            e->maxY = 0.0;
            return e;
        };
        const KEntityHandle a = sized(0.0), b = sized(0.6e-8), c = sized(1.2e-8);
        QVERIFY(!compareBoxSizeAscending()(a, b) && !compareBoxSizeAscending()(b, a));
        QVERIFY(!compareBoxSizeAscending()(b, c) && !compareBoxSizeAscending()(c, b));
        QVERIFY(compareBoxSizeAscending()(a, c));
        // A sort with that key still gives back every entity.
        KEntityList list;
        // Seven sizes from 0 to 3.6e-8 alternate with boxes whose maxX is NaN, 600 entities in
        // total.
        for (int i = 0; i < 300; ++i)
            list << sized((i % 7) * 0.6e-8) << sized(kNaN);
        const KEntityList before = taggedList(list);
        std::stable_sort(list.begin(), list.end(), compareBoxSizeAscending());
        verifyPermutation(before, list, true, "sort");
    }

    // The four points lie at distance 1, so only the angle orders them. It follows QLineF::angle()
    // with y pointing down: (1, 0) is 0 degrees, (0, -1) is 90, (-1, 0) is 180 and (0, 1) is 270.
    // The second member of the candidates stays empty, as the expected order rests on the points
    // alone.
    void distanceThenAngle()
    {
        const compareDistanceThenAngle key(QPointF(0, 0));
        QList<KCutOrderCandidate> c = {{QPointF(0, 1), {}}, {QPointF(-1, 0), {}}, {QPointF(1, 0), {}}, {QPointF(0, -1), {}}};
        std::stable_sort(c.begin(), c.end(), key);
        QCOMPARE(c.at(0).point, QPointF(1, 0));
        QCOMPARE(c.at(1).point, QPointF(0, -1));
        QCOMPARE(c.at(2).point, QPointF(-1, 0));
        QCOMPARE(c.at(3).point, QPointF(0, 1));
        // 5e-9 farther counts as equally far: the angle decides.
        QVERIFY(key({QPointF(1.0 + 5e-9, 0), {}}, {QPointF(0, 1.0), {}}));
        // 2e-8 is beyond the tolerance, so the distance decides and the point at 270 degrees comes
        // before the one at 180.
        QVERIFY(key({QPointF(0, 1.0), {}}, {QPointF(-1.0 - 2e-8, 0), {}}));
    }

    void layerAndOrderKeys()
    {
        KEntityList l = taggedList({point(0, 0), point(1, 0), point(2, 0), point(3, 0)});
        const int layers[] = {2, 1, 2, 1};
        for (int i = 0; i < 4; ++i)
            l.at(i)->setLayer(layers[i], false);
        // The sort has to be stable: within a layer the entities keep their input order, so layer
        // 1 gives 1, 3 and layer 2 gives 0, 2.
        std::stable_sort(l.begin(), l.end(), compareLayerIndex());
        QCOMPARE(ids(l), QList<int>({1, 3, 0, 2}));
        l.at(0)->order = 5;
        l.at(1)->order = -3;
        QVERIFY(compareOrderNumber()(l.at(1), l.at(0)));
        QVERIFY(!compareOrderNumber()(l.at(0), l.at(1)));
    }

    // A positive distance moves the line to the side reached by turning its direction from +x
    // towards +y: (10, 0) moves to larger y, (0, 10) to smaller x. A line of zero length has no
    // such side and a NaN distance gives no position, so both leave the line as it was.
    void shiftLine_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<double>("d");
        QTest::addColumn<QLineF>("expected");
        QTest::newRow("along x") << QLineF(0, 0, 10, 0) << 0.01 << QLineF(0, 0.01, 10, 0.01);
        QTest::newRow("along y") << QLineF(0, 0, 0, 10) << 0.01 << QLineF(-0.01, 0, -0.01, 10);
        QTest::newRow("backwards") << QLineF(0, 0, 10, 0) << -2.0 << QLineF(0, -2, 10, -2);
        QTest::newRow("length zero stays") << QLineF(3, 3, 3, 3) << 1.0 << QLineF(3, 3, 3, 3);
        QTest::newRow("NaN distance stays") << QLineF(0, 0, 10, 0) << kNaN << QLineF(0, 0, 10, 0);
    }

    void shiftLine()
    {
        QFETCH(QLineF, line);
        QFETCH(double, d);
        QFETCH(QLineF, expected);
        // The functor works on the line it was built with, so the result is read from line itself,
        // and that line has to outlive the functor.
        shiftLineSideways shift(line);
        shift(d);
        QVERIFY2(QLineF(line.p1(), expected.p1()).length() < 1e-12 && QLineF(line.p2(), expected.p2()).length() < 1e-12,
                 qPrintable(QString("(%1,%2)-(%3,%4)").arg(line.x1()).arg(line.y1()).arg(line.x2()).arg(line.y2())));
    }

    // The four edges give five points, because the start is repeated at the end. Edges flagged as
    // leads add nothing, whether straight or an arc, so a path with leads gives the same polygon
    // as without, and a path of leads only gives no points.
    void polygonPoints()
    {
        const QList<QPointF> square = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)};
        KCutPath path;
        for (int i = 0; i < 4; ++i)
            path.append(KEdge::makeLine(square.at(i), square.at(i + 1)));
        QCOMPARE(contourPolygonPoints(path, 0.1), square);
        KCutPath withLeads = path;
        KEdge in = KEdge::makeLine(QPointF(-5, -5), QPointF(0, 0));
        in.setFlag(KEdge::Lead);
        KEdge out = KEdge::makeArc(QPointF(0, -2), 2.0, M_PI / 2, -M_PI / 2);
        out.setFlag(KEdge::Lead);
        withLeads.prepend(in);
        withLeads.append(out);
        QCOMPARE(contourPolygonPoints(withLeads, 0.1), square);
        const QList<QPointF> circle = contourPolygonPoints(KCutPath{KEdge::makeArc(QPointF(0, 0), 10.0, 0.0, 2 * M_PI)}, 0.1);
        // 89 points are 88 chords with the start repeated at the end, as the next check confirms
        // to within 1e-9.
        QCOMPARE(circle.size(), 89);
        QVERIFY(QLineF(circle.first(), circle.last()).length() < 1e-9);
        QVERIFY(contourPolygonPoints(KCutPath(), 0.1).isEmpty());
        QVERIFY(contourPolygonPoints(KCutPath{in}, 0.1).isEmpty());
    }

    // ---- chaining ----

    void chaining_data()
    {
        // Each row gives the list and the head's start, then what is expected: the ids in cutting
        // order, the ids that came back as reversed copies, and the head's position afterwards.
        QTest::addColumn<KEntityList>("list");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<bool>("noReverse");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QList<int>>("reversedIds");
        QTest::addColumn<QPointF>("exit");
        // The head is 2 away from the line's end and 12 from its start, so the line is entered at
        // (10, 0) and left at (0, 0).
        QTest::newRow("open line entered at its nearer end")
            << taggedList({line(0, 0, 10, 0)}) << QPointF(12, 0) << false << QList<int>{0} << QList<int>{0} << QPointF(0, 0);
        QTest::newRow("noReverse keeps the direction")
            << taggedList({line(0, 0, 10, 0)}) << QPointF(12, 0) << true << QList<int>{0} << QList<int>{} << QPointF(10, 0);
        // The square starts at (0, 0); its corner (10, 10) is nearer but is
        // no entry point.
        QTest::newRow("closed contour entered at its start")
            << taggedList({rect(0, 0, 10, 10), point(30, 30)}) << QPointF(12, 12) << false << QList<int>{0, 1}
            << QList<int>{} << QPointF(30, 30);
        // Both points are 1 away. By QLineF's angle (1, 0) lies at 0 degrees and (0, 1) at 270, so
        // id 1 is taken first.
        QTest::newRow("equal distances: smaller angle first")
            << taggedList({point(0, 1), point(1, 0)}) << QPointF(0, 0) << false << QList<int>{1, 0} << QList<int>{}
            << QPointF(0, 1);
        QTest::newRow("angle 90 before 270")
            << taggedList({point(0, 1), point(0, -1)}) << QPointF(0, 0) << false << QList<int>{1, 0} << QList<int>{}
            << QPointF(0, 1);
        QTest::newRow("distances 5e-9 apart fall to the angle")
            << taggedList({point(0, 1), point(1 + 5e-9, 0)}) << QPointF(0, 0) << false << QList<int>{1, 0}
            << QList<int>{} << QPointF(0, 1);
        QTest::newRow("far start takes the lowest left first")
            << taggedList({point(100, 100), point(0, 0), point(50, 0)}) << cutOrderFarStart() << false
            << QList<int>{1, 2, 0} << QList<int>{} << QPointF(100, 100);
        QTest::newRow("a start that is not finite")
            << taggedList({point(5, 0), point(1, 0)}) << QPointF(kNaN, 0) << false << QList<int>{1, 0} << QList<int>{}
            << QPointF(5, 0);
        QTest::newRow("empty") << KEntityList() << QPointF(7, 8) << false << QList<int>{} << QList<int>{} << QPointF(7, 8);
        // The null has no position, so it does not move the head: the exit is still that of the
        // point. The expected -2 is what tid() gives for a null handle.
        QTest::newRow("null handles go last")
            << KEntityList{KEntityHandle(), tagged(point(1, 1), 1)} << QPointF(0, 0) << false << QList<int>{1, -2}
            << QList<int>{} << QPointF(1, 1);
    }

    void chaining()
    {
        QFETCH(KEntityList, list);
        QFETCH(QPointF, from);
        QFETCH(bool, noReverse);
        QFETCH(QList<int>, reversedIds);
        // The copy keeps the original handles for comparison. A reversed entity is a new handle
        // that is not in this list, yet its id still tells which input it came from.
        const KEntityList before = list;
        QPointF current = from;
        chainNearest(list, 0, list.size(), current, noReverse);
        QTEST(ids(list), "order");
        QTEST(current, "exit");
        QList<int> reversed;
        for (const KEntityHandle &e : list)
            if (e && !before.contains(e))
                reversed << tid(e);
        QCOMPARE(reversed, reversedIds);
    }

    // The range is half open: positions 1 to 3 are chained from (0, 0) by x 1, 2, 3, while the
    // points at positions 0 and 4 stay, although the chain would otherwise be free to take them.
    void chainingOnlyTouchesItsRange()
    {
        KEntityList list = taggedList({point(9, 9), point(3, 0), point(1, 0), point(2, 0), point(-9, -9)});
        QPointF c(0, 0);
        chainNearest(list, 1, 4, c, false);
        QCOMPARE(ids(list), QList<int>({0, 2, 3, 1, 4}));
        QCOMPARE(c, QPointF(3, 0));
        // Out-of-range positions are clamped, reversed ranges do nothing.
        chainNearest(list, 3, 1, c, false);
        chainNearest(list, -5, 99, c, false);
        QCOMPARE(list.size(), 5);
    }

    // An open group is never reversed by the chaining: it is entered at its
    // start, and the head leaves it at its end.
    void groupEnteredAtItsStart()
    {
        // Builds a new group on each call, so the parts of the test do not share an entity.
        const auto group = [] {
            return makeEntity<KEntityGroup>(KEntityList{line(0, 0, 5, 0), line(5, 0, 10, 0)}, KEntityList());
        };
        KEntityList list = taggedList({group(), point(11, 0)});
        // The head is 0.2 from the group's end, 0.8 from the point and 10.2 from the group's
        // start. If the end were an entry the group would come first; since only the start counts,
        // the point does.
        QPointF c(10.2, 0);
        chainNearestWithIndex(list, 0, list.size(), c, false);
        QCOMPARE(ids(list), QList<int>({1, 0}));
        QCOMPARE(list.at(1)->startPoint(), QPointF(0, 0));
        QCOMPARE(c, QPointF(10, 0));
        // So is the nearest order's, and so is every sweep's.
        KEntityList plain = taggedList({group(), point(11, 0)});
        QPointF p(10.2, 0);
        chainNearest(plain, 0, plain.size(), p, false);
        QCOMPARE(ids(plain), QList<int>({1, 0}));
        QCOMPARE(p, QPointF(10, 0));
        for (int type = 0; type <= 9; ++type) {
            KEntityList l = taggedList({group(), point(10.5, 30)});
            // The handle is kept before sorting, because a reversed copy would be a different one
            // and contains() would fail.
            const KEntityHandle g = l.at(0);
            orderBySortType(l, type);
            QVERIFY(l.contains(g));
        }
    }

    // ---- containment ----

    void innerFirstNumbers()
    {
        // The small rectangle 1 lies in 0 and the circle 3 in 2, so each moves directly before its
        // contour. The outer ones and the line, which is in no contour, keep their input order.
        // Afterwards each entity's order field holds its new position, 0 to 4.
        KEntityList list = taggedList({rect(0, 0, 100, 100), rect(10, 10, 20, 20), rect(200, 0, 50, 50),
                                       circle(225, 25, 5), line(300, 0, 310, 0)});
        orderInnerFirst(list);
        QCOMPARE(ids(list), QList<int>({1, 0, 3, 2, 4}));
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list.at(i)->order, i);
        // Three nested contours: innermost first.
        KEntityList nested = taggedList({rect(0, 0, 100, 100), rect(10, 10, 80, 80), rect(20, 20, 60, 60)});
        orderInnerFirst(nested);
        QCOMPARE(ids(nested), QList<int>({2, 1, 0}));
    }

    // A hole inside two overlapping plates comes before both.
    void innerFirstOverlappingPlates()
    {
        // The plates cover x 0 to 100 and 50 to 150, and the hole x 60 to 70, so it lies in both.
        // The order of the two plates is left open.
        KEntityList list = taggedList({rect(0, 0, 100, 100), rect(50, 0, 100, 100), rect(60, 40, 10, 10)});
        orderInnerFirst(list);
        QVERIFY(ids(list).indexOf(2) < ids(list).indexOf(0));
        QVERIFY(ids(list).indexOf(2) < ids(list).indexOf(1));
    }

    // ---- list orders ----

    void plateWithHole_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 0; type <= 9; ++type)
            QTest::newRow(qPrintable(QString("type %1").arg(type))) << type;
    }

    // The rule also holds where the key alone would say otherwise: type 5 cuts big to small, yet
    // the hole has to come before its larger plate. The size is checked as well because indexOf
    // gives -1 for a missing id, which would pass as being first.
    void plateWithHole()
    {
        QFETCH(int, type);
        KEntityList list = taggedList({rect(0, 0, 100, 60), circle(50, 30, 10), rect(150, 0, 40, 40)});
        orderBySortType(list, type);
        QVERIFY2(ids(list).indexOf(1) < ids(list).indexOf(0), qPrintable(describe(ids(list))));
        QCOMPARE(list.size(), 3);
    }

    void sizeOrders()
    {
        // Three sizes wherever they stand: by size.
        KEntityList l = taggedList({rect(500, 500, 30, 30), rect(0, 0, 10, 10), rect(900, 0, 20, 20)});
        orderSmallToBig(l, 0, false);
        QCOMPARE(ids(l), QList<int>({1, 2, 0}));
        orderBigToSmall(l, 0, false);
        QCOMPARE(ids(l), QList<int>({0, 2, 1}));
        // Equal parts, the smallest of the drawing, chained from the far start.
        KEntityList eq = taggedList({rect(100, 0, 5, 5), rect(0, 50, 5, 5), rect(0, 0, 5, 5), rect(300, 300, 50, 50)});
        orderSmallToBig(eq, 0, false);
        QCOMPARE(ids(eq), QList<int>({2, 1, 0, 3}));
        // Sizes less than 1e-8 apart sort as equal but are separate runs:
        // each is chained on its own, the run of the lower centre first.
        KEntityList close = taggedList({rect(0, 100, 10, 10), rect(50, 0, 10, 10 + 5e-9), rect(0, 0, 10, 10)});
        orderSmallToBig(close, 0, false);
        QCOMPARE(ids(close), QList<int>({2, 1, 0}));
    }

    void nearestByLayer()
    {
        SettingsGuard guard;
        KUserSetting::instance()->setSortByLayer(true);
        KEntityList l = taggedList({point(0, 0), point(1, 0), point(2, 0), point(3, 0), rect(100, 0, 50, 50), point(120, 20)});
        const int layers[] = {2, 1, 2, 1, 1, 2};
        for (int i = 0; i < l.size(); ++i)
            l.at(i)->setLayer(layers[i], false);
        // The closing 0, 2 shows that layer 2 is not chained on from where layer 1 ends: from the
        // plate's start at (100, 0), the point 2 would be 98 away and the point 0 would be 100.
        orderNearest(l, 0, false);
        // Layer 1 (1, 3, the plate 4) before layer 2, except that the point
        // inside the plate moves to just before it.
        QCOMPARE(ids(l), QList<int>({1, 3, 5, 4, 0, 2}));
    }

    // For orderRange the type 9 and unknown types leave both the entities and the head alone,
    // whereas orderBySortType takes 9 as the grid order. With type 0 the points run by x 1, 2, 3
    // and the head ends at the last one.
    void rangeTypes()
    {
        KEntityList l = taggedList({point(3, 0), point(1, 0), point(2, 0)});
        for (int type : {9, -1, 100}) {
            QPointF c(0, 0);
            orderRange(l, 0, l.size(), c, type, false);
            QCOMPARE(ids(l), QList<int>({0, 1, 2}));
            QCOMPARE(c, QPointF(0, 0));
        }
        QPointF c(0, 0);
        orderRange(l, 0, l.size(), c, 0, false);
        QCOMPARE(ids(l), QList<int>({1, 2, 0}));
        QCOMPARE(c, QPointF(3, 0));
    }

    void sortTypesBigToSmallAndGrid()
    {
        KEntityList l = taggedList({rect(0, 0, 10, 10), rect(50, 0, 30, 30), rect(100, 0, 20, 20)});
        orderBySortType(l, 5);
        QCOMPARE(ids(l), QList<int>({1, 2, 0}));
        KEntityList g = taggedList({rect(40, 0, 10, 10), rect(0, 20, 10, 10), rect(20, 0, 10, 10), rect(0, 0, 10, 10),
                                    rect(20, 20, 10, 10), rect(40, 20, 10, 10)});
        // Copied before the first call, so both orders start from the same unsorted list.
        KEntityList g2 = g;
        orderBySortType(g, 9);
        orderByGrid(g2, 0, false);
        QCOMPARE(ids(g), ids(g2));
        // The path goes up the column at x 0 (3, 1), down the one at 20 (4, 2) and up the one at
        // 40 (0, 5).
        QCOMPARE(ids(g), QList<int>({3, 1, 4, 2, 0, 5}));
    }

    // Directions close to horizontal are refused from either side, as are lines without a
    // direction. The angles are QLineF's with y pointing down: (100, -5) is atan(5 / 100), about
    // 2.9 degrees, and (-100, 8) lies about 4.6 degrees past 180.
    void anyAngleRefusals_data()
    {
        QTest::addColumn<QLineF>("direction");
        QTest::newRow("horizontal") << QLineF(0, 0, 100, 0);
        QTest::newRow("horizontal backwards") << QLineF(0, 0, -100, 0);
        QTest::newRow("2.9 degrees") << QLineF(0, 0, 100, -5);
        QTest::newRow("357.1 degrees") << QLineF(0, 0, 100, 5);
        QTest::newRow("185 degrees") << QLineF(0, 0, -100, 8);
        QTest::newRow("one point") << QLineF(4, 4, 4, 4);
        QTest::newRow("not finite") << QLineF(0, 0, kNaN, 100);
    }

    void anyAngleRefusals()
    {
        QFETCH(QLineF, direction);
        KEntityList l = taggedList({point(30, 0), rect(0, 0, 10, 10), line(10, 50, 0, 40)});
        const KEntityList before = l;
        orderAnyAngle(l, direction, false);
        // Compares handles, so a refusal may neither move an entity nor swap the open line for a
        // reversed copy.
        QCOMPARE(l, before);
    }

    void anyAngleSweeps()
    {
        KEntityList l = taggedList({rect(0, 0, 10, 10), rect(100, 0, 10, 10), rect(50, 0, 10, 10)});
        // Drawn upwards: the line stands upright at the right edge and moves left.
        KEntityList up = l;
        orderAnyAngle(up, QLineF(0, 0, 0, 100), false);
        QCOMPARE(ids(up), QList<int>({1, 2, 0}));
        // Drawn downwards: from the left edge to the right.
        KEntityList down = l;
        orderAnyAngle(down, QLineF(0, 100, 0, 0), false);
        QCOMPARE(ids(down), QList<int>({0, 2, 1}));
        // An entity whose extents are no numbers does not spoil the sweep
        // of the others; it comes last.
        KEntityList broken = l;
        const KEntityHandle odd = tagged(point(0, 0), 9);
        odd->minX = kNaN;
        // The odd entity goes in second place, so its last place in the result cannot come from
        // keeping the input order.
        broken.insert(1, odd);
        orderAnyAngle(broken, QLineF(0, 0, 0, 100), false);
        QCOMPARE(ids(broken), QList<int>({1, 2, 0, 9}));
        // A tall, narrow drawing swept at 45 degrees: the sweep stops after
        // twice the width, and what it left behind is still cut.
        KEntityList tall;
        // The parts reach up to y 1170 but are only 10 wide, so twice the width is just 20 and
        // most of the column is out of the sweep's reach.
        for (int i = 0; i < 30; ++i)
            tall.append(rect(0, i * 40.0, 10, 10));
        taggedList(tall);
        const KEntityList before = tall;
        orderAnyAngle(tall, QLineF(0, 0, 100, 100), false);
        verifyPermutation(before, tall, false, "tall");
    }

    // ---- sweeps ----

    void stripsAlternate_data()
    {
        QTest::addColumn<bool>("unidirectional");
        QTest::addColumn<QList<int>>("order");
        // Columns at x 0, 20, 40; rows at y 0 (ids 0, 2, 4) and y 20 (1, 3, 5).
        QTest::newRow("alternating") << false << QList<int>({0, 1, 3, 2, 4, 5});
        QTest::newRow("unidirectional") << true << QList<int>({0, 1, 2, 3, 4, 5});
    }

    void stripsAlternate()
    {
        SettingsGuard guard;
        QFETCH(bool, unidirectional);
        KUserSetting::instance()->setEnableUnidirectionalOptimization(unidirectional);
        KEntityList l;
        for (int col = 0; col < 3; ++col)
            l << rect(col * 20.0, 0, 10, 10) << rect(col * 20.0, 20, 10, 10);
        taggedList(l);
        // The ids are given before the list is reversed, so the input arrives as 5 to 0 and
        // neither expected order can come from leaving the list alone.
        std::reverse(l.begin(), l.end());
        orderLeftToRight(l, 0, false);
        QTEST(ids(l), "order");
    }

    void stripDirections_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("order");
        // 0 at the left bottom, 1 in the middle, 2 at the right top, along a diagonal.
        QTest::newRow("left to right") << 0 << QList<int>({0, 1, 2});
        QTest::newRow("right to left") << 1 << QList<int>({2, 1, 0});
        QTest::newRow("top to bottom") << 3 << QList<int>({2, 1, 0});
        QTest::newRow("bottom to top") << 4 << QList<int>({0, 1, 2});
        // The middle of the drawing is (50, 50), where id 1 sits. Ids 0 and 2 are equally far from
        // it, and 0 comes before 2 in both directions.
        QTest::newRow("inside out") << 6 << QList<int>({1, 0, 2});
        QTest::newRow("outside in") << 7 << QList<int>({0, 2, 1});
    }

    void stripDirections()
    {
        QFETCH(int, type);
        KEntityList l = taggedList({rect(0, 0, 10, 10), rect(45, 45, 10, 10), rect(90, 90, 10, 10)});
        std::reverse(l.begin(), l.end());
        orderBySortType(l, type);
        QTEST(ids(l), "order");
    }

    void sweepsPlaceInnerEntities_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {0, 1, 3, 4, 6, 7, 9})
            QTest::newRow(qPrintable(QString("type %1").arg(type))) << type;
    }

    void sweepsPlaceInnerEntities()
    {
        QFETCH(int, type);
        // Three nested closed contours: innermost first, directly before
        // the contour around it.
        KEntityList nested = taggedList({rect(0, 0, 100, 100), rect(10, 10, 80, 80), rect(20, 20, 60, 60)});
        orderBySortType(nested, type);
        QCOMPARE(ids(nested), QList<int>({2, 1, 0}));
        // A part whose box lies in the circle's box but which starts outside
        // the circle is no inner part; a line starting on the plate's edge is.
        KEntityList l = taggedList({circle(50, 50, 50), rect(1, 1, 3, 3), rect(200, 0, 100, 100), line(200, 50, 210, 50)});
        // The rectangle starts at (1, 1), about 69.3 from the circle's centre and so beyond its
        // radius of 50. Its place is left open; only the line has to stand directly before its
        // plate.
        orderBySortType(l, type);
        const QList<int> got = ids(l);
        QVERIFY2(got.indexOf(3) == got.indexOf(2) - 1, qPrintable(describe(got)));
        QCOMPARE(got.size(), 4);
    }

    void sweepOutsideTheBand()
    {
        // Extents of zero size lie outside the sweep rectangle's band; the
        // sweeps still end, with every entity placed.
        for (int type = 0; type <= 9; ++type) {
            KEntityList l = taggedList({rect(0, 0, 10, 10), rect(30, 0, 10, 10), point(0, 0), point(0, 0)});
            // The two points get zero-size boxes at (50, 400) and (-300, 5), while the rectangles
            // cover x 0 to 40 and y 0 to 10.
            l.at(2)->minX = l.at(2)->maxX = 50.0;
            l.at(2)->minY = l.at(2)->maxY = 400.0;
            l.at(3)->minX = l.at(3)->maxX = -300.0;
            l.at(3)->minY = l.at(3)->maxY = 5.0;
            const KEntityList before = l;
            orderBySortType(l, type);
            verifyPermutation(before, l, false, QString("type %1").arg(type));
        }
    }

    // A list of one still goes through the choice of direction. The line's end (0, 0) becomes its
    // start when reversing is allowed, and that makes a new handle; with noReverse the original
    // handle has to come back. Hence the comparison has to equal noReverse.
    void singleEntitySweep()
    {
        for (bool noReverse : {false, true}) {
            KEntityList l = taggedList({line(10, 10, 0, 0)});
            const KEntityList before = l;
            orderLeftToRight(l, 0, noReverse);
            QCOMPARE(l.size(), 1);
            QCOMPARE(l.at(0) == before.at(0), noReverse);
            QCOMPARE(l.at(0)->startPoint(), noReverse ? QPointF(10, 10) : QPointF(0, 0));
        }
    }

    void gridShortColumn()
    {
        // Columns of two, one and two parts: the short column is taken
        // together with the next one.
        KEntityList l = taggedList({rect(0, 0, 10, 10), rect(0, 20, 10, 10), rect(20, 0, 10, 10), rect(40, 0, 10, 10),
                                    rect(40, 20, 10, 10)});
        std::reverse(l.begin(), l.end());
        orderByGrid(l, 0, false);
        QCOMPARE(ids(l), QList<int>({0, 1, 2, 3, 4}));
    }

    // The sweeps do not walk a wide empty drawing step by step.
    void sweepsWideDrawing()
    {
        for (int type = 0; type <= 9; ++type) {
            // The drawing is about 2e9 wide and its rectangles 10, so moving on by a part's width
            // at a time would take some 2e8 steps. The test is only practical if the sweeps jump
            // over empty space.
            KEntityList l = taggedList({rect(-1e9, 0, 10, 10), rect(1e9, 5e8, 10, 10), point(0, -1e9)});
            const KEntityList before = l;
            orderBySortType(l, type);
            verifyPermutation(before, l, false, QString("type %1").arg(type));
        }
        KEntityList l = taggedList({rect(-1e9, 0, 10, 10), rect(1e9, 0, 10, 10)});
        orderAnyAngle(l, QLineF(0, 0, 1, 1), false);
        QCOMPARE(l.size(), 2);
    }

    // ---- properties on random drawings ----

    void everyOrderGivesBackItsInput_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<bool>("noReverse");
        QTest::addColumn<bool>("byLayer");
        // The seed also picks the settings: multiples of 3 forbid reversing and even seeds sort by
        // layer. In the test, odd seeds add the hostile entities, and seeds 1, 5 and 9 sweep in
        // one direction only.
        for (int seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed << (seed % 3 == 0) << (seed % 2 == 0);
    }

    void everyOrderGivesBackItsInput()
    {
        SettingsGuard guard;
        QFETCH(int, seed);
        QFETCH(bool, noReverse);
        QFETCH(bool, byLayer);
        KUserSetting::instance()->setSortByLayer(byLayer);
        // Set to the same value as the flag passed below, because the sortType entries get no flag
        // and would otherwise be checked against the wrong rule.
        KUserSetting::instance()->setSortNoReverse(noReverse);
        KUserSetting::instance()->setEnableUnidirectionalOptimization(seed % 4 == 1);
        QRandomGenerator rng{quint32(seed)};
        const Drawing d = randomDrawing(rng, 4 + seed * 3, seed % 2 == 1);
        for (const auto &order : everyOrder()) {
            // Only the list is copied; the entities are shared between the orders. What one order
            // writes into them, as orderInnerFirst does with the order field, is still there when
            // the next one runs.
            KEntityList list = d.list;
            order.second(list, noReverse);
            verifyPermutation(d.list, list, noReverse, order.first);
        }
    }

    void holesBeforePlates_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 8; ++seed)
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }

    // Checks the recorded pairs by position. It needs drawings without the hostile part, since an
    // entity given twice would have two positions and indexOf finds only the first.
    void holesBeforePlates()
    {
        SettingsGuard guard;
        QFETCH(int, seed);
        KUserSetting::instance()->setSortByLayer(seed % 2 == 0);
        QRandomGenerator rng{quint32(seed) * 7919u};
        const Drawing d = randomDrawing(rng, 9 + seed * 2, false);
        // Only orders that must respect containment are named. The names have to match those in
        // everyOrder(): an order not found in this list is skipped without a message.
        const QStringList innerFirstOrders = {"nearest", "bigToSmall", "leftToRight", "rightToLeft", "topToBottom",
                                              "bottomToTop", "inToOut", "outToIn", "grid", "anyAngle up",
                                              "anyAngle 45", "anyAngle 135", "anyAngle 300", "innerFirst"};
        for (const auto &order : everyOrder()) {
            if (!innerFirstOrders.contains(order.first))
                continue;
            KEntityList list = d.list;
            order.second(list, false);
            const QList<int> got = ids(list);
            for (const auto &pair : d.inside)
                QVERIFY2(got.indexOf(pair.first) < got.indexOf(pair.second),
                         qPrintable(QString("%1: %2 cut after the contour %3 around it")
                                        .arg(order.first)
                                        .arg(pair.first)
                                        .arg(pair.second)));
        }
    }
};

// Runs the tests with a core application, without a GUI. The class with Q_OBJECT is defined in
// this source file, so its moc output has to be included at the end.
QTEST_GUILESS_MAIN(TestCutOrder)
#include "test_cutorder.moc"

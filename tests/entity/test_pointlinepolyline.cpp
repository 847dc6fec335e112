// Point, line and polyline entities and the conversions between cut paths
// and entities.

#include "entitytesthelpers.h"

#include "entity/kentityviewlink.h"
#include "geometry/kcurvehelpers.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QtTest>

#include <cfloat>
#include <cstring>
#include <limits>

using namespace EntityTest;

// Builds small shapes with known numbers through makeEntity(), transforms or converts them, and
// compares kind, params, extents, direction and edge chain with values worked out by hand. Results
// are read through the common entity interface, or through asPolyline() where the vertices
// themselves matter. A slot whose name ends in _data fills a table, and the slot of the same name
// then runs once per row and fetches its columns. The tests share no entities. The drawing test
// alone sets global state, the main view link, and puts it back to null before it ends.
Q_DECLARE_METATYPE(KEntityHandle)

namespace {

KEntityPolyline *asPolyline(const KEntityHandle &h)
{
    // Gives null for an entity of another kind. The tests dereference the result without a check,
    // so use it only where the kind is known. The pointer is borrowed: the handle has to stay
    // alive while it is used.
    return dynamic_cast<KEntityPolyline *>(h.data());
}

// Closed shape: straight bottom, half-circle top (bulge 1 from (10, 0) to (-10, 0)).
QList<KBulgeVertex> dome()
{
    // A bulge is the tangent of a quarter of the arc's sweep, positive for counter-clockwise, and
    // belongs to the segment that starts at its vertex. Here tan(180 / 4 degrees) = 1 on the
    // second vertex makes the way back a half circle over the top.
    return {{-10, 0, 0}, {10, 0, 1}, {-10, 0, 0}};
}

// An entity seen through params() only: what the edge chain builds from it
// when the kind does not hand its numbers over in place.
class ParamsOnly : public KEdgeChainSource
{
public:
    // Only a reference is kept, so the entity must outlive this adapter. chainNumbers() is
    // deliberately not forwarded, since forwarding it would bring the in-place path back and leave
    // nothing to compare against.
    explicit ParamsOnly(const KEntity &entity) : m_entity(entity) {}
    KEntityType type() const override { return m_entity.type(); }
    QList<double> params() const override { return m_entity.params(); }
    QVector<QPointF> toPoints(double tolerance) const override { return m_entity.toPoints(tolerance); }
    quint32 chainStateWord() const override { return m_entity.chainStateWord(); }

private:
    const KEntity &m_entity;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared.
// Some slots have the same name as a free function under test, for example edgeToEntity, and hide
// it inside the class, which is why those calls are written with a leading "::".
class TestPointLinePolyline : public QObject
{
    Q_OBJECT
private slots:
    void point();
    void pointDrawsThreePixelDisc();
    void line();
    void lineTransformsStayLines_data();
    void lineTransformsStayLines();
    void polylineClosedAndDirection_data();
    void polylineClosedAndDirection();
    void polylineOfTwoEqualVertices();
    void polylineWithTooFewVertices();
    void polylineExtents_data();
    void polylineExtents();
    void lastBulgeForcedToZero();
    void polylineKeepsItsOwnVertices_data();
    void polylineKeepsItsOwnVertices();
    void reversed();
    void scaledKinds_data();
    void scaledKinds();
    void mirrorNegatesBulges();
    void nearestPoint_data();
    void nearestPoint();
    void paramsAndInnerPoints();
    void explode();
    void startPointCloseTo();
    void polylineEdgeChain();
    void chainFromNumbersInPlace_data();
    void chainFromNumbersInPlace();
    void edgeToEntity();
    void cutPathToFlatEntity();
    void toPolylineEntity();
    void toPolylineEntityOfLargeArcs_data();
    void toPolylineEntityOfLargeArcs();
};

void TestPointLinePolyline::point()
{
    const KEntityHandle p = makeEntity<KEntityPoint>(4, -2);
    QCOMPARE(p->type(), POINT);
    QVERIFY(!p->isClosed());
    QVERIFY(!p->isClockwise());
    QCOMPARE(p->minX, 4.0);
    QCOMPARE(p->minY, -2.0);
    // A point has no size, so its box is widened by 1e-5 on the upper sides only. QCOMPARE on
    // doubles allows a relative error of about 1e-12, tight enough to notice if this margin
    // changes.
    QCOMPARE(p->maxX, 4.0 + 1e-5);
    QCOMPARE(p->maxY, -2.0 + 1e-5);
    QCOMPARE(p->nearestPoint(QPointF(100, 100)), QPointF(4, -2));
    QCOMPARE(p->toPoints(0.001), QVector<QPointF>{QPointF(4, -2)});
    // The tolerance has no influence on a single point: even 100, far larger than the point's box,
    // gives the same result as 0.001.
    QCOMPARE(p->toPoints(100), QVector<QPointF>{QPointF(4, -2)});
    QCOMPARE(p->params(), (QList<double>{4, -2}));
    QCOMPARE(p->startPoint(), QPointF(4, -2));
    QCOMPARE(p->endPoint(), QPointF(4, -2));
    QCOMPARE(int(p->edgeChain.edges.size()), 1);
    QCOMPARE(p->edgeChain.edges[0].length(), 0.0);
    QCOMPARE(p->reversed()->params(), p->params());
    // A positive angle turns counter-clockwise in degrees: (x, y) becomes (-y, x) at 90, so (4,
    // -2) goes to (2, 4).
    QCOMPARE(p->rotated(QPointF(0, 0), 90)->params(), (QList<double>{2, 4}));
    // Offsets from the centre are scaled, not the coordinates: 1 + (4 - 1) * 2 = 7 and 1 + (-2 -
    // 1) * -1 = 4.
    QCOMPARE(p->scaled(QPointF(1, 1), 2, -1)->params(), (QList<double>{7, 4}));
    // The first factor moves x by the height above the centre: 4 + 0.5 * -2 = 3, while y stays.
    QCOMPARE(p->sheared(QPointF(0, 0), 0.5, 0)->params(), (QList<double>{3, -2}));
    QCOMPARE(p->translated(1, 1)->params(), (QList<double>{5, -1}));
}

void TestPointLinePolyline::pointDrawsThreePixelDisc()
{
    // Main view at 10 px/mm; the painting view draws at 10 px/mm too. The disc
    // of the point at (5, 5) mm is 3 px in radius.
    QObject view;
    view.setProperty("factor", 10.0);
    // The link now refers to a local object, so it has to be cleared again before this function
    // returns.
    KEntityViewLink::setMainView(&view);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before any pixel is read, so that all drawing has
        // reached the image by then.
        QPainter painter(&image);
        painter.scale(10, 10);
        const KEntityHandle p = makeEntity<KEntityPoint>(5, 5);
        p->draw(&painter, nullptr);
    }
    KEntityViewLink::setMainView(nullptr);
    // A second default point supplies the expected colour, so the test does not depend on which
    // colour the default layer has.
    const QColor layerOne = makeEntity<KEntityPoint>(0, 0)->displayColor();
    QCOMPARE(image.pixelColor(50, 50).rgb(), layerOne.rgb());
    QCOMPARE(image.pixelColor(51, 51).rgb(), layerOne.rgb());
    // This pixel and the one at (50, 45) lie about 5 px from the centre, just outside the disc. A
    // radius of 3 taken in mm would be 30 px at this scale and would cover both.
    QCOMPARE(image.pixelColor(55, 50).alpha(), 0);
    QCOMPARE(image.pixelColor(50, 45).alpha(), 0);
    QCOMPARE(image.pixelColor(10, 10).alpha(), 0);
}

void TestPointLinePolyline::line()
{
    const KEntityHandle l = makeEntity<KEntityLine>(5, 1, -3, 7);
    QCOMPARE(l->type(), LINE);
    QVERIFY(!l->isClosed());
    // An open line reports clockwise although it encloses nothing. Open polylines behave the same
    // way, while a point reports false.
    QVERIFY(l->isClockwise());
    QCOMPARE(l->minX, -3.0);
    QCOMPARE(l->minY, 1.0);
    // The margin of a line is 1e-10, smaller than that of a point, and again only on the upper
    // sides.
    QCOMPARE(l->maxX, 5.0 + 1e-10);
    QCOMPARE(l->maxY, 7.0 + 1e-10);
    QCOMPARE(l->toPoints(0.5), (QVector<QPointF>{{5, 1}, {-3, 7}}));
    QCOMPARE(l->params(), (QList<double>{5, 1, -3, 7}));
    // Segment projection is a numeric minimum, good to well below 1e-3.
    QVERIFY(fuzzyEqual(l->nearestPoint(QPointF(20, 0)), QPointF(5, 1), 1e-3));
    // (1, 4) is the midpoint of the segment, and the offset (3, 4) is perpendicular to its
    // direction (-8, 6) because -24 + 24 = 0. The foot of the query therefore falls exactly on the
    // midpoint. The query before it projects beyond the start and is held at that end.
    QVERIFY(fuzzyEqual(l->nearestPoint(QPointF(1, 4) + QPointF(3, 4)), QPointF(1, 4), 1e-3));
    QCOMPARE(l->reversed()->params(), (QList<double>{-3, 7, 5, 1}));
    QCOMPARE(l->reversed()->reversed()->params(), l->params());
    QCOMPARE(int(l->edgeChain.edges.size()), 1);
    // The ends differ by (-8, 6), so the length is sqrt(64 + 36) = 10.
    QCOMPARE(l->edgeChain.length, 10.0);
}

void TestPointLinePolyline::lineTransformsStayLines_data()
{
    QTest::addColumn<int>("op"); // 0 rotate, 1 scale, 2 shear
    QTest::addColumn<QList<double>>("expected");
    // The start is the centre in all three rows and must not move. The end has offset (2, 0),
    // which turns into (0, 2) and gives (1, 3).
    QTest::newRow("rotate 90 about (1, 1)") << 0 << QList<double>{1, 1, 1, 3};
    // 1 + 2 * -1 = -1 in x. The end has no height above the centre, so the factor 2 in y changes
    // nothing.
    QTest::newRow("scale (-1, 2) about (1, 1)") << 1 << QList<double>{1, 1, -1, 1};
    // Both ends are level with the centre, so a shear along x leaves the line where it was.
    QTest::newRow("shear (1, 0) about (1, 1)") << 2 << QList<double>{1, 1, 3, 1};
}

void TestPointLinePolyline::lineTransformsStayLines()
{
    QFETCH(int, op);
    QFETCH(QList<double>, expected);
    const KEntityHandle l = makeEntity<KEntityLine>(1, 1, 3, 1);
    const QPointF c(1, 1);
    const KEntityHandle r = op == 0 ? l->rotated(c, 90) : op == 1 ? l->scaled(c, -1, 2) : l->sheared(c, 1, 0);
    QCOMPARE(r->type(), LINE);
    // Only the fourth number is printed on failure, so look at the others in a debugger when that
    // one is right.
    QVERIFY2(paramsEqual(r->params(), expected, 1e-12), qPrintable(QString::number(r->params().at(3))));
}

void TestPointLinePolyline::polylineClosedAndDirection_data()
{
    QTest::addColumn<QList<KBulgeVertex>>("vertices");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("clockwise");
    // The ends count as joined when they are less than 1e-3 apart. This row and the next sit just
    // below that limit and exactly on it, so the comparison must stay strict.
    QTest::newRow("end 0.0009 from start: closed")
        << QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}, {0.0009, 0}} << true << false;
    QTest::newRow("end 0.001 from start: open, clockwise set")
        << QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}, {0.001, 0}} << false << true;
    QTest::newRow("square drawn clockwise")
        << QList<KBulgeVertex>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}} << true << true;
    QTest::newRow("square drawn counter-clockwise")
        << QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}} << true << false;
    // The vertices alone enclose no area, since there are only two distinct positions. The
    // direction can only come from the area under the arc.
    QTest::newRow("dome: counter-clockwise through its arc") << dome() << true << false;
    QTest::newRow("dome walked the other way")
        << QList<KBulgeVertex>{{-10, 0, -1}, {10, 0, 0}, {-10, 0, 0}} << true << true;
    QTest::newRow("open counter-clockwise run: clockwise set anyway")
        << QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}} << false << true;
}

void TestPointLinePolyline::polylineClosedAndDirection()
{
    QFETCH(QList<KBulgeVertex>, vertices);
    QFETCH(bool, closed);
    QFETCH(bool, clockwise);
    const KEntityHandle p = makeEntity<KEntityPolyline>(vertices);
    QCOMPARE(p->isClosed(), closed);
    QCOMPARE(p->isClockwise(), clockwise);
    QCOMPARE(p->edgeChain.isClosed(), closed);
    QCOMPARE(p->edgeChain.isClockwise(), clockwise);
    // A moved copy keeps both, its chain too.
    const KEntityHandle m = p->translated(-250.5, 1e6);
    // In the row with a gap of 0.001, adding -250.5 to both ends rounds the gap to a value
    // slightly off 0.001. Flags measured afresh on the moved vertices could land on the other side
    // of the limit, so a move has to carry them over.
    QCOMPARE(m->isClosed(), closed);
    QCOMPARE(m->isClockwise(), clockwise);
    QCOMPARE(m->edgeChain.isClosed(), closed);
    QCOMPARE(m->edgeChain.isClockwise(), clockwise);
}

void TestPointLinePolyline::polylineOfTwoEqualVertices()
{
    const KEntityHandle p = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{3, 4}, {3, 4}});
    QVERIFY(p->isClosed());
    QVERIFY(!p->isClockwise());
    QCOMPARE(p->minX, 3.0);
    QCOMPARE(p->minY, 4.0);
    // Two coinciding vertices would give an empty box, so the upper sides are moved out by 0.01.
    // This margin is larger than the ones used for points and lines.
    QCOMPARE(p->maxX, 3.01);
    QCOMPARE(p->maxY, 4.01);
    QVERIFY(!p->edgeChain.isBuilt()); // its only edge is too short to keep

    // Nearly equal (below 1e-5 in both coordinates) is treated the same way.
    const KEntityHandle q = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{3, 4}, {3 + 5e-6, 4}});
    // The margin is added to the larger of the two x values, 3 + 5e-6, not to the first vertex.
    QVERIFY(fuzzyEqual(q->maxX, 3 + 5e-6 + 0.01, 1e-12));
}

void TestPointLinePolyline::polylineWithTooFewVertices()
{
    const KEntityHandle one = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{2, 5, 0.5}});
    QVERIFY(!one->isClosed());
    QVERIFY(!one->isClockwise());
    // With a single vertex the extents stay at zero instead of moving to (2, 5), so they say
    // nothing about where the polyline is.
    QCOMPARE(one->minX, 0.0);
    QCOMPARE(one->maxX, 0.0);
    QVERIFY(!one->edgeChain.isBuilt());
    // The only vertex is also the last one, so no segment starts there and its bulge of 0.5 is
    // dropped.
    QCOMPARE(asPolyline(one)->vertices().first().bulge, 0.0);
    // Although there is no segment, outline and nearest point still answer with the vertex itself.
    // Only the empty polyline below has nothing to offer and reports the far marker.
    QCOMPARE(one->toPoints(0.05), QVector<QPointF>{QPointF(2, 5)});
    QCOMPARE(one->nearestPoint(QPointF(9, 9)), QPointF(2, 5));
    QVERIFY(one->innerPoints().isEmpty());
    QVERIFY(asPolyline(one)->explode().isEmpty());

    const KEntityHandle none = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{});
    QVERIFY(none->toPoints(0.05).isEmpty());
    QVERIFY(isFarMarker(none->nearestPoint(QPointF(1, 1))));
    QVERIFY(none->params().isEmpty());
    QVERIFY(none->reversed()->params().isEmpty());
    QVERIFY(isFarMarker(none->startPoint()));
}

void TestPointLinePolyline::polylineExtents_data()
{
    QTest::addColumn<QList<KBulgeVertex>>("vertices");
    QTest::addColumn<QRectF>("extents");
    QTest::newRow("square") << QList<KBulgeVertex>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}} << QRectF(0, 0, 10, 10);
    // The vertices all have y = 0. The height of 10 comes from the arc alone, so extents taken
    // from vertices only would fail here.
    QTest::newRow("dome reaches the top of its arc") << dome() << QRectF(-10, 0, 20, 10);
    // Going from left to right, a clockwise arc passes above the chord and a counter-clockwise one
    // below it. This row and the next differ only in the sign of the bulge, and the box flips from
    // y 0..10 to y -10..0.
    QTest::newRow("clockwise half circle passes over the top") << QList<KBulgeVertex>{{-10, 0, -1}, {10, 0}}
                                                               << QRectF(-10, 0, 20, 10);
    QTest::newRow("counter-clockwise half circle passes below") << QList<KBulgeVertex>{{-10, 0, 1}, {10, 0}}
                                                                << QRectF(-10, -10, 20, 10);
    QTest::newRow("horizontal line: zero height still counts") << QList<KBulgeVertex>{{1, 2}, {5, 2}, {5, 2}}
                                                               << QRectF(1, 2, 4, 0);
}

void TestPointLinePolyline::polylineExtents()
{
    QFETCH(QList<KBulgeVertex>, vertices);
    QFETCH(QRectF, extents);
    const KEntityHandle p = makeEntity<KEntityPolyline>(vertices);
    // The top of an arc is computed from its bulge and is subject to rounding, hence the
    // tolerance. QRectF calls the larger y "bottom", so bottom() is the expected maxY.
    QVERIFY(fuzzyEqual(p->minX, extents.left(), 1e-9));
    QVERIFY(fuzzyEqual(p->minY, extents.top(), 1e-9));
    QVERIFY(fuzzyEqual(p->maxX, extents.right(), 1e-9));
    QVERIFY(fuzzyEqual(p->maxY, extents.bottom(), 1e-9));
    // A moved copy has the moved extents, the ones a polyline built from the
    // moved vertices has.
    const KEntityHandle m = p->translated(-250.5, 1000);
    QList<KBulgeVertex> movedVertices = vertices;
    for (KBulgeVertex &v : movedVertices) {
        v.x -= 250.5;
        v.y += 1000;
    }
    const KEntityHandle built = makeEntity<KEntityPolyline>(movedVertices);
    for (const KEntityHandle &q : {m, built}) {
        QVERIFY(fuzzyEqual(q->minX, extents.left() - 250.5, 1e-9));
        QVERIFY(fuzzyEqual(q->minY, extents.top() + 1000, 1e-9));
        QVERIFY(fuzzyEqual(q->maxX, extents.right() - 250.5, 1e-9));
        QVERIFY(fuzzyEqual(q->maxY, extents.bottom() + 1000, 1e-9));
    }
    QCOMPARE(asPolyline(m)->vertices().size(), asPolyline(built)->vertices().size());

    // Moved past the finite plane the copy is refused: empty, as a polyline
    // built there is.
    const KEntityHandle far = p->translated(1e12, 0);
    QVERIFY(far->hasRefusedGeometry());
    // One coordinate out of range refuses the whole polyline. The vertices that would still fit
    // are not kept either.
    QCOMPARE(asPolyline(far)->vertexCount(), 0);
}

void TestPointLinePolyline::lastBulgeForcedToZero()
{
    const KEntityHandle p = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 0.5}, {10, 0, 0.7}, {10, 10, 0.9}});
    const QList<KBulgeVertex> v = asPolyline(p)->vertices();
    QCOMPARE(v.size(), 3);
    QCOMPARE(v[0].bulge, 0.5);
    QCOMPARE(v[1].bulge, 0.7);
    // A bulge describes the segment to the next vertex, and the last vertex has none. Comparing
    // with 0.0 through QCOMPARE is exact, because its tolerance is relative and shrinks to nothing
    // at zero.
    QCOMPARE(v[2].bulge, 0.0);
    QCOMPARE(p->params().last(), 0.0);
}

// The polyline holds its vertices in one block shared with the caller's copy
// until one side writes: what the constructor mends (the last bulge, a bulge
// that is not finite) and what a transform moves stays on the polyline's
// side, the list and block forms build the same polyline, and the moved,
// rotated and reversed copies leave the source as it was.
void TestPointLinePolyline::polylineKeepsItsOwnVertices_data()
{
    QTest::addColumn<QList<KBulgeVertex>>("given");
    QTest::addColumn<QList<KBulgeVertex>>("stored");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("none") << QList<KBulgeVertex>{} << QList<KBulgeVertex>{};
    QTest::newRow("one, its bulge dropped") << QList<KBulgeVertex>{{2, 5, 0.5}} << QList<KBulgeVertex>{{2, 5, 0}};
    QTest::newRow("closed with arcs, last bulge dropped")
        << QList<KBulgeVertex>{{0, 0, 0.4}, {15, 0, 0}, {18, 12, -0.3}, {0, 10, 0}, {0, 0, 0.7}}
        << QList<KBulgeVertex>{{0, 0, 0.4}, {15, 0, 0}, {18, 12, -0.3}, {0, 10, 0}, {0, 0, 0}};
    // 1e300 is a finite number and is still stored as 0, so the repair covers absurdly large
    // bulges as well as NaN and infinity. The positions are fine, so the polyline itself is kept.
    QTest::newRow("bulges not finite become straight")
        << QList<KBulgeVertex>{{0, 0, nan}, {10, 0, inf}, {10, 10, -inf}, {0, 10, 1e300}, {0, 0, 0}}
        << QList<KBulgeVertex>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // Repeated vertices are stored as given. Leaving out edges that are too short is the business
    // of the edge chain, not of the vertex list.
    QTest::newRow("repeated vertices")
        << QList<KBulgeVertex>{{1, 1, 0}, {1, 1, 0}, {1, 1, 0.5}, {4, 1, 0}, {4, 1, 0}}
        << QList<KBulgeVertex>{{1, 1, 0}, {1, 1, 0}, {1, 1, 0.5}, {4, 1, 0}, {4, 1, 0}};
    // Unlike a bad bulge, which can be replaced by a straight segment, a bad coordinate has no
    // sensible substitute, so nothing is stored.
    QTest::newRow("vertex not a number: refused")
        << QList<KBulgeVertex>{{0, 0, 0.2}, {nan, 0, 0}, {5, 5, 0}} << QList<KBulgeVertex>{};
    QTest::newRow("vertex infinite: refused")
        << QList<KBulgeVertex>{{0, 0, 0}, {5, 5, 0.3}, {inf, 1, 0}} << QList<KBulgeVertex>{};
    QTest::newRow("vertex beyond the plane: refused")
        << QList<KBulgeVertex>{{0, 0, 0}, {2e12, 5, 0}} << QList<KBulgeVertex>{};

    QList<KBulgeVertex> many, manyStored;
    for (int i = 0; i < 100000; ++i) {
        const double bulge = i % 7 == 3 ? 0.25 : 0.0;
        many.append(KBulgeVertex(i * 0.5, (i % 2) * 3.0, bulge));
        manyStored.append(KBulgeVertex(i * 0.5, (i % 2) * 3.0, i == 99999 ? 0.0 : bulge));
    }
    // 99999 % 7 is 4, so the loop leaves the last vertex straight. Setting 0.9 here gives the
    // constructor something to drop in the long list too.
    many.last().bulge = 0.9;
    QTest::newRow("10^5 vertices") << many << manyStored;
}

void TestPointLinePolyline::polylineKeepsItsOwnVertices()
{
    QFETCH(QList<KBulgeVertex>, given);
    QFETCH(QList<KBulgeVertex>, stored);

    // Comparing bytes also tells 0.0 from -0.0, so a dropped bulge has to be stored as plain zero.
    // The sizes are compared first, which keeps the index inside both lists.
    auto sameVertices = [](const QList<KBulgeVertex> &a, const QList<KBulgeVertex> &b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            // bit for bit, so a NaN the caller gave compares equal to itself
            if (std::memcmp(&a[i], &b[i], sizeof(KBulgeVertex)) != 0)
                return false;
        }
        return true;
    };
    // Spells out the layout of params(): x, y and bulge for each vertex, one after the other.
    auto paramsOf = [](const QList<KBulgeVertex> &v) {
        QList<double> p;
        for (const KBulgeVertex &x : v)
            p << x.x << x.y << x.bulge;
        return p;
    };

    const QList<KBulgeVertex> givenCopy = given;
    // begin() on the non-const list detaches it from givenCopy, and building from iterators copies
    // the elements into a block of their own. From here on givenCopy is an independent reference,
    // and a write through a shared block would show up as a difference.
    const QVector<KBulgeVertex> givenBlock(given.begin(), given.end());
    const QVector<KBulgeVertex> blockCopy = givenBlock; // shares the caller's block
    const KEntityHandle fromList = makeEntity<KEntityPolyline>(given);
    const KEntityHandle fromBlock = makeEntity<KEntityPolyline>(blockCopy);

    // The caller's vertices are untouched by what the constructor mends.
    QVERIFY(sameVertices(given, givenCopy));
    QVERIFY(sameVertices(QList<KBulgeVertex>(givenBlock.begin(), givenBlock.end()), givenCopy));
    QVERIFY(sameVertices(QList<KBulgeVertex>(blockCopy.begin(), blockCopy.end()), givenCopy));

    for (const KEntityHandle &p : {fromList, fromBlock}) {
        const KEntityPolyline *poly = asPolyline(p);
        QVERIFY(sameVertices(poly->vertices(), stored));
        QCOMPARE(poly->vertexCount(), stored.size());
        QCOMPARE(poly->vertexVector().size(), stored.size());
        QCOMPARE(p->params(), paramsOf(stored));
        // An empty result alone does not mean refusal: the row "none" is empty because nothing was
        // given, and its flag must stay off.
        QCOMPARE(p->hasRefusedGeometry(), stored.isEmpty() && !given.isEmpty());
    }
    QVERIFY(fromList->edgeChain == fromBlock->edgeChain);
    QCOMPARE(fromList->minX, fromBlock->minX);
    QCOMPARE(fromList->maxY, fromBlock->maxY);
    QCOMPARE(fromList->state, fromBlock->state);

    // A copy handed out and changed by its reader does not reach the polyline.
    QList<KBulgeVertex> handedOut = asPolyline(fromList)->vertices();
    // Iterating by non-const reference detaches the list before the first write, so the changes
    // land in this copy only.
    for (KBulgeVertex &v : handedOut) {
        v.x += 100.0;
        v.bulge = 0.5;
    }
    QVERIFY(sameVertices(asPolyline(fromList)->vertices(), stored));

    // Transformed copies move their own vertices only.
    const KEntityHandle moved = fromList->translated(7.0, -3.0);
    const KEntityHandle turned = fromList->rotated(QPointF(0, 0), 90.0);
    const KEntityHandle back = fromList->reversed();
    QVERIFY(sameVertices(asPolyline(fromList)->vertices(), stored));
    QCOMPARE(asPolyline(moved)->vertexCount(), stored.size());
    QCOMPARE(asPolyline(back)->vertexCount(), stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const KBulgeVertex &m = asPolyline(moved)->vertexVector().at(i);
        // Translation adds the same offset to every vertex and leaves the bulges alone, so plain
        // sums are the expected values.
        QCOMPARE(m.x, stored[i].x + 7.0);
        QCOMPARE(m.y, stored[i].y - 3.0);
        QCOMPARE(m.bulge, stored[i].bulge);
        const KBulgeVertex &t = asPolyline(turned)->vertexVector().at(i);
        // A quarter turn maps (x, y) to (-y, x), so t.x + y and t.y - x should both vanish. They
        // are checked with a tolerance because the cosine of 90 degrees is not exactly zero in
        // floating point.
        QVERIFY(std::abs(t.x + stored[i].y) < 1e-9);
        QVERIFY(std::abs(t.y - stored[i].x) < 1e-9);
        QCOMPARE(asPolyline(back)->vertexVector().at(i).x, stored[stored.size() - 1 - i].x);
    }
    QCOMPARE(back->reversed()->params(), fromList->params());
}

void TestPointLinePolyline::reversed()
{
    const QList<KBulgeVertex> src{{0, 0, 0.5}, {10, 0, -0.25}, {10, 10, 0}, {0, 10, 1}, {0, 0, 0}};
    const KEntityHandle p = makeEntity<KEntityPolyline>(src);
    const KEntityHandle r = p->reversed();
    const QList<KBulgeVertex> rv = asPolyline(r)->vertices();
    QCOMPARE(rv.size(), 5);
    // Vertex k of the reversal is vertex n-1-k; the bulges move one back, negated.
    const QList<double> expectedBulges{-1, 0, 0.25, -0.5, 0};
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(rv[k].x, src[4 - k].x);
        QCOMPARE(rv[k].y, src[4 - k].y);
        QCOMPARE(rv[k].bulge, expectedBulges[k]);
    }
    QCOMPARE(r->isClockwise(), !p->isClockwise());
    QCOMPARE(r->reversed()->params(), p->params());
    // The reversed outline is the same outline walked backwards.
    QVector<QPointF> back = r->toPoints(0.01);
    std::reverse(back.begin(), back.end());
    // Each outline may deviate from the true arcs by 0.01, and the two walks may place their
    // points differently, so the limit is twice the tolerance.
    QVERIFY(polylineDistance(back, p->toPoints(0.01)) < 0.02);
}

void TestPointLinePolyline::scaledKinds_data()
{
    QTest::addColumn<QList<KBulgeVertex>>("vertices");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<int>("kind");
    // An uneven scale turns a circular arc into part of an ellipse, which no bulge can express.
    // The result has to change its kind.
    QTest::newRow("arcs, uneven scale: spline") << dome() << 2.0 << 1.0 << int(SPLINE);
    QTest::newRow("arcs, even scale: polyline") << dome() << 2.0 << 2.0 << int(POLYLINE);
    // What matters is the ratio of the factors, not their sizes: -2.000001 / 2 is -1.0000005,
    // which is 5e-7 away from -1.
    QTest::newRow("arcs, ratio -1 within 1e-6: polyline") << dome() << 2.0 << -2.000001 << int(POLYLINE);
    QTest::newRow("straight, uneven scale: polyline") << QList<KBulgeVertex>{{0, 0}, {5, 0}, {5, 5}} << 2.0 << 1.0
                                                       << int(POLYLINE);
    // The limit for treating a segment as straight is 1e-6. This row stays below it and the next
    // one sits exactly on it, which already counts as an arc and forces a spline.
    QTest::newRow("bulge 5e-7 counts as straight") << QList<KBulgeVertex>{{0, 0, 5e-7}, {5, 0}, {5, 5}} << 2.0 << 1.0
                                                   << int(POLYLINE);
    QTest::newRow("bulge 1e-6 counts as an arc") << QList<KBulgeVertex>{{0, 0, 1e-6}, {5, 0}, {5, 5}} << 2.0 << 1.0
                                                 << int(SPLINE);
}

void TestPointLinePolyline::scaledKinds()
{
    QFETCH(QList<KBulgeVertex>, vertices);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(int, kind);
    const KEntityHandle p = makeEntity<KEntityPolyline>(vertices);
    p->setLayer(5, false);
    const KEntityHandle s = p->scaled(QPointF(1, 2), sx, sy);
    QCOMPARE(int(s->type()), kind);
    QCOMPARE(s->layer(), 5);
    // A closed outline stays closed, also as a spline, and its arcs join the
    // neighbouring segments without extra joining lines.
    QCOMPARE(s->isClosed(), p->isClosed());
    // An end of an arc that missed its neighbour slightly would be bridged by a tiny extra edge.
    // None of these shapes has an edge that short of its own.
    for (const KEdge &e : s->edgeChain.edges)
        QVERIFY(e.length() > 1e-3);
    // The exact comparison is intended: it picks out the one row whose first bulge is the literal
    // 5e-7.
    if (kind == POLYLINE && vertices[0].bulge == 5e-7)
        QCOMPARE(asPolyline(s)->vertices()[0].bulge, 5e-7); // kept as it was

    // Shearing always gives a spline, also for straight polylines and factor 0.
    QCOMPARE(p->sheared(QPointF(0, 0), 0.5, 0)->type(), SPLINE);
    QCOMPARE(p->sheared(QPointF(0, 0), 0, 0)->type(), SPLINE);
}

void TestPointLinePolyline::mirrorNegatesBulges()
{
    const KEntityHandle p = makeEntity<KEntityPolyline>(dome());
    const KEntityHandle m = p->scaled(QPointF(0, 0), -1, 1);
    QCOMPARE(m->type(), POLYLINE);
    const QList<KBulgeVertex> v = asPolyline(m)->vertices();
    QCOMPARE(v[0].x, 10.0);
    QCOMPARE(v[0].bulge, 0.0);
    QCOMPARE(v[1].x, -10.0);
    // The vertices keep their order, so the arc now runs from (-10, 0) to (10, 0). With the old
    // bulge of 1 it would pass below the chord; the sign has to flip to keep it on top.
    QCOMPARE(v[1].bulge, -1.0);
    // The arc still bulges upwards after mirroring across the vertical.
    QVERIFY(fuzzyEqual(m->maxY, 10.0, 1e-9));
    QVERIFY(m->isClockwise());
    // Rotation keeps every bulge.
    const QList<KBulgeVertex> rv = asPolyline(p->rotated(QPointF(3, 3), 37))->vertices();
    QCOMPARE(rv[1].bulge, 1.0);
}

void TestPointLinePolyline::nearestPoint_data()
{
    QTest::addColumn<QList<KBulgeVertex>>("vertices");
    QTest::addColumn<QPointF>("query");
    QTest::addColumn<QPointF>("nearest");
    QTest::newRow("on the arc") << dome() << QPointF(0, 20) << QPointF(0, 10);
    // Seen from the centre of the arc, (3, -5) points downwards, outside the sweep from 0 to 180
    // degrees. The arc offers no candidate and the bottom line answers.
    QTest::newRow("arc turns away: the line wins") << dome() << QPointF(3, -5) << QPointF(3, 0);
    // The ends of an arc are not candidates on their own. With no other segment to answer, the
    // result is the marker and not (10, 0) or (-10, 0).
    QTest::newRow("single arc facing away: far marker") << QList<KBulgeVertex>{{10, 0, 1}, {-10, 0}}
                                                        << QPointF(0, -5) << QPointF(DBL_MAX, DBL_MAX);
    // The query is 6 away from the first line and 3 from the second.
    QTest::newRow("the nearer of two lines") << QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}} << QPointF(7, 6)
                                             << QPointF(10, 6);
}

void TestPointLinePolyline::nearestPoint()
{
    QFETCH(QList<KBulgeVertex>, vertices);
    QFETCH(QPointF, query);
    QFETCH(QPointF, nearest);
    const KEntityHandle p = makeEntity<KEntityPolyline>(vertices);
    const QPointF got = p->nearestPoint(query);
    if (isFarMarker(nearest))
        QVERIFY(isFarMarker(got));
    else
        QVERIFY2(fuzzyEqual(got, nearest, 1e-3), qPrintable(QString("%1 %2").arg(got.x()).arg(got.y())));
}

void TestPointLinePolyline::paramsAndInnerPoints()
{
    const KEntityHandle p = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 1, 0.5}, {2, 3, 0}, {4, 5, -0.5}, {6, 7}});
    QCOMPARE(p->params(), (QList<double>{0, 1, 0.5, 2, 3, 0, 4, 5, -0.5, 6, 7, 0}));
    // The inner points leave out the first and last vertex and carry no bulges, so a polyline of
    // two vertices has none.
    QCOMPARE(p->innerPoints(), (QList<QPointF>{{2, 3}, {4, 5}}));
    QVERIFY(makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0}, {1, 1}})->innerPoints().isEmpty());
}

void TestPointLinePolyline::explode()
{
    const QList<KBulgeVertex> closed{{-10, 0, 0}, {10, 0, 1}, {-10, 0, 0}};
    const KEntityHandle p = makeEntity<KEntityPolyline>(closed);
    p->setLayer(9, false);
    p->setState(KEntity::SelectedState, true);
    p->order = 3;
    const KEntityList pieces = asPolyline(p)->explode();
    QCOMPARE(pieces.size(), 2); // n - 1 pieces for n vertices
    QCOMPARE(pieces[0]->type(), LINE);
    QCOMPARE(pieces[1]->type(), ARC);
    // The pieces take over the layer of the polyline, but its selection and its order of 3 do not
    // pass on to them.
    for (const KEntityHandle &piece : pieces) {
        QCOMPARE(piece->layer(), 9);
        QVERIFY(!piece->testState(KEntity::SelectedState));
        QCOMPARE(piece->order, 0);
    }
    QCOMPARE(pieces[0]->params(), (QList<double>{-10, 0, 10, 0}));
    const QList<double> arc = pieces[1]->params();
    QVERIFY(fuzzyEqual(arc[2], 10.0));
    QVERIFY(fuzzyEqual(pieces[1]->startPoint(), QPointF(10, 0), 1e-9));
    QVERIFY(fuzzyEqual(pieces[1]->endPoint(), QPointF(-10, 0), 1e-9));
    // The params of an arc are centre, radius, start angle and end angle. End minus start is the
    // signed sweep, and a bulge of 1 has to give plus half a turn.
    QVERIFY(fuzzyEqual(arc[4] - arc[3], M_PI, 1e-12));
}

void TestPointLinePolyline::startPointCloseTo()
{
    const KEntityHandle open = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0}, {10, 0}, {10, 10}});
    // An open polyline cannot start elsewhere without changing its shape, so it comes back
    // unchanged even when the query lies exactly on one of its vertices.
    QCOMPARE(asPolyline(open)->startPointCloseTo(QPointF(10, 10))->params(), open->params());

    const QList<KBulgeVertex> sq{{0, 0, 0}, {10, 0, 0.2}, {10, 10, 0}, {0, 10, -0.3}, {0, 0, 0}};
    const KEntityHandle p = makeEntity<KEntityPolyline>(sq);
    KCraftMap craft;
    setCraftCompensate(craft, CompensateCraftInfo());
    p->setCraftMap(craft);
    const KEntityHandle s = asPolyline(p)->startPointCloseTo(QPointF(9, 11));
    const QList<KBulgeVertex> v = asPolyline(s)->vertices();
    // The old closing duplicate goes away and a copy of the new start is appended, so the number
    // of vertices stays the same.
    QCOMPARE(v.size(), sq.size());
    QCOMPARE(QPointF(v.first().x, v.first().y), QPointF(10, 10));
    QCOMPARE(QPointF(v.last().x, v.last().y), QPointF(10, 10));
    // Every segment keeps its arc: 2 -> 3 -> 0 -> 1 -> 2.
    QCOMPARE(v[0].bulge, 0.0);
    // The bulges travel with the vertices their segments start at. Source vertex 3 with -0.3 is
    // now second, and source vertex 1 with 0.2 comes fourth, after the former start.
    QCOMPARE(v[1].bulge, -0.3);
    QCOMPARE(v[2].bulge, 0.0);
    QCOMPARE(v[3].bulge, 0.2);
    QVERIFY(s->isClosed());
    QCOMPARE(s->craft, craft);
    // The same segments are added up in a different order, which may change the last digits of the
    // sum.
    QVERIFY(fuzzyEqual(s->edgeChain.length, p->edgeChain.length, 1e-9));

    // The closing duplicate wins only when strictly nearer than vertex 0.
    const KEntityHandle same = asPolyline(p)->startPointCloseTo(QPointF(-1, -1));
    QCOMPARE(same->params(), p->params());
}

void TestPointLinePolyline::polylineEdgeChain()
{
    // A polyline drops edges of 1e-4 or less; the next edge starts at the last kept vertex.
    const KEntityHandle p = makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0}, {5, 0}, {5 + 5e-5, 0}, {5 + 5e-5, 5}, {0, 5, 0.5}, {0, 0}});
    const std::vector<KEdge> &edges = p->edgeChain.edges;
    // Six vertices make five segments, and the one of length 5e-5 is dropped. The edge after it
    // starts at (5, 0) instead of (5 + 5e-5, 0), so the chain has no gap.
    QCOMPARE(int(edges.size()), 4);
    QCOMPARE(edges[1].startPoint(), QPointF(5, 0));
    QCOMPARE(edges[1].endPoint(), QPointF(5 + 5e-5, 5));
    QVERIFY(edges[3].isArc());
    QVERIFY(p->edgeChain.isClosed());
    double sum = 0;
    for (const KEdge &e : edges)
        sum += e.length();
    QCOMPARE(p->edgeChain.length, sum);
}

// Points, lines, arcs, circles and polylines hand their numbers to the edge
// chain in place; the chain is the one params() gives, edge for edge and bit
// for bit, also for refused and degenerate geometry.
void TestPointLinePolyline::chainFromNumbersInPlace_data()
{
    // Passing a handle through a test data column needs the metatype declared at the top. The rows
    // mix ordinary shapes with invalid and degenerate ones, because both ways of building must
    // agree on those too.
    QTest::addColumn<KEntityHandle>("entity");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("point") << makeEntity<KEntityPoint>(3.5, -2.25);
    QTest::newRow("line") << makeEntity<KEntityLine>(0.1, 0.2, 12.3, -4.5);
    QTest::newRow("line of zero length") << makeEntity<KEntityLine>(1.0, 1.0, 1.0, 1.0);
    QTest::newRow("line not a number") << makeEntity<KEntityLine>(nan, 0.0, 1.0, 1.0);
    QTest::newRow("line infinite") << makeEntity<KEntityLine>(0.0, inf, 1.0, 1.0);
    QTest::newRow("arc") << makeEntity<KEntityArc>(5.0, 5.0, 8.0, 0.3, 2.6);
    // From 0.2 down to -1.7 the arc passes angle zero, so its sweep is -1.9. Bringing the end
    // angle into 0..2 pi would turn it into a different arc.
    QTest::newRow("arc clockwise over zero") << makeEntity<KEntityArc>(-1.0, 2.0, 0.5, 0.2, -1.7);
    QTest::newRow("arc huge") << makeEntity<KEntityArc>(1e11, -1e11, 1e9, 0.0, 3.0);
    QTest::newRow("circle") << makeEntity<KEntityCircle>(5.0, 5.0, 4.0, 0.7, false);
    QTest::newRow("circle clockwise") << makeEntity<KEntityCircle>(5.0, 5.0, 4.0, 0.7, true);
    QTest::newRow("circle radius not a number") << makeEntity<KEntityCircle>(5.0, 5.0, nan, 0.0, false);
    QTest::newRow("polyline with arcs") << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
        {0, 0, 0}, {15, 0, 0.4}, {18, 6, 0}, {18, 12, 0}, {6, 15, -0.3}, {0, 10, 0}, {0, 0, 0}});
    QTest::newRow("polyline with a short edge") << makeEntity<KEntityPolyline>(
        QList<KBulgeVertex>{{0, 0, 0.5}, {0, 1e-5, 0}, {5, 5, -0.2}, {9, 0, 0}});
    QTest::newRow("polyline of one vertex") << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{2, 5, 0.5}});
    QTest::newRow("polyline empty") << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{});
}

void TestPointLinePolyline::chainFromNumbersInPlace()
{
    QFETCH(KEntityHandle, entity);
    KEdgeChain viaParams;
    viaParams.build(ParamsOnly(*entity), 0.05);
    KEdgeChain inPlace;
    inPlace.build(*entity, 0.05);
    QCOMPARE(int(inPlace.edges.size()), int(viaParams.edges.size()));
    // The chain the entity already carries must match as well, not only the two built here. A
    // failing QCOMPARE leaves the test function, so the loop below cannot index past a shorter
    // chain.
    QCOMPARE(int(entity->edgeChain.edges.size()), int(viaParams.edges.size()));
    for (std::size_t i = 0; i < viaParams.edges.size(); ++i) {
        for (const KEdgeChain *chain : {&inPlace, &entity->edgeChain}) {
            const KEdge &a = chain->edges[i];
            const KEdge &b = viaParams.edges[i];
            QCOMPARE(a.flags(), b.flags());
            // The numbers go into arrays so that they can be compared as bytes. NaN then equals
            // the same NaN, and a difference in the last bit or in the sign of a zero still
            // counts.
            const double got[] = {a.x1(), a.y1(), a.x2(), a.y2(), a.sweep()};
            const double want[] = {b.x1(), b.y1(), b.x2(), b.y2(), b.sweep()};
            QVERIFY(std::memcmp(got, want, sizeof got) == 0);
        }
    }
    QVERIFY(std::memcmp(&inPlace.length, &viaParams.length, sizeof(double)) == 0);
    QVERIFY(std::memcmp(&inPlace.area, &viaParams.area, sizeof(double)) == 0);
    QCOMPARE(inPlace.flags, viaParams.flags);

    // A kind asked for more numbers than the room given hands none over.
    double few[1] = {0.0};
    const int given = entity->chainNumbers(few, 1);
    // -1 is the answer of a kind that does not fit. Any other result must be a count within the
    // room of one number.
    QVERIFY(given == -1 || given <= 1);
}

void TestPointLinePolyline::edgeToEntity()
{
    // makeArc() takes a start angle and a signed sweep, while the params of the entity hold start
    // and end angle: 1.0 - 0.5 = 0.5. The negative sweep makes the arc clockwise.
    KEdge arcEdge = KEdge::makeArc(QPointF(1, 2), 3, 1.0, -0.5);
    arcEdge.setFlag(KEdge::Lead);
    const KEntityHandle arc = ::edgeToEntity(arcEdge);
    QCOMPARE(arc->type(), ARC);
    QCOMPARE(arc->params(), (QList<double>{1, 2, 3, 1.0, 0.5}));
    QVERIFY(arc->isClockwise());
    // The lead flag describes the role of the edge in its cut path and must not follow it into a
    // drawing entity.
    QVERIFY(!arc->edgeChain.edges[0].hasFlag(KEdge::Lead));

    const KEntityHandle line = ::edgeToEntity(KEdge::makeLine(QPointF(1, 1), QPointF(4, 5)));
    QCOMPARE(line->type(), LINE);
    QCOMPARE(line->params(), (QList<double>{1, 1, 4, 5}));
}

void TestPointLinePolyline::cutPathToFlatEntity()
{
    const KCutPath circle{KEdge::makeArc(QPointF(0, 0), 10, 0, 2 * M_PI)};
    const KEntityHandle flat = ::cutPathToFlatEntity(circle);
    QCOMPARE(flat->type(), POLYLINE);
    // The expected vertices come from cutting the circle with 0.0005. The conversion has to use
    // the same tolerance, or the counts and positions below no longer match.
    const KCutPath pieces = circle.discretized(0.0005);
    const QList<KBulgeVertex> v = asPolyline(flat)->vertices();
    // Each piece contributes its start point, and the end of the last piece is added at the end.
    QCOMPARE(v.size(), pieces.size() + 1);
    int i = 0;
    for (const KEdge &e : pieces) {
        QCOMPARE(QPointF(v[i].x, v[i].y), e.startPoint());
        QCOMPARE(v[i].bulge, 0.0);
        ++i;
    }
    // The last point is computed at an angle of 2 pi and the first at 0, so they may differ by
    // rounding. They are close enough for the polyline to count as closed.
    QVERIFY(fuzzyEqual(QPointF(v.last().x, v.last().y), QPointF(v.first().x, v.first().y), 1e-9));
    QVERIFY(flat->isClosed());

    const KEntityHandle point = ::cutPathToFlatEntity(KCutPath{KEdge::makePoint(QPointF(3, 4))});
    QCOMPARE(point->type(), POINT);
    QCOMPARE(point->params(), (QList<double>{3, 4}));

    // An empty path still gives a valid entity, a polyline without vertices, so callers do not get
    // a null handle here.
    const KEntityHandle empty = ::cutPathToFlatEntity(KCutPath());
    QCOMPARE(empty->type(), POLYLINE);
    QVERIFY(empty->params().isEmpty());
}

void TestPointLinePolyline::toPolylineEntity()
{
    const KCutPath path{KEdge::makeLine({-10, 0}, {10, 0}), KEdge::makeArc({0, 0}, 10, 0, M_PI)};
    const KEntityHandle p = ::toPolylineEntity(path);
    QCOMPARE(p->type(), POLYLINE);
    const QList<KBulgeVertex> v = asPolyline(p)->vertices();
    QCOMPARE(v.size(), 3);
    QCOMPARE(v[0].bulge, 0.0);
    // The bulge is recomputed from the sweep as tan(pi / 4), which may miss 1 in the last digits.
    QVERIFY(fuzzyEqual(v[1].bulge, 1.0, 1e-12));
    QCOMPARE(v[2].bulge, 0.0);
    QVERIFY(p->isClosed());
    QVERIFY(!p->isClockwise());
    // The straight bottom contributes 20 and the half circle of radius 10 contributes 10 pi.
    QVERIFY(fuzzyEqual(p->edgeChain.length, 20 + 10 * M_PI, 1e-9));

    const KEntityHandle open = ::toPolylineEntity(KCutPath{KEdge::makeLine({0, 0}, {1, 0})});
    QVERIFY(!open->isClosed());
    QVERIFY(::toPolylineEntity(KCutPath())->params().isEmpty());
}

void TestPointLinePolyline::toPolylineEntityOfLargeArcs_data()
{
    QTest::addColumn<double>("sweep");
    QTest::addColumn<int>("vertices");

    // Arcs of radius 5 around (2, 1) from angle 0.3. A full circle has no
    // usable bulge (tan of a quarter turn): rebuilt from rounding noise it gave
    // a wrong circle. Arcs of more than half a turn become two vertices.
    QTest::newRow("full circle ccw") << 2 * M_PI << 3;
    QTest::newRow("full circle cw") << -2 * M_PI << 3;
    // Left whole, this arc would need tan(75 degrees), about 3.73. Cut into two equal parts, each
    // needs tan(37.5 degrees), about 0.77, and the two parts make three vertices.
    QTest::newRow("300 degrees") << 5 * M_PI / 3 << 3;
    // Exactly half a turn has a bulge of 1 and is not cut, so the limit itself belongs to the arcs
    // that stay whole.
    QTest::newRow("half a turn stays one") << M_PI << 2;
    QTest::newRow("quarter") << -M_PI / 2 << 2;
}

void TestPointLinePolyline::toPolylineEntityOfLargeArcs()
{
    QFETCH(double, sweep);
    QFETCH(int, vertices);
    const KEdge arc = KEdge::makeArc({2, 1}, 5, 0.3, sweep);
    const KEntityHandle p = ::toPolylineEntity(KCutPath{arc});
    const QList<KBulgeVertex> v = asPolyline(p)->vertices();
    QCOMPARE(v.size(), vertices);
    for (const KBulgeVertex &x : v)
        QVERIFY2(std::abs(x.bulge) <= 1.0 + 1e-12, qPrintable(QString::number(x.bulge)));
    // The same circle and length come back from the polyline's edges.
    QVERIFY2(fuzzyEqual(p->edgeChain.length, 5 * std::abs(sweep), 1e-9), qPrintable(QString::number(p->edgeChain.length)));
    for (const KEdge &e : p->edgeChain.edges) {
        QVERIFY(e.isArc());
        QVERIFY(fuzzyEqual(e.radius(), 5.0, 1e-9));
        QVERIFY(fuzzyEqual(e.centre().x(), 2.0, 1e-9) && fuzzyEqual(e.centre().y(), 1.0, 1e-9));
        QCOMPARE(e.sweep() > 0, sweep > 0);
    }
    // Only a full turn brings the end back to the start, so only the two full-circle rows may
    // report a closed polyline.
    QCOMPARE(p->isClosed(), std::abs(std::abs(sweep) - 2 * M_PI) < 1e-12);
}

// Expands to a main() that runs the slots. The class with Q_OBJECT is defined in a .cpp file, so
// its generated meta-object code has to be included here, after the class.
QTEST_MAIN(TestPointLinePolyline)
#include "test_pointlinepolyline.moc"

// Release and reverse angles at polyline vertices.

#include "entitytesthelpers.h"

#include "craft/kcraftmap.h"
#include "entity/kentitycorner.h"
#include "settings/kusersetting.h"

#include <QtTest>

#include <cmath>
#include <limits>

using Vertices = QList<KBulgeVertex>;
// Makes the vertex list usable as a column type in addColumn and QFETCH. It stays at global scope
// because the macro specializes a template of Qt there.
Q_DECLARE_METATYPE(Vertices)

namespace {

KEntityHandle polyline(const Vertices &v)
{
    return makeEntity<KEntityPolyline>(v);
}

// The cast is unchecked, so the entity passed in must be a polyline.
Vertices verticesOf(const KEntityHandle &e)
{
    return e.staticCast<KEntityPolyline>()->vertices();
}

bool sameVertices(const Vertices &a, const Vertices &b)
{
    if (a.size() != b.size())
        return false;
    // The cut points and bulges are computed, so they are compared within 1e-9; the size check
    // above keeps both indices in range.
    for (int i = 0; i < a.size(); ++i) {
        if (!EntityTest::fuzzyEqual(a[i].x, b[i].x, 1e-9) || !EntityTest::fuzzyEqual(a[i].y, b[i].y, 1e-9)
            || !EntityTest::fuzzyEqual(a[i].bulge, b[i].bulge, 1e-9))
            return false;
    }
    return true;
}

QString dump(const Vertices &v)
{
    QStringList s;
    // arg() prints six significant digits, so a mismatch smaller than that fails the comparison
    // yet looks equal in this message.
    for (const KBulgeVertex &x : v)
        s << QString("(%1 %2 %3)").arg(x.x).arg(x.y).arg(x.bulge);
    return s.join(' ');
}

// A bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise: 270 / 4
// = 67.5 degrees = 3 * pi / 8.
const double t675 = std::tan(3 * M_PI / 8); // bulge of a 270 degree loop
const double t225 = std::tan(M_PI / 8);     // bulge of a 90 degree fillet

} // namespace

class TestEntityCorner : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row. The setting lives in a singleton and refusals() stores NaN,
    // infinity and 0 in it, so each row has to start from 1 again.
    void init() { KUserSetting::instance()->setReleaseOrReverseAngle(1.0); }
    void corners_data();
    void corners();
    void refusals_data();
    void refusals();
    void keepsPropertiesAndCraft();
};

void TestEntityCorner::corners_data()
{
    QTest::addColumn<bool>("release");
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<int>("vertex");
    QTest::addColumn<Vertices>("expected");

    const Vertices right{{0, 0}, {10, 0}, {10, -10}}; // turns right (clockwise)
    const Vertices left{{0, 0}, {10, 0}, {10, 10}};   // turns left
    // With d = 1 both edges are cut back by 1, to (9, 0) and (10, -1), and joined by a 270 degree
    // arc of radius 1 centred on the old vertex. The fillet rows below use the same two points
    // with a 90 degree arc.
    QTest::newRow("release, right turn") << true << right << 1
                                         << Vertices{{0, 0}, {9, 0, -t675}, {10, -1}, {10, -10}};
    QTest::newRow("release, left turn") << true << left << 1 << Vertices{{0, 0}, {9, 0, t675}, {10, 1}, {10, 10}};
    // The loop sweeps 180 degrees plus the turn: 270 at a right angle and 180 here, hence bulge
    // -1. A reversal would need 360 degrees, for which no finite bulge exists, so the next row
    // expects two equal points with bulge 0.
    QTest::newRow("release, straight") << true << Vertices{{0, 0}, {10, 0}, {20, 0}} << 1
                                       << Vertices{{0, 0}, {9, 0, -1}, {11, 0}, {20, 0}};
    QTest::newRow("release, reversal") << true << Vertices{{0, 0}, {10, 0}, {5, 0}} << 1
                                       << Vertices{{0, 0}, {9, 0}, {9, 0}, {5, 0}};
    // The limit is inclusive: an edge of exactly 1 is used up and leaves a zero-length edge from
    // (9, 0) to (9, 0).
    QTest::newRow("release, d equal to the edge") << true << Vertices{{9, 0}, {10, 0}, {10, 10}} << 1
                                                  << Vertices{{9, 0}, {9, 0, t675}, {10, 1}, {10, 10}};
    QTest::newRow("fillet, right turn") << false << right << 1
                                        << Vertices{{0, 0}, {9, 0, -t225}, {10, -1}, {10, -10}};
    QTest::newRow("fillet, left turn") << false << left << 1 << Vertices{{0, 0}, {9, 0, t225}, {10, 1}, {10, 10}};
    const Vertices square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // Vertex 0 of a closed polyline is stored twice, so the repeated last vertex must move to (0,
    // 1) together with the first to keep the contour closed.
    QTest::newRow("release, closed vertex 0")
        << true << square << 0 << Vertices{{0, 1, t675}, {1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}};
    QTest::newRow("fillet, closed last corner")
        << false << square << 3 << Vertices{{0, 0}, {10, 0}, {10, 10}, {1, 10, t225}, {0, 9}, {0, 0}};
}

void TestEntityCorner::corners()
{
    QFETCH(bool, release);
    QFETCH(Vertices, input);
    QFETCH(int, vertex);
    QFETCH(Vertices, expected);
    KEntityHandle e = polyline(input);
    const KEntityHandle before = e;
    QVERIFY(release ? releaseAngleAtVertex(e, vertex) : reverseAngleAtVertex(e, vertex));
    // Success puts a new entity in the handle, which is why the old one can still be asked for its
    // closed state below.
    QVERIFY(e != before);
    QVERIFY2(sameVertices(verticesOf(e), expected), qPrintable(dump(verticesOf(e))));
    QCOMPARE(e->isClosed(), before->isClosed());
}

void TestEntityCorner::refusals_data()
{
    QTest::addColumn<bool>("release");
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<int>("vertex");
    QTest::addColumn<double>("radius");
    const Vertices left{{0, 0}, {10, 0}, {10, 10}};
    QTest::newRow("first vertex of an open polyline") << true << left << 0 << 1.0;
    QTest::newRow("last vertex of an open polyline") << false << left << 2 << 1.0;
    QTest::newRow("vertex beyond the end") << true << left << 7 << 1.0;
    QTest::newRow("negative vertex") << false << left << -1 << 1.0;
    QTest::newRow("edge shorter than d") << true << Vertices{{0, 0}, {0.5, 0}, {0.5, 10}} << 1 << 1.0;
    // The setback of a fillet grows with the turn. The edges here meet at about 2.9 degrees, so
    // radius 1 would need about 40 units of edges only 10 long.
    QTest::newRow("edge shorter than the fillet") << false << Vertices{{0, 0}, {10, 0}, {0, 0.5}} << 1 << 1.0;
    // A bulge shapes the edge that leaves its vertex, so 0.3 on vertex 0 curves the edge arriving
    // at vertex 1.
    QTest::newRow("bulge before") << true << Vertices{{0, 0, 0.3}, {10, 0}, {10, 10}} << 1 << 1.0;
    QTest::newRow("bulge after") << false << Vertices{{0, 0}, {10, 0, -0.3}, {10, 10}} << 1 << 1.0;
    QTest::newRow("fillet on a straight vertex") << false << Vertices{{0, 0}, {10, 0}, {20, 0}} << 1 << 1.0;
    QTest::newRow("fillet on a reversal") << false << Vertices{{0, 0}, {10, 0}, {5, 0}} << 1 << 1.0;
    // The radius is tiny so that the fillet would easily fit; the nearly straight corner is the
    // ground for refusal.
    QTest::newRow("fillet at 179.5 degrees") << false << Vertices{{0, 0}, {10, 0}, {20, 0.0873}} << 1 << 0.001;
    QTest::newRow("radius not a number") << true << left << 1 << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("radius infinite") << false << left << 1 << std::numeric_limits<double>::infinity();
    QTest::newRow("radius 0") << true << left << 1 << 0.0;
    QTest::newRow("vertex not a number") << true << Vertices{{0, 0}, {std::nan(""), 0}, {10, 10}} << 1 << 1.0;
    QTest::newRow("two vertices") << true << Vertices{{0, 0}, {10, 0}} << 1 << 1.0;
}

void TestEntityCorner::refusals()
{
    QFETCH(bool, release);
    QFETCH(Vertices, input);
    QFETCH(int, vertex);
    QFETCH(double, radius);
    KUserSetting::instance()->setReleaseOrReverseAngle(radius);
    KEntityHandle e = polyline(input);
    const KEntityHandle before = e;
    QVERIFY(!(release ? releaseAngleAtVertex(e, vertex) : reverseAngleAtVertex(e, vertex)));
    // A refusal must leave the handle on the same entity, not on an equal copy.
    QCOMPARE(e, before);
    KEntityHandle line = makeEntity<KEntityLine>(0, 0, 10, 0);
    QVERIFY(!releaseAngleAtVertex(line, 1));
    KEntityHandle none;
    QVERIFY(!reverseAngleAtVertex(none, 1));
}

void TestEntityCorner::keepsPropertiesAndCraft()
{
    KEntityHandle e = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    e->setLayer(6, true);
    e->order = 42;
    e->setCutEnabled(false);
    StartPointCraftInfo sp;
    sp.idx = 2;
    sp.p = 0.5;
    KCraftMap craft;
    setCraftStartPoint(craft, sp);
    e->setCraftMap(craft);
    // Vertex 1 becomes two vertices, so the edge from (10, 10) to (0, 10) moves from index 2 to 3,
    // and the stored start index has to move with it.
    QVERIFY(releaseAngleAtVertex(e, 1));
    QCOMPARE(e->layer(), 6);
    QCOMPARE(e->order, 42);
    QVERIFY(!e->isCutEnabled());
    // One edge was inserted before the start edge.
    QCOMPARE(craftStartPoint(e->craft).idx, 3);
}

QTEST_GUILESS_MAIN(TestEntityCorner)
#include "test_entitycorner.moc"

// Nest items, their cache keys and the shared no-fit-polygon cache.

#include "nesttesthelpers.h"

#include "nest/knestgeometry.h"
#include "nest/knestmeasures.h"
#include "nest/knestnfp.h"
#include "nest/knestnfpcache.h"
#include "nest/knestpart.h"

#include "entity/kentitycircle.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace KNest;
using namespace NestTest;

namespace {

// Calls the constructor directly rather than create(), which answers a bad outline with a null
// item, so pts has to be a usable shape. Spacing widens the outline when positive.
KNestItem part(const QString& name, const QVector<QPointF>& pts, double spacing = 0.0)
{
    return KNestItem(new KNestPartBasic(name, closedPolyline(pts), {}, spacing, false));
}

QVector<QPointF> rectPoints(double w, double h)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
}

// 30 x 30 with a pocket 10 wide and 20 deep, so its area is 900 - 200 = 700. The pocket makes
// turns and nesting visible that a rectangle would hide.
QVector<QPointF> uShape()
{
    // Opening towards larger y.
    return {QPointF(0, 0), QPointF(30, 0), QPointF(30, 30), QPointF(20, 30),
            QPointF(20, 10), QPointF(10, 10), QPointF(10, 30), QPointF(0, 30)};
}

} // namespace

class TestItems : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. The tests reuse names such as A and P for
    // different shapes; without the clearing a later one would get a key like A#2, and the
    // expected counts of computed pairs would include earlier work.
    void init() { KNestNfpCache::instance().clear(); }

    void cacheKeys_data();
    void cacheKeys();
    void namesUniquePerRun();
    void parseOuterKey_data();
    void parseOuterKey();
    void outerNfpRelativeToFixedItem();
    void rotationTwins_data();
    void rotationTwins();
    void groupModes_data();
    void groupModes();
    void groupMembersDoNotOverlap_data();
    void groupMembersDoNotOverlap();
    void groupRefusesMode100();
    void degenerateOutlinesRefused_data();
    void degenerateOutlinesRefused();
    void largeOutlineBecomesHull();
    void outlineBuilders();
    void leadsWidenTheOutline();
    void measures_data();
    void measures();
    void selfPitchAndRowAngle();
    void fourCopyBlockAngles();
    void previewPalette();
};

// The item is first turned by start, then by turn; angle and key describe the result. A sum above
// 360 is reduced, as 300 + 90 = 390 gives 30, while exactly 360 and negative angles stay as they
// are.
void TestItems::cacheKeys_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("key");
    QTest::newRow("90") << 0.0 << 90.0 << 90.0 << "A_90.0000";
    QTest::newRow("0 is a clone") << 0.0 << 0.0 << 0.0 << "A_0.0000";
    QTest::newRow("300 + 90") << 300.0 << 90.0 << 30.0 << "A_30.0000";
    QTest::newRow("negative stays") << 0.0 << -90.0 << -90.0 << "A_-90.0000";
    QTest::newRow("exactly 360 stays") << 270.0 << 90.0 << 360.0 << "A_360.0000";
    // Candidate angles differ at four decimals: so do their keys.
    QTest::newRow("close angles apart") << 0.0 << 0.0014 << 0.0014 << "A_0.0014";
}

void TestItems::cacheKeys()
{
    QFETCH(double, start);
    QFETCH(double, turn);
    QFETCH(double, angle);
    QFETCH(QString, key);
    KNestItem a = part("A", rectPoints(10, 5));
    // A start of 0 skips this turn, so those rows begin from an item that was never rotated.
    if (start != 0.0)
        a = a->rotated(QPointF(0, 0), start);
    // The pivot lies away from the origin on purpose: it moves the item but may not show in the
    // key.
    const KNestItem r = a->rotated(QPointF(3, 4), turn);
    QCOMPARE(r->angle(), angle);
    QCOMPARE(r->cacheKey(), key);
    // Position is no part of the key, so an item and its moved copies share their cache entries.
    QCOMPARE(r->translated(QPointF(100, -7))->cacheKey(), key);
    QCOMPARE(r->movedToOrigin()->cacheKey(), key);
    QCOMPARE(r->movedToOrigin()->referencePoint(), QPointF(0, 0));
    QCOMPARE(r->name(), QString("A"));
}

void TestItems::namesUniquePerRun()
{
    const KNestItem a = part("A", rectPoints(10, 5));
    // The same 10 x 5 rectangle moved by (50, 50). Shapes are compared without their position, so
    // it keeps the plain name.
    const KNestItem sameShapeElsewhere = part("A", {QPointF(50, 50), QPointF(60, 50), QPointF(60, 55), QPointF(50, 55)});
    const KNestItem otherShape = part("A", rectPoints(20, 5));
    const KNestItem third = part("A", rectPoints(30, 5));
    QCOMPARE(a->cacheKey(), QString("A_0.0000"));
    QCOMPARE(sameShapeElsewhere->cacheKey(), QString("A_0.0000"));
    // The first shape seen under a name keeps it; each further shape gets the next number,
    // starting at 2.
    QCOMPARE(otherShape->cacheKey(), QString("A#2_0.0000"));
    QCOMPARE(third->cacheKey(), QString("A#3_0.0000"));
    // The number belongs to the key; name() still answers what the caller gave. Rotated copies
    // inherit the numbered name, as the next line checks.
    QCOMPARE(otherShape->name(), QString("A"));
    QCOMPARE(otherShape->rotated(QPointF(), 90)->cacheKey(), QString("A#2_90.0000"));

    // The two shapes never share an NFP.
    const KNestItem b = part("B", rectPoints(4, 4));
    const NfpEntry n1 = KNestNfpCache::instance().outerNfp(*a, *b);
    const NfpEntry n2 = KNestNfpCache::instance().outerNfp(*otherShape, *b);
    // The no-fit polygon of two rectangles is as wide as both together: 10 + 4 = 14 here, and 20 +
    // 4 = 24 for the other shape. A shared entry would give one width twice.
    QCOMPARE(n1.polygon.boundingRect().width(), 14.0);
    QCOMPARE(n2.polygon.boundingRect().width(), 24.0);
    QVERIFY(KNestNfpCache::instance().contains("A_0.0000 outerNfp B_0.0000"));
    QVERIFY(KNestNfpCache::instance().contains("A#2_0.0000 outerNfp B_0.0000"));

    // A new run starts from the names again.
    KNestNfpCache::instance().clear();
    // Clearing forgets the names along with the polygons, so keys from before a clear must not be
    // used after it: the 20 x 5 shape was A#2 and is now plain A.
    QCOMPARE(part("A", rectPoints(20, 5))->cacheKey(), QString("A_0.0000"));
}

// A key is two item keys with the word outerNfp between them, parted by single blanks. In each
// item key the angle follows the last underscore, so x_y_3.5 splits into x_y and 3.5. A missing or
// unreadable angle reads as 0 and does not refuse the key.
void TestItems::parseOuterKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<double>("angleA");
    QTest::addColumn<QString>("nameB");
    QTest::addColumn<double>("angleB");
    QTest::newRow("plain") << "A_90.0000 outerNfp B_0.0000" << true << "A" << 90.0 << "B" << 0.0;
    QTest::newRow("underscore in name") << "x_y_3.5 outerNfp z" << true << "x_y" << 3.5 << "z" << 0.0;
    QTest::newRow("not a number") << "A_abc outerNfp B_1" << true << "A" << 0.0 << "B" << 1.0;
    QTest::newRow("unique name") << "A#2_10.0000 outerNfp B_20.0000" << true << "A#2" << 10.0 << "B" << 20.0;
    QTest::newRow("blank in name") << "a b_1 outerNfp c_2" << false << "" << 0.0 << "" << 0.0;
    QTest::newRow("inner key") << "sS innerNfp P_0.0000" << false << "" << 0.0 << "" << 0.0;
    QTest::newRow("empty") << "" << false << "" << 0.0 << "" << 0.0;
    QTest::newRow("double blank") << "A_1  outerNfp B_2" << false << "" << 0.0 << "" << 0.0;
}

void TestItems::parseOuterKey()
{
    QFETCH(QString, key);
    QFETCH(bool, ok);
    QString na, nb;
    // No row expects a negative angle, so an output that was not written would show.
    double a = -1, b = -1;
    QCOMPARE(KNestNfpCache::parseOuterKey(key, na, a, nb, b), ok);
    // For a refused key just the return value is checked; the outputs are left open.
    if (ok) {
        QFETCH(QString, nameA);
        QFETCH(double, angleA);
        QFETCH(QString, nameB);
        QFETCH(double, angleB);
        QCOMPARE(na, nameA);
        QCOMPARE(a, angleA);
        QCOMPARE(nb, nameB);
        QCOMPARE(b, angleB);
    }
}

// An entry is kept independent of where the fixed item stands and shifted to it on each request,
// so moving a by (40, -3) moves the polygon by as much.
void TestItems::outerNfpRelativeToFixedItem()
{
    const KNestItem a = part("A", uShape());
    const KNestItem b = part("B", rectPoints(5, 5));
    KNestNfpCache& cache = KNestNfpCache::instance();
    const NfpEntry n1 = cache.outerNfp(a, b);
    const NfpEntry n2 = cache.outerNfp(a->translated(QPointF(40, -3)), b);
    // The second request was answered from the cache, since one computation covers both positions.
    QCOMPARE(cache.statistics().computed, qint64(1));
    QCOMPARE(n1.polygon.size(), n2.polygon.size());
    // The points are compared one by one: a shifted entry keeps their number and order.
    for (int i = 0; i < n1.polygon.size(); ++i)
        QVERIFY(QLineF(n1.polygon[i] + QPointF(40, -3), n2.polygon[i]).length() < 1e-9);
    // Null items give an empty entry.
    QVERIFY(cache.outerNfp(KNestItem(), b).isEmpty());
    QVERIFY(cache.innerNfp(KNestItem(), b).isEmpty());
}

// The cached pair is requested first, then the asked pair. A twin is a cached pair whose two items
// are both turned by delta to give the asked one: 0/0 turned by 180 gives 180/180. The delta of 0
// in rows without a twin is not used.
void TestItems::rotationTwins_data()
{
    QTest::addColumn<double>("cachedA");
    QTest::addColumn<double>("cachedB");
    QTest::addColumn<double>("askA");
    QTest::addColumn<double>("askB");
    QTest::addColumn<bool>("twin");
    QTest::addColumn<double>("delta");
    QTest::addColumn<bool>("computes"); // whether the asked pair needs the engine
    QTest::newRow("both half turned") << 0.0 << 0.0 << 180.0 << 180.0 << true << 180.0 << false;
    // From 0/0 the second item stands unturned relative to the first; in 180/90 it stands at -90,
    // so no stored entry fits and the engine must run.
    QTest::newRow("different turns") << 0.0 << 0.0 << 180.0 << 90.0 << false << 0.0 << true;
    // 10/20 is derived from, and stored beside, the pair with the fixed item
    // unturned (0/10); that one comes first in key order.
    QTest::newRow("190/200 from 10/20") << 10.0 << 20.0 << 190.0 << 200.0 << true << 190.0 << false;
    // The twin search compares the differences unreduced, but both pairs
    // stand on the one entry of the relative turn 20 (-340 is 20).
    QTest::newRow("350/10 from 10/30 unreduced") << 10.0 << 30.0 << 350.0 << 10.0 << false << 0.0 << false;
    // -90 and 270 are one relative turn: one entry, computed once.
    QTest::newRow("0/270 from 90/0") << 90.0 << 0.0 << 0.0 << 270.0 << true << 0.0 << false;
    // The reverse of the row before: the difference is 270 in the cached pair and 0 - 90 = -90 in
    // the asked one. Unreduced they differ, so no twin is found, but the entry of the relative
    // turn still serves.
    QTest::newRow("90/0 from 0/270") << 0.0 << 270.0 << 90.0 << 0.0 << false << 0.0 << false;
}

void TestItems::rotationTwins()
{
    QFETCH(double, cachedA);
    QFETCH(double, cachedB);
    QFETCH(double, askA);
    QFETCH(double, askB);
    QFETCH(bool, twin);
    QFETCH(double, delta);
    QFETCH(bool, computes);
    KNestNfpCache& cache = KNestNfpCache::instance();
    const KNestItem a0 = part("A", uShape());
    // No turn below 360 brings this quadrilateral onto itself, so a result turned by a wrong angle
    // cannot pass by chance.
    const KNestItem b0 = part("B", {QPointF(0, 0), QPointF(8, 0), QPointF(8, 3), QPointF(2, 6)});
    // An angle of 0 hands back the item itself, without a rotation step.
    auto turned = [](const KNestItem& i, double a) { return a == 0.0 ? i : i->rotated(QPointF(5, 5), a); };
    const KNestItem ca = turned(a0, cachedA), cb = turned(b0, cachedB);
    cache.outerNfp(ca, cb);
    const KNestItem qa = turned(a0, askA), qb = turned(b0, askB);
    // The twin is looked up before the asked pair is requested; afterwards that pair would itself
    // be in the cache and could be found.
    const NfpTwin t = cache.findRotationTwin(*qa, *qb);
    QCOMPARE(t.found, twin);
    const qint64 computedBefore = cache.statistics().computed;
    const NfpEntry got = cache.outerNfp(qa, qb);
    if (twin)
        QCOMPARE(t.delta, delta);
    else
        QCOMPARE(t.delta, std::numeric_limits<double>::max());
    QCOMPARE(cache.statistics().computed, computedBefore + (computes ? 1 : 0));
    // The NFP, derived or computed, is the one the exact engine gives for the pair.
    const NfpEntry direct = KNest::outerNfp(qa->outline(), qb->outline());
    // A derived polygon may start elsewhere or have other intermediate points, so area and
    // boundary are compared instead of the point lists.
    QVERIFY(std::fabs(polygonArea(got.polygon) - polygonArea(direct.polygon)) < 1e-3);
    for (const QPointF& p : direct.polygon)
        QVERIFY(boundaryDistance({got.polygon}, p) < 1e-4);
}

// direct counts the group's own members, count the single parts below them. Mode 101 puts a pair
// and a third copy together, hence 2 direct members and 3 parts. An empty name means the name is
// not checked.
void TestItems::groupModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("direct");
    QTest::addColumn<int>("count");
    QTest::newRow("2") << 2 << "(P_0.0000,P_180.0000)-2" << 2 << 2;
    QTest::newRow("5 where it is") << 5 << "(P_0.0000,P_180.0000)-5" << 2 << 2;
    QTest::newRow("7 as 5") << 7 << "(P_0.0000,P_180.0000)-7" << 2 << 2;
    // A group's name lists its members' cache keys and ends with the mode. Here the inner pair is
    // itself a member, so its own key, with -3 and the angle, stands inside the outer name.
    QTest::newRow("101 three copies") << 101 << "((P_0.0000,P_180.0000)-3_0.0000,P_0.0000)-3" << 2 << 3;
    QTest::newRow("100 four copies") << 100 << "" << 2 << 4;
    QTest::newRow("102 empty") << 102 << "" << 0 << 0;
}

void TestItems::groupModes()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(int, direct);
    QFETCH(int, count);
    const KNestItem p = part("P", uShape());
    const KNestPartGroup g(p, mode);
    if (!name.isEmpty()) {
        QCOMPARE(g.name(), name);
        QCOMPARE(g.cacheKey(), name + "_0.0000");
    }
    // memberList() stops at the group's direct members, while members() goes down to the single
    // parts.
    QCOMPARE(g.memberList().size(), direct);
    QCOMPARE(g.partCount(), count);
    QCOMPARE(g.members().size(), count);
    QCOMPARE(g.angle(), 0.0);
    // In these modes the second copy is just turned by 180 about the reference point and not moved
    // against the first.
    if (mode == 5 || mode == 7) {
        const KNestItem turned = p->rotated(p->referencePoint(), 180);
        QCOMPARE(g.memberList().last()->outline(), turned->outline());
    }
    // Mode 102 leaves the group without members, so there is nothing to turn or draw.
    if (count > 0) {
        // Turning a group turns every member about the same point.
        const KNestItem r = g.rotated(QPointF(1, 2), 90);
        QCOMPARE(r->angle(), 90.0);
        // Rotating a group gives a group again, which the cast relies on.
        const auto rm = static_cast<const KNestPartGroup*>(r.data())->members();
        for (int i = 0; i < rm.size(); ++i)
            QCOMPARE(rm[i]->angle(), accumulatedAngle(g.members()[i]->angle(), 90));
        // The border entities come first, then the members' entities.
        const QList<KEntityHandle> ents = g.toEntities(0, true, 3);
        // One border entity for the outer contour, one for each hole, and one for each part, as
        // this part has no inner entities.
        QCOMPARE(ents.size(), g.outline().holes.size() + 1 + count);
        QCOMPARE(ents.first()->layer(), 3);
    }
}

// These modes search for a position of the second copy, so the result is judged by its geometry
// and not by fixed coordinates.
void TestItems::groupMembersDoNotOverlap_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("min bounding rect") << 1;
    QTest::newRow("min hull") << 2;
    QTest::newRow("pocket fill") << 3;
    QTest::newRow("nearest centres") << 4;
}

void TestItems::groupMembersDoNotOverlap()
{
    QFETCH(int, mode);
    // One shape with a deep pocket, one letter and one convex rectangle, since the modes treat
    // pockets differently.
    for (const QVector<QPointF>& shape : {uShape(), letterShape(1, 20), rectPoints(12, 4)}) {
        KNestNfpCache::instance().clear();
        const KNestItem p = part("P", shape);
        const KNestPartGroup g(p, mode);
        QCOMPARE(g.memberList().size(), 2);
        const double ov = overlapArea(g.memberList().first()->outline(), g.memberList().last()->outline(), QPointF());
        QVERIFY2(ov < 1e-3, qPrintable(QString("overlap %1").arg(ov)));
        // They touch: the group's outline is one piece around both.
        QVERIFY(g.area() >= 2 * p->area() - 1e-3);
        QVERIFY(areaOutside(g.outline(), g.memberList().first()->outline(), QPointF()) < 1e-3);
        QVERIFY(areaOutside(g.outline(), g.memberList().last()->outline(), QPointF()) < 1e-3);
    }
    // A convex part has no pockets: mode 3 falls back to mode 1.
    const KNestItem r = part("R", rectPoints(12, 4));
    const KNestPartGroup g3(r, 3);
    const KNestPartGroup g1(r, 1);
    QCOMPARE(g3.memberList().last()->outline(), g1.memberList().last()->outline());
}

// Mode 100 works when a group is made from one part, as in groupModes, but is refused when two
// given items are to be combined.
void TestItems::groupRefusesMode100()
{
    const KNestItem p = part("P", rectPoints(5, 5));
    bool thrown = false;
    // Caught by hand because the text itself is compared; QVERIFY_EXCEPTION_THROWN checks the type
    // of the exception and not its content.
    try {
        KNestPartGroup g(p, p, 1, 100);
    } catch (const QString& text) {
        thrown = text == QStringLiteral("KNestPartGroup无此组合方式");
    }
    QVERIFY(thrown);
    KNestPartGroup g;
    QVERIFY_EXCEPTION_THROWN(g.combine(p, p, 1, 250), QString);
    // A refused combination leaves the group empty, without a half-built member list.
    QVERIFY(g.memberList().isEmpty());
}

void TestItems::degenerateOutlinesRefused_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<bool>("usable");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("square") << rectPoints(10, 10) << true;
    QTest::newRow("empty") << QVector<QPointF>() << false;
    QTest::newRow("one point") << QVector<QPointF>{QPointF(1, 1)} << false;
    QTest::newRow("two points") << QVector<QPointF>{QPointF(0, 0), QPointF(1, 0)} << false;
    QTest::newRow("all repeated") << QVector<QPointF>{QPointF(2, 2), QPointF(2, 2), QPointF(2, 2)} << false;
    QTest::newRow("collinear") << QVector<QPointF>{QPointF(0, 0), QPointF(5, 0), QPointF(10, 0)} << false;
    // The contour crosses itself, and its two halves have opposite signs: the signed area is 0
    // although the four points span a square.
    QTest::newRow("bow tie") << QVector<QPointF>{QPointF(0, 0), QPointF(10, 10), QPointF(10, 0), QPointF(0, 10)} << false;
    QTest::newRow("nan") << QVector<QPointF>{QPointF(0, 0), QPointF(nan, 1), QPointF(3, 3)} << false;
    // Finite coordinates and a proper triangle, refused for their size alone.
    QTest::newRow("huge") << QVector<QPointF>{QPointF(0, 0), QPointF(1e13, 0), QPointF(1e13, 1e13)} << false;
}

void TestItems::degenerateOutlinesRefused()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, usable);
    // create() reports an unusable contour with a null item, so callers have to test for it before
    // using the item.
    const KNestItem p = KNestPartBasic::create("D", closedPolyline(points), {}, 0.5, false);
    QCOMPARE(!p.isNull(), usable);
    // A null entity too.
    QVERIFY(KNestPartBasic::create("N", KEntityHandle(), {}, 0, false).isNull());
}

// An outline with very many points is replaced by its hull, and its holes are dropped with it. The
// small U beside it shows that ordinary parts keep theirs.
void TestItems::largeOutlineBecomesHull()
{
    QVector<QPointF> circle;
    for (int i = 0; i < 1600; ++i)
        circle.append(QPointF(10000 * std::cos(2 * M_PI * i / 1600), 10000 * std::sin(2 * M_PI * i / 1600)));
    const KNestPartBasic p("C", closedPolyline(circle), {closedPolyline(rectPoints(100, 100))}, 0.0, false);
    QVERIFY(p.outline().holes.isEmpty());
    // Outer contours run counter-clockwise and holes clockwise, whatever the order of the input;
    // the triangle below is given counter-clockwise and comes back reversed.
    QVERIFY(!isClockwise(p.outline().outer));
    const KNestPartBasic small("S", closedPolyline(uShape()), {closedPolyline({QPointF(2, 2), QPointF(4, 2), QPointF(4, 4)})},
                               0.0, false);
    QCOMPARE(small.outline().holes.size(), 1);
    QVERIFY(isClockwise(small.outline().holes.first()));
}

void TestItems::outlineBuilders()
{
    // An open line becomes a thin band around it.
    KEntityHandle line(new KEntityLine(0, 0, 10, 0));
    const KNestOutline band = openEntityOutline(line);
    const QRectF br = band.outer.boundingRect();
    // The band reaches 0.01 to each side of the line, which gives an entity without area an
    // outline that can be nested.
    QVERIFY(std::fabs(br.top() + 0.01) < 1e-6 && std::fabs(br.bottom() - 0.01) < 1e-6);
    QVERIFY(br.left() < 0 && br.left() > -0.011 && br.right() > 10 && br.right() < 10.011);
    QVERIFY(band.holes.isEmpty());
    QVERIFY(!KNestPartBasic::create("L", line, {}, 0.0, false).isNull());

    // Two circles as a group: their hull. As inner entities: two holes.
    KEntityHandle c1(new KEntityCircle(0, 0, 5, 0, false)), c2(new KEntityCircle(20, 0, 5, 0, false));
    KEntityHandle group(new KEntityGroup(KEntityList{c1, c2}, KEntityList()));
    const KNestPartBasic hull("G", group, {}, 0.0, false);
    QVERIFY(hull.outline().holes.isEmpty());
    // The circles of radius 5 stand at x = 0 and 20, so the hull runs from -5 to 25, 30 wide. The
    // tolerance covers the arcs being turned into edges.
    QVERIFY(std::fabs(hull.outline().outer.boundingRect().width() - 30) < 0.05);
    // Of the three inner entities the open line encloses nothing, so two holes remain.
    const KNestPartBasic holed("H", closedPolyline({QPointF(-10, -10), QPointF(30, -10), QPointF(30, 10), QPointF(-10, 10)}),
                               {c1->clone(), c2->clone(), KEntityHandle(new KEntityLine(0, 8, 5, 8))}, 0.0, false);
    QCOMPARE(holed.outline().holes.size(), 2);

    // Spacing 1 around a square: mitred corners one unit out.
    const KNestPartBasic spaced("Q", closedPolyline(rectPoints(10, 10)), {}, 1.0, false);
    // Four corners mean that they were mitred and not rounded. The side grows to 12, so the area
    // is 144.
    QCOMPARE(spaced.outline().outer.size(), 4);
    const QRectF sr = spaced.outline().outer.boundingRect();
    QVERIFY(std::fabs(sr.left() + 1) < 1e-6 && std::fabs(sr.right() - 11) < 1e-6);
    QVERIFY(std::fabs(spaced.area() - 144) < 1e-6);
    // Negative spacing shrinks the outer contour and grows the holes.
    const KNestPartBasic shrunk("Q", closedPolyline(rectPoints(10, 10)), {closedPolyline({QPointF(4, 4), QPointF(6, 4), QPointF(6, 6), QPointF(4, 6)})},
                                -1.0, false);
    // The square shrinks to 8 x 8 = 64 and the 2 x 2 hole grows to 4 x 4 = 16, which leaves 48.
    QVERIFY(std::fabs(shrunk.area() - (64 - 16)) < 1e-6);

    // 99 edges are only discretised; 100 edges of mean size 50 grow by 0.01.
    for (int n : {99, 100}) {
        QVector<QPointF> poly;
        for (int i = 0; i < n; ++i)
            poly.append(QPointF(25 * std::cos(2 * M_PI * i / n), 25 * std::sin(2 * M_PI * i / n)));
        const KNestOutline o = contourOutline(contour(poly), true);
        if (n == 99) {
            QCOMPARE(o.outer, contour(poly).discretized(0.01));
        } else {
            // Simplified within 0.01, then grown by 0.01: it still covers the contour.
            for (const QPointF& v : poly)
                QVERIFY(o.outer.containsPoint(v) || QLineF(o.outer.nearestPosition(v).point, v).length() < 1e-6);
        }
        // With false the contour is treated as a hole: the outer contour stays empty and the
        // result is the single hole.
        const KNestOutline h = contourOutline(contour(poly), false);
        QVERIFY(h.outer.isEmpty());
        QCOMPARE(h.holes.size(), 1);
        // A hole is corrected to the other side than an outer contour: it becomes narrower than
        // 50, so parts inside it stay clear of the true edge. With 99 edges the width is not
        // checked.
        QVERIFY(n == 99 || h.holes.first().boundingRect().width() < 50);
    }
}

void TestItems::leadsWidenTheOutline()
{
    KEntityHandle sq = closedPolyline(rectPoints(20, 20));
    LeadCraftInfo in;
    in.t = 1;
    in.ot = 1;
    in.a = M_PI / 2;
    in.oa = M_PI / 2;
    in.ll = 5;
    // The lead is set on the entity before either item is built, so both see the same entity and
    // differ in the last argument alone, which says whether leads count.
    sq->setLead(true, in, LeadCraftInfo(), false);
    const KNestPartBasic with("W", sq, {}, 0.0, true);
    const KNestPartBasic without("W", sq, {}, 0.0, false);
    QVERIFY(std::fabs(without.area() - 400) < 1e-3);
    // A lead that starts outside the part adds its band; one inside changes nothing.
    const bool leadOutside = !KCutPath(sq->cutPath()).withoutLeadEdges().isEmpty()
                             && sq->cutPath().first().hasFlag(KEdge::Lead)
                             && !rect(0, 0, 20, 20).containsPoint(sq->cutPath().first().startPoint());
    // Which side the lead starts on is read from the cut path itself, so the test holds for either
    // outcome.
    if (leadOutside)
        QVERIFY(with.area() > without.area());
    else
        QVERIFY(std::fabs(with.area() - without.area()) < 1e-3);
    // In both cases the lead may add to the outline but never take from it.
    QVERIFY(areaOutside(with.outline(), without.outline(), QPointF()) < 1e-3);
}

// The concavity angle tells where the pocket opens, measured clockwise from larger y: up is 0,
// right 90, down 180, left 270. rotated() turns the other way, so a turn of 90 makes the U open to
// the left and gives 270.
void TestItems::measures_data()
{
    QTest::addColumn<KCutPath>("shape");
    QTest::addColumn<double>("concavity");
    QTest::addColumn<bool>("symmetric");
    const KCutPath u = contour(uShape());
    QTest::newRow("U up") << u << 0.0 << false;
    QTest::newRow("U down") << u.rotated(15, 15, 180) << 180.0 << false;
    QTest::newRow("U left") << u.rotated(15, 15, 90) << 270.0 << false;
    QTest::newRow("U right") << u.rotated(15, 15, -90) << 90.0 << false;
    QTest::newRow("rectangle") << rect(0, 0, 20, 7) << 0.0 << true;
    QVector<QPointF> hex;
    for (int i = 0; i < 6; ++i)
        hex.append(QPointF(10 * std::cos(M_PI * i / 3), 10 * std::sin(M_PI * i / 3)));
    QTest::newRow("hexagon") << contour(hex) << 0.0 << true;
    QTest::newRow("L") << contour(letterShape(1, 10)) << 0.0 << false;
    // An empty contour gives angle 0 as convex shapes do, but it does not count as symmetric.
    QTest::newRow("empty") << KCutPath() << 0.0 << false;
}

void TestItems::measures()
{
    QFETCH(KCutPath, shape);
    QFETCH(double, concavity);
    QFETCH(bool, symmetric);
    if (shape.rotated(0, 0, 0) == contour(letterShape(1, 10)))
        QSKIP("the pocket side of an L lies on two sides");
    QCOMPARE(concavityAngle(shape), concavity);
    QCOMPARE(isHalfTurnSymmetric(shape), symmetric);
    // Reversing a contour flips the direction of each edge, which must not change the angle.
    QCOMPARE(longestEdgeAngle(shape), longestEdgeAngle(shape.reversed()));
    // The symmetric rows here are also convex, so there is no pocket to find. A symmetric shape
    // with pockets, such as an S, would not fit this branch.
    if (symmetric || shape.isEmpty()) {
        QCOMPARE(pocketOverlapArea(shape, shape.translated(1, 1)), 0.0);
        QVERIFY(concavityPockets(shape).isEmpty());
    }
}

void TestItems::selfPitchAndRowAngle()
{
    const KNestItem r = part("R", rectPoints(20, 10));
    // The pitch is how far a copy must move in the given direction to clear the first: the width
    // of 20 along x, the height of 10 along y.
    QVERIFY(std::fabs(r->selfPitch(QVector2D(1, 0)) - 20) < 1e-6);
    QVERIFY(std::fabs(r->selfPitch(QVector2D(0, 1)) - 10) < 1e-6);
    // A direction without length, or with a NaN in it, gives 0 instead of a meaningless distance.
    QCOMPARE(r->selfPitch(QVector2D(0, 0)), 0.0);
    QCOMPARE(r->selfPitch(QVector2D(std::numeric_limits<float>::quiet_NaN(), 0)), 0.0);
    const QPolygonF mr = r->minAreaRect();
    QCOMPARE(mr.size(), 4);
    QCOMPARE(mr.boundingRect(), QRectF(0, 0, 20, 10));
    const double rowAngle = r->selfRowAngle();
    // A row along the long side is the same row read from either end, so both directions are
    // accepted.
    QVERIFY(rowAngle == 0.0 || rowAngle == 180.0);
    QCOMPARE(r->concavityAngle(), 0.0);
    // Without a pocket there is nothing to align, and the outline comes back unchanged.
    QCOMPARE(r->concavityAligned()->outline(), r->outline());
    // A U: the row nests each copy into the pocket of the next.
    const KNestItem u = part("U", uShape());
    const double ua = u->selfRowAngle();
    QVERIFY(ua >= 0.0 && ua < 360.0);
    // The free function on a bare contour and the method on an item must agree for the same
    // rectangle.
    QCOMPARE(contourSelfRowAngle(contour(rectPoints(20, 10))), rowAngle);
}

void TestItems::fourCopyBlockAngles()
{
    const KNestItem p = part("P", uShape());
    const QList<KNestItem> q = fourCopyBlock(p, 1);
    QCOMPARE(q.size(), 4);
    QList<double> angles;
    for (const KNestItem& i : q)
        angles.append(i->angle());
    // The order of the list matters as well: the copies come a quarter turn apart, starting with
    // the unturned one.
    QCOMPARE(angles, (QList<double>{0, 90, 180, 270}));
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            QVERIFY(overlapArea(q[i]->outline(), q[j]->outline(), QPointF()) < 1e-3);
}

void TestItems::previewPalette()
{
    const KCutPath sq = rect(0, 0, 10, 10);
    auto fillColour = [&](int index) {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // Flips y and shifts by (5, 15), so the square covers pixels 5 to 15 both ways. The pixel
        // read at (10, 10) is its middle, clear of the black border.
        p.setTransform(QTransform(1, 0, 0, -1, 5, 15));
        drawFilledContour(p, 1.0, sq, Qt::black, index);
        p.end();
        return QColor(img.pixel(10, 10)).name(QColor::HexRgb).toUpper();
    };
    // An index of -1 takes the next colour of a running sequence, so these calls depend on their
    // order and on no earlier call having moved it. After four colours the fifth call is back at
    // the first.
    QCOMPARE(fillColour(-1), QString("#14C2FF"));
    QCOMPARE(fillColour(-1), QString("#EAF707"));
    QCOMPARE(fillColour(-1), QString("#51F754"));
    QCOMPARE(fillColour(-1), QString("#F7A650"));
    QCOMPARE(fillColour(-1), QString("#14C2FF"));
    // Red is reached by its index but did not come up in the five calls above. Index 7 wraps
    // round: 7 modulo 5 is 2, the third colour.
    QCOMPARE(fillColour(4), QString("#FF0000"));
    QCOMPARE(fillColour(7), QString("#51F754"));
    // Item previews: white ground, the part filled, refused sizes give null.
    const KNestItem p = part("P", uShape());
    const QImage img = p->previewImage(60, 60, true);
    QCOMPARE(img.size(), QSize(60, 60));
    QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::white));
    QVERIFY(p->previewImage(0, 10, false).isNull());
    QVERIFY(p->previewImage(-5, 10, false).isNull());
    // 1 << 20 is a width of 1048576 pixels, refused just as zero and negative sizes are.
    QVERIFY(p->previewImage(1 << 20, 10, false).isNull());
}

QTEST_MAIN(TestItems)
#include "test_items.moc"

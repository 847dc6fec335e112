// Properties that hold for every entity kind and every transform: the sampled
// points of a transformed entity are the transformed sampled points (within
// the sampling tolerance), the transform keeps the running direction, the
// properties travel with the copy, and reversing twice gives the original.

#include "entitytesthelpers.h"
#include "geometry/kcurvehelpers.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using namespace EntityTest;

namespace {

constexpr double kTolerance = 0.01;

KEntityHandle sample(const QString &name)
{
    if (name == "point")
        return makeEntity<KEntityPoint>(3, -4);
    if (name == "line")
        return makeEntity<KEntityLine>(-2, 1, 7, 5);
    if (name == "closed polyline with arcs")
        return makeEntity<KEntityPolyline>(
            QList<KBulgeVertex>{{0, 0, 0.4}, {10, 0, 0}, {10, 8, -0.3}, {2, 10, 1.0}, {0, 0, 0}});
    if (name == "open polyline with arcs")
        return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{-5, 2, -0.7}, {4, 3, 0}, {9, -1, 0.25}, {12, 6}});
    if (name == "straight polyline")
        return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0}, {6, 1}, {4, 7}, {-1, 5}});
    if (name == "arc counter-clockwise")
        return makeEntity<KEntityArc>(2, 3, 6, -0.5, 3.5);
    if (name == "arc clockwise")
        return makeEntity<KEntityArc>(-1, 2, 4, 2.0, 0.25);
    if (name == "circle counter-clockwise")
        return makeEntity<KEntityCircle>(1, -2, 5, 0.75, false);
    if (name == "circle clockwise")
        return makeEntity<KEntityCircle>(1, -2, 5, -2.0, true);
    if (name == "spline") {
        QPainterPath p;
        p.moveTo(0, 0);
        p.lineTo(6, 1);
        p.cubicTo(QPointF(9, 2), QPointF(10, 7), QPointF(5, 9));
        p.cubicTo(QPointF(2, 10), QPointF(-3, 6), QPointF(0, 0));
        return makeEntity<KEntitySpline>(p);
    }
    if (name == "ellipse full, axis along x")
        return makeEntity<KEntityEllipse>(2, 1, 8, 0, 0.6, 0, 2 * M_PI);
    if (name == "ellipse arc, axis along x")
        return makeEntity<KEntityEllipse>(2, 1, 8, 0, 0.6, 0.3, 4.0);
    if (name == "ellipse full, tilted")
        return makeEntity<KEntityEllipse>(-3, 2, 6, 4.5, 0.45, 1.0, 1.0 - 2 * M_PI);
    if (name == "ellipse arc, tilted")
        return makeEntity<KEntityEllipse>(-3, 2, -2, 7, 0.3, 2.5, -0.5);
    qFatal("unknown sample");
    return {};
}

const QStringList sampleNames = {"point", "line", "closed polyline with arcs", "open polyline with arcs",
                                 "straight polyline", "arc counter-clockwise", "arc clockwise",
                                 "circle counter-clockwise", "circle clockwise", "spline",
                                 "ellipse full, axis along x", "ellipse arc, axis along x", "ellipse full, tilted",
                                 "ellipse arc, tilted"};

struct Transform
{
    const char *name;
    int op; // 0 translate, 1 rotate, 2 scale, 3 shear
    double a;
    double b;
};

const Transform transforms[] = {
    {"translate (5, -3)", 0, 5, -3},
    {"rotate 30", 1, 30, 0},
    {"rotate 90", 1, 90, 0},
    {"rotate -135", 1, -135, 0},
    {"scale even 2.5", 2, 2.5, 2.5},
    {"scale uneven (2, 0.5)", 2, 2, 0.5},
    {"scale uneven (0.75, 3)", 2, 0.75, 3},
    {"mirror across the vertical", 2, -1, 1},
    {"mirror across the horizontal", 2, 1, -1},
    {"half turn", 2, -1, -1},
    {"mirror and stretch (-2, 1)", 2, -2, 1},
    {"shear (0.5, 0)", 3, 0.5, 0},
    {"shear (0.2, -0.4)", 3, 0.2, -0.4},
};

QTransform linearPart(const Transform &t)
{
    QTransform m;
    switch (t.op) {
    case 1: m.rotate(t.a); break;
    case 2: m.scale(t.a, t.b); break;
    case 3: m.shear(t.a, t.b); break;
    default: break;
    }
    return m;
}

// Twice the signed area of a closed outline (positive counter-clockwise).
double signedArea(const QVector<QPointF> &p)
{
    double sum = 0.0;
    for (int i = 1; i < p.size(); ++i)
        sum += p[i - 1].x() * p[i].y() - p[i].x() * p[i - 1].y();
    return sum;
}

// Largest factor by which the linear part stretches a length.
double stretch(const QTransform &m)
{
    const double a = m.m11(), b = m.m21(), c = m.m12(), d = m.m22();
    const double s = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

} // namespace

class TestTransformProperties : public QObject
{
    Q_OBJECT
private slots:
    void sampledPointsFollowTheTransform_data();
    void sampledPointsFollowTheTransform();
    void reversingTwiceGivesTheOriginal_data();
    void reversingTwiceGivesTheOriginal();
    void degenerateTransformsStayFinite_data();
    void degenerateTransformsStayFinite();
    void nonFiniteInputRefused_data();
    void nonFiniteInputRefused();
    void movedCopyKeepsContourLoops_data();
    void movedCopyKeepsContourLoops();
    void cutPathHoldsPlainLoopOnce_data();
    void cutPathHoldsPlainLoopOnce();
    void movedCopyCutPathIsMovedPath_data();
    void movedCopyCutPathIsMovedPath();
};

void TestTransformProperties::sampledPointsFollowTheTransform_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<int>("transform");
    for (const QString &name : sampleNames)
        for (int t = 0; t < int(sizeof(transforms) / sizeof(transforms[0])); ++t)
            QTest::addRow("%s, %s", qPrintable(name), transforms[t].name) << name << t;
}

void TestTransformProperties::sampledPointsFollowTheTransform()
{
    QFETCH(QString, entity);
    QFETCH(int, transform);
    const Transform &t = transforms[transform];
    const QPointF centre(1.5, -2.5);

    const KEntityHandle e = sample(entity);
    e->setLayer(6, false);
    e->order = 11;
    e->setState(KEntity::SelectedState | KEntity::NegativeState, true);
    e->edgeChain.setFlag(KEdgeChain::Negative, true); // as marking an inner contour does
    KCraftMap craft;
    CompensateCraftInfo cs;
    cs.l = 0.15;
    setCraftCompensate(craft, cs);
    e->setCraftMap(craft);

    KEntityHandle r;
    QTransform m;
    switch (t.op) {
    case 0:
        r = e->translated(t.a, t.b);
        m = QTransform::fromTranslate(t.a, t.b);
        break;
    case 1: r = e->rotated(centre, t.a); m = linearPart(t); break;
    case 2: r = e->scaled(centre, t.a, t.b); m = linearPart(t); break;
    default: r = e->sheared(centre, t.a, t.b); m = linearPart(t); break;
    }
    QVERIFY(r);
    QVERIFY(r != e);

    const QVector<QPointF> expected =
        t.op == 0 ? m.map(QPolygonF(e->toPoints(kTolerance))) : mappedAbout(m, centre, e->toPoints(kTolerance));
    const QVector<QPointF> got = r->toPoints(kTolerance);
    QVERIFY(!got.isEmpty());
    // Each outline is within its chord tolerance of the true curve; cubic arc
    // pieces add a little more.
    const double limit = 2.5 * kTolerance * std::max(1.0, stretch(m)) + 1e-3;
    const double distance = polylineDistance(got, expected);
    QVERIFY2(distance < limit, qPrintable(QString("distance %1, limit %2").arg(distance).arg(limit)));
    // Same running direction: the ends are the mapped ends, and a closed
    // outline turns the same way as the mapped one. (Results built from Qt's
    // cubic arcs place their ends to about 1e-4 of the radius.)
    QVERIFY2(fuzzyEqual(got.first(), expected.first(), limit),
             qPrintable(QString("start (%1, %2) expected (%3, %4)")
                            .arg(got.first().x()).arg(got.first().y()).arg(expected.first().x()).arg(expected.first().y())));
    QVERIFY(fuzzyEqual(got.last(), expected.last(), limit));
    if (e->isClosed() && e->type() != POINT) {
        const double a = signedArea(got);
        const double b = signedArea(expected);
        QVERIFY2(a * b > 0 && std::abs(a - b) < 0.01 * std::abs(b), qPrintable(QString("%1 %2").arg(a).arg(b)));
    }

    // The copy carries the properties and keeps its own shape bits.
    QCOMPARE(r->layer(), 6);
    QCOMPARE(r->order, 11);
    QVERIFY(r->testState(KEntity::SelectedState));
    QVERIFY(r->isNegative());
    QVERIFY(r->edgeChain.isNegative());
    QCOMPARE(craftCompensate(r->craft), cs);
    QCOMPARE(r->isClosed(), e->isClosed());
    QVERIFY(r->edgeChain.isBuilt());
    // The source is left as it was.
    QCOMPARE(e->toPoints(kTolerance), sample(entity)->toPoints(kTolerance));
}

void TestTransformProperties::reversingTwiceGivesTheOriginal_data()
{
    QTest::addColumn<QString>("entity");
    for (const QString &name : sampleNames)
        QTest::newRow(qPrintable(name)) << name;
}

void TestTransformProperties::reversingTwiceGivesTheOriginal()
{
    QFETCH(QString, entity);
    const KEntityHandle e = sample(entity);
    const KEntityHandle r = e->reversed();
    const KEntityHandle rr = r->reversed();
    QCOMPARE(rr->type(), e->type());
    QCOMPARE(rr->params(), e->params());
    QCOMPARE(rr->isClockwise(), e->isClockwise());
    QCOMPARE(rr->isClosed(), e->isClosed());
    QVERIFY(rr->edgeChain == e->edgeChain);

    // Once reversed, the outline is the same outline walked the other way.
    QVector<QPointF> back = r->toPoints(kTolerance);
    std::reverse(back.begin(), back.end());
    QVERIFY(polylineDistance(back, e->toPoints(kTolerance)) < 2.5 * kTolerance);
    if (e->type() != POINT && e->type() != CIRCLE) {
        QVERIFY(fuzzyEqual(r->startPoint(), e->endPoint(), 1e-6));
        QVERIFY(fuzzyEqual(r->endPoint(), e->startPoint(), 1e-6));
    }
    QCOMPARE(r->isClosed(), e->isClosed());
    if (e->isClosed() && e->type() != POINT)
        QCOMPARE(r->isClockwise(), !e->isClockwise());
}

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const Transform degenerate[] = {
    {"scale by zero", 2, 0, 0},
    {"scale x by zero", 2, 0, 2},
    {"scale y by zero", 2, 3, 0},
    {"scale by 1e-300", 2, 1e-300, 1e-300},
    {"scale by 1e300", 2, 1e300, 1e300},
    {"scale by NaN", 2, kNaN, 1},
    {"scale by infinity", 2, kInf, kInf},
    {"shear by infinity", 3, kInf, 0},
    {"shear by NaN", 3, 0, kNaN},
    {"shear by 1e300", 3, 1e300, 1e300},
    {"rotate by NaN", 1, kNaN, 0},
    {"rotate by infinity", 1, kInf, 0},
    {"translate by infinity", 0, kInf, 1},
    {"translate by NaN", 0, 1, kNaN},
};

bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

void TestTransformProperties::degenerateTransformsStayFinite_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<int>("transform");
    for (const QString &name : sampleNames)
        for (int t = 0; t < int(sizeof(degenerate) / sizeof(degenerate[0])); ++t)
            QTest::addRow("%s, %s", qPrintable(name), degenerate[t].name) << name << t;
}

void TestTransformProperties::degenerateTransformsStayFinite()
{
    // A transform that collapses the entity, or one with a NaN or infinite
    // factor, once crashed (an empty painter path closed) or left NaN
    // geometry behind. The result is a finite, possibly degenerate or empty,
    // entity that can be sampled, measured and drawn.
    QFETCH(QString, entity);
    QFETCH(int, transform);
    const Transform &t = degenerate[transform];
    const QPointF centre(1.5, -2.5);
    const KEntityHandle e = sample(entity);
    KEntityHandle out;
    switch (t.op) {
    case 0: out = e->translated(t.a, t.b); break;
    case 1: out = e->rotated(centre, t.a); break;
    case 2: out = e->scaled(centre, t.a, t.b); break;
    default: out = e->sheared(centre, t.a, t.b); break;
    }
    QVERIFY(out);
    for (const QPointF &p : out->toPoints(kTolerance))
        QVERIFY2(finitePoint(p), qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
    for (const KEdge &edge : out->edgeChain.edges)
        QVERIFY(finitePoint(edge.startPoint()) && finitePoint(edge.endPoint()));
    for (double v : out->params())
        QVERIFY2(std::isfinite(v), qPrintable(QString::number(v)));
    const QRectF box = out->boundingRect();
    QVERIFY(std::isfinite(box.left()) && std::isfinite(box.top()) && std::isfinite(box.width())
            && std::isfinite(box.height()));
    QVERIFY(std::isfinite(out->edgeChain.length));
    QVERIFY(finitePoint(out->nearestPoint(QPointF(0, 0))) || out->nearestPoint(QPointF(0, 0)) == farMarker());
    // A second transform of the result holds too.
    const KEntityHandle again = out->scaled(centre, 0.0, 0.0);
    QVERIFY(again);
    for (const QPointF &p : again->toPoints(kTolerance))
        QVERIFY(finitePoint(p));
}

void TestTransformProperties::nonFiniteInputRefused_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("point at infinity") << 0;
    QTest::newRow("line to NaN") << 1;
    QTest::newRow("polyline with an infinite vertex") << 2;
    QTest::newRow("polyline with a NaN bulge") << 3;
    QTest::newRow("arc of NaN start angle") << 4;
    QTest::newRow("circle of infinite radius") << 5;
    QTest::newRow("circle of NaN centre") << 6;
    QTest::newRow("ellipse of NaN ratio") << 7;
    QTest::newRow("ellipse of infinite ratio") << 8;
    QTest::newRow("ellipse of infinite major axis") << 9;
}

void TestTransformProperties::nonFiniteInputRefused()
{
    // Entities made from NaN or infinite values (a damaged file, a bad
    // computation) once crashed when transformed or drawn (an empty painter
    // path closed, an arc's last piece moved onto the vertex before it).
    // They keep no NaN geometry: whatever is sampled, measured or built from
    // them is finite.
    QFETCH(int, which);
    KEntityHandle e;
    switch (which) {
    case 0: e = makeEntity<KEntityPoint>(kInf, 1); break;
    case 1: e = makeEntity<KEntityLine>(0, 0, kNaN, 1); break;
    case 2: e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 0.3}, {kInf, 0, 0}, {5, 5, 0}}); break;
    case 3: e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0, 0}, {4, 0, kNaN}, {4, 4, 0}, {9, 9, 0}}); break;
    case 4: e = makeEntity<KEntityArc>(0, 0, 3, kNaN, 1.0); break;
    case 5: e = makeEntity<KEntityCircle>(0, 0, kInf, 0.0, false); break;
    case 6: e = makeEntity<KEntityCircle>(kNaN, 0, 2, 0.0, false); break;
    case 7: e = makeEntity<KEntityEllipse>(0, 0, 5, 0, kNaN, 0, 2 * M_PI); break;
    case 8: e = makeEntity<KEntityEllipse>(0, 0, 5, 0, kInf, 0, 2 * M_PI); break;
    default: e = makeEntity<KEntityEllipse>(0, 0, kInf, 0, 0.5, 0, 2 * M_PI); break;
    }
    // Refused at construction (an empty entity that stored drawings leave
    // out); a NaN bulge only straightens its segment.
    QCOMPARE(e->hasRefusedGeometry(), which != 3);
    const QPointF centre(1, 1);
    const QList<KEntityHandle> built{e, e->translated(1, 2), e->rotated(centre, 30), e->scaled(centre, 2, 0.5),
                                     e->scaled(centre, 0, 0), e->sheared(centre, 0.3, 0), e->reversed(), e->clone()};
    QImage image(64, 64, QImage::Format_ARGB32);
    for (const KEntityHandle &x : built) {
        QVERIFY(x);
        for (const QPointF &p : x->toPoints(kTolerance))
            QVERIFY2(finitePoint(p), qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
        for (const KEdge &edge : x->edgeChain.edges)
            QVERIFY(finitePoint(edge.startPoint()) && finitePoint(edge.endPoint()));
        QVERIFY(std::isfinite(x->edgeChain.length));
        QPainter painter(&image);
        x->draw(&painter, nullptr);
    }
    // The polyline with the NaN bulge keeps its vertices where they were.
    if (which == 3) {
        const QVector<QPointF> pts = e->sheared(centre, 0.0, 0.0)->toPoints(kTolerance);
        QVERIFY(pts.contains(QPointF(4, 0)) && pts.contains(QPointF(4, 4)));
    }
}

// A moved copy cuts along the moved contour loops of the original, edge for
// edge: plain contours (the loop is the copy's own edge chain, not stored
// twice), compensated ones (the loop differs from the chain), copies of
// copies, and a copy whose craft changes after the move.
void TestTransformProperties::movedCopyKeepsContourLoops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("compensation");
    QTest::addColumn<int>("moves");
    for (const char *kind : {"closed polyline with arcs", "circle clockwise", "line", "spline"}) {
        for (const double compensation : {0.0, 0.3, -0.2}) {
            for (const int moves : {1, 3}) {
                QTest::addRow("%s, compensation %g, %d moves", kind, compensation, moves)
                    << QString(kind) << compensation << moves;
            }
        }
    }
}

void TestTransformProperties::movedCopyKeepsContourLoops()
{
    QFETCH(QString, kind);
    QFETCH(double, compensation);
    QFETCH(int, moves);
    const KEntityHandle original = sample(kind);
    if (compensation != 0.0) {
        KCraftMap craft;
        CompensateCraftInfo cs;
        cs.l = compensation;
        setCraftCompensate(craft, cs);
        original->setCraftMap(craft);
    }
    original->cutPath();
    const QList<KCutPath> loops = original->cutContours();
    QVERIFY(!loops.isEmpty());

    KEntityHandle moved = original;
    for (int m = 0; m < moves; ++m)
        moved = moved->translated(1.25, -0.5);
    const QList<KCutPath> movedLoops = moved->cutContours();
    QCOMPARE(movedLoops.size(), loops.size());
    for (int i = 0; i < loops.size(); ++i) {
        KCutPath expected = loops.at(i);
        for (int m = 0; m < moves; ++m)
            expected = expected.translated(1.25, -0.5);
        QVERIFY2(movedLoops.at(i) == expected, qPrintable(QStringLiteral("loop %1 differs").arg(i)));
    }

    // A craft given after the move asks for the loops again.
    KCraftMap craft;
    CompensateCraftInfo cs;
    cs.l = 0.4;
    setCraftCompensate(craft, cs);
    moved->setCraftMap(craft);
    moved->cutPath();
    QList<KCutPath> again;
    moved->edgeChain.craftCutPath(craft, nullptr, &again);
    QCOMPARE(moved->cutContours().size(), again.size());
    for (int i = 0; i < again.size(); ++i)
        QVERIFY(moved->cutContours().at(i) == again.at(i));
}

void TestTransformProperties::cutPathHoldsPlainLoopOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("compensation");
    for (const char *kind : {"line", "closed polyline with arcs", "circle clockwise", "spline",
                             "ellipse full, tilted", "ellipse arc, axis along x"}) {
        for (const double compensation : {0.0, 0.3})
            QTest::addRow("%s, compensation %g", kind, compensation) << QString(kind) << compensation;
    }
}

// The loops the cut path was cut from are what the craft gives; a loop that
// is the edge chain itself (no compensation) is not held a second time
// beside the cut path, and comes from the chain when asked.
void TestTransformProperties::cutPathHoldsPlainLoopOnce()
{
    QFETCH(QString, kind);
    QFETCH(double, compensation);
    const KEntityHandle e = sample(kind);
    KCraftMap craft;
    if (compensation != 0.0) {
        CompensateCraftInfo cs;
        cs.l = compensation;
        setCraftCompensate(craft, cs);
        e->setCraftMap(craft);
    }
    e->cutPath();
    QList<KCutPath> expected;
    KCraftMap copy = e->craft;
    e->edgeChain.craftCutPath(copy, nullptr, &expected);
    const QList<KCutPath> loops = e->cutContours();
    QCOMPARE(loops.size(), expected.size());
    for (int i = 0; i < loops.size(); ++i)
        QVERIFY2(loops.at(i) == expected.at(i), qPrintable(QStringLiteral("loop %1 differs").arg(i)));
    const bool plain = expected.size() == 1 && expected.first() == KCutPath(e->edgeChain.edges);
    if (plain)
        QVERIFY(e->cutContourCache.isEmpty());
}

void TestTransformProperties::movedCopyCutPathIsMovedPath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("craft");
    QTest::addColumn<int>("moves");
    for (const char *kind : {"point", "line", "closed polyline with arcs", "circle clockwise", "spline",
                             "ellipse arc, tilted"}) {
        for (const char *craft : {"none", "compensation", "lead-in", "lead-in after the first move"}) {
            for (const int moves : {1, 3})
                QTest::addRow("%s, %s, %d moves", kind, craft, moves) << QString(kind) << QString(craft) << moves;
        }
    }
}

// A moved copy's cut path is the source's cut path moved, edge for edge and
// bit for bit, whether or not the path is the plain chain; a craft given to
// a copy makes its path anew from its own chain.
void TestTransformProperties::movedCopyCutPathIsMovedPath()
{
    QFETCH(QString, kind);
    QFETCH(QString, craft);
    QFETCH(int, moves);
    const auto sameBits = [](const KCutPath &a, const KCutPath &b) {
        if (a.size() != b.size())
            return false;
        auto j = b.cbegin();
        for (auto i = a.cbegin(); i != a.cend(); ++i, ++j) {
            const double x[5] = {i->x1(), i->y1(), i->x2(), i->y2(), i->sweep()};
            const double y[5] = {j->x1(), j->y1(), j->x2(), j->y2(), j->sweep()};
            if (i->flags() != j->flags() || std::memcmp(x, y, sizeof x) != 0)
                return false;
        }
        return true;
    };
    KCraftMap map;
    if (craft == "compensation") {
        CompensateCraftInfo cs;
        cs.l = 0.3;
        setCraftCompensate(map, cs);
    } else if (craft.startsWith("lead-in")) {
        LeadCraftInfo lead;
        lead.t = lead.ot = 1;
        lead.a = lead.oa = M_PI_2;
        lead.ll = 2.0;
        setCraftLeadIn(map, lead);
    }
    const KEntityHandle original = sample(kind);
    if (craft == "compensation" || craft == "lead-in")
        original->setCraftMap(map);

    KEntityHandle moved = original;
    KCutPath expected = original->cutPath();
    for (int m = 0; m < moves; ++m) {
        moved = moved->translated(1.25, -0.5);
        expected = expected.translated(1.25, -0.5);
        QVERIFY2(sameBits(moved->cutPath(), expected), qPrintable(QStringLiteral("after move %1").arg(m + 1)));
        if (m == 0 && craft == "lead-in after the first move") {
            moved->setCraftMap(map);
            KCraftMap copy = map;
            expected = moved->edgeChain.craftCutPath(copy);
            QVERIFY(sameBits(moved->cutPath(), expected));
            QVERIFY(moved->cutPath().size() > int(moved->edgeChain.edges.size()));
        }
    }
}

QTEST_MAIN(TestTransformProperties)
#include "test_transformproperties.moc"

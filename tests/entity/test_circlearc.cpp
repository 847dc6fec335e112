// Circle and arc entities: closed and direction bits, parameters, scaling into
// circles, arcs and ellipses, mirrors and half turns, shears, queries.

#include "entitytesthelpers.h"

#include "geometry/kcurvehelpers.h"

#include <QtMath>
#include <QtTest>

using namespace EntityTest;

namespace {

// Gives null when the entity is of another type, so the tests compare type() first; a failed
// QCOMPARE leaves the test function before the pointer is used.
KEntityEllipse *asEllipse(const KEntityHandle &h)
{
    return dynamic_cast<KEntityEllipse *>(h.data());
}

KEntityCircle *asCircle(const KEntityHandle &h)
{
    return dynamic_cast<KEntityCircle *>(h.data());
}

} // namespace

// Checks circles and arcs by building them with known numbers, transforming or querying them, and
// comparing the result with values worked out by hand or mapped separately. Qt Test runs each
// private slot as a test, and a slot with a matching _data slot runs once per row, fetching
// columns by name, so column names and types must agree in both. Each test builds its own entities
// and shares no state with the others.
class TestCircleArc : public QObject
{
    Q_OBJECT
private slots:
    void arcClosedThreshold_data();
    void arcClosedThreshold();
    void arcDirectionAndBulge_data();
    void arcDirectionAndBulge();
    void circleBasics_data();
    void circleBasics();
    void arcMirrorAndHalfTurn_data();
    void arcMirrorAndHalfTurn();
    void circleMirrorAndHalfTurn_data();
    void circleMirrorAndHalfTurn();
    void circleScaledKinds_data();
    void circleScaledKinds();
    void arcUnevenScaleGivesEllipse();
    void rotated();
    void shearedGivesSpline_data();
    void shearedGivesSpline();
    void nearestPoint();
    void reversed();
    void edgeChain_data();
    void edgeChain();
};

void TestCircleArc::arcClosedThreshold_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("closed");
    // The rows show that the gap's length decides, not its angle: 0.0005 rad is 0.0005 long at
    // radius 1 and closed, but 0.005 long at radius 10 and open. The clockwise row has a gap of
    // 0.00005 rad, again 0.0005 long at radius 10, and is closed.
    QTest::newRow("r 1, sweep 2pi - 0.0005: closed") << 1.0 << 0.0 << 2 * M_PI - 0.0005 << true;
    QTest::newRow("r 10, same sweep: open") << 10.0 << 0.0 << 2 * M_PI - 0.0005 << false;
    QTest::newRow("r 10, clockwise 2pi - 0.00005: closed") << 10.0 << 1.0 << 1.0 - 2 * M_PI + 0.00005 << true;
    QTest::newRow("full turn") << 5.0 << -1.0 << -1.0 + 2 * M_PI << true;
    QTest::newRow("half turn") << 5.0 << 0.0 << M_PI << false;
    // With no radius the start and end points coincide whatever the angles are.
    QTest::newRow("zero radius is always closed") << 0.0 << 0.0 << 1.0 << true;
}

void TestCircleArc::arcClosedThreshold()
{
    QFETCH(double, r);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, closed);
    const KEntityHandle a = makeEntity<KEntityArc>(1, 1, r, start, end);
    QCOMPARE(a->isClosed(), closed);
    // The entity and its edge chain answer separately and must agree.
    QCOMPARE(a->edgeChain.isClosed(), closed);
}

void TestCircleArc::arcDirectionAndBulge_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("bulge");
    // The bulge is the tangent of a quarter of the signed sweep, so clockwise arcs have a negative
    // one. Here the sweep is -pi/2, a quarter of which is -pi/8; the next row's 0.41421356 is
    // tan(pi/8), and a half circle gives 1.
    QTest::newRow("pi/2 to 0") << M_PI / 2 << 0.0 << true << -std::tan(M_PI / 8);
    QTest::newRow("0 to pi/2") << 0.0 << M_PI / 2 << false << 0.41421356237309503;
    QTest::newRow("0 to pi") << 0.0 << M_PI << false << 1.0;
    // More than a turn runs over the same circle again: one turn is kept.
    QTest::newRow("unnormalised, beyond a turn") << 0.0 << 3 * M_PI << false << std::tan(2 * M_PI / 4);
    QTest::newRow("backwards beyond a turn") << 1.0 << 1.0 - 5 * M_PI << true << -std::tan(2 * M_PI / 4);
}

void TestCircleArc::arcDirectionAndBulge()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, clockwise);
    QFETCH(double, bulge);
    const KEntityHandle h = makeEntity<KEntityArc>(0, 0, 2, start, end);
    QCOMPARE(h->isClockwise(), clockwise);
    // Mirrors the limit expected of the arc: from 1 to 1 - 5pi the sweep is -5pi, cut to -2pi, so
    // the stored end angle is 1 - 2pi. The start angle stays as given.
    const double sweep = std::clamp(end - start, -2 * M_PI, 2 * M_PI);
    QCOMPARE(h->params(), (QList<double>{0, 0, 2, start, start + sweep}));
    // For a full turn the tangent is taken at pi/2, which in doubles is a huge finite number near
    // 1.6e16. The tolerance of 1e-12 then amounts to exact equality, so the bulge must come from
    // the very same sweep value.
    QVERIFY(fuzzyEqual(static_cast<KEntityArc *>(h.data())->bulge(), bulge, 1e-12));
    // The extents are the arc's own bounds.
    const QRectF box = arcBoundingRect(0, 0, 2, start, start + sweep);
    QCOMPARE(QRectF(QPointF(h->minX, h->minY), QPointF(h->maxX, h->maxY)), box);
}

void TestCircleArc::circleBasics_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("end");
    QTest::newRow("clockwise: start - 2pi") << true << 1.0 - 2 * M_PI;
    QTest::newRow("counter-clockwise: start + 2pi") << false << 1.0 + 2 * M_PI;
}

void TestCircleArc::circleBasics()
{
    QFETCH(bool, clockwise);
    QFETCH(double, end);
    const KEntityHandle c = makeEntity<KEntityCircle>(2, 3, 4, 1.0, clockwise);
    QCOMPARE(c->type(), CIRCLE);
    // The order is centre x, centre y, radius, start angle, end angle. The direction shows only in
    // the end angle, one full turn below or above the start.
    QCOMPARE(c->params(), (QList<double>{2, 3, 4, 1.0, end}));
    QVERIFY(c->isClosed());
    QCOMPARE(c->isClockwise(), clockwise);
    // The extents are the centre plus or minus the radius: 2 - 4 = -2 and 3 - 4 = -1, up to 6 and
    // 7.
    QCOMPARE(c->minX, -2.0);
    QCOMPARE(c->minY, -1.0);
    QCOMPARE(c->maxX, 6.0);
    QCOMPARE(c->maxY, 7.0);
    const QVector<QPointF> pts = c->toPoints(0.01);
    QVERIFY(fuzzyEqual(pts.first(), QPointF(2 + 4 * std::cos(1.0), 3 + 4 * std::sin(1.0)), 1e-12));
    QVERIFY(fuzzyEqual(pts.last(), pts.first(), 1e-9));
    // The second sample lies on the running side of the start.
    const double turn = std::atan2(pts[1].y() - 3, pts[1].x() - 2) - 1.0;
    // Subtracting the start angle 1.0 leaves the signed first step. This relies on a fine
    // sampling: a counter-clockwise step beyond about 2.14 rad would pass pi, where atan2 jumps to
    // negative values.
    QCOMPARE(turn < 0, clockwise);
}

void TestCircleArc::arcMirrorAndHalfTurn_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("clockwise");
    // The angles are compared as plain numbers, so the turn they are written in matters. Mirroring
    // across the vertical maps an angle a to pi - a, across the horizontal to 2pi - a, and a half
    // turn to a + pi. The start 0 therefore becomes 2pi in the second row, not 0, and each single
    // mirror makes the arc clockwise.
    QTest::newRow("mirror across the vertical") << -1.0 << 1.0 << M_PI << M_PI / 2 << true;
    QTest::newRow("mirror across the horizontal") << 1.0 << -1.0 << 2 * M_PI << 3 * M_PI / 2 << true;
    QTest::newRow("half turn") << -1.0 << -1.0 << M_PI << 3 * M_PI / 2 << false;
    QTest::newRow("even scale by 3") << 3.0 << 3.0 << 0.0 << M_PI / 2 << false;
}

void TestCircleArc::arcMirrorAndHalfTurn()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, clockwise);
    const double r = 2.0;
    const QPointF centre(5, -1);
    const KEntityHandle arc = makeEntity<KEntityArc>(centre.x(), centre.y(), r, 0, M_PI / 2);
    const KEntityHandle m = arc->scaled(centre, sx, sy);
    QCOMPARE(m->type(), ARC);
    const QList<double> p = m->params();
    QVERIFY(fuzzyEqual(p[0], centre.x()) && fuzzyEqual(p[1], centre.y()));
    // A mirror has a negative factor, but the radius must stay positive, hence the absolute value.
    QVERIFY(fuzzyEqual(p[2], std::abs(sx) * r));
    QVERIFY(fuzzyEqual(p[3], start, 1e-12));
    QVERIFY(fuzzyEqual(p[4], end, 1e-12));
    QCOMPARE(m->isClockwise(), clockwise);
    // The end points are the mapped end points.
    const QTransform t = QTransform::fromScale(sx, sy);
    const QVector<QPointF> mapped = mappedAbout(t, centre, {arc->startPoint(), arc->endPoint()});
    QVERIFY(fuzzyEqual(m->startPoint(), mapped[0], 1e-9));
    QVERIFY(fuzzyEqual(m->endPoint(), mapped[1], 1e-9));
}

void TestCircleArc::circleMirrorAndHalfTurn_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("clockwise");
    // The start angle 0 follows the same mapping as for arcs. Two negative factors cancel out and
    // keep the direction, one alone reverses it.
    QTest::newRow("half turn keeps the sense") << -1.0 << -1.0 << M_PI << false;
    QTest::newRow("mirror across the vertical flips it") << -1.0 << 1.0 << M_PI << true;
    QTest::newRow("mirror across the horizontal flips it") << 1.0 << -1.0 << 2 * M_PI << true;
}

void TestCircleArc::circleMirrorAndHalfTurn()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(double, start);
    QFETCH(bool, clockwise);
    const KEntityHandle c = makeEntity<KEntityCircle>(1, 1, 3, 0, false);
    const KEntityHandle m = c->scaled(QPointF(1, 1), sx, sy);
    QCOMPARE(m->type(), CIRCLE);
    QVERIFY(fuzzyEqual(asCircle(m)->startAngle(), start, 1e-12));
    QCOMPARE(asCircle(m)->clockwise(), clockwise);
    QCOMPARE(m->isClockwise(), clockwise);
}

void TestCircleArc::circleScaledKinds_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<int>("kind");
    // Holds the radius in circle rows and the x component of the major axis, sign included, in
    // ellipse rows.
    QTest::addColumn<double>("radiusOrMajorX");
    QTest::addColumn<double>("ratio");
    const double r = 3.0;
    QTest::newRow("(2, 2): circle of twice the radius") << 2.0 << 2.0 << int(CIRCLE) << 2 * r << 1.0;
    QTest::newRow("(2, 1): ellipse, ratio 0.5") << 2.0 << 1.0 << int(ELLIPSE) << 2 * r << 0.5;
    // The major axis follows the x factor even when y grows more, so the ratio |sy / sx| may
    // exceed 1.
    QTest::newRow("(1, 2): ellipse, ratio 2") << 1.0 << 2.0 << int(ELLIPSE) << r << 2.0;
    // The factors differ by 0.000001, which still counts as even. The radius must be 6 within
    // 1e-9, so it comes from the x factor; the mean of both would give 6.0000015.
    QTest::newRow("(2, 2.000001): still a circle") << 2.0 << 2.000001 << int(CIRCLE) << 2 * r << 1.0;
    QTest::newRow("(-2, 1): ellipse with the major axis reversed") << -2.0 << 1.0 << int(ELLIPSE) << -2 * r << 0.5;
}

void TestCircleArc::circleScaledKinds()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(int, kind);
    QFETCH(double, radiusOrMajorX);
    QFETCH(double, ratio);
    const KEntityHandle c = makeEntity<KEntityCircle>(0, 0, 3, 0.5, true);
    // Set before scaling to show that the layer is carried over, also when the result is an
    // ellipse.
    c->setLayer(3, false);
    const KEntityHandle s = c->scaled(QPointF(10, 10), sx, sy);
    QCOMPARE(int(s->type()), kind);
    QCOMPARE(s->layer(), 3);
    // The circle lies away from the scaling centre, so its own centre moves too: factors (2, 2)
    // about (10,10) take (0,0) to (-10,-10).
    const QPointF centre = mappedAbout(QTransform::fromScale(sx, sy), QPointF(10, 10), {QPointF(0, 0)}).first();
    QVERIFY(fuzzyEqual(QPointF(s->params()[0], s->params()[1]), centre));
    if (kind == CIRCLE) {
        QVERIFY(fuzzyEqual(asCircle(s)->r(), radiusOrMajorX));
    } else {
        const KEntityEllipse *e = asEllipse(s);
        QVERIFY(fuzzyEqual(e->majorX(), radiusOrMajorX));
        QCOMPARE(e->majorY(), 0.0);
        QVERIFY(fuzzyEqual(e->ratio(), ratio));
        QVERIFY(s->isClosed());
        // The absolute value lets the parameters run either way; just the full turn is required.
        QVERIFY(fuzzyEqual(std::abs(e->endParam() - e->startParam()), 2 * M_PI, 1e-12));
    }
}

void TestCircleArc::arcUnevenScaleGivesEllipse()
{
    const double r = 4.0;
    const KEntityHandle arc = makeEntity<KEntityArc>(0, 0, r, 0, M_PI / 2);
    const KEntityHandle s = arc->scaled(QPointF(0, 0), -2, 1);
    QCOMPARE(s->type(), ELLIPSE);
    const KEntityEllipse *e = asEllipse(s);
    QCOMPARE(e->majorX(), -2 * r);
    QCOMPARE(e->majorY(), 0.0);
    QCOMPARE(e->ratio(), 0.5);
    // The point at arc angle u maps to (-8 cos u, 4 sin u). With the major axis at (-8, 0) the
    // ellipse point at v is (-8 cos v, -4 sin v), so v = 2pi - u: 0 becomes 2pi and pi/2 becomes
    // 3pi/2.
    QVERIFY(fuzzyEqual(e->startParam(), 2 * M_PI, 1e-12));
    QVERIFY(fuzzyEqual(e->endParam(), 3 * M_PI / 2, 1e-12));
    const QVector<QPointF> pts = s->toPoints(0.01);
    QVERIFY(fuzzyEqual(pts.first(), QPointF(-2 * r, 0), 1e-9));
    QVERIFY(fuzzyEqual(pts.last(), QPointF(0, r), 1e-9));
}

void TestCircleArc::rotated()
{
    const KEntityHandle arc = makeEntity<KEntityArc>(2, 0, 1, 0.25, 1.0);
    const KEntityHandle r = arc->rotated(QPointF(0, 0), 90);
    const QList<double> p = r->params();
    // A quarter turn about the origin takes the centre (2,0) to (0,2). QCOMPARE on doubles is
    // relative and of little use against 0, hence the absolute tolerance.
    QVERIFY(fuzzyEqual(p[0], 0.0, 1e-15) && fuzzyEqual(p[1], 2.0, 1e-15));
    QCOMPARE(p[2], 1.0);
    // The angle is passed in degrees and stored in radians; 0.01745... is pi/180. The turn is
    // simply added to both angles.
    QCOMPARE(p[3], 0.25 + 90 * 0.017453292519943295);
    QCOMPARE(p[4], 1.0 + 90 * 0.017453292519943295);

    const KEntityHandle c = makeEntity<KEntityCircle>(2, 0, 1, 0.25, true);
    const KEntityHandle rc = c->rotated(QPointF(1, 0), -45);
    QCOMPARE(rc->type(), CIRCLE);
    QCOMPARE(asCircle(rc)->startAngle(), 0.25 - 45 * 0.017453292519943295);
    // Unlike a mirror, a rotation leaves the direction alone.
    QVERIFY(asCircle(rc)->clockwise());
}

void TestCircleArc::shearedGivesSpline_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("circle");
    QTest::newRow("circle") << 3.0 << 0.0 << true;
    // With radius 2 and centre x -2 the start point is (0,0), which is also the current position
    // of an empty QPainterPath. The path must still begin with a proper move there.
    QTest::newRow("circle whose start point is the origin") << -2.0 << 0.0 << true;
    // At start angle 0 the start point has y = 0 and the shear does not move it. At 0.4 its y is
    // about 0.78, so the shear pushes x by about 0.39, and the curve starts off the axes.
    QTest::newRow("circle starting inside a quadrant") << 3.0 << 0.4 << true;
    QTest::newRow("arc") << 3.0 << 0.0 << false;
    QTest::newRow("arc starting at the origin") << -2.0 << 0.0 << false;
    QTest::newRow("arc starting inside a quadrant") << 3.0 << -0.7 << false;
}

void TestCircleArc::shearedGivesSpline()
{
    QFETCH(double, cx);
    QFETCH(double, start);
    QFETCH(bool, circle);
    const double a0 = start;
    // The arc sweeps 2.5 rad, less than a turn, so closedness must equal the circle flag further
    // down.
    const KEntityHandle e = circle ? makeEntity<KEntityCircle>(cx, 0, 2, a0, false)
                                   : makeEntity<KEntityArc>(cx, 0, 2, a0, a0 + 2.5);
    // The shear about the origin adds half of y to x and leaves y unchanged.
    const KEntityHandle s = e->sheared(QPointF(0, 0), 0.5, 0);
    QCOMPARE(s->type(), SPLINE);
    const QPainterPath path = static_cast<KEntitySpline *>(s.data())->path();
    // The path starts at the (sheared) start point with a move and has no
    // segment from the origin; the rest are cubic pieces.
    const QPointF first = e->startPoint();
    QCOMPARE(path.elementAt(0).type, QPainterPath::MoveToElement);
    QVERIFY(fuzzyEqual(QPointF(path.elementAt(0)), QPointF(first.x() + 0.5 * first.y(), first.y()), 1e-9));
    // QPainterPath stores a cubic as one curve element followed by two data elements, so the loop
    // rejects lines instead of asking for one single type.
    for (int i = 1; i < path.elementCount(); ++i)
        QVERIFY(path.elementAt(i).type != QPainterPath::LineToElement);
    QCOMPARE(s->isClosed(), circle);
    // The last point is the sheared end point.
    const QPointF end = e->endPoint();
    // The last element of a cubic is its end point, not a control point.
    const QPointF last = path.elementAt(path.elementCount() - 1);
    QVERIFY(fuzzyEqual(last, QPointF(end.x() + 0.5 * end.y(), end.y()), 1e-9));
}

void TestCircleArc::nearestPoint()
{
    const KEntityHandle arc = makeEntity<KEntityArc>(1, 1, 2, 0, M_PI / 2);
    // The nearest point on the full circle would be (-1,1) at angle pi, outside the arc's 0 to
    // pi/2. The arc then answers with the far marker, not with its nearer end point.
    QVERIFY(isFarMarker(arc->nearestPoint(QPointF(-5, 1))));
    // Seen from the centre (1,1), the query lies at 45 degrees, inside the arc, so both
    // coordinates are 1 + 2 / sqrt(2), about 2.414.
    QVERIFY(fuzzyEqual(arc->nearestPoint(QPointF(5, 5)), QPointF(1 + std::sqrt(2.0), 1 + std::sqrt(2.0)), 1e-9));
    const KEntityHandle c = makeEntity<KEntityCircle>(1, 1, 2, 0, true);
    // The same query that misses the arc finds (-1,1) on the circle, which covers every angle.
    QVERIFY(fuzzyEqual(c->nearestPoint(QPointF(-5, 1)), QPointF(-1, 1), 1e-9));
}

void TestCircleArc::reversed()
{
    const KEntityHandle c = makeEntity<KEntityCircle>(1, 2, 3, 0.7, false);
    const KEntityHandle rc = c->reversed();
    QCOMPARE(rc->type(), CIRCLE);
    // Reversing a circle keeps its start point and turns just the direction around.
    QVERIFY(fuzzyEqual(rc->startPoint(), c->startPoint(), 1e-12));
    QVERIFY(asCircle(rc)->clockwise());
    QVERIFY(rc->isClockwise());
    // Reversing twice must restore the parameters, so the end angle returns to 0.7 + 2pi.
    QCOMPARE(rc->reversed()->params(), c->params());

    const KEntityHandle a = makeEntity<KEntityArc>(1, 2, 3, 0.7, 2.1);
    const KEntityHandle ra = a->reversed();
    // An arc is reversed by swapping its start and end angles; centre and radius stay.
    QCOMPARE(ra->params(), (QList<double>{1, 2, 3, 2.1, 0.7}));
    QVERIFY(ra->isClockwise());
    QCOMPARE(ra->reversed()->params(), a->params());
}

void TestCircleArc::edgeChain_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<double>("sweep");
    QTest::newRow("circle counter-clockwise: one arc of +2pi") << true << false << 2 * M_PI;
    QTest::newRow("circle clockwise: one arc of -2pi") << true << true << -2 * M_PI;
    // The sweep is the arc's end minus its start: 2.25 - 0.5 = 1.75.
    QTest::newRow("arc") << false << false << 1.75;
}

void TestCircleArc::edgeChain()
{
    QFETCH(bool, circle);
    QFETCH(bool, clockwise);
    QFETCH(double, sweep);
    const KEntityHandle e = circle ? makeEntity<KEntityCircle>(4, 5, 6, 0.5, clockwise)
                                   : makeEntity<KEntityArc>(4, 5, 6, 0.5, 2.25);
    // Even a full circle is one edge and is not split into halves.
    QCOMPARE(int(e->edgeChain.edges.size()), 1);
    const KEdge &edge = e->edgeChain.edges[0];
    QVERIFY(edge.isArc());
    QCOMPARE(edge.centre(), QPointF(4, 5));
    QCOMPARE(edge.radius(), 6.0);
    QCOMPARE(edge.startAngle(), 0.5);
    QVERIFY(fuzzyEqual(edge.sweep(), sweep, 1e-12));
    // Length ignores the direction: the clockwise circle has a negative sweep but a positive
    // length, and the arc measures 6 * 1.75 = 10.5.
    QVERIFY(fuzzyEqual(e->edgeChain.length, 6 * std::abs(sweep), 1e-12));
    QCOMPARE(e->edgeChain.isClockwise(), clockwise);
    QCOMPARE(e->edgeChain.isClosed(), circle);
}

// Supplies main(). The moc file has to be included below because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestCircleArc)
#include "test_circlearc.moc"

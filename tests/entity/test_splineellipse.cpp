// Spline and ellipse entities: construction bits and extents, parameters,
// sampling, queries, reversal and the transforms with their kind changes.

#include "entitytesthelpers.h"

#include "geometry/kcurvehelpers.h"
#include "settings/kusersetting.h"

#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace EntityTest;

namespace {

// Returns null when the handle holds another kind, which scaling can produce (a circle or an arc).
// Callers dereference the result directly, so they must know that the entity is an ellipse.
KEntityEllipse *asEllipse(const KEntityHandle &h)
{
    return dynamic_cast<KEntityEllipse *>(h.data());
}

// Draws a closed 10 by 10 square from (0, 0). Summing (x2 - x1)(y2 + y1) over its edges gives 200
// for the clockwise order, from the edge (0,10) to (10,10), and -200 for the other.
QPainterPath squarePath(bool clockwise)
{
    QPainterPath p;
    p.moveTo(0, 0);
    if (clockwise) {
        p.lineTo(0, 10);
        p.lineTo(10, 10);
        p.lineTo(10, 0);
    } else {
        p.lineTo(10, 0);
        p.lineTo(10, 10);
        p.lineTo(0, 10);
    }
    p.lineTo(0, 0);
    return p;
}

// Keeps the chain tolerance of the settings as the test found it.
struct ToleranceGuard
{
    // Read when the guard is constructed, so the guard must be declared before the test changes
    // the setting.
    double saved = KUserSetting::instance()->splineToPolylineTol();
    // QCOMPARE and QVERIFY leave the test function on failure. Restoring in the destructor covers
    // that path too, so a failed row does not pass its tolerance on to later tests through the
    // shared settings object.
    ~ToleranceGuard() { KUserSetting::instance()->setSplineToPolylineTol(saved); }
};

} // namespace

// Builds splines from painter paths and ellipses from seven numbers, then checks what the entities
// derive from them: closedness, direction, extents, sampled points and edge chain. Transform
// results are compared with the sampled or stored points of the source mapped by a plain
// QTransform, so an entity that changes kind is still held to the same outline. The chain tests
// depend on the global spline tolerance and put it back through ToleranceGuard.
class TestSplineEllipse : public QObject
{
    Q_OBJECT
private slots:
    void splineClosed_data();
    void splineClosed();
    void splineDirection_data();
    void splineDirection();
    void splineOfOneMove();
    void splineParams();
    void splineFirstSubpathOnly();
    void splineNearestPoint();
    void splineTransformsStaySplines();
    void splineReversed();
    void ellipseClosedAndDirection_data();
    void ellipseClosedAndDirection();
    void ellipseExtents_data();
    void ellipseExtents();
    void ellipseReversed();
    void ellipseScaled_data();
    void ellipseScaled();
    void tiltedEllipseScaledUnevenly_data();
    void tiltedEllipseScaledUnevenly();
    void ellipseRotated();
    void ellipseSheared_data();
    void ellipseSheared();
    void ellipseQueries();
    void chainSampledAtTheChainTolerance_data();
    void movedCopiesKeepTheMovedEdges_data();
    void movedCopiesKeepTheMovedEdges();
    void chainSampledAtTheChainTolerance();
    void samplingToleranceGuarded_data();
    void samplingToleranceGuarded();
};

void TestSplineEllipse::splineClosed_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("closed");
    QTest::newRow("ends where it started") << 0.0 << true;
    // A gap of 0.001 already counts as open; the ends are not snapped together.
    QTest::newRow("ends 0.001 away") << 0.001 << false;
}

void TestSplineEllipse::splineClosed()
{
    QFETCH(double, gap);
    QFETCH(bool, closed);
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    // The curve bulges past x = 10 but stays short of its control point at x = 12, so the extents
    // below tell the curve's real bounds from those of its control points.
    p.cubicTo(12, 5, 5, 12, 0, 10);
    p.lineTo(gap, 0);
    const KEntityHandle s = makeEntity<KEntitySpline>(p);
    QCOMPARE(s->isClosed(), closed);
    // The entity and its edge chain must agree on whether the contour is closed.
    QCOMPARE(s->edgeChain.isClosed(), closed);
    const QRectF box = p.boundingRect();
    QCOMPARE(QRectF(QPointF(s->minX, s->minY), QPointF(s->maxX, s->maxY)), box);
}

void TestSplineEllipse::splineDirection_data()
{
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("(0,0) (0,10) (10,10) (10,0): S = 200, clockwise") << true;
    QTest::newRow("(0,0) (10,0) (10,10) (0,10): S = -200") << false;
}

void TestSplineEllipse::splineDirection()
{
    QFETCH(bool, clockwise);
    const KEntityHandle s = makeEntity<KEntitySpline>(squarePath(clockwise));
    QCOMPARE(s->isClockwise(), clockwise);
    QVERIFY(s->isClosed());
    // One edge per lineTo, including the one that returns to the start.
    QCOMPARE(int(s->edgeChain.edges.size()), 4);
}

// A path of a single moveTo is a degenerate spline. Its first and last points coincide, so it
// counts as closed, yet it has no edges: the chain stays unbuilt, sampling and the cut path are
// empty, and the nearest point is the far marker.
void TestSplineEllipse::splineOfOneMove()
{
    QPainterPath p;
    p.moveTo(3, 4);
    const KEntityHandle s = makeEntity<KEntitySpline>(p);
    QVERIFY(s->isClosed());
    QVERIFY(!s->isClockwise());
    QVERIFY(!s->edgeChain.isBuilt());
    // The leading 0 is the painter path's element type for a move, followed by the point.
    QCOMPARE(s->params(), (QList<double>{0, 3, 4}));
    QVERIFY(s->toPoints(0.05).isEmpty());
    QVERIFY(isFarMarker(s->nearestPoint(QPointF(0, 0))));
    QVERIFY(s->cutPath().isEmpty());
}

void TestSplineEllipse::splineParams()
{
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    p.cubicTo(QPointF(10, 5), QPointF(5, 10), QPointF(0, 10));
    const KEntityHandle s = makeEntity<KEntitySpline>(p);
    // The parameters are triples of element type, x and y. A move is 0, a line is 1, and a cubic
    // takes three triples, one of type 2 and two of type 3, so these five elements give 15 values.
    QCOMPARE(s->params(), (QList<double>{0, 0, 0, 1, 10, 0, 2, 10, 5, 3, 5, 10, 3, 0, 10}));
    QCOMPARE(s->type(), SPLINE);
}

// The second moveTo starts a new subpath, which sampling and the edge chain ignore.
void TestSplineEllipse::splineFirstSubpathOnly()
{
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    p.lineTo(10, 10);
    p.moveTo(50, 50);
    p.lineTo(60, 50);
    const KEntityHandle s = makeEntity<KEntitySpline>(p);
    const QVector<QPointF> pts = s->toPoints(0.05);
    // The points (0,0), (10,0) and (10,10) remain, which make two edges of 10 each and so a length
    // of 20.
    QCOMPARE(pts.size(), 3);
    for (const QPointF &q : pts)
        QVERIFY(q.x() <= 10 + 1e-9);
    QCOMPARE(int(s->edgeChain.edges.size()), 2);
    QVERIFY(fuzzyEqual(s->edgeChain.length, 20.0, 1e-9));
}

void TestSplineEllipse::splineNearestPoint()
{
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(10, 0);
    p.cubicTo(QPointF(10, 5), QPointF(5, 10), QPointF(0, 10));
    const KEntityHandle s = makeEntity<KEntitySpline>(p);
    // The query lies straight below the line segment, so its foot (4, 0) is the answer.
    QVERIFY(fuzzyEqual(s->nearestPoint(QPointF(4, -3)), QPointF(4, 0), 1e-3));
    // The curve's end is nearer than the line for a query beyond it.
    QVERIFY(fuzzyEqual(s->nearestPoint(QPointF(-3, 11)), QPointF(0, 10), 1e-3));
    // A point on the curve is its own nearest point.
    const KCubicBezier b{{10, 0}, {10, 5}, {5, 10}, {0, 10}};
    // These are the control points of the path's cubic, whose start is the end of the line before
    // it. Halfway along, both coordinates are (10 + 3*10 + 3*5 + 0) / 8 = 6.875.
    const QPointF mid = cubicBezierPoint(b, 0.5);
    QVERIFY(fuzzyEqual(s->nearestPoint(mid), mid, 1e-3));
}

// Mapping the control points of a cubic by an affine transform maps the curve exactly. Rotation,
// scaling and shearing can therefore keep the element list and its types, and the test compares
// element by element at 1e-12 instead of comparing samples.
void TestSplineEllipse::splineTransformsStaySplines()
{
    QPainterPath p;
    p.moveTo(1, 1);
    p.cubicTo(QPointF(3, 1), QPointF(4, 2), QPointF(4, 4));
    const KEntityHandle s = makeEntity<KEntitySpline>(p);
    const QPointF c(2, -1);
    const QTransform rot = QTransform().rotate(30);
    const KEntityHandle r = s->rotated(c, 30);
    const KEntityHandle sc = s->scaled(c, 2, -0.5);
    const KEntityHandle sh = s->sheared(c, 0.25, -0.5);
    // Must stay in the order of `results`, since both lists are read with the same index.
    const QList<QTransform> ts{rot, QTransform::fromScale(2, -0.5), QTransform().shear(0.25, -0.5)};
    const QList<KEntityHandle> results{r, sc, sh};
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(results[k]->type(), SPLINE);
        // The static_cast relies on the type check just above, which leaves the test if the entity
        // is not a spline.
        const QPainterPath q = static_cast<KEntitySpline *>(results[k].data())->path();
        QCOMPARE(q.elementCount(), p.elementCount());
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPointF expected = mappedAbout(ts[k], c, {QPointF(p.elementAt(i))}).first();
            QVERIFY(fuzzyEqual(QPointF(q.elementAt(i)), expected, 1e-12));
            QCOMPARE(q.elementAt(i).type, p.elementAt(i).type);
        }
    }
    const QPainterPath moved = static_cast<KEntitySpline *>(s->translated(3, 4).data())->path();
    // Element 3 is the curve's end point, after the move and two control points: (4, 4) moved by
    // (3, 4) is (7, 8).
    QCOMPARE(QPointF(moved.elementAt(3)), QPointF(7, 8));
}

void TestSplineEllipse::splineReversed()
{
    const KEntityHandle s = makeEntity<KEntitySpline>(squarePath(true));
    const KEntityHandle r = s->reversed();
    QCOMPARE(r->type(), SPLINE);
    QVERIFY(!r->isClockwise());
    // Reversing twice must give back the same elements, start point included.
    QCOMPARE(r->reversed()->params(), s->params());
}

void TestSplineEllipse::ellipseClosedAndDirection_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("0 to 2pi: closed") << 0.0 << 2 * M_PI << true << false;
    // 6.283 falls about 0.0002 short of a full turn, which is enough to leave the ellipse open.
    QTest::newRow("0 to 6.283: open") << 0.0 << 6.283 << false << false;
    // An end parameter below the start means clockwise. A full turn counts as closed in either
    // direction.
    QTest::newRow("2pi to 0: closed, clockwise") << 2 * M_PI << 0.0 << true << true;
    QTest::newRow("pi/2 to 0: clockwise") << M_PI / 2 << 0.0 << false << true;
}

void TestSplineEllipse::ellipseClosedAndDirection()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, closed);
    QFETCH(bool, clockwise);
    // The seven values are the centre, the major axis as a vector from the centre, the ratio of
    // minor to major, and the start and end parameters.
    const KEntityHandle e = makeEntity<KEntityEllipse>(1, 2, 3, 4, 0.5, start, end);
    QCOMPARE(e->type(), ELLIPSE);
    QCOMPARE(e->isClosed(), closed);
    QCOMPARE(e->isClockwise(), clockwise);
    QCOMPARE(e->params(), (QList<double>{1, 2, 3, 4, 0.5, start, end}));
}

void TestSplineEllipse::ellipseExtents_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QRectF>("extents");
    // The point at parameter t is (10 cos t, 5 sin t), so the quarter runs from (0, 5) to (-10,
    // 0).
    QTest::newRow("quarter from pi/2 to pi") << QList<double>{0, 0, 10, 0, 0.5, M_PI / 2, M_PI}
                                             << QRectF(QPointF(-10, 0), QPointF(0, 5));
    // The minor half axis is 0.5 * 10 = 5 and lies along x, giving 1 - 5 to 1 + 5 in x and 1 - 10
    // to 1 + 10 in y.
    QTest::newRow("full ellipse, major along y") << QList<double>{1, 1, 0, 10, 0.5, 0, 2 * M_PI}
                                                 << QRectF(QPointF(-4, -9), QPointF(6, 11));
    // Going down from 0 to -pi passes (0, -5) at -pi/2, so the half below the centre is covered.
    // Ignoring the direction would give the upper half.
    QTest::newRow("clockwise half from 0 to -pi") << QList<double>{0, 0, 10, 0, 0.5, 0, -M_PI}
                                                   << QRectF(QPointF(-10, -5), QPointF(10, 0));
}

void TestSplineEllipse::ellipseExtents()
{
    QFETCH(QList<double>, values);
    QFETCH(QRectF, extents);
    const KEntityHandle e =
        makeEntity<KEntityEllipse>(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    // The cubic arc pieces reproduce the ellipse to well below 1e-3 of its size.
    QVERIFY2(fuzzyEqual(e->minX, extents.left(), 1e-3) && fuzzyEqual(e->minY, extents.top(), 1e-3)
                 && fuzzyEqual(e->maxX, extents.right(), 1e-3) && fuzzyEqual(e->maxY, extents.bottom(), 1e-3),
             qPrintable(QString("%1 %2 %3 %4").arg(e->minX).arg(e->minY).arg(e->maxX).arg(e->maxY)));
}

void TestSplineEllipse::ellipseReversed()
{
    const KEntityHandle e = makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, 0, M_PI / 2);
    const KEntityHandle r = e->reversed();
    // Reversal swaps the two parameters and leaves the axes alone; the direction follows from
    // their order.
    QCOMPARE(asEllipse(r)->startParam(), M_PI / 2);
    QCOMPARE(asEllipse(r)->endParam(), 0.0);
    QVERIFY(r->isClockwise());
    QCOMPARE(r->reversed()->params(), e->params());
}

void TestSplineEllipse::ellipseScaled_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<double>>("expected"); // circle: cx cy r start end; ellipse: its seven values
    const double tau = 2 * M_PI;
    // Ellipse at (0, 0), major (10, 0), ratio 0.5, scaled about (0, 0).
    QTest::newRow("full, (1, 2): circle of radius a") << 0.0 << tau << 1.0 << 2.0 << int(CIRCLE)
                                                       << QList<double>{0, 0, 10, 0, tau};
    QTest::newRow("part, (1, 2): arc") << 0.5 << 2.0 << 1.0 << 2.0 << int(ARC) << QList<double>{0, 0, 10, 0.5, 2.0};
    QTest::newRow("(2, 2): ellipse of twice the major vector") << 0.5 << 2.0 << 2.0 << 2.0 << int(ELLIPSE)
                                                               << QList<double>{0, 0, 20, 0, 0.5, 0.5, 2.0};
    // Mirroring sends (10 cos t, 5 sin t) to (10 cos t, -5 sin t), which is parameter -t, written
    // here as tau - t. The start then lies above the end, so the direction flips as a mirror image
    // requires.
    QTest::newRow("(1, -1): parameters mirrored") << 0.5 << 2.0 << 1.0 << -1.0 << int(ELLIPSE)
                                                  << QList<double>{0, 0, 10, 0, 0.5, tau - 0.5, tau - 2.0};
    // With the major vector turned to (-10, 0) the minor one points down, so the mirrored points
    // again belong to parameter tau - t.
    QTest::newRow("(-1, 1): parameters mirrored, major reversed") << 0.5 << 2.0 << -1.0 << 1.0 << int(ELLIPSE)
                                                                  << QList<double>{0, 0, -10, 0, 0.5, tau - 0.5, tau - 2.0};
    // Two mirrorings make a half turn. The major vector takes it up, and the parameters and the
    // direction stay.
    QTest::newRow("(-1, -1): parameters kept, major turned") << 0.5 << 2.0 << -1.0 << -1.0 << int(ELLIPSE)
                                                             << QList<double>{0, 0, -10, 0, 0.5, 0.5, 2.0};
    // The ratio becomes 0.5 * 4 = 2. The scaled major vector stays the major axis here although it
    // is now the shorter one.
    QTest::newRow("(1, 4): ratio above 1 is kept") << 0.5 << 2.0 << 1.0 << 4.0 << int(ELLIPSE)
                                                   << QList<double>{0, 0, 10, 0, 2.0, 0.5, 2.0};
    // A circle has no major vector to hold the half turn, so it goes into the angles: pi is added
    // to start and end.
    QTest::newRow("full, (-1, -2): circle turned by a half turn") << 0.0 << tau << -1.0 << -2.0 << int(CIRCLE)
                                                                  << QList<double>{0, 0, 10, M_PI, M_PI + tau};
}

void TestSplineEllipse::ellipseScaled()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(int, kind);
    QFETCH(QList<double>, expected);
    const KEntityHandle e = makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, start, end);
    // A non-default order shows that the attribute survives a change of kind, for example from
    // ellipse to arc.
    e->order = 4;
    const KEntityHandle s = e->scaled(QPointF(0, 0), sx, sy);
    QCOMPARE(int(s->type()), kind);
    QCOMPARE(s->order, 4);
    QVERIFY2(paramsEqual(s->params(), expected, 1e-12), qPrintable(QString::number(s->params().value(3))));
    // The result is the image of the ellipse under the scale.
    const QVector<QPointF> mapped = mappedAbout(QTransform::fromScale(sx, sy), QPointF(), e->toPoints(0.01));
    QVERIFY(polylineDistance(s->toPoints(0.01), mapped) < 0.05);
    // The distance between outlines does not show where a closed curve begins, so the start point
    // is checked on its own.
    QVERIFY(fuzzyEqual(s->toPoints(0.01).first(), mapped.first(), 1e-9));
}

void TestSplineEllipse::tiltedEllipseScaledUnevenly_data()
{
    QTest::addColumn<double>("majorX");
    QTest::addColumn<double>("majorY");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<int>("kind");
    // An ellipse whose major axis is not along x gets new axes under an
    // uneven scale; taking the mapped major vector as an axis would distort it.
    QTest::newRow("major along y, (2, 1): a circle") << 0.0 << 10.0 << 0.5 << 2.0 << 1.0 << int(CIRCLE);
    // The axes become 20 along y and 5 along x, so this one stays an ellipse, with ratio 0.25.
    QTest::newRow("major along y, (1, 2)") << 0.0 << 10.0 << 0.5 << 1.0 << 2.0 << int(ELLIPSE);
    QTest::newRow("tilted, (2, 0.5)") << 6.0 << 8.0 << 0.4 << 2.0 << 0.5 << int(ELLIPSE);
    // A single negative factor mirrors the outline, so the traversal direction has to flip while
    // the ends still match.
    QTest::newRow("tilted, mirrored (-1.5, 1)") << 6.0 << 8.0 << 0.4 << -1.5 << 1.0 << int(ELLIPSE);
    QTest::newRow("tilted, (3, -0.5)") << -3.0 << 4.0 << 0.7 << 3.0 << -0.5 << int(ELLIPSE);
}

void TestSplineEllipse::tiltedEllipseScaledUnevenly()
{
    QFETCH(double, majorX);
    QFETCH(double, majorY);
    QFETCH(double, ratio);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(int, kind);
    // A scale centre away from the ellipse's own centre makes the centre move too. Scaling (1, 2)
    // about (7, -2) by (2, 1) takes it to (-5, 2).
    const QPointF c(7, -2);
    // Covers a full turn, a part running up and a part running down, since the new parameters have
    // to keep both the range and its direction.
    for (const auto &range : {std::make_pair(0.0, 2 * M_PI), std::make_pair(0.3, 2.5), std::make_pair(4.0, 1.0)}) {
        const KEntityHandle e = makeEntity<KEntityEllipse>(1, 2, majorX, majorY, ratio, range.first, range.second);
        const KEntityHandle s = e->scaled(c, sx, sy);
        // Exact comparison works here: subtracting 0.0 from 2 * M_PI changes no bit.
        const bool full = range.second - range.first == 2 * M_PI;
        if (kind == CIRCLE)
            QCOMPARE(int(s->type()), full ? int(CIRCLE) : int(ARC));
        else
            QCOMPARE(int(s->type()), kind);
        const QVector<QPointF> mapped = mappedAbout(QTransform::fromScale(sx, sy), c, e->toPoints(0.01));
        const QVector<QPointF> got = s->toPoints(0.01);
        QVERIFY2(polylineDistance(got, mapped) < 0.06, qPrintable(QString::number(polylineDistance(got, mapped))));
        // Both ends are compared in order, so a result traversed backwards fails for the open
        // ranges even if its outline fits.
        QVERIFY(fuzzyEqual(got.first(), mapped.first(), 1e-6));
        QVERIFY(fuzzyEqual(got.last(), mapped.last(), 1e-6));
        // When new axes are computed the longer one becomes the major axis, so the ratio is at
        // most 1, unlike the (1, 4) row of ellipseScaled.
        if (s->type() == ELLIPSE)
            QVERIFY(asEllipse(s)->ratio() <= 1.0);
    }
}

void TestSplineEllipse::ellipseRotated()
{
    const KEntityHandle e = makeEntity<KEntityEllipse>(2, 0, 10, 0, 0.5, 0.25, 1.5);
    const KEntityHandle r = e->rotated(QPointF(0, 0), 90);
    QCOMPARE(r->type(), ELLIPSE);
    const QList<double> p = r->params();
    // A quarter turn about the origin takes the centre (2, 0) to (0, 2) and the major vector (10,
    // 0) to (0, 10). The ratio and parameters do not depend on the rotation.
    QVERIFY(paramsEqual(p, {0, 2, 0, 10, 0.5, 0.25, 1.5}, 1e-12));
}

void TestSplineEllipse::ellipseSheared_data()
{
    QTest::addColumn<double>("shx");
    QTest::addColumn<double>("shy");
    QTest::newRow("(0.5, 0)") << 0.5 << 0.0;
    QTest::newRow("(0, -0.25)") << 0.0 << -0.25;
    // Factors of 0 leave the outline where it is, but the result is still a spline.
    QTest::newRow("factors 0") << 0.0 << 0.0;
}

void TestSplineEllipse::ellipseSheared()
{
    QFETCH(double, shx);
    QFETCH(double, shy);
    const KEntityHandle e = makeEntity<KEntityEllipse>(3, 1, 6, 8, 0.4, 0.5, 4.0);
    const KEntityHandle s = e->sheared(QPointF(1, 1), shx, shy);
    QCOMPARE(s->type(), SPLINE);
    // The sheared spline is compared with the mapped samples of the ellipse, since it shares no
    // parameters with it that could be checked directly.
    const QVector<QPointF> mapped = mappedAbout(QTransform().shear(shx, shy), QPointF(1, 1), e->toPoints(0.01));
    QVERIFY(polylineDistance(s->toPoints(0.01), mapped) < 0.05);
    // Qt's cubic arc pieces place their end points to about 1e-4 of the radius.
    QVERIFY(fuzzyEqual(s->toPoints(0.01).first(), mapped.first(), 0.01));
    QVERIFY(fuzzyEqual(s->toPoints(0.01).last(), mapped.last(), 0.01));
}

void TestSplineEllipse::ellipseQueries()
{
    const KEntityHandle e = makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, 0, 2 * M_PI);
    QVERIFY(fuzzyEqual(e->nearestPoint(QPointF(0, 20)), QPointF(0, 5), 1e-3));
    // The point at the parameter angle of the query in the frame where the ellipse is a circle.
    const double t = std::atan2(0.1 / 0.5, 30.0);
    QVERIFY(fuzzyEqual(e->nearestPoint(QPointF(30, 0.1)), QPointF(10 * std::cos(t), 5 * std::sin(t)), 1e-12));
    // The parameter range excludes its bounds: straight along the start is "not on the arc".
    QVERIFY(isFarMarker(e->nearestPoint(QPointF(30, 0))));
    const QVector<QPointF> pts = e->toPoints(0.05);
    QVERIFY(fuzzyEqual(pts.first(), QPointF(10, 0), 1e-12));
    QVERIFY(fuzzyEqual(pts.last(), QPointF(10, 0), 1e-9));
}

void TestSplineEllipse::chainSampledAtTheChainTolerance_data()
{
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("ellipse at 0.2") << true << 0.2;
    QTest::newRow("ellipse at 0.01") << true << 0.01;
    QTest::newRow("spline at 0.2") << false << 0.2;
    QTest::newRow("spline at 0.01") << false << 0.01;
}

void TestSplineEllipse::chainSampledAtTheChainTolerance()
{
    QFETCH(bool, ellipse);
    QFETCH(double, tolerance);
    ToleranceGuard guard;
    // The chain is sampled while the entity is being made, so the tolerance has to be set before
    // makeEntity.
    KUserSetting::instance()->setSplineToPolylineTol(tolerance);
    QPainterPath p;
    p.moveTo(0, 0);
    p.cubicTo(QPointF(20, 0), QPointF(20, 20), QPointF(0, 20));
    const KEntityHandle e = ellipse ? makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, 0, 2 * M_PI)
                                    : makeEntity<KEntitySpline>(p);
    const QVector<QPointF> pts = e->toPoints(tolerance);
    const std::vector<KEdge> &edges = e->edgeChain.edges;
    // Consecutive samples are joined by straight chords, so n points give n - 1 edges whose ends
    // match the points one by one.
    QCOMPARE(int(edges.size()), pts.size() - 1);
    for (int i = 0; i < int(edges.size()); ++i) {
        QVERIFY(!edges[size_t(i)].isArc());
        QCOMPARE(edges[size_t(i)].startPoint(), pts[i]);
        QCOMPARE(edges[size_t(i)].endPoint(), pts[i + 1]);
    }
    // A later change of the setting does not rebuild the chain of an entity.
    const int count = int(edges.size());
    // At ten times the tolerance a fresh sampling would need fewer chords. The unchanged count
    // shows that buildEdgeChain keeps a chain that is already there.
    KUserSetting::instance()->setSplineToPolylineTol(tolerance * 10);
    e->buildEdgeChain();
    QCOMPARE(int(e->edgeChain.edges.size()), count);
}

void TestSplineEllipse::movedCopiesKeepTheMovedEdges_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("ellipse") << 0;
    QTest::newRow("spline") << 1;
    QTest::newRow("spline with a chord too short to keep") << 2;
}

// Every moved copy (a copy of a copy too, more times than a chord run keeps
// its moves) holds its source's chain and cut path moved edge for edge, bit
// for bit, as the edges themselves move.
void TestSplineEllipse::movedCopiesKeepTheMovedEdges()
{
    QFETCH(int, kind);
    QPainterPath p;
    p.moveTo(0.3, 0.7);
    p.cubicTo(QPointF(20.1, 0), QPointF(20, 20.3), QPointF(0, 20));
    // The extra point lies 1e-9 above the curve's end. Its chord is dropped, so the edges no
    // longer form a plain run over the samples, which the isRun check below expects.
    if (kind == 2)
        p.lineTo(0, 20 + 1e-9); // a chord too short to keep
    p.lineTo(-5, 3);
    KEntityHandle e = kind == 0 ? makeEntity<KEntityEllipse>(1.1, -2.3, 10, 4, 0.5, 0, 2 * M_PI)
                                : makeEntity<KEntitySpline>(p);
    // The expected chain and cut path are taken before the first move and then moved by the same
    // steps as the entity.
    std::vector<KEdge> chain = e->edgeChain.edges;
    // Makes sure that there are enough chords for the comparison to mean something.
    QVERIFY(chain.size() > 10);
    QCOMPARE(e->edgeChain.edges.isRun(), kind != 2);
    KCutPath path = e->cutPath();
    // Moves of 1e6 and back mixed with tiny ones make rounding depend on the order of the
    // additions. Summing the offsets first and adding the total once could give other bits than
    // moving step by step.
    const QPointF moves[] = {{0.1, -7.3}, {1e6, 3.3}, {-2.5, 1e-9}, {0.7, 0.7}, {-1e6, 0.25}, {3, 4}, {0.1, 0.2}};
    for (const QPointF &m : moves) {
        // Replaces the entity by its own copy, so the moves pile up over seven generations.
        e = e->translated(m.x(), m.y());
        for (KEdge &edge : chain)
            edge = edge.translated(m.x(), m.y());
        path = path.translated(m.x(), m.y());
        // Compares with ==, without a tolerance of the test's own, so a difference in rounding
        // alone is meant to show up.
        QVERIFY(e->edgeChain.edges == chain);
        QVERIFY(e->cutPath() == path);
        // The entity has a single contour, and it must be the same path that cutPath() returns.
        QVERIFY(e->cutContours().size() == 1 && e->cutContours().first() == path);
    }
}

void TestSplineEllipse::samplingToleranceGuarded_data()
{
    QTest::addColumn<bool>("ellipse");
    QTest::addColumn<double>("tolerance");
    // Zero, negative and NaN tolerances gave NaN points, so the entity lost
    // its contour without a word; a vanishing one asked for a flood of points.
    for (bool e : {false, true}) {
        const QByteArray kind = e ? "ellipse, " : "spline, ";
        QTest::newRow(kind + "zero") << e << 0.0;
        QTest::newRow(kind + "negative") << e << -1.0;
        QTest::newRow(kind + "NaN") << e << std::numeric_limits<double>::quiet_NaN();
        // 1e-300 is finite and positive, so a check for values above zero alone would let it
        // through.
        QTest::newRow(kind + "1e-300") << e << 1e-300;
    }
}

void TestSplineEllipse::samplingToleranceGuarded()
{
    QFETCH(bool, ellipse);
    QFETCH(double, tolerance);
    QPainterPath p;
    p.moveTo(0, 0);
    p.cubicTo(QPointF(20, 0), QPointF(20, 20), QPointF(0, 20));
    // Closes the spline, so the check of first against last point holds for both kinds.
    p.lineTo(0, 0);
    const KEntityHandle e = ellipse ? makeEntity<KEntityEllipse>(0, 0, 10, 0, 0.5, 0, 2 * M_PI)
                                    : makeEntity<KEntitySpline>(p);
    const QVector<QPointF> pts = e->toPoints(tolerance);
    // Fewer than three points could not outline an area.
    QVERIFY(pts.size() >= 3);
    // An upper bound on the work: a vanishing tolerance must be limited before it sets the number
    // of points.
    QVERIFY2(pts.size() < 2000000, qPrintable(QString::number(pts.size())));
    for (const QPointF &q : pts)
        QVERIFY(std::isfinite(q.x()) && std::isfinite(q.y()));
    // The outline is still there: its first and last points close it.
    QVERIFY(std::hypot(pts.first().x() - pts.last().x(), pts.first().y() - pts.last().y()) < 1e-6);
}

QTEST_MAIN(TestSplineEllipse)
#include "test_splineellipse.moc"

// The offset engine on micro-geometry: segments and arcs of a few micrometres
// or less at corners, as spline approximations and CAD exports carry them.
// Each row is a minimal contour that went wrong once (an offset that vanished,
// a piece inside the offset distance, a closed contour returned open, slivers).

#include "offset/koffsetengine.h"
#include "offset/kparalleloffset.h"
#include "test_offset_support.h"

#include <QtTest>

#include <cmath>

using namespace OffsetTest;

class TestOffsetMicro : public QObject
{
    Q_OBJECT

private slots:
    void minimalInputs_data();
    void minimalInputs();
};

void TestOffsetMicro::minimalInputs_data()
{
    QTest::addColumn<Vertices>("input");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("vertices"); // of the single result; 0: not checked
    QTest::addColumn<double>("area");  // of the single closed result; 0: not checked
    QTest::addColumn<double>("length"); // of the single result; 0: not checked

    // A 0.14 um step at the convex corner of a square: the bridging arc's
    // circle meets the step's offset only at the foot of the perpendicular,
    // the corner itself, which is no intersection.
    QTest::newRow("micro-step at a convex corner, closed, outwards")
        << Vertices{{0, 0}, {10, 0}, {10, 10}, {10.0001, 10.0001}, {0, 10}} << true << -0.2 << 0 << 108.1257 << 0.0;
    QTest::newRow("micro-step at a convex corner, open, outwards")
        << Vertices{{10, 0}, {10, 10}, {10.0001, 10.0001}, {0, 10}} << false << -0.2 << 0 << 0.0 << 20.3143;
    QTest::newRow("1 um step at 80 degrees, closed, outwards")
        << Vertices{{10, 0}, {10, 10}, {10.000173648177666, 10.000984807753012}, {0, 10}} << true << -0.05 << 6
        << 51.72 << 0.0;
    // A tiny concave arc whose offset collapses at a convex turn: the straight
    // piece that replaces it must not cut into the offset distance.
    QTest::newRow("collapsing concave arc at a convex turn, open")
        << Vertices{{10, 0, -0.34}, {10.00006, 0.00008, 0}, {10, 10, 0}} << false << -0.2 << 0 << 0.0 << 0.0;
    QTest::newRow("collapsing concave arc at a convex turn, closed")
        << Vertices{{0, 0}, {10, 0, -0.34}, {10.00006, 0.00008}, {10, 10}, {0, 10}} << true << -0.2 << 0 << 0.0
        << 0.0;
    // A sliver slice (5e-5 long, between two cut points on one raw segment)
    // starts the chain of slices; the loop must still close, without it:
    // three lines and an arc.
    QTest::newRow("sliver slice opens the chain, closed")
        << Vertices{{6.6732036488115156, 2.7161034474484849, 0},
                    {-4.1757402749291312, -0.1541248699561292, 0},
                    {-1.3534432699532442, -6.5100601686383337, 0},
                    {2.366514585256529, -5.7110740736169214, 0.7251277548402133},
                    {3.0953760762046838, -2.5670224157983839, 0.49701493744477832},
                    {3.0954674172110055, -2.5669326493940563, 0}}
        << true << 2.5 << 4 << 1.975 << 6.475;
}

void TestOffsetMicro::minimalInputs()
{
    QFETCH(Vertices, input);
    QFETCH(bool, closed);
    QFETCH(double, distance);
    QFETCH(int, vertices);
    QFETCH(double, area);
    QFETCH(double, length);
    const KBulgePolyline p = makePolyline(input, closed);
    const std::vector<KBulgePolyline> out = offsetBulgePolyline(p, distance);
    const QString what = describe(out);
    QVERIFY2(out.size() == 1, qPrintable(what));
    const KBulgePolyline &r = out[0];
    QVERIFY2(r.closed == closed, qPrintable(what));
    if (vertices)
        QVERIFY2(int(r.size()) == vertices, qPrintable(what));
    if (area != 0.0)
        QVERIFY2(std::abs(std::abs(signedArea(r)) - area) < 0.01, qPrintable(QString("area %1: %2").arg(signedArea(r)).arg(what)));
    if (length != 0.0)
        QVERIFY2(std::abs(polylineLength(r) - length) < 0.01,
                 qPrintable(QString("length %1: %2").arg(polylineLength(r)).arg(what)));
    QVERIFY2(!selfCrosses(r), qPrintable(what));
    const double err = worstDistanceError(p, out, distance, 16);
    QVERIFY2(err <= 1e-4, qPrintable(QString("distance off by %1: %2").arg(err).arg(what)));
    const double closest = closestApproach(p, out);
    QVERIFY2(closest > std::abs(distance) - 1e-4, qPrintable(QString("comes within %1: %2").arg(closest).arg(what)));
    // The same contour the other way round gives the same offset.
    const KBulgePolyline rev = reversedPolyline(p);
    const std::vector<KBulgePolyline> back = offsetBulgePolyline(rev, -distance);
    QVERIFY2(back.size() == 1, qPrintable("reversed: " + describe(back)));
    QVERIFY2(std::abs(polylineLength(back[0]) - polylineLength(r)) < 1e-6, qPrintable("reversed: " + describe(back)));
}

QTEST_APPLESS_MAIN(TestOffsetMicro)
#include "test_offset_micro.moc"

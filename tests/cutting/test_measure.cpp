// Measuring runs: the sheet angle from the four edge probes, the refusal
// without a height controller, and the following-error trace the card
// gathers, which comes back into the drawing as a temporary polyline.
#include "cutting/kcutter.h"
#include "cutting/kcuttingprocess.h"
#include "settings/kdeviceconfig.h"
#include "cutjobfixture.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <random>
#include <limits>

using namespace cutjob;

namespace {

using Points = QList<QPointF>;

// The four probe points of a sheet whose lower-left corner is at (x, y),
// turned counter-clockwise by the angle: two on its left edge (probes along
// x), two on its bottom edge (probes along y), from the start point p0 and
// the points r * height above and r * width right of it.
Points probes(double x, double y, double degrees, const QPointF &p0, double along)
{
    const double a = degrees * M_PI / 180.0;
    // The left edge is the bottom edge turned a quarter counter-clockwise, so the sheet stays
    // rectangular at each angle.
    const QPointF dirLeft(-std::sin(a), std::cos(a)), dirBottom(std::cos(a), std::sin(a));
    const QPointF corner(x, y);
    // Left edge crossed by the horizontal line at height h.
    auto onLeft = [&](double h) {
        // Solves for the distance t along the edge at which y equals h. With the corner at (100,
        // 50), no turn and h = 200, t is 150 and the point is (100, 200). The divisor is the
        // cosine of the angle, so the angle must stay away from 90 degrees.
        const double t = (h - corner.y()) / dirLeft.y();
        return corner + t * dirLeft;
    };
    auto onBottom = [&](double v) {
        const double t = (v - corner.x()) / dirBottom.x();
        return corner + t * dirBottom;
    };
    // The order matters: edgeAngle passes the points on by position, the left-edge pair first and
    // the bottom-edge pair second. From (300, 200) with a distance of 400, the probes lie at
    // heights 200 and 600 and at x 300 and 700.
    return {onLeft(p0.y()), onLeft(p0.y() + along), onBottom(p0.x()), onBottom(p0.x() + along)};
}

// Takes the start of each edge and then the end of the last one, so n edges give n + 1 points and
// a closed path repeats its first point. An empty path gives an empty list.
Points polylinePoints(const KEntityHandle &e)
{
    Points out;
    const KCutPath p = e->computeCutPath(0.01);
    for (const KEdge &edge : p)
        out << edge.startPoint();
    if (!p.isEmpty())
        out << p.last().endPoint();
    return out;
}

} // namespace

class TestMeasure : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    QList<KEntityHandle> measuredPolylines()
    {
        QList<KEntityHandle> out;
        for (const KEntityHandle &e : document()->entities()) {
            // This state bit tells a measured polyline from the job's own entities: followingError
            // expects one match while its square is in the drawing too.
            if (e->testState(KEntity::Bit16State))
                out << e;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the cases, so none of them runs against a
        // simulator that did not load.
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(100);
    }

    // ---- sheet angle ----
    void edgeAngle_data()
    {
        QTest::addColumn<Points>("p");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("radians");
        QTest::newRow("square sheet") << probes(100, 50, 0, QPointF(300, 200), 400) << true << 0.0;
        // The expected angles are rounded to seven decimals; the rounding error is well below the
        // 1e-6 that edgeAngle allows.
        QTest::newRow("turned by 1 degree") << probes(100, 50, 1, QPointF(300, 200), 400) << true << 0.0174533;
        QTest::newRow("turned by -2 degrees") << probes(100, 50, -2, QPointF(300, 200), 400) << true << -0.0349066;
        // Only the first pair coincides here. The bottom pair is usable, yet one edge without a
        // direction is enough for a refusal.
        QTest::newRow("coincident x probes")
            << Points{{0, 0}, {0, 0}, {10, 0}, {20, 0}} << false << 0.0;
        QTest::newRow("every probe at zero") << Points{{0, 0}, {0, 0}, {0, 0}, {0, 0}} << false << 0.0;
        QTest::newRow("probe no number")
            << Points{{std::nan(""), 0}, {0, 10}, {10, 0}, {20, 0}} << false << 0.0;
        // The bad value sits in the last probe, while the row before has it in the first, so both
        // pairs are covered.
        QTest::newRow("probe infinite") << Points{{0, 0}, {0, 10}, {10, 0}, {std::numeric_limits<double>::infinity(), 0}}
                                        << false << 0.0;
    }
    void edgeAngle()
    {
        QFETCH(Points, p);
        QFETCH(bool, ok);
        QFETCH(double, radians);
        // A value no row expects: if it is still there after a refusal, the output was left
        // untouched.
        double got = 123.0;
        QCOMPARE(KCuttingProcess::edgeFindingAngle(p[0], p[1], p[2], p[3], &got), ok);
        if (ok)
            QVERIFY2(std::fabs(got - radians) < 1e-6, qPrintable(QString::number(got, 'g', 10)));
        else
            QCOMPARE(got, 123.0);
    }

    // Without an active height controller the edge finding stores nothing.
    void edgeFindingRefused()
    {
        KUserSetting *s = KUserSetting::instance();
        // Both settings get known values before the run, so a write by the refused job would show
        // in the comparisons below.
        s->setIsPlaceInit(0);
        s->setPlaceAngle(0.25);
        placeJob({square(10, 10, 10)});
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::AutoFindEdge), QStringLiteral("寻边失败：调高器未启用"));
        QCOMPARE(s->placeAngle(), 0.25);
        QCOMPARE(s->isPlaceInit(), 0.0);
        // The handler still stops X and Y.
        const QStringList log = m_sim.commandLog();
        const int x = KMotionManager::instance()->getXAxisNum() & 0xff;
        // Only the low byte of the axis number enters the pattern. For axis 1 it accepts commands
        // that begin with #1jS, #1JS, #1j/ or #1J/.
        QVERIFY2(!log.filter(QRegularExpression(QStringLiteral("^#%1[jJ](S|/)").arg(x))).isEmpty(),
                 qPrintable(log.join(QLatin1Char(' ')).left(2000)));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // ---- following error ----
    void parseGathered_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Points>("expected");
        // At 100 counts per unit, XC1000 and YC2000 become (10, 20). The points come from the XC
        // and YC fields alone: XA1490 in the second line does not turn 15 into 14.9.
        QTest::newRow("two samples") << QByteArray("XC1000,XA999,YC2000,YA2001\nXC1500,XA1490,YC2000,YA2000\n")
                                     << Points{{10, 20}, {15, 20}};
        // The XC and YC values repeat while XA and YA differ, and still only one point is kept.
        QTest::newRow("repeated sample") << QByteArray("XC1000,XA999,YC2000,YA2001\nXC1000,XA1000,YC2000,YA2000\n")
                                         << Points{{10, 20}};
        QTest::newRow("three fields only") << QByteArray("XC1000,XA999,YC2000\n") << Points{};
        QTest::newRow("empty") << QByteArray() << Points{};
        // An unreadable line is dropped without ending the parse, and the last line counts even
        // without a line feed.
        QTest::newRow("not numbers") << QByteArray("XCabc,XA1,YCdef,YA2\nXC100,XA1,YC200,YA2") << Points{{1, 2}};
        QTest::newRow("negative counts") << QByteArray("XC-500,XA0,YC-100,YA0") << Points{{-5, -1}};
        QTest::newRow("CR LF") << QByteArray("XC100,XA1,YC200,YA2\r\nXC300,XA1,YC200,YA2\r\n") << Points{{1, 2}, {3, 2}};
        // The 23-digit count exceeds a 64-bit integer; the line gives no point rather than a
        // wrapped or clamped one.
        QTest::newRow("huge counts") << QByteArray("XC99999999999999999999999,XA0,YC1,YA0") << Points{};
    }
    void parseGathered()
    {
        QFETCH(QByteArray, data);
        QFETCH(Points, expected);
        QCOMPARE(KCuttingProcess::parseDiffMeasureData(data, 100, 100), expected);
        // A scale of zero or NaN must give an empty list for each row, even where the data itself
        // is good.
        QCOMPARE(KCuttingProcess::parseDiffMeasureData(data, 0, 100), Points());
        QCOMPARE(KCuttingProcess::parseDiffMeasureData(data, std::nan(""), 100), Points());
    }

    // Random bytes as gathered data: finite points only, never a crash.
    void parseGatheredRandom()
    {
        // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
        std::mt19937 rng(4242);
        const QByteArray alphabet("XCAY,-0123456789\n\r ");
        for (int i = 0; i < 2000; ++i) {
            QByteArray data;
            const int n = int(rng() % 200);
            // Every third round uses arbitrary bytes. The others draw from the format's own
            // characters, which get further into the parser than pure noise.
            for (int k = 0; k < n; ++k)
                data += (i % 3 == 0) ? char(rng() % 256) : alphabet[int(rng() % alphabet.size())];
            for (const QPointF &p : KCuttingProcess::parseDiffMeasureData(data, 1000, 1000))
                QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
    }

    void followingError()
    {
        placeJob({square(30, 30, 20)});
        // Log and traces are emptied first, so the order of the gather commands and the empty
        // laser trace below refer to this run alone.
        m_sim.clearLog();
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::DiffMeasure), QString());
        // The polyline may reach the drawing after runModeJob has returned, so the drawing is
        // polled for up to five seconds.
        QVERIFY(waitFor([&] { return !measuredPolylines().isEmpty(); }, 5000));
        const QList<KEntityHandle> measured = measuredPolylines();
        QCOMPARE(measured.size(), 1);
        QCOMPARE(measured.first()->layer(), 0);
        // The measured path goes round the square.
        const Points pts = polylinePoints(measured.first());
        QVERIFY(pts.size() > 4);
        // Samples need not fall exactly on a corner, so the nearest point to each one is taken and
        // must lie within 0.2 of it.
        for (const QPointF &corner : {QPointF(30, 30), QPointF(50, 30), QPointF(50, 50), QPointF(30, 50)}) {
            double best = 1e9;
            for (const QPointF &p : pts)
                best = std::min(best, QLineF(p, corner).length());
            QVERIFY2(best < 0.2, qPrintable(QString::number(best)));
        }
        const QStringList log = m_sim.commandLog();
        // The start of gathering has to be found first: a missing entry has index -1, and the
        // order check below would then pass with endgat alone.
        QVERIFY(log.indexOf(QStringLiteral("gatgat")) >= 0);
        QVERIFY(log.indexOf(QStringLiteral("endgat")) > log.indexOf(QStringLiteral("gatgat")));
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);

        // The next job removes the measured path from the drawing.
        QCOMPARE(runModeJob(CuttingModeType::Simulate), QString());
        QVERIFY(waitFor([&] { return measuredPolylines().isEmpty(); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestMeasure)
#include "test_measure.moc"

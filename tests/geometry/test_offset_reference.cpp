// The offset engine against the engine as it stood at commit 42b058d (built
// into this test from bench/offset_42b058d, in its own namespace): the speed
// work on the engine since then must not move a single result vertex. Every
// result is compared bit for bit (x, y and bulge of every vertex, the closed
// flag and the order of the pieces) over the benchmark's contours, random
// contours with arcs, text-like strokes and degenerate and hostile input.

#include "offset/kboxindex.h"
#include "offset/koffsetengine.h"
#include "offset/kpolylineintersect.h"
#include "offset/krawoffset.h"
#include "offset_42b058d/at42b058d.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The benchmark's contours: a 50 mm wide strip whose long sides carry a 2 mm
// wave every 20 vertices, every second segment an arc of bulge 0.2 with arcs.
KBulgePolyline strip(int n, bool arcs)
{
    KBulgePolyline p(true);
    const int side = n / 2;
    for (int i = 0; i < n; ++i) {
        const bool right = i < side;
        const int k = right ? i : i - side;
        const double y = right ? k : (n - side - 1) - k;
        const double x = (right ? 50.0 : 0.0) + 2.0 * std::sin(2.0 * kPi * k / 20.0);
        p.addVertex(x, y, arcs && (i % 2 == 1) ? 0.2 : 0.0);
    }
    return p;
}

KBulgePolyline openStrip(int n, bool arcs)
{
    KBulgePolyline p = strip(n + n / 19, arcs);
    p.vertices.resize(std::size_t(n));
    p.closed = false;
    return p;
}

// A random walk of turns, every segment a line or an arc of any bulge
// (beyond half a turn included), sometimes doubling back or repeating a
// vertex.
KBulgePolyline randomWalk(QRandomGenerator &rng, int n, bool closed)
{
    KBulgePolyline p(closed);
    double x = 0.0, y = 0.0, heading = rng.bounded(2.0 * kPi);
    for (int i = 0; i < n; ++i) {
        double bulge = 0.0;
        switch (rng.bounded(6)) {
        case 0:
        case 1:
            break;
        case 2:
            bulge = rng.bounded(2.0) - 1.0;
            break;
        case 3:
            bulge = rng.bounded(0.4) - 0.2;
            break;
        case 4:
            bulge = rng.bounded(6.0) - 3.0;
            break;
        default:
            bulge = 1e-6 * (rng.bounded(2.0) - 1.0);
            break;
        }
        p.addVertex(x, y, bulge);
        const int kind = int(rng.bounded(12));
        if (kind == 0)
            continue; // the same vertex again
        heading += kind == 1 ? kPi : rng.bounded(2.0 * kPi / 3.0) - kPi / 3.0;
        const double len = rng.bounded(4) == 0 ? 0.01 + rng.bounded(0.2) : 0.5 + rng.bounded(5.0);
        x += len * std::cos(heading);
        y += len * std::sin(heading);
    }
    return p;
}

// A text-like stroke: runs of tiny segments and small arcs with sharp
// corners between them, closed.
KBulgePolyline glyph(QRandomGenerator &rng, double h)
{
    KBulgePolyline p(true);
    double x = 0.0, y = 0.0, heading = kPi / 2.0;
    const int strokes = 3 + int(rng.bounded(6));
    for (int s = 0; s < strokes; ++s) {
        const int pieces = 2 + int(rng.bounded(12));
        const bool curved = rng.bounded(2) == 0;
        const double turn = curved ? rng.bounded(0.6) - 0.3 : 0.0;
        for (int k = 0; k < pieces; ++k) {
            p.addVertex(x, y, curved && rng.bounded(3) == 0 ? rng.bounded(0.3) - 0.15 : 0.0);
            heading += turn;
            const double len = h * (0.01 + rng.bounded(0.05));
            x += len * std::cos(heading);
            y += len * std::sin(heading);
        }
        heading += kPi / 2.0 + rng.bounded(kPi);
    }
    return p;
}

QString describe(const KBulgePolyline &p)
{
    QStringList rows;
    for (const KBulgeVertex &v : p.vertices)
        rows << QString("(%1, %2, %3)").arg(v.x, 0, 'g', 17).arg(v.y, 0, 'g', 17).arg(v.bulge, 0, 'g', 17);
    return QString("%1 %2 vertices: %3").arg(p.closed ? "closed" : "open").arg(p.size()).arg(rows.join(' '));
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Empty when the engine gives exactly what the engine of 42b058d gives,
// otherwise where they part.
QString difference(const KBulgePolyline &input, double distance, bool selfIntersections)
{
    std::vector<double> xyb;
    for (const KBulgeVertex &v : input.vertices) {
        xyb.push_back(v.x);
        xyb.push_back(v.y);
        xyb.push_back(v.bulge);
    }
    At42b058dOffsetInput *reference = makeAt42b058dOffsetInput(xyb, input.closed);
    const std::vector<At42b058dOffsetResult> expected = at42b058dOffsetResult(reference, distance, selfIntersections);
    freeAt42b058dOffsetInput(reference);
    const std::vector<KBulgePolyline> actual = offsetBulgePolyline(input, distance, selfIntersections);
    const QString where = QString("distance %1, self-intersections %2: ").arg(distance, 0, 'g', 17).arg(selfIntersections);
    if (actual.size() != expected.size())
        return where + QString("%1 pieces, expected %2").arg(actual.size()).arg(expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const KBulgePolyline &a = actual[i];
        const At42b058dOffsetResult &e = expected[i];
        bool same = a.closed == e.closed && 3 * a.size() == e.xyb.size();
        for (std::size_t k = 0; same && k < a.size(); ++k)
            same = sameBits(a[k].x, e.xyb[3 * k]) && sameBits(a[k].y, e.xyb[3 * k + 1])
                && sameBits(a[k].bulge, e.xyb[3 * k + 2]);
        if (!same) {
            KBulgePolyline wanted(e.closed);
            for (std::size_t k = 0; k + 2 < e.xyb.size(); k += 3)
                wanted.addVertex(e.xyb[k], e.xyb[k + 1], e.xyb[k + 2]);
            return where + QString("piece %1 is %2, expected %3").arg(i).arg(describe(a)).arg(describe(wanted));
        }
    }
    return QString();
}

// Offsets every contour at every distance, both ways of slicing.
void compareAll(const std::vector<KBulgePolyline> &contours, const std::vector<double> &distances)
{
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (double d : distances) {
            for (bool self : {false, true}) {
                const QString diff = difference(contours[c], d, self);
                if (!diff.isEmpty())
                    QFAIL(qPrintable(QString("contour %1 (%2): %3").arg(c).arg(describe(contours[c]).left(2000)).arg(diff)));
            }
        }
    }
}

const std::vector<double> kSmallOffsets{0.1, -0.1, 0.05, -0.05, 0.3, -0.3, 1e-4, -1e-4, 0.0, 1e-9};
const std::vector<double> kAllOffsets{0.1, -0.1, 0.5, -0.5, 1.0, -1.0, 3.0, -3.0, 30.0, -30.0,
                                      0.0, -0.0, 1e-9, 1e-4, 1e8, 1e12, kNaN, kInf, -kInf};

} // namespace

class TestOffsetReference : public QObject
{
    Q_OBJECT

private slots:
    void benchmarkContours_data();
    void benchmarkContours();
    void randomContours_data();
    void randomContours();
    void hostileInput();
    void distantCrossingLook_data();
    void distantCrossingLook();
    void distantCrossingLookAgreesWithSearch();
};

void TestOffsetReference::benchmarkContours_data()
{
    QTest::addColumn<int>("vertices");
    QTest::addColumn<bool>("arcs");
    QTest::addColumn<bool>("open");
    for (int n : {10, 100, 1000, 10000}) {
        for (bool arcs : {false, true}) {
            for (bool open : {false, true}) {
                const QByteArray name = QByteArray(open ? "open " : "closed ") + (arcs ? "arcs " : "lines ")
                    + QByteArray::number(n);
                QTest::newRow(name.constData()) << n << arcs << open;
            }
        }
    }
}

// The contours bench_offset times, at its offset and at larger ones.
void TestOffsetReference::benchmarkContours()
{
    QFETCH(int, vertices);
    QFETCH(bool, arcs);
    QFETCH(bool, open);
    const KBulgePolyline p = open ? openStrip(vertices, arcs) : strip(vertices, arcs);
    compareAll({p}, vertices >= 10000 ? std::vector<double>{0.1, -0.1, 1.0, -3.0} : kAllOffsets);
}

void TestOffsetReference::randomContours_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("vertices");
    QTest::newRow("closed walks") << 0 << 150 << 30;
    QTest::newRow("open walks") << 1 << 150 << 30;
    QTest::newRow("long closed walks") << 0 << 10 << 400;
    QTest::newRow("long open walks") << 1 << 10 << 400;
    QTest::newRow("glyphs") << 2 << 150 << 0;
}

void TestOffsetReference::randomContours()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, vertices);
    QRandomGenerator rng(4205u + unsigned(kind));
    std::vector<KBulgePolyline> contours;
    for (int i = 0; i < count; ++i) {
        if (kind == 2)
            contours.push_back(glyph(rng, 2.0 + rng.bounded(10.0)));
        else
            contours.push_back(randomWalk(rng, 2 + int(rng.bounded(vertices)), kind == 0));
    }
    compareAll(contours, kind == 2 ? kSmallOffsets : kAllOffsets);
}

// Degenerate and hostile contours: nothing, one vertex, repeated vertices,
// zero-length and hairpin segments, huge and non-finite coordinates and
// bulges, at every kind of distance.
void TestOffsetReference::hostileInput()
{
    auto make = [](std::vector<std::vector<double>> rows, bool closed) {
        KBulgePolyline p(closed);
        for (const std::vector<double> &r : rows)
            p.addVertex(r[0], r[1], r[2]);
        return p;
    };
    std::vector<KBulgePolyline> contours;
    for (bool closed : {false, true}) {
        contours.push_back(make({}, closed));
        contours.push_back(make({{1, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 1}, {10, 0, 1}}, closed));
        contours.push_back(make({{0, 0, 0.5}, {10, 0, -0.5}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, 1e9}, {10, 10, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 0, -5}, {10, 10, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}, closed)); // crosses itself
        contours.push_back(make({{0, 0, 0}, {1e-7, 0, 0}, {1e-7, 1e-7, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {1e9, 0, 0}, {1e9, 1e9, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {2e9, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {kNaN, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, kNaN}, {1, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, kInf}, {1, 0, 0}, {0, 1, 0}}, closed));
        contours.push_back(make({{0, 0, 0}, {1, 0, 0}, {0, 1, kNaN}}, closed));
        contours.push_back(make({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                closed)); // a spike
        contours.push_back(make({{0, 0, 0.3}, {5, 0, -0.3}, {10, 0, 0.3}, {10, 10, 0.2}, {0, 10, -1}}, closed));
    }
    compareAll(contours, kAllOffsets);
}

void TestOffsetReference::distantCrossingLook_data()
{
    QTest::addColumn<QVector<double>>("xyb");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("crosses"); // what the full search finds
    QTest::newRow("square") << QVector<double>{0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0} << true << false;
    QTest::newRow("figure eight") << QVector<double>{0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 10, 0} << true << true;
    QTest::newRow("open figure eight") << QVector<double>{0, 0, 0, 10, 10, 0, 10, 0, 0, 0, 10, 0} << false << true;
    QTest::newRow("arc across a run of lines")
        << QVector<double>{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 5, 2, 0.1, 2.5, -2, 0} << false
        << true;
    QTest::newRow("long edge under a comb")
        << QVector<double>{0, 0, 0, 100, 0, 0, 100, 1, 0, 90, 1, 0, 89, -1, 0, 88, 1, 0, 10, 1, 0} << true << true;
    QTest::newRow("comb above a long edge")
        << QVector<double>{0, 0, 0, 100, 0, 0, 100, 1, 0, 90, 1, 0, 89, 0.5, 0, 88, 1, 0, 10, 1, 0} << true << false;
    QTest::newRow("three vertices") << QVector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0} << true << false;
    QTest::newRow("two vertices") << QVector<double>{0, 0, 0.5, 1, 0, 0.5} << true << false;
    QTest::newRow("not a number") << QVector<double>{0, 0, 0, 1, 0, 0, kNaN, 1, 0, 0, 1, 0} << true << false;
    QTest::newRow("infinite") << QVector<double>{0, 0, 0, kInf, 0, 0, 1, 1, 0, 0, 1, 0} << true << false;
    QTest::newRow("huge") << QVector<double>{0, 0, 0, 1e9, 0, 0, 1e9, 1e9, 0, 0, -1, 0, 2e8, 5e8, 0} << true << true;
}

// The look that spares a closed contour's raw offset its box index: it may
// answer "may cross" for nothing, but never "cannot cross" where the full
// search finds a crossing.
void TestOffsetReference::distantCrossingLook()
{
    QFETCH(QVector<double>, xyb);
    QFETCH(bool, closed);
    QFETCH(bool, crosses);
    KBulgePolyline p(closed);
    for (int i = 0; i + 2 < xyb.size(); i += 3)
        p.addVertex(xyb[i], xyb[i + 1], xyb[i + 2]);
    const KBoxIndex index = buildSegmentBoxIndex(p);
    std::vector<KPolylineCrossing> found;
    findDistantSelfIntersections(p, index, found);
    QCOMPARE(!found.empty(), crosses);
    if (crosses)
        QVERIFY(mayHaveDistantSelfIntersections(p));
    else if (std::isfinite(xyb[3]) && std::isfinite(xyb[6]))
        QVERIFY(!mayHaveDistantSelfIntersections(p)); // and it tells the plain ones
}

void TestOffsetReference::distantCrossingLookAgreesWithSearch()
{
    QRandomGenerator rng(58u);
    int crossing = 0, clear = 0;
    for (int c = 0; c < 600; ++c) {
        KBulgePolyline p = randomWalk(rng, 3 + int(rng.bounded(60)), rng.bounded(2) == 0);
        if (rng.bounded(2) == 0)
            p = buildRawOffsetPolyline(p, rng.bounded(2.0) - 1.0);
        if (p.size() < 3)
            continue;
        const KBoxIndex index = buildSegmentBoxIndex(p);
        std::vector<KPolylineCrossing> found;
        findDistantSelfIntersections(p, index, found);
        const bool may = mayHaveDistantSelfIntersections(p);
        if (!found.empty() && !may)
            QFAIL(qPrintable(QString("the look misses %1 crossings of %2").arg(found.size()).arg(describe(p))));
        (found.empty() ? clear : crossing) += 1;
        if (found.empty() && may)
            --clear; // counted as neither: the look only said it could not tell
    }
    // Both kinds occur, and the look clears most of the contours that do not cross.
    QVERIFY2(crossing > 50, qPrintable(QString::number(crossing)));
    QVERIFY2(clear > 50, qPrintable(QString::number(clear)));
}

QTEST_APPLESS_MAIN(TestOffsetReference)
#include "test_offset_reference.moc"

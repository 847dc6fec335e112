// Our genetic driver: the same seed gives the same population whatever the
// number of threads, the best candidate never gets worse from one generation
// to the next, every candidate's placements are valid, hostile settings are
// brought into range, and a stop ends the run with the last generation kept.

#include "nest/knestgenetic.h"
#include "nesttesthelpers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace DeepNest;
using NestTest::closedPolyline;

namespace {

// Corners run counter-clockwise with y upwards, starting at (x, y), and the first one is not
// repeated at the end.
QVector<QPointF> rectPoints(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

// t is the thickness of both arms and has to stay below w and h, or the contour would cross
// itself. With 40, 30, 10 the area is 40 * 10 + 10 * 20 = 600.
QVector<QPointF> lPoints(double w, double h, double t)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, t), QPointF(t, t), QPointF(t, h), QPointF(0, h)};
}

// The entity and the outline come from the same points, so what is nested and what valid()
// measures agree. The params pointer is left for input() to fill in.
KNestComponment part(const QString& kind, int id, const QVector<QPointF>& outer)
{
    KNestComponment c;
    c.entity = closedPolyline(outer);
    c.outline = NestTest::contour(outer);
    c.id = id;
    c.textId = kind;
    return c;
}

KNestSheet sheet(int id, double w, double h)
{
    KNestSheet s;
    s.entity = closedPolyline(rectPoints(0, 0, w, h));
    s.outline = NestTest::contour(rectPoints(0, 0, w, h));
    s.sheetId = id;
    return s;
}

// Nine parts with ids 0 to 8 in list order: L 0 to 3, bars 4 to 7, the triangle 8. Their area is 4
// * 600 + 4 * 360 + 375 = 4215, against 7000 for one sheet. The parts keep the block's address, so
// the caller's block must outlive the strategy and any driver made from it.
KNestStrategy_DeepNest input(const KNestParamBlock* block)
{
    KNestStrategy_DeepNest s;
    int id = 0;
    for (int i = 0; i < 4; ++i)
        s.parts << part("L", id++, lPoints(40, 30, 10));
    for (int i = 0; i < 4; ++i)
        s.parts << part("bar", id++, rectPoints(0, 0, 45, 8));
    s.parts << part("tri", id++, {QPointF(0, 0), QPointF(30, 0), QPointF(0, 25)});
    for (KNestComponment& c : s.parts)
        c.params = block;
    s.sheets << sheet(0, 100, 70) << sheet(1, 100, 70);
    return s;
}

// Turns a population into text that can be compared in one step. The order of the candidates and
// of their placements counts, and differences smaller than the printed decimals do not.
QString describe(const QList<KNestStrategy_DeepNest>& pop)
{
    QStringList out;
    for (const KNestStrategy_DeepNest& s : pop) {
        QString t = QString::asprintf("%.6f:", s.fitness);
        for (const KNestPotision& p : s.positions)
            t += QString::asprintf(" %d/%d@%.4f,%.4f,%.1f", p.partId, p.sheetNumber, p.x, p.y, p.angle);
        out << t;
    }
    return out.join(QLatin1Char('\n'));
}

// Rebuilds the filled sheets from the candidate's placements and measures the geometry afresh
// instead of relying on its fitness. why is set for a part outside its sheet or an overlap; a
// wrong part count returns false with why untouched.
bool valid(const KNestStrategy_DeepNest& s, const QList<KNestSheet>& sheets, QString* why)
{
    const QList<KNestSheet> filled = distributePlacementsToSheets(sheets, s.positions, s.placedParts);
    for (const KNestSheet& sh : filled) {
        NestTest::Region board;
        board.outer = sh.outline.toPolygon(0.05);
        for (int i = 0; i < sh.placedParts.size(); ++i) {
            NestTest::Region a;
            // The outline is shifted but not turned here, so the check relies on the distributed
            // parts already standing at their placement angle.
            a.outer = sh.placedParts[i].outline.toPolygon(0.05).translated(sh.positions[i].position());
            // Parts may touch the border and each other, so a small area is allowed for rounding.
            if (NestTest::exactAreaOutside(board, a) > 1e-4) {
                *why = QStringLiteral("outside");
                return false;
            }
            // Starting at i + 1 measures each pair once and never a part against itself.
            for (int j = i + 1; j < sh.placedParts.size(); ++j) {
                NestTest::Region b;
                b.outer = sh.placedParts[j].outline.toPolygon(0.05).translated(sh.positions[j].position());
                if (NestTest::exactOverlapArea(a, b) > 1e-4) {
                    *why = QStringLiteral("overlap %1 %2").arg(i).arg(j);
                    return false;
                }
            }
        }
    }
    // Placed and unplaced parts together must give the nine of input(); a part lost or placed
    // twice changes the sum.
    return s.placedParts.size() + s.parts.size() == 9;
}

} // namespace

// Each slot builds its own block, settings and driver, so the tests share no state and can be run
// singly.
class TestGenetic : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedAnyThreads();
    void bestNeverWorsens();
    void settingsBroughtIntoRange_data();
    void settingsBroughtIntoRange();
    void stopEndsTheRun();
    void emptyInput();
};

void TestGenetic::sameSeedAnyThreads()
{
    KNestParamBlock block;
    KNestGeneticSettings settings;
    settings.populationCount = 6;
    settings.generations = 3;
    settings.seed = 7;
    QString reference;
    // The run with one thread comes first and sets the reference for the runs with 4 and 8.
    for (int threads : {1, 4, 8}) {
        settings.threadCount = threads;
        // A fresh driver and input for each thread count, so nothing carries over from the run
        // before.
        KNestGeneticDriver driver(input(&block), settings);
        const QString d = describe(driver.run(nullptr));
        if (reference.isEmpty())
            reference = d;
        QCOMPARE(d, reference);
    }
    // Another seed must give another population; otherwise the comparison above would also pass
    // for a driver that ignored its seed.
    settings.seed = 8;
    settings.threadCount = 4;
    KNestGeneticDriver other(input(&block), settings);
    QVERIFY(describe(other.run(nullptr)) != reference);
}

void TestGenetic::bestNeverWorsens()
{
    KNestParamBlock block;
    KNestGeneticSettings settings;
    settings.populationCount = 6;
    settings.generations = 4;
    settings.threadCount = 4;
    KNestStrategy_DeepNest base = input(&block);
    // This copy is run outside the driver and gives the fitness to beat, while base stays unrun
    // for the driver and for valid().
    KNestStrategy_DeepNest plain = base;
    DeepNestRunContext ctx;
    plain.run(ctx);
    KNestGeneticDriver driver(base, settings);
    QList<double> bests;
    int generations = 0;
    // Called once per generation, counted from 0. A failing check leaves just this lambda, so the
    // run goes on, but Qt Test still records the failure.
    driver.run(nullptr, [&](int g, const QList<KNestStrategy_DeepNest>& pop) {
        QCOMPARE(g, generations++);
        QCOMPARE(pop.size(), 6);
        // Lower fitness is better, and the population arrives sorted with the best first.
        for (int i = 1; i < pop.size(); ++i)
            QVERIFY(pop[i - 1].fitness <= pop[i].fitness);
        bests << pop.first().fitness;
        for (const KNestStrategy_DeepNest& s : pop) {
            QString why;
            QVERIFY2(valid(s, base.sheets, &why), qPrintable(why));
            for (const KNestPotision& p : s.positions)
                QVERIFY(std::fmod(p.angle, 90.0) == 0.0);
        }
    });
    QCOMPARE(generations, 4);
    // The unchanged input is the first candidate of the first generation.
    QVERIFY(bests.first() <= plain.fitness);
    for (int i = 1; i < bests.size(); ++i)
        QVERIFY(bests[i] <= bests[i - 1]);
    // After the run the driver still holds the population that the last callback was shown.
    QCOMPARE(driver.population().first().fitness, bests.last());
}

void TestGenetic::settingsBroughtIntoRange_data()
{
    // The first five columns are raw settings; the last is the population count that sanitized()
    // must return for them.
    QTest::addColumn<int>("population");
    QTest::addColumn<double>("mutation");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("rotations");
    QTest::addColumn<int>("generations");
    QTest::addColumn<int>("expectedPopulation");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("zeros") << 0 << 0.0 << 0 << 0 << 0 << 1;
    QTest::newRow("negatives") << -5 << -1.0 << -3 << -4 << -2 << 1;
    QTest::newRow("nan mutation") << 3 << nan << 2 << 4 << 1 << 3;
    QTest::newRow("inf mutation, huge threads") << 2 << std::numeric_limits<double>::infinity() << 100000 << 4 << 1 << 2;
    QTest::newRow("huge population clamped") << 5000000 << 0.5 << 4 << 4 << 1 << 1000;
}

void TestGenetic::settingsBroughtIntoRange()
{
    QFETCH(int, population);
    QFETCH(double, mutation);
    QFETCH(int, threads);
    QFETCH(int, rotations);
    QFETCH(int, generations);
    QFETCH(int, expectedPopulation);
    KNestGeneticSettings s;
    s.populationCount = population;
    s.mutationRate = mutation;
    s.threadCount = threads;
    s.rotateCount = rotations;
    s.generations = generations;
    const KNestGeneticSettings o = KNestGeneticDriver::sanitized(s);
    QCOMPARE(o.populationCount, expectedPopulation);
    // A NaN fails both comparisons, so this also proves that it was replaced by a number.
    QVERIFY(o.mutationRate >= 0 && o.mutationRate <= 1);
    QVERIFY(o.threadCount >= 1 && o.threadCount <= 64);
    QVERIFY(o.generations >= 1);
    QVERIFY(o.rotateCount >= 0);
    if (expectedPopulation > 10)
        return; // the clamp is enough; no need to run a thousand candidates
    KNestParamBlock block;
    // The driver gets the raw settings, not the sanitized copy, so it has to bring them into range
    // itself.
    KNestGeneticDriver driver(input(&block), s);
    const QList<KNestStrategy_DeepNest> pop = driver.run(nullptr);
    QCOMPARE(pop.size(), expectedPopulation);
    QVERIFY(std::isfinite(pop.first().fitness));
}

void TestGenetic::stopEndsTheRun()
{
    KNestParamBlock block;
    KNestGeneticSettings settings;
    settings.populationCount = 4;
    // Far more generations than the two the test lets through, so the run cannot finish before the
    // flag is noticed.
    settings.generations = 50;
    settings.threadCount = 2;
    bool stop = false;
    KNestGeneticDriver driver(input(&block), settings);
    int seen = 0;
    QString thrown;
    try {
        // The flag goes up inside the second callback. run() then throws a QString instead of
        // returning, and no third callback may follow.
        driver.run(&stop, [&](int, const QList<KNestStrategy_DeepNest>&) {
            if (++seen == 2)
                stop = true;
        });
    } catch (const QString& t) {
        thrown = t;
    }
    QCOMPARE(thrown, QStringLiteral("排样：计算时停止"));
    QCOMPARE(seen, 2);
    QCOMPARE(driver.population().size(), 4);
    // With the flag already up before the start, run() throws before any generation is kept.
    stop = true;
    KNestGeneticDriver early(input(&block), settings);
    QVERIFY_EXCEPTION_THROWN(early.run(&stop), QString);
    QVERIFY(early.population().isEmpty());
}

void TestGenetic::emptyInput()
{
    KNestStrategy_DeepNest none;
    KNestGeneticSettings settings;
    settings.populationCount = 3;
    settings.generations = 2;
    KNestGeneticDriver driver(none, settings);
    const QList<KNestStrategy_DeepNest> pop = driver.run(nullptr);
    // Without parts or sheets the population still has its full size, and the best fitness is
    // exactly 0.
    QCOMPARE(pop.size(), 3);
    QCOMPARE(pop.first().fitness, 0.0);
    // Parts but no sheets: every candidate keeps all parts, finite fitness.
    KNestParamBlock block;
    KNestStrategy_DeepNest noSheets = input(&block);
    noSheets.sheets.clear();
    KNestGeneticDriver d2(noSheets, settings);
    const QList<KNestStrategy_DeepNest> p2 = d2.run(nullptr);
    QCOMPARE(p2.first().parts.size(), 9);
    QVERIFY(std::isfinite(p2.first().fitness));
}

// No GUI application is created for these tests. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGenetic)
#include "test_genetic.moc"

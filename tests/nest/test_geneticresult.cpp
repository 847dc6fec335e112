// The nest manager's genetic commands: part and sheet rows become the genetic
// strategy's input (remaining copies only, largest first, polygons cached on
// the row with half the part spacing), an outcome becomes result rows with
// counts given to the rows it used, population snapshots are applied or made
// the debug strategy (indexes outside the list change nothing), and our
// genetic run started from the debug window's object publishes populations.

#include "entity/kentities.h"
#include "nest/knestgeneticrunner.h"
#include "nest/knestmanager.h"
#include "nest/knestmodel.h"

#include <QtTest>

#include <cmath>

using namespace DeepNest;

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_log << text;
    if (g_previous)
        g_previous(type, context, text);
}

KEntityHandle rect(double x, double y, double w, double h)
{
    return makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

KNestModel *parts() { return KNestModel::instance(KNestModel::Componment); }
KNestModel *boards() { return KNestModel::instance(KNestModel::Board); }
KNestModel *results() { return KNestModel::instance(KNestModel::Result); }

void addRow(KNestModel *m, const KEntityHandle &e, int count, int nested, bool isPart)
{
    NestEelement row = KNestModel::makeNestElementFromEntities({e}, QStringLiteral("r"), count, isPart);
    QVERIFY(row.isValid);
    row.nestedCount = nested;
    m->addElement(row);
}

} // namespace

class TestGeneticResult : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_previous = qInstallMessageHandler(collect); }
    void init()
    {
        g_log.clear();
        KNestManager::instance()->setIsNestCleanResult(false);
        KNestManager::instance()->populations.clear();
        for (KNestModel *m : {parts(), boards(), results()})
            m->removeAll();
    }

    void inputFromRows();
    void outcomeBecomesRows();
    void populationIndexes_data();
    void populationIndexes();
    void overlappingPopulationIsNotApplied();
    void appliedAfterTheListsChanged_data();
    void appliedAfterTheListsChanged();
    void runFromTheDebugWindow();
};

void TestGeneticResult::inputFromRows()
{
    addRow(parts(), rect(0, 0, 10, 10), 3, 1, true);
    addRow(parts(), rect(0, 0, 30, 20), 1, 0, true);
    addRow(parts(), rect(0, 0, 5, 5), 2, 5, true); // more used than wanted: none
    addRow(boards(), rect(0, 0, 200, 100), 2, 0, false);
    KNestParamBlock block;
    block.partSpacing = 4;
    block.sheetSpacing = 3;
    const auto input = KNestManager::instance()->buildDeepNestInput(&block);
    QCOMPARE(input.first.size(), 3);
    // Largest first; the two copies of row 0 keep consecutive copy numbers.
    QCOMPARE(input.first[0].rowIndex, 1);
    QCOMPARE(input.first[1].rowIndex, 0);
    QCOMPARE(input.first[2].rowIndex, 0);
    QCOMPARE(input.first[2].copyNumber, input.first[1].copyNumber + 1);
    for (const KNestComponment &c : input.first)
        QCOMPARE(c.params, &block);
    // Parts grow by half the part spacing: 30 x 20 becomes 34 x 24.
    const QRectF r = input.first[0].outline.boundingRect();
    QVERIFY2(std::fabs(r.width() - 34) < 0.05 && std::fabs(r.height() - 24) < 0.05,
             qPrintable(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height())));
    QCOMPARE(input.second.size(), 2);
    QCOMPARE(input.second[1].sheetId, 1);
    // Sheets shrink by the sheet spacing less half the part spacing.
    const QRectF s = input.second[0].outline.boundingRect();
    QVERIFY(std::fabs(s.width() - 198) < 0.05 && std::fabs(s.height() - 98) < 0.05);
    QVERIFY(parts()->elements()[0].gaValid);
}

void TestGeneticResult::outcomeBecomesRows()
{
    addRow(parts(), rect(0, 0, 10, 10), 5, 0, true);
    addRow(boards(), rect(0, 0, 100, 40), 1, 0, false);
    addRow(boards(), rect(0, 0, 100, 40), 1, 0, false);
    KNestParamBlock block;
    block.partSpacing = 0;
    block.sheetSpacing = 0;
    const auto input = KNestManager::instance()->buildDeepNestInput(&block);
    QCOMPARE(input.second.size(), 2);
    QList<KNestPotision> positions;
    QList<KNestComponment> placed;
    const QList<int> sheetOf = {1, 0, 1, 1};
    for (int i = 0; i < sheetOf.size(); ++i) {
        KNestPotision p;
        p.x = 20 * i;
        p.sheetNumber = sheetOf[i];
        positions << p;
        placed << input.first[i];
    }
    KNestManager::instance()->applyToResult({}, input.second, positions, placed, false);
    const QList<NestEelement> rows = results()->elements();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].sheetKey, boards()->elements()[0].key());
    QCOMPARE(rows[1].sheetKey, boards()->elements()[1].key());
    QCOMPARE(rows[0].allCount, 1);
    QCOMPARE(rows[1].allCount, 3);
    QCOMPARE(rows[1].partCounts.value(parts()->elements()[0].key()), 3);
    QCOMPARE(rows[0].resultType, 1);
    QVERIFY(std::fabs(rows[1].usageRatio - 300.0 / 4000.0) < 1e-6);
    QCOMPARE(rows[1].elementImage.size(), 4900);
    QCOMPARE(rows[1].sizeInfo, QStringLiteral("100.00 x 40.00"));
    QCOMPARE(parts()->elements()[0].nestedCount, 4);
    QCOMPARE(boards()->elements()[0].nestedCount, 1);
    QCOMPARE(boards()->elements()[1].nestedCount, 1);
    // Parts are counted over the call, sheet by sheet: sheet 0's part is the
    // first (layer 2), the second part of sheet 1 the third (layer 4).
    QCOMPARE(rows[0].resultPartEntities[0]->layer(), 2);
    QCOMPARE(rows[1].resultPartEntities[1]->layer(), 4);
}

void TestGeneticResult::populationIndexes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("ok");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("past the end") << 1 << false;
    QTest::newRow("huge") << 2147483647 << false;
}

void TestGeneticResult::populationIndexes()
{
    QFETCH(int, index);
    QFETCH(bool, ok);
    KNestManager *m = KNestManager::instance();
    addRow(parts(), rect(0, 0, 10, 10), 1, 0, true);
    addRow(boards(), rect(0, 0, 100, 40), 1, 0, false);
    KNestParamBlock block;
    const auto input = m->buildDeepNestInput(&block);
    m->orgParts = input.first;
    m->orgSheets = input.second;
    KNestStrategy_DeepNest s;
    s.parts = input.first;
    s.sheets = input.second;
    DeepNestRunContext ctx;
    s.run(ctx);
    QCOMPARE(s.placedParts.size(), 1);
    m->populations = {s};
    // A result row already there: an invalid index leaves it.
    NestEelement old;
    old.resultType = 1;
    results()->addElement(old);
    m->applyPopulation(index);
    QCOMPARE(results()->elements().size(), 1);
    QCOMPARE(results()->elements().first().allCount, ok ? 1 : 100);
    QVERIFY(g_log.contains(ok ? QStringLiteral("应用该种群成功") : QStringLiteral("无法应用该种群")));
    m->strategy = KNestStrategy_DeepNest();
    m->setDebugPopulation(index);
    QCOMPARE(m->strategy.placedParts.size(), ok ? 1 : 0);
    if (ok)
        QVERIFY(m->strategy.nfpCache != s.nfpCache);
    QVERIFY(g_log.contains(ok ? QStringLiteral("设置该种群为调试种群成功") : QStringLiteral("无法设置该种群为调试种群")));
}

void TestGeneticResult::overlappingPopulationIsNotApplied()
{
    KNestManager *m = KNestManager::instance();
    addRow(parts(), rect(0, 0, 10, 10), 2, 0, true);
    addRow(boards(), rect(0, 0, 100, 40), 1, 0, false);
    KNestParamBlock block;
    const auto input = m->buildDeepNestInput(&block);
    m->orgParts = input.first;
    m->orgSheets = input.second;
    KNestStrategy_DeepNest s;
    s.parts = input.first;
    s.sheets = input.second;
    DeepNestRunContext ctx;
    s.run(ctx);
    QCOMPARE(s.placedParts.size(), 2);
    // The second part moved onto the first: a layout no result may take.
    s.positions[1].x = s.positions[0].x + 3;
    s.positions[1].y = s.positions[0].y;
    m->populations = {s};
    NestEelement old;
    old.resultType = 1;
    results()->addElement(old);
    m->applyPopulation(0);
    QCOMPARE(results()->elements().size(), 1);
    QCOMPARE(results()->elements().first().allCount, 100);
    QVERIFY(!g_log.contains(QStringLiteral("应用该种群成功")));
    QVERIFY2(g_log.join('\n').contains(QStringLiteral("排样结果重叠或超出板材，未应用")), qPrintable(g_log.join('\n')));
}

void TestGeneticResult::appliedAfterTheListsChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("first part row removed") << QStringLiteral("part");
    QTest::newRow("first sheet row removed") << QStringLiteral("sheet");
    QTest::newRow("a part row added before") << QStringLiteral("added");
}

// A population applied after rows were removed from or added to the lists
// gives its counts to the rows its parts and sheets came from, by their
// identity, not to the rows that now stand at their old places; rows that
// are gone take none.
void TestGeneticResult::appliedAfterTheListsChanged()
{
    QFETCH(QString, change);
    KNestManager *m = KNestManager::instance();
    addRow(parts(), rect(0, 0, 10, 10), 2, 0, true);
    addRow(parts(), rect(0, 0, 20, 10), 1, 0, true);
    addRow(boards(), rect(0, 0, 100, 40), 1, 0, false);
    addRow(boards(), rect(0, 0, 120, 40), 1, 0, false);
    KNestParamBlock block;
    const auto input = m->buildDeepNestInput(&block);
    m->orgParts = input.first;
    m->orgSheets = input.second;
    KNestStrategy_DeepNest s;
    s.parts = input.first;
    s.sheets = input.second;
    DeepNestRunContext ctx;
    s.run(ctx);
    QCOMPARE(s.placedParts.size(), 3);
    m->populations = {s};
    const QString small = parts()->elements().at(0).key(), large = parts()->elements().at(1).key();
    const QString firstSheet = boards()->elements().at(0).key(), secondSheet = boards()->elements().at(1).key();
    // As the list's 删除 removes the ticked rows.
    auto removeFirst = [](KNestModel *model) {
        model->updateData([](QList<NestEelement> &rows) { rows.first().isSelected = true; });
        model->removeSelect();
    };
    if (change == QLatin1String("part"))
        removeFirst(parts());
    else if (change == QLatin1String("sheet"))
        removeFirst(boards());
    else
        parts()->updateData([](QList<NestEelement> &rows) {
            NestEelement extra = KNestModel::makeNestElementFromEntities({rect(0, 0, 5, 5)}, QStringLiteral("x"), 3, true);
            rows.prepend(extra);
        });
    // a result standing from before, which a refused population leaves
    results()->addElement(KNestModel::makeNestElementFromEntities({rect(0, 0, 1, 1)}, QStringLiteral("r"), 1, false));
    m->applyPopulation(0);
    if (change == QLatin1String("sheet")) {
        // Every part went onto the first sheet, which is gone: refused, not
        // reported applied; the results, counts and second sheet unchanged.
        QVERIFY(!g_log.contains(QStringLiteral("应用该种群成功")));
        QVERIFY2(g_log.contains(QStringLiteral("无法应用该种群：所用板材已不在板材列表中")), qPrintable(g_log.join('\n')));
        QCOMPARE(results()->elements().size(), 1);
    } else {
        QVERIFY(g_log.contains(QStringLiteral("应用该种群成功")));
    }
    QMap<QString, int> nested;
    for (const NestEelement &r : parts()->elements())
        nested[r.key()] = r.nestedCount;
    QMap<QString, int> sheetsNested;
    for (const NestEelement &r : boards()->elements())
        sheetsNested[r.key()] = r.nestedCount;
    if (change == QLatin1String("sheet")) {
        QCOMPARE(sheetsNested.value(secondSheet), 0);
        QCOMPARE(nested.value(small), 0);
        QCOMPARE(nested.value(large), 0);
        return;
    }
    // Every part went onto the first sheet.
    QCOMPARE(results()->elements().size(), 1);
    const NestEelement result = results()->elements().first();
    if (change != QLatin1String("part")) {
        QCOMPARE(nested.value(small), 2);
        QCOMPARE(result.partCounts.value(small), 2);
    }
    QCOMPARE(nested.value(large), 1);
    QCOMPARE(result.partCounts.value(large), 1);
    if (change == QLatin1String("added"))
        QCOMPARE(parts()->elements().first().nestedCount, 0);
    QCOMPARE(sheetsNested.value(firstSheet), 1);
    QCOMPARE(sheetsNested.value(secondSheet), 0);
    QCOMPARE(result.sheetKey, firstSheet);
}

void TestGeneticResult::runFromTheDebugWindow()
{
    KNestManager *m = KNestManager::instance();
    KNestGeneticRunner *runner = KNestGeneticRunner::instance();
    QVERIFY(!runner->start()); // nothing to nest
    addRow(parts(), rect(0, 0, 30, 10), 4, 0, true);
    addRow(parts(), makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{0, 0}, {20, 0}, {0, 15}, {0, 0}}), 3, 0, true);
    addRow(boards(), rect(0, 0, 100, 60), 1, 0, false);
    m->setPopulationCount(4);
    m->setThreadCount(2);
    QSignalSpy spy(runner, &KNestGeneticRunner::finished);
    QVERIFY(runner->start());
    QVERIFY(runner->isRunning());
    QVERIFY(!runner->start());
    QVERIFY(spy.wait(120000));
    QVERIFY(!runner->isRunning());
    QCOMPARE(runner->iteration(), KNestGeneticRunner::generations);
    QCOMPARE(m->populations.size(), 4);
    QCOMPARE(runner->populationList().size(), 4);
    const QVariantMap best = runner->populationList().first().toMap();
    QCOMPARE(best.value("placed").toInt(), 7);
    QCOMPARE(best.value("image").toString().size(), 4900);
    m->applyPopulation(0);
    QCOMPARE(results()->elements().size(), 1);
    QCOMPARE(results()->elements().first().allCount, 7);
    // The counts are used up now; once cleared, a stop ends a new run early.
    QVERIFY(!runner->start());
    m->cleanNestResult();
    QVERIFY(runner->start());
    runner->stop();
    QVERIFY(spy.wait(120000));
    QVERIFY(runner->iteration() < KNestGeneticRunner::generations);
}

QTEST_MAIN(TestGeneticResult)
#include "test_geneticresult.moc"

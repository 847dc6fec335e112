// The nesting worker: jobs from the part and sheet lists, result rows and
// their counts, the selections, refusals, stop, single-step pauses and the
// pictures.

#include "nest/knestmanager.h"
#include "nest/knestmodel.h"
#include "nest/knestprocess.h"
#include "nestplacecheck.h"
#include "nesttesthelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using NestTest::closedPolyline;

namespace {

KEntityHandle rectEntity(double x, double y, double w, double h)
{
    return closedPolyline({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

// The inner contours stay empty, so parts and sheets built here have no holes. Wanted count,
// nested count and tick decide what a job takes from the row.
NestEelement listRow(const KEntityHandle &e, const QString &name, int all, int nested = 0, bool ticked = false)
{
    NestEelement r;
    r.entity = e;
    r.name = name;
    r.allCount = all;
    r.nestedCount = nested;
    r.isSelected = ticked;
    r.isValid = true;
    return r;
}

KNestModel *parts() { return KNestModel::instance(KNestModel::Componment); }
KNestModel *boards() { return KNestModel::instance(KNestModel::Board); }
KNestModel *results() { return KNestModel::instance(KNestModel::Result); }

// Waits for a job's end (a spy's wait would miss an end that came first).
bool waitDone(QSignalSpy &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // qWait runs the event loop, which lets signals queued by the worker arrive in the GUI thread.
    // A plain sleep would hold them back until the timeout.
    while (done.isEmpty() && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    return !done.isEmpty();
}

// Runs a job and waits for its end (the GUI thread keeps serving the lists).
bool runJob(int timeoutMs = 120000)
{
    KNestProcess *p = KNestProcess::instance();
    // The spy is attached before the start, so a job that is refused at once and finishes
    // immediately is still seen.
    QSignalSpy done(p, &KNestProcess::jobFinished);
    p->startCompute();
    if (!waitDone(done, timeoutMs)) {
        // After a timeout the stop flag is set before the pause is lifted, so a worker waiting in
        // a pause finds the stop when it wakes instead of carrying on.
        p->setStoped(true);
        p->setIsPaused(false);
        waitDone(done, 10000);
        return false;
    }
    // By the time jobFinished arrives the process must already report that it is not running, or
    // the next startCompute would be ignored.
    return !p->isRunning();
}

// Adds up the pieces over the part keys of a result row; the sum must match the row's own
// allCount.
int placedOn(const NestEelement &row)
{
    int n = 0;
    for (int v : row.partCounts)
        n += v;
    return n;
}

} // namespace

// Manager, lists and worker are shared instances, so init puts the settings back before a test and
// cleanup makes sure no job is left over after it.
class TestNestProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void jobMakesResultRows();
    void selections_data();
    void selections();
    void nothingToNest_data();
    void nothingToNest();
    void spacingThatSplitsTheSheetAbandons();
    void standardSheets();
    void secondStartWhileRunningStartsNothing();
    void stopEndsTheJob();
    void singleStepPausesAndStops();
    void pictureWhileShowing();
    void removedRowTakesNoCount();
};

void TestNestProcess::init()
{
    for (int k = 0; k < 4; ++k)
        KNestModel::instance(k)->removeAll();
    // With both spacings at 0 the tests can reason with plain part and sheet sizes. The standard
    // sheet size is not reset here; the test that changes it restores it.
    KNestManager *m = KNestManager::instance();
    m->setPartSpacing(0);
    m->setSheetSpacing(0);
    m->setPartSelectType(0);
    m->setSheetSelectType(0);
    m->setIsNestCleanResult(true);
    m->setIsShowImage(false);
    KNestProcess::instance()->setIsSingleStepMode(false);
}

void TestNestProcess::cleanup()
{
    KNestProcess *p = KNestProcess::instance();
    // Also runs after a failed test, which may leave a paused job behind. Stop comes first, then
    // the release, then a bounded wait, so the next test does not share its lists with an old
    // worker.
    p->setStoped(true);
    p->setIsPaused(false);
    p->wait(20000);
}

void TestNestProcess::jobMakesResultRows()
{
    // Six squares of 100 and four strips of 75 make 900 in area, against 961 for sheet S. Such a
    // tight fit may need another sheet, so the test accepts one or more result rows.
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 6));
    parts()->addElement(listRow(rectEntity(0, 0, 15, 5), "B", 4));
    boards()->addElement(listRow(rectEntity(0, 0, 31, 31), "S", 3));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "T", 1));
    QVERIFY(runJob());
    QVERIFY(results()->rowCount() >= 1);
    int total = 0;
    int sheetsUsed = 0;
    for (const NestEelement &r : results()->elements()) {
        QCOMPARE(r.resultType, 1);
        QVERIFY(r.isValid);
        QCOMPARE(r.elementImage.size(), 4900);
        QVERIFY(r.usageRatio > 0 && r.usageRatio <= 1);
        QCOMPARE(r.allCount, placedOn(r));
        QCOMPARE(r.resultPartEntities.size(), r.allCount);
        QCOMPARE(r.resultSheetEntities.size(), 1);
        // The key of a result must lead back to a row of the sheet list, since that row's count is
        // returned through it.
        QVERIFY(boards()->rowOfKey(r.sheetKey) >= 0);
        total += r.allCount;
        ++sheetsUsed;
    }
    QCOMPARE(total, 10);
    // Counts went to the rows they came from.
    QCOMPARE(parts()->elements().at(0).nestedCount, 6);
    QCOMPARE(parts()->elements().at(1).nestedCount, 4);
    // One result row stands for one used sheet, so the nested counts of the sheet rows add up to
    // the number of results.
    QCOMPARE(boards()->elements().at(0).nestedCount + boards()->elements().at(1).nestedCount, sheetsUsed);
    QCOMPARE(KNestProcess::instance()->progress(), 1.0);
    // A second job with the same lists has nothing left... unless it cleans first.
    QVERIFY(runJob());
    QCOMPARE(parts()->elements().at(0).nestedCount, 6);
    // init switched cleaning on, so the second job first drops the old results and counts and then
    // nests the same pieces again. Without the cleaning, rows would pile up.
    QCOMPARE(results()->rowCount(), sheetsUsed);
    // Without cleaning, nothing is wanted any more.
    KNestManager::instance()->setIsNestCleanResult(false);
    QVERIFY(runJob());
    // Now 6 of 6 and 4 of 4 pieces are already nested, nothing is left to place, and the earlier
    // result rows remain.
    QCOMPARE(results()->rowCount(), sheetsUsed);
    // Removing the results hands every count back.
    results()->selectAll();
    results()->removeSelect();
    QCOMPARE(parts()->elements().at(0).nestedCount, 0);
    QCOMPARE(parts()->elements().at(1).nestedCount, 0);
    QCOMPARE(boards()->elements().at(0).nestedCount, 0);
    QCOMPARE(boards()->elements().at(1).nestedCount, 0);
}

void TestNestProcess::selections_data()
{
    QTest::addColumn<int>("partSelect");
    QTest::addColumn<int>("sheetSelect");
    QTest::addColumn<int>("expectedA");
    QTest::addColumn<int>("expectedB");
    QTest::newRow("all parts") << 0 << 0 << 2 << 3;
    // Only B is ticked, so A stays at 0 although the big sheet has plenty of room for it.
    QTest::newRow("ticked parts only") << 1 << 0 << 0 << 3;
    QTest::newRow("ticked sheets only") << 0 << 1 << 2 << 3;
}

void TestNestProcess::selections()
{
    QFETCH(int, partSelect);
    QFETCH(int, sheetSelect);
    QFETCH(int, expectedA);
    QFETCH(int, expectedB);
    KNestManager::instance()->setPartSelectType(partSelect);
    KNestManager::instance()->setSheetSelectType(sheetSelect);
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 2));
    parts()->addElement(listRow(rectEntity(0, 0, 8, 8), "B", 3, 0, true));
    // Smaller than both parts, so it must stay unused even in the rows where unticked sheets are
    // offered too.
    boards()->addElement(listRow(rectEntity(0, 0, 5, 5), "tiny", 1));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "big", 1, 0, true));
    QVERIFY(runJob());
    QCOMPARE(parts()->elements().at(0).nestedCount, expectedA);
    QCOMPARE(parts()->elements().at(1).nestedCount, expectedB);
    QCOMPARE(boards()->elements().at(0).nestedCount, 0);
    // Two squares of 100 and three of 64 cover 392 of the 10000 available, so one big sheet is
    // enough.
    QCOMPARE(boards()->elements().at(1).nestedCount, 1);
}

void TestNestProcess::nothingToNest_data()
{
    QTest::addColumn<int>("partRows");
    QTest::addColumn<int>("allCount");
    QTest::addColumn<int>("nested");
    QTest::addColumn<int>("sheetRows");
    QTest::addColumn<QString>("message");
    // An empty list and lists that hold no wanted piece are reported with different messages, so
    // the table names the expected one.
    QTest::newRow("no part rows") << 0 << 1 << 0 << 1 << "排样：数据为空，无法测试";
    QTest::newRow("no sheet rows") << 1 << 1 << 0 << 0 << "排样：数据为空，无法测试";
    QTest::newRow("all nested") << 1 << 3 << 3 << 1 << "板材或零件为空，请检查数量是否正常";
    // Two wanted minus nine nested is -7, which counts as nothing to place rather than as an
    // error.
    QTest::newRow("more nested than wanted") << 1 << 2 << 9 << 1 << "板材或零件为空，请检查数量是否正常";
    QTest::newRow("negative wanted") << 1 << -4 << 0 << 1 << "板材或零件为空，请检查数量是否正常";
}

void TestNestProcess::nothingToNest()
{
    QFETCH(int, partRows);
    QFETCH(int, allCount);
    QFETCH(int, nested);
    QFETCH(int, sheetRows);
    QFETCH(QString, message);
    // With cleaning on, the nested counts would be reset before the job and the "all nested" row
    // would have three pieces to place.
    KNestManager::instance()->setIsNestCleanResult(false);
    for (int i = 0; i < partRows; ++i)
        parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", allCount, nested));
    for (int i = 0; i < sheetRows; ++i)
        boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "S", 1));
    // Has to be registered before the job runs. Qt Test also fails the test if the announced
    // message does not appear.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(message));
    QVERIFY(runJob());
    QCOMPARE(results()->rowCount(), 0);
    if (partRows)
        QCOMPARE(parts()->elements().at(0).nestedCount, nested);
    QVERIFY(KNestProcess::instance()->progress() <= 1.0);
}

void TestNestProcess::spacingThatSplitsTheSheetAbandons()
{
    // A gap of 1000 to the edge of a 100 x 100 sheet leaves no area to place on. The job gives up
    // but still reports its end, which runJob waits for.
    KNestManager::instance()->setSheetSpacing(1000);
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 2));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "S", 1));
    QTest::ignoreMessage(QtInfoMsg, "间距导致板材消失");
    QVERIFY(runJob());
    QCOMPARE(results()->rowCount(), 0);
    QCOMPARE(parts()->elements().at(0).nestedCount, 0);
    // Spacings that are not numbers are refused before anything is built.
    KNestManager::instance()->setSheetSpacing(std::numeric_limits<double>::quiet_NaN());
    QVERIFY(runJob());
    QCOMPARE(results()->rowCount(), 0);
}

void TestNestProcess::standardSheets()
{
    KNestManager *m = KNestManager::instance();
    m->setSheetSelectType(2);
    m->setNormalSheetWidth(50);
    m->setNormalSheetHeight(20);
    // 25 pieces of 100 need 2500 in area and a 50 x 20 sheet has 1000, so at least three sheets
    // are required although the sheet list is empty.
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 25));
    QVERIFY(runJob());
    int total = 0;
    for (const NestEelement &r : results()->elements()) {
        // These sheets come from the width and height settings, not from a row, so they share this
        // fixed key and no sheet row is counted.
        QCOMPARE(r.sheetKey, QString("tmp_sheet"));
        QCOMPARE(r.sizeInfo, QString("50.00 x 20.00"));
        total += r.allCount;
    }
    QCOMPARE(total, 25);
    QCOMPARE(parts()->elements().at(0).nestedCount, 25);
    // Restored by hand because init does not touch the standard size and the manager is shared.
    m->setNormalSheetWidth(500);
    m->setNormalSheetHeight(500);
}

void TestNestProcess::secondStartWhileRunningStartsNothing()
{
    KNestProcess *p = KNestProcess::instance();
    // The pause holds the job open, so the later start calls are sure to meet a running job
    // instead of one that has just ended.
    p->setIsSingleStepMode(true);
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 5));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "S", 1));
    QSignalSpy done(p, &KNestProcess::jobFinished);
    QSignalSpy running(p, &KNestProcess::isRunningChanged);
    p->startCompute();
    p->startCompute();
    QTRY_VERIFY_WITH_TIMEOUT(p->isPaused(), 60000);
    p->startCompute();
    // Three calls, one change to running: the second and third start are ignored.
    QCOMPARE(running.count(), 1);
    // The job is still paused and nobody lifts the pause, so the stop alone has to wake it.
    p->setStoped(true);
    QVERIFY(waitDone(done, 20000));
    QCOMPARE(done.count(), 1);
}

void TestNestProcess::stopEndsTheJob()
{
    // 5000 pieces of 9 cover 45000 of the 90000 on the sheet, so they would all fit. A total below
    // 5000 therefore shows that the stop took effect.
    parts()->addElement(listRow(rectEntity(0, 0, 3, 3), "A", 5000));
    boards()->addElement(listRow(rectEntity(0, 0, 300, 300), "S", 1));
    KNestProcess *p = KNestProcess::instance();
    QSignalSpy done(p, &KNestProcess::jobFinished);
    p->startCompute();
    QTRY_VERIFY_WITH_TIMEOUT(p->progress() > 0.5, 60000);
    p->setStoped(true);
    QVERIFY(waitDone(done, 20000));
    QVERIFY(!p->isRunning());
    // What was placed before the stop became results, counted once.
    int total = 0;
    for (const NestEelement &r : results()->elements())
        total += r.allCount;
    // Part count and result rows must agree after a stop too, so removing those rows later gives
    // back exactly what was added.
    QCOMPARE(parts()->elements().at(0).nestedCount, total);
    QVERIFY(total > 0);
    QVERIFY(total < 5000);
}

void TestNestProcess::singleStepPausesAndStops()
{
    KNestProcess *p = KNestProcess::instance();
    p->setIsSingleStepMode(true);
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 30));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "S", 1));
    QSignalSpy done(p, &KNestProcess::jobFinished);
    p->startCompute();
    QTRY_VERIFY_WITH_TIMEOUT(p->isPaused(), 60000);
    QCOMPARE(p->nestImages().size(), 1);
    QCOMPARE(p->nestImages().first().size(), 250000);
    const double pausedAt = p->nestTimeMs();
    QTest::qWait(200);
    // The clock stands still during a pause, so the reported time does not include the user's
    // waiting.
    QCOMPARE(p->nestTimeMs(), pausedAt);
    const double progressAt = p->progress();
    p->nextStep();
    // Being paused is not enough, as the flag may still belong to the old pause. Progress beyond
    // the remembered value shows that a further step was made.
    QTRY_VERIFY_WITH_TIMEOUT(p->isPaused() && p->progress() > progressAt, 20000);
    QTest::ignoreMessage(QtInfoMsg, "排样：继续时停止");
    p->setStoped(true);
    QVERIFY(waitDone(done, 20000));
    // An abandoned job adds no rows and changes no counts.
    QCOMPARE(results()->rowCount(), 0);
    // This differs from a stop in the middle of a running job, which keeps the pieces placed so
    // far.
    QCOMPARE(parts()->elements().at(0).nestedCount, 0);
    QVERIFY(!p->isPaused());
}

void TestNestProcess::pictureWhileShowing()
{
    KNestManager::instance()->setIsShowImage(true);
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 3));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "S", 1));
    KNestProcess *p = KNestProcess::instance();
    QSignalSpy images(p, &KNestProcess::nestImagesChanged);
    QVERIFY(runJob());
    QVERIFY(images.count() >= 1);
    // value(0) gives an empty string if there is no picture, so the size check fails cleanly
    // instead of reading past the list.
    const QString pic = p->nestImages().value(0);
    QCOMPARE(pic.size(), 250000);
    QVERIFY(pic.contains('1'));
}

void TestNestProcess::removedRowTakesNoCount()
{
    // A part row removed while its job runs gets nothing, and no other row
    // gets its count.
    KNestProcess *p = KNestProcess::instance();
    // Pausing gives a fixed moment, after the job has taken its pieces and before it reports
    // counts, at which the row can be removed.
    p->setIsSingleStepMode(true);
    // Both rows have the same name, shape and count, so the row id alone tells them apart.
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 4));
    parts()->addElement(listRow(rectEntity(0, 0, 10, 10), "A", 4));
    boards()->addElement(listRow(rectEntity(0, 0, 100, 100), "S", 1));
    QSignalSpy done(p, &KNestProcess::jobFinished);
    p->startCompute();
    QTRY_VERIFY_WITH_TIMEOUT(p->isPaused(), 60000);
    parts()->setData(parts()->index(0), true, KNestModel::IsSelectedRole);
    // The second row moves to index 0, the place of the removed one, so a count delivered by row
    // number would hit the wrong row.
    parts()->removeSelect();
    // Switched off before the next step so that the job runs to its end without pausing again.
    p->setIsSingleStepMode(false);
    p->nextStep();
    QVERIFY(waitDone(done, 60000));
    QCOMPARE(parts()->rowCount(), 1);
    // The remaining row gets its own 4 pieces. A result of 8 would mean it had also received those
    // of the removed row.
    QCOMPARE(parts()->elements().at(0).nestedCount, 4);
}

QTEST_MAIN(TestNestProcess)
#include "test_nestprocess.moc"

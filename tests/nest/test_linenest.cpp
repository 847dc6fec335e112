// The part attribute tester (candidate angles, ranking, stop), the line-nest
// executor (phases, order of sheets, counts, progress, stop, repeatability)
// and whole jobs whose placements are checked independently.

#include "nest/knestattributetester.h"
#include "nest/knestexecutor.h"
#include "nest/knestlayoutcheck.h"
#include "nest/knestmodel.h"
#include "nest/knestprocess.h"
#include "nest/knestnfpcache.h"
#include "nest/knestparallel.h"
#include "nestplacecheck.h"
#include "nesttesthelpers.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>

using namespace KNest;
using NestTest::closedPolyline;
using Info = KNestAbstractExecutor::NestCallbackInfo;

// Lets QTest::addColumn and QFETCH carry a list of angles as one table value.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// Quiet NaN for the angle table, where an angle that is not finite must be dropped and not turned
// into a candidate.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Corners run from (x, y) along the width first, then the height. The closing edge is left to
// closedPolyline, so the first point is not repeated.
QVector<QPointF> rectPoints(double x, double y, double w, double h)
{
    return {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
}

// Spacing belongs to each part, so two neighbours keep the sum of both: spacing 1 on each gives a
// gap of 2. The default of 0 lets parts touch.
KNestItem part(const QString &name, const QVector<QPointF> &points, double spacing = 0.0)
{
    return KNestPartBasic::create(name, closedPolyline(points), {}, spacing, false);
}

KNestItem rectPart(const QString &name, double w, double h)
{
    return part(name, rectPoints(0, 0, w, h));
}

KNestItem sheet(const QString &name, double w, double h, double spacing = 0.0)
{
    return KNestItem(new KNestSheet(name, closedPolyline(rectPoints(0, 0, w, h)), {}, spacing));
}

// Both legs are 0.4 s thick, so the shape covers 0.64 of its s x s box. For s = 20 the legs are 8
// thick and the area is 256.
QVector<QPointF> lShape(double s)
{
    return {QPointF(0, 0), QPointF(s, 0), QPointF(s, s * 0.4), QPointF(s * 0.4, s * 0.4), QPointF(s * 0.4, s),
            QPointF(0, s)};
}

// An item whose characteristic angles are fixed (for the angle tables).
class AnglePart : public KNestPartBasic
{
public:
    // The 10 x 5 outline only satisfies the base class. The angles come from the list in the order
    // concavity, longest hull edge, smallest rectangle, own row, and QList::value gives 0 for an
    // entry the list lacks.
    AnglePart(const QList<double> &angles)
        : KNestPartBasic(QStringLiteral("ang"), closedPolyline(rectPoints(0, 0, 10, 5)), {}, 0.0, false)
        , m_angles(angles)
    {
    }
    double concavityAngle() const override { return m_angles.value(0); }
    double longestHullEdgeAngle() const override { return m_angles.value(1); }
    double minAreaRectAngle() const override { return m_angles.value(2); }
    double selfRowAngle() const override { return m_angles.value(3); }

private:
    QList<double> m_angles;
};

// Adds up the copies that lie on the sheets themselves, so tests can hold it against the
// placedParts figure reported by a run. The cast is unchecked: each item in the list must be a
// KNestSheet.
int placed(const QList<KNestItem> &sheets)
{
    int n = 0;
    for (const KNestItem &s : sheets)
        n += static_cast<KNestSheet *>(s.data())->placedCount();
    return n;
}

// Every placement of every sheet, as text (for comparing runs).
QStringList layout(const QList<KNestItem> &sheets)
{
    QStringList out;
    for (const KNestItem &s : sheets) {
        const auto *sh = static_cast<KNestSheet *>(s.data());
        for (const PlacementInfo &p : sh->placements()) {
            const QPointF r = p.part->referencePoint();
            // Six decimals for positions and four for angles hide differences in the last bits.
            // Tests that need bit equality use exactLayout instead.
            out.append(QString::asprintf("%s %s %.6f %.6f %.4f", qPrintable(sh->name()), qPrintable(p.part->name()),
                                         r.x(), r.y(), p.part->angle()));
        }
    }
    return out;
}

// Every placement to the last bit: copies that share a no-fit-polygon key
// must see the same polygon whichever thread computed it first.
QStringList exactLayout(const QList<KNestItem> &sheets)
{
    QStringList out;
    for (const KNestItem &s : sheets) {
        const auto *sh = static_cast<KNestSheet *>(s.data());
        for (const PlacementInfo &p : sh->placements()) {
            const QPointF r = p.part->referencePoint();
            // Seventeen significant digits are enough to tell any two different doubles apart, so
            // equal text means equal values. The cache key replaces the name because it is what
            // ties a copy to its shared polygons.
            out.append(QString::asprintf("%s %s %.17g %.17g %.17g", qPrintable(sh->name()),
                                         qPrintable(p.part->cacheKey()), r.x(), r.y(), p.part->angle()));
        }
    }
    return out;
}

// Stars whose characteristic angles are not whole degrees, an L shape that
// pairs into groups, and a convex part: a job whose searches share many keys.
QList<KNestPartPair> mixedJob()
{
    // The seed is fixed and the shapes draw from one generator in turn, so each call gives the
    // same job. Reordering the calls, or adding one before the convex part, changes the shapes
    // that follow.
    std::mt19937 rng(1234);
    QList<KNestPartPair> parts;
    // Five stars of 4 copies, 6 L shapes and 5 convex parts make 31 copies in all.
    for (int i = 0; i < 5; ++i)
        parts.append({part(QString("s%1").arg(i), NestTest::starShape(rng, 5 + i, 15 + 2 * i)), 4});
    parts.append({part("L", lShape(25)), 6});
    parts.append({part("C", NestTest::convexShape(rng, 7, 18)), 5});
    return parts;
}

// A comb: a base strip with teeth standing on it, notches between them.
QVector<QPointF> combPoints(int teeth, double tooth, double gap, double base, double height)
{
    // There is one notch fewer than there are teeth. Four teeth of 10 with gaps of 12 give 40 + 36
    // = 76.
    const double w = teeth * tooth + (teeth - 1) * gap;
    QVector<QPointF> p{QPointF(0, 0), QPointF(w, 0)};
    double x = w;
    // Walks the top from right to left. With a width of 76, height 45 and base 10 the first tooth
    // runs (76, 45) to (66, 45), then the notch floor runs (66, 10) to (54, 10), and the next
    // tooth starts at x = 54.
    for (int i = 0; i < teeth; ++i) {
        p << QPointF(x, height) << QPointF(x - tooth, height);
        x -= tooth;
        // No notch follows the last tooth. It ends at x = 0, so the closing edge falls straight
        // down to the origin.
        if (i + 1 < teeth) {
            p << QPointF(x, base) << QPointF(x - gap, base);
            x -= gap;
        }
    }
    return p;
}

// Checks each sheet with the independent checker and fails with its list of problems. partGap is
// the gap wanted between real parts, which is twice the spacing; jobs without spacing pass -1. A
// failed QVERIFY2 returns from this helper only: the failure is recorded, but the calling test
// runs on.
void checkAll(const QList<KNestItem> &sheets, double partGap)
{
    for (const KNestItem &s : sheets) {
        const NestTest::SheetCheck c = NestTest::checkSheet(*static_cast<KNestSheet *>(s.data()), partGap, -1);
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    }
}

} // namespace

// Qt Test calls the private slots in the order of declaration and runs a slot once per row of the
// _data slot that shares its name. Several tests change the global thread pool, which the later
// slots share, so each of them has to put the old thread count back before it returns.
class TestLineNest : public QObject
{
    Q_OBJECT

private slots:
    // ---- tester ------------------------------------------------------------------------
    void candidateAngles_data();
    void candidateAngles();
    void candidatesOfAPart();
    void ranking_data();
    void ranking();
    void testerFillsEachCandidate();
    void testerProgressNeverStepsBack_data();
    void testerProgressNeverStepsBack();
    void testerStoppedBeforeStart();
    void testerWithoutPartOrSheet();
    void trialOfAFormThatDoesNotFit();

    // ---- parallel helper ----------------------------------------------------------------
    void nestedParallelNeverDeadlocks();

    // ---- executor ----------------------------------------------------------------------
    void sheetPairsBecomeClones();
    void emptyRunReportsSheets();
    void attributeProgress();
    void countsLimitEveryPart_data();
    void countsLimitEveryPart();
    void secondSheetTakesTheRest();
    void stopInAttributePhase();
    void stopInPlacingPhaseEndsWithinOnePlacement();
    void callbackThrowKeepsPlacements();
    void sameInputSameResult();
    void sameLayoutOnAnyThreadCount_data();
    void sameLayoutOnAnyThreadCount();
    void testerRanksAlikeOnAnyThreadCount_data();
    void testerRanksAlikeOnAnyThreadCount();
    void mixedFamiliesAreValid();
    void manyPartTypesFinish();
    void tightFitsInterlock_data();
    void tightFitsInterlock();
};

// Expected lists are in the order of the angles' text, not of their values: "180" and "270" come
// before "90", and "-45" before "0". The full-turn steps and the characteristic angles go into one
// list without duplicates.
void TestLineNest::candidateAngles_data()
{
    QTest::addColumn<QList<double>>("characteristic");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("axis angles, four once each")
        << QList<double>{0, 90, 0, 90} << false << 4 << QList<double>{0, 180, 270, 90};
    // Folding takes 180 off angles from 180 up, so the steps 0, 90, 180, 270 shrink to 0 and 90.
    QTest::newRow("folded base angles") << QList<double>{0, 90, 0, 90} << true << 4 << QList<double>{0, 90};
    QTest::newRow("359.5 folds to 179.5")
        << QList<double>{359.5, 0, 0, 0} << true << 4 << QList<double>{0, 179.5, 90};
    // Both angles read 33.3333 at six significant digits, so they are one candidate. The later
    // value is the one kept, which the tolerance of 1e-9 in the test can tell from the first.
    QTest::newRow("same text counts once")
        << QList<double>{33.333333, 33.33334, 0, 0} << false << 4 << QList<double>{0, 180, 270, 33.33334, 90};
    // Folding works on angles of 180 and more only; a negative angle is not brought into the range
    // from 0.
    QTest::newRow("negative stays below 180")
        << QList<double>{-45, 0, 0, 0} << true << 4 << QList<double>{-45, 0, 90};
    QTest::newRow("n below 1 is 1") << QList<double>{0, 0, 0, 0} << false << 0 << QList<double>{0};
    QTest::newRow("not finite left out")
        << QList<double>{kNan, std::numeric_limits<double>::infinity(), 0, 0} << false << 2
        << QList<double>{0, 180};
    // The step is a whole number of degrees: 360 / 7 is cut to 51, so the last step is 6 x 51 =
    // 306 and the turn is not divided evenly.
    QTest::newRow("n of 7 steps 51") << QList<double>{0, 0, 0, 0} << false << 7
                                      << QList<double>{0, 102, 153, 204, 255, 306, 51};
}

void TestLineNest::candidateAngles()
{
    QFETCH(QList<double>, characteristic);
    QFETCH(bool, fold);
    QFETCH(int, n);
    QFETCH(QList<double>, expected);
    const KNestItem item(new AnglePart(characteristic));
    const QList<double> got = KNestAttributeTester::candidateAngles(item, fold, n);
    // Sizes are compared first, since the loop reads both lists by the same index.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(std::fabs(got.at(i) - expected.at(i)) < 1e-9,
                 qPrintable(QString("%1: %2 vs %3").arg(i).arg(got.at(i)).arg(expected.at(i))));
}

void TestLineNest::candidatesOfAPart()
{
    KNestAttributeTester tester(rectPart("r", 10, 5), sheet("s", 100, 50), 4);
    tester.buildAttributes();
    const QList<PartAttribute> c = tester.candidates();
    QVERIFY(!c.isEmpty());
    // Results exist as soon as the candidates are built, one for each, though nothing has been
    // placed yet.
    QCOMPARE(tester.results().size(), c.size());
    int lastMode = 0;
    for (const PartAttribute &a : c) {
        // Candidates are ordered by group mode, from the single part (0) to mode 100. Grouped
        // forms keep to angles below 180, while single ones may use the full turn.
        QVERIFY(a.groupMode >= lastMode);
        lastMode = a.groupMode;
        QCOMPARE(a.alternate, 1);
        if (a.groupMode != 0)
            QVERIFY(a.angle < 180.0);
    }
    QVERIFY(c.size() <= 24);
    QCOMPARE(c.first().groupMode, 0);
    QCOMPARE(c.last().groupMode, 100);
    for (const PartAttributeResult &r : tester.results()) {
        QCOMPARE(r.placedCount, 0);
        QVERIFY(r.usedRect.isNull());
        QVERIFY(!r.sheet);
    }
}

void TestLineNest::ranking_data()
{
    QTest::addColumn<int>("countA");
    QTest::addColumn<double>("heightA");
    QTest::addColumn<int>("countB");
    QTest::addColumn<double>("heightB");
    QTest::addColumn<bool>("aFirst");
    QTest::newRow("lower height wins on equal count") << 12 << 35.0 << 12 << 40.0 << true;
    QTest::newRow("higher height loses") << 12 << 40.0 << 12 << 35.0 << false;
    // The count is compared first and the height only breaks a tie, so 13 parts at height 400 beat
    // 12 at height 35.
    QTest::newRow("more parts win whatever the height") << 13 << 400.0 << 12 << 35.0 << true;
    // An empty sheet has height 0, which would win if height were looked at before the count.
    QTest::newRow("nothing placed ranks last") << 0 << 0.0 << 1 << 99.0 << false;
    // The comparison is strict. A sort needs that: two equal results must not each come before the
    // other.
    QTest::newRow("equal is not before") << 5 << 10.0 << 5 << 10.0 << false;
}

void TestLineNest::ranking()
{
    QFETCH(int, countA);
    QFETCH(double, heightA);
    QFETCH(int, countB);
    QFETCH(double, heightB);
    QFETCH(bool, aFirst);
    PartAttributeResult a, b;
    a.placedCount = countA;
    a.usedRect = QRectF(0, 0, 10, heightA);
    b.placedCount = countB;
    b.usedRect = QRectF(0, 0, 10, heightB);
    QCOMPARE(KNestAttributeTester::ranksBefore(a, b), aFirst);
}

void TestLineNest::testerFillsEachCandidate()
{
    const KNestItem p = part("L", lShape(20));
    KNestAttributeTester tester(p, sheet("v", 200, 200), 4);
    std::atomic<int> calls{0};
    double lastProgress = -1;
    bool inside = false;
    bool reentered = false;
    // The flags catch a report that starts while another is still running. They are plain bools,
    // which works only because the tester hands out its reports one at a time, even when
    // candidates are filled on several threads.
    tester.setCallback([&](const PartAttribute &, KNestSheet *, double progress) {
        if (inside)
            reentered = true;
        inside = true;
        ++calls;
        lastProgress = progress;
        // A failed QVERIFY leaves only this lambda, not the test. The flag inside then stays set
        // and the next report counts as reentered.
        QVERIFY(progress >= 0.0 && progress <= 1.0 + 1e-12);
        inside = false;
    });
    tester.buildAttributes();
    bool stop = false;
    tester.startTest(&stop);
    QVERIFY(!reentered);
    // More reports than candidates means progress is also reported while a sheet is being filled,
    // not just once at its end.
    QVERIFY(calls > tester.results().size());
    QCOMPARE(lastProgress > 0.0, true);
    const QList<PartAttributeResult> &r = tester.results();
    // Comparing neighbours is enough to prove the whole list is ranked best first. Ties pass,
    // because neither of two equal results ranks before the other.
    for (int i = 1; i < r.size(); ++i)
        QVERIFY(!KNestAttributeTester::ranksBefore(r.at(i), r.at(i - 1)));
    // A loose lower bound: each L covers 256 of the 40000 on the sheet, so no more than 156 could
    // ever fit.
    QVERIFY(r.first().placedCount > 30);
    for (const PartAttributeResult &x : r) {
        QVERIFY(x.sheet);
        const auto *s = static_cast<KNestSheet *>(x.sheet.data());
        QCOMPARE(x.placedCount, s->placedCount());
        const NestTest::SheetCheck c = NestTest::checkSheet(*s, -1, -1);
        QVERIFY2(c.problems.isEmpty(), qPrintable(c.problems.join("; ")));
    }
}

void TestLineNest::testerProgressNeverStepsBack_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("runs");
    QTest::newRow("calling thread alone") << 0 << 1;
    QTest::newRow("two threads") << 2 << 3;
    QTest::newRow("eight threads") << 8 << 3;
}

void TestLineNest::testerProgressNeverStepsBack()
{
    // Candidates fill their sheets side by side; the progress the fill
    // command shows is what the callback reports, and it only goes forward.
    QFETCH(int, threads);
    QFETCH(int, runs);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    // Faults are collected as text and checked after the pool is restored, because a failing
    // QVERIFY2 returns at once and would leave the changed thread count to later tests.
    QString fault;
    for (int run = 0; run < runs && fault.isEmpty(); ++run) {
        KNestAttributeTester tester(part("L", lShape(20)), sheet("v", 160, 120), 4);
        tester.buildAttributes();
        QList<double> seen;
        // Appending to a plain list needs no lock here, as the tester does not run two reports at
        // the same time.
        tester.setCallback([&](const PartAttribute &, KNestSheet *, double progress) { seen.append(progress); });
        bool stop = false;
        tester.startTest(&stop);
        if (seen.size() <= tester.results().size())
            fault = QString("run %1: only %2 reports").arg(run).arg(seen.size());
        for (int i = 1; i < seen.size() && fault.isEmpty(); ++i)
            if (!(seen.at(i) >= seen.at(i - 1)))
                fault = QString("run %1: report %2 went from %3 back to %4")
                            .arg(run).arg(i).arg(seen.at(i - 1), 0, 'g', 17).arg(seen.at(i), 0, 'g', 17);
        // The last report must be exactly 1, not merely close to it, so rounding left over from
        // summing the candidates' shares would fail here.
        if (fault.isEmpty() && !seen.isEmpty() && seen.last() != 1.0)
            fault = QString("run %1: ends at %2").arg(run).arg(seen.last(), 0, 'g', 17);
    }
    pool->setMaxThreadCount(before);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestLineNest::testerStoppedBeforeStart()
{
    KNestAttributeTester tester(rectPart("r", 10, 5), sheet("s", 100, 50), 4);
    tester.buildAttributes();
    bool stop = true;
    tester.startTest(&stop);
    // With stop already set, the results built beforehand remain, but none of them gets a sheet or
    // a count.
    QVERIFY(!tester.results().isEmpty());
    for (const PartAttributeResult &r : tester.results()) {
        QCOMPARE(r.placedCount, 0);
        QVERIFY(!r.sheet);
    }
}

void TestLineNest::testerWithoutPartOrSheet()
{
    bool stop = false;
    // Round 0 has no sheet, round 1 has no part, and round 2 passes a plain part where the sheet
    // belongs. The first two give no candidates at all; the third must get through the run with
    // nothing placed.
    for (int k = 0; k < 3; ++k) {
        KNestAttributeTester tester(k == 1 ? KNestItem() : rectPart("r", 1, 1), k == 0 ? KNestItem() : sheet("s", 9, 9),
                                    4);
        if (k == 2) {
            // Not a sheet: every candidate stays unplaced.
            KNestAttributeTester odd(rectPart("r", 1, 1), rectPart("x", 9, 9), 4);
            odd.buildAttributes();
            odd.startTest(&stop);
            for (const PartAttributeResult &r : odd.results())
                QCOMPARE(r.placedCount, 0);
            continue;
        }
        tester.buildAttributes();
        QVERIFY(tester.candidates().isEmpty());
        tester.startTest(&stop);
        QVERIFY(tester.results().isEmpty());
    }
}

void TestLineNest::trialOfAFormThatDoesNotFit()
{
    PartAttributeTrial trial(PartAttribute{0, 0, 1}, rectPart("big", 50, 50), sheet("s", 10, 10));
    QList<double> ratios;
    trial.setProgressCallback([&](KNestSheet *, double r) { ratios.append(r); });
    bool stop = false;
    trial.run(&stop);
    // A part of 50 x 50 can't enter a sheet of 10 x 10, yet the trial still reports once, with the
    // final 1.0. Whoever adds up progress can so count on each trial reaching its end. The trial's
    // sheet exists too, and is empty.
    QCOMPARE(ratios, QList<double>{1.0});
    QCOMPARE(static_cast<KNestSheet *>(trial.sheet().data())->placedCount(), 0);
}

void TestLineNest::nestedParallelNeverDeadlocks()
{
    // Every outer task waits on inner tasks of the same small pool.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int old = pool->maxThreadCount();
    // With two threads and 16 outer tasks, the pool can be full of tasks that wait for inner ones.
    // The call ends only if waiting callers get the inner work done without a free pool thread.
    pool->setMaxThreadCount(2);
    std::atomic<int> inner{0};
    runParallel(16, [&](int) { runParallel(8, [&](int) { ++inner; }); });
    pool->setMaxThreadCount(old);
    // 16 outer tasks times 8 inner ones give 128, so each inner task ran exactly once.
    QCOMPARE(inner.load(), 128);
    // No work and bad counts.
    runParallel(0, [&](int) { ++inner; });
    runParallel(-5, [&](int) { ++inner; });
    // A missing function is accepted and does nothing, like a count of zero or below.
    runParallel(3, nullptr);
    QCOMPARE(inner.load(), 128);
}

void TestLineNest::sheetPairsBecomeClones()
{
    const KNestItem s = sheet("S", 100, 100);
    KNestExec_LineNest exec({}, {{s, 3}, {sheet("T", 10, 10), 0}, {sheet("U", 10, 10), -2}, {KNestItem(), 4}});
    // Only the first pair yields sheets, three of them. A count of 0, a negative count and a null
    // sheet each add none.
    QCOMPARE(exec.sheets().size(), 3);
    // The run fills clones, so the caller's own sheet stays as it was and the copies do not share
    // placements.
    QVERIFY(exec.sheets().at(0) != s);
    QVERIFY(exec.sheets().at(0) != exec.sheets().at(1));
}

void TestLineNest::emptyRunReportsSheets()
{
    KNestExec_LineNest exec({}, {{sheet("S", 100, 100), 2}});
    QList<int> states;
    QList<int> numbers;
    bool stop = false;
    exec.run([&](const Info &i) {
        states.append(i.state);
        numbers.append(i.sheetNumber);
        QCOMPARE(i.sheetCount, 2);
        QCOMPARE(i.totalParts, 0);
    }, &stop);
    // Without parts, neither the attribute phase (1) nor the placing phase (2) reports. Each sheet
    // still gets its closing report (3), numbered from 1.
    QCOMPARE(states, (QList<int>{3, 3}));
    QCOMPARE(numbers, (QList<int>{1, 2}));
}

void TestLineNest::attributeProgress()
{
    KNestExec_LineNest exec({{rectPart("a", 10, 10), 3}, {rectPart("b", 20, 5), 3}, {rectPart("c", 8, 4), 2},
                             {rectPart("d", 6, 6), 2}},
                            {{sheet("S", 200, 200), 1}});
    QList<double> attr;
    QList<double> placing;
    bool stop = false;
    exec.run([&](const Info &i) {
        if (i.state == 1)
            attr.append(i.progress);
        if (i.state == 2) {
            placing.append(i.progress);
            // Placing takes the second half of the progress range. With 5 of 10 parts placed this
            // is 0.5 x 0.5 + 0.5 = 0.75.
            QCOMPARE(i.progress, double(i.placedParts) / i.totalParts * 0.5 + 0.5);
        }
        QCOMPARE(i.totalParts, 10);
    }, &stop);
    // Testing attributes takes the first half, shared evenly by part type and not by copies: four
    // types give steps of 0.5 / 4 = 0.125.
    QCOMPARE(attr, (QList<double>{0.125, 0.25, 0.375, 0.5}));
    QVERIFY(!placing.isEmpty());
    QCOMPARE(placing.last(), 1.0);
    QCOMPARE(placed(exec.sheets()), 10);
    // Largest first after the run.
    QCOMPARE(exec.parts().first().first->name(), QString("a"));
    checkAll(exec.sheets(), -1);
}

void TestLineNest::countsLimitEveryPart_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("five copies") << 5 << 5;
    QTest::newRow("one copy") << 1 << 1;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative clamped") << -7 << 0;
    // An expected value of -1 means the sheet is the limit, not the count, and the test then
    // checks a range instead of an exact number.
    QTest::newRow("more than fit") << 100000 << -1;
}

void TestLineNest::countsLimitEveryPart()
{
    QFETCH(int, count);
    QFETCH(int, expected);
    KNestExec_LineNest exec({{part("L", lShape(10)), count}}, {{sheet("S", 100, 60), 1}});
    double last = 0;
    int top = 0;
    bool stop = false;
    exec.run([&](const Info &i) {
        last = i.progress;
        // Keeps the placed count of the latest report. It stays 0 when there are no copies to
        // place, which is then also the right total.
        top = i.placedParts;
        QVERIFY(i.progress <= 1.0);
    }, &stop);
    const int n = placed(exec.sheets());
    if (expected >= 0)
        QCOMPARE(n, expected);
    else
        QVERIFY(n > 20 && n < 100000);
    QCOMPARE(top, n);
    QVERIFY(last <= 1.0);
    checkAll(exec.sheets(), -1);
}

void TestLineNest::secondSheetTakesTheRest()
{
    // 16 fit on a sheet of 41 x 41 (10 x 10 squares), in any form.
    KNestExec_LineNest exec({{rectPart("q", 10, 10), 20}}, {{sheet("S", 41, 41), 3}});
    bool stop = false;
    QList<int> sheetOfReport;
    exec.run([&](const Info &i) {
        if (i.state == 2)
            sheetOfReport.append(i.sheets->indexOf(i.currentSheet));
    }, &stop);
    const auto count = [&](int k) { return static_cast<KNestSheet *>(exec.sheets().at(k).data())->placedCount(); };
    QCOMPARE(count(0), 16);
    // Four of 20 squares are left after the first sheet takes 16. The third sheet must stay empty,
    // as a new one is started only when parts remain.
    QCOMPARE(count(1), 4);
    QCOMPARE(count(2), 0);
    // Sorted sheet indexes show that a sheet is finished before the next is begun, and that the
    // run never goes back to an earlier one.
    QVERIFY(std::is_sorted(sheetOfReport.begin(), sheetOfReport.end()));
    checkAll(exec.sheets(), -1);
}

void TestLineNest::stopInAttributePhase()
{
    KNestExec_LineNest exec({{rectPart("a", 10, 10), 3}, {part("L", lShape(12)), 3}}, {{sheet("S", 100, 100), 2}});
    bool stop = false;
    QList<int> states;
    exec.run([&](const Info &i) {
        states.append(i.state);
        // The flag is a plain bool handed over by pointer, and other threads may be reading it, so
        // it is written atomically. Relaxed order is enough because no other data is passed along
        // with it.
        __atomic_store_n(&stop, true, __ATOMIC_RELAXED);
    }, &stop);
    QVERIFY(!states.contains(2));
    QVERIFY(!states.contains(3));
    QCOMPARE(placed(exec.sheets()), 0);
}

void TestLineNest::stopInPlacingPhaseEndsWithinOnePlacement()
{
    KNestExec_LineNest exec({{rectPart("a", 10, 10), 50}, {rectPart("b", 5, 5), 50}},
                            {{sheet("S", 60, 60), 3}});
    bool stop = false;
    int reportsAfterStop = 0;
    // Serves as both the count at the stop and the mark that the stop was given: -1 means not yet.
    // If no placing report ever came, the final comparison with the placed count would fail.
    int placedAtStop = -1;
    exec.run([&](const Info &i) {
        if (placedAtStop >= 0)
            ++reportsAfterStop;
        if (i.state == 2 && placedAtStop < 0) {
            placedAtStop = i.placedParts;
            __atomic_store_n(&stop, true, __ATOMIC_RELAXED);
        }
    }, &stop);
    // Closing reports for sheets count here as well, so a stopped run must fall silent at once.
    // The count on the sheets must equal that of the last report, with no part added after it.
    QCOMPARE(reportsAfterStop, 0);
    QCOMPARE(placed(exec.sheets()), placedAtStop);
    checkAll(exec.sheets(), -1);
}

void TestLineNest::callbackThrowKeepsPlacements()
{
    KNestExec_LineNest exec({{rectPart("a", 10, 10), 8}}, {{sheet("S", 100, 100), 1}});
    bool stop = false;
    int kept = 0;
    try {
        exec.run([&](const Info &i) {
            if (i.state == 2) {
                kept = i.placedParts;
                // The exception has to travel through run() to the caller. The placement already
                // reported stays on its sheet, so the count read afterwards equals the one in the
                // report.
                throw QString("stopped");
            }
        }, &stop);
        QFAIL("no throw");
    } catch (const QString &text) {
        QCOMPARE(text, QString("stopped"));
    }
    QCOMPARE(placed(exec.sheets()), kept);
}

void TestLineNest::sameInputSameResult()
{
    QStringList first;
    for (int run = 0; run < 3; ++run) {
        // Seeded again in each round, so that all three runs get the same stars. A generator
        // outside the loop would give each run different shapes.
        std::mt19937 rng(1234);
        QList<KNestPartPair> parts;
        for (int i = 0; i < 5; ++i)
            parts.append({part(QString("s%1").arg(i), NestTest::starShape(rng, 5 + i, 15 + 2 * i)), 4});
        parts.append({part("L", lShape(25)), 6});
        KNestExec_LineNest exec(parts, {{sheet("S", 300, 200), 2}});
        bool stop = false;
        exec.run(&stop);
        const QStringList now = layout(exec.sheets());
        if (run == 0)
            first = now;
        else
            QCOMPARE(now, first);
    }
    // Guards against three empty layouts that would compare as equal.
    QVERIFY(!first.isEmpty());
}

void TestLineNest::sameLayoutOnAnyThreadCount_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("runs");
    QTest::newRow("calling thread alone") << 0 << 1;
    QTest::newRow("two threads") << 2 << 3;
    QTest::newRow("eight threads") << 8 << 4;
    QTest::newRow("more threads than tasks") << 64 << 2;
}

void TestLineNest::sameLayoutOnAnyThreadCount()
{
    QFETCH(int, threads);
    QFETCH(int, runs);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    // Static, so it outlives a single table row: the first row computes the reference with the
    // pool's usual thread count, and all rows compare against that same layout.
    static QStringList reference;
    if (reference.isEmpty()) {
        KNestExec_LineNest exec(mixedJob(), {{sheet("S", 300, 200), 2}});
        bool stop = false;
        exec.run(&stop);
        reference = exactLayout(exec.sheets());
        checkAll(exec.sheets(), -1);
    }
    QVERIFY(reference.size() > 20);
    pool->setMaxThreadCount(threads);
    for (int run = 0; run < runs; ++run) {
        KNestExec_LineNest exec(mixedJob(), {{sheet("S", 300, 200), 2}});
        bool stop = false;
        exec.run(&stop);
        const QStringList now = exactLayout(exec.sheets());
        if (now != reference) {
            // QFAIL returns from the test, so the thread count has to be restored before it.
            pool->setMaxThreadCount(before);
            int i = 0;
            // Finds the first placement that differs. If one layout is just the start of the
            // other, the index ends at the shorter size, and the message shows "-" for the missing
            // side.
            while (i < now.size() && i < reference.size() && now[i] == reference[i])
                ++i;
            QFAIL(qPrintable(QString("run %1 differs at placement %2: %3 / %4")
                                 .arg(run)
                                 .arg(i)
                                 .arg(i < now.size() ? now[i] : QString("-"),
                                      i < reference.size() ? reference[i] : QString("-"))));
        }
    }
    pool->setMaxThreadCount(before);
}

void TestLineNest::testerRanksAlikeOnAnyThreadCount_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("calling thread alone") << 0;
    QTest::newRow("eight threads") << 8;
}

void TestLineNest::testerRanksAlikeOnAnyThreadCount()
{
    // Every candidate's filled sheet, in ranked order, is the same in every
    // run: the candidates share the polygons of one part at equal angles.
    QFETCH(int, threads);
    auto ranked = [] {
        KNestAttributeTester tester(part("L", lShape(20)), sheet("v", 200, 200), 4);
        tester.buildAttributes();
        bool stop = false;
        tester.startTest(&stop);
        QStringList out;
        for (const PartAttributeResult &r : tester.results()) {
            out << QString::asprintf("%d %.17g %d", r.attribute.groupMode, r.attribute.angle, r.placedCount);
            // A candidate may have no sheet, and exactLayout reads each sheet it is given without
            // a null check.
            if (r.sheet)
                out += exactLayout({r.sheet});
        }
        return out;
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    KNestNfpCache::instance().clear();
    const QStringList first = ranked();
    pool->setMaxThreadCount(threads);
    for (int run = 0; run < 4; ++run) {
        // The cache is emptied before each run so that the polygons are computed anew by whichever
        // thread gets there first. With a filled cache, later runs would only read the first run's
        // polygons and prove nothing about thread order.
        KNestNfpCache::instance().clear();
        const QStringList now = ranked();
        if (now != first) {
            pool->setMaxThreadCount(before);
            QFAIL(qPrintable(QString("run %1 ranks or fills differently").arg(run)));
        }
    }
    pool->setMaxThreadCount(before);
}

void TestLineNest::mixedFamiliesAreValid()
{
    std::mt19937 rng(99);
    QList<KNestPartPair> parts;
    parts.append({part("L", lShape(40), 1.0), 6});
    parts.append({part("R", rectPoints(0, 0, 60, 25), 1.0), 6});
    parts.append({part("S", NestTest::starShape(rng, 6, 25), 1.0), 4});
    parts.append({part("C", NestTest::convexShape(rng, 7, 20), 1.0), 5});
    // Spacing 1 per part: real parts keep 2 mm between them.
    KNestExec_LineNest exec(parts, {{sheet("S", 400, 300, 0.0), 2}});
    bool stop = false;
    exec.run(&stop);
    // All copies must be placed: 6 + 6 + 4 + 5 = 21.
    QCOMPARE(placed(exec.sheets()), 21);
    // The wanted gap is 1 + 1 = 2; the 0.001 taken off leaves room for rounding.
    checkAll(exec.sheets(), 2.0 - 1e-3);
}

void TestLineNest::manyPartTypesFinish()
{
    // 50 part types of 10 copies each on 3000 x 1500 sheets.
    std::mt19937 rng(7);
    QList<KNestPartPair> parts;
    for (int i = 0; i < 50; ++i) {
        QVector<QPointF> pts;
        // The four shape families alternate and grow with the index, so large and small parts of
        // every family are mixed. For i = 4 the rectangle is 52 x 24.
        switch (i % 4) {
        case 0: pts = rectPoints(0, 0, 40 + i * 3, 20 + i); break;
        case 1: pts = lShape(40 + i * 2); break;
        case 2: pts = NestTest::starShape(rng, 5 + i % 5, 25 + i); break;
        default: pts = NestTest::convexShape(rng, 6 + i % 4, 20 + i); break;
        }
        parts.append({part(QString("p%1").arg(i), pts, 1.0), 10});
    }
    KNestExec_LineNest exec(parts, {{sheet("S", 3000, 1500, 1.0), 3}});
    bool stop = false;
    int lastState = 0;
    exec.run([&](const Info &i) { lastState = i.state; }, &stop);
    // The last report of a complete run is a sheet's closing one (3), not a placement.
    QCOMPARE(lastState, 3);
    QCOMPARE(placed(exec.sheets()), 500);
    checkAll(exec.sheets(), 2.0 - 1e-3);
}

void TestLineNest::tightFitsInterlock_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("maxReach");
    // Notches 12 wide for teeth 10 wide with a part gap of 1: grown by half
    // the gap, a tooth fills a notch with no clearance left. Two copies
    // tooth into notch take 56 x 88, two in their own boxes 92 x 77: each
    // in its own box, eight copies on a sheet 200 wide reach 184 and 140.
    QTest::newRow("comb, notches 2 wider than the teeth, gap 1") << combPoints(4, 10, 12, 10, 45) << 0.5 << 8 << 140.0;
    // Here the box is 70 x 45. Standing upright, four fit across 200 and eight need two rows of
    // 70, which is 140, so the limit of 120 again needs teeth in notches.
    QTest::newRow("comb, notches as wide as the teeth, no gap") << combPoints(4, 10, 10, 10, 45) << 0.0 << 8 << 120.0;
}

// Copies of a part whose teeth fill its notches with no clearance at all
// are laid tooth into notch, not each in its own box.
void TestLineNest::tightFitsInterlock()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, spacing);
    QFETCH(int, copies);
    QFETCH(double, maxReach);
    KNestExec_LineNest exec({{part("comb", points, spacing), copies}}, {{sheet("S", 200, 1000, spacing), 1}});
    bool stop = false;
    exec.run(&stop);
    QCOMPARE(placed(exec.sheets()), copies);
    // For the comb without a gap this comes to -0.001, so parts that touch are accepted.
    checkAll(exec.sheets(), 2 * spacing - 1e-3);
    const auto *s = static_cast<KNestSheet *>(exec.sheets().first().data());
    // The check every layout passes before it is applied takes it too.
    const QString problem = sheetLayoutProblem(*s);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QList<NestEelement> rows = KNestProcess::resultRows(exec);
    // Result rows are grouped: the eight copies come back as one row with a total of 8, not as a
    // row for each copy or pair.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().allCount, copies);
    // Measured from the sheet's top edge to the bottom of the last placement, with y growing
    // downwards as in QRectF.
    const double reach = s->placements().last().bounds.bottom() - s->outline().outer.boundingRect().top();
    QVERIFY2(reach <= maxReach, qPrintable(QString::number(reach)));
}

// Supplies main(), which creates the application object and runs the slots. The moc include after
// it is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLineNest)
#include "test_linenest.moc"

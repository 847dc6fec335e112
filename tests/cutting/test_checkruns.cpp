// The runs that check a job before cutting: the border walk for each docking
// type, its soft-limit refusal before any move, the track run with the laser
// off, and the simulation that paces the cutter view and sends nothing to the
// card.
#include "cutting/kcutter.h"
#include "cutting/kcutterview.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "motion/kcutpathquene.h"
#include "settings/kdeviceconfig.h"
#include "cutjobfixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <random>
#include <limits>

using namespace cutjob;

namespace {

using Points = QList<QPointF>;

// Points are compared in order, by straight-line distance rather than per axis. The text in why is
// written on the first mismatch and left alone on success, so callers pass a real string and print
// it when the result is false.
bool samePoints(const Points &a, const Points &b, double tol, QString *why)
{
    // The sizes must agree before the loop, because b is indexed with positions taken from a.
    if (a.size() != b.size()) {
        *why = QStringLiteral("%1 points, expected %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (QLineF(a[i], b[i]).length() > tol) {
            *why = QStringLiteral("point %1: (%2, %3), expected (%4, %5)")
                       .arg(i)
                       .arg(a[i].x())
                       .arg(a[i].y())
                       .arg(b[i].x())
                       .arg(b[i].y());
            return false;
        }
    }
    return true;
}

// The targets of the buffered rapid moves in the card's command log.
Points rapidTargets(const QStringList &log)
{
    // X and Y must follow G00 directly as plain decimals with an optional minus sign; a move
    // written in another form is not collected.
    static const QRegularExpression re(QStringLiteral("G00X(-?[0-9.]+)Y(-?[0-9.]+)"));
    Points out;
    for (const QString &c : log) {
        // One log entry can hold several moves, so each entry is searched to its end and the
        // targets keep the order in which they were sent.
        auto it = re.globalMatch(c);
        while (it.hasNext()) {
            const auto m = it.next();
            out << QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
    }
    return out;
}

// Program lines that switch head 1's laser on (the buffer prefix removed).
int laserOnLines(const QStringList &log)
{
    // The lookahead keeps longer codes out: M10 or M12 starts with the same two characters but
    // does not count.
    static const QRegularExpression re(QStringLiteral("M1(?![0-9])"));
    int n = 0;
    for (QString c : log) {
        // The prefix itself contains M1 followed by a character that is no digit, so each buffered
        // line would match if it stayed. The loop variable is a copy, which leaves the log
        // untouched.
        c.remove(QStringLiteral("@M1<"));
        if (re.match(c).hasMatch())
            ++n;
    }
    return n;
}

// Anything the program would send to move or switch something.
QStringList machineCommands(const QStringList &log)
{
    // The matching entries are returned whole rather than counted, so a comparison with an empty
    // list can show the command that should not be there. G0 is matched as a substring and so
    // covers G00 and G01 as well.
    QStringList out;
    for (const QString &c : log) {
        if (c.contains(QLatin1String("open buffer")) || c.contains(QLatin1String("G0")) || c.startsWith('$')
            || c.contains(QLatin1String("RS")) || c.contains(QLatin1String("SPWM")))
            out << c;
    }
    return out;
}

// QRectF calls the smaller y its top, so kJob.top() is 50 and kJob.bottom() is 120. The corner
// names in the tests below take y upwards instead: bl is (100, 50) and tl is (100, 120).
const QRectF kJob(QPointF(100, 50), QPointF(200, 120)); // min x, min y to max x, max y

} // namespace

// The tests share one simulated card and the process-wide settings, motion and cutter singletons,
// so a value set in one data row reaches the next unless cleanup() or the test itself puts it
// back. The usual order is settings, job, head position, cleared log, run, then checks on the log
// and the final position.
class TestCheckRuns : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Top takes the smallest allowed y and bottom the largest, the same sense as QRectF, so a
    // range rectangle can be handed over side by side.
    void setCutRange(double left, double right, double top, double bottom)
    {
        KDeviceConfig *c = KDeviceConfig::instance();
        c->setCutRangeLeft(left);
        c->setCutRangeRight(right);
        c->setCutRangeTop(top);
        c->setCutRangeBottom(bottom);
    }

    // A job whose rectangle is kJob: a square and a circle inside it.
    void placeBorderJob()
    {
        // The square covers x 100 to 140 and y 50 to 90, the circle x 140 to 200 and y 60 to 120.
        // Together they span exactly kJob, so these numbers and kJob must change together.
        placeJob({square(100, 50, 40), circle(170, 90, 30)});
    }

    // Puts the head at a known start and returns once it has arrived. Tests call it before
    // clearing the log, so that this approach is not taken for a move of the job.
    void moveHeadTo(const QPointF &p)
    {
        KMotionManager::instance()->moveToXY(p, true);
        // Both position pairs have to come within 0.01 of the target, since one may arrive before
        // the other.
        QVERIFY(waitFor(
            [&] {
                KMotionManager *mm = KMotionManager::instance();
                return std::hypot(mm->currentX() - p.x(), mm->currentY() - p.y()) < 0.01
                       && std::hypot(mm->realCurrentX() - p.x(), mm->realCurrentY() - p.y()) < 0.01;
            },
            30000));
        QTest::qWait(100);
    }

private slots:
    // Runs once before the tests; if a check fails here, Qt Test skips them all. The simulator has
    // to be loaded before the machine can be started on it.
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        KUserSetting *s = KUserSetting::instance();
        // The border runs end at this origin, and their expected lists and end position repeat
        // (10, 20) as literals.
        s->setCurrentRelativeZero(QPointF(10, 20));
        s->setRunBorderSpeed(300);
        s->setIsPlaceInit(0);
        s->setPlaceAngle(0);
        setCutRange(0, 1000, 0, 1000);
        setLineSpeed(100);
    }

    // Qt Test calls this after each data row, also when a check has returned early, so soft
    // limits, sheet angle, reverse flag and range do not leak. Docking type, work origin and line
    // speed are not reset here: tests that depend on the docking type set it themselves.
    void cleanup()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setSoftwareLimitation(false);
        s->setIsPlaceInit(0);
        s->setPlaceAngle(0);
        s->setRunBorderIsReverse(false);
        setCutRange(0, 1000, 0, 1000);
    }

    // ---- the nearest border point ----
    void nearestBorderPoint_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<int>("side");
        // Sides in the rectangle's own terms: 0 top-left to top-right (y = 50
        // here), 1 right, 2 bottom-left to bottom-right (y = 120), 3 left.
        QTest::newRow("left of it") << QPointF(0, 80) << QPointF(100, 80) << 3;
        // The point is 5 from the right side, 30 from y = 50, 40 from y = 120 and 95 from the
        // left, so side 1 wins.
        QTest::newRow("inside, near the right") << QPointF(195, 80) << QPointF(200, 80) << 1;
        QTest::newRow("inside, near y 120") << QPointF(150, 118) << QPointF(150, 120) << 2;
        // The corner belongs to sides 0 and 3, both at distance zero; the tie goes to the lower
        // number.
        QTest::newRow("corner: lower side") << QPointF(100, 50) << QPointF(100, 50) << 0;
        QTest::newRow("corner 200,120: lower side") << QPointF(200, 120) << QPointF(200, 120) << 1;
        // The nearest point of both side 1 and side 2 is clamped to the same corner, so this is a
        // tie as well and side 1 is expected.
        QTest::newRow("outside a corner") << QPointF(250, 170) << QPointF(200, 120) << 1;
    }
    void nearestBorderPoint()
    {
        QFETCH(QPointF, p);
        QFETCH(QPointF, expected);
        QFETCH(int, side);
        // Starts at a value that is no side, so a call that leaves it unwritten cannot pass.
        int got = -1;
        const QPointF q = KCuttingProcess::nearestPointOnRectBorder(p, kJob, &got);
        QVERIFY2(QLineF(q, expected).length() < 1e-9, qPrintable(QStringLiteral("%1,%2").arg(q.x()).arg(q.y())));
        QCOMPARE(got, side);
    }

    // With no width or height all four sides tie at distance zero, which makes side 0 the answer.
    // For the point that is no number the result is left unchecked; returning at all is the pass.
    void nearestBorderPointDegenerate()
    {
        // A rectangle of no size: every side is its corner.
        int side = -1;
        const QPointF q = KCuttingProcess::nearestPointOnRectBorder(QPointF(5, 5), QRectF(1, 2, 0, 0), &side);
        QCOMPARE(q, QPointF(1, 2));
        QCOMPARE(side, 0);
        // A point that is no number finds some border point, never a crash.
        KCuttingProcess::nearestPointOnRectBorder(QPointF(std::nan(""), 1), kJob, &side);
    }

    // ---- the walk for each docking type ----
    void borderWalk_data()
    {
        QTest::addColumn<int>("docked");
        QTest::addColumn<QPointF>("head");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<double>("angle");
        QTest::addColumn<Points>("expected");
        // The docking numbers sit like a keypad with 7, 8 and 9 on the small-y edge: 7 is bl, 8 is
        // (150, 50), 9 is br, 4 is (100, 85) and 2 is (150, 120).
        const QPointF bl(100, 50), tl(100, 120), tr(200, 120), br(200, 50);
        // A walk from a corner has five stops, the start being repeated to close it. Going forward
        // it heads from bl to the larger y first; reversed it heads to the larger x.
        QTest::newRow("7 at its corner") << 7 << bl << false << 0.0 << Points{bl, tl, tr, br, bl};
        QTest::newRow("7 reversed") << 7 << bl << true << 0.0 << Points{bl, br, tr, tl, bl};
        QTest::newRow("9 at its corner") << 9 << br << false << 0.0 << Points{br, bl, tl, tr, br};
        // Starting in the middle of a side adds a stop: the start, four corners and the start
        // again make six. The sense of travel is the same as from a corner.
        QTest::newRow("2 top centre") << 2 << QPointF(150, 120) << false << 0.0
                                      << Points{{150, 120}, tr, br, bl, tl, {150, 120}};
        QTest::newRow("2 reversed") << 2 << QPointF(150, 120) << true << 0.0
                                    << Points{{150, 120}, tl, bl, br, tr, {150, 120}};
        QTest::newRow("4 left") << 4 << QPointF(100, 85) << false << 0.0 << Points{{100, 85}, tl, tr, br, bl, {100, 85}};
        QTest::newRow("8 bottom") << 8 << QPointF(150, 50) << false << 0.0
                                  << Points{{150, 50}, bl, tl, tr, br, {150, 50}};
        // Docking 5 starts from the border point nearest the head, here (0, 80) projected to (100,
        // 80). The other types take their start from the rectangle.
        QTest::newRow("5 head left of it") << 5 << QPointF(0, 80) << false << 0.0
                                           << Points{{100, 80}, tl, tr, br, bl, {100, 80}};
        QTest::newRow("5 head above it") << 5 << QPointF(130, 300) << false << 0.0
                                         << Points{{130, 120}, tr, br, bl, tl, {130, 120}};
        // Same head as the row \"5 head left of it\", now with reverse set and an angle of 0.3,
        // and the same stops are expected.
        QTest::newRow("5 ignores reverse and angle") << 5 << QPointF(0, 80) << true << 0.3
                                                     << Points{{100, 80}, tl, tr, br, bl, {100, 80}};
        // Turned about the lower-left corner.
        const double a = 0.1, c = std::cos(a), s = std::sin(a);
        // Rotates by the angle around bl. For tl the offset is (0, 70), which at 0.1 rad becomes
        // about (-6.99, 69.65), so the turned corner is near (93.01, 119.65).
        auto turn = [&](const QPointF &p) {
            const QPointF d = p - bl;
            return bl + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
        };
        // The pivot does not move, so the walk still starts and ends at the plain bl.
        QTest::newRow("7 turned 0.1 rad") << 7 << bl << false << a
                                          << Points{bl, turn(tl), turn(tr), turn(br), bl};
        // Types outside 1 to 9 give an empty walk rather than a default start.
        QTest::newRow("no docking point") << 0 << QPointF(150, 85) << false << 0.0 << Points{};
        QTest::newRow("docking 12") << 12 << QPointF(150, 85) << false << 0.0 << Points{};
    }
    void borderWalk()
    {
        QFETCH(int, docked);
        QFETCH(QPointF, head);
        QFETCH(bool, reverse);
        QFETCH(double, angle);
        QFETCH(Points, expected);
        QString why;
        const Points got = KCuttingProcess::borderWalk(kJob, docked, head, reverse, angle);
        QVERIFY2(samePoints(got, expected, 1e-9, &why), qPrintable(why));
    }

    // Random rectangles, heads and docking types: every stop of the walk lies
    // on the border, the walk closes, and values that are no number give no
    // crash.
    void borderWalkRandom()
    {
        // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
        std::mt19937 rng(12345);
        std::uniform_real_distribution<double> coord(-1e4, 1e4);
        // The range goes past 1 to 9 on both sides so that invalid types come up too.
        std::uniform_int_distribution<int> type(-2, 12);
        const double odd[] = {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -0.0};
        for (int i = 0; i < 2000; ++i) {
            // Two random corners can come in either order; normalising makes left no larger than
            // right and top no larger than bottom, which the bounds checks below rely on.
            const QRectF r = QRectF(QPointF(coord(rng), coord(rng)), QPointF(coord(rng), coord(rng))).normalized();
            QPointF head(coord(rng), coord(rng));
            const int t = type(rng);
            // Forty of the 2000 rounds get an odd x, cycling through the four values, so each is
            // used ten times, with whatever docking type was drawn.
            if (i % 50 == 0)
                head.setX(odd[(i / 50) % 4]);
            // The angle stays zero because the checks below compare with the upright sides of r.
            const Points walk = KCuttingProcess::borderWalk(r, t, head, i % 2 == 0, 0.0);
            if (t < 1 || t > 9) {
                QVERIFY(walk.isEmpty());
                continue;
            }
            QVERIFY2(walk.size() == 5 || walk.size() == 6, qPrintable(QString::number(walk.size())));
            QCOMPARE(walk.first(), walk.last());
            // Docking 5 derives its start from the head, so its stops are not held to the border
            // when the head has no finite x. The size and closing checks above have already run
            // for it, and the other types go on to the border checks with the same odd head.
            if (!std::isfinite(head.x()) && t == 5)
                continue;
            // The tolerance grows with the rectangle: sides can reach 20000, which gives 2e-5,
            // while anything smaller than 1 keeps 1e-9.
            const double tol = 1e-9 * std::max(1.0, std::max(r.width(), r.height()));
            for (const QPointF &p : walk) {
                // Lying on the line of one side is not enough, as that line runs on beyond the
                // corners; the two range checks after it confine the point to the rectangle.
                const bool onX = std::fabs(p.x() - r.left()) <= tol || std::fabs(p.x() - r.right()) <= tol;
                const bool onY = std::fabs(p.y() - r.top()) <= tol || std::fabs(p.y() - r.bottom()) <= tol;
                QVERIFY(onX || onY);
                QVERIFY(p.x() >= r.left() - tol && p.x() <= r.right() + tol);
                QVERIFY(p.y() >= r.top() - tol && p.y() <= r.bottom() + tol);
            }
        }
    }

    // ---- the border run on the card ----
    void runBorder_data()
    {
        QTest::addColumn<int>("docked");
        QTest::addColumn<QPointF>("startAt");
        QTest::addColumn<double>("angle");
        QTest::addColumn<Points>("expected");
        const QPointF bl(100, 50), tl(100, 120), tr(200, 120), br(200, 50), zero(10, 20);
        // The start appears twice: once as the move to the docking point and once as the first
        // stop of the walk. The move to the work origin comes last.
        QTest::newRow("docking 7") << 7 << QPointF(0, 0) << 0.0 << Points{bl, bl, tl, tr, br, bl, zero};
        QTest::newRow("docking 2") << 2 << QPointF(0, 0) << 0.0
                                   << Points{{150, 120}, {150, 120}, tr, br, bl, tl, {150, 120}, zero};
        // Docking 5 has no separate docking move, so its start appears once before the corners.
        // This row needs the head at (20, 80), whose nearest border point is (100, 80).
        QTest::newRow("docking 5, head left") << 5 << QPointF(20, 80) << 0.0
                                              << Points{{100, 80}, tl, tr, br, bl, {100, 80}, zero};
        // Edge-centre docking walks the unrotated rectangle whatever the angle.
        QTest::newRow("docking 2, sheet turned") << 2 << QPointF(0, 0) << 0.2
                                                 << Points{{150, 120}, {150, 120}, tr, br, bl, tl, {150, 120}, zero};
        const double a = 0.1, c = std::cos(a), s = std::sin(a);
        auto turn = [&](const QPointF &p) {
            const QPointF d = p - bl;
            return bl + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
        };
        QTest::newRow("docking 7, sheet turned") << 7 << QPointF(0, 0) << a
                                                 << Points{bl, bl, turn(tl), turn(tr), turn(br), bl, zero};
    }
    // Compares the whole sequence of rapid targets in the command log, so a missing, extra or
    // reordered move fails as well as a wrong position.
    void runBorder()
    {
        QFETCH(int, docked);
        QFETCH(QPointF, startAt);
        QFETCH(double, angle);
        QFETCH(Points, expected);
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(docked);
        s->setIsPlaceInit(angle != 0.0 ? 1 : 0);
        s->setPlaceAngle(angle);
        placeBorderJob();
        moveHeadTo(startAt);
        // Cleared after the head has been placed; otherwise the approach to startAt would lead the
        // list of targets.
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::RunBorder), QString());
        QString why;
        const Points got = rapidTargets(m_sim.commandLog());
        // The targets are read back from decimal text in the commands, hence a wider tolerance
        // than the 1e-9 used on the computed walk.
        QVERIFY2(samePoints(got, expected, 0.001, &why), qPrintable(why));
        KMotionManager *mm = KMotionManager::instance();
        QVERIFY(std::hypot(mm->realCurrentX() - 10, mm->realCurrentY() - 20) < 0.01);
        QCOMPARE(laserOnLines(m_sim.commandLog()), 0);
        QVERIFY(!s->visibleJogTips());
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // The return moves as jobs of their own: to the chosen tag point, or to
    // the work origin; a target outside the cut range with soft limits on,
    // or one that is no point, moves nothing and says why.
    void returnJobs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPointF>("target"); // the tag point (or the origin)
        QTest::addColumn<bool>("limits");
        QTest::addColumn<bool>("moves");
        const int tag = CuttingModeType::ReturnTagPoint, zero = CuttingModeType::ReturnZeroPoint;
        QTest::newRow("tag point") << tag << QPointF(300, 400) << true << true;
        // The range set up for all tests ends at 1000, so x = 1300 is refused here and reached in
        // the next row, where the limits are off.
        QTest::newRow("tag point outside the range") << tag << QPointF(1300, 400) << true << false;
        QTest::newRow("tag point outside, no limits") << tag << QPointF(1300, 400) << false << true;
        // Limits are off in this row, so the refusal has to come from the value itself and not
        // from the range.
        QTest::newRow("tag point not a number") << tag << QPointF(std::nan(""), 400) << false << false;
        QTest::newRow("tag point infinite") << tag << QPointF(300, INFINITY) << true << false;
        QTest::newRow("work origin") << zero << QPointF(250, 150) << true << true;
        QTest::newRow("work origin not a number") << zero << QPointF(std::nan(""), 1) << false << false;
    }
    void returnJobs()
    {
        QFETCH(int, mode);
        QFETCH(QPointF, target);
        QFETCH(bool, limits);
        QFETCH(bool, moves);
        KUserSetting *s = KUserSetting::instance();
        // Differs from each target and from the usual origin, so a refused job that moved anyway
        // would show in the final position.
        const QPointF start(20, 80);
        moveHeadTo(start);
        s->setSoftwareLimitation(limits);
        const QPointF zero = s->currentRelativeZero();
        if (mode == CuttingModeType::ReturnTagPoint) {
            QList<double> xs = s->tagPointX(), ys = s->tagPointY();
            // The lists may hold fewer than three points. They are padded so that index 2, the one
            // picked by tag type 2, can be written, and then stored back because xs and ys are
            // local.
            while (xs.size() < 3)
                xs << 0;
            while (ys.size() < 3)
                ys << 0;
            xs[2] = target.x();
            ys[2] = target.y();
            s->setTagPointX(xs);
            s->setTagPointY(ys);
            s->setParamTagType(2);
        } else {
            s->setCurrentRelativeZero(target);
            // Both flags start opposite to what is checked after the job, so the later checks pass
            // only if the job changed them.
            KCutter::instance()->setCanBreakPoint(true);
            s->setIsAllowBreakPointCut(false);
        }
        m_sim.clearLog();
        const QString message = runModeJob(CuttingModeType::Type(mode));
        // Put back before the first check, because a failing check leaves the function and the
        // next test would inherit a target that may be no number.
        s->setCurrentRelativeZero(zero);
        KMotionManager *mm = KMotionManager::instance();
        const QPointF end = moves ? target : start;
        QVERIFY2(std::hypot(mm->realCurrentX() - end.x(), mm->realCurrentY() - end.y()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2").arg(mm->realCurrentX()).arg(mm->realCurrentY())));
        if (moves)
            QCOMPARE(message, QString());
        else
            QCOMPARE(message, QStringLiteral("返回点 超出切割范围，无法返回！"));
        // This holds for the refused origin too: the flags are expected to change even when the
        // head stays where it is.
        if (mode == CuttingModeType::ReturnZeroPoint) {
            // a breakpoint kept for later may be continued from there
            QVERIFY(s->isAllowBreakPointCut());
            QVERIFY(!KCutter::instance()->canBreakPoint());
            s->setIsAllowBreakPointCut(false);
        }
        QVERIFY(!s->visibleJogTips());
        QCOMPARE(laserOnLines(m_sim.commandLog()), 0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // With soft limits on, nothing moves when any point of the run lies
    // outside the cut range.
    void runBorderOutOfRange_data()
    {
        QTest::addColumn<int>("docked");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QRectF>("range"); // left, top = min x, min y
        QTest::addColumn<QPointF>("zero");
        QTest::addColumn<bool>("refused");
        // The last two numbers are width and height, so the range ends at x = 190 while the job
        // reaches 200.
        QTest::newRow("past the right edge") << 7 << 0.0 << QRectF(0, 0, 190, 1000) << QPointF(10, 20) << true;
        // Allowed y starts at 60 and the job at 50. The origin is moved to (10, 80), inside the
        // range, so that the border alone causes the refusal.
        QTest::newRow("below the bottom edge") << 5 << 0.0 << QRectF(0, 60, 1000, 940) << QPointF(10, 80) << true;
        // The unrotated rectangle fits, the turned corners do not.
        QTest::newRow("turned corner outside") << 7 << 0.3 << QRectF(0, 0, 1000, 140) << QPointF(10, 20) << true;
        // The border fits, but the origin at x = 10 lies left of the limit of 50: the final return
        // move is checked before the first move is made.
        QTest::newRow("return point outside") << 2 << 0.0 << QRectF(50, 0, 950, 1000) << QPointF(10, 20) << true;
        QTest::newRow("all inside") << 7 << 0.0 << QRectF(0, 0, 1000, 1000) << QPointF(10, 20) << false;
        // The range is x 10 to 200 and y 20 to 120, so the origin and the corner (200, 120) lie
        // exactly on it and must be accepted.
        QTest::newRow("on the border counts as inside") << 7 << 0.0 << QRectF(10, 20, 190, 100) << QPointF(10, 20)
                                                        << false;
    }
    void runBorderOutOfRange()
    {
        QFETCH(int, docked);
        QFETCH(double, angle);
        QFETCH(QRectF, range);
        QFETCH(QPointF, zero);
        QFETCH(bool, refused);
        // The head is placed before this row's limits are switched on, since (20, 80) lies outside
        // some of the ranges.
        moveHeadTo(QPointF(20, 80));
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(docked);
        s->setIsPlaceInit(angle != 0.0 ? 1 : 0);
        s->setPlaceAngle(angle);
        s->setCurrentRelativeZero(zero);
        setCutRange(range.left(), range.right(), range.top(), range.bottom());
        s->setSoftwareLimitation(true);
        placeBorderJob();
        m_sim.clearLog();
        const QString message = runModeJob(CuttingModeType::RunBorder);
        s->setCurrentRelativeZero(QPointF(10, 20));
        // A refusal must leave no rapid move in the log at all, not even the one to the docking
        // point.
        if (refused) {
            QCOMPARE(message, QStringLiteral("走边框超过切割范围"));
            QCOMPARE(rapidTargets(m_sim.commandLog()), Points());
        } else {
            QCOMPARE(message, QString());
            QVERIFY(!rapidTargets(m_sim.commandLog()).isEmpty());
        }
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // With an empty document there is no rectangle to walk. The returned message is left
    // unchecked; what counts is that no rapid move is sent.
    void runBorderWithoutEntities()
    {
        clearDocument();
        m_sim.clearLog();
        KUserSetting::instance()->setDockedType(7);
        runModeJob(CuttingModeType::RunBorder);
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points());
        checkSafeEnd(m_sim);
    }

    // ---- track run ----
    void runTrack_data()
    {
        QTest::addColumn<bool>("pcInterpolation");
        QTest::addColumn<bool>("follow");
        QTest::newRow("card interpolation") << false << false;
        QTest::newRow("card interpolation, follow on") << false << true;
        QTest::newRow("PC interpolation") << true << false;
    }
    void runTrack()
    {
        QFETCH(bool, pcInterpolation);
        QFETCH(bool, follow);
        KUserSetting *s = KUserSetting::instance();
        s->setUpperInterpolartion(pcInterpolation);
        s->setIsRunTrackFollowOn(follow);
        // The handles are kept so that the cut state of these very entities can be read after the
        // run.
        const QList<KEntityHandle> job{square(30, 30, 20), square(70, 30, 20)};
        placeJob(job);
        moveHeadTo(QPointF(0, 0));
        m_sim.clearLog();
        // The motion trace is cleared along with the log, so the corners found below were passed
        // by the job itself.
        m_sim.clearTraces();
        QCOMPARE(runModeJob(CuttingModeType::RunTrack), QString());
        s->setUpperInterpolartion(false);
        const QStringList log = m_sim.commandLog();
        QCOMPARE(laserOnLines(log), 0);
        // The laser is checked twice, in the program text and in the trace the simulator recorded,
        // so switching it on by another command would show too.
        QVERIFY(m_sim.laserTrace(1, 1).empty());
        // The head went round both squares: it passed every corner.
        const mccsim::Path motion = m_sim.motionTrace(1);
        for (const QPointF &corner : {QPointF(30, 30), QPointF(50, 30), QPointF(50, 50), QPointF(30, 50),
                                      QPointF(70, 30), QPointF(90, 30), QPointF(90, 50), QPointF(70, 50)}) {
            // Takes the closest recorded sample to the corner. Samples need not fall exactly on
            // it, so 0.05 is allowed.
            double best = 1e9;
            for (const auto &p : motion)
                best = std::min(best, std::hypot(p.x - corner.x(), p.y - corner.y()));
            QVERIFY2(best < 0.05, qPrintable(QStringLiteral("%1,%2: %3").arg(corner.x()).arg(corner.y()).arg(best)));
        }
        QVERIFY(!KCutter::instance()->isRunTrack());
        QCOMPARE(KCutter::instance()->cuttingProgress(), 1.0);
        // Traced, not cut: no part is marked cut, so a later cut of the
        // uncut parts still cuts them all.
        for (const KEntityHandle &e : job)
            QVERIFY(!e->testState(KEntity::CutDoneState));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // A framed job stopped half way: the job thread itself leaves the
    // machine-moving hint off and the track flag clear, as the job ends.
    void stoppedFramedJob_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("track run") << int(CuttingModeType::RunTrack);
        QTest::newRow("border run") << int(CuttingModeType::RunBorder);
    }
    // Reads the hint and the track flag inside the jobEnded signal. Reading them after
    // runModeJob() returns could not tell whether the job had cleared them or something later had.
    void stoppedFramedJob()
    {
        QFETCH(int, mode);
        KUserSetting *s = KUserSetting::instance();
        s->setDockedType(7);
        s->setIsPlaceInit(0);
        // Each square has an outline of 800 mm, which keeps the job running long enough for the
        // stop to land in the middle.
        placeJob({square(30, 30, 200), square(300, 30, 200)});
        moveHeadTo(QPointF(0, 0));
        KCuttingProcess *p = KCutter::instance()->cuttingProcess();
        // Both start as true, so the checks fail if the signal never arrives.
        bool tipsAtEnd = true, trackAtEnd = true;
        // A direct connection runs the lambda in the emitting thread while the signal is being
        // sent; a queued one would read the flags later.
        const QMetaObject::Connection c = connect(
            p, &KCuttingProcess::jobEnded, p,
            [&] {
                tipsAtEnd = s->visibleJogTips();
                trackAtEnd = KCutter::instance()->isRunTrack();
            },
            Qt::DirectConnection);
        bool sawTips = false;
        const QString message = runModeJob(CuttingModeType::Type(mode), 60000, [&] {
            // Waiting for the hint proves that the run had begun and that the flag was really set
            // before it is expected to be clear.
            sawTips = waitFor([&] { return s->visibleJogTips(); }, 10000);
            QTest::qWait(50);
            p->setStopFlag(true);
        });
        // The lambda captures locals by reference, so it is detached before they go out of scope.
        disconnect(c);
        QVERIFY(sawTips);
        QVERIFY2(!message.isEmpty(), "the job ran to its end before the stop");
        QVERIFY(!tipsAtEnd);
        QVERIFY(!trackAtEnd);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // ---- simulation ----
    void simulationPoints_data()
    {
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<double>("step");
        QTest::addColumn<Points>("expected");
        const QPolygonF ten(QVector<QPointF>{{0, 0}, {10, 0}});
        // The starting point is not part of the result: the first point lies one step along the
        // line and the last is its end.
        QTest::newRow("10 mm at 2 mm") << ten << 2.0 << Points{{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}};
        QTest::newRow("shorter than a step") << QPolygonF(QVector<QPointF>{{0, 0}, {1, 0}}) << 2.0 << Points{{1, 0}};
        // The step is measured along the line: after (2, 0), 1 mm is left to the corner and 1 mm
        // goes up, giving (3, 1). The third point, at length 6, is the end.
        QTest::newRow("round a corner")
            << QPolygonF(QVector<QPointF>{{0, 0}, {3, 0}, {3, 3}}) << 2.0 << Points{{2, 0}, {3, 1}, {3, 3}};
        QTest::newRow("repeated points") << QPolygonF(QVector<QPointF>{{0, 0}, {0, 0}, {4, 0}, {4, 0}}) << 2.0
                                         << Points{{2, 0}, {4, 0}};
        QTest::newRow("empty") << QPolygonF() << 2.0 << Points{};
        // A step that cannot advance along the line gives its end alone instead of looping.
        QTest::newRow("zero step") << ten << 0.0 << Points{{10, 0}};
        QTest::newRow("negative step") << ten << -1.0 << Points{{10, 0}};
        QTest::newRow("step no number") << ten << std::nan("") << Points{{10, 0}};
        QTest::newRow("infinite step") << ten << std::numeric_limits<double>::infinity() << Points{{10, 0}};
        // This would take 1e15 points; the expected answer is the end alone, so the number of
        // points has an upper bound.
        QTest::newRow("endless") << QPolygonF(QVector<QPointF>{{0, 0}, {1e9, 0}}) << 1e-6 << Points{{1e9, 0}};
        QTest::newRow("point no number") << QPolygonF(QVector<QPointF>{{0, 0}, {std::nan(""), 0}}) << 2.0 << Points{};
    }
    void simulationPoints()
    {
        QFETCH(QPolygonF, line);
        QFETCH(double, step);
        QFETCH(Points, expected);
        QString why;
        QVERIFY2(samePoints(KCuttingProcess::simulationPoints(line, step), expected, 1e-9, &why), qPrintable(why));
    }

    // Random polylines and steps: the points are a step apart along the line
    // and end at its end.
    void simulationPointsRandom()
    {
        std::mt19937 rng(777);
        std::uniform_real_distribution<double> coord(-100, 100);
        std::uniform_real_distribution<double> step(0.05, 30);
        for (int i = 0; i < 500; ++i) {
            QPolygonF line;
            // One to six points; a single point has no length and must still give a result.
            const int n = 1 + int(rng() % 6);
            for (int k = 0; k < n; ++k)
                line << QPointF(coord(rng), coord(rng));
            if (i % 7 == 0)
                line << line.last(); // a repeated point
            const double s = step(rng);
            const Points pts = KCuttingProcess::simulationPoints(line, s);
            double total = 0;
            for (int k = 1; k < line.size(); ++k)
                total += QLineF(line[k - 1], line[k]).length();
            QVERIFY(!pts.isEmpty());
            // For a length of 10 and a step of 3 this is 3. The check allows one more or less, for
            // rounding at the end of the line.
            const int expected = total < s ? 1 : int(std::floor(total / s + 1e-9));
            QVERIFY2(std::abs(pts.size() - expected) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(pts.size()).arg(expected)));
            if (total < s)
                QCOMPARE(pts.last(), line.last());
            // Steps are measured along the line, so across a bend the straight distance is
            // shorter. That is why only an upper limit is checked.
            for (int k = 1; k < pts.size(); ++k)
                QVERIFY(QLineF(pts[k - 1], pts[k]).length() <= s + 1e-6);
        }
    }

    // The script move refuses what is no target and never leaves the slot
    // with an exception.
    void scriptMoveRefusals_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("no number") << std::nan("") << 0.0;
        QTest::newRow("infinite") << 0.0 << std::numeric_limits<double>::infinity();
        QTest::newRow("outside a job") << 10.0 << 10.0; // the buffer is closed
    }
    // Calls the slot directly, outside any job. It is judged by the log alone, and an exception
    // leaving it would end the test run.
    void scriptMoveRefusals()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        m_sim.clearLog();
        KCutter::instance()->cuttingProcess()->sMoveTo(x, y);
        QCOMPARE(rapidTargets(m_sim.commandLog()), Points());
    }

    void simulate()
    {
        KEntityHandle e = line(QPointF(40, 40), QPointF(50, 40));
        placeJob({e});
        // Placed 10 mm away from the start of the line, so that the simulation has an empty move
        // to show before the path.
        moveHeadTo(QPointF(40, 30));
        setLineSpeed(100);
        KCutterView *view = KCutterView::instance();
        struct Shown
        {
            QPointF p;
            bool path;
            qint64 ms;
        };
        QList<Shown> shown;
        QElapsedTimer clock;
        clock.start();
        // The direct connection stamps each point as it is emitted, so the gaps reflect the pace
        // of the job and not of an event queue.
        auto c = connect(view, &KCutterView::notifyAppendCuttedPath, view,
                         [&](QPointF p, bool, bool path) { shown << Shown{p, path, clock.elapsed()}; },
                         Qt::DirectConnection);
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Simulate), QString());
        disconnect(c);

        QList<Shown> cut;
        for (const Shown &s : shown) {
            if (s.path)
                cut << s;
        }
        // Five points 2 mm apart, then the end again.
        QCOMPARE(cut.size(), 6);
        // The expected x values are 42, 44, 46, 48 and 50; the sixth entry repeats the last of
        // them.
        for (int i = 0; i < 5; ++i)
            QVERIFY(QLineF(cut[i].p, QPointF(42 + 2 * i, 40)).length() < 1e-9);
        QCOMPARE(cut[5].p, QPointF(50, 40));
        // 2 mm at 100 mm/s takes 20 ms, and the clock counts whole milliseconds, hence 19. There
        // is no upper limit, as a busy computer may be late, and the repeated end point is not
        // timed.
        for (int i = 1; i < 5; ++i) {
            const qint64 gap = cut[i].ms - cut[i - 1].ms;
            QVERIFY2(gap >= 19, qPrintable(QString::number(gap)));
        }
        // The empty move came first, from the head, without path drawing.
        QVERIFY(!shown.first().path);
        QVERIFY(QLineF(shown.first().p, QPointF(40, 30)).length() < 1e-5);
        QCOMPARE(machineCommands(m_sim.commandLog()), QStringList());
        // Unlike the track run, a completed simulation marks the entity as cut.
        QVERIFY(e->testState(KEntity::CutDoneState));
        QCOMPARE(KCutPathQuene::instance()->unitCount(), 0);
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }

    // The line is 500 mm long, about 5 s at this speed, so a stop after 600 ms falls well inside
    // it. The stopped simulation must clear the drawn path, leave the entity unmarked and empty
    // the path queue.
    void simulateStop()
    {
        KEntityHandle e = line(QPointF(40, 40), QPointF(540, 40));
        placeJob({e});
        setLineSpeed(100);
        KCutterView *view = KCutterView::instance();
        int cleared = 0;
        auto c = connect(view, &KCutterView::notifyClearCuttedPath, view, [&] { ++cleared; }, Qt::DirectConnection);
        const QString message = runModeJob(CuttingModeType::Simulate, 60000, [] {
            QTest::qWait(600);
            KCutter::instance()->cuttingProcess()->setStopFlag(true);
        });
        disconnect(c);
        QCOMPARE(message, QStringLiteral("模拟时停止"));
        QVERIFY(cleared >= 1);
        QVERIFY(!e->testState(KEntity::CutDoneState));
        QCOMPARE(KCutPathQuene::instance()->unitCount(), 0);
        checkSafeEnd(m_sim);
    }

    // Here the message itself is checked: without entities the simulation ends with a reason and
    // sends nothing to the machine.
    void simulateWithoutEntities()
    {
        clearDocument();
        m_sim.clearLog();
        QCOMPARE(runModeJob(CuttingModeType::Simulate), QStringLiteral("没有加工数据"));
        QCOMPARE(machineCommands(m_sim.commandLog()), QStringList());
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCheckRuns)
#include "test_checkruns.moc"

// The cut-path queue: cut units of circles, contours with micro-joints,
// full-circle arcs, jump marks, concentrated piercing, waiting reads, the
// breakpoint and pierce-point states and the progress figure.
#include "kcutpathquene.h"
#include "kentitycircle.h"
#include "kentityline.h"
#include "kentitypolyline.h"
#include "kprocessparameter.h"
#include "kusersetting.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <thread>

namespace {

// The last vertex repeats the first, which closes the contour with four sides. The outline starts
// at (x, y) and runs along x first, and with side 100 it is 400 mm long, the figure microJoints()
// counts with.
KEntityHandle square(double x, double y, double side, int layer = 1)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : {QPointF(x, y), QPointF(x + side, y), QPointF(x + side, y + side), QPointF(x, y + side),
                             QPointF(x, y)}) {
        KBulgeVertex b;
        b.x = p.x();
        b.y = p.y();
        v << b;
    }
    KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(layer, false);
    return e;
}

KEntityHandle lineEntity(double x1, double y1, double x2, double y2)
{
    KEntityHandle e = makeEntity<KEntityLine>(x1, y1, x2, y2);
    e->setLayer(1, false);
    return e;
}

KEntityHandle circle(double cx, double cy, double r, bool clockwise = false)
{
    KEntityHandle e = makeEntity<KEntityCircle>(cx, cy, r, 0.0, clockwise);
    e->setLayer(1, false);
    return e;
}

// Counts the gap edges, which shows whether a micro-joint is still inside a path or was used to
// split it.
int linkEdges(const KCutPath &p)
{
    int n = 0;
    for (const KEdge &e : p)
        n += e.hasFlag(KEdge::Link) ? 1 : 0;
    return n;
}

} // namespace

// The tests feed entities to a queue, start its computation and read the units while it may still
// be running. unitAt() waits for a unit that is not ready and returns an invalid one once there
// are no more, so reading until the first invalid unit collects the whole job.
class TestCutPathQuene : public QObject
{
    Q_OBJECT

    // Runs a computation to its end and returns the queue's units.
    QList<CutUnit> compute(KCutPathQuene &q, const QList<KEntityHandle> &entities, int cutType = 0)
    {
        // The reset comes first so that a queue that was already used or read can be filled again.
        q.reset();
        q.setCutData(entities, entities);
        q.startCompute(cutType);
        QList<CutUnit> out;
        for (int i = 0;; ++i) {
            // A null stop flag means this read cannot be broken off; it ends with a unit or with
            // the end of the job.
            CutUnit &u = q.unitAt(i, nullptr);
            if (!u.isValid)
                break;
            // The list gets copies, so later changes to the queue's units, such as a new
            // cutLength, do not show in it.
            out << u;
        }
        // The invalid unit marks the end of the list; waiting here makes sure that the computation
        // itself is over before the caller reads totals or drops the queue.
        q.wait();
        return out;
    }

private slots:
    // The settings object is shared by the tests and keeps its values, so each test and data row
    // starts from these. The no-jump length of 5 is the base for the distances in
    // frogJumps_data().
    void init()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setSplineToPolylineTol(0.01);
        s->setIsMicroJointFlyCut(false);
        s->setIsMicroJointFlyCutInfDis(false);
        s->setIsFrogNoJump(false);
        s->setFrogNoJumpLength(5);
        s->setEnableVerticalityCorrection(false);
    }

    void emptyList()
    {
        KCutPathQuene q;
        QVERIFY(q.isUnitsFinished()); // a new queue has nothing to wait for
        // Nothing was started, so the read returns at once instead of waiting for a unit that will
        // not come.
        QVERIFY(!q.unitAt(0, nullptr).isValid);
        QVERIFY(compute(q, {}).isEmpty());
        // With no units the total length is 0, and the figure must still be 0 and not the result
        // of a division by zero.
        QCOMPARE(q.cuttingProgress(), 0.0);
        QCOMPARE(q.getBreakPointState(nullptr), 5);
        // State 5 moves the cursor back to the last unit. With no units that is index -1, and
        // asking again from there gives 6 below.
        QCOMPARE(q.unitCursor(), -1);
        QCOMPARE(CutUnit::emptyUnit().cutLength, CutUnit::emptyUnit().length);
        QCOMPARE(q.getBreakPointState(nullptr), 6); // a cursor before the start after the end
    }

    // A craft key takes away the whole-circle mark in both directions, but only the
    // counter-clockwise circle is also halved. The clockwise one stays a single edge.
    void circles_data()
    {
        QTest::addColumn<bool>("clockwise");
        QTest::addColumn<QString>("craftKey");
        QTest::addColumn<bool>("wholeCircle");
        QTest::addColumn<int>("edges");
        QTest::newRow("plain circle") << false << "" << true << 1;
        QTest::newRow("circle with micro-joint key") << false << "mj" << false << 2;
        QTest::newRow("circle with cooling key") << false << "co" << false << 2;
        QTest::newRow("clockwise circle with cooling key") << true << "co" << false << 1;
    }
    void circles()
    {
        QFETCH(bool, clockwise);
        QFETCH(QString, craftKey);
        QFETCH(bool, wholeCircle);
        QFETCH(int, edges);
        KEntityHandle c = circle(10, 10, 5, clockwise);
        // The value is left invalid on purpose of the row: the presence of the key alone decides
        // how the circle is treated.
        if (!craftKey.isEmpty())
            c->craft.insert(craftKey, QVariant());
        KCutPathQuene q;
        const QList<CutUnit> units = compute(q, {c});
        QCOMPARE(units.size(), 1);
        const CutUnit &u = units.first();
        QCOMPARE(u.isWholeCircle, wholeCircle);
        QVERIFY(u.isEntityEnd);
        QVERIFY(!u.isFrogJump); // the first unit of a job never jumps
        QCOMPARE(u.path.size(), edges);
        // Halving must not change the length: one edge or two, the sum is 2 * pi * 5, about 31.4
        // mm.
        QVERIFY(std::fabs(u.length - 2 * M_PI * 5) < 1e-6);
        QCOMPARE(u.sourceEntity, c);
        QCOMPARE(u.layer, 1);
        if (edges == 2) // halved: the first half first
            QVERIFY(std::fabs(u.path.first().length() - M_PI * 5) < 1e-6);
        QVERIFY(std::fabs(q.totalLength() - u.length) < 1e-9);
    }

    // Micro-joint gaps split a contour, unless fly cutting crosses them.
    void microJoints_data()
    {
        // Two gaps divide the closed square into two pieces, but the piece that runs across the
        // start corner may come as two, hence 2 to 3 units. With limited fly cutting, a 2 mm gap
        // is bridged and a 12 mm gap still splits.
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("flyCut");
        QTest::addColumn<bool>("unlimited");
        QTest::addColumn<int>("minUnits");
        QTest::addColumn<int>("maxUnits");
        QTest::addColumn<bool>("gapsInside");
        QTest::newRow("no fly cutting: pieces") << 2.0 << false << false << 2 << 3 << false;
        QTest::newRow("fly cutting without limit: one piece") << 2.0 << true << true << 1 << 1 << true;
        QTest::newRow("fly cutting, short gaps bridged") << 2.0 << true << false << 1 << 1 << true;
        QTest::newRow("fly cutting, long gaps split") << 12.0 << true << false << 2 << 3 << false;
    }
    void microJoints()
    {
        QFETCH(double, width);
        QFETCH(bool, flyCut);
        QFETCH(bool, unlimited);
        QFETCH(int, minUnits);
        QFETCH(int, maxUnits);
        QFETCH(bool, gapsInside);
        KUserSetting::instance()->setIsMicroJointFlyCut(flyCut);
        KUserSetting::instance()->setIsMicroJointFlyCutInfDis(unlimited);
        KEntityHandle s = square(0, 0, 100);
        s->appendMicroJoint(0.3, width);
        s->appendMicroJoint(0.7, width);
        const KCutPath full = s->computeCutPath(0.01);
        // Confirms that the gaps exist before the queue sees them; otherwise finding none in the
        // units would prove nothing.
        QCOMPARE(linkEdges(full) > 0, true);
        KCutPathQuene q;
        const QList<CutUnit> units = compute(q, {s});
        QVERIFY2(units.size() >= minUnits && units.size() <= maxUnits, qPrintable(QString::number(units.size())));
        double cut = 0;
        int links = 0;
        for (int i = 0; i < units.size(); ++i) {
            // A split contour ends once: the pieces before the last must not report the end of the
            // entity.
            QCOMPARE(units.at(i).isEntityEnd, i == units.size() - 1);
            // A unit starts and ends on a cut edge in either case. Gaps between units are dropped,
            // and bridged gaps can only lie inside.
            QVERIFY(!units.at(i).path.first().hasFlag(KEdge::Link));
            QVERIFY(!units.at(i).path.last().hasFlag(KEdge::Link));
            links += linkEdges(units.at(i).path);
            for (const KEdge &e : units.at(i).path)
                cut += e.hasFlag(KEdge::Link) ? 0 : e.length();
        }
        QCOMPARE(links > 0, gapsInside);
        // However the contour is divided, the cut part stays the same: 400 - 2 * 2 = 396 mm for
        // the short gaps and 400 - 2 * 12 = 376 mm for the long ones. A lost or doubled piece
        // would be many times the 0.05 allowed.
        QVERIFY2(std::fabs(cut - (400 - 2 * width)) < 0.05, qPrintable(QString::number(cut)));
    }

    // With the no-jump option, a unit close to the previous end moves there
    // without a jump; the first unit of a job never jumps.
    void frogJumps_data()
    {
        // The length is 5 from init() and the two distances enclose the margin: 5.0005 still
        // counts as near, 5.002 does not. With the option off even 0.5 mm is jumped.
        QTest::addColumn<bool>("noJump");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("jump");
        QTest::newRow("within the length and the margin") << true << 5.0005 << false;
        QTest::newRow("beyond the margin") << true << 5.002 << true;
        QTest::newRow("option off") << false << 0.5 << true;
    }
    void frogJumps()
    {
        QFETCH(bool, noJump);
        QFETCH(double, distance);
        QFETCH(bool, jump);
        KUserSetting::instance()->setIsFrogNoJump(noJump);
        KCutPathQuene q;
        // The first line ends at x = 0 and the second starts at x = distance, so distance is
        // exactly the travel between the units.
        const QList<CutUnit> units =
            compute(q, {lineEntity(-10, 0, 0, 0), lineEntity(distance, 0, distance + 10, 0)});
        QCOMPARE(units.size(), 2);
        QVERIFY(!units.at(0).isFrogJump);
        QCOMPARE(units.at(1).isFrogJump, jump);
    }

    // Concentrated piercing: the pierce points first, then the units.
    void piercePoints()
    {
        KCutPathQuene q;
        const QList<CutUnit> units =
            compute(q, {lineEntity(0, 0, 1, 0), lineEntity(5, 5, 6, 5), lineEntity(9, 1, 9, 2)}, 1);
        QCOMPARE(units.size(), 3);
        QCOMPARE(q.piercePointCount(), 3);
        // The pierce point is the start of its unit, here the second line's (5, 5), and it takes
        // over the unit's layer.
        const PiercePoint p1 = q.piercePointAt(1, nullptr);
        QCOMPARE(QPointF(p1.x, p1.y), QPointF(5, 5));
        QCOMPARE(p1.layer, 1);
        // The state follows from the cursor: 1 on the first point, 2 in between, 3 on the last and
        // 4 past the end.
        const int expected[] = {1, 2, 3, 4};
        for (int c = 0; c < 4; ++c) {
            q.setPierceCursor(c);
            QCOMPARE(q.getPiercePointState(), expected[c]);
        }
        q.setPierceCursor(2);
        QVERIFY(q.nextPiercePoint(nullptr).isNull()); // past the end: at once
        // Moving past the end still advanced the cursor from 2 to 3, so one step back lands on the
        // last point again, whose x is 9.
        QCOMPARE(q.previousPiercePoint(nullptr).x, 9.0);
        QVERIFY(q.piercePointAt(-1, nullptr).isNull());
        KCutPathQuene single;
        compute(single, {lineEntity(0, 0, 1, 0)}, 1);
        // With a single point the cursor is on the first and the last at once, and the first takes
        // precedence.
        QCOMPARE(single.getPiercePointState(), 1);
    }

    // A reader waiting for a unit that is not made yet gets the stop text
    // within one step of its flag; a reader right after startCompute waits
    // instead of seeing an empty queue.
    void readerStopped()
    {
        KCutPathQuene q;
        q.setCutData({lineEntity(0, 0, 1, 0)}, {lineEntity(0, 0, 1, 0)});
        // The lock is shared by the queues, so holding it here keeps the worker waiting after
        // startCompute() has returned. It is declared after the queue and so released before the
        // queue is destroyed, also when a check fails early.
        QMutexLocker busy(&KCutPathQuene::cutUnitComputeLock()); // the computation cannot begin
        q.startCompute(0);
        QVERIFY(!q.isUnitsFinished());
        std::atomic<bool> stop{false};
        QElapsedTimer t;
        qint64 stoppedAt = 0;
        std::thread stopper([&] {
            QThread::msleep(150);
            // The time is taken before the flag goes up, so the measured delay can come out too
            // long but never too short.
            stoppedAt = t.elapsed();
            stop = true;
        });
        t.start();
        QString thrown;
        try {
            q.unitAt(0, &stop);
        } catch (const QString &s) {
            thrown = s;
        }
        const qint64 ended = t.elapsed();
        // Joined before the checks, because a failing check returns at once and destroying a
        // thread that was not joined ends the program. The join also makes stoppedAt readable
        // here.
        stopper.join();
        QCOMPARE(thrown, QStringLiteral("计算时停止"));
        QVERIFY2(ended - stoppedAt <= 40, qPrintable(QString::number(ended - stoppedAt)));
        busy.unlock();
        // The stop flag ended just that one read. Once the lock is free, the same computation goes
        // on and delivers its unit.
        QVERIFY(q.unitAt(0, nullptr).isValid);
        q.wait();
    }

    // Positions within a small distance of a unit's ends count as the ends and are snapped to
    // them: on a 10 mm line, 0.0005 becomes 0 and 9.9995 becomes 10. In the middle, 5 stays 5. A
    // cursor of 3 is one past the last unit.
    void breakPointStates_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<double>("cutLength"); // as a fraction of the unit's length, or an absolute below
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("after"); // cutLength afterwards, -1: the unit's length
        QTest::newRow("start of the job") << 0 << 0.0 << true << 4 << 0.0;
        QTest::newRow("start of a unit") << 1 << 0.0005 << true << 1 << 0.0;
        QTest::newRow("end of a unit") << 1 << -0.0005 << true << 2 << -1.0;
        QTest::newRow("inside a unit") << 2 << 0.5 << false << 3 << 0.5;
        QTest::newRow("first unit partly cut") << 0 << 0.5 << false << 3 << 0.5;
        QTest::newRow("past the end") << 3 << 0.0 << true << 5 << -1.0;
    }
    void breakPointStates()
    {
        QFETCH(int, cursor);
        QFETCH(double, cutLength);
        QFETCH(bool, absolute);
        QFETCH(int, state);
        QFETCH(double, after);
        KCutPathQuene q;
        compute(q, {lineEntity(0, 0, 10, 0), lineEntity(20, 0, 30, 0), lineEntity(40, 0, 50, 0)});
        q.setUnitCursor(cursor);
        // Cursor 3 has no unit, so the last one stands in for it, and its cutLength is left as it
        // is.
        CutUnit &u = q.unitAt(std::min(cursor, 2), nullptr);
        if (cursor < 3)
            u.cutLength = absolute ? (cutLength < 0 ? u.length + cutLength : cutLength) : cutLength * u.length;
        const double fraction = absolute ? 0 : cutLength;
        // This call also changes the queue: it may snap the unit's cutLength and move the cursor.
        // The unit is therefore read again below before its value is compared.
        QCOMPARE(q.getBreakPointState(nullptr), state);
        CutUnit &v = q.unitAt(std::min(cursor, 2), nullptr);
        const double expected = after < 0 ? v.length : (absolute ? after : fraction * v.length);
        QVERIFY(std::fabs(v.cutLength - expected) < 1e-12);
        // The cursor was past the end and has been pulled back to the last unit, which then reads
        // as cut to its full length.
        if (state == 5)
            QCOMPARE(q.unitCursor(), 2);
    }

    void progress()
    {
        KCutPathQuene q;
        compute(q, {lineEntity(0, 0, 10, 0), lineEntity(20, 0, 30, 0), lineEntity(40, 0, 50, 0),
                    lineEntity(60, 0, 70, 0)});
        q.setUnitCursor(1);
        q.unitAt(1, nullptr).cutLength = 5;
        // Units before the cursor count in full, whatever their own cutLength says: 10 mm for the
        // first plus 5 mm of the second, out of 40 mm, is 0.375.
        QCOMPARE(q.cuttingProgress(), 0.375);
        q.setUnitCursor(4);
        QCOMPARE(q.cuttingProgress(), 1.0);
        // Rewinding must clear the cut lengths as well as the cursor, or the 5 mm set above would
        // still count.
        q.rewind();
        QCOMPARE(q.unitCursor(), 0);
        QCOMPARE(q.unitAt(1, nullptr).cutLength, 0.0);
        QCOMPARE(q.cuttingProgress(), 0.0);
    }

    // Random drawings with bad values: the computation always ends, every
    // unit it makes has a path, a finite length and its entity.
    void randomEntities()
    {
        QRandomGenerator rng(1219);
        const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e13, 0.0, 1e-12};
        for (int round = 0; round < 40; ++round) {
            QList<KEntityHandle> list;
            const int n = int(rng.bounded(12));
            for (int i = 0; i < n; ++i) {
                auto v = [&]() {
                    // One value in eight is bad, the others lie between -100 and 100. The tiny
                    // 1e-12 is there for shapes that are almost, but not quite, without size.
                    return rng.bounded(8) == 0 ? bad[rng.bounded(6)] : rng.bounded(200.0) - 100;
                };
                switch (rng.bounded(4)) {
                case 0:
                    list << lineEntity(v(), v(), v(), v());
                    break;
                case 1:
                    list << circle(v(), v(), std::fabs(v()));
                    break;
                case 2: {
                    KEntityHandle s = square(v(), v(), std::fabs(v()));
                    s->appendMicroJoint(rng.generateDouble(), std::fabs(v()));
                    list << s;
                    break;
                }
                default:
                    list << KEntityHandle(); // a hole in the list
                }
                if (rng.bounded(5) == 0 && !list.isEmpty())
                    list << list.last(); // repeated
            }
            KCutPathQuene q;
            // The second list covers just half of the first, so for the later entities there is no
            // source at the same index.
            q.setCutData(list, list.mid(0, list.size() / 2)); // sources may run short
            q.startCompute(int(rng.bounded(2)));
            // The loop has no upper limit: it ends when the queue returns an invalid unit, so a
            // computation that never finished would hang here.
            for (int i = 0;; ++i) {
                CutUnit &u = q.unitAt(i, nullptr);
                if (!u.isValid)
                    break;
                QVERIFY(!u.path.isEmpty());
                QVERIFY(std::isfinite(u.length));
                // The null handles in the list must have been skipped, not turned into units
                // without an entity.
                QVERIFY(u.entity);
            }
            QVERIFY(q.isUnitsFinished());
            q.wait();
        }
    }
};

QTEST_GUILESS_MAIN(TestCutPathQuene)
#include "test_cutpathquene.moc"

// Chains of the line fly-cut: which entities count as straight-edged, how
// edges are grouped by direction, swept in serpentine columns and broken
// into chains at wide jumps, and what bad tolerances and geometry give.

#include "actiontesthelpers.h"
#include "cleanuptesthelpers.h"

#include "action/kflycutchains.h"
#include "entity/kentitygroup.h"
#include "settings/kusersetting.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace ActionTest;
using namespace CleanupTest;

namespace {

// A segment with its end points in a fixed order, so that a line and its
// reverse compare equal; rounded to 1e-6 against rotation noise.
QString segmentKey(const QPointF &a, const QPointF &b)
{
    auto r = [](double v) { return QString::number(std::round(v * 1e6) / 1e6, 'f', 6); };
    QString p = r(a.x()) + "," + r(a.y());
    QString q = r(b.x()) + "," + r(b.y());
    if (q < p)
        std::swap(p, q);
    return p + "-" + q;
}

QStringList segmentsOf(const KEntityList &entities)
{
    QStringList keys;
    for (const KEntityHandle &e : entities) {
        if (e->type() == LINE) {
            keys.append(segmentKey(e->startPoint(), e->endPoint()));
        } else if (e->type() == POLYLINE) {
            const QList<KBulgeVertex> v = static_cast<const KEntityPolyline *>(e.data())->vertices();
            for (int i = 1; i < v.size(); ++i)
                keys.append(segmentKey(QPointF(v[i - 1].x, v[i - 1].y), QPointF(v[i].x, v[i].y)));
        }
    }
    keys.sort();
    return keys;
}

KEntityList membersOf(const KEntityList &chains)
{
    KEntityList out;
    for (const KEntityHandle &c : chains)
        out.append(static_cast<const KEntityGroup *>(c.data())->children());
    return out;
}

KEntityList rectLines(double x, double y, double w, double h)
{
    return {line(x, y, x + w, y), line(x + w, y, x + w, y + h), line(x + w, y + h, x, y + h), line(x, y + h, x, y)};
}

// n x n squares of side 10 at a pitch of 15, bottom-left corner at the origin.
KEntityList gridOfRects(int n)
{
    KEntityList out;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            out.append(rectLines(c * 15.0, r * 15.0, 10, 10));
    return out;
}

bool near(const QPointF &a, const QPointF &b) { return QLineF(a, b).length() < 1e-9; }

bool isHorizontal(const KEntityHandle &e) { return std::abs(e->startPoint().y() - e->endPoint().y()) < 1e-6; }

} // namespace

class TestFlyCutChains : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestView(); }
    void init() { KUserSetting::instance()->setRectFlyCutStartType(0); }

    void straightEdged_data()
    {
        QTest::addColumn<KEntityHandle>("entity");
        QTest::addColumn<bool>("taken");
        QList<QPointF> ten, eleven;
        for (int i = 0; i < 10; ++i)
            ten.append(QPointF(i, i % 2));
        for (int i = 0; i < 11; ++i)
            eleven.append(QPointF(i, i % 2));
        QTest::newRow("line") << line(0, 0, 5, 0) << true;
        QTest::newRow("rectangle polyline") << rect(0, 0, 10, 5) << true;
        QTest::newRow("10 straight vertices") << polyline(ten) << true;
        QTest::newRow("11 straight vertices") << polyline(eleven) << false;
        const KEntityHandle arc = makeEntity<KEntityPolyline>(
            QList<KBulgeVertex>{KBulgeVertex(0, 0, 0), KBulgeVertex(10, 0, 0.5), KBulgeVertex(10, 10, 0)});
        QTest::newRow("one arc segment") << arc << false;
        QTest::newRow("circle") << makeEntity<KEntityCircle>(0.0, 0.0, 5.0, 0.0, false) << false;
        QTest::newRow("empty polyline") << makeEntity<KEntityPolyline>(QList<KBulgeVertex>{}) << false;
        QTest::newRow("null handle") << KEntityHandle() << false;
    }
    void straightEdged()
    {
        QFETCH(KEntityHandle, entity);
        QFETCH(bool, taken);
        QCOMPARE(isStraightEdged(entity), taken);
    }

    // Every edge lands in exactly one kind-2 chain; the larger direction
    // group comes first; columns run serpentine from the top-left.
    void gridOfRectangles()
    {
        KEntityList input = gridOfRects(3);
        input.append(line(0, 45, 40, 45)); // one more horizontal edge: that group is the larger
        const KEntityList chains = chainStraightEdges(input, 100.0, 1.0);
        QVERIFY(!chains.isEmpty());
        for (const KEntityHandle &c : chains) {
            QCOMPARE(c->type(), GROUP);
            QVERIFY(c->testState(KEntity::FlyCutGroupState));
            QCOMPARE(c->flyCutKind(), 2);
        }
        QCOMPARE(segmentsOf(membersOf(chains)), segmentsOf(input));
        // With a join distance wider than the grid each direction group is one chain.
        QCOMPARE(chains.size(), 2);
        const KEntityList first = static_cast<const KEntityGroup *>(chains[0].data())->children();
        const KEntityList second = static_cast<const KEntityGroup *>(chains[1].data())->children();
        QCOMPARE(first.size(), 19);
        QVERIFY(std::all_of(first.begin(), first.end(), isHorizontal));
        QCOMPARE(second.size(), 18);
        QVERIFY(std::none_of(second.begin(), second.end(), isHorizontal));
        // "左上": the first column is the top line, cut left to right; the
        // next row (the tops of the upper squares) runs back right to left.
        QVERIFY(near(first[0]->startPoint(), QPointF(0, 45)));
        QVERIFY(near(first[0]->endPoint(), QPointF(40, 45)));
        QVERIFY(near(first[1]->startPoint(), QPointF(40, 40)));
        QVERIFY(near(first[1]->endPoint(), QPointF(30, 40)));
        QVERIFY(near(first[3]->endPoint(), QPointF(0, 40)));
        QVERIFY(near(first[4]->startPoint(), QPointF(0, 30)));
        for (int i = 2; i < first.size(); ++i)
            QVERIFY(first[i]->startPoint().y() <= first[i - 1]->startPoint().y() + 1e-9);
    }

    // Start types choose where the first column lies and which way it is cut.
    void startTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("firstStart");
        QTest::addColumn<QPointF>("firstEnd");
        QTest::newRow("0 左上") << 0 << QPointF(0, 20) << QPointF(10, 20);
        QTest::newRow("1 右上") << 1 << QPointF(10, 20) << QPointF(0, 20);
        QTest::newRow("2 左下") << 2 << QPointF(0, 0) << QPointF(10, 0);
        QTest::newRow("3 右下") << 3 << QPointF(10, 0) << QPointF(0, 0);
        QTest::newRow("out of range") << 7 << QPointF(10, 20) << QPointF(0, 20);
    }
    void startTypes()
    {
        QFETCH(int, type);
        QFETCH(QPointF, firstStart);
        QFETCH(QPointF, firstEnd);
        KUserSetting::instance()->setRectFlyCutStartType(type);
        const KEntityList input{line(0, 0, 10, 0), line(10, 10, 0, 10), line(0, 20, 10, 20)};
        const KEntityList chains = chainStraightEdges(input, 100.0, 1.0);
        QCOMPARE(chains.size(), 1);
        const KEntityList members = static_cast<const KEntityGroup *>(chains[0].data())->children();
        QCOMPARE(members.size(), 3);
        QVERIFY(near(members[0]->startPoint(), firstStart));
        QVERIFY(near(members[0]->endPoint(), firstEnd));
        // serpentine: each next row is cut the other way
        for (int i = 1; i < 3; ++i)
            QVERIFY((members[i]->endPoint().x() - members[i]->startPoint().x())
                        * (members[i - 1]->endPoint().x() - members[i - 1]->startPoint().x())
                    < 0);
    }

    // The jump between columns against the join distance: equal keeps the
    // columns together, wider starts a new chain.
    void columnJump_data()
    {
        QTest::addColumn<double>("join");
        QTest::addColumn<int>("chains");
        QTest::newRow("gap below the join") << 10.0 << 1;
        QTest::newRow("gap equal to the join") << 5.0 << 1;
        QTest::newRow("gap wider than the join") << 4.999 << 2;
        QTest::newRow("negative join") << -1.0 << 2;
        QTest::newRow("join not a number") << kNaN << 1;
    }
    void columnJump()
    {
        QFETCH(double, join);
        QFETCH(int, chains);
        // two vertical lines 5 apart: one group, two columns
        const KEntityList input{line(0, 0, 0, 10), line(5, 0, 5, 10)};
        const KEntityList result = chainStraightEdges(input, join, 1.0);
        QCOMPARE(result.size(), chains);
        QCOMPARE(segmentsOf(membersOf(result)), segmentsOf(input));
    }

    // Two rows of horizontal lines far apart give two chains; the column
    // tolerance gathers lines of nearly the same height into one column.
    void rowsFarApart()
    {
        KEntityList input;
        for (int i = 0; i < 4; ++i) {
            input.append(line(i * 20.0, 0, i * 20.0 + 10, 0));
            input.append(line(i * 20.0, 100.5, i * 20.0 + 10, 100.5));
            input.append(line(i * 20.0, 100, i * 20.0 + 10, 100));
        }
        const KEntityList result = chainStraightEdges(input, 5.0, 1.0);
        QCOMPARE(result.size(), 2);
        QCOMPARE(static_cast<const KEntityGroup *>(result[0].data())->children().size(), 8);
        QCOMPARE(static_cast<const KEntityGroup *>(result[1].data())->children().size(), 4);
        QCOMPARE(segmentsOf(membersOf(result)), segmentsOf(input));
    }

    // Slanted edges are chained along their own direction and come back at
    // their place.
    void slantedEdges()
    {
        KEntityList input;
        for (int i = 0; i < 5; ++i)
            input.append(line(i * 10.0, 0, i * 10.0 + 30, 30));
        const KEntityList result = chainStraightEdges(input, 100.0, 0.5);
        QCOMPARE(result.size(), 1);
        QCOMPARE(segmentsOf(membersOf(result)), segmentsOf(input));
    }

    void badInput_data()
    {
        QTest::addColumn<KEntityList>("input");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("members");
        const KEntityList two{line(0, 0, 10, 0), line(0, 5, 10, 5)};
        QTest::newRow("empty list") << KEntityList() << 1.0 << 0;
        QTest::newRow("negative tolerance") << two << -1.0 << 0;
        QTest::newRow("tolerance not a number") << two << kNaN << 0;
        QTest::newRow("infinite tolerance") << two << kInf << 0;
        QTest::newRow("zero tolerance") << two << 0.0 << 2;
        QTest::newRow("huge tolerance") << two << 1e300 << 2;
        QTest::newRow("zero-length line") << KEntityList{line(3, 3, 3, 3)} << 1.0 << 0;
        QTest::newRow("line with NaN") << KEntityList{line(0, 0, kNaN, 0), line(0, 0, 1, 0)} << 1.0 << 1;
        QTest::newRow("line with infinity") << KEntityList{line(0, 0, kInf, 0), line(0, 0, 1, 0)} << 1.0 << 1;
        QTest::newRow("huge coordinates") << KEntityList{line(-1e12, 1e12, 1e12, 1e12), line(-1e12, -1e12, 1e12, -1e12)}
                                          << 1.0 << 2;
        QTest::newRow("repeated line") << KEntityList{line(0, 0, 10, 0), line(0, 0, 10, 0), line(0, 0, 10, 0)} << 1.0
                                       << 3;
        QTest::newRow("null handle") << KEntityList{KEntityHandle(), line(0, 0, 10, 0)} << 1.0 << 1;
    }
    void badInput()
    {
        QFETCH(KEntityList, input);
        QFETCH(double, tolerance);
        QFETCH(int, members);
        const KEntityList result = chainStraightEdges(input, 5.0, tolerance);
        QCOMPARE(membersOf(result).size(), members);
    }

    // The column sweep alone: a tolerance below zero still takes every line
    // (the strip would otherwise miss them all), each exactly once.
    void sweepNegativeTolerance()
    {
        const KEntityList lines{line(0, 0, 0, 10), line(3, 0, 3, 10), line(6, 10, 6, 0)};
        bool direction = false;
        const QList<KEntityList> chains = sweepLineColumns(lines, true, direction, 100.0, -5.0);
        int count = 0;
        for (const KEntityList &c : chains)
            count += c.size();
        QCOMPARE(count, 3);
        QCOMPARE(direction, true); // toggled once per column: three columns
    }
};

QTEST_MAIN(TestFlyCutChains)
#include "test_flycutchains.moc"

// Split zones: the grid from the counts and the table, the zone of a point
// with whole-millimetre boundaries, boundaries moved within their
// neighbours, grids grown and shrunk with their outputs kept or released,
// the stored form (lists that disagree with the counts are rebuilt), and the
// zone outputs following a head across the 5 x 2 grid on the simulated card,
// with delayed switch-offs cancelled when the head comes back.
#include "device/kiomanager.h"
#include "device/ksplitzoneview.h"
#include "motion/bufferlink.h"
#include "motion/kmotionmanager.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"
#include "testwait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Exercises the one shared KSplitZoneView through its grid, its stored form and the outputs it
// switches on the simulated card. Grids are loaded with decode() or resized with setRowColumn(),
// head positions go in through doSetOutputNumber(), and the result is read back from the card's
// output word. KIOManager is the second witness: an output mapped to a zone is no longer offered
// there. Since the view outlives each test, init() restores the 5 x 2 grid, and tests that change
// the platform height or the delay put them back themselves.
KSplitZoneView *view() { return KSplitZoneView::instance(); }

// Builds the JSON that decode() takes, with evenly spaced boundaries over -3000..0 for rows and
// -1500..0 for columns. An empty map leaves the zones without outputs, which the view shows as -1.
QJsonObject grid(int rows, int columns, const QList<QList<int>> &map)
{
    QJsonArray maps;
    for (const QList<int> &r : map) {
        QJsonArray row;
        for (int v : r)
            row.append(v);
        maps.append(row);
    }
    QJsonArray rv, cv;
    // One boundary more than there are rows: 5 rows give -3000, -2400, -1800, -1200, -600, 0.
    for (int i = 0; i <= rows; ++i)
        rv.append(-3000 + 3000.0 * i / rows);
    for (int i = 0; i <= columns; ++i)
        cv.append(-1500 + 1500.0 * i / columns);
    return {{"rowCount", rows}, {"columnCount", columns}, {"rowValues", rv}, {"columnValues", cv}, {"outputMaps", maps}};
}

// Zone (r, c) of the default table gets output r * 2 + c.
QList<QList<int>> numberedMap()
{
    QList<QList<int>> m;
    for (int r = 0; r < 5; ++r)
        m << QList<int>{r * 2, r * 2 + 1};
    return m;
}

// Columns run along x in steps of 750 and rows along y in steps of 600, so centre(4, 1) is (-375,
// -300). The sizes fit only the default 5 x 2 grid.
QPointF centre(int r, int c) { return {-1500 + 750 * (c + 0.5), -3000 + 600 * (r + 0.5)}; }

} // namespace

class TestSplitZones : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

    // Masks the ten lowest bits, which are outputs 0 to 9, the ones numberedMap() hands out.
    int outputs() { return m_sim.query("*GPOUT1").toInt() & 0x3ff; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_sim.isLoaded());
        m_sim.reset("i10=1000");
        m_sim.setClock(1);
        QVERIFY(startMotionManager());
        // With the delay off, a zone switch is complete when doSetOutputNumber() returns, so
        // outputs() can be compared without polling.
        KUserSetting::instance()->setIsDelaySplitZoneOutput(false);
    }
    void cleanupTestCase() { QCOMPARE(m_sim.unknownCommands(), QStringList()); }
    void init()
    {
        // Loading an empty map first drops the outputs mapped by the test before. setRowColumn()
        // comes last because it lays out the boundaries for the axis directions just set.
        view()->decode(grid(5, 2, {}));
        view()->setYAxisDirPos(true);
        view()->setXAxisDirPos(true);
        view()->setRowColumn(5, 2);
    }

    void defaults()
    {
        QCOMPARE(view()->rowValues(), (QList<qreal>{-3000, -2400, -1800, -1200, -600, 0}));
        QCOMPARE(view()->columnValues(), (QList<qreal>{-1500, -750, 0}));
        for (const QList<int> &r : view()->outputMap())
            QCOMPARE(r, (QList<int>{-1, -1}));
        // The direction decides on which side of zero the table lies; the boundaries are read
        // after setRowColumn() has laid them out again, even with unchanged counts.
        view()->setYAxisDirPos(false);
        view()->setRowColumn(5, 2);
        QCOMPARE(view()->rowValues(), (QList<qreal>{0, 600, 1200, 1800, 2400, 3000}));
    }

    // The boundary set at 333.33 counts as 333: a point at 333.0 still belongs to row 0, while
    // 333.2 is already in row 1 although it is below 333.33. The outer edges 0 and 1000 belong to
    // the table, and half a millimetre beyond them is outside.
    void zoneOfAPoint_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("row");
        QTest::newRow("on the cut boundary") << 333.0 << 0;
        QTest::newRow("past the cut boundary") << 333.2 << 1;
        QTest::newRow("bottom edge") << 0.0 << 0;
        QTest::newRow("top edge") << 1000.0 << 2;
        QTest::newRow("below") << -0.5 << -1;
        QTest::newRow("above") << 1000.5 << -1;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << -1;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1;
    }
    void zoneOfAPoint()
    {
        QFETCH(double, y);
        QFETCH(int, row);
        view()->setYAxisDirPos(false);
        view()->setPlatformHeight(1000);
        // Three rows must exist before the four boundaries are given. The x of -10 used below lies
        // in the single column, so only y decides the result.
        view()->setRowColumn(3, 1);
        view()->setRowValues({0, 333.33, 666.67, 1000});
        QCOMPARE(view()->zoneAt(-10, y).first, row);
        // The view is shared, and the later tests expect rows spread over 3000.
        view()->setPlatformHeight(3000);
    }

    void movingBoundaries()
    {
        // The first and last boundaries are the table's edges and do not move; an index outside
        // the list and a NaN are ignored too. After all four calls the grid is as before.
        view()->setRowValue(0, -2900);
        view()->setRowValue(5, -100);
        view()->setRowValue(-1, 1);
        view()->setRowValue(1, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(view()->rowValues(), (QList<qreal>{-3000, -2400, -1800, -1200, -600, 0}));
        view()->setRowValue(1, -100); // beyond its neighbour: 2 mm short of it
        QCOMPARE(view()->rowValues().at(1), -1802.0);
        // The same limit from the other side: -5000 lies beyond the edge at -1500, so the boundary
        // stops 2 mm inside it, at -1498.
        view()->setColumnValue(1, -5000);
        QCOMPARE(view()->columnValues().at(1), -1498.0);
        // The boundary now stands at -1802, 3 mm from the point, which is near enough to pick it
        // up.
        QCOMPARE(view()->queryRowPosition(QPointF(0, -1805)), 1);
        QCOMPARE(view()->queryRowPosition(QPointF(0, -3000)), -1); // outer boundary
        // The point is 8 mm from the boundary at -1498, so a tolerance of 5 misses it and 10 finds
        // it.
        QCOMPARE(view()->queryColumnPosition(QPointF(-1490, 0), 5), -1);
        QCOMPARE(view()->queryColumnPosition(QPointF(-1490, 0), 10), 1);
    }

    void gridsOutsideTheLimitsAreRefused_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("zero rows") << 0 << 2;
        QTest::newRow("negative") << 5 << -1;
        QTest::newRow("huge") << std::numeric_limits<int>::max() << 2;
    }
    void gridsOutsideTheLimitsAreRefused()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        // A refused size must leave the previous grid whole, counts and map alike, not half
        // resized.
        view()->setRowColumn(rows, columns);
        QCOMPARE(view()->rowCount(), 5);
        QCOMPARE(view()->columnCount(), 2);
        QCOMPARE(view()->outputMap().size(), 5);
    }

    void growingAndShrinkingKeepsMappings()
    {
        KIOManager *io = KIOManager::instance();
        view()->decode(grid(5, 2, numberedMap()));
        // hasOutput() tells whether an output is still free to choose, so it turns false once a
        // zone holds it.
        QVERIFY(!io->hasOutput(9));
        QCOMPARE(io->outputRegistName().at(9), QStringLiteral("分区域输出"));
        view()->setRowColumn(6, 3);
        const QList<QList<int>> grown = view()->outputMap();
        QCOMPARE(grown.size(), 6);
        // Old zones keep their outputs by row and column, not by position in a flat list; the
        // added column and row start at -1.
        for (int r = 0; r < 5; ++r)
            QCOMPARE(grown[r], (QList<int>{r * 2, r * 2 + 1, -1}));
        QCOMPARE(grown[5], (QList<int>{-1, -1, -1}));
        // Only zones (0, 0) and (1, 0) survive, with outputs 0 and 2. The outputs of the zones cut
        // away, such as 1 and 9, must become free again or nobody could assign them any more.
        view()->setRowColumn(2, 1);
        QCOMPARE(view()->outputMap(), (QList<QList<int>>{{0}, {2}}));
        QVERIFY(!io->hasOutput(0) && !io->hasOutput(2));
        for (int n : {1, 3, 4, 9})
            QVERIFY2(io->hasOutput(n), qPrintable(QString::number(n)));
    }

    void storedForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<qreal>>("rowValues");
        QTest::addColumn<int>("mapped"); // output of zone (0, 0)
        QTest::newRow("as stored")
            << QByteArray("{\"rowCount\":2,\"columnCount\":1,\"rowValues\":[-3000,-1000,0],\"columnValues\":[-1500,0],"
                          "\"outputMaps\":[[7],[8]]}")
            << 2 << 1 << QList<qreal>{-3000, -1000, 0} << 7;
        // Two rows need three boundaries. With only two stored, the range is divided evenly,
        // giving -3000, -1500, 0, while the counts and the map are still used.
        QTest::newRow("too few boundaries: rebuilt")
            << QByteArray("{\"rowCount\":2,\"columnCount\":1,\"rowValues\":[-3000,0],\"columnValues\":[-1500,0],"
                          "\"outputMaps\":[[7],[8]]}")
            << 2 << 1 << QList<qreal>{-3000, -1500, 0} << 7;
        QTest::newRow("descending boundaries: rebuilt")
            << QByteArray("{\"rowCount\":2,\"columnCount\":1,\"rowValues\":[0,-1000,-3000],\"columnValues\":[-1500,0],"
                          "\"outputMaps\":[[7],[8]]}")
            << 2 << 1 << QList<qreal>{-3000, -1500, 0} << 7;
        // Zone (0, 0) keeps 7; the 9 belongs to a second column that this grid does not have.
        QTest::newRow("map of another shape: what fits is kept")
            << QByteArray("{\"rowCount\":2,\"columnCount\":1,\"rowValues\":[-3000,-1000,0],\"columnValues\":[-1500,0],"
                          "\"outputMaps\":[[7,9]]}")
            << 2 << 1 << QList<qreal>{-3000, -1000, 0} << 7;
        // Without counts the stored boundaries are not used either, and the zones have no output.
        QTest::newRow("no counts: the default grid")
            << QByteArray("{\"rowValues\":[1,2]}") << 5 << 2 << QList<qreal>{-3000, -2400, -1800, -1200, -600, 0} << -1;
        QTest::newRow("text boundaries: rebuilt")
            << QByteArray("{\"rowCount\":1,\"columnCount\":1,\"rowValues\":[\"a\",0],\"columnValues\":[-1500,0],"
                          "\"outputMaps\":[[3]]}")
            << 1 << 1 << QList<qreal>{-3000, 0} << 3;
    }
    void storedForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QList<qreal>, rowValues);
        QFETCH(int, mapped);
        view()->decode(QJsonDocument::fromJson(stored).object());
        QCOMPARE(view()->rowCount(), rows);
        QCOMPARE(view()->columnCount(), columns);
        QCOMPARE(view()->rowValues(), rowValues);
        QCOMPARE(view()->columnValues().size(), columns + 1);
        QCOMPARE(view()->outputMap().size(), rows);
        for (const QList<int> &r : view()->outputMap())
            QCOMPARE(r.size(), columns);
        QCOMPARE(view()->outputMap()[0][0], mapped);
        // Loading a stored map has to claim its outputs just as assigning them by hand does.
        if (mapped >= 0)
            QVERIFY(!KIOManager::instance()->hasOutput(mapped));
        // What encode() writes must load back to the same grid, so repeated saving and loading
        // cannot drift, even after a rebuild.
        const QJsonObject again = view()->encode();
        view()->decode(again);
        QCOMPARE(view()->encode(), again);
    }

    // The head visits every zone of the 5 x 2 grid, then leaves the table.
    void outputsFollowTheHead()
    {
        view()->decode(grid(5, 2, numberedMap()));
        view()->closeAllOutputNumber();
        QVERIFY(waitFor([&] { return outputs() == 0; }, 2000));
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QPointF p = centre(r, c);
                QCOMPARE(view()->doSetOutputNumber(p.x(), p.y()), 1);
                // The whole word is compared, so this also proves that the zone just left is off:
                // in zone (2, 1) only bit 5 is set.
                QCOMPARE(outputs(), 1 << (r * 2 + c));
                // moving within the zone switches nothing
                m_sim.clearLog();
                // The step of 10 stays well inside a 750 x 600 zone. An empty command log shows
                // that the card is not written again for every head position.
                QCOMPARE(view()->doSetOutputNumber(p.x() + 10, p.y() - 10), 1);
                QVERIFY(m_sim.commandLog().isEmpty());
            }
        }
        // Both axes end at 0, so this point is off the table: the last zone goes off and no zone
        // is active.
        QCOMPARE(view()->doSetOutputNumber(100, 100), -1);
        QCOMPARE(outputs(), 0);
        QCOMPARE(view()->activeOutput(), -1);
        const QPointF back = centre(4, 1);
        view()->doSetOutputNumber(back.x(), back.y());
        QCOMPARE(outputs(), 1 << 9);
        view()->closeAllOutputNumber();
        QCOMPARE(outputs(), 0);
        // Same zone as before the close. If the view still took it for active, it would treat this
        // as a move within the zone and leave the output off.
        view()->doSetOutputNumber(back.x(), back.y()); // on again after the close
        QCOMPARE(outputs(), 1 << 9);
        view()->closeAllOutputNumber();
    }

    // With a delay the zone left goes off later; coming back before that
    // keeps it on, and the zone the head is in is never switched off.
    void delayedSwitchOffIsCancelledOnReturn()
    {
        KUserSetting::instance()->setIsDelaySplitZoneOutput(true);
        KUserSetting::instance()->setDelaySplitZoneOutputTimeMs(300);
        view()->decode(grid(5, 2, numberedMap()));
        const QPointF a = centre(0, 0), b = centre(0, 1);
        view()->doSetOutputNumber(a.x(), a.y());
        QCOMPARE(outputs(), 1 << 0);
        QElapsedTimer t;
        t.start();
        view()->doSetOutputNumber(b.x(), b.y());
        QCOMPARE(outputs(), (1 << 0) | (1 << 1)); // B at once, A still on
        QVERIFY(waitFor([&] { return outputs() == (1 << 1); }, 3000));
        // The limit is below the 300 ms delay to allow for timer tolerance, yet still shows that A
        // did not go off at once.
        QVERIFY(t.elapsed() >= 250);
        // A -> B -> A within the delay: A stays on, B goes off
        view()->doSetOutputNumber(a.x(), a.y());
        // The head starts in B. Going to A schedules B off, returning to B cancels that and
        // schedules A, and the last move cancels A and schedules B again.
        view()->doSetOutputNumber(b.x(), b.y());
        view()->doSetOutputNumber(a.x(), a.y());
        QVERIFY(waitFor([&] { return outputs() == (1 << 0); }, 3000));
        // Twice the delay, so a switch-off of A that had not been cancelled would have fired by
        // now.
        QTest::qWait(600);
        QCOMPARE(outputs(), 1 << 0);
        view()->closeAllOutputNumber();
        QVERIFY(waitFor([&] { return outputs() == 0; }, 3000));
        KUserSetting::instance()->setIsDelaySplitZoneOutput(false);
    }

    void setOutputByViewPoint()
    {
        // The view size sets the scale between table and screen, so it is needed before a point is
        // converted.
        view()->setWidth(400);
        view()->setHeight(800);
        const QPointF inside = view()->worldToScreen(centre(2, 1));
        // The point is in view coordinates; the result is 1 when a zone took the output and -1
        // when none did. A refused output stays free, as 13 shows below.
        QCOMPARE(view()->setOutput(inside.x(), inside.y(), 12), 1);
        QCOMPARE(view()->outputMap()[2][1], 12);
        QVERIFY(!KIOManager::instance()->hasOutput(12));
        QCOMPARE(view()->setOutput(1, 1, 13), -1); // the margin, outside the table
        QCOMPARE(view()->setOutput(qQNaN(), 5, 13), -1);
        QVERIFY(KIOManager::instance()->hasOutput(13));
        // Converting to the screen and back must return the same x within rounding.
        const QPointF w = view()->screenToWorld(inside);
        QVERIFY(std::abs(w.x() - centre(2, 1).x()) < 1e-6);
    }

    // The shutdown switches every zone output off at once, a delayed one
    // and the one under the head; a head position after it switches nothing.
    // Runs last: the view stays shut down.
    void shutdownSwitchesTheZonesOff()
    {
        KUserSetting::instance()->setIsDelaySplitZoneOutput(true);
        // A minute is far longer than the test, so A can only go off through deInit(), which must
        // not wait for the delay either.
        KUserSetting::instance()->setDelaySplitZoneOutputTimeMs(60000);
        view()->decode(grid(5, 2, numberedMap()));
        const QPointF a = centre(1, 0), b = centre(3, 1);
        view()->doSetOutputNumber(a.x(), a.y());
        view()->doSetOutputNumber(b.x(), b.y()); // A waits a minute to go off
        QCOMPARE(outputs(), (1 << 2) | (1 << 7));
        QElapsedTimer t;
        t.start();
        view()->deInit();
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(outputs(), 0);
        QCOMPARE(view()->activeOutput(), -1);
        // The point lies in zone (1, 0), so -1 here comes from the shutdown and not from the
        // position.
        QCOMPARE(view()->doSetOutputNumber(a.x(), a.y()), -1);
        // Gives a late switching action time to show up before the outputs are read again.
        QTest::qWait(100);
        QCOMPARE(outputs(), 0);
        view()->deInit(); // twice: nothing more
        QCOMPARE(outputs(), 0);
        KUserSetting::instance()->setIsDelaySplitZoneOutput(false);
    }
};

QTEST_MAIN(TestSplitZones)
#include "test_splitzones.moc"

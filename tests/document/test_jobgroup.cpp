// Group records of the job file: plain and fly-cut pattern groups read back
// with their members, parts that yield nothing are left out, and nesting
// deeper than the limit is refused instead of recursed into without end.

#include "document/kjobentityrecord.h"
#include "entity/kentities.h"

#include <QJsonArray>
#include <QtTest>
#include <QtMath>

namespace {

// The cast checks nothing, so pass only a handle that holds a group. The pointer is borrowed: the
// handle keeps ownership and must outlive it.
const KEntityGroup *asGroup(const KEntityHandle &e) { return static_cast<const KEntityGroup *>(e.data()); }

} // namespace

class TestJobGroup : public QObject
{
    Q_OBJECT

private slots:
    void plainAndPatternGroups_data()
    {
        QTest::addColumn<bool>("pattern");
        QTest::newRow("plain group") << false;
        QTest::newRow("fly-cut pattern group") << true;
    }

    void plainAndPatternGroups()
    {
        QFETCH(bool, pattern);
        // A group inside the group makes the reader recurse, so the child count and the GROUP type
        // of child 1 prove that both levels came back.
        const KEntityHandle inner = makeEntity<KEntityGroup>(
            KEntityList{makeEntity<KEntityCircle>(5, 5, 2, 0, false)}, KEntityList());
        const KEntityHandle g = makeEntity<KEntityGroup>(
            KEntityList{makeEntity<KEntityLine>(0, 0, 10, 0), inner}, KEntityList());
        if (pattern) {
            g->setState(KEntity::FlyCutPatternState, true);
            // Only the pattern row has originals, one point, which is why the count expected below
            // is 1 or 0. They are kept apart from the two children.
            static_cast<KEntityGroup *>(g.data())->setOriginalEntities({makeEntity<KEntityPoint>(1, 2)});
        }
        g->setLayer(6, false);
        const QJsonObject record = entityToJson(g);
        const KEntityHandle back = entityFromJson(record);
        QVERIFY(back);
        QCOMPARE(back->type(), GROUP);
        QCOMPARE(back->layer(), 6);
        QCOMPARE(asGroup(back)->children().size(), 2);
        QCOMPARE(asGroup(back)->children().at(1)->type(), GROUP);
        QCOMPARE(asGroup(back)->originals().size(), pattern ? 1 : 0);
        QCOMPARE(asGroup(back)->children().at(0)->params(), QList<double>({0, 0, 10, 0}));
        // a second round gives the same record
        QCOMPARE(entityToJson(entityFromJson(entityToJson(back))), entityToJson(back));
    }

    void flyCutGroupReadBackCuts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("circle run") << 1;
        QTest::newRow("quick circles") << 4;
    }

    void flyCutGroupReadBackCuts()
    {
        QFETCH(int, kind);
        const KEntityHandle g = makeEntity<KEntityGroup>(
            KEntityList{makeEntity<KEntityCircle>(0, 0, 5, 0, false), makeEntity<KEntityCircle>(20, 0, 5, 0, false)},
            KEntityList());
        g->setState(KEntity::FlyCutGroupState, true);
        // The kind is a bit field inside the state word. The old bits are cleared before the new
        // ones go in; otherwise a former kind 1 combined with 4 would read as 5.
        g->state = (g->state & ~quint32(KEntity::FlyCutKindMask)) | (quint32(kind) << KEntity::FlyCutKindShift);
        const KEntityHandle back = entityFromJson(entityToJson(g));
        QVERIFY(back);
        QCOMPARE(back->flyCutKind(), kind);
        const KCutPath path = back->cutPath();
        QVERIFY2(!path.isEmpty(), "a fly-cut group read from a job file cuts its members");
        // Equal edge counts cover the Link edges too, which the length sum below skips.
        QCOMPARE(path.size(), g->cutPath().size());
        double laserOn = 0.0;
        for (const KEdge &e : path)
            if (!e.hasFlag(KEdge::Link))
                laserOn += e.length();
        // Two circles of radius 5 give 2 * 2 * pi * 5, about 62.83. The tolerance absorbs rounding
        // in the summed edge lengths.
        QVERIFY(qAbs(laserOn - 2 * 2 * M_PI * 5) < 1e-6);
    }

    void partsThatYieldNothingAreLeftOut()
    {
        QJsonObject bad{{"t", 99}};
        QJsonObject good = entityToJson(makeEntity<KEntityLine>(0, 0, 1, 1));
        // Of the three parts, type 99 and the bare number 5 give no entity, so just the line is
        // left and the size is 1.
        const KEntityHandle back = entityFromJson(QJsonObject{{"t", 7}, {"d", QJsonArray{bad, good, 5}}});
        QVERIFY(back);
        QCOMPARE(asGroup(back)->children().size(), 1);
    }

    void nestingIsBounded()
    {
        QJsonObject record = entityToJson(makeEntity<KEntityLine>(0, 0, 1, 1));
        // Each pass wraps the record once more, so the line ends up inside 500 groups.
        for (int i = 0; i < 500; ++i)
            record = QJsonObject{{"t", 7}, {"d", QJsonArray{record}}};
        const KEntityHandle back = entityFromJson(record);
        QVERIFY(back);
        // the levels past the limit are left out, the rest reads
        int depth = 0;
        KEntityHandle e = back;
        // The walk ends at an empty group or at a child that is no group. Had everything been
        // read, it would take 500 steps to reach the line, so a smaller depth proves the cut.
        while (e && e->type() == GROUP && !asGroup(e)->children().isEmpty()) {
            e = asGroup(e)->children().first();
            ++depth;
        }
        QVERIFY(depth < 500);
        // The lower bound catches a reader that gives up too early, well before the allowed depth.
        QVERIFY(depth >= KEntityGroup::maxDepth - 1);
    }
};

QTEST_MAIN(TestJobGroup)
#include "test_jobgroup.moc"

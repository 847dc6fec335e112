// The mark list: rows per vision group from the drawing's marks, measured
// points kept in the mark entities, refreshes that keep or reset them, the
// marks of one group and stored measurements.
#include "kdocument.h"
#include "kentities.h"
#include "kmarkmodel.h"
#include "kusersetting.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// A mark: a circle of radius 1 at (x, y) on layer 1 in a vision group.
KEntityHandle mark(double x, double y, int group)
{
    KEntityHandle e = makeEntity<KEntityCircle>(x, y, 1.0, 0.0, false);
    e->setLayer(1, false);
    e->setState(KEntity::MarkerState, true);
    e->state = (e->state & ~quint32(KEntity::VisionGroupMask)) | (quint32(group) << KEntity::VisionGroupShift);
    return e;
}

struct Row
{
    bool isGroup;
    int order;
    double x, y;
};

QList<Row> shown(const KMarkModel &m)
{
    QList<Row> rows;
    for (int i = 0; i < m.rowCount(); ++i) {
        const QModelIndex ix = m.index(i);
        rows.append({m.data(ix, KMarkModel::IsGroupRole).toBool(), m.data(ix, KMarkModel::OrderRole).toInt(),
                     m.data(ix, KMarkModel::XPosRole).toDouble(), m.data(ix, KMarkModel::YPosRole).toDouble()});
    }
    return rows;
}

QPointF storedReal(const KEntityHandle &e)
{
    return e->userExtension().value(QStringLiteral("visionRealPt")).toPointF();
}

} // namespace

class TestMarkModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KUserSetting::instance()->setMaxVisionGroup(10); }

    void roles()
    {
        KMarkModel m;
        const QHash<int, QByteArray> names = m.roleNames();
        QCOMPARE(names.value(257), QByteArray("xPos"));
        QCOMPARE(names.value(258), QByteArray("yPos"));
        QCOMPARE(names.value(259), QByteArray("order"));
        QCOMPARE(names.value(260), QByteArray("isGroup"));
        QCOMPARE(names.value(261), QByteArray("realX"));
        QCOMPARE(names.value(262), QByteArray("realY"));
        QCOMPARE(m.currentIndex(), -1);
        QVERIFY(!m.isEnable());
        // Outside the rows and other roles: no value.
        QVERIFY(!m.data(m.index(0), 257).isValid());
        QVERIFY(!m.data(m.index(-1), 257).isValid());
    }

    // Group 0 has no header; later groups get one carrying their number;
    // marks count from 1 within their group; entities that are no marks, on
    // layer 0 or in a group beyond the configured count are not listed.
    void rowsByGroup()
    {
        KDocument doc;
        doc.addEntity(mark(10, 10, 2), false);
        doc.addEntity(mark(20, 0, 0), false);
        doc.addEntity(mark(30, 5, 2), false);
        doc.addEntity(mark(40, 5, 0), false);
        KEntityHandle plain = mark(50, 50, 0);
        plain->setState(KEntity::MarkerState, false);
        doc.addEntity(plain, false);
        KEntityHandle layer0 = mark(60, 60, 0);
        layer0->setLayer(0, false);
        doc.addEntity(layer0, false);
        doc.addEntity(mark(70, 70, 12), false);
        KMarkModel m;
        QSignalSpy reset(&m, &KMarkModel::modelReset);
        m.resetData(&doc, false);
        QCOMPARE(reset.count(), 1);
        const QList<Row> rows = shown(m);
        QCOMPARE(rows.size(), 5);
        QList<Row> group0, group2;
        int header = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).isGroup) {
                QCOMPARE(header, -1);
                header = i;
                QCOMPARE(rows.at(i).order, 2);
            } else {
                (header < 0 ? group0 : group2) << rows.at(i);
            }
        }
        QCOMPARE(header, 2);
        QCOMPARE(group0.size(), 2);
        QCOMPARE(group2.size(), 2);
        QCOMPARE(group0.at(0).order, 1);
        QCOMPARE(group0.at(1).order, 2);
        QCOMPARE(group2.at(0).order, 1);
        QCOMPARE(group2.at(1).order, 2);
        for (const Row &r : group0)
            QVERIFY(r.x == 20 || r.x == 40);
        // groupMarks: copies of one group's mark rows, selected ones when asked.
        const QList<MarkModelNode> marks2 = m.groupMarks(2, false);
        QCOMPARE(marks2.size(), 2);
        for (const MarkModelNode &n : marks2)
            QCOMPARE(n.group, 2);
        marks2.at(1).entity->setState(KEntity::SelectedState, true);
        const QList<MarkModelNode> selected = m.groupMarks(2, true);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().entity, marks2.at(1).entity);
        QVERIFY(m.groupMarks(7, false).isEmpty());
        QVERIFY(m.groupMarks(-1, false).isEmpty());
    }

    // A refresh without the first-load flag keeps measured points while the
    // marks stay as they are, and starts again from the expected points once
    // a mark moved; the first load after opening a job takes the stored ones.
    void measuredPoints()
    {
        KDocument doc;
        KEntityHandle a = mark(10, 10, 0), b = mark(30, 10, 0);
        doc.addEntity(a, false);
        doc.addEntity(b, false);
        KMarkModel m;
        m.resetData(&doc, false);
        QCOMPARE(storedReal(a), QPointF(10, 10));
        QSignalSpy changed(&m, &KMarkModel::dataChanged);
        m.setRealPoint(0, 2, QPointF(30.5, 9.5));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.data(m.index(1), KMarkModel::RealXRole).toDouble(), 30.5);
        QCOMPARE(storedReal(b), QPointF(30.5, 9.5));
        // Bad measurements and marks that do not exist change nothing.
        const double nan = std::nan("");
        for (const QPointF &p : {QPointF(nan, 1), QPointF(1, std::numeric_limits<double>::infinity())})
            m.setRealPoint(0, 1, p);
        m.setRealPoint(0, 3, QPointF(1, 1));
        m.setRealPoint(5, 1, QPointF(1, 1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedReal(a), QPointF(10, 10));
        // Unchanged drawing: nothing is reset, the measurement stays.
        QSignalSpy reset(&m, &KMarkModel::modelReset);
        m.resetData(&doc, false);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(m.data(m.index(1), KMarkModel::RealXRole).toDouble(), 30.5);
        // A job file opened: the stored points are the measured ones.
        KMarkModel opened;
        opened.resetData(&doc, true);
        QCOMPARE(opened.data(opened.index(1), KMarkModel::RealXRole).toDouble(), 30.5);
        QCOMPARE(opened.data(opened.index(1), KMarkModel::RealYRole).toDouble(), 9.5);
        // A mark moved: every measured point starts again from its expected one.
        doc.removeEntity(a, false);
        doc.addEntity(a->translated(1, 0), false);
        m.resetData(&doc, false);
        QCOMPARE(reset.count(), 1);
        for (const MarkModelNode &n : m.rows())
            QCOMPARE(QPointF(n.realX, n.realY), QPointF(n.xPos, n.yPos));
        QCOMPARE(storedReal(b), QPointF(30, 10));
        // No marks left: no rows; asked again, nothing is emitted.
        doc.clear(false);
        m.resetData(&doc, false);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(reset.count(), 2);
        m.resetData(&doc, false);
        QCOMPARE(reset.count(), 2);
        m.resetData(nullptr, false);
        QCOMPARE(reset.count(), 2);
    }

    // The same positions with other entities: the measured points carry over.
    void sameMarksOtherEntities()
    {
        KMarkModel m;
        QList<QList<MarkModelNode>> groups {{}};
        MarkModelNode n;
        n.xPos = 5;
        n.yPos = 6;
        n.entity = mark(5, 6, 0);
        groups[0] << n;
        m.updateFromGroups(groups, false);
        m.setRealPoint(0, 1, QPointF(5.25, 6.25));
        groups[0][0].entity = mark(5, 6, 0);
        m.updateFromGroups(groups, false);
        QCOMPARE(m.rows().first().entity, groups[0][0].entity);
        QCOMPARE(m.rows().first().realX, 5.25);
        QCOMPARE(storedReal(groups[0][0].entity), QPointF(5.25, 6.25));
    }

    // A measurement from another thread reaches the views on the model's thread.
    void measuredOnAnotherThread()
    {
        KDocument doc;
        doc.addEntity(mark(10, 10, 0), false);
        KMarkModel m;
        m.resetData(&doc, false);
        QSignalSpy changed(&m, &KMarkModel::dataChanged);
        std::unique_ptr<QThread> t(QThread::create([&m] { m.setRealPoint(0, 1, QPointF(11, 12)); }));
        t->start();
        QVERIFY(t->wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 20000);
        QCOMPARE(m.rows().first().realY, 12.0);
    }
};

QTEST_MAIN(TestMarkModel)
#include "test_markmodel.moc"

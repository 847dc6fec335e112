// A nesting result cut on the simulated card: parts (one with a hole) nested
// on a sheet by the worker, the first result copied and pasted into the
// drawing as the operator does, then cut as a Cut job. The laser traces one
// path per part contour (the sheet outline lies on layer 0 and is not cut),
// every pasted part ends marked cut, the card knew every command, and laser
// and gas are off at the end.

#include "action/kactiondispatch.h"
#include "nest/knestmanager.h"
#include "nest/knestmodel.h"
#include "nest/knestprocess.h"
#include "mccsimclient.h"
#include "cutjobfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace cutjob;

class TestNestCut : public QObject
{
    Q_OBJECT

    MccSimClient m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(startMachine(m_sim, 20));
        setLineSpeed(100);
    }

    void nestedSheetIsCut()
    {
        KNestModel *parts = KNestModel::instance(KNestModel::Componment);
        KNestModel *boards = KNestModel::instance(KNestModel::Board);
        KNestModel *results = KNestModel::instance(KNestModel::Result);
        QCOMPARE(KNestModel::addNestElements({square(0, 0, 30), circle(15, 15, 6)}, 3, parts), 1);
        QCOMPARE(KNestModel::addNestElements({square(100, 0, 20)}, 2, parts), 1);
        QCOMPARE(KNestModel::addNestElements({square(0, 0, 150)}, 1, boards), 1);
        KNestManager *m = KNestManager::instance();
        m->setPartSpacing(4);
        m->setSheetSpacing(5);
        m->setSheetSelectType(0);
        m->setPartSelectType(0);

        KNestProcess *p = KNestProcess::instance();
        QSignalSpy done(p, &KNestProcess::jobFinished);
        p->startCompute();
        QElapsedTimer t;
        t.start();
        while (done.isEmpty() && t.elapsed() < 120000)
            QTest::qWait(5);
        QVERIFY(!done.isEmpty());
        QCOMPARE(results->rowCount(), 1);
        const NestEelement row = results->elements().first();
        QCOMPARE(row.allCount, 5);

        clearDocument();
        QVERIFY(m->copyNestResult(0));
        KActionDispatch::instance()->pasteEntitys(QPointF(20, 20));
        const KEntityList drawn = document()->entities();
        // The sheet, five parts and three holes.
        QCOMPARE(drawn.size(), 1 + 5 + 3);
        int cutContours = 0;
        for (const KEntityHandle &e : drawn)
            if (e->layer() != 0)
                ++cutContours;
        QCOMPARE(cutContours, 8);

        m_sim.clearTraces();
        m_sim.clearLog();
        QCOMPARE(runCutJob(), QString());
        QCOMPARE(int(m_sim.laserTrace(1, 1).size()), cutContours);
        for (const KEntityHandle &e : document()->entities())
            if (e->layer() != 0)
                QVERIFY(e->testState(KEntity::CutDoneState));
        QCOMPARE(m_sim.unknownCommands(), QStringList());
        checkSafeEnd(m_sim);
    }
};

QTEST_GUILESS_MAIN(TestNestCut)
#include "test_nestcut.moc"

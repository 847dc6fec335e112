// The first use of the hook manager from a thread other than the GUI thread
// (the polling thread posting the input hook at start-up): the manager and
// its nodes are models of the user interface and live in the GUI thread.

#include <QtTest>

#include <QThread>

#include "kplcmanager.h"

class TestPlcFirstUse : public QObject
{
    Q_OBJECT

private slots:
    void firstUseFromAnotherThread()
    {
        QThread *t = QThread::create([] { KPLCManager::instance()->postProcess(QStringLiteral("GPIO输入变化")); });
        t->start();
        QVERIFY(t->wait(30000));
        delete t;
        KPLCManager *m = KPLCManager::instance();
        QCOMPARE(m->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(m->rowCount(), 119);
        for (const CustomProcessPtr &p : m->processList())
            QCOMPARE(p->thread(), QCoreApplication::instance()->thread());
        QVERIFY(m->waitPosted(30000));
    }
};

QTEST_MAIN(TestPlcFirstUse)
#include "test_plcfirstuse.moc"

// The long-command guard: what starts while a long command lets events run is
// refused or held until the command has ended; everything else goes through.

#include "settings/klongcommand.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestLongCommand : public QObject
{
    Q_OBJECT

private slots:
    void refusedOnlyFromInsideTheEventProcessing()
    {
        QStringList told;
        KLongCommand::setReporter([&told](const QString &reason) { told << reason; });
        QVERIFY(!KLongCommand::refused("save"));
        QList<bool> inside;
        {
            KLongCommand::Scope scope;
            QVERIFY(KLongCommand::isRunning());
            // The command's own calls are not refused.
            QVERIFY(!KLongCommand::refused("save"));
            QTimer::singleShot(0, this, [&inside] {
                inside << KLongCommand::isBusy() << KLongCommand::refused("save");
            });
            KLongCommand::processEvents();
            QVERIFY(!KLongCommand::isBusy());
        }
        QVERIFY(!KLongCommand::isRunning());
        QCOMPARE(inside, (QList<bool>{true, true}));
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.first().isEmpty());
        KLongCommand::setReporter({});
    }

    // Held work runs once the outermost command has ended, in the order it
    // was held, from the event loop; work whose context is gone is dropped.
    void heldWorkRunsAfterTheCommand()
    {
        QStringList ran;
        KLongCommand::whenFree(this, [&ran] { ran << "free"; });
        QCOMPARE(ran, QStringList{"free"});
        ran.clear();
        auto gone = std::make_unique<QObject>();
        KLongCommand::begin();
        KLongCommand::begin(); // nested: one command
        QTimer::singleShot(0, this, [&] {
            KLongCommand::whenFree(this, [&ran] { ran << "a"; });
            KLongCommand::whenFree(gone.get(), [&ran] { ran << "dropped"; });
            KLongCommand::whenFree(nullptr, [&ran] { ran << "b"; });
            KLongCommand::whenFree(this, {}); // nothing to run
        });
        KLongCommand::processEvents();
        QCOMPARE(KLongCommand::heldCount(), 3);
        gone.reset();
        KLongCommand::end();
        QCoreApplication::processEvents();
        QVERIFY(ran.isEmpty());
        KLongCommand::end();
        KLongCommand::end(); // an unmatched end changes nothing
        QVERIFY(ran.isEmpty()); // not inside end(): once the caller is back in the event loop
        QTRY_COMPARE(ran, (QStringList{"a", "b"}));
        QCOMPARE(KLongCommand::heldCount(), 0);
    }

    // Other events go through while the command lets them run: a queued call
    // (a stop request, say) is served at the next step, not held back.
    void otherEventsAreNotHeld()
    {
        int served = 0;
        KLongCommand::Scope scope;
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(this, [&served] { ++served; }, Qt::QueuedConnection);
        KLongCommand::processEvents();
        QCOMPARE(served, 3);
    }

    // Work handed in from another thread runs on the GUI thread, after the
    // command when one runs.
    void workFromAnotherThread()
    {
        QThread *ranOn = nullptr;
        bool ranWhileRunning = true;
        {
            KLongCommand::Scope scope;
            std::unique_ptr<QThread> worker(QThread::create([&] {
                KLongCommand::whenFree(this, [&] {
                    ranOn = QThread::currentThread();
                    ranWhileRunning = KLongCommand::isRunning();
                });
            }));
            worker->start();
            QVERIFY(worker->wait(5000));
            KLongCommand::processEvents();
            QCOMPARE(ranOn, nullptr);
        }
        QTRY_COMPARE(ranOn, QThread::currentThread());
        QVERIFY(!ranWhileRunning);
    }
};

QTEST_GUILESS_MAIN(TestLongCommand)
#include "test_longcommand.moc"

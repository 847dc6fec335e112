// Shutdown while the polling thread is still bringing the drives up: the
// start-up gives up, so no drive is enabled again after the exit sequence has
// switched it off.
#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "mccsimclient.h"

#include <QTest>

class TestMotionStartup : public QObject
{
    Q_OBJECT

private slots:
    void shutdownDuringStartup()
    {
        MccSimClient sim;
        QVERIFY2(sim.isLoaded(), qPrintable(sim.errorString()));
        sim.reset();
        KMessageService::setScripted({});
        KMotionManager *m = KMotionManager::instance();
        m->init();
        // the activations are out; the drives are settling
        QTRY_VERIFY(sim.commandLog().contains(QStringLiteral("#12ja")));
        m->shutdown();
        QVERIFY(m->isFinished());

        const QStringList log = sim.commandLog();
        const int firstKill = log.indexOf(QStringLiteral("#1k"));
        QVERIFY(firstKill > 0);
        for (const QString &c : log)
            QVERIFY2(!c.endsWith(QLatin1String("j/")), qPrintable(c));
        // every motor was switched off, nothing followed the exit sequence
        // (the card answered the first poll, so its flashing outputs are
        // switched off too)
        for (int i = 1; i <= 12; ++i)
            QVERIFY(log.indexOf(QStringLiteral("#%1k").arg(i)) >= firstKill);
        QVERIFY(log.indexOf(QStringLiteral("M40 = 0C")) > log.indexOf(QStringLiteral("#12k")));
        // The stop came before the drives settled, so the start-up had not
        // sent its output resets yet: shutdown sends them once, before the
        // exit sequence.
        for (const char *reset : {"i1=0", "*GPOUT1=0", "*L32EXOUT1=0"}) {
            QCOMPARE(log.count(QString::fromLatin1(reset)), 1);
            QVERIFY2(log.indexOf(QString::fromLatin1(reset)) < firstKill, reset);
        }
        QCOMPARE(log.last(), QStringLiteral("M36 = 0C"));
        QCOMPARE(sim.unknownCommands(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMotionStartup)
#include "test_motionstartup.moc"

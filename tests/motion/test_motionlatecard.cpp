// A card that does not answer the start-up's first status queries: the output
// resets are held back, not dropped, and go out as soon as a poll sees the
// card; a card that never answers gets none, and shutting down still works.
#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "mccsimclient.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QStringList kResets = {"i1=0", "close buffer", "*GPOUT1=0", "*L32EXOUT1=0"};

} // namespace

class TestMotionLateCard : public QObject
{
    Q_OBJECT

private:
    MccSimClient m_sim;

    QStringList nonPolls()
    {
        static const QRegularExpression poll(QStringLiteral("^#\\d+MI$"));
        QStringList out;
        for (const QString &c : m_sim.commandLog())
            if (!poll.match(c).hasMatch())
                out << c;
        return out;
    }
    void scriptPolls(const QByteArray &answer)
    {
        for (int i = 1; i <= 12; ++i) {
            const QByteArray cmd = "#" + QByteArray::number(i) + "MI";
            if (answer.isNull())
                m_sim.removeScript(cmd);
            else
                m_sim.scriptAnswer(cmd, answer);
        }
    }

private slots:
    void resetsWaitForTheCard()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        m_sim.reset();
        KMessageService::setScripted({});
        scriptPolls("ERR"); // the card does not report its motors yet
        KMotionManager *m = KMotionManager::instance();
        m->init();
        QVERIFY(m->waitForFirstPoll(5000));
        QVERIFY(!m->connectState());
        // the drives are brought up (axis commands pass), the resets wait
        QTRY_VERIFY_WITH_TIMEOUT(nonPolls().contains(QStringLiteral("#3j/")), 10000);
        QTest::qWait(200);
        for (const QString &r : kResets)
            QVERIFY2(!nonPolls().contains(r), qPrintable(r));

        scriptPolls(QByteArray()); // now it answers
        QTRY_VERIFY_WITH_TIMEOUT(m->connectState(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(nonPolls().contains(QStringLiteral("*L32EXOUT1=0")), 5000);
        const QStringList sent = nonPolls();
        const int first = sent.indexOf(kResets.first());
        QVERIFY(first > sent.indexOf(QStringLiteral("#3j/")));
        QCOMPARE(sent.mid(first, kResets.size()), kResets);

        // once only, also when the card goes away and comes back
        scriptPolls("");
        QTRY_VERIFY_WITH_TIMEOUT(!m->connectState(), 5000);
        scriptPolls(QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(m->connectState(), 5000);
        QTest::qWait(100);
        QCOMPARE(nonPolls().count(QStringLiteral("i1=0")), 1);
        QCOMPARE(m_sim.unknownCommands(), QStringList());

        m->shutdown();
        QVERIFY(m->isFinished());
        // The exit sequence ends the commands. A status round that was under
        // way when the stop came is finished first, so its queries may land
        // after the exit sequence's last command; nothing else may.
        QCOMPARE(nonPolls().last(), QStringLiteral("M36 = 0C"));
        const QStringList log = m_sim.commandLog();
        const QStringList tail = log.mid(log.lastIndexOf(QStringLiteral("M36 = 0C")) + 1);
        QVERIFY2(tail.size() <= 12, qPrintable(tail.join(' '))); // at most one round
    }
};

QTEST_GUILESS_MAIN(TestMotionLateCard)
#include "test_motionlatecard.moc"

// The simulated height controller switched on for a whole program run by
// MOTCARD_SIM_HEIGHT. The card reads its environment once, so each case runs
// in a child process of this program.
#include "mccsimclient.h"

#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

// Only the presence of this variable is tested; it is what turns a start of this program into the
// child.
const char kChild[] = "HCSIM_ENVIRONMENT_CHILD";

// What the child finds: card 2's open result and the answers to a status
// query on cards 2 and 1.
int childMain()
{
    MccSimClient sim;
    if (!sim.isLoaded())
        return 2;
    QByteArray on2, on1;
    const int open2 = sim.open(2);
    // Card 2 is asked only when it opened. Otherwise on2 stays empty and the line reads "card2="
    // with nothing after it.
    if (open2 == 0)
        sim.getResponse(2, "^PRT_5;", &on2, 4096);
    sim.open(1);
    sim.getResponse(1, "^PRT_5;", &on1, 4096);
    // Only the first characters are printed, enough to tell "1;1" from "ERR" without tying the
    // test to the changing rest of the status.
    std::printf("open2=%d card2=%s card1=%s attached=%g\n", open2, on2.left(2).constData(),
                on1.left(3).constData(), sim.hcValue("attached"));
    return 0;
}

} // namespace

class TestHeightEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void environment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("found");
        // The null QByteArray stands for no variable at all, which environment() tells apart with
        // isNull().
        QTest::newRow("unset") << QByteArray() << "open2=-1 card2= card1=ERR attached=0";
        QTest::newRow("stand-alone") << QByteArray("card2") << "open2=0 card2=1; card1=ERR attached=0";
        QTest::newRow("behind card 1") << QByteArray("card1") << "open2=-1 card2= card1=1;1 attached=1";
        QTest::newRow("behind card 1, motor 7") << QByteArray("card1:7") << "open2=-1 card2= card1=1;1 attached=1";
        // A motor number out of range does not keep the controller from being attached: the result
        // is that of plain "card1".
        QTest::newRow("bad motor") << QByteArray("card1:99") << "open2=-1 card2= card1=1;1 attached=1";
        QTest::newRow("unknown value") << QByteArray("card3") << "open2=-1 card2= card1=ERR attached=0";
    }

    void environment()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, found);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChild), QStringLiteral("1"));
        // Removing the variable matters because the child inherits this process's environment,
        // where it may be set.
        if (value.isNull())
            env.remove(QStringLiteral("MOTCARD_SIM_HEIGHT"));
        else
            env.insert(QStringLiteral("MOTCARD_SIM_HEIGHT"), QString::fromLatin1(value));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), found);
        // An unknown value leaves the controller off, as in the unset row, so the message on
        // stderr is the only difference.
        if (value == "card3")
            QVERIFY(child.readAllStandardError().contains("MOTCARD_SIM_HEIGHT"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // This must come before qExec, or each child would run the tests and start children of its
    // own.
    if (qEnvironmentVariableIsSet(kChild))
        return childMain();
    TestHeightEnvironment test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_heightenvironment.moc"

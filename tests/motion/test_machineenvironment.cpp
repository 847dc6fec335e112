// The machine the simulated card is when the library starts: its own machine
// (X, gantry Y and Z with origin and limit switches on the positive side,
// drives on) without any environment, changed entry by entry by
// MOTCARD_SIM_MACHINE, or a bare card when the description begins with
// "bare=1". The card reads its environment once, so each case runs in a child
// process of this program.
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

const char kChild[] = "MACHINE_ENVIRONMENT_CHILD";

int statusWord(MccSimClient &sim, int motor)
{
    return sim.query("#" + QByteArray::number(motor) + "MI").section(' ', 0, 0).mid(5).toInt();
}

// Sends command and waits until the motor stands; its position in whole mm,
// or "none" when it still moves after a long while of the card's clock.
QString moveAndWait(MccSimClient &sim, int motor, const QByteArray &command)
{
    QByteArray answer;
    sim.getResponse(1, "#" + QByteArray::number(motor) + command, &answer);
    QElapsedTimer t;
    t.start();
    while (!(statusWord(sim, motor) & 16)) {
        if (t.elapsed() > 5000) {
            sim.getResponse(1, "#" + QByteArray::number(motor) + "k", &answer);
            return QStringLiteral("none");
        }
        QThread::msleep(2);
    }
    const double mm = sim.query("#" + QByteArray::number(motor) + "P").toDouble() / 1000.0;
    return QString::number(qRound(mm));
}

// Motor n as the child finds it: the status word at power-on, the origin bit
// with the axis at switchAt mm, and where a jog to each side ends.
QString describeMotor(MccSimClient &sim, int motor, int switchAt)
{
    const int atStart = statusWord(sim, motor);
    moveAndWait(sim, motor, "j=" + QByteArray::number(switchAt * 1000));
    const bool origin = statusWord(sim, motor) & 4096;
    const QString positive = moveAndWait(sim, motor, "j+");
    const QString negative = moveAndWait(sim, motor, "j-");
    return QStringLiteral("m%1 s=%2 o=%3 p=%4 n=%5").arg(motor).arg(atStart).arg(origin).arg(positive, negative);
}

int childMain()
{
    MccSimClient sim;
    if (!sim.isLoaded() || sim.open(1) != 0)
        return 2;
    sim.setClock(2000);
    std::printf("%s; %s; %s; %s\n", qPrintable(describeMotor(sim, 1, 30)), qPrintable(describeMotor(sim, 2, 30)),
                qPrintable(describeMotor(sim, 3, 30)), qPrintable(describeMotor(sim, 4, 20)));
    return 0;
}

} // namespace

class TestMachineEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void environment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("complaint"); // the card says on stderr that an entry is not understood

        // drives on (enabled, closed loop, in position: 56), the origin switch
        // under 30 mm (20 mm for Z), the limits of a bed X 1500 x Y 3000 mm
        const QString x = "m1 s=56 o=1 p=45 n=-1540";
        const QString y = "m2 s=56 o=1 p=46 n=-3040; m3 s=56 o=1 p=46 n=-3040";
        const QString z = "m4 s=56 o=1 p=35 n=-120";
        QTest::newRow("unset: the card's own machine") << QByteArray() << x + "; " + y + "; " + z << false;
        QTest::newRow("an entry changes that machine")
            << QByteArray("motor1.poslimit=100") << "m1 s=56 o=1 p=100 n=-1540; " + y + "; " + z << false;
        // bare: drives off, no switches (a drive that is off does not move)
        QTest::newRow("bare=1 first: a bare card")
            << QByteArray("bare=1;motor1.enabled=1;motor1.poslimit=5;motor1.neglimit=-2")
            << "m1 s=56 o=0 p=5 n=-2; m2 s=16 o=0 p=0 n=0; m3 s=16 o=0 p=0 n=0; m4 s=16 o=0 p=0 n=0" << false;
        QTest::newRow("bare=1 later is refused, the rest applies")
            << QByteArray("motor1.poslimit=100;bare=1") << "m1 s=56 o=1 p=100 n=-1540; " + y + "; " + z << true;
        QTest::newRow("unknown entry") << QByteArray("motor1.wheels=4") << x + "; " + y + "; " + z << true;
    }

    void environment()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, found);
        QFETCH(bool, complaint);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChild), QStringLiteral("1"));
        env.remove(QStringLiteral("MOTCARD_SIM_HEIGHT"));
        if (value.isNull())
            env.remove(QStringLiteral("MOTCARD_SIM_MACHINE"));
        else
            env.insert(QStringLiteral("MOTCARD_SIM_MACHINE"), QString::fromLatin1(value));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), found);
        QCOMPARE(err.contains(QLatin1String("not understood")), complaint);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChild))
        return childMain();
    TestMachineEnvironment test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_machineenvironment.moc"

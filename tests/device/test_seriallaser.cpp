// The serial laser source against the simulated laser on a pseudo-terminal.

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "kseriallaser.h"
#include "kusersetting.h"

namespace {

// Tests the serial laser source at two levels: the functions for check values, frames, replies and
// port names are called directly, and whole commands run against a simulator process on a
// pseudo-terminal. SimLaser starts that process and puts its terminal path into VARNEX_COM5, which
// is how a source opening "COM5" reaches it. The simulator reports the frames it receives as text
// lines, and nextLine hands them out in order. A test therefore has to read one report per frame
// sent, starting with the FRAME 62 that open() causes; a report left unread would be compared with
// the next command.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One simulated laser: started per test, its terminal side reachable as COM5.
class SimLaser
{
public:
    // The first line the process prints is its terminal path. If the start fails, name stays empty
    // and ready() is false, so tests check ready() before they open the port. The variable belongs
    // to the whole test process, so two of these objects at a time would overwrite each other's
    // port.
    explicit SimLaser(const QString &mode = QStringLiteral("normal"))
    {
        const QString bin = qEnvironmentVariable("VARNEX_TEST_BIN", QStringLiteral(".")) + "/seriallaser";
        proc.start(bin, {QStringLiteral("--mode"), mode});
        if (!proc.waitForStarted(5000))
            return;
        name = nextLine(5000);
        qputenv("VARNEX_COM5", name.toLocal8Bit());
    }
    ~SimLaser()
    {
        // The end of its input is the simulator's signal to finish; it is killed only if it has
        // not done so after 3 s. The variable goes last, so that later tests do not open a
        // terminal that no longer exists.
        proc.closeWriteChannel();
        if (!proc.waitForFinished(3000)) {
            proc.kill();
            proc.waitForFinished(3000);
        }
        qunsetenv("VARNEX_COM5");
    }
    bool ready() const { return name.startsWith(QLatin1String("/dev/")); }

    // The next line the simulator reports, or an empty text after timeoutMs.
    QString nextLine(int timeoutMs = 1000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!proc.canReadLine()) {
            // Output may arrive in pieces, so the loop waits again until a whole line is there,
            // each time only for what is left: with 1000 ms allowed and 400 ms gone, 600 ms. Part
            // of a line therefore cannot stretch the total.
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0 || !proc.waitForReadyRead(left))
                break;
        }
        if (!proc.canReadLine())
            return QString();
        return QString::fromUtf8(proc.readLine()).trimmed();
    }
    void control(const QByteArray &line)
    {
        // Reading the confirmation keeps it out of the frame reports and makes sure the new mode
        // holds before the next command. Frame reports still unread at this point would be taken
        // in its place, so they have to be read before.
        proc.write(line + '\n');
        proc.waitForBytesWritten(1000);
        nextLine(1000);   // the simulator confirms each control line
    }
    // Connects the source while the laser answers, takes the question the
    // source asked on connecting from the reports and then puts the laser
    // into the given mode.
    bool attach(Laser_QCW150 &laser, const QString &mode = QStringLiteral("normal"))
    {
        // Needs a simulator started in normal mode, because open() fails if the question gets no
        // valid answer. The mode changes only afterwards, which is how tests get a connected
        // source with a silent laser.
        if (!laser.open(QStringLiteral("COM5")) || nextLine() != QLatin1String("FRAME 62"))
            return false;
        if (mode != QLatin1String("normal"))
            control("mode " + mode.toLatin1());
        return true;
    }

    QProcess proc;
    QString name;
};

// The parameter frame's floats as the simulator prints them.
QString floats(double freq, double duty, double power)
{
    char text[128];
    // The frame carries frequency, duty, power, while setFpd takes frequency, power, duty, so
    // setFpd(1000, 50, 30) matches floats(1000, 30, 50). Each value passes through float because
    // the wire holds 32-bit numbers, and nine digits tell any two floats apart: 12.9 prints as
    // 12.8999996.
    std::snprintf(text, sizeof text, "FRAME 60 %.9g %.9g %.9g", double(float(freq)), double(float(duty)),
                  double(float(power)));
    return QString::fromLatin1(text);
}

} // namespace

class TestSerialLaser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replies are tested unless a test turns this off after init(). The setting is shared by
        // all sources in the process, so it is put back before each test and row.
        KUserSetting::instance()->setLaserDeviceIsReceiveRet(true);
        KUserSetting::instance()->setDaLaserOnNum(0);
        KUserSetting::instance()->setDaLaserOnNum_2(0);
    }

    void crcCheckValue()
    {
        // The digits 1 to 9 are the customary check input for CRCs, and 0x4B37 is the known result
        // of the Modbus variant. Empty input returns the start value 0xFFFF unchanged.
        QCOMPARE(Laser_QCW150::crc16(QByteArray("123456789")), quint16(0x4B37));
        QCOMPARE(Laser_QCW150::crc16(QByteArray()), quint16(0xFFFF));
    }

    void wireText_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("duty");
        QTest::addColumn<double>("power");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("shutter open") << 0x61 << 0.0 << 0.0 << 0.0 << QByteArray("FEFEFE68FFFF61000000FC1F55\r");
        QTest::newRow("shutter close") << 0x62 << 0.0 << 0.0 << 0.0 << QByteArray("FEFEFE68FFFF62000000B81F55\r");
        // The text is the frame in upper-case hex plus a carriage return. Three 4-byte floats make
        // 12 data bytes, so the frame has 13 + 12 = 25 bytes and the text 50 digits and the
        // return; a shutter frame without data has 26 digits.
        QTest::newRow("parameters") << 0x60 << 20000.0 << 50.0 << 100.0
                                    << QByteArray("FEFEFE68FFFF6000000C469C40004248000042C800003E2855\r");
        QTest::newRow("parameters zero") << 0x60 << 0.0 << 0.0 << 0.0
                                         << QByteArray("FEFEFE68FFFF6000000C000000000000000000000000E43955\r");
        // 3.4e38 lies just below the largest float, about 3.4028e38, and a negative duty is
        // encoded as it stands: at this level it does not mean "keep".
        QTest::newRow("parameters negative and near float max")
            << 0x60 << 0.5 << -1.0 << 3.4e38 << QByteArray("FEFEFE68FFFF6000000C3F000000BF8000007F7FC99EB85855\r");
    }
    void wireText()
    {
        QFETCH(int, command);
        QFETCH(double, freq);
        QFETCH(double, duty);
        QFETCH(double, power);
        QFETCH(QByteArray, expected);
        // Only 0x60 carries data; for the shutter commands the three number columns have no
        // effect.
        const QByteArray data = command == 0x60 ? Laser_QCW150::parameterData(freq, duty, power) : QByteArray();
        QCOMPARE(Laser_QCW150::wireText(quint8(command), data), expected);
        QCOMPARE(Laser_QCW150::frame(quint8(command), data).size(), 13 + data.size());
    }

    void unsendableParameters_data()
    {
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("duty");
        QTest::addColumn<double>("power");
        QTest::newRow("nan frequency") << NaN << 1.0 << 1.0;
        QTest::newRow("infinite duty") << 1.0 << Inf << 1.0;
        QTest::newRow("negative infinite power") << 1.0 << 1.0 << -Inf;
        // 1e39 is an ordinary double but too large for a float, so a check for NaN and infinity
        // alone would let it through. An empty result stands for "cannot be sent".
        QTest::newRow("beyond float") << 1e39 << 1.0 << 1.0;
        QTest::newRow("beyond float negative") << 1.0 << -1e300 << 1.0;
        QTest::newRow("double max") << 1.0 << 1.0 << DBL_MAX;
    }
    void unsendableParameters()
    {
        QFETCH(double, freq);
        QFETCH(double, duty);
        QFETCH(double, power);
        QVERIFY(Laser_QCW150::parameterData(freq, duty, power).isEmpty());
    }

    void oversizeFrameRefused()
    {
        // 0x10000 is the smallest length that no longer fits into 16 bits. It is refused as a
        // whole, not cut, and wireText passes the empty result on.
        QVERIFY(Laser_QCW150::frame(0x60, QByteArray(0x10000, 'x')).isEmpty());
        QVERIFY(Laser_QCW150::wireText(0x60, QByteArray(0x10000, 'x')).isEmpty());
    }

    void acknowledgement_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("ack");
        QTest::addColumn<bool>("expected");
        // The answer code is the command plus 0x80: 0x60 gives E0, 0x61 gives E1. It stands in the
        // reply text after 12 characters, so 14 are enough to decide, as in the row for E1, while
        // the row cut short has 13.
        QTest::newRow("E0 for parameters") << QByteArray("FEFEFE68FFFFE0000000") << QByteArray("E0") << true;
        QTest::newRow("E0 is no shutter ack") << QByteArray("FEFEFE68FFFFE0000000") << QByteArray("E1") << false;
        QTest::newRow("E1 for open") << QByteArray("FEFEFE68FFFFE1") << QByteArray("E1") << true;
        QTest::newRow("cut short") << QByteArray("FEFEFE68FFFFE") << QByteArray("E1") << false;
        QTest::newRow("empty") << QByteArray() << QByteArray("E0") << false;
    }
    void acknowledgement()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, ack);
        QFETCH(bool, expected);
        QCOMPARE(Laser_QCW150::acknowledges(reply, ack.at(0), ack.at(1)), expected);
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("name");
        // Only upper-case COM followed by a number that fits is accepted, and the whole name has
        // to match. Anything else yields an empty path, so text from the settings cannot name
        // another file.
        QTest::newRow("empty") << QString();
        QTest::newRow("no number") << QStringLiteral("COM");
        QTest::newRow("letters") << QStringLiteral("COMx");
        QTest::newRow("path") << QStringLiteral("/etc/passwd");
        QTest::newRow("climbing") << QStringLiteral("../COM1");
        QTest::newRow("trailing") << QStringLiteral("COM1/../../x");
        QTest::newRow("huge number") << QStringLiteral("COM99999999999");
        QTest::newRow("lower case") << QStringLiteral("com1");
    }
    void portNames()
    {
        QFETCH(QString, name);
        QVERIFY(Laser_QCW150::devicePath(name).isEmpty());
        Laser_QCW150 laser;
        QVERIFY(!laser.open(name));
        QVERIFY(!laser.isConnect());
    }

    void portMapping()
    {
        // Cleared first, so that a value from the caller's environment does not hide the default.
        // The number is carried over unchanged, COM3 to ttyS3, and the variable wins over it when
        // set.
        qunsetenv("VARNEX_COM3");
        QCOMPARE(Laser_QCW150::devicePath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS3"));
        qputenv("VARNEX_COM3", "/tmp/elsewhere");
        QCOMPARE(Laser_QCW150::devicePath(QStringLiteral("COM3")), QStringLiteral("/tmp/elsewhere"));
        qunsetenv("VARNEX_COM3");
    }

    void notATerminalRefused()
    {
        // An ordinary file can be opened, so this refusal has to come from the check for a
        // terminal; the path that does not exist covers the failing open itself.
        QTemporaryFile file;
        QVERIFY(file.open());
        qputenv("VARNEX_COM6", file.fileName().toLocal8Bit());
        Laser_QCW150 laser;
        QVERIFY(!laser.open(QStringLiteral("COM6")));
        qputenv("VARNEX_COM6", "/nonexistent/device");
        QVERIFY(!laser.open(QStringLiteral("COM6")));
        qunsetenv("VARNEX_COM6");
        QVERIFY(!laser.isConnect());
    }

    void closedPortChangesNothing()
    {
        // The port was never opened. The setters fail and the stored values stay 0, so a value
        // counts only once it has been sent. laserOn and laserOff report success even so, for any
        // head number.
        Laser_QCW150 laser;
        QVERIFY(!laser.setFreq(100));
        QVERIFY(!laser.setPower(50));
        QVERIFY(!laser.setDuty(20));
        QVERIFY(!laser.setFpd(1, 2, 3));
        QVERIFY(!laser.setGate(true));
        QVERIFY(!laser.setGate(false));
        QCOMPARE(laser.getFreq(), 0);
        QCOMPARE(laser.getPower(), 0);
        QCOMPARE(laser.getDuty(), 0);
        QVERIFY(!laser.command(QStringLiteral("x")));
        QVERIFY(!laser.setRed(true));
        QVERIFY(laser.laserOn(7));
        QVERIFY(laser.laserOff(-1));
    }

    // Each mode of the simulated laser against each command, with replies
    // awaited: the result, the frame the laser saw and the time it took.
    void repliesByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("frame");
        const QString open = QStringLiteral("FRAME 61"), close = QStringLiteral("FRAME 62"),
                      fpd = floats(1000, 30, 50);
        // setGate returns the shutter state, not success. An unconfirmed opening gives false, but
        // an unconfirmed closing gives true, because the shutter may still be open; only an
        // acknowledged closing reads as closed.
        QTest::newRow("normal open") << "normal" << "open" << true << open;
        QTest::newRow("normal close reads closed") << "normal" << "close" << false << close;
        QTest::newRow("normal parameters") << "normal" << "fpd" << true << fpd;
        QTest::newRow("silent open") << "silent" << "open" << false << open;
        QTest::newRow("silent close may still be open") << "silent" << "close" << true << close;
        QTest::newRow("silent parameters") << "silent" << "fpd" << false << fpd;
        QTest::newRow("wrong open") << "wrong" << "open" << false << open;
        QTest::newRow("wrong close may still be open") << "wrong" << "close" << true << close;
        QTest::newRow("wrong parameters") << "wrong" << "fpd" << false << fpd;
        QTest::newRow("late open") << "late" << "open" << false << open;
        QTest::newRow("late close may still be open") << "late" << "close" << true << close;
        QTest::newRow("late parameters") << "late" << "fpd" << false << fpd;
    }
    void repliesByMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, op);
        QFETCH(bool, expected);
        QFETCH(QString, frame);
        SimLaser sim;
        QVERIFY2(sim.ready(), qPrintable(sim.name));
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser, mode));
        QVERIFY(laser.isConnect());
        QElapsedTimer clock;
        // Started after attach, so the time spent connecting is not counted.
        clock.start();
        bool result = false;
        if (op == QLatin1String("open"))
            result = laser.setGate(true);
        else if (op == QLatin1String("close"))
            result = laser.setGate(false);
        else
            result = laser.setFpd(1000, 50, 30);
        // Taken before the report is read, since nextLine may itself wait up to a second.
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(result, expected);
        QCOMPARE(sim.nextLine(), frame);
        // One write and one read of at most 300 ms each, with some slack.
        QVERIFY2(elapsed < 900, qPrintable(QString::number(elapsed)));
    }

    // A port that opens is no laser yet: the source is connected only when
    // the laser answers the question asked on connecting, whether replies are
    // tested afterwards or not. Otherwise the failure is logged with its
    // reason and the port is closed, so no command goes out on it.
    void connectedOnlyAfterAnAnswer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("receive");
        QTest::addColumn<QString>("logged");
        const QString ok = QStringLiteral("QCW150 连接成功 COM5"),
                      silent = QStringLiteral("QCW150 连接失败 COM5：激光器无应答"),
                      wrong = QStringLiteral("QCW150 连接失败 COM5：激光器应答无效");
        // Each mode runs with both settings and expects the same result, because the setting must
        // not influence connecting. An answer after the time-out is logged like none at all.
        for (const bool receive : {true, false}) {
            const char *r = receive ? "replies tested" : "replies not tested";
            QTest::addRow("answering, %s", r) << "normal" << receive << ok;
            QTest::addRow("silent, %s", r) << "silent" << receive << silent;
            QTest::addRow("wrong answer, %s", r) << "wrong" << receive << wrong;
            QTest::addRow("answer too late, %s", r) << "late" << receive << silent;
        }
    }
    void connectedOnlyAfterAnAnswer()
    {
        QFETCH(QString, mode);
        QFETCH(bool, receive);
        QFETCH(QString, logged);
        KUserSetting::instance()->setLaserDeviceIsReceiveRet(receive);
        // The mode is given at the start instead of through attach, because open() itself has to
        // meet the silent, wrong or late laser.
        SimLaser sim(mode);
        QVERIFY(sim.ready());
        const bool answers = mode == QLatin1String("normal");
        Laser_QCW150 laser;
        // Has to be announced before open() logs it. QtTest also fails the test if the message
        // never comes, so this checks the text as well.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logged));
        QCOMPARE(laser.open(QStringLiteral("COM5")), answers);
        QCOMPARE(laser.isConnect(), answers);
        // The question is the close-shutter frame.
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 62"));
        // Nothing is sent on a port that did not connect.
        QCOMPARE(laser.setFpd(1000, 50, 30), answers);
        QCOMPARE(laser.getPower(), answers ? 50 : 0);
        if (!answers) {
            // Once the laser answers, connecting again succeeds, and the
            // first parameters it sees are the ones sent after that.
            sim.control("mode normal");
            QVERIFY(laser.open(QStringLiteral("COM5")));
            QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 62"));
            QVERIFY(laser.setFpd(2000, 40, 20));
        }
        // After a failed connection the first parameters seen are 2000, 20, 40; a frame from the
        // refused setFpd(1000, 50, 30) would show up here instead.
        QCOMPARE(sim.nextLine(), answers ? floats(1000, 30, 50) : floats(2000, 20, 40));
    }

    // With replies not tested, a parameter command takes what has arrived but
    // does not wait for an answer: a laser that has gone quiet costs a job no
    // reply time-out per contour. Twenty commands take far less than the
    // twenty time-outs a wait for each would cost.
    void withoutRepliesNoWaitForAnswers()
    {
        KUserSetting::instance()->setLaserDeviceIsReceiveRet(false);
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser, QStringLiteral("silent")));
        constexpr int Commands = 20;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Commands; ++i)
            QVERIFY(laser.setPower(i));
        const qint64 elapsed = clock.elapsed();
        // The limit is half of what twenty full waits would take, which leaves room for a slow
        // machine and still catches a wait per command.
        QVERIFY2(elapsed < Commands * Laser_QCW150::ReplyTimeoutMs / 2, qPrintable(QString::number(elapsed)));
        // Read only after the timing. Frequency and duty are 0 because each setPower sends all
        // three stored values and these two were never set.
        for (int i = 0; i < Commands; ++i)
            QCOMPARE(sim.nextLine(), floats(0, 0, i));
    }

    void withoutRepliesTheShutterFollowsTheCommand()
    {
        KUserSetting::instance()->setLaserDeviceIsReceiveRet(false);
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser, QStringLiteral("silent")));
        // Without tested replies the result is simply the requested state, even from a silent
        // laser; with replies tested, the same laser gives false for opening and true for closing.
        QVERIFY(laser.setGate(true));
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 61"));
        QVERIFY(!laser.setGate(false));
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 62"));
        QVERIFY(laser.setPower(75.5));
        QCOMPARE(sim.nextLine(), floats(0, 0, 75.5));
    }

    void storedValuesAndNegativeKeeps()
    {
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser));
        QVERIFY(laser.setFpd(1000, 20, 30));
        QCOMPARE(sim.nextLine(), floats(1000, 30, 20));
        // In the combined command a negative value means "keep": only the power changes to 50,
        // while 1000 and 30 are sent again from the stored values.
        QVERIFY(laser.setFpd(-1, 50, -1));
        QCOMPARE(sim.nextLine(), floats(1000, 30, 50));
        QVERIFY(laser.setFreq(2500.7));
        QCOMPARE(sim.nextLine(), floats(2500.7, 30, 50));
        QVERIFY(laser.setDuty(12.9));
        QCOMPARE(sim.nextLine(), floats(2500.7, 12.9, 50));
        // The getters cut to whole numbers, 2500.7 to 2500 and 12.9 to 12, while the frames above
        // carry the stored fractions.
        QCOMPARE(laser.getFreq(), 2500);
        QCOMPARE(laser.getDuty(), 12);
        QCOMPARE(laser.getPower(), 50);
        // Replies to earlier commands in the input are dropped first.
        QVERIFY(laser.setGate(true));
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 61"));
    }

    void hostileValuesRefusedBeforeAFrame_data()
    {
        QTest::addColumn<int>("which");   // 0 freq, 1 power, 2 duty, 3 fpd
        QTest::addColumn<double>("value");
        // The negative values matter twice: the single setters refuse them, while setFpd takes
        // them as "keep".
        const double values[] = {NaN, Inf, -Inf, 1e39, -1e39, DBL_MAX, -DBL_MAX};
        const char *names[] = {"freq", "power", "duty", "fpd"};
        for (int w = 0; w < 4; ++w)
            for (double v : values)
                QTest::addRow("%s %g", names[w], v) << w << v;
    }
    void hostileValuesRefusedBeforeAFrame()
    {
        QFETCH(int, which);
        QFETCH(double, value);
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser));
        // Gives all three values a known state that differs from 0 and from the 5 used below, so a
        // change made by a refused call is noticed.
        QVERIFY(laser.setFpd(100, 10, 20));
        QCOMPARE(sim.nextLine(), floats(100, 20, 10));
        bool result = true;
        switch (which) {
        case 0: result = laser.setFreq(value); break;
        case 1: result = laser.setPower(value); break;
        case 2: result = laser.setDuty(value); break;
        default: result = laser.setFpd(5, value, 5); break;
        }
        // A negative value given to the combined command keeps the stored power.
        const bool kept = which == 3 && value < 0;
        QCOMPARE(result, kept);
        QCOMPARE(laser.getFreq(), kept ? 5 : 100);
        QCOMPARE(laser.getPower(), 10);
        QCOMPARE(laser.getDuty(), kept ? 5 : 20);
        if (kept)
            QCOMPARE(sim.nextLine(), floats(5, 5, 10));
        // No parameter frame went out for a refused value: the next frame the
        // laser sees is the shutter's.
        QVERIFY(laser.setGate(true));
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 61"));
    }

    void randomParameters()
    {
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser));
        // The fixed seed gives the same sequence in each run, so a failure can be repeated.
        QRandomGenerator rng(20261219);
        const double specials[] = {NaN, Inf, -Inf, 0.0, -0.0, -1.0, 1e39, FLT_MAX, DBL_MAX, 1e-45, 1e300};
        // A third of the picks are special values, a third lie between -1000 and 199000, where a
        // few negatives mean "keep", and a third are whole numbers from 0 to 100.
        const auto pick = [&]() {
            switch (rng.bounded(3)) {
            case 0: return specials[rng.bounded(int(sizeof specials / sizeof specials[0]))];
            case 1: return rng.generateDouble() * 200000.0 - 1000.0;
            default: return double(rng.bounded(101));
            }
        };
        double f = 0, d = 0, p = 0;
        for (int i = 0; i < 40; ++i) {
            // Drawn in separate declarators, which are evaluated from left to right; as arguments
            // of one call their order would be open and the sequence could differ between
            // compilers.
            const double nf = pick(), np = pick(), nd = pick();
            // Negative values, -Inf included, are "keep" and never a reason to refuse. One bad
            // value refuses the whole call, so the good ones beside it are not stored either.
            const auto bad = [](double v) { return !(v < 0) && !Laser_QCW150::isSendable(v); };
            const bool refused = bad(nf) || bad(np) || bad(nd);
            QCOMPARE(laser.setFpd(nf, np, nd), !refused);
            if (!refused) {
                // f, d and p mirror what the source has stored, starting at 0 as it does, and
                // change only when a call was accepted.
                if (!(nf < 0)) f = nf;
                if (!(np < 0)) p = np;
                if (!(nd < 0)) d = nd;
                QCOMPARE(sim.nextLine(), floats(f, d, p));
            }
        }
        QVERIFY(laser.setGate(false) == false);
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 62"));
    }

    void lateReplyDoesNotConfuseLaterCommands()
    {
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser, QStringLiteral("late")));
        // The answer comes after the time-out, so the opening counts as unconfirmed.
        QVERIFY(!laser.setGate(true));
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 61"));
        QTest::qWait(400);   // the late answer arrives and waits in the input
        sim.control("mode normal");
        // The old shutter answer is still in the input. Taken as the reply to this command it
        // would be the wrong code and the call would fail; the source drops it before sending.
        QVERIFY(laser.setFpd(10, 20, 30));
        QCOMPARE(sim.nextLine(), floats(10, 30, 20));
        QVERIFY(!laser.setGate(false));
        QCOMPARE(sim.nextLine(), QStringLiteral("FRAME 62"));
    }

    void simulatorGoneReadsFailure()
    {
        Laser_QCW150 laser;
        {
            // The simulator ends with this block while the source still holds its port open, as if
            // the laser were unplugged with the shutter open. Both commands after it have to end
            // as unconfirmed within 2 s instead of hanging.
            SimLaser sim;
            QVERIFY(sim.ready());
            QVERIFY(laser.open(QStringLiteral("COM5")));
            QVERIFY(laser.setGate(true));
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!laser.setFpd(1, 2, 3));
        QVERIFY(laser.setGate(false));   // not confirmed closed
        QVERIFY(clock.elapsed() < 2000);
    }

    void reopenClosesFirst()
    {
        SimLaser sim;
        QVERIFY(sim.ready());
        Laser_QCW150 laser;
        QVERIFY(sim.attach(laser));
        QVERIFY(laser.open(QStringLiteral("COM5")));
        // An unusable name also ends the existing connection: the source is left closed, not on
        // the old port, and refuses the shutter command.
        QVERIFY(!laser.open(QStringLiteral("COM")));
        QVERIFY(!laser.isConnect());
        QVERIFY(!laser.setGate(true));
    }
};

QTEST_GUILESS_MAIN(TestSerialLaser)
#include "test_seriallaser.moc"

// The axis configuration written to the simulated motion card: the lines the
// card records for a one-platform and a two-platform machine (gantry pairing
// included), nothing at all for a bad motor number, the stop and the warning
// when the card refuses a line, soft limits and the PSO check by the counts
// ratio, the tube-mode X ratio kept and given back, and the unit conversions.

#include "cardfixture.h"

#include "action/kactiondispatch.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"

#include "mccsimclient.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <limits>

using S = KMessageService;

namespace {

// Tells status queries from configuration lines, so that configure() can compare the rest exactly.
// The pattern is anchored at both ends: "#5P" is a poll, while "#5->500/3J" is not and stays in
// the result.
bool isPoll(const QString &command)
{
    // Static, so the expression is built once although the function runs for each logged command.
    static const QRegularExpression poll(
        QStringLiteral("^(#\\d+MI|#\\d+P|\\*GPRIN1|\\*GPOUT1|\\*(L32|H24)EX(R?IN|OUT)\\d+|laser|ver)$"));
    return poll.match(command).hasMatch();
}

// The machine both rows start from: X 1, Y 2 with its second drive 3, Z 4,
// W 5, the height controller on the card as motor 6.
void onePlatformMachine()
{
    KUserSetting *s = KUserSetting::instance();
    s->setXAxisMainMoterNum(1);
    s->setYAxisMainMoterNum(2);
    s->setYAxisIsTwoDrive(true);
    s->setYAxisSlaveMoterNum(3);
    s->setZAxisMainMoterNum(4);
    s->setWAxisMainMoterNum(5);
    s->setHeightControllerType(1);
    s->setHeightControllerMoterNum(6);
    s->setHeightControllerPosInputNum(10);
    s->setHeightControllerNegInputNum(11);
    // Each input number is used once, so a line that carries another axis' input shows up. They
    // count from 0 here and go out plus one: X positive 0 becomes i146=1, Z negative 12 becomes
    // i447=13.
    s->setXAxisPosInputNum(0);
    s->setXAxisNegInputNum(1);
    s->setXAxisOrgInputNum(2);
    s->setYAxisPosInputNum(3);
    s->setYAxisNegInputNum(4);
    s->setYAxisOrgInputNum(5);
    s->setWAxisPosInputNum(6);
    s->setWAxisNegInputNum(7);
    s->setWAxisOrgInputNum(8);
    s->setZAxisPosInputNum(9);
    s->setZAxisNegInputNum(12);
    s->setZAxisOrgInputNum(13);
    s->setY2AxisPosInputNum(14);
    s->setY2AxisNegInputNum(15);
    s->setY2AxisOrgInputNum(16);
    s->setXAxisPositionDirMode(1);
    s->setYAxisPositionDirMode(0);
    s->setYAxisSlavePositionDirMode(1);
    s->setZAxisPositionDirMode(0);
    s->setWAxisPositionDirMode(1);
    // Z phase goes out as 1 or 0 in i127 to i427. The second Y drive has no setting of its own and
    // takes Y's: false gives both i227=0 and i327=0.
    s->setXAxisEnableZPhase(true);
    s->setYAxisEnableZPhase(false);
    s->setZAxisEnableZPhase(true);
    s->setWAxisEnableZPhase(true);
    // With homing of W off, its Z phase and home type set here must not show up: the expected
    // lines hold neither an i527 nor an i528.
    s->setIsWAxisReturnHome(false);
    // The home type is translated before it is sent: 1 goes out as -1, 0 as 0 and 2 as 1 (i128,
    // i228, i428).
    s->setXAxisReturnHomeToLimitDirType(1);
    s->setYAxisReturnHomeToLimitDirType(0);
    s->setZAxisReturnHomeToLimitDirType(2);
    s->setWAxisReturnHomeToLimitDirType(3);
    s->setXAxisStatusPolar(1);
    s->setYAxisStatusPolar(0);
    s->setYAxisSlaveStatusPolar(1);
    s->setZAxisStatusPolar(0);
    s->setWAxisStatusPolar(1);
    s->setEnableGlobleFocus(false);
    s->setIsCutCube(false);
    s->setSlaveAxisOffset(2);
    s->setTwoDriveTolLimit(100);
    s->setTwoDriveDangerousTolLimit(30000);
    // The second-platform switches are turned off explicitly because other tests turn them on in
    // the same settings singleton.
    s->setIsEnableDoublePlace(false);
    s->setIsEnableDoubleX(false);
    s->setEnableDoubleInterp(false);

    KDeviceConfig *d = KDeviceConfig::instance();
    QList<int> num, den;
    QList<bool> reverse, virtualReverse;
    // The lists are indexed by motor number, entry 0 included. A numerator of 100 times the index
    // makes a ratio sent to the wrong motor visible.
    for (int i = 0; i < KDeviceConfig::MotorCount; ++i) {
        num << 100 * i;
        den << 1;
        // Motor 2 alone is reversed and motor 4 alone virtually reversed; in the expected lines
        // these appear as i7020=1 and i7040=14, the others staying 0.
        reverse << (i == 2);
        virtualReverse << (i == 4);
    }
    // Motor 2 gets 1000 counts per unit, which makes the gantry figures round, and motor 5 gets
    // 500/3 so that one line has to carry a denominator.
    num[2] = 1000;
    den[5] = 3;
    d->setCountNumerator(num);
    d->setCountDenominator(den);
    d->setMoterEncoderReverse(reverse);
    d->setMoterVirtualEncoderReverse(virtualReverse);
}

// The counts ratio of every motor to the card's jog encoder, the height
// controller's motor 6 left out.
QStringList jogEncoderLines()
{
    // A denominator of 1 is left out of the text: motor 1 gives "#1->100J", motor 5 "#5->500/3J".
    // With motor 6 skipped the block has eleven lines.
    QStringList l;
    for (int i = 1; i <= 12; ++i) {
        if (i == 6)
            continue;
        l << (i == 5 ? QStringLiteral("#5->500/3J") : QStringLiteral("#%1->%2J").arg(i).arg(i == 2 ? 1000 : 100 * i));
    }
    return l;
}

// The full sequence in sending order, without the closing "save": twoPlatforms still has to insert
// its own lines before that. The lists are compared element by element, so a changed order fails
// as well as a changed value.
QStringList onePlatformLines()
{
    QStringList l;
    l << "i113=0" << "i214=0" << "i100=1" << "i200=1" << "i400=0" << "i500=0";
    l << "i146=1" << "i147=2" << "i148=3" << "i246=4" << "i247=5" << "i248=6" << "i646=11" << "i647=12";
    l << "i546=7" << "i547=8" << "i548=9" << "i446=10" << "i447=13" << "i448=14" << "i346=15" << "i347=16"
      << "i348=17";
    l << "i7010=0" << "i7020=1" << "i7030=0" << "i7040=14" << "i7050=0";
    l << "i103=1" << "i203=0" << "i303=1" << "i403=0" << "i503=1";
    l << "i127=1" << "i227=0" << "i327=0" << "i427=1";
    l << "i128=-1" << "i228=0" << "i328=0" << "i428=1";
    l << "i126=1" << "i226=0" << "i326=1" << "i426=0" << "i526=1";
    l << jogEncoderLines();
    // gantry: offset 2 mm, deviation 100, dangerous 30000, by 1000 counts per mm
    l << "i216=1" << "i316=2" << "i217=3" << "i317=2" << "i319=Pn2000" << "i320=0" << "i212=100000"
      << "i211=30000000" << "i311=30000000";
    // The motors are switched on after their gantry lines, and motor 3 appears here for the first
    // time with i300.
    l << "i100=1" << "i200=1" << "i300=1";
    return l;
}

} // namespace

// Runs the real dispatcher and motion manager against a simulated card and judges them by the
// card's command log. Settings are singletons shared by the tests, so init() writes the base
// machine again and a test changes just what it is about.
class TestMccConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MccSimClient m_sim;
    // Stays null when the fixture fails before the motion manager has started; cleanupTestCase
    // depends on that.
    KMotionManager *m_mgr = nullptr;

    // Sends the configuration once and returns the logged lines in order, polls removed. An empty
    // list means that nothing but polls reached the card.
    QStringList configure()
    {
        // The earlier state is remembered and put back at the end, so a caller that had already
        // paused polling does not find it running again.
        const bool paused = m_mgr->isPollingPaused();
        m_mgr->pausePolling(true);
        // Polls already under way get 50 ms to finish before the log is cleared; isPoll still
        // filters out a late one.
        QTest::qWait(50);
        m_sim.clearLog();
        KActionDispatch::instance()->setMccConfig();
        QStringList out;
        for (const QString &c : m_sim.commandLog())
            if (!isPoll(c))
                out << c;
        m_mgr->pausePolling(paused);
        return out;
    }

private slots:
    void initTestCase()
    {
        CardFixture::startDispatcher(m_dir, m_sim);
        // A failed check in a helper returns from the helper alone, so the failure has to be asked
        // for here before going on with a half-started fixture.
        if (QTest::currentTestFailed())
            return;
        m_mgr = CardFixture::startMotion(m_sim);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_mgr->connectState());
    }

    void cleanupTestCase()
    {
        if (m_mgr)
            m_mgr->shutdown();
    }

    // Qt Test calls this before each test function and each data row, so changed ratios, motor
    // numbers and scripted answers do not carry over into the next row.
    void init()
    {
        S::setScripted({});
        m_sim.clearScripts();
        onePlatformMachine();
    }

    void onePlatform()
    {
        QStringList expected = onePlatformLines();
        expected << "save";
        QCOMPARE(configure(), expected);
        QVERIFY(m_sim.unknownCommands().isEmpty());
        QVERIFY(S::asked().isEmpty());
    }

    // Without the second drive: no Y2 lines, the clearing lines (for a second
    // Y motor only when it is one), no activation of a second Y motor numbered
    // 0 or -1.
    void singleDriveY_data()
    {
        QTest::addColumn<int>("slave");
        QTest::addColumn<QStringList>("gantry");
        QTest::addColumn<QStringList>("activation");
        // Slave 3 is a real motor, so it gets its own clearing lines i316=0 and i317=0 and is
        // still activated with i300=1. For 0 and -1 there is no motor to address and the lines for
        // motor 2 remain alone.
        QTest::newRow("slave 3") << 3 << QStringList{"i216=0", "i316=0", "i217=0", "i317=0"}
                                 << QStringList{"i100=1", "i200=1", "i300=1", "save"};
        QTest::newRow("slave 0") << 0 << QStringList{"i216=0", "i217=0"} << QStringList{"i100=1", "i200=1", "save"};
        QTest::newRow("slave -1") << -1 << QStringList{"i216=0", "i217=0"} << QStringList{"i100=1", "i200=1", "save"};
    }
    // The expected list is derived from the two-drive machine: its head without the second drive's
    // rows, then the same encoder block, then the clearing and activation lines of the row.
    void singleDriveY()
    {
        QFETCH(int, slave);
        QFETCH(QStringList, gantry);
        QFETCH(QStringList, activation);
        KUserSetting::instance()->setYAxisIsTwoDrive(false);
        KUserSetting::instance()->setYAxisSlaveMoterNum(slave);
        QStringList expected;
        for (const QString &l : onePlatformLines()) {
            // Lines for motor 3 start with "i3", except i7030, which has the motor number further
            // back and must be named separately.
            if (l.startsWith("i3") || l == "i7030=0")
                continue; // the second drive's rows
            // The first encoder line ends the common head. What follows it, the gantry pairing and
            // the activation, differs for a single drive and is added from the row's data.
            if (l == "#1->100J")
                break;
            expected << l;
        }
        expected << jogEncoderLines() << gantry << activation;
        QCOMPARE(configure(), expected);
        QVERIFY(m_sim.unknownCommands().isEmpty());
    }

    // Adds a second Y pair on motors 7 and 8, an X on 9 and a Z on 10. Their lines follow the
    // complete first platform, axis by axis, and "save" still comes once, at the very end.
    void twoPlatforms()
    {
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableDoublePlace(true);
        s->setYPlatformAxisMainMoterNum(7);
        s->setYPlatformAxisSlaveMoterNum(8);
        s->setYPlatformAxisIsTwoDrive(true);
        // Direction and status polarity are set opposite to each other for 7 and 8. The base
        // machine uses equal values for both, so just this test can tell i703=1, i803=0
        // (direction) from i726=0, i826=1 (polarity).
        s->setYPlatformAxisPositionDirMode(1);
        s->setYPlatformAxisSlavePositionDirMode(0);
        s->setYPlatformAxisEnableZPhase(true);
        s->setYPlatformAxisReturnHomeToLimitDirType(1);
        s->setYPlatformAxisStatusPolar(0);
        s->setYPlatformAxisSlaveStatusPolar(1);
        s->setIsEnableDoubleX(true);
        s->setXPlatformAxisMainMoterNum(9);
        s->setXPlatformAxisPositionDirMode(1);
        s->setXPlatformAxisEnableZPhase(false);
        // A home type above 2 follows the same pattern as the small ones: 6 is sent as i928=5.
        s->setXPlatformAxisReturnHomeToLimitDirType(6);
        s->setXPlatformAxisStatusPolar(1);
        s->setZPlatformAxisMainMoterNum(10);
        s->setZPlatformAxisPositionDirMode(0);
        s->setZPlatformAxisEnableZPhase(true);
        s->setZPlatformAxisReturnHomeToLimitDirType(0);
        s->setZPlatformAxisStatusPolar(0);
        QStringList expected = onePlatformLines();
        expected << "i713=0" << "i714=0" << "i700=1" << "i7070=0" << "i7080=0" << "i703=1" << "i803=0" << "i727=1"
                 << "i827=1" << "i728=-1" << "i828=-1" << "i726=0" << "i826=1";
        // The encoder block is expected again for each added axis group, unchanged, between the
        // group's own settings and its activation.
        expected << jogEncoderLines();
        // The two motors of a pair name each other, i717=8 and i817=7, just as 2 and 3 do in the
        // first pair.
        expected << "i716=1" << "i816=2" << "i717=8" << "i817=7" << "i819=Pn2000" << "i820=0" << "i712=100000"
                 << "i711=30000000" << "i811=30000000";
        expected << "i700=1" << "i800=1";
        expected << "i913=0" << "i900=1" << "i7090=0" << "i903=1" << "i927=0" << "i928=5" << "i926=1";
        expected << jogEncoderLines() << "i900=1";
        expected << "i1013=0" << "i1000=1" << "i70100=0" << "i1003=0" << "i1027=1" << "i1028=0" << "i1026=0";
        expected << jogEncoderLines() << "i1000=1";
        expected << "save";
        QCOMPARE(configure(), expected);
        QVERIFY(m_sim.unknownCommands().isEmpty());
    }

    // A motor number the card does not have: the error box, and not one line.
    void badMotorNumberSendsNothing_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("x 0") << "xAxisMainMoterNum" << 0 << "x轴错误：轴号为0，请检查";
        QTest::newRow("y 14") << "yAxisMainMoterNum" << 14 << "y轴错误：轴号为14，请检查";
        QTest::newRow("second y -1") << "yAxisSlaveMoterNum" << -1 << "y2轴错误：轴号为-1，请检查";
        // The expected text is built from the same limit as the value, so the row does not depend
        // on the width of int.
        QTest::newRow("z huge") << "zAxisMainMoterNum" << std::numeric_limits<int>::max()
                                << QStringLiteral("z轴错误：轴号为%1，请检查").arg(std::numeric_limits<int>::max());
        QTest::newRow("w negative") << "wAxisMainMoterNum" << -5 << "w轴错误：轴号为-5，请检查";
        QTest::newRow("height controller") << "heightControllerMoterNum" << 20 << "h轴错误：轴号为20，请检查";
        QTest::newRow("height controller unset") << "heightControllerMoterNum" << -1 << "h轴错误：轴号为-1，请检查";
        QTest::newRow("second platform x") << "xPlatformAxisMainMoterNum" << -1 << "p2x轴错误：轴号为-1，请检查";
    }
    // The other second-platform motors get good numbers, so the row's value is the one bad number
    // and the message must name its axis.
    void badMotorNumberSendsNothing()
    {
        QFETCH(QString, setting);
        QFETCH(int, value);
        QFETCH(QString, message);
        KUserSetting *s = KUserSetting::instance();
        s->setIsEnableDoubleX(true);
        s->setXPlatformAxisMainMoterNum(9);
        s->setZPlatformAxisMainMoterNum(10);
        // setProperty returns false for a name that is not a declared property, so a misspelt
        // setting fails here instead of leaving the machine valid.
        QVERIFY(s->setProperty(setting.toLatin1(), value));
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        // The whole machine has to be checked before sending starts: for a bad second-platform X
        // not even the first platform's lines may go out.
        QCOMPARE(configure(), QStringList());
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().title, QStringLiteral("错误"));
        QCOMPARE(S::asked().first().text, message);
        QCOMPARE(warned.size(), 1);
    }

    // Every motor number any line will carry, and every limit and home
    // input, is checked before the first line: a second motor of a single
    // drive still has its activation line, a second-platform slave without
    // two drives still has its own lines.
    void outOfRangeNumbersSendNothing_data()
    {
        // A map lets one row change several settings together, since a motor number may matter
        // just in combination with the drive mode.
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("single-drive y, second motor 20")
            << QVariantMap{{"yAxisIsTwoDrive", false}, {"yAxisSlaveMoterNum", 20}} << "y2轴错误：轴号为20，请检查";
        QTest::newRow("single-drive y, second motor 14")
            << QVariantMap{{"yAxisIsTwoDrive", false}, {"yAxisSlaveMoterNum", 14}} << "y2轴错误：轴号为14，请检查";
        QTest::newRow("second platform, single-drive slave 99")
            << QVariantMap{{"isEnableDoublePlace", true}, {"yPlatformAxisMainMoterNum", 7},
                           {"yPlatformAxisIsTwoDrive", false}, {"yPlatformAxisSlaveMoterNum", 99}}
            << "p2y2轴错误：轴号为99，请检查";
        // With two drives a slave of 0 is an error, whereas singleDriveY shows that 0 is accepted
        // when the first platform's Y has one drive.
        QTest::newRow("second platform, two-drive slave 0")
            << QVariantMap{{"isEnableDoublePlace", true}, {"yPlatformAxisMainMoterNum", 7},
                           {"yPlatformAxisIsTwoDrive", true}, {"yPlatformAxisSlaveMoterNum", 0}}
            << "p2y2轴错误：轴号为0，请检查";
        QTest::newRow("x positive limit input 40") << QVariantMap{{"xAxisPosInputNum", 40}}
                                                   << "x轴正限位输入错误：输入号为40，请检查";
        // 32 and, two rows on, -2 are the first values outside the accepted range of -1 to 31, so
        // a check that is off by one fails here.
        QTest::newRow("y negative limit input 32") << QVariantMap{{"yAxisNegInputNum", 32}}
                                                   << "y轴负限位输入错误：输入号为32，请检查";
        QTest::newRow("z origin input -2") << QVariantMap{{"zAxisOrgInputNum", -2}} << "z轴原点输入错误：输入号为-2，请检查";
        // Inputs are sent plus one, so the largest int would overflow if the range were checked
        // after the addition.
        QTest::newRow("w origin input huge") << QVariantMap{{"wAxisOrgInputNum", std::numeric_limits<int>::max()}}
                                             << QStringLiteral("w轴原点输入错误：输入号为%1，请检查")
                                                    .arg(std::numeric_limits<int>::max());
        QTest::newRow("second y drive input 100") << QVariantMap{{"y2AxisPosInputNum", 100}}
                                                  << "y2轴正限位输入错误：输入号为100，请检查";
        QTest::newRow("height controller input lowest") << QVariantMap{{"heightControllerNegInputNum", INT_MIN}}
                                                        << QStringLiteral("h轴负限位输入错误：输入号为%1，请检查").arg(INT_MIN);
    }
    void outOfRangeNumbersSendNothing()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, message);
        KUserSetting *s = KUserSetting::instance();
        // The property name is passed as the failure text because a row may set up to four of
        // them.
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            QVERIFY2(s->setProperty(it.key().toLatin1(), it.value()), qPrintable(it.key()));
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        QCOMPARE(configure(), QStringList());
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().text, message);
        QCOMPARE(warned.size(), 1);
        // The card was not told the configuration succeeded.
        QVERIFY(!warned.first().first().toString().contains(QStringLiteral("成功")));
    }

    // The input numbers at both ends of the card's inputs, and none (-1), go out.
    void inputNumbersAtTheEnds()
    {
        // The two ends are -1, sent as 0 for no input (i146=0), and 31, sent as 32 (i147=32). The
        // closing "save" shows that the rest of the configuration went through as well.
        KUserSetting *s = KUserSetting::instance();
        s->setXAxisPosInputNum(-1);
        s->setXAxisNegInputNum(31);
        const QStringList sent = configure();
        QVERIFY(sent.contains("i146=0"));
        QVERIFY(sent.contains("i147=32"));
        QCOMPARE(sent.last(), QStringLiteral("save"));
    }

    // Checks a home type on each side of the accepted ones. The second call also shows that the
    // first refusal left nothing behind to be sent later.
    void badHomeTypeSendsNothing()
    {
        KUserSetting::instance()->setYAxisReturnHomeToLimitDirType(13);
        QCOMPARE(configure(), QStringList());
        KUserSetting::instance()->setYAxisReturnHomeToLimitDirType(-1);
        QCOMPARE(configure(), QStringList());
    }

    // A line the card refuses ends the configuration there: no "save", no
    // success line, a warning that names the line.
    void refusedLineIsReported()
    {
        // The second encoder line is refused, so lines have already gone out when the error comes.
        // The refused line itself is still logged, which is why it is the last one.
        m_sim.scriptAnswer("i7020=1", "ERR");
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        const QStringList sent = configure();
        QCOMPARE(sent.last(), QStringLiteral("i7020=1"));
        QVERIFY(!sent.contains("save"));
        QCOMPARE(warned.size(), 1);
        QVERIFY(warned.first().first().toString().contains("i7020=1"));
        QVERIFY(warned.first().first().toString().startsWith(QStringLiteral("配置工具板卡同步失败")));
    }

    // ---- soft limits ----
    void softLimits_data()
    {
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        // The limits are the range times the ratio, with six decimals: X 10 * 1000 / 3 =
        // 3333.333333 and 1500 * 1000 / 3 = 500000, Y 20 * 1000 / 3 = 6666.666667. With -1000 / 3
        // the right edge gives -500000, now the smaller value, and so goes to I113.
        QTest::addColumn<QStringList>("lines");
        // X 1 and Y 2; range x 10..1500, y 20..3000
        QTest::newRow("positive ratio") << 1000 << 3 << QStringList{"I113=3333.333333", "I114=500000.000000", "I213=6666.666667", "I214=1000000.000000"};
        // a negative X ratio swaps the X limits
        QTest::newRow("negative ratio") << -1000 << 3 << QStringList{"I113=-500000.000000", "I114=-3333.333333", "I213=6666.666667", "I214=1000000.000000"};
    }
    void softLimits()
    {
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(QStringList, lines);
        KDeviceConfig *d = KDeviceConfig::instance();
        d->setCountPerUnit(1, numerator, denominator);
        d->setCountPerUnit(2, 1000, 3);
        d->setCutRangeLeft(10);
        d->setCutRangeRight(1500);
        d->setCutRangeBottom(20);
        d->setCutRangeTop(3000);
        KUserSetting::instance()->setCurrentXAxisIndex(0);
        // Called after the ratio has changed and before the limits are written, an order that
        // softLimitZeroRatio and pso keep too.
        m_mgr->setAxisReflect();
        const bool paused = m_mgr->isPollingPaused();
        m_mgr->pausePolling(true);
        QTest::qWait(50);
        m_sim.clearLog();
        KActionDispatch::instance()->setSoftLimit(false);
        QVERIFY(m_sim.commandLog().filter(QRegularExpression("^I\\d+1[34]=")).isEmpty());
        KActionDispatch::instance()->setSoftLimit(true);
        QCOMPARE(m_sim.commandLog().filter(QRegularExpression("^I\\d+1[34]=")), lines);
        m_mgr->pausePolling(paused);
        QVERIFY(m_sim.unknownCommands().isEmpty());
    }

    // A ratio of zero counts writes no limit at all (it would put both limits at 0).
    void softLimitZeroRatio()
    {
        // Just X gets the zero ratio; Y keeps 1000 / 1 from init(). The filter below covers any
        // motor, so one unusable axis holds back the limits of both.
        KDeviceConfig::instance()->setCountPerUnit(1, 0, 1);
        m_mgr->setAxisReflect();
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        m_sim.clearLog();
        KActionDispatch::instance()->setSoftLimit(true);
        QVERIFY(m_sim.commandLog().filter(QRegularExpression("^I\\d+1[34]=")).isEmpty());
        QCOMPARE(warned.size(), 1);
    }

    void pso_data()
    {
        QTest::addColumn<int>("xNum");
        QTest::addColumn<int>("xDen");
        QTest::addColumn<int>("yNum");
        QTest::addColumn<int>("yDen");
        QTest::addColumn<bool>("result");
        QTest::newRow("equal") << 1000 << 1 << 1000 << 1 << true;
        // 1000/3 and 2000/6 are different pairs of numbers with the same quotient, so comparing
        // numerators and denominators one by one would be too strict.
        QTest::newRow("equal as doubles") << 1000 << 3 << 2000 << 6 << true;
        // integer division took 1000/3 and 1001/3 for the same 333
        QTest::newRow("close but different") << 1000 << 3 << 1001 << 3 << false;
        QTest::newRow("different") << 1000 << 1 << 500 << 1 << false;
    }
    void pso()
    {
        QFETCH(int, xNum);
        QFETCH(int, xDen);
        QFETCH(int, yNum);
        QFETCH(int, yDen);
        QFETCH(bool, result);
        KDeviceConfig::instance()->setCountPerUnit(1, xNum, xDen);
        KDeviceConfig::instance()->setCountPerUnit(2, yNum, yDen);
        m_mgr->setAxisReflect();
        // Asking with false returns false whatever the ratios are. It must not open a box either,
        // since the count below covers both calls and expects at most one.
        QCOMPARE(KActionDispatch::instance()->setVaildPSO(3, false), false);
        QCOMPARE(KActionDispatch::instance()->setVaildPSO(3, true), result);
        QCOMPARE(S::asked().size(), result ? 0 : 1);
        if (!result)
            QCOMPARE(S::asked().first().text, QStringLiteral("无法使用自动曲线，请自行调整！"));
    }

    // Tube mode replaces the X ratio by the W axis' counts per turn; the flat
    // ratio is kept (also through the stored document) and given back.
    void tubeModeKeepsTheFlatRatio()
    {
        KDeviceConfig *d = KDeviceConfig::instance();
        // A ratio with an uneven denominator, so that both numbers, and not just their quotient,
        // must be kept and given back.
        d->setCountPerUnit(1, 1234, 7);
        d->setWAxisCircleCount(360000);
        KActionDispatch *a = KActionDispatch::instance();
        // Answering No leaves the mode off: the ratio stays 1234 and nothing is set aside that a
        // later switch-off could restore.
        S::setScripted({S::No});
        QVERIFY(!a->ensureToOpenCubeMode(true));
        QCOMPARE(d->countNumeratorGetAt(1), 1234);
        QVERIFY(!d->hasFlatXCount());

        S::setScripted({S::Yes});
        QVERIFY(a->ensureToOpenCubeMode(true));
        QVERIFY(d->countNumeratorGetAt(1) != 1234);
        QCOMPARE(d->countDenominatorGetAt(1), 1000);
        QVERIFY(d->hasFlatXCount());
        // The kept ratio is stored together with its motor number, so it can be given back to the
        // motor it was taken from.
        const QJsonObject kept = d->toJson().value("flatXAxisCount").toObject();
        QCOMPARE(kept.value("motor").toInt(), 1);
        QCOMPARE(kept.value("countNumerator").toInt(), 1234);
        QCOMPARE(kept.value("countDenominator").toInt(), 7);

        // a second switch-on keeps the flat ratio, not the tube's
        S::setScripted({S::Yes});
        QVERIFY(a->ensureToOpenCubeMode(true));
        QCOMPARE(d->toJson().value("flatXAxisCount").toObject().value("countNumerator").toInt(), 1234);

        // through the stored form, as after a restart
        KDeviceConfig restarted;
        // A separate object is filled from the stored form, so the kept ratio it reports can come
        // from nowhere but the JSON.
        restarted.fromJson(d->toJson());
        QVERIFY(restarted.hasFlatXCount());

        // switching off, whatever the answer: the ratio is back, nothing kept
        S::setScripted({S::No});
        // The answer No is scripted on purpose: it blocks switching on but must not block the
        // restore, or the machine would stay on the tube ratio.
        QVERIFY(!a->ensureToOpenCubeMode(false));
        QCOMPARE(d->countNumeratorGetAt(1), 1234);
        QCOMPARE(d->countDenominatorGetAt(1), 7);
        QVERIFY(!d->hasFlatXCount());
        QVERIFY(!d->toJson().contains("flatXAxisCount"));
        // a flat machine switched off again changes nothing
        S::setScripted({S::Yes});
        // With nothing kept there is nothing to restore, so a repeated switch-off must leave 1234
        // as it is.
        QVERIFY(!a->ensureToOpenCubeMode(false));
        QCOMPARE(d->countNumeratorGetAt(1), 1234);
    }

    void damagedFlatRatioIsNotTaken_data()
    {
        // The column holds a QJsonValue because one row stores a plain number where an object is
        // expected.
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("not an object") << QJsonValue(5);
        QTest::newRow("motor out of range") << QJsonValue(QJsonObject{{"motor", 40}, {"countNumerator", 1}, {"countDenominator", 1}});
        QTest::newRow("zero denominator") << QJsonValue(QJsonObject{{"motor", 1}, {"countNumerator", 1}, {"countDenominator", 0}});
        QTest::newRow("empty") << QJsonValue(QJsonObject());
    }
    void damagedFlatRatioIsNotTaken()
    {
        QFETCH(QJsonValue, value);
        KDeviceConfig d;
        d.fromJson(QJsonObject{{"flatXAxisCount", value}});
        QVERIFY(!d.hasFlatXCount());
        // Restoring must report false as well, so a damaged entry cannot put a ratio on a motor
        // even if the caller skips hasFlatXCount.
        QVERIFY(!d.restoreFlatXCount());
    }

    // ---- units ----
    void units_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("uiToCore");
        QTest::addColumn<double>("result");
        // The core side is in mm/s here: 1 m/min is 1000 / 60, and 1000 mm/s shown in m/s is 1.
        QTest::newRow("speed m/min in") << "speed" << 2 << 1.0 << true << 1000.0 / 60;
        QTest::newRow("speed m/s out") << "speed" << 1 << 1000.0 << false << 1.0;
        QTest::newRow("speed mm/min out") << "speed" << 3 << 10.0 << false << 600.0;
        // One foot counts as 304.8 mm, so 2 becomes 609.6.
        QTest::newRow("speed feet in") << "speed" << 5 << 2.0 << true << 609.6;
        // A type outside the known ones passes the value through unchanged, in the acceleration
        // and time rows too.
        QTest::newRow("speed unknown type") << "speed" << 9 << 7.0 << true << 7.0;
        // One G is taken as 10000 in core units, so 2 becomes 20000.
        QTest::newRow("acc G in") << "acc" << 1 << 2.0 << true << 20000.0;
        // Per minute squared brings in 60 * 60: 10 * 3600 / 1000 = 36.
        QTest::newRow("acc m/min2 out") << "acc" << 2 << 10.0 << false << 36.0;
        QTest::newRow("acc unknown") << "acc" << -1 << 3.0 << false << 3.0;
        // Ten core units show as 145 psi, a factor of 14.5, and the next row goes back the same
        // way; 1 MPa is 10 core units.
        QTest::newRow("air psi out") << "air" << 1 << 10.0 << false << 145.0;
        QTest::newRow("air psi in") << "air" << 1 << 145.0 << true << 10.0;
        QTest::newRow("air MPa in") << "air" << 2 << 1.5 << true << 15.0;
        // Time is in milliseconds on the core side: 2 min is 2 * 60 * 1000.
        QTest::newRow("time min in") << "time" << 2 << 2.0 << true << 120000.0;
        QTest::newRow("time s out") << "time" << 1 << 1500.0 << false << 1.5;
        QTest::newRow("time unknown") << "time" << 3 << 1500.0 << false << 1500.0;
    }
    // The unit type is not an argument but is read from the settings, so it has to be set before
    // the translation is called.
    void units()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(double, value);
        QFETCH(bool, uiToCore);
        QFETCH(double, result);
        KUserSetting *s = KUserSetting::instance();
        KActionDispatch *a = KActionDispatch::instance();
        double got = 0;
        if (kind == "speed") {
            s->setUnitSpeedType(type);
            got = a->unitSpeedTranslate(value, uiToCore);
        } else if (kind == "acc") {
            s->setUnitAccType(type);
            got = a->unitAccTranslate(value, uiToCore, 7);
        } else if (kind == "air") {
            s->setUnitAirType(type);
            got = a->unitAirTranslate(value, uiToCore);
        } else {
            s->setUnitTimeType(type);
            got = a->unitTimeTranslate(value, uiToCore);
        }
        // QCOMPARE allows doubles a small relative difference, so factors such as 1000 / 60 need
        // not match to the last bit.
        QCOMPARE(got, result);
    }
};

// The macro creates the application object before the test object, so members such as the
// simulator client are built when Qt is already running.
QTEST_MAIN(TestMccConfig)
#include "test_mccconfig.moc"

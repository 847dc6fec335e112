// Settings groups: laser link and axes, second machine, homing, IO and gas,
// outputs and handwheel keys. Their defaults, the homed flag derived on load,
// the truncated DA channel keys, the list loads, the silent string loads, and
// which of their keys travel in the platform export and import.

#include "settings/kusersetting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QMetaProperty prop(const QObject *o, const QByteArray &name)
{
    const QMetaObject *mo = o->metaObject();
    return mo->property(mo->indexOfProperty(name.constData()));
}

QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonObject o = QJsonDocument::fromJson(text, &err).object();
    if (err.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s", text.constData());
    return o;
}

QString listText(const QVariant &v)
{
    QStringList s;
    for (const QVariant &e : v.value<QSequentialIterable>())
        s << e.toString();
    return s.join(QLatin1Char(','));
}

QString repeat(const char *value, int n)
{
    QStringList s;
    for (int i = 0; i < n; ++i)
        s << QLatin1String(value);
    return s.join(QLatin1Char(','));
}

} // namespace

class TestPropertiesGroupsB : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir; // recentFiles.dat goes to the current directory

private slots:
    void initTestCase();

    void defaults_data();
    void defaults();
    void listDefaults_data();
    void listDefaults();

    void homedFlagOnLoad_data();
    void homedFlagOnLoad();
    void truncatedDaChannels_data();
    void truncatedDaChannels();
    void listLoad_data();
    void listLoad();
    void stringsLoadSilently_data();
    void stringsLoadSilently();
    void runTimeKeysIgnored_data();
    void runTimeKeysIgnored();
    void platformExportAndImport_data();
    void platformExportAndImport();
    void splitKeys();
};

void TestPropertiesGroupsB::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestPropertiesGroupsB::defaults_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");
    const auto row = [](const QByteArray &name, const QVariant &v) { QTest::newRow(name.constData()) << name << v; };

    // laser link, cutting aids, tube mode and axis set-up
    row("laserDeviceConnectInfo", QStringLiteral("COM0"));
    row("laserDeviceType", 0);
    row("maxVisionGroup", 32);
    row("macroMoveValue", 0.1);
    row("frontBackStepLength", 100.0);
    row("frontBackSpeed", 100.0);
    row("cutAfterAutoReturned", true);
    row("softwareLimitation", true);
    row("mutiCircle", 2);
    row("coolAngle", 90.0);
    row("logSaveDays", 10);
    row("qmlWarning", true);
    row("systemWarning", true);
    row("cubeRadius", 5.0);
    row("cubeSectionAngle", 45.0);
    row("cubeSectionRadius", 50.0);
    row("cubeCrossAngle", 45.0);
    row("cubeCrossRadius1", 50.0);
    row("cubeCrossRadius2", 30.0);
    row("goZeroBackX", 10.0);
    row("goZeroBackZ", 10.0);
    row("handMicroJoint", false);
    row("automaticMicroJoint", false);
    row("isBreakPointCutPunch", false);
    row("isMacroMove", false);
    row("xSearchHomeState", QString());
    row("ySearchHomeState", QString());
    row("zSearchHomeState", QString());
    row("xAxisMainMoterNum", 1);
    row("yAxisMainMoterNum", 2);
    row("yAxisSlaveMoterNum", 3);
    row("yAxisIsTwoDrive", true);
    row("xAxisIsTwoDrive", false);
    row("zAxisMainMoterNum", 4);
    row("wAxisMainMoterNum", 5);
    row("xAxisMaxSpeed", 3000.0);
    row("wAxisMaxAcc", 50000.0);
    row("heightControllerMoterNum", -1);
    row("isWAxisReturnHome", false);
    for (const char *axis : {"x", "y", "y2", "z", "w"})
        for (const char *input : {"Pos", "Neg", "Org"})
            row(QByteArray(axis) + "Axis" + input + "InputNum", -1);
    row("heightControllerPosInputNum", -1);
    row("heightControllerNegInputNum", -1);
    for (const char *word : {"xAxisStatusPolar", "yAxisStatusPolar", "zAxisStatusPolar", "wAxisStatusPolar",
                             "xAxisSlaveStatusPolar", "yAxisSlaveStatusPolar", "heightControllerStatusPolar",
                             "xPlatformAxisStatusPolar", "yPlatformAxisSlaveStatusPolar"})
        row(word, 0);

    // second-machine axes, double platform, homing, access, IO and gas
    row("xPlatformAxisMainMoterNum", -1);
    row("yPlatformAxisMainMoterNum", 0);
    row("zPlatformAxisMainMoterNum", 0);
    row("xPlatformAxisIsTwoDrive", false);
    row("yPlatformAxisIsTwoDrive", true);
    row("zPlatformAxisIsTwoDrive", true);
    row("zPlatformAxisMaxAcc", 50000.0);
    row("currentPlatformAState", 3);
    row("currentPlatformBState", 3);
    row("repeatFreq", 50.0);
    row("doubleInterpCutCount", 1);
    row("doubleInterpLobeCount", 1);
    row("isCheckReturnHome", true);
    row("isReturnHome", true);
    row("returnHomeToLimitSpeed", 50.0);
    row("returnHomeSearchHomeSpeed", 10.0);
    row("focusFirstReturnHome", true);
    row("stepValue", 20.0);
    row("commonValue", 20.0);
    row("fastValue", 100.0);
    row("isSelectCutButVisionAllMark", true);
    row("upperInterpolartion", true);
    row("isUseFrogJump", true);
    row("constFollowHeight", 10.0);
    row("visionConfigXMoveType", false);
    row("startConfig", false);
    row("currentAdminMode", 0);
    row("boardIOCountsType", 2);
    row("ioMutiFileComplete", -1);
    row("ioMutiFileCompleteToCut", false);
    row("daLaserOnNum", 3);
    row("daLaserOnNum_2", 0);
    row("ioEmergencyStopAlwaysHigh", true);
    row("heartBeatTime", 500.0);
    row("ioHeartBeat", -1);
    for (const char *gas : {"NormalAir", "Oxygen", "Nitrogen"}) {
        row(QByteArray("io") + gas + "On", -1);
        row(QByteArray("da") + gas + "Num", 4);
        row(QByteArray("da") + gas + "Value", 10.0);
        row(QByteArray("io") + gas + "Warning", -1);
        row(QByteArray("io") + gas + "WarningAlwaysHigh", true);
        row(QByteArray("ioHighpre") + gas + "On", -1);
        row(QByteArray("ioHighpre") + gas + "WarningAlwaysHigh", true);
    }
    row("normalAirMaxValue", 100.0);
    row("oxygenMaxValue", 100.0);
    row("nitrogenMaxValue", 100.0);
    row("ioAirOn", -1);
    row("ioLowpreWarningAlwaysHigh", true);
    row("maxAirDa", 10.0);
    row("isAirOffToClearAirPre", true);

    // outputs, machine texts, handwheel keys, ball-bar test, axes and switches
    for (const char *ind : {"RedLaserIndicate", "LaserIndicate", "WarningLight", "WarningRing", "ReadySignal",
                            "CutIndicate"}) {
        row(QByteArray("enableTwinkleIO") + ind, false);
        row(QByteArray("io") + ind, -1);
        row(QByteArray("onTimeTwinkleIO") + ind, 0);
        row(QByteArray("offTimeTwinkleIO") + ind, 0);
    }
    row("delaySplitZoneOutputTimeMs", 5000.0);
    row("ioPlatformALoadSignal", -1);
    row("ioPlatformBUnLoadSignalAlwaysHigh", false);
    row("softwareName", QStringLiteral("Varnex"));
    row("machineName", QString());
    row("configCurrentTab", QStringLiteral("总览"));
    for (int k = 1; k <= 5; ++k) {
        row(QStringLiteral("Key%1HandleBoxDoActionKey").arg(k).toLatin1(), QStringLiteral("无动作"));
        row(QStringLiteral("FnKey%1HandleBoxDoActionKey").arg(k).toLatin1(), QStringLiteral("无动作"));
    }
    row("twoDriveTolLimit", 100);
    row("twoDriveDangerousTolLimit", 30000);
    row("p2CurrentPlatformIndex", 1);
    row("p2CurrentXAxisIndex", 1);
    row("currentPlatformIndex", 0);
    row("platform1CutRangeLeft", 0.0);
    row("platform1CutRangeTop", 500.0);
    row("platform1CutRangeBottom", 0.0);
    row("platform1CutRangeRight", 400.0);
    row("platform2CutRangeLeft", 600.0);
    row("platform2CutRangeTop", 500.0);
    row("platform2CutRangeBottom", 0.0);
    row("platform2CutRangeRight", 1000.0);
    row("ballBarChcZ", 100.0);
    row("ballBarSpacing", 1.5);
    row("ballBarCircleSpeed", 100.0);
    row("ballBarXYSpeed", 50.0);
    row("ballBarSpacingTime", 5000.0);
    row("ballBarDoCircleCount", 2);
    row("ballBarIsContinue", 0);
    row("ballBarIsHideChcCap", false);
    row("craftType", 0);
    row("leadInShouldResetAngle", false);
    for (const char *sw : {"softwareLimitation", "autoReturnOrigin", "followOn", "motorInterf", "upperInterpolartion",
                           "usePSO", "cubeSectionDialog", "cubeCrossDialog", "cubeProjectOnTube"})
        row(QByteArray("isShow_") + sw, true);
    row("ccwBtnToolTip", QString());
    row("isChangeEntitysReSort", true);
    row("isVisionFailedPopMsgBox", true);
    row("isVisionContinueUseSpace", true);
    row("showViewName", QString());
}

void TestPropertiesGroupsB::defaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);
    KUserSetting s;
    const QMetaProperty p = prop(&s, name);
    QVERIFY2(p.isValid(), name.constData());
    const QVariant v = p.read(&s);
    QCOMPARE(v.userType(), expected.userType());
    QCOMPARE(v, expected);
}

void TestPropertiesGroupsB::listDefaults_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cutNumb") << QByteArray("cutNumb") << repeat("1", 20);
    QTest::newRow("laserOpenDelay") << QByteArray("laserOpenDelay") << repeat("0", 20);
    QTest::newRow("configJogOneAxisAccTime") << QByteArray("configJogOneAxisAccTime") << repeat("50", 16);
    QTest::newRow("configJogOneAxisSpeed") << QByteArray("configJogOneAxisSpeed") << repeat("50", 16);
    QTest::newRow("configJogOneAxisCount") << QByteArray("configJogOneAxisCount") << repeat("1000", 16);
    QTest::newRow("configOneAxisControlMode") << QByteArray("configOneAxisControlMode") << repeat("0", 16);
    QTest::newRow("isVisionGroupHasValue") << QByteArray("isVisionGroupHasValue") << repeat("false", 33);
    QTest::newRow("isVisionGroupNeedCut") << QByteArray("isVisionGroupNeedCut") << repeat("true", 33);
}

void TestPropertiesGroupsB::listDefaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    KUserSetting s;
    QCOMPARE(listText(prop(&s, name).read(&s)), expected);
}

void TestPropertiesGroupsB::homedFlagOnLoad_data()
{
    QTest::addColumn<bool>("viaImport");
    QTest::addColumn<bool>("checkBefore");
    QTest::addColumn<bool>("homedBefore");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("checkAfter");
    QTest::addColumn<bool>("homedAfter");
    QTest::addColumn<int>("homedSignals");

    for (bool imp : {false, true}) {
        const QByteArray how = imp ? "import, " : "load, ";
        QTest::newRow(how + "alarm on in document") << imp << true << true << QByteArray(R"({"isCheckReturnHome":true})")
                                                    << true << false << 1;
        QTest::newRow(how + "key absent") << imp << true << true << QByteArray("{}") << true << false << 1;
        QTest::newRow(how + "alarm off in document") << imp << true << true
                                                     << QByteArray(R"({"isCheckReturnHome":false})") << false << true
                                                     << 0;
        QTest::newRow(how + "alarm off, machine counted unhomed")
            << imp << true << false << QByteArray(R"({"isCheckReturnHome":false})") << false << true << 1;
        QTest::newRow(how + "already unhomed, alarm on") << imp << true << false << QByteArray("{}") << true << false
                                                         << 0;
        QTest::newRow(how + "non-boolean reads false") << imp << true << true
                                                       << QByteArray(R"({"isCheckReturnHome":1})") << false << true
                                                       << 0;
        QTest::newRow(how + "homed key itself is ignored")
            << imp << false << false << QByteArray(R"({"isReturnHome":false})") << false << true << 1;
    }
}

void TestPropertiesGroupsB::homedFlagOnLoad()
{
    QFETCH(bool, viaImport);
    QFETCH(bool, checkBefore);
    QFETCH(bool, homedBefore);
    QFETCH(QByteArray, json);
    QFETCH(bool, checkAfter);
    QFETCH(bool, homedAfter);
    QFETCH(int, homedSignals);

    KUserSetting s;
    s.setIsCheckReturnHome(checkBefore);
    s.setIsReturnHome(homedBefore);
    QSignalSpy spy(&s, &KUserSetting::isReturnHomeChanged);
    if (viaImport)
        s.readPlatformConfig(parse(json));
    else
        s.fromJson(parse(json));
    QCOMPARE(s.isCheckReturnHome(), checkAfter);
    QCOMPARE(s.isReturnHome(), homedAfter);
    QCOMPARE(spy.count(), homedSignals);
}

void TestPropertiesGroupsB::truncatedDaChannels_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value"); // JSON text
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("signalCount");

    for (const char *key : {"daNormalAirNum", "daOxygenNum", "daNitrogenNum"}) {
        const QByteArray k(key);
        QTest::newRow(k + " 2.9") << k << QByteArray("2.9") << 2 << 1;
        QTest::newRow(k + " -1.5") << k << QByteArray("-1.5") << -1 << 1;
        QTest::newRow(k + " 1") << k << QByteArray("1") << 1 << 1;
        QTest::newRow(k + " 4.99 equals default") << k << QByteArray("4.99") << 4 << 0;
        QTest::newRow(k + " string") << k << QByteArray(R"("3")") << 0 << 1;
        QTest::newRow(k + " boolean") << k << QByteArray("true") << 0 << 1;
        QTest::newRow(k + " beyond int") << k << QByteArray("1e12") << 0 << 1;
    }
    // The other int keys of the groups keep the plain rule: a fraction reads 0.
    QTest::newRow("ioOxygenOn 2.9") << QByteArray("ioOxygenOn") << QByteArray("2.9") << 0 << 1;
    QTest::newRow("daLaserOnNum 2.9") << QByteArray("daLaserOnNum") << QByteArray("2.9") << 0 << 1;
    QTest::newRow("daLaserOnNum_2 1.5") << QByteArray("daLaserOnNum_2") << QByteArray("1.5") << 0 << 0;
    QTest::newRow("ioWarningLight string is output 0") << QByteArray("ioWarningLight") << QByteArray(R"("abc")") << 0
                                                       << 1;
    QTest::newRow("ioWarningLight 7") << QByteArray("ioWarningLight") << QByteArray("7") << 7 << 1;
    QTest::newRow("twoDriveTolLimit 150.5") << QByteArray("twoDriveTolLimit") << QByteArray("150.5") << 0 << 1;
}

void TestPropertiesGroupsB::truncatedDaChannels()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QFETCH(int, signalCount);

    KUserSetting s;
    const QMetaProperty p = prop(&s, name);
    QSignalSpy spy(&s, p.notifySignal());
    s.readPlatformConfig(parse("{\"" + name + "\":" + value + "}"));
    QCOMPARE(p.read(&s).toInt(), expected);
    QCOMPARE(spy.count(), signalCount);

    // Saving writes the value back as a whole number.
    QJsonObject out;
    s.writePlatformConfig(out);
    QCOMPARE(out.value(QLatin1String(name)), QJsonValue(expected));
}

void TestPropertiesGroupsB::listLoad_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value"); // JSON text
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("signalCount");

    const QString ones = repeat("1", 18);
    QTest::newRow("cutNumb two numbers") << QByteArray("cutNumb") << QByteArray("[5,0.5]")
                                         << QStringLiteral("5,0.5,") + ones << 2;
    QTest::newRow("cutNumb unchanged numbers still signal") << QByteArray("cutNumb") << QByteArray("[1,1,1]")
                                                            << repeat("1", 20) << 3;
    QTest::newRow("cutNumb empty array") << QByteArray("cutNumb") << QByteArray("[]") << repeat("1", 20) << 0;
    QTest::newRow("cutNumb not an array") << QByteArray("cutNumb") << QByteArray("7") << repeat("1", 20) << 0;
    QTest::newRow("cutNumb non-number element reads 0") << QByteArray("cutNumb") << QByteArray(R"(["x",2])")
                                                        << QStringLiteral("0,2,") + ones << 2;
    QTest::newRow("cutNumb 25 numbers keep 20 entries")
        << QByteArray("cutNumb") << QByteArray("[2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,9,9,9,9,9]")
        << repeat("2", 20) << 20;
    QTest::newRow("laserOpenDelay one number") << QByteArray("laserOpenDelay") << QByteArray("[12.5]")
                                               << QStringLiteral("12.5,") + repeat("0", 19) << 1;
    QTest::newRow("configJogOneAxisSpeed 3 numbers")
        << QByteArray("configJogOneAxisSpeed") << QByteArray("[1,2,3]") << QStringLiteral("1,2,3,") + repeat("50", 13)
        << 3;
    QTest::newRow("configJogOneAxisSpeed 20 numbers")
        << QByteArray("configJogOneAxisSpeed")
        << QByteArray("[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,8,8,8,8]") << repeat("7", 16) << 16;
    QTest::newRow("configOneAxisControlMode fraction reads 0")
        << QByteArray("configOneAxisControlMode") << QByteArray("[1,2.5,3]")
        << QStringLiteral("1,0,3,") + repeat("0", 13) << 3;
}

void TestPropertiesGroupsB::listLoad()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QFETCH(int, signalCount);

    KUserSetting s;
    const QMetaProperty p = prop(&s, name);
    QSignalSpy spy(&s, p.notifySignal());
    s.fromJson(parse("{\"" + name + "\":" + value + "}"));
    QCOMPARE(listText(p.read(&s)), expected);
    QCOMPARE(spy.count(), signalCount);

    // A following save still writes every entry.
    const QJsonArray saved = s.toJson().value(QLatin1String(name)).toArray();
    QCOMPARE(saved.size(), expected.count(QLatin1Char(',')) + 1);
}

void TestPropertiesGroupsB::stringsLoadSilently_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value"); // JSON text
    QTest::addColumn<QString>("expected");

    QTest::newRow("port name") << QByteArray("laserDeviceConnectInfo") << QByteArray(R"("COM3")") << "COM3";
    QTest::newRow("height controller address") << QByteArray("heightControllerIP") << QByteArray(R"("10.1.2.3")")
                                               << "10.1.2.3";
    QTest::newRow("card address") << QByteArray("mccBoardIP") << QByteArray(R"("10.1.2.4")") << "10.1.2.4";
    QTest::newRow("platform A file") << QByteArray("platformAFilePath") << QByteArray(R"("D:\\作业\\a.vxj")")
                                     << "D:\\作业\\a.vxj";
    QTest::newRow("focus steps") << QByteArray("repeatFocusForDoubleInterp") << QByteArray(R"("0.1/0.2/")")
                                 << "0.1/0.2/";
    QTest::newRow("machine name") << QByteArray("machineName") << QByteArray(R"("一号机")") << "一号机";
    QTest::newRow("key binding") << QByteArray("FnKey3HandleBoxDoActionKey") << QByteArray(R"("回原点")")
                                 << "回原点";
    QTest::newRow("copyright text") << QByteArray("copyrightInfo") << QByteArray(R"("A\nB\nC")") << "A\nB\nC";
    QTest::newRow("number empties a string") << QByteArray("softwareName") << QByteArray("5") << "";
}

void TestPropertiesGroupsB::stringsLoadSilently()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    KUserSetting s;
    const QMetaProperty p = prop(&s, name);
    QSignalSpy spy(&s, p.notifySignal());
    s.fromJson(parse("{\"" + name + "\":" + value + "}"));
    QCOMPARE(p.read(&s).toString(), expected);
    QCOMPARE(spy.count(), 0);

    // A number with another value does signal (connectType beside the port name).
    QSignalSpy typeSpy(&s, &KUserSetting::connectTypeChanged);
    s.fromJson(parse(R"({"connectType":3})"));
    QCOMPARE(typeSpy.count(), 1);
}

void TestPropertiesGroupsB::runTimeKeysIgnored_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value"); // JSON text differing from the default
    for (const auto &r : std::initializer_list<std::pair<const char *, const char *>>{
             {"isRepeateCut", "true"},
             {"remainRepeateCutCount", "5"},
             {"isAllowBreakPointCut", "true"},
             {"currentMarkIndex", "3"},
             {"maxVisionGroup", "8"},
             {"xSearchHomeState", R"("回零完成")"},
             {"isReturnHome", "false"},
             {"currentPlatformAState", "0"},
             {"isDoublePlatformMode", "true"},
             {"autoModeIsPaused", "true"},
             {"zShowValue", "12"},
             {"visionConfigXMoveType", "true"},
             {"startConfig", "true"},
             {"currentAdminMode", "1"},
             {"configCurrentTab", R"("密码设置")"},
             {"currentPlatformIndex", "1"},
             {"ballBarCurrentIndex", "4"},
             {"ballBarIsContinue", "1"},
             {"isEnableInputActions", "true"},
             {"isChangeEntitysReSort", "false"},
             {"showViewName", R"("v")"},
         })
        QTest::newRow(r.first) << QByteArray(r.first) << QByteArray(r.second);
}

void TestPropertiesGroupsB::runTimeKeysIgnored()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);

    KUserSetting s;
    s.setIsCheckReturnHome(false); // keeps the derived homed flag at its default
    const QMetaProperty p = prop(&s, name);
    const QVariant before = p.read(&s);
    QSignalSpy spy(&s, p.notifySignal());
    const QJsonObject doc = parse("{\"" + name + "\":" + value + ",\"isCheckReturnHome\":false}");
    s.fromJson(doc);
    s.readPlatformConfig(doc);
    QCOMPARE(p.read(&s), before);
    QCOMPARE(spy.count(), 0);

    QVERIFY(!s.toJson().contains(QLatin1String(name)));
    QJsonObject exported;
    s.writePlatformConfig(exported);
    QVERIFY(!exported.contains(QLatin1String(name)));
}

void TestPropertiesGroupsB::platformExportAndImport_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value"); // JSON text differing from the default
    QTest::addColumn<bool>("travels");

    const auto row = [](const char *name, const char *value, bool travels) {
        QTest::newRow(name) << QByteArray(name) << QByteArray(value) << travels;
    };
    // platform keys
    row("laserDeviceConnectInfo", R"("COM5")", true);
    row("isCutCube", "true", true);
    row("logSaveDays", "30", true);
    row("yAxisSlaveMoterNum", "6", true);
    row("wIsBusSearchHome", "true", true);
    row("yPlatformAxisSlavePositionDirMode", "1", true);
    row("platformBWorkPoint", "250.5", true);
    row("doubleInterpX2Y2Nakename", R"("右下")", true);
    row("isCheckReturnHome", "false", true);
    row("heightControllerIP", R"("192.168.10.2")", true);
    row("ioAirWarningAlwaysHigh", "false", true);
    row("ioWarningLight", "9", true);
    row("offTimeTwinkleIOCutIndicate", "250", true);
    row("Key1HandleBoxDoActionKey", R"("暂停")", true);
    row("platform2CutRangeRight", "1200", true);
    row("isShow_usePSO", "false", true);
    row("openGLType", "2", true);
    row("upBtnToolTip", R"("上")", true);
    // user keys stay out of the platform configuration
    row("repeateCutCount", "3", false);
    row("cubeRadius", "7.5", false);
    row("platformACsType", "4", false);
    row("platformBFilePath", R"("b.vxj")", false);
    row("stepValue", "2", false);
    row("copyrightInfo", R"("x")", false);
    row("currentSortType", "5", false);
    row("ballBarCircleX", "12", false);
    row("maxAllowableError", "0.5", false);
    row("isQuickReadFile", "true", false);
    row("openFileAutoFitChangeZeroPosition", "true", false);
}

void TestPropertiesGroupsB::platformExportAndImport()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, travels);

    // Export: set the value by a full load, then write the platform part.
    KUserSetting source;
    const QJsonObject doc = parse("{\"" + name + "\":" + value + "}");
    source.fromJson(doc);
    const QJsonValue v = doc.value(QLatin1String(name));
    QVERIFY2(source.toJson().value(QLatin1String(name)) == v, "full load and save carry every stored key");
    QJsonObject exported;
    source.writePlatformConfig(exported);
    QCOMPARE(exported.contains(QLatin1String(name)), travels);
    if (travels)
        QCOMPARE(exported.value(QLatin1String(name)), v);

    // Import: a platform file holding the key applies it only when it travels.
    KUserSetting target;
    const QVariant before = prop(&target, name).read(&target);
    target.readPlatformConfig(doc);
    const QJsonValue got = target.toJson().value(QLatin1String(name));
    if (travels)
        QCOMPARE(got, v);
    else
        QCOMPARE(prop(&target, name).read(&target), before);
}

void TestPropertiesGroupsB::splitKeys()
{
    KUserSetting source;
    source.setBoardIOCountsType(0);
    source.setIoMutiFileCompleteToCut(true);
    source.setIoMutiFileComplete(11);
    source.setIsUseMutiFile(true);

    const QStringList split{QStringLiteral("boardIOCountsType"), QStringLiteral("ioMutiFileCompleteToCut"),
                            QStringLiteral("ioMutiFileComplete"), QStringLiteral("isUseMutiFile")};
    QJsonObject exported;
    source.writePlatformConfig(exported);
    const QJsonObject full = source.toJson();
    for (const QString &k : split) {
        QVERIFY2(!exported.contains(k), qPrintable(k));
        QVERIFY2(full.contains(k), qPrintable(k));
    }

    // An exported file leaves them as they are on import.
    KUserSetting target;
    target.readPlatformConfig(exported);
    QCOMPARE(target.boardIOCountsType(), 2);
    QCOMPARE(target.ioMutiFileComplete(), -1);
    QCOMPARE(target.isUseMutiFile(), false);

    // A file that holds them applies them; so does a full load.
    target.readPlatformConfig(full);
    QCOMPARE(target.boardIOCountsType(), 0);
    QCOMPARE(target.ioMutiFileCompleteToCut(), true);
    QCOMPARE(target.ioMutiFileComplete(), 11);
    QCOMPARE(target.isUseMutiFile(), true);

    KUserSetting loaded;
    loaded.fromJson(full);
    QCOMPARE(loaded.boardIOCountsType(), 0);
    QCOMPARE(loaded.ioMutiFileComplete(), 11);
}

QTEST_GUILESS_MAIN(TestPropertiesGroupsB)
#include "test_properties_groups_b.moc"

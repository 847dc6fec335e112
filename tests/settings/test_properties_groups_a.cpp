// Settings groups: display and motion, report and craft defaults, clean-up and
// edge finding. Truncated loads, the craft defaults carried by job files, and the
// split between stored, platform and run-time properties of these groups.

#include "settings/kjobcraftkeys.h"
#include "settings/kusersetting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointF>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Each test works on its own settings object, fresh from the constructor.
KUserSetting *g_settings = nullptr;
KUserSetting *settings() { return g_settings; }

QMetaProperty prop(const char *name)
{
    const QMetaObject *mo = settings()->metaObject();
    return mo->property(mo->indexOfProperty(name));
}

QVariant read(const char *name) { return prop(name).read(settings()); }

std::unique_ptr<QSignalSpy> spyOn(const char *name)
{
    const QMetaProperty p = prop(name);
    return std::make_unique<QSignalSpy>(settings(), p.notifySignal());
}

// The properties of these groups that are never stored.
const char *const kRunTime[] = {
    "drawFrameTimeMs", "jogStopSpeed", "currentPLCModel", "normalBkColor", "buttonBkColor",
    "fontColor", "toZeroPointing", "isRelativePos", "isAbsolutePos", "isEnableVisionGroupMode",
    "isVisionGroupModeRecoverCuttingMode", "isVisioning", "lockCraft",
    "isModifyEntitys", "preLeadCheck", "remainManualSortType", "releaseOrReverseTol",
    "isEnableFast", "visibleJogTips", "currentTextString", "currentTextFont", "currentTextHeight",
    "currentTextWidthScale", "findEdgeAxisX_pt1", "findEdgeAxisX_pt2", "findEdgeAxisY_pt1",
    "placeOrginPoint", "placeAngle", "isPlaceInit",
};

// The platform-part properties of these groups.
const char *const kPlatform[] = {
    "jogSpeedZ", "jogSpeedW", "zReturnHomeToLimitSpeed", "zReturnHomeSearchHomeSpeed",
};

} // namespace

class TestPropertiesGroupsA : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;   // recentFiles.dat is written to the current directory
    std::unique_ptr<KUserSetting> m_settings;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults_data();
    void defaults();

    void truncatedIntLoad_data();
    void truncatedIntLoad();
    void splineToleranceMinimum_data();
    void splineToleranceMinimum();

    void userPartOfDefaults_data();
    void userPartOfDefaults();
    void runTimeKeysNeverWritten_data();
    void runTimeKeysNeverWritten();
    void platformPartHoldsOnlyPlatformKeys();
    void documentPartsOverTheGroups();
    void loadSidesOfTheParts_data();
    void loadSidesOfTheParts();

    void pointLoad_data();
    void pointLoad();
    void flagHeldInNumber_data();
    void flagHeldInNumber();
    void pairsStayIndependent_data();
    void pairsStayIndependent();

    void jobCraftKeysAreTheCraftDefaultsRange();
    void jobCraftKeysWrite();
    void jobCraftKeysRoundTrip();
    void jobCraftKeysRead_data();
    void jobCraftKeysRead();
};

void TestPropertiesGroupsA::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestPropertiesGroupsA::init()
{
    m_settings = std::make_unique<KUserSetting>();
    g_settings = m_settings.get();
}

void TestPropertiesGroupsA::cleanup()
{
    g_settings = nullptr;
    m_settings.reset();
}

void TestPropertiesGroupsA::defaults_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("expected");

    auto row = [](const char *name, const QVariant &v) { QTest::newRow(name) << QByteArray(name) << v; };
    // display, motion, gas and following
    row("simpleDrawRatio", 3.0);
    row("isSimpleDraw", true);
    row("dockedType", 1);
    row("csType", 1);
    row("normalBkColor", QStringLiteral("white"));
    row("fontColor", QStringLiteral("black"));
    row("onlyCutSelected", false);
    row("currentRelativeZero", QPointF(0, 0));
    row("cornerCtrlPrecision", 0.05);
    row("startPointAngle", 45.0);
    row("circleStartPointPos", 0);
    row("defaultAirPre", 3.0);
    row("coolPointDelayTime", 5.0);
    row("frogNoJumpLength", 10.0);
    row("jogSpeedZ", 20.0);
    row("jogSpeedW", 200.0);
    row("visionGroupOrder", 11);
    row("motorInterfereStartOverDis", -5.0);
    row("motorInterfereRepeatTime", 1);
    // the external editor is a program started with the file as its argument;
    // none is set at first (the built-in editor serves until one is chosen)
    row("defualtJsEditPath", QString());
    // report, lubrication, cut order and craft defaults
    row("areaUnitPrice", 2.0);
    row("lubricateSpaceTime", 60);
    row("lubricateControlOutput", -1);
    row("pumpOverpressureInput", -1);
    row("oilLowLevelInput", -1);
    row("correctionType", false);
    row("tagType", 0);
    row("sortByLayer", true);
    row("sortNoReverse", false);
    row("autoLocate", false);
    row("preLeadCheck", true);
    row("remainManualSortType", 0);
    row("leadwireChangePos", true);
    row("leadwireChangeSize", true);
    row("startPointType", 1);
    row("releaseOrReverseTol", 0.05);
    row("zReturnHomeToLimitSpeed", 10.0);
    row("microJointByCountOrInterval", true);
    row("microJointCount", 4);
    row("expandOrReduceType", 1);
    // clean-up, fly-cut, focus test and edge finding
    row("splineToPolylineTol", 0.05);
    row("usePolylineSmooth", false);
    row("circleFlyCutSortType", 10);
    row("focusTestFocusStartPos", -10.0);
    row("focusTestFocusSpacing", 0.2);
    row("currentTextString", QString());
    row("currentTextHeight", 0.0);
    row("currentTextWidthScale", 0.0);
    row("findEdgeAxisX_pt1", QPointF(400, 400));
    row("findEdgeAxisX_pt2", QPointF(900, 300));
    row("findEdgeAxisY_pt1", QPointF(400, 1300));
    row("placeOrginPoint", QPointF(0, 0));
    row("placeAngle", 0.0);
    row("isPlaceInit", 0.0);
    row("manualFindEdgeType", 1);
}

// Kind and value of the constructor defaults.
void TestPropertiesGroupsA::defaults()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, expected);
    const QMetaProperty p = prop(name.constData());
    QVERIFY2(p.isValid(), name.constData());
    const QVariant actual = p.read(settings());
    QCOMPARE(actual.userType(), expected.userType());
    QCOMPARE(actual, expected);
}

void TestPropertiesGroupsA::truncatedIntLoad_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<int>("expected");

    QTest::newRow("edge type 3") << QByteArray("manualFindEdgeType") << QJsonValue(3) << 3;
    QTest::newRow("edge type 2.7 cuts") << QByteArray("manualFindEdgeType") << QJsonValue(2.7) << 2;
    QTest::newRow("edge type -0.5 cuts to 0") << QByteArray("manualFindEdgeType") << QJsonValue(-0.5) << 0;
    QTest::newRow("edge type -2.7 cuts toward zero") << QByteArray("manualFindEdgeType") << QJsonValue(-2.7) << -2;
    QTest::newRow("edge type 1.0 unchanged") << QByteArray("manualFindEdgeType") << QJsonValue(1.0) << 1;
    QTest::newRow("edge type string") << QByteArray("manualFindEdgeType") << QJsonValue(QStringLiteral("3")) << 0;
    QTest::newRow("edge type bool") << QByteArray("manualFindEdgeType") << QJsonValue(true) << 0;
    QTest::newRow("edge type null") << QByteArray("manualFindEdgeType") << QJsonValue() << 0;
    QTest::newRow("edge type array") << QByteArray("manualFindEdgeType") << QJsonValue(QJsonArray{2}) << 0;
    // the other ints of these groups read a fraction as 0
    QTest::newRow("docking 2.7 is not whole") << QByteArray("dockedType") << QJsonValue(2.7) << 0;
    QTest::newRow("fly-cut order 2.7 is not whole") << QByteArray("circleFlyCutSortType") << QJsonValue(2.7) << 0;
    QTest::newRow("micro-joints 4.5 is not whole") << QByteArray("microJointCount") << QJsonValue(4.5) << 0;
    QTest::newRow("fly-cut order 99 not clamped") << QByteArray("circleFlyCutSortType") << QJsonValue(99) << 99;
}

void TestPropertiesGroupsA::truncatedIntLoad()
{
    QFETCH(QByteArray, name);
    QFETCH(QJsonValue, json);
    QFETCH(int, expected);

    const int before = read(name.constData()).toInt();
    auto spy = spyOn(name.constData());
    settings()->fromJson(QJsonObject{{QString::fromLatin1(name), json}});
    QCOMPARE(read(name.constData()).toInt(), expected);
    QCOMPARE(spy->count(), before == expected ? 0 : 1);
}

void TestPropertiesGroupsA::splineToleranceMinimum_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    // Curves are flattened at this tolerance: 0 or less gave NaN points and
    // lost the contour, a tiny one a flood of points. 0.001 is the least.
    QTest::newRow("zero") << 0.0 << 0.001;
    QTest::newRow("negative") << -0.5 << 0.001;
    QTest::newRow("tiny") << 1e-9 << 0.001;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.001;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 0.001;
    QTest::newRow("the minimum") << 0.001 << 0.001;
    QTest::newRow("above") << 0.02 << 0.02;
}

void TestPropertiesGroupsA::splineToleranceMinimum()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    settings()->setSplineToPolylineTol(0.05);
    settings()->setSplineToPolylineTol(value);
    QCOMPARE(settings()->splineToPolylineTol(), expected);
    // A stored document goes through the same setter.
    settings()->setSplineToPolylineTol(0.05);
    if (std::isfinite(value)) {
        settings()->fromJson(QJsonObject{{QStringLiteral("splineToPolylineTol"), value}});
        QCOMPARE(settings()->splineToPolylineTol(), expected);
    }
    settings()->setSplineToPolylineTol(0.05);
}

void TestPropertiesGroupsA::userPartOfDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    QTest::newRow("splineToPolylineTol") << "splineToPolylineTol" << QJsonValue(0.05);
    QTest::newRow("circleFlyCutSortType") << "circleFlyCutSortType" << QJsonValue(10);
    QTest::newRow("focusTestFocusStartPos") << "focusTestFocusStartPos" << QJsonValue(-10);
    QTest::newRow("manualFindEdgeType") << "manualFindEdgeType" << QJsonValue(1);
    QTest::newRow("lubricateControlOutput") << "lubricateControlOutput" << QJsonValue(-1);
    QTest::newRow("microJointCount") << "microJointCount" << QJsonValue(4);
    QTest::newRow("compensateExpand") << "compensateExpand" << QJsonValue(0.05);
    QTest::newRow("startPointAngle") << "startPointAngle" << QJsonValue(45);
    QTest::newRow("currentRelativeZero") << "currentRelativeZero" << QJsonValue(QJsonArray{0, 0});
    QTest::newRow("defualtJsEditPath") << "defualtJsEditPath" << QJsonValue(QString());
    QTest::newRow("onlyCutSelected") << "onlyCutSelected" << QJsonValue(false);
    QTest::newRow("usePolylineSmooth") << "usePolylineSmooth" << QJsonValue(false);
    // the billing of the production report is kept across a restart
    QTest::newRow("showBillingInfo") << "showBillingInfo" << QJsonValue(false);
    QTest::newRow("areaUnitPrice") << "areaUnitPrice" << QJsonValue(2);
    QTest::newRow("workTimeUnitPrice") << "workTimeUnitPrice" << QJsonValue(2);
}

void TestPropertiesGroupsA::userPartOfDefaults()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);
    const QJsonObject doc = settings()->toJson();
    QVERIFY2(doc.contains(key), qPrintable(key));
    QCOMPARE(doc.value(key), expected);
}

void TestPropertiesGroupsA::runTimeKeysNeverWritten_data()
{
    QTest::addColumn<QString>("key");
    for (const char *name : kRunTime)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Neither part of the settings document holds a run-time value, also after it changed.
void TestPropertiesGroupsA::runTimeKeysNeverWritten()
{
    QFETCH(QString, key);
    const QByteArray name = key.toLatin1();
    const QVariant v = read(name.constData());
    QVariant other;
    switch (v.userType()) {
    case QMetaType::Bool: other = !v.toBool(); break;
    case QMetaType::Int: other = v.toInt() + 3; break;
    case QMetaType::Double: other = v.toDouble() + 3.5; break;
    case QMetaType::QString: other = QStringLiteral("changed"); break;
    case QMetaType::QPointF: other = QPointF(7, 8); break;
    default: QFAIL("unexpected kind");
    }
    QVERIFY(prop(name.constData()).write(settings(), other));

    QVERIFY(!settings()->toJson().contains(key));
    QJsonObject platform;
    settings()->writePlatformConfig(platform);
    QVERIFY(!platform.contains(key));

    // and loading a document that happens to carry the key leaves it alone
    const QVariant changed = read(name.constData());
    QJsonObject doc{{key, QJsonValue::fromVariant(v)}};
    if (v.userType() == QMetaType::QPointF)
        doc.insert(key, QJsonArray{0, 0});
    settings()->fromJson(doc);
    QCOMPARE(read(name.constData()), changed);
}

void TestPropertiesGroupsA::platformPartHoldsOnlyPlatformKeys()
{
    QJsonObject platform;
    settings()->writePlatformConfig(platform);
    QCOMPARE(platform.value("jogSpeedZ"), QJsonValue(20));
    QCOMPARE(platform.value("jogSpeedW"), QJsonValue(200));
    QCOMPARE(platform.value("zReturnHomeToLimitSpeed"), QJsonValue(10));
    QCOMPARE(platform.value("zReturnHomeSearchHomeSpeed"), QJsonValue(10));
}

// Over every property of these groups (declaration index 0 to 260, the recent-file
// list at 184 aside): the platform part holds exactly the platform ones, the whole
// document every one that is not run-time state.
void TestPropertiesGroupsA::documentPartsOverTheGroups()
{
    const QSet<QByteArray> platformNames(std::begin(kPlatform), std::end(kPlatform));
    QSet<QByteArray> runTimeNames(std::begin(kRunTime), std::end(kRunTime));
    runTimeNames << "isSoftwareInitFinash" << "isMessageBoxPopping" << "isVisionGroupHasValue"
                 << "isVisionGroupNeedCut";
    QJsonObject platform;
    settings()->writePlatformConfig(platform);
    const QJsonObject doc = settings()->toJson();

    int stored = 0, seen = 0;
    for (const KSettingProperty &row : KUserSettingBase::propertyTable()) {
        if (row.index > 260 || row.index == 184)
            continue;
        ++seen;
        const QByteArray name(row.name);
        const QString key = QString::fromLatin1(name);
        QVERIFY2(platform.contains(key) == platformNames.contains(name), row.name);
        QVERIFY2(doc.contains(key) == !runTimeNames.contains(name), row.name);
        stored += doc.contains(key) ? 1 : 0;
    }
    QCOMPARE(seen, 260);
    // 93 + 2 of the first group, 66 + 2 of the second (the report's billing
    // switch and prices among them), 64 of the third
    QCOMPARE(stored, 227);
}

void TestPropertiesGroupsA::loadSidesOfTheParts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("platformKey");

    QTest::newRow("jogSpeedZ") << "jogSpeedZ" << QJsonValue(55.5) << true;
    QTest::newRow("jogSpeedW") << "jogSpeedW" << QJsonValue(66.5) << true;
    QTest::newRow("zReturnHomeToLimitSpeed") << "zReturnHomeToLimitSpeed" << QJsonValue(3.5) << true;
    QTest::newRow("zReturnHomeSearchHomeSpeed") << "zReturnHomeSearchHomeSpeed" << QJsonValue(4.5) << true;
    QTest::newRow("jogSpeedX") << "jogSpeedX" << QJsonValue(77.5) << false;
    QTest::newRow("microJointCount") << "microJointCount" << QJsonValue(9) << false;
    QTest::newRow("manualFindEdgeType") << "manualFindEdgeType" << QJsonValue(3) << false;
    QTest::newRow("focusTestBorderWidth") << "focusTestBorderWidth" << QJsonValue(12.5) << false;
}

// A platform import applies only the platform keys; the full load applies both.
void TestPropertiesGroupsA::loadSidesOfTheParts()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, platformKey);
    const QByteArray name = key.toLatin1();
    const QVariant before = read(name.constData());

    settings()->readPlatformConfig(QJsonObject{{key, value}});
    if (platformKey)
        QCOMPARE(read(name.constData()).toDouble(), value.toDouble());
    else
        QCOMPARE(read(name.constData()), before);

    init();
    settings()->fromJson(QJsonObject{{key, value}});
    QCOMPARE(read(name.constData()).toDouble(), value.toDouble());
}

void TestPropertiesGroupsA::pointLoad_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<int>("signalCount");

    QTest::newRow("one element") << QPointF(0, 0) << QJsonValue(QJsonArray{5}) << QPointF(5, 0) << 1;
    QTest::newRow("number gives origin") << QPointF(1, 1) << QJsonValue(7) << QPointF(0, 0) << 1;
    QTest::newRow("number at origin is silent") << QPointF(0, 0) << QJsonValue(7) << QPointF(0, 0) << 0;
    QTest::newRow("same point is silent") << QPointF(12.5, -3) << QJsonValue(QJsonArray{12.5, -3}) << QPointF(12.5, -3) << 0;
    QTest::newRow("within tolerance is silent")
        << QPointF(100, 100) << QJsonValue(QJsonArray{100 + 1e-11, 100}) << QPointF(100, 100) << 0;
    QTest::newRow("strings read as 0") << QPointF(1, 2) << QJsonValue(QJsonArray{"1", 2}) << QPointF(0, 2) << 1;
}

void TestPropertiesGroupsA::pointLoad()
{
    QFETCH(QPointF, start);
    QFETCH(QJsonValue, json);
    QFETCH(QPointF, expected);
    QFETCH(int, signalCount);

    settings()->setCurrentRelativeZero(start);
    QSignalSpy spy(settings(), &KUserSetting::currentRelativeZeroChanged);
    settings()->fromJson(QJsonObject{{"currentRelativeZero", json}});
    QCOMPARE(settings()->currentRelativeZero(), expected);
    QCOMPARE(spy.count(), signalCount);
}

void TestPropertiesGroupsA::flagHeldInNumber_data()
{
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<double>("stored");
    QTest::newRow("true") << QVariant(true) << 1.0;
    QTest::newRow("false") << QVariant(false) << 0.0;
    QTest::newRow("number") << QVariant(2.5) << 2.5;
}

// isPlaceInit is a number that QML and scripts also write booleans into.
void TestPropertiesGroupsA::flagHeldInNumber()
{
    QFETCH(QVariant, written);
    QFETCH(double, stored);
    settings()->setIsPlaceInit(0.5);
    QVERIFY(settings()->setProperty("isPlaceInit", written));
    QCOMPARE(settings()->isPlaceInit(), stored);
}

void TestPropertiesGroupsA::pairsStayIndependent_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("lubrication") << QByteArray("lubricateByTime") << QByteArray("lubricateByMileage");
    QTest::newRow("lead filters") << QByteArray("setLeadOnlyNegative") << QByteArray("setLeadOnlyPositive");
    QTest::newRow("docking") << QByteArray("isRelativePos") << QByteArray("isAbsolutePos");
}

// The dialogs keep these pairs exclusive; the settings object itself does not.
void TestPropertiesGroupsA::pairsStayIndependent()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QVERIFY(settings()->setProperty(first.constData(), true));
    QVERIFY(settings()->setProperty(second.constData(), true));
    QCOMPARE(read(first.constData()).toBool(), true);
    QCOMPARE(read(second.constData()).toBool(), true);
    QVERIFY(settings()->setProperty(second.constData(), false));
    QCOMPARE(read(first.constData()).toBool(), true);
}

// The craft defaults carried by a job file are exactly the declaration-order
// runs 141-160 (`setLeadOnlyClosed` to `startPointRatio`), 162-168
// (`leadwireChangePos` to `startNotAutoReleaseOrReverse`) and 171-183
// (`ringCutNoLaser` to `isGenNewCompensate`), in that order, with a property
// of matching kind behind every key.
void TestPropertiesGroupsA::jobCraftKeysAreTheCraftDefaultsRange()
{
    QStringList expected;
    for (const KSettingProperty &row : KUserSettingBase::propertyTable()) {
        const int i = row.index;
        if ((i >= 141 && i <= 160) || (i >= 162 && i <= 168) || (i >= 171 && i <= 183))
            expected << QString::fromLatin1(row.name);
    }
    QCOMPARE(expected.size(), 40);
    QCOMPARE(KJobCraftKeys::names(), expected);
    // the two carved out of the runs are not craft defaults
    QVERIFY(!KJobCraftKeys::contains("remainManualSortType"));
    QVERIFY(!KJobCraftKeys::contains("zReturnHomeToLimitSpeed"));
    QVERIFY(KJobCraftKeys::contains("preLeadCheck"));

    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys()) {
        const QMetaProperty p = prop(k.name);
        QVERIFY2(p.isWritable() && p.hasNotifySignal(), k.name);
        const int expectedType = k.kind == KJobCraftKeys::Kind::Bool  ? QMetaType::Bool
                               : k.kind == KJobCraftKeys::Kind::Int ? QMetaType::Int
                                                                    : QMetaType::Double;
        QCOMPARE(p.userType(), expectedType);
    }
}

void TestPropertiesGroupsA::jobCraftKeysWrite()
{
    KUserSetting *s = settings();
    s->setLeadInType(3);
    s->setStartPointRatio(0.25);
    s->setPreLeadCheck(false);
    s->setReleaseOrReverseTol(0.2);
    s->setMicroJointCount(7);
    s->setIsGenNewCompensate(true);
    s->setRemainManualSortType(5);

    QJsonObject record{{"isCutCube", true}, {"leadInType", 99}};
    KJobCraftKeys::writeTo(record, *settings());
    QCOMPARE(record.size(), 41);
    QCOMPARE(record.value("isCutCube"), QJsonValue(true));     // other keys stay
    QCOMPARE(record.value("leadInType"), QJsonValue(3));       // stale value overwritten
    QCOMPARE(record.value("startPointRatio"), QJsonValue(0.25));
    QCOMPARE(record.value("preLeadCheck"), QJsonValue(false));
    QCOMPARE(record.value("releaseOrReverseTol"), QJsonValue(0.2));
    QCOMPARE(record.value("microJointCount"), QJsonValue(7));
    QCOMPARE(record.value("isGenNewCompensate"), QJsonValue(true));
    QVERIFY(!record.contains("remainManualSortType"));

    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys()) {
        const QJsonValue v = record.value(QLatin1String(k.name));
        if (k.kind == KJobCraftKeys::Kind::Bool)
            QVERIFY2(v.isBool(), k.name);
        else
            QVERIFY2(v.isDouble(), k.name);
    }

    // the two job-only values never reach the settings document
    const QJsonObject doc = s->toJson();
    QVERIFY(!doc.contains("preLeadCheck"));
    QVERIFY(!doc.contains("releaseOrReverseTol"));
}

// A job saved and reopened reproduces every craft default; reopening the same
// record again changes nothing and signals nothing.
void TestPropertiesGroupsA::jobCraftKeysRoundTrip()
{
    KUserSetting *s = settings();
    // a value off the default for every key
    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys()) {
        const QVariant v = read(k.name);
        QVariant other = k.kind == KJobCraftKeys::Kind::Bool ? QVariant(!v.toBool())
                       : k.kind == KJobCraftKeys::Kind::Int  ? QVariant(v.toInt() + 2)
                                                             : QVariant(v.toDouble() + 0.125);
        QVERIFY(prop(k.name).write(s, other));
    }
    QJsonObject record;
    KJobCraftKeys::writeTo(record, *settings());
    QVector<QPair<const char *, QVariant>> saved;
    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys())
        saved.append({k.name, read(k.name)});

    init();
    KJobCraftKeys::readFrom(record, *settings());
    for (const auto &p : saved)
        QCOMPARE(read(p.first), p.second);

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys())
        spies.push_back(spyOn(k.name));
    KJobCraftKeys::readFrom(record, *settings());
    for (size_t i = 0; i < spies.size(); ++i)
        QVERIFY2(spies[i]->isEmpty(), KJobCraftKeys::keys().at(int(i)).name);
}

void TestPropertiesGroupsA::jobCraftKeysRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("json");   // undefined: the key is removed from the record
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("missing count reads 0") << "microJointCount" << QJsonValue(QJsonValue::Undefined) << QVariant(0);
    QTest::newRow("missing switch reads false") << "leadwireChangePos" << QJsonValue(QJsonValue::Undefined) << QVariant(false);
    QTest::newRow("missing length reads 0") << "leadInLength" << QJsonValue(QJsonValue::Undefined) << QVariant(0.0);
    QTest::newRow("int not whole") << "leadInType" << QJsonValue(2.5) << QVariant(0);
    QTest::newRow("int as string") << "startPointType" << QJsonValue("2") << QVariant(0);
    QTest::newRow("int whole") << "expandOrReduceType" << QJsonValue(3) << QVariant(3);
    QTest::newRow("bool as number") << "preLeadCheck" << QJsonValue(1) << QVariant(false);
    QTest::newRow("bool true") << "isCompensateRound" << QJsonValue(true) << QVariant(true);
    QTest::newRow("double as string") << "startPointRatio" << QJsonValue("0.3") << QVariant(0.0);
    QTest::newRow("double from whole number") << "leadInAngle" << QJsonValue(30) << QVariant(30.0);
    QTest::newRow("job-only precision") << "releaseOrReverseTol" << QJsonValue(0.125) << QVariant(0.125);
}

// Only the property whose key differs changes and signals, once.
void TestPropertiesGroupsA::jobCraftKeysRead()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, json);
    QFETCH(QVariant, expected);

    QJsonObject record;
    KJobCraftKeys::writeTo(record, *settings());
    if (json.isUndefined())
        record.remove(key);
    else
        record.insert(key, json);

    const QByteArray name = key.toLatin1();
    const bool changes = read(name.constData()) != expected;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys())
        spies.push_back(spyOn(k.name));

    KJobCraftKeys::readFrom(record, *settings());
    const QVariant actual = read(name.constData());
    QCOMPARE(actual.userType(), expected.userType());
    QCOMPARE(actual, expected);
    for (size_t i = 0; i < spies.size(); ++i) {
        const char *n = KJobCraftKeys::keys().at(int(i)).name;
        QCOMPARE(spies[i]->count(), (changes && key == QLatin1String(n)) ? 1 : 0);
    }
}

QTEST_GUILESS_MAIN(TestPropertiesGroupsA)
#include "test_properties_groups_a.moc"

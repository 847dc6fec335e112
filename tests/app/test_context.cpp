// The objects the QML front end reaches: every context name in its place,
// the module "Varnex" 1.0 with the KDrawingView singleton and CuttingModeType,
// and the height-controller stub API, read from QML itself.

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include "cutting/cuttingmodetype.h"
#include "cutting/kcutter.h"
#include "device/kheightcontroller.h"
#include "kcontextobjects.h"
#include "log/klogrecord.h"
#include "motion/kmotionmanager.h"
#include "view/kdrawingview.h"

namespace {

// The published names in their fixed order.
const QStringList kContextNames = {
    "appDir",           "logRecord",           "logContentModel",     "logInformationModel",
    "warningManager",   "drawingView",         "slaveDrawingView",    "actionDispatch",
    "slaveActionDispatch", "viewDispatch",     "nestDispatch",        "nestManager",
    "nestComponmentModel", "nestBoardModel",   "nestResultModel",     "nestMidModel",
    "nestProcess",      "motionManager",       "cutter",              "userSetting",
    "deviceConfig",     "configActions",       "ioConfiger",          "ioManager",
    "axisModel",        "outputModel",         "inputModel",          "alarmListModel",
    "inputActionModel", "processParameter",    "heightController",    "rynApi",
    "airDevice",        "normalAirCorrect",    "oxyAirCorrect",       "nitroAirCorrect",
    "laserDevice",      "splitZoneView",       "curseManager",        "curseModel",
    "curseView",        "curseSmallView",      "cutterDispatch",      "plcManager",
    "autoPlcManager",   "autoPlc",             "autoPlc2",            "customOutputManager",
    "id_breakPointModel", "id_highlighter",    "javaScriptManager",   "scriptParam",
    "mutiFileConfig",   "visionView",          "contourView",         "cutterView",
    "slaveCutterView",  "markModel",           "layerSortModel",      "deInit",
    "verInfo",          "reportSheet",         "configTools",
};

// The class behind each object name (appDir is a text).
const QHash<QString, QString> kContextClasses = {
    {"logRecord", "KLogRecord"}, {"logContentModel", "KLogContentModel"},
    {"logInformationModel", "KLogInformationModel"}, {"warningManager", "KWarningManager"},
    {"drawingView", "KDrawingView"}, {"slaveDrawingView", "KDrawingView"},
    {"actionDispatch", "KActionDispatch"}, {"slaveActionDispatch", "KActionDispatch"},
    {"viewDispatch", "KViewDispatch"}, {"nestDispatch", "KNestDispatch"}, {"nestManager", "KNestManager"},
    {"nestComponmentModel", "KNestModel"}, {"nestBoardModel", "KNestModel"}, {"nestResultModel", "KNestModel"},
    {"nestMidModel", "KNestModel"}, {"nestProcess", "KNestProcess"}, {"motionManager", "KMotionManager"},
    {"cutter", "KCutter"}, {"userSetting", "KUserSetting"}, {"deviceConfig", "KDeviceConfig"},
    {"configActions", "KConfigAcitons"}, {"ioConfiger", "KIOConfiger"}, {"ioManager", "KIOManager"},
    {"axisModel", "KAxisModel"}, {"outputModel", "KOutputModel"}, {"inputModel", "KInputModel"},
    {"alarmListModel", "KAlarmListModel"}, {"inputActionModel", "KInputActionModel"},
    {"processParameter", "KProcessParameter"}, {"heightController", "KHeightController"}, {"rynApi", "KRynApi"},
    {"airDevice", "KAirDevice"}, {"normalAirCorrect", "KAirCorrect"}, {"oxyAirCorrect", "KAirCorrect"},
    {"nitroAirCorrect", "KAirCorrect"}, {"laserDevice", "KLaserDevice"}, {"splitZoneView", "KSplitZoneView"},
    {"curseManager", "KCurseManager"}, {"curseModel", "KCurseDataModel"}, {"curseView", "KCurseView"},
    {"curseSmallView", "KCurseThumView"}, {"cutterDispatch", "KCutterDispatch"}, {"plcManager", "KPLCManager"},
    {"autoPlcManager", "KAutoPLCManager"}, {"autoPlc", "KAutoPLCProcess"}, {"autoPlc2", "KAutoPLCProcess"},
    {"customOutputManager", "KCustomOutputManager"}, {"id_breakPointModel", "FaBreakPointModel"},
    {"id_highlighter", "ScriptHighLighter"}, {"javaScriptManager", "KJavaScriptManager"},
    {"scriptParam", "FaParameterModel"}, {"mutiFileConfig", "KMutiFileConfig"}, {"visionView", "KVisionView"},
    {"contourView", "KContourView"}, {"cutterView", "KCutterView"}, {"slaveCutterView", "KCutterView"},
    {"markModel", "KMarkModel"}, {"layerSortModel", "KLayerSortModel"}, {"deInit", "KDeInit"},
    {"verInfo", "KVersionInfo"}, {"reportSheet", "KCutterReportSheet"}, {"configTools", "KConfigTools"},
};

// The position in this list is the expected enum number: cuttingModes_data counts from 0, so "Cut"
// is 0, "Simulate" 9, "Idle" 10 and "VisionPreview" 20. Inserting or moving a name shifts the
// numbers expected for the names after it.
const char *const kCuttingModes[] = {
    "Cut",         "BreakPointCut",   "NoPunchBreakPointCut", "RunTrack",     "RunBorder",    "Front",
    "Back",        "BreakPointLocate", "BreakPointPause",     "Simulate",     "Idle",         "ReturnTagPoint",
    "ReturnZeroPoint", "AutoFindEdge", "DiffMeasure",         "BallBarTest",  "FocusTest",    "CutVisionLog",
    "DoVision",    "MotorInterferer", "VisionPreview",
};

} // namespace

// Qt Test runs the private slots in the order declared here, and they share one engine and the
// program's singletons. State set by one test is therefore still there for the next: the hook
// check in operatorMessagesReachTheDrawingView, for instance, needs routing not to have happened
// earlier in the process.
class TestContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publishedInOrder();
    void eachNameFromQml_data();
    void eachNameFromQml();
    void objectsBelongToTheProgram();
    void cuttingModes_data();
    void cuttingModes();
    void cuttingModeComparedInQml();
    void drawingViewSingletonIsTheContextObject();
    void rynApiFromQml();
    void publishingTwiceKeepsTheObjects();
    void operatorMessagesReachTheDrawingView();

private:
    // Returns the value of a QML expression as seen from the engine's root context. An expression
    // that gives undefined comes back as an invalid QVariant, which toInt() reads as 0 and
    // toString() as empty.
    QVariant evaluate(const QString &expression);

    // Created in initTestCase with this object as parent, so it lives through the whole run and is
    // deleted with the test object.
    QQmlEngine *m_engine = nullptr;
    // The names in the order publishContextObjects returned them, kept for publishedInOrder.
    QStringList m_published;
};

// Qt Test calls this once before the other tests. The types are registered and the names published
// here because evaluate() imports Varnex 1.0 and resolves the names through the root context.
void TestContext::initTestCase()
{
    // Makes the working directory differ from the program folder, so that eachNameFromQml can tell
    // which of the two appDir holds.
    QVERIFY2(QDir::setCurrent(QDir::tempPath()), "working directory");
    m_engine = new QQmlEngine(this);
    registerQmlTypes();
    m_published = publishContextObjects(m_engine->rootContext(), QCoreApplication::applicationDirPath());
}

// Builds a one-property QML object around the expression and reads the property back. The text
// lands after "value: ", so it has to be a single expression; several statements need a function
// called in place, as drawingViewSingletonIsTheContextObject does.
QVariant TestContext::evaluate(const QString &expression)
{
    QQmlComponent component(m_engine);
    const QByteArray qml = "import QtQuick 2.15\nimport Varnex 1.0\nQtObject { property var value: "
                           + expression.toUtf8() + " }\n";
    component.setData(qml, QUrl(QStringLiteral("qrc:/probe.qml")));
    // Without a context argument the object is created in the engine's root context, which is
    // where the published names live.
    QObject *object = component.create();
    // A null object means the QML did not compile or could not be created, for example after a
    // syntax error. An unknown name inside a valid expression still creates the object, only with
    // the value left undefined.
    if (!object) {
        qWarning().noquote() << component.errorString();
        return QVariant(QStringLiteral("<error>"));
    }
    // Read before the delete, since the property goes away with its object.
    const QVariant value = object->property("value");
    delete object;
    return value;
}

void TestContext::publishedInOrder()
{
    // Fixes the length of the expected list itself, so an entry dropped from or added to both the
    // list and the program still shows up.
    QCOMPARE(kContextNames.size(), 63);
    QCOMPARE(m_published, kContextNames);
    // removeDuplicates() returns how many entries it took out, so 0 means the names are distinct.
    // As the lists were just found equal, this holds for kContextNames too.
    QCOMPARE(m_published.removeDuplicates(), 0);
}

void TestContext::eachNameFromQml_data()
{
    // One row per name, so a failure is reported under the name concerned and the remaining names
    // are still checked.
    QTest::addColumn<QString>("name");
    for (const QString &name : kContextNames)
        QTest::newRow(qPrintable(name)) << name;
}

void TestContext::eachNameFromQml()
{
    QFETCH(QString, name);
    if (name == QLatin1String("appDir")) {
        // The program folder, not the working directory beneath it.
        QCOMPARE(evaluate(name).toString(), QCoreApplication::applicationDirPath());
        // If both folders were the same, the comparison above could not tell them apart.
        QVERIFY(QCoreApplication::applicationDirPath() != QDir::currentPath());
        return;
    }
    // typeof gives "undefined" for an unknown name instead of raising an error. It also gives
    // "object" for null, which is why the pointer is checked separately below.
    QCOMPARE(evaluate(QStringLiteral("typeof %1").arg(name)).toString(), QStringLiteral("object"));
    QObject *object = m_engine->rootContext()->contextProperty(name).value<QObject *>();
    QVERIFY(object);
    // className() is the object's most derived class with its own Q_OBJECT, so a base class does
    // not match. A name absent from kContextClasses yields an empty text and fails here.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), kContextClasses.value(name));
}

void TestContext::objectsBelongToTheProgram()
{
    for (const QString &name : kContextNames) {
        QObject *object = m_engine->rootContext()->contextProperty(name).value<QObject *>();
        // appDir holds a text and converts to a null pointer, so it is passed over.
        if (!object)
            continue;
        // With JavaScript ownership the QML engine could garbage-collect an object that C++ code
        // still uses.
        QCOMPARE(QQmlEngine::objectOwnership(object), QQmlEngine::CppOwnership);
    }
    // Second instances are other objects than the first ones.
    auto obj = [this](const char *name) {
        return m_engine->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>();
    };
    // The two names in each of these pairs expect the same class, so the class check in
    // eachNameFromQml would pass even if both led to one object.
    QVERIFY(obj("drawingView") != obj("slaveDrawingView"));
    QVERIFY(obj("actionDispatch") != obj("slaveActionDispatch"));
    QVERIFY(obj("cutterView") != obj("slaveCutterView"));
    QVERIFY(obj("autoPlc") != obj("autoPlc2"));
    QVERIFY(obj("normalAirCorrect") != obj("oxyAirCorrect"));
    QVERIFY(obj("oxyAirCorrect") != obj("nitroAirCorrect"));
    QVERIFY(obj("nestComponmentModel") != obj("nestBoardModel"));
    QVERIFY(obj("nestResultModel") != obj("nestMidModel"));
}

void TestContext::cuttingModes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    int value = 0;
    for (const char *name : kCuttingModes)
        QTest::newRow(name) << QString::fromLatin1(name) << value++;
}

void TestContext::cuttingModes()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QCOMPARE(evaluate(QStringLiteral("CuttingModeType.%1").arg(name)).toInt(), value);
    const QMetaEnum type = QMetaEnum::fromType<CuttingModeType::Type>();
    // Covers what the QML check cannot: a name missing in QML gives undefined, read as 0, which
    // would match "Cut", whereas keyToValue() returns -1 for an unknown key.
    QCOMPARE(type.keyToValue(qPrintable(name)), value);
    QVERIFY(!type.isFlag());
}

void TestContext::cuttingModeComparedInQml()
{
    // Set from C++ and read back through the QML name, which also shows that "cutter" is this same
    // instance. The strict === needs equal types as well as equal values.
    KCutter::instance()->setCuttingMode(CuttingModeType::Simulate);
    QCOMPARE(evaluate(QStringLiteral("cutter.cuttingMode === CuttingModeType.Simulate")).toBool(), true);
    QCOMPARE(evaluate(QStringLiteral("cutter.cuttingMode")).toInt(), 9);
    // Also leaves the shared cutter in Idle for the tests that follow.
    KCutter::instance()->setCuttingMode(CuttingModeType::Idle);
    QCOMPARE(evaluate(QStringLiteral("cutter.cuttingMode === CuttingModeType.Simulate")).toBool(), false);
    // cuttingModes checks only the listed names; this count catches an enumerator added to the
    // type but not to the list.
    QCOMPARE(QMetaEnum::fromType<CuttingModeType::Type>().keyCount(), 21);
}

void TestContext::drawingViewSingletonIsTheContextObject()
{
    // For objects === compares identity, so this holds only if the singleton and the context name
    // lead to the same object.
    QCOMPARE(evaluate(QStringLiteral("KDrawingView === drawingView")).toBool(), true);
    QCOMPARE(evaluate(QStringLiteral("KDrawingView === slaveDrawingView")).toBool(), false);
    // A change through one name is seen through the other.
    QCOMPARE(evaluate(QStringLiteral("(function(){ KDrawingView.objectName = 'probe'; return drawingView.objectName; })()"))
                 .toString(),
             QStringLiteral("probe"));
    QCOMPARE(KDrawingView::instance()->objectName(), QStringLiteral("probe"));
}

void TestContext::rynApiFromQml()
{
    // Comparing inside the expression returns a plain bool, so no script array has to be converted
    // to a C++ type.
    QCOMPARE(evaluate(QStringLiteral("rynApi.getScreenParams().length === 38")).toBool(), true);
    QCOMPARE(evaluate(QStringLiteral("rynApi.getScreenParams().every(function(v){ return v === 0; })")).toBool(),
             true);
    QCOMPARE(evaluate(QStringLiteral("rynApi.getStatus().join(',')")).toString(), QStringLiteral("0,1,2,3"));
    QCOMPARE(evaluate(QStringLiteral("rynApi.getSettings().join(',')")).toString(), QStringLiteral("1,2,3"));
    QCOMPARE(evaluate(QStringLiteral("rynApi.getUIfactor()")).toDouble(), 1.0);
    // Has to come before the call that logs. Qt Test also fails the test if the announced message
    // never arrives.
    QTest::ignoreMessage(QtInfoMsg, "getKeyState 4 true");
    QCOMPARE(evaluate(QStringLiteral("rynApi.getKeyState(4, true) === undefined")).toBool(), true);
}

void TestContext::publishingTwiceKeepsTheObjects()
{
    QQmlEngine other;
    // A different folder is passed on purpose: the objects must be shared between engines, while
    // appDir belongs to the context it was published in.
    const QStringList names = publishContextObjects(other.rootContext(), QStringLiteral("/elsewhere"));
    QCOMPARE(names, kContextNames);
    for (const QString &name : kContextNames) {
        if (name == QLatin1String("appDir"))
            continue;
        QCOMPARE(other.rootContext()->contextProperty(name).value<QObject *>(),
                 m_engine->rootContext()->contextProperty(name).value<QObject *>());
    }
    QCOMPARE(other.rootContext()->contextProperty(QStringLiteral("appDir")).toString(), QStringLiteral("/elsewhere"));
}

// The run log's info and critical messages, the card link's and the height
// controller's warnings reach the operator through the main drawing view, once each, with the
// link's level; routing twice adds no second path.
void TestContext::operatorMessagesReachTheDrawingView()
{
    KDrawingView *view = KDrawingView::instance();
    // The spies count only what is emitted after this point, so they are set up before anything is
    // routed or sent.
    QSignalSpy messages(view, &KDrawingView::notifyMessage);
    QSignalSpy qmlWarnings(view, &KDrawingView::notifyQmlWarning);
    QSignalSpy warnings(view, &KDrawingView::notifyWarning);
    // Shows that the hook found further down was installed by routeOperatorMessages().
    QVERIFY(!KMotionManager::warningHook());
    routeOperatorMessages();
    routeOperatorMessages();
    const KMotionManager::WarningHook hook = KMotionManager::warningHook();
    QVERIFY(hook);
    hook(QStringLiteral("getResponse 失败"), 1);
    hook(QStringLiteral("网络断开，请点击系统重连"), 1);
    QCOMPARE(warnings.count(), 2);
    QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("getResponse 失败"));
    QCOMPARE(warnings.at(1).at(0).toString(), QStringLiteral("网络断开，请点击系统重连"));
    QCOMPARE(warnings.at(1).at(1).toInt(), 1);
    // the height controller's warnings (its link, its limits, a lost link)
    emit KHeightController::instance()->notifyWarning(KHeightController::silentText(), 1);
    // Two from the hook and one from the height controller. Had the second routing connected its
    // signal again, this would be 4.
    QCOMPARE(warnings.count(), 3);
    QCOMPARE(warnings.at(2).at(0).toString(), KHeightController::silentText());
    QCOMPARE(warnings.at(2).at(1).toInt(), 1);
    emit KLogRecord::instance()->notifyMessage(QStringLiteral("an info"));
    emit KLogRecord::instance()->notifyQmlWarning(QStringLiteral("a critical"));
    // The info and the critical message go to different signals, so one arriving on the wrong
    // signal would change one of these two counts.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), QStringLiteral("an info"));
    QCOMPARE(qmlWarnings.count(), 1);
    QCOMPARE(qmlWarnings.first().first().toString(), QStringLiteral("a critical"));
}

// Creates the application object before the tests run; applicationDirPath() depends on it.
QTEST_MAIN(TestContext)
#include "test_context.moc"

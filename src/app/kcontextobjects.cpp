#include "kcontextobjects.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

#include "action/kactiondispatch.h"
#include "cutting/cuttingmodetype.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "cutting/kcutterreportsheet.h"
#include "cutting/kcutterview.h"
#include "device/kairdevice.h"
#include "document/kdocument.h"
#include "document/kjobfile.h"
#include "device/kaircorrect.h"
#include "device/kalarmlistmodel.h"
#include "device/kconfigacitons.h"
#include "device/kconfigtools.h"
#include "device/kcustomoutputmanager.h"
#include "device/kheightcontroller.h"
#include "device/kinputactionmodel.h"
#include "device/kinputmodel.h"
#include "device/kioconfiger.h"
#include "device/kiomanager.h"
#include "device/klaserdevice.h"
#include "device/koutputmodel.h"
#include "device/ksplitzoneview.h"
#include "device/kwarningmanager.h"
#include "kdeinit.h"
#include "krynapi.h"
#include "kversioninfo.h"
#include "log/klogcontentmodel.h"
#include "log/kloginformationmodel.h"
#include "log/klogrecord.h"
#include "motion/kaxismodel.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "nest/knestdispatch.h"
#include "nest/knestgeneticrunner.h"
#include "nest/knestmanager.h"
#include "nest/knestmodel.h"
#include "nest/knestprocess.h"
#include "plc/fabreakpointmodel.h"
#include "plc/faparametermodel.h"
#include "plc/kautoplcmanager.h"
#include "plc/kautoplcprocess.h"
#include "plc/kjavascriptmanager.h"
#include "plc/kmutifileconfig.h"
#include "plc/kplcmanager.h"
#include "plc/scripthighlighter.h"
#include "process/kcursedatamodel.h"
#include "process/kcursemanager.h"
#include "process/kcursethumview.h"
#include "process/kcurseview.h"
#include "process/klayersortmodel.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kshowntext.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "kiowiring.h"
#include "device/kwarningmonitor.h"
#include "view/kviewdispatch.h"
#include "vision/kcontourview.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionview.h"
#include "cutting/kcuttingmanager.h"
#include "cutting/kcuttingprocess.h"
#include "motion/kmotorbuffer.h"

void registerQmlControls()
{
    // The shared controls of every QML file, compiled in under controls/.
    static const char *const controls[] = {
        "KLoader",      "KWindow",       "KButton",       "KIconButton",     "KPureIconButton",
        "KMccDebugButton", "KTextEdit",  "KRangeTextEdit", "KFocusEdit",     "KKeypad",
        "KComboBox",    "KCheckBox",     "KGroupBox",     "KListView",       "KChart",
        "KSmallChart",  "KBasicArea",    "KBasicButton",  "KPopBasicButton", "KPopupButton",
        "KMenu",        "KMenuItem",     "KSplitLine",    "KTopGourp",       "LanguageAutoUISize",
        "KNinePointGrid", "KAxisComboBox", "KSplitBasicButton", "KLazyMenu",
    };
    for (const char *name : controls) {
        const QUrl url(QStringLiteral("qrc:/src/resource/controls/%1.qml").arg(QLatin1String(name)));
        qmlRegisterType(url, "Varnex", 1, 0, name);
    }
}

void registerQmlTypes()
{
    static const bool registered = [] {
        qmlRegisterSingletonInstance("Varnex", 1, 0, "KDrawingView", KDrawingView::instance());
        // Our genetic run, shown and started in the nesting debug window.
        qmlRegisterSingletonInstance("Varnex", 1, 0, "NestGA", KNestGeneticRunner::instance());
        // The operator's language for the program's Chinese lines where a window shows them.
        KShownText::registerQmlType();
        qmlRegisterType<CuttingModeType>("Varnex", 1, 0, "CuttingModeType");
        // The window's warning monitor item (WarningHandler's "Warnings").
        qmlRegisterType<KWarningsItem>("Varnex", 1, 0, "KWarningsItem");
        registerQmlControls();
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

// Objects of the start-up itself, built at their row on first publication.
KNestDispatch *nestDispatch()
{
    static KNestDispatch dispatch;
    return &dispatch;
}

KRynApi *rynApi()
{
    static KRynApi api;
    return &api;
}

KDeInit *deInitObject()
{
    static KDeInit object;
    return &object;
}

// Created once with new and never freed: they end with the process.
FaBreakPointModel *breakPointModel()
{
    static FaBreakPointModel *model = new FaBreakPointModel;
    return model;
}

ScriptHighLighter *highlighter()
{
    static ScriptHighLighter *highlighter = new ScriptHighLighter;
    return highlighter;
}

// The layers of the entities that the layer-order dialog counts: those of the
// current document, or of the other one while the second X axis is in use.
QList<int> countedEntityLayers()
{
    KDocument *doc = KDocument::currentDocument();
    if (KUserSetting::instance()->currentXAxisIndex() != 0)
        doc = KDocument::document(KDocument::currentIndex() == 0 ? 1 : 0);
    QList<int> layers;
    if (!doc)
        return layers;
    for (const KEntityHandle &entity : doc->entities())
        if (entity)
            layers.append(entity->layer());
    return layers;
}

} // namespace

QStringList publishContextObjects(QQmlContext *context, const QString &appDir)
{
    QStringList names;
    auto publish = [&](const char *name, const QVariant &value) {
        context->setContextProperty(QString::fromLatin1(name), value);
        names.append(QString::fromLatin1(name));
    };
    auto object = [&](const char *name, QObject *value) {
        // The program owns every published object; the engine must never delete one.
        QQmlEngine::setObjectOwnership(value, QQmlEngine::CppOwnership);
        context->setContextProperty(QString::fromLatin1(name), value);
        names.append(QString::fromLatin1(name));
    };

    publish("appDir", appDir);
    object("logRecord", KLogRecord::instance());
    object("logContentModel", KLogContentModel::instance());
    object("logInformationModel", KLogInformationModel::instance());
    object("warningManager", KWarningManager::instance());
    object("drawingView", KDrawingView::instance());
    object("slaveDrawingView", KDrawingView::slaveInstance());
    object("actionDispatch", KActionDispatch::instance());
    object("slaveActionDispatch", KActionDispatch::slaveInstance());
    object("viewDispatch", KViewDispatch::instance());
    object("nestDispatch", nestDispatch());
    object("nestManager", KNestManager::instance());
    object("nestComponmentModel", KNestModel::instance(KNestModel::Componment));
    object("nestBoardModel", KNestModel::instance(KNestModel::Board));
    object("nestResultModel", KNestModel::instance(KNestModel::Result));
    object("nestMidModel", KNestModel::instance(KNestModel::Mid));
    object("nestProcess", KNestProcess::instance());
    object("motionManager", KMotionManager::instance());
    object("cutter", KCutter::instance());
    object("userSetting", KUserSetting::instance());
    object("deviceConfig", KDeviceConfig::instance());
    object("configActions", KConfigAcitons::instance());
    object("ioConfiger", KIOConfiger::instance());
    object("ioManager", KIOManager::instance());
    object("axisModel", KAxisModel::instance());
    object("outputModel", KOutputModel::instance());
    object("inputModel", KInputModel::instance());
    object("alarmListModel", KAlarmListModel::instance());
    object("inputActionModel", KInputActionModel::instance());
    object("processParameter", KProcessParameter::instance());
    object("heightController", KHeightController::instance());
    object("rynApi", rynApi());
    object("airDevice", KAirDevice::instance());
    object("normalAirCorrect", KAirCorrect::instance(0));
    object("oxyAirCorrect", KAirCorrect::instance(1));
    object("nitroAirCorrect", KAirCorrect::instance(2));
    object("laserDevice", KLaserDevice::instance());
    object("splitZoneView", KSplitZoneView::instance());
    object("curseManager", KCurseManager::instance());
    object("curseModel", KCurseDataModel::instance());
    object("curseView", KCurseView::instance());
    object("curseSmallView", KCurseThumView::instance());
    object("cutterDispatch", KCutterDispatch::instance());
    object("plcManager", KPLCManager::instance());
    object("autoPlcManager", KAutoPLCManager::instance());
    object("autoPlc", KAutoPLCProcess::instance());
    object("autoPlc2", KAutoPLCProcess::slaveInstance());
    object("customOutputManager", KCustomOutputManager::instance());
    object("id_breakPointModel", breakPointModel());
    object("id_highlighter", highlighter());
    object("javaScriptManager", KJavaScriptManager::instance());
    object("scriptParam", FaParameterModel::instance());
    object("mutiFileConfig", KMutiFileConfig::instance());
    object("visionView", KVisionView::instance());
    object("contourView", KContourView::instance());
    object("cutterView", KCutterView::instance());
    object("slaveCutterView", KCutterView::slaveInstance());
    object("markModel", KMarkModel::instance());
    KLayerSortModel::setEntityLayerSource(countedEntityLayers);
    object("layerSortModel", KLayerSortModel::instance());
    object("deInit", deInitObject());
    object("verInfo", KVersionInfo::instance());
    object("reportSheet", KCutterReportSheet::instance());
    object("configTools", KConfigTools::instance());
    return names;
}

void prepareScripts()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    KCutter *cutter = KCutter::instance();
    KJavaScriptManager::instance()->setScriptGlobals({
        {QStringLiteral("logRecord"), KLogRecord::instance()},
        {QStringLiteral("drawingView"), KDrawingView::instance()},
        {QStringLiteral("actionDispatch"), KActionDispatch::instance()},
        {QStringLiteral("motionManager"), KMotionManager::instance()},
        {QStringLiteral("moterBuffer"), KMotorBuffer::instance()},
        {QStringLiteral("cutter"), cutter},
        {QStringLiteral("userSetting"), KUserSetting::instance()},
        {QStringLiteral("deviceConfig"), KDeviceConfig::instance()},
        {QStringLiteral("processParameter"), KProcessParameter::instance()},
        {QStringLiteral("heightController"), KHeightController::instance()},
        {QStringLiteral("plcManager"), KPLCManager::instance()},
        {QStringLiteral("airDevice"), KAirDevice::instance()},
        {QStringLiteral("laserDevice"), KLaserDevice::instance()},
        {QStringLiteral("javaScriptManager"), KJavaScriptManager::instance()},
        {QStringLiteral("cuttingProcess"), cutter->cuttingProcess()},
        {QStringLiteral("cuttingManager"), KCuttingManager::instance()},
        {QStringLiteral("cutterDispatch"), KCutterDispatch::instance()},
        {QStringLiteral("warningManager"), KWarningManager::instance()},
        {QStringLiteral("visionView"), KVisionView::instance()},
    });
    // The cutter's stop raises stopJavaScript from whichever thread stops;
    // the running script is aborted there and the flag lowered again, so the
    // next stop is seen too.
    QObject::connect(
        cutter, &KCutter::stopJavaScriptChanged, cutter,
        [cutter] {
            if (!cutter->stopJavaScript())
                return;
            KJavaScriptManager::instance()->abortExec();
            cutter->setStopJavaScript(false);
        },
        Qt::DirectConnection);
}

void routeOperatorMessages()
{
    static bool routed = false;
    if (routed)
        return;
    routed = true;
    wireMachineIO();
    QObject::connect(KLogRecord::instance(), &KLogRecord::notifyMessage, KDrawingView::instance(),
                     &KDrawingView::notifyMessage);
    QObject::connect(KLogRecord::instance(), &KLogRecord::notifyQmlWarning, KDrawingView::instance(),
                     &KDrawingView::notifyQmlWarning);
    QObject::connect(KWarningManager::instance(), &KWarningManager::warningLine, KDrawingView::instance(),
                     &KDrawingView::notifyWarning);
    QObject::connect(KHeightController::instance(), &KHeightController::notifyWarning, KDrawingView::instance(),
                     &KDrawingView::notifyWarning);
    // A job file opened into the current drawing shows its marks' stored
    // measurements in the mark list; scratch reads (previews) leave it.
    jobOpenedHook() = [](KDocument *doc) {
        if (doc && doc == KDocument::currentDocument())
            KMarkModel::instance()->resetData(doc, true);
    };
    KMotionManager::setWarningHook([](const QString &text, int level) {
        emit KDrawingView::instance()->notifyWarning(text, level);
    });

    // The hooks run on the polling thread: the objects they read are made
    // here, on the GUI thread, never there.
    KIOConfiger *io = KIOConfiger::instance();
    KCutter *cutter = KCutter::instance();
    KMotionManager::MachineHooks hooks;
    // the IO configuration keeps its board count readable from the poll
    hooks.extensionBoardCount = [io] { return io->rowCount(); };
    hooks.isSimulating = [cutter] { return cutter->cuttingMode() == CuttingModeType::Simulate; };
    hooks.chooseFirmwareFile = [] { return QFileDialog::getOpenFileName(nullptr, QString(), QString(), QString()); };
    // The polled laser outputs count as the beam only while the laser's gate
    // is open; the flag and the warnings change on their owners' thread.
    KLaserDevice *laser = KLaserDevice::instance();
    hooks.laserGate = [laser] { return laser->laserGate(); };
    hooks.setLaserOn = [laser](bool on) {
        QMetaObject::invokeMethod(laser, [laser, on] { laser->setIsLaserOn(on); }, Qt::QueuedConnection);
    };
    KWarningManager *warnings = KWarningManager::instance();
    hooks.setWarning = [warnings](const QString &id, bool on) {
        QMetaObject::invokeMethod(warnings, [warnings, id, on] { warnings->setWarning(id, on); },
                                  Qt::QueuedConnection);
    };
    KMotionManager::setMachineHooks(hooks);
    // The card's polling thread may outlive the application object: once it
    // is gone the hooks no longer reach the objects they name (they are
    // destroyed with the program's statics).
    qAddPostRoutine([] {
        KMotionManager::setMachineHooks(KMotionManager::MachineHooks());
        KMotionManager::setWarningHook(KMotionManager::WarningHook());
    });
    // cut units never outlive an edit of the drawing; a running job keeps
    // the units it cuts (its next preparation starts the queue afresh)
    KDocument::setCutPathQueueReset([cutter] {
        if (!cutter->isRunning())
            KCutPathQuene::instance()->reset();
    });
}

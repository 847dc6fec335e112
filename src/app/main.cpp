// The whole life of the Varnex process: guard, crash report, application
// object, data folder, controller start-up in a fixed order, the QML engine
// with the published objects, the main window, start-up actions against the
// machine, the event loop, and the machine-side shutdown in a fixed order.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtConcurrent>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <vector>
#include <thread>

#include "nest/knestmanager.h"
#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "cutting/kdoubleinterp.h"
#include "device/handleboxprocessor.h"
#include "device/kairdevice.h"
#include "device/kconfigtools.h"
#include "device/kcustomoutputmanager.h"
#include "device/kheightcontroller.h"
#include "device/klaserdevice.h"
#include "device/ksplitzoneview.h"
#include "device/kwarningmanager.h"
#include "device/phb02adaptor.h"
#include "document/kdocument.h"
#include "document/kjobfile.h"
#include "kcontextobjects.h"
#include "kdeinit.h"
#include "kcrashreport.h"
#include "kearlymessage.h"
#include "ksingleinstance.h"
#include "kstartup.h"
#include "kstopsignals.h"
#include "kversioninfo.h"
#include "kvisionhooks.h"
#include "log/klogcontentmodel.h"
#include "log/klogrecord.h"
#include "motion/kmotionmanager.h"
#include "plc/kautoplcmanager.h"
#include "plc/kjavascriptmanager.h"
#include "plc/kmutifileconfig.h"
#include "plc/kplcmanager.h"
#include "process/kcursedatamodel.h"
#include "process/kcursemanager.h"
#include "process/kcursethumview.h"
#include "process/kcurseview.h"
#include "settings/kmessageservice.h"
#include "settings/kqttranslation.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"
#include "view/kdrawingview.h"
#include "vision/kvisionview.h"

namespace {

const char kGuardName[] = "Tessaly SingleInstance Varnex Mutex";
// Longest wait for the gas to close at shutdown before the card is closed.
const int kGasOffTimeoutMs = 5000;
// Longest wait for the motion card's first status round before "i502".
const int kFirstPollTimeoutMs = 5000;

// Set while the engine's loader thread reads the window's QML ahead (from the
// engine's making to the window's load).
bool g_windowReadAhead = false;

void step(const QString &name)
{
    KStartupTrace::record(name);
    // The loader thread hands the GUI thread the parts of a load that must
    // run there (a module's engine set-up, a file read to its end) as posted
    // events of the plain user type and waits for them: they are delivered
    // between the steps, so that it reads on while the controllers start.
    // The program posts no events of that type itself.
    if (g_windowReadAhead)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

// Modal boxes of the program, once the application object exists.
int presentMessageBox(KMessageService::Kind kind, const QString &title, const QString &text, int buttons,
                      int defaultButton)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == KMessageService::Question)
        icon = QMessageBox::Question;
    else if (kind == KMessageService::Warning)
        icon = QMessageBox::Warning;
    else if (kind == KMessageService::Critical)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::StandardButtons(buttons));
    if (defaultButton != KMessageService::NoButton)
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return box.exec();
}

// Test switch: a real memory fault, once or on two threads at nearly the same time.
[[noreturn]] void faultNow()
{
    volatile int *volatile target = nullptr;
    *target = 1;
    std::abort();
}

void armTestHooks(QApplication &app)
{
    const int quitMs = KTestHooks::quitAfterMs();
    if (quitMs >= 0) {
        QTimer::singleShot(quitMs, &app, [&app] {
            // Close the windows as the operator would; without one, end the loop.
            bool closed = false;
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                if (window->isVisible()) {
                    window->close();
                    closed = true;
                }
            }
            if (!closed)
                app.quit();
        });
        QTimer::singleShot(quitMs + 3000, &app, [&app] { app.quit(); });
    }
    const int crash = KTestHooks::crashMode();
    if (crash > 0) {
        QTimer::singleShot(200, &app, [crash] {
            if (crash >= 2) {
                std::thread([] {
                    QThread::msleep(KCrashReport::holdMs / 5);
                    faultNow();
                }).detach();
            }
            faultNow();
        });
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The crash report and the single-instance guard come before anything else.
    step(QStringLiteral("KCrashReport::install"));
    KCrashReport::install();

    step(QStringLiteral("KSingleInstance::acquire"));
    KSingleInstance guard(QString::fromLatin1(kGuardName));
    switch (guard.acquire()) {
    case KSingleInstance::Acquired:
        break;
    case KSingleInstance::AlreadyRunning:
        KEarlyMessage::show(QStringLiteral("ERROE"), QStringLiteral("您已开启Varnex，请勿重复开启 "));
        std::exit(-1);
    case KSingleInstance::Failed:
        // Never run unguarded: two instances must not drive one card.
        KEarlyMessage::show(QStringLiteral("ERROE"),
                            QStringLiteral("无法创建单实例锁，Varnex不能启动：%1").arg(guard.errorString()));
        std::exit(-1);
    }

    step(QStringLiteral("QApplication"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    // A headless platform has no OpenGL, and a machine without a graphics
    // device has only a software rasterizer behind it: draw the interface in
    // software there (see chooseScene).
    const KSceneChoice scene = chooseScene(qEnvironmentVariable("QT_QPA_PLATFORM"),
                                           qEnvironmentVariable("QT_QUICK_BACKEND"),
                                           qEnvironmentVariable("QT_XCB_GL_INTEGRATION"), hasGraphicsDevice());
    if (scene.softwareScene)
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    if (scene.noOpenGLIntegration)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The plugins Qt loads on this thread before the first frame are loaded
    // ahead on another, with the font configuration, while the application
    // object is built and the controllers start. The environment is final
    // by now and the locale is set here as the application object sets it,
    // so the font configuration does not read either while it changes.
    setlocale(LC_ALL, "");
    const QString programDir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const bool qtLooksElsewhere = qEnvironmentVariableIsSet("QT_PLUGIN_PATH")
                                  || qEnvironmentVariableIsSet("QML2_IMPORT_PATH")
                                  || qEnvironmentVariableIsSet("QML_IMPORT_PATH")
                                  || QFileInfo::exists(programDir + QStringLiteral("/qt.conf"));
    std::thread loadingAhead = loadAhead(startupPluginFiles(QLibraryInfo::location(QLibraryInfo::PluginsPath),
                                                            QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath),
                                                            qtLooksElsewhere, programDir));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tessaly"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tessaly.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.9.9"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    KMessageService::setPresenter(presentMessageBox);
    // Service stop, Ctrl+C and logout close the program as the operator would.
    KStopSignals::install(&app);

    // The settings database lies in the start directory (relative name); the
    // SQL drivers need the application object, so it opens right after it.
    step(QStringLiteral("VxFile::openDatabase"));
    VxFile::instance()->openDatabase();
    VxFile::instance()->showOpenFailure();
    const QString startDir = QDir::currentPath();

    step(QStringLiteral("folders"));
    const QString appDirPath = QCoreApplication::applicationDirPath();
    QDir appDir(appDirPath);
    const QString dataDir = appDir.filePath(QStringLiteral("data"));
    if (!appDir.mkpath(QStringLiteral("data")) || !appDir.mkpath(QStringLiteral("nest")))
        qWarning().noquote() << "cannot create the data folders beside" << appDirPath;
    if (!QDir::setCurrent(dataDir))
        qWarning().noquote() << "cannot enter the data folder" << dataDir;

    step(QStringLiteral("QThreadPool::setMaxThreadCount"));
    QThreadPool::globalInstance()->setMaxThreadCount(40);

    step(QStringLiteral("KActionDispatch::setAppVer"));
    KActionDispatch::instance()->setAppVer(QStringLiteral("Varnex %1").arg(buildDateRaw()));

    step(QStringLiteral("splash"));
    const QString startPic = dataDir + QStringLiteral("/startPic.png");
    QPixmap splashPicture(QFile::exists(startPic) ? startPic : QStringLiteral(":/src/resource/pic/splash.png"));
    auto *splash = new QSplashScreen(splashPicture);

    step(QStringLiteral("windowIcon"));
    const QString iconFile = dataDir + QStringLiteral("/softwareIcon.ico");
    if (QFile::exists(iconFile))
        QApplication::setWindowIcon(QIcon(iconFile));

    // Qt's own texts: Chinese, the interface's language until the stored
    // settings are read (the questions about a missing settings file come
    // before); the dispatcher's language switch replaces the catalog then.
    step(QStringLiteral("translators"));
    KQtTranslation::install(&app, 0);

    step(QStringLiteral("splash.show"));
    splash->show();
    QCoreApplication::processEvents();

    // Info and critical messages of the log reach the main window through the
    // main drawing view.
    routeOperatorMessages();
    // Job files read and written by the documents report their progress there too.
    jobProgressReporter() = {[](double total) { emit KDrawingView::instance()->notifyStartProgress(total); },
                             [](double value) { emit KDrawingView::instance()->notifyUpdateProgress(value); },
                             [] { emit KDrawingView::instance()->notifyEndProgress(); }};

    // Controllers, in their fixed order.
    step(QStringLiteral("KSplitZoneView::init"));
    KSplitZoneView::init(KSplitZoneView::instance());
    step(QStringLiteral("KActionDispatch::init"));
    KActionDispatch::instance()->init();

    // The QML engine is made once the dispatcher has installed the interface
    // language (its own Qt catalog comes after ours, as it always did), and
    // the engine's loader thread reads the window's QML, resolves its types
    // and imports its modules while the other controllers start; the window
    // is made from that (then finished) load at its place below.
    QUrl mainUrl(QStringLiteral("qrc:/main.qml"));
    const QString overrideQml = KTestHooks::mainQmlOverride();
    if (!overrideQml.isEmpty())
        mainUrl = QUrl::fromUserInput(overrideQml, startDir, QUrl::AssumeLocalFile);
    auto enginePtr = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &engine = *enginePtr;
    engine.addImportPath(appDirPath + QStringLiteral("/qml"));
    registerQmlTypes();
    std::vector<std::unique_ptr<QQmlComponent>> windowAhead;
    QList<QUrl> windowFiles{mainUrl};
    if (overrideQml.isEmpty()) {
        // The areas the window loads as it completes, in its order.
        for (const char *area : {"MainTop", "MainStatusBar", "MainLeft", "MainRight", "MainBottom", "MainView",
                                 "WarningHandler"})
            windowFiles.append(QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(QLatin1String(area))));
    }
    for (const QUrl &file : windowFiles) {
        windowAhead.push_back(std::make_unique<QQmlComponent>(&engine));
        windowAhead.back()->loadUrl(file, QQmlComponent::Asynchronous);
    }
    g_windowReadAhead = true;

    step(QStringLiteral("KWarningManager::init"));
    KWarningManager::instance()->init();
    step(QStringLiteral("KLogContentModel::init"));
    KLogContentModel::instance()->init();
    step(QStringLiteral("KLogRecord::open"));
    KLogRecord::instance()->open();
    // What the setup load refused went to standard error only: now into the
    // run log, and told once.
    KActionDispatch::instance()->reportSetupRefusals();
    step(QStringLiteral("KDocument::init"));
    KDocument::currentDocument()->init();
    step(QStringLiteral("KMotionManager::init"));
    KMotionManager::instance()->init();
    // The heartbeat output runs from the start, with the settings just loaded.
    KCustomOutputManager::instance()->startHeartBeat();
    step(QStringLiteral("KVisionView::init"));
    KVisionView::init(KVisionView::instance());
    installVisionHooks();
    step(QStringLiteral("KCutter::init"));
    KCutter::instance()->init();
    // A homing that re-anchored the cut range stores it with the platform setup.
    KCutter::instance()->setSetupStore([] { return KActionDispatch::instance()->saveSetup(); });
    step(QStringLiteral("KHeightController::init"));
    KHeightController::instance()->init(KUserSetting::instance()->heightControllerType());
    step(QStringLiteral("PHB02Adaptor::init"));
    if (PHB02Adaptor::instance()->init()) {
        step(QStringLiteral("PHB02Adaptor::setProcessor"));
        PHB02Adaptor::instance()->setProcessor(new HandleBoxProcessor);
    }
    step(QStringLiteral("KCurseManager::init"));
    KCurseManager::instance()->init();
    step(QStringLiteral("KCurseDataModel::init"));
    KCurseDataModel::instance()->init();
    QObject::connect(KCurseDataModel::instance(), &KCurseDataModel::notifyWarning, KDrawingView::instance(),
                     &KDrawingView::notifyWarning);
    step(QStringLiteral("KCurseView::init"));
    KCurseView::instance()->init();
    step(QStringLiteral("KCurseThumView::init"));
    KCurseThumView::instance()->init();
    step(QStringLiteral("KCutterDispatch::init"));
    KCutterDispatch::instance()->init();
    step(QStringLiteral("KAutoPLCManager::load"));
    KAutoPLCManager::instance()->load();
    // The automation cut steps: the zone runs of the double-interpolation
    // production while it runs, else the loaded job through the cutter.
    AutoPLCZoneRunner::setCurrent(std::make_shared<KDoubleInterpZoneRunner>());
    step(QStringLiteral("KNestManager::loadAndKeepSaved"));
    KNestManager::instance()->loadAndKeepSaved();

    step(QStringLiteral("QQmlApplicationEngine"));

    step(QStringLiteral("publishContextObjects"));
    publishContextObjects(engine.rootContext(), appDirPath);

    step(QStringLiteral("KJavaScriptManager::init"));
    prepareScripts();
    KJavaScriptManager::instance()->init();
    step(QStringLiteral("KMutiFileConfig::init"));
    KMutiFileConfig::instance()->init();
    step(QStringLiteral("KPLCManager::init"));
    KPLCManager::instance()->init(&engine);

    step(QStringLiteral("KVersionInfo::setRelease"));
    KVersionInfo::instance()->setReleaseVersion(QStringLiteral("20250721V1T-VS"));
    KVersionInfo::instance()->setReleaseDate(buildDateText());

    step(QStringLiteral("notifySwitchLanguage"));
    QObject::connect(KActionDispatch::instance(), &KActionDispatch::notifySwitchLanguage, &engine,
                     &QQmlEngine::retranslate, Qt::DirectConnection);

    step(QStringLiteral("load"));
    g_windowReadAhead = false;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [mainUrl](QObject *object, const QUrl &url) {
            if (!object && url == mainUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine.load(mainUrl);
    windowAhead.clear();
    if (KTestHooks::traceFirstFrame()) {
        for (QObject *root : engine.rootObjects()) {
            if (auto *window = qobject_cast<QQuickWindow *>(root)) {
                auto shown = std::make_shared<QMetaObject::Connection>();
                *shown = QObject::connect(window, &QQuickWindow::frameSwapped, window, [shown] {
                    QObject::disconnect(*shown);
                    step(QStringLiteral("window shown"));
                });
            }
        }
    }

    // After loading.
    step(QStringLiteral("KLaserDevice::init"));
    loadingAhead.join();
    KLaserDevice::instance()->init();
    step(QStringLiteral("KAirDevice::switchInterface"));
    KAirDevice::instance()->switchInterface(QStringLiteral("Board"));
    step(QStringLiteral("KAirDevice::loadAirCorrects"));
    KAirDevice::instance()->loadAirCorrects();
    step(QStringLiteral("KMotionManager::getResponse a"));
    KMotionManager::instance()->getResponse(QStringLiteral("a"));
    step(QStringLiteral("splash.delete"));
    delete splash;
    splash = nullptr;

    KUserSetting *settings = KUserSetting::instance();
    if (settings->isStartNotifyReturnHome()) {
        step(QStringLiteral("prompt 是否先回零"));
        const int answer = KMessageService::warning(QString(), QCoreApplication::translate("main", "是否先回零"),
                                                    KMessageService::Yes | KMessageService::No,
                                                    KMessageService::Yes);
        if (answer == KMessageService::Yes) {
            step(QStringLiteral("KCutter::searchHome"));
            KCutter::instance()->searchHome();
        }
    }
    if (settings->isStartNotifyChcCapCal()) {
        step(QStringLiteral("prompt 请注意调高器需要电容标定"));
        KMessageService::warning(QString(), QCoreApplication::translate("main", "请注意调高器需要电容标定"),
                                 KMessageService::Yes, KMessageService::Yes);
    }
    step(QStringLiteral("KConfigTools::startLubricate"));
    KConfigTools::instance()->startLubricate();

    // The link drops "i502" until the polling loop has seen the card.
    KMotionManager::instance()->waitForFirstPoll(kFirstPollTimeoutMs);
    step(QStringLiteral("KMotionManager::getResponse i502"));
    const QString i502 = KMotionManager::instance()->getResponse(QStringLiteral("i502"));
    if (needsAxis5DriveRecovery(i502, KHeightController::instance()->ReturnZeroFinish())) {
        step(QStringLiteral("axis 5 drive recovery"));
        KMotionManager::instance()->getResponse(QStringLiteral("#5k"));
        QThread::msleep(1000);
        KMotionManager::instance()->getResponse(QStringLiteral("#5j/"));
    }

    // A relative argument names a file of the directory the program was
    // started in, not of the data folder it now works in.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty() && !arguments.first().isEmpty())
        arguments.first() = QDir(startDir).absoluteFilePath(arguments.first());
    const QString startFile = chooseStartFile(arguments, settings->autoOpenLastFile(), settings->recentFile());
    if (!startFile.isEmpty()) {
        step(QStringLiteral("KActionDispatch::openFile\t") + startFile);
        KActionDispatch::instance()->openFile(startFile, true, true);
    }
    step(QStringLiteral("KWarningManager::startupfilterHandleWarning"));
    KWarningManager::instance()->setStartupfilterHandleWarning(false);
    step(QStringLiteral("KUserSetting::isSoftwareInitFinash"));
    settings->setIsSoftwareInitFinash(true);

    armTestHooks(app);
    QTimer::singleShot(0, &app, &KStopSignals::eventLoopStarted);
    step(QStringLiteral("exec"));
    const int exitCode = QApplication::exec();
    // The window's close path saved the components' state after the operator
    // confirmed; an event loop that ended another way saves it here.
    KDeInit::runOnce();

    // Shutdown of the machine side, in its fixed order.
    step(QStringLiteral("KPLCManager::doProcess 程序退出时"));
    KPLCManager::instance()->doProcess(QStringLiteral("程序退出时"));
    step(QStringLiteral("KJavaScriptManager::deInit"));
    KJavaScriptManager::instance()->deInit();

    // Gas off is waited for (with a time-out): the card must not be closed
    // while a valve is still to be closed.
    step(QStringLiteral("KAirDevice::airOff"));
    QFuture<void> gasOff = QtConcurrent::run([] { KAirDevice::instance()->airOff(false); });
    const QDeadlineTimer gasDeadline(kGasOffTimeoutMs);
    while (!gasOff.isFinished() && !gasDeadline.hasExpired())
        QThread::msleep(5);
    if (gasOff.isFinished()) {
        step(QStringLiteral("KAirDevice::airOff done"));
    } else {
        step(QStringLiteral("KAirDevice::airOff timed out"));
        qWarning().noquote() << QStringLiteral("关气超时，%1 ms 内未完成").arg(kGasOffTimeoutMs);
    }

    step(QStringLiteral("PHB02Adaptor::deInit"));
    PHB02Adaptor::instance()->deInit();
    step(QStringLiteral("KConfigTools::deInit"));
    KConfigTools::instance()->deInit();
    step(QStringLiteral("KSplitZoneView::deInit"));
    KSplitZoneView::instance()->deInit();
    step(QStringLiteral("KVisionView::close"));
    KVisionView::instance()->close();
    step(QStringLiteral("KHeightController::deInit"));
    KHeightController::instance()->deInit();
    step(QStringLiteral("KMotionManager::shutdown"));
    KMotionManager::instance()->shutdown();
    step(QStringLiteral("KDocument::deInit"));
    KDocument::currentDocument()->deInit();
    step(QStringLiteral("KLogRecord::close"));
    KLogRecord::instance()->close();
    step(QStringLiteral("KSingleInstance::release"));
    guard.release();
    step(QStringLiteral("exit %1").arg(exitCode));
    return exitCode;
}

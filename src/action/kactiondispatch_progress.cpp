// Progress of long commands, the dispatcher's message boxes and the interface
// language.

#include "kactiondispatch.h"

#include "settings/klongcommand.h"
#include "settings/kmessageservice.h"
#include "settings/kqttranslation.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QTranslator>

#include <cmath>
#include <cstdlib>

namespace {

// Started when the program is loaded: the progress times are milliseconds of
// wall time since the process started.
const QElapsedTimer &processTimer()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
const bool g_processTimerStarted = (processTimer(), true);

// The step at which a running progress pumps the event loop once.
constexpr double kPumpStep = 0.05;

} // namespace

double KActionDispatch::processClockMs() { return double(processTimer().elapsed()); }

// ---- progress ------------------------------------------------------------------------

void KActionDispatch::startProgress(double allCount)
{
    releaseHeldProgress();
    // From here to endProgress a long command runs: what the event processing
    // below starts may not edit, open or save (see KLongCommand).
    if (!m_longCommandMarked) {
        m_longCommandMarked = true;
        KLongCommand::begin();
    }
    setIsEnableActionProgress(true);
    setAllProgress(allCount);
    setCurrentProgress(0);
    setProgressUpdateRatio(0);
    const double now = processClockMs();
    setProgressStartTime(now);
    setProgressCurTime(now);
    setIsProcessDialogShow(true);
    setProgressDialogRatio(0);
    setProgressDialogTitle(QStringLiteral("正在进行中，请稍等 "));
    KLongCommand::processEvents();
}

void KActionDispatch::holdProgress(double &field, double value, HeldProgress which)
{
    if (same(field, value))
        return;
    field = value;
    m_heldProgress |= which;
}

void KActionDispatch::releaseHeldProgress()
{
    const unsigned held = m_heldProgress;
    m_heldProgress = 0;
    if (held & HeldCurrent)
        emit currentProgressChanged();
    if (held & HeldRatio)
        emit progressDialogRatioChanged();
    if (held & HeldCurTime)
        emit progressCurTimeChanged();
}

void KActionDispatch::updateProgress(double curCount)
{
    // A count that is not a number says nothing about the progress.
    if (!std::isfinite(curCount))
        return;
    holdProgress(m_currentProgress, curCount, HeldCurrent);
    // Without a usable total (zero, negative, not finite) the bar stays empty;
    // the ratio never leaves 0..1.
    double ratio = 0;
    if (std::isfinite(m_allProgress) && m_allProgress > 0)
        ratio = qBound(0.0, curCount / m_allProgress, 1.0);
    holdProgress(m_progressDialogRatio, ratio, HeldRatio);
    holdProgress(m_progressCurTime, processClockMs(), HeldCurTime);
    if (m_progressUpdateRatio < m_progressDialogRatio) {
        // The mark moves by one step; counted in whole steps so that the
        // twentieth lands on 1.0 and not beside it.
        setProgressUpdateRatio((std::llround(m_progressUpdateRatio / kPumpStep) + 1) * kPumpStep);
        releaseHeldProgress();
        KLongCommand::processEvents();
    }
}

void KActionDispatch::endProgress()
{
    // The last state is signalled and painted before everything is reset.
    releaseHeldProgress();
    KLongCommand::processEvents();
    setCurrentProgress(0);
    setProgressDialogRatio(0);
    setProgressUpdateRatio(0);
    const double now = processClockMs();
    setProgressStartTime(now);
    setProgressCurTime(now);
    setIsEnableActionProgress(false);
    setIsProcessDialogShow(false);
    if (m_longCommandMarked) {
        m_longCommandMarked = false;
        KLongCommand::end();
    }
}

// ---- message boxes -------------------------------------------------------------------

bool KActionDispatch::messageBox(QString text, QString title, int btns)
{
    Q_UNUSED(btns) // the box always offers Yes and No
    return KMessageService::question(title, text, KMessageService::Yes | KMessageService::No,
                                     KMessageService::NoButton)
           == KMessageService::Yes;
}

void KActionDispatch::errorPopupInformation(QString text)
{
    KMessageService::critical(QStringLiteral("Varnex"), text, KMessageService::Ok, KMessageService::NoButton);
}

void KActionDispatch::errorPopupInformation_MS(QString text, QString title)
{
    KMessageService::critical(title, text, KMessageService::Ok, KMessageService::Ok);
}

// ---- language ------------------------------------------------------------------------

void KActionDispatch::switchLanguage(int languageType)
{
    KUserSetting::instance()->setLanguageType(languageType);
    QString text;
    switch (languageType) {
    case 0: text = QStringLiteral("请重新打开软件！以完成语言切换。"); break;
    case 1: text = QStringLiteral("Please reopen the software! To complete the language switch."); break;
    case 2:
        text = QStringLiteral("Пожалуйста, перезапустите программное обеспечение, чтобы завершить переключение языка.");
        break;
    default: break;
    }
    KMessageService::warning(QString(), text, KMessageService::Ok, KMessageService::Ok);
}

void KActionDispatch::changeLanguage()
{
    const int t = KUserSetting::instance()->languageType();
    QCoreApplication *app = QCoreApplication::instance();
    KQtTranslation::install(app, t);
    if (t == 0) {
        for (QTranslator **tr : {&m_appTranslator, &m_coreTranslator}) {
            if (*tr) {
                if (app)
                    app->removeTranslator(*tr);
                delete *tr;
                *tr = nullptr;
            }
        }
    } else if ((t == 1 || t == 2) && app) {
        if (!m_appTranslator) {
            m_appTranslator = new QTranslator(app);
            const QString file = t == 1 ? QStringLiteral(":/src/resource/language/varnex_chinese.qm")
                                        : QStringLiteral(":/src/resource/language/varnex_russian.qm");
            const bool loaded = m_appTranslator->load(file);
            qInfo().noquote() << "translation" << file << (loaded ? "loaded" : "not loaded");
            if (loaded)
                app->installTranslator(m_appTranslator);
            if (t == 2 && qobject_cast<QGuiApplication *>(app)) {
                QFont font(QStringLiteral("Arial"));
                font.setPixelSize(12);
                QGuiApplication::setFont(font);
            }
        }
        if (!m_coreTranslator) {
            m_coreTranslator = new QTranslator(app);
            const QString file = QStringLiteral(":/src/resource/language/vxcore_chinese.qm");
            const bool loaded = m_coreTranslator->load(file);
            qInfo().noquote() << "translation" << file << (loaded ? "loaded" : "not loaded");
            if (loaded)
                app->installTranslator(m_coreTranslator);
        }
    }
    emit notifySwitchLanguage();
}

// ---- diagnostics -----------------------------------------------------------------------

int KActionDispatch::exceptionTest(QString type)
{
    // Exercises the crash report: each of these ends the process.
    if (type == QLatin1String("throw"))
        throw 1;
    if (type == QLatin1String("abort"))
        std::abort();
    if (type == QLatin1String("cpu")) {
        volatile int zero = 0;
        return 100 / zero;
    }
    return 0;
}

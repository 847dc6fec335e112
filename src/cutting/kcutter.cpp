#include "kcutter.h"

#include "kcuttingprocess.h"
#include "motion/kcutpathquene.h"
#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <cmath>

KCutter::KCutter(QObject *parent)
    : QObject(parent)
{
    m_started.start();
}

KCutter::~KCutter()
{
    if (m_process) {
        m_process->setStopFlag(true);
        m_process->wait();
        delete m_process;
    }
}

KCutter *KCutter::instance()
{
    static KCutter cutter;
    return &cutter;
}

void KCutter::init()
{
    connect(&m_runningTimer, &QTimer::timeout, this, &KCutter::updateRunningTime, Qt::UniqueConnection);
    m_runningTimer.start(1000);
    // The stored counts and choices, from the working folder; values out of range keep the defaults.
    m_store.read(KCutterStore::fileName());
    m_store.applyTo(m_cutRecord);
    setCutType(m_store.cutType == 1 ? 1 : 0);
    setLaserDelayType(m_store.laserDelayType);
    setPlanCutCount(m_cutRecord.planCutCount());
    setCurrentCutCount(m_cutRecord.currentCutCount());
    setCutFinashPlanType(m_cutRecord.cutFinashPlanType());
    m_cutRecord.startRunningClock();
    // The clock belongs to the event loop; it stops with it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &m_runningTimer, &QTimer::stop,
                Qt::UniqueConnection);
}

void KCutter::deInit()
{
    m_runningTimer.stop();
    if (m_process && m_process->isRunning()) {
        m_process->setStopFlag(true);
        m_process->wait(10000);
    }
    m_store.takeFrom(m_cutRecord);
    m_store.cutType = cutType();
    m_store.laserDelayType = laserDelayType();
    m_store.planCutCount = planCutCount();
    m_store.currentCutCount = currentCutCount();
    m_store.cutFinashPlanType = cutFinashPlanType();
    m_store.write(KCutterStore::fileName());
}

KCuttingProcess *KCutter::cuttingProcess()
{
    if (!m_process) {
        m_process = new KCuttingProcess;
        connect(m_process, &KCuttingProcess::jobEnded, this, &KCutter::onJobEnded, Qt::QueuedConnection);
    }
    return m_process;
}

void KCutter::interruptSleep(double ms)
{
    if (m_process && m_process->isRunning() && QThread::currentThread() == m_process) {
        m_process->interruptSleep(ms);
        return;
    }
    if (std::isfinite(ms) && ms > 0.0 && ms < 86400000.0)
        QThread::usleep(static_cast<unsigned long>(ms * 1000.0));
}

void KCutter::cut()
{
    if (cuttingMode() != CuttingModeType::Cut && cuttingMode() != CuttingModeType::VisionPreview)
        setCuttingMode(CuttingModeType::Cut);
    startCuttingThread();
}

void KCutter::stop()
{
    qInfo().noquote() << QStringLiteral("停止");
    m_headWaitStop = true;
    if (m_process)
        m_process->setStopFlag(true);
}

void KCutter::startCuttingThread()
{
    KCuttingProcess *p = cuttingProcess();
    if (isRunning() || p->isRunning())
        return;
    KUserSetting::instance()->setIsAllowBreakPointCut(false);
    // The job reads its own copy of the parameters and curves for its run.
    p->setSnapshot(KProcessParameter::instance()->snapshot(), KCurseManager::instance()->snapshot());
    p->setMode(cuttingMode());
    setIsRunning(true);
    p->start(QThread::InheritPriority);
}

void KCutter::onJobEnded(const QString &message)
{
    if (m_process)
        m_process->wait();
    setIsRunning(false);
    emit jobEnded(message);
}

void KCutter::computeCuttingProgress()
{
    const double p = std::min(1.0, KCutPathQuene::instance()->cuttingProgress());
    if (!std::isfinite(p) || p == m_cuttingProgress.load())
        return;
    m_cuttingProgress.store(p);
    emit cuttingProgressChanged();
}

#define VX_CUTTER_SETTER(Type, name, Name)                                                                             \
    void KCutter::set##Name(Type value)                                                                                \
    {                                                                                                                  \
        if (m_##name.exchange(value) != value)                                                                         \
            emit name##Changed();                                                                                      \
    }

VX_CUTTER_SETTER(int, cutType, CutType)
VX_CUTTER_SETTER(int, currentCutCount, CurrentCutCount)
VX_CUTTER_SETTER(int, planCutCount, PlanCutCount)
VX_CUTTER_SETTER(int, cutFinashPlanType, CutFinashPlanType)
VX_CUTTER_SETTER(int, laserDelayType, LaserDelayType)
VX_CUTTER_SETTER(bool, isRunTrack, IsRunTrack)
VX_CUTTER_SETTER(bool, firstPointOnece, FirstPointOnece)
#undef VX_CUTTER_SETTER

void KCutter::searchHome()
{
    // Homing comes with the motion work.
}

void KCutter::setCuttingMode(CuttingModeType::Type mode)
{
    if (m_cuttingMode.exchange(mode) == mode)
        return;
    emit cuttingModeChanged();
}

void KCutter::setIsRunning(bool running)
{
    if (m_isRunning.exchange(running) == running)
        return;
    emit isRunningChanged();
}

void KCutter::updateRunningTime()
{
    const qint64 seconds = m_started.elapsed() / 1000;
    if (seconds != m_softwareRunningTime) {
        m_softwareRunningTime = seconds;
        emit softwareRunningTimeChanged();
    }
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (text != m_softwareRunningTimeString) {
        m_softwareRunningTimeString = text;
        emit softwareRunningTimeStringChanged();
    }
}

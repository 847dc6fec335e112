/*
 * Interpolates one cut path on its own thread and hands the result to a waiting reader. The
 * constructor starts run, which fills the three result members and then sets m_isComputed;
 * waitComputed polls that flag, and the getters are meant to be read after it returns.
 */
#include "kcutpathcomputer.h"

#include "kusersetting.h"

#include <QMutexLocker>

namespace {
constexpr int kWaitStepMs = 20;
}

KCutPathComputer::KCutPathComputer(bool isCut, const KCutPath &path, const std::atomic<bool> *stopFlag, double speed,
                                   double acceleration, bool isQuickFlyCut)
    : m_stopFlag(stopFlag), m_isCut(isCut), m_path(path), m_speed(speed), m_acceleration(acceleration),
      m_isQuickFlyCut(isQuickFlyCut)
{
    start(QThread::InheritPriority);
}

KCutPathComputer::~KCutPathComputer()
{
    // Must precede the lock: run holds m_mutex for the whole interpolation, which is given this
    // flag to end early.
    m_isAborted = true;
    {
        QMutexLocker lock(&m_mutex); // a running computation has returned
    }
    wait();
}

void KCutPathComputer::run()
{
    QMutexLocker lock(&m_mutex);
    m_isComputed = false;
    KInterpCurse curse = interpolateCutPath(m_isCut, m_path, &m_isAborted, m_speed, m_acceleration, m_isQuickFlyCut,
                                            KUserSetting::instance()->cutLowFreq());
    m_pieces = std::move(curse.curves);
    m_laserOffFlags = std::move(curse.laserOff);
    m_switchPoints = std::move(curse.laserSwitchPoints);
    // Set last, so a reader that sees it also sees the complete results.
    m_isComputed = true;
}

void KCutPathComputer::waitComputed() const
{
    // The stop flag is tested first, so a stopped job throws even when the result is ready.
    while (!(m_stopFlag && m_stopFlag->load())) {
        if (m_isAborted)
            throw QStringLiteral("计算前瞻时线程停止");
        if (m_isComputed)
            return;
        QThread::msleep(kWaitStepMs);
    }
    throw QStringLiteral("计算前瞻时停止");
}

#include "kcutterzonerunner.h"

#include "kcutter.h"
#include "plc/kplcmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

namespace {

// Runs f on the cutter's thread and returns when it is done.
template <typename F>
void onCutterThread(F f)
{
    KCutter *cutter = KCutter::instance();
    if (QThread::currentThread() == cutter->thread())
        f();
    else
        QMetaObject::invokeMethod(cutter, f, Qt::BlockingQueuedConnection);
}

} // namespace

KCutterZoneRunner::KCutterZoneRunner()
{
    m_busyHead[0] = -1;
    m_busyHead[1] = -1;
}

QString KCutterZoneRunner::stageBefore(int head, int platform)
{
    const QString p = platform == 0 ? QStringLiteral("平台A") : QStringLiteral("平台B");
    return p + (head == 0 ? QStringLiteral("准备加工") : QStringLiteral("准备裂片"));
}

QString KCutterZoneRunner::stageAfter(int head, int platform)
{
    const QString p = platform == 0 ? QStringLiteral("平台A") : QStringLiteral("平台B");
    return p + (head == 0 ? QStringLiteral("加工完毕") : QStringLiteral("加工裂片"));
}

void KCutterZoneRunner::cutZone(int head, int platform, bool vision, const AutoPLCStopFlag &stoped)
{
    if (head < 0 || head > 1 || platform < 0 || platform > 1)
        return;
    Q_UNUSED(vision) // the plain body has no vision alignment
    // A head serves one zone at a time: wait while the other program uses it.
    QMutex &headLock = m_heads[head];
    while (!headLock.tryLock(50)) {
        if (stoped.load())
            return;
    }
    m_busyHead[platform] = head;
    KPLCManager::instance()->doProcess(stageBefore(head, platform));
    KCutter *cutter = KCutter::instance();
    if (!stoped.load()) {
        onCutterThread([cutter] { cutter->cut(); });
        // The job ends by itself or on the run's stop, which also stops the
        // cutter (laser and gas off through its stop).
        bool stopSent = false;
        QElapsedTimer sinceStop;
        while (cutter->isRunning()) {
            if (stoped.load() && !stopSent) {
                onCutterThread([cutter] { cutter->stop(); });
                stopSent = true;
                sinceStop.start();
            }
            if (stopSent && sinceStop.elapsed() > 30000) {
                qWarning().noquote() << QCoreApplication::translate("KCutter", "自动PLC：切割未能停止");
                break;
            }
            QThread::msleep(10);
        }
    }
    if (!stoped.load())
        KPLCManager::instance()->doProcess(stageAfter(head, platform));
    m_busyHead[platform] = -1;
    headLock.unlock();
}

void KCutterZoneRunner::waitPlatform(int platform, int head, const AutoPLCStopFlag &stoped)
{
    if (platform < 0 || platform > 1)
        return;
    while (m_busyHead[platform].load() == head && !stoped.load())
        QThread::msleep(20);
}

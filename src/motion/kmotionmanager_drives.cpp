// Drive activation, bus-drive recovery, the operator's system reconnect, the
// firmware download and the encoder-direction test of the motion manager.
#include "kmotionmanager.h"

#include "kdeviceconfig.h"
#include "kmessageservice.h"
#include "kusersetting.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <cmath>

namespace {

constexpr int kCardTimeoutMs = 5000;
constexpr int kEncoderTestWaitMs = 60000;

// Runs body on the global pool; a thrown text (or anything else) ends the task
// in its own frame and is logged, never carried past it.
template <typename Body>
void runTask(const char *name, Body body)
{
    // The task keeps only the name pointer, so name must outlive it; the callers here pass string
    // literals. The future is dropped, so callers neither wait nor learn the outcome. Bodies that
    // capture the manager need it to stay alive until they return.
    QtConcurrent::run([name, body]() {
        try {
            body();
        } catch (const QString &text) {
            qWarning().noquote() << QLatin1String(name) << text;
        } catch (const std::exception &e) {
            qWarning() << name << e.what();
        } catch (...) {
            qWarning() << name << "ended by an unknown exception";
        }
    });
}

} // namespace

void KMotionManager::activation()
{
    const int hcMotor = heightControllerMotor();
    // The height controller's motor is left out; a number outside 1 to 12 excludes no drive.
    for (int i = 1; i <= 12; ++i) {
        if (i != hcMotor)
            getResponse(QString::asprintf("#%dja", i));
    }
}

// Runs in the caller's thread and blocks it during the waits: if all twelve drives qualify, the
// pauses alone add up to 2 x 2500 + 10 x 500 = 10000 ms.
void KMotionManager::recoverBusDriverActivation()
{
    for (int i = 1; i <= 12 && !m_stop; ++i) {
        // The reply is compared as text, so "6" or an empty answer skips the drive just as another
        // value would. For drive 3 the query is i302, for drive 12 it is i1202.
        if (getResponse(QString::asprintf("i%d02", i)) != QLatin1String("6.0000"))
            continue;
        getResponse(QString::asprintf("#%dk", i));
        // Drives 1 and 2 need two further commands with a pause before each; the others get one
        // after 500 ms. A stop during a pause abandons the rest of the sequence, for this drive
        // and those after it.
        if (i == 1 || i == 2) {
            if (!sleepUnlessStopped(1000, nullptr))
                return;
            getResponse(QString::asprintf("#%dja", i));
            if (!sleepUnlessStopped(1500, nullptr))
                return;
            getResponse(QString::asprintf("#%dJC", i));
        } else {
            if (!sleepUnlessStopped(500, nullptr))
                return;
            getResponse(QString::asprintf("#%dj/", i));
        }
    }
}

bool KMotionManager::boradReConnect()
{
    const QString address = KUserSetting::instance()->mccBoardIP().left(255);
    m_board.close();
    const bool ok = m_board.open(address, kCardTimeoutMs);
    // The latch is cleared before the drives are recovered: while it holds no
    // command would reach the card.
    setConnectState(ok);
    setIsDisconnectNet(false);
    recoverBusDriverActivation();

    runTask("boradReConnect", [this]() {
        // The last check is not followed by a pause, so N checks span N - 1 pauses before the
        // timeout is logged.
        for (int check = 1; check <= ReconnectChecks; ++check) {
            if (m_stop)
                return;
            if (m_connectState) {
                qInfo().noquote() << QStringLiteral("板卡重接成功!");
                const MachineHooks hooks = machineHooks();
                if (hooks.setWarning)
                    hooks.setWarning(QStringLiteral("板卡未连接"), false);
                return;
            }
            if (check < ReconnectChecks && !sleepUnlessStopped(ReconnectCheckPauseMs, nullptr))
                return;
        }
        qInfo().noquote() << QStringLiteral("板卡重连超时!");
    });
    // The result does not reflect whether the card opened; that shows in the connect state and in
    // the task's log.
    return true;
}

void KMotionManager::pausePolling(bool paused)
{
    // Set before the wait, since otherwise a pass could begin between the end of the wait and the
    // flag.
    m_pollPaused = paused;
    // The manager's own thread must not wait here, as it could be waiting for a pass it is itself
    // running.
    if (!paused || QThread::currentThread() == this)
        return;
    QElapsedTimer waited;
    waited.start();
    // The wait is bounded: after 5 seconds the call returns even if a pass is still running.
    while (m_pollPassesRunning > 0 && waited.elapsed() < 5000)
        QThread::msleep(1);
}

bool KMotionManager::updateFirmware()
{
    const MachineHooks hooks = machineHooks();
    const QString path = hooks.chooseFirmwareFile ? hooks.chooseFirmwareFile() : QString();
    if (path.isEmpty())
        return false;
    QFile file(path);
    // Opening the file here proves it readable and non-empty before the operator is asked; the
    // download later receives the path, not this handle.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() == 0) {
        qWarning().noquote() << QStringLiteral("固件文件无法读取: ") + path;
        return false;
    }
    file.close();
    const int answer = KMessageService::question(
        QStringLiteral("固件刷新"),
        QStringLiteral("确定将固件 %1 下载到板卡吗？下载期间板卡不响应其他命令。").arg(QFileInfo(path).fileName()),
        KMessageService::Yes | KMessageService::No, KMessageService::No);
    if (answer != KMessageService::Yes)
        return false;

    // The poll stands aside; the download holds the card lock for its call,
    // so no other exchange meets the card while it runs.
    const bool wasPaused = m_pollPaused;
    pausePolling(true);
    const bool ok = m_board.fileDownload(path);
    // Puts back the earlier state instead of simply resuming, so a pause set before the download
    // survives it.
    pausePolling(wasPaused);
    if (ok)
        qInfo().noquote() << QStringLiteral("固件刷新成功: ") + path;
    else
        qWarning().noquote() << QStringLiteral("固件刷新失败: ") + path;
    return ok;
}

void KMotionManager::testAxisEncoderDir(int axis, int step)
{
    double r = 0;
    int counts = 0;
    // Converted before the task starts, so a refused axis or step moves nothing. With 1000 counts
    // per unit, a step of 5 becomes 5000 and axis 3 is sent #3j:5000.
    if (!countsPerUnit(axis, &r) || !toCount(step * r, &counts)) {
        qWarning("testAxisEncoderDir refused: axis %d, step %d", axis, step);
        return;
    }
    runTask("testAxisEncoderDir", [this, axis, counts]() {
        int p0 = 0, p1 = 0;
        // The start position must be read before the jog; if that fails, the axis is not moved.
        if (!readWord(QString::asprintf("#%dp", axis), &p0)) {
            qInfo().noquote() << QStringLiteral("轴%1编码器检测失败: 位置无法读取").arg(axis);
            return;
        }
        getResponse(QString::asprintf("#%dj:%d", axis, counts));
        QElapsedTimer clock;
        clock.start();
        // Two limits run side by side: silence restarts with each readable status, while clock
        // covers the whole motion and ends the test even if the card keeps answering.
        QElapsedTimer silence;
        silence.start();
        for (;;) {
            int status = 0;
            if (readWord(QString::asprintf("#%dms", axis), &status)) {
                silence.restart();
                // Only this bit ends the wait: status 0x30 leaves the loop, 0x20 keeps polling.
                if (status & 0x10)
                    break;
            } else if (silence.elapsed() >= CardSilenceMs) {
                qInfo().noquote() << QStringLiteral("轴%1编码器检测结束: 板卡无应答").arg(axis);
                return;
            }
            if (clock.elapsed() >= kEncoderTestWaitMs) {
                qInfo().noquote() << QStringLiteral("轴%1编码器检测结束: 运动超时").arg(axis);
                return;
            }
            if (!sleepUnlessStopped(100, nullptr))
                return;
        }
        if (!readWord(QString::asprintf("#%dp", axis), &p1)) {
            qInfo().noquote() << QStringLiteral("轴%1编码器检测失败: 位置无法读取").arg(axis);
            return;
        }
        // The verdict comes from the change in position: 1200 to 6200 gives +5000 and the positive
        // text, 6200 to 1200 gives -5000 and the negative one.
        qInfo().noquote() << QStringLiteral("轴") + QString::number(axis)
                                 + (p1 - p0 > 0 ? QStringLiteral("编码器检测为正向") : QStringLiteral("编码器检测为负向"));
    });
}

/*
 * Homes the height controller through its own routine and polls two status flags. searchHome()
 * closes the loop, waits half a second, sends the home command and then awaits the flags in turn.
 * It sends no stop command itself; stop() is a separate call.
 */
#include "kheightcontrollersearchhome.h"

#include "device/kheightcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("KSearchHome", text); }

} // namespace

namespace heightcontrollerhoming {

void home() { KHeightController::instance()->home(); }

void stop() { KHeightController::instance()->stop(); }

} // namespace heightcontrollerhoming

HeightControllerAxisSearchHome::HeightControllerAxisSearchHome(const std::atomic<bool> *running)
    : KMccAxisSearchHome(0, 20, 50, 20, 50, 20, 50, 50, true, running)
{
}

bool HeightControllerAxisSearchHome::searchHome()
{
    if (!running())
        return false;
    KHeightController *hc = KHeightController::instance();
    hc->closeLoop();
    if (!sleepMs(500))
        return false;
    heightcontrollerhoming::home();
    // Each flag in turn, polled every 20 ms while the run goes on.
    auto waitFlag = [&](int (KHeightController::*flag)() const, const QString &what) {
        QElapsedTimer t;
        t.start();
        while (running()) {
            hc->refreshStatus();
            if (!hc->isActive()) {
                fail(tr("未连接"));
                return false;
            }
            // Tested before the timeout, so a flag that rises at the last poll still counts.
            if ((hc->*flag)() != 0)
                return true;
            if (t.elapsed() >= searchhome::waitTimeoutMs()) {
                fail(what);
                return false;
            }
            QThread::msleep(20);
        }
        return false;
    };
    // The second wait starts only after the first succeeds and has a timer of its own, so the two
    // together may last about twice waitTimeoutMs().
    return waitFlag(&KHeightController::ReturnZeroFinish, tr("回零未完成"))
           && waitFlag(&KHeightController::DockingFinish, tr("未到位"));
}

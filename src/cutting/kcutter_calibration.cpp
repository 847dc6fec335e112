// One-key capacitance calibration: follow down onto the sheet, press the
// controller's calibration keys, then wait in the background for its finish
// and confirm it.
#include "kcutter.h"

#include "device/kheightcontroller.h"
#include "settings/kmessageservice.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QtConcurrent>

namespace {

// A press: down, 200 ms, up.
void pressKey(KHeightController *chc, int key)
{
    chc->sendKeyState(key, false);
    QThread::msleep(200);
    chc->sendKeyState(key, true);
}

} // namespace

void KCutter::setIsOneKeyCalibrating(bool on)
{
    if (m_isOneKeyCalibrating.exchange(on) != on)
        emit isOneKeyCalibratingChanged();
}

void KCutter::oneKeyCalibration()
{
    KHeightController *chc = KHeightController::instance();
    if (chc->ConnTimeOut() <= 0) {
        KMessageService::information(QStringLiteral("Varnex"), tr("Vx-RYN-210未连接,请检查!"),
                                     KMessageService::Ok);
        return;
    }
    if (m_isOneKeyCalibrating)
        return; // one calibration at a time
    if (KMessageService::question(QStringLiteral("Varnex"),
                                  QStringLiteral("请确认Vx-RYN-210下方有板且能跟随,确认开始标定？"),
                                  KMessageService::Yes | KMessageService::No, KMessageService::Yes)
        != KMessageService::Yes)
        return;
    m_calibrationStop = false;
    setIsOneKeyCalibrating(true);
    chc->followOn();
    for (int i = 0;; ++i) {
        const bool inPlace = (chc->CuttingInPlaceSignal() & 1) != 0;
        chc->getStatus();
        if (inPlace) {
            chc->stop();
            qInfo().noquote() << QStringLiteral("开始标定");
            pressKey(chc, 1);
            QThread::msleep(200);
            pressKey(chc, 2);
            QThread::msleep(200);
            pressKey(chc, 25);
            break;
        }
        // A controller that stopped answering or a stop ends the wait too.
        if (i > 40 || !chc->isConnect() || m_calibrationStop) {
            qInfo().noquote() << QStringLiteral("跟随超时...");
            break;
        }
        QThread::msleep(200);
    }
    QThread::msleep(500);
    QtConcurrent::run([this] { finishOneKeyCalibration(); });
}

void KCutter::finishOneKeyCalibration()
{
    KHeightController *chc = KHeightController::instance();
    QElapsedTimer waited;
    waited.start();
    bool finished = false;
    for (;;) {
        chc->getStatus();
        if (chc->CapCalFinish() != 0) {
            finished = true;
            break;
        }
        // Not forever: the controller may never report it (no sheet, lost
        // link), and the panel's buttons wait on this flag.
        if (m_calibrationStop || !chc->isConnect() || waited.elapsed() >= m_calibrationTimeoutMs)
            break;
        QThread::msleep(200);
    }
    if (finished) {
        qInfo().noquote() << QStringLiteral("一键电容标定完成");
        QThread::msleep(500);
        pressKey(chc, 25);
        QThread::msleep(200);
        pressKey(chc, 25);
    } else {
        qInfo().noquote() << QStringLiteral("一键电容标定未完成");
    }
    // The property is the GUI's; it changes on the cutter's thread.
    QMetaObject::invokeMethod(this, [this] { setIsOneKeyCalibrating(false); }, Qt::QueuedConnection);
}

#include "kheightcontroller.h"

#include "kdevicejournal.h"
#include "motion/kmcclibrary.h"

#include <QThread>
#include <cmath>

KHeightController::KHeightController(QObject *parent)
    : QObject(parent)
{
}

KHeightController::~KHeightController() = default;

KHeightController *KHeightController::instance()
{
    static KHeightController controller;
    return &controller;
}

void KHeightController::init(int type)
{
    m_type = type;
    // The card library is shared with the motion card, which normally has
    // loaded it already.
    const int loaded = loadMccLibrary();
    m_libraryLoaded = loaded == 0 || loaded == -2;
    // The status queries and the reconnect task come with the controller's
    // own protocol; until then the controller counts as not connected.
}

void KHeightController::deInit()
{
    setConnectState(false);
}

QString KHeightController::getResponse(const QString &cmd, bool)
{
    QMutexLocker locker(&m_mutex);
    if (!m_connectState || cmd.isEmpty())
        return QString();
    return QString();
}

void KHeightController::setReturnZeroFinish(int finished)
{
    if (m_returnZeroFinish == finished)
        return;
    m_returnZeroFinish = finished;
    emit ReturnZeroFinishChanged();
}

void KHeightController::setConnectState(bool connected)
{
    if (m_connectState == connected)
        return;
    m_connectState = connected;
    emit connectStateChanged();
}

void KHeightController::setDockHeight(double h)
{
    if (std::isfinite(h))
        m_dockHeight = h;
}

namespace {
bool finiteValues(double a, double b = 0.0)
{
    return std::isfinite(a) && std::isfinite(b);
}
} // namespace

bool KHeightController::followOn(double height)
{
    if (!finiteValues(height))
        return false;
    KDeviceJournal::record(QStringLiteral("height follow %1").arg(height));
    return true;
}

bool KHeightController::followOn(double height, double speed)
{
    if (!finiteValues(height, speed))
        return false;
    KDeviceJournal::record(QStringLiteral("height follow %1").arg(height));
    return true;
}

bool KHeightController::followOff(double speed)
{
    if (!finiteValues(speed))
        return false;
    KDeviceJournal::record(QStringLiteral("height follow off"));
    return true;
}

bool KHeightController::moveStep(double distance, double speed)
{
    if (!finiteValues(distance, speed))
        return false;
    KDeviceJournal::record(QStringLiteral("height step %1").arg(distance));
    return true;
}

bool KHeightController::moveTo(double height, double speed)
{
    if (!finiteValues(height, speed))
        return false;
    KDeviceJournal::record(QStringLiteral("height move %1").arg(height));
    return true;
}

KHeightController::Status KHeightController::getStatus()
{
    // Without the controller's protocol every command counts as finished.
    Status st;
    st.DockingFinish = 1;
    st.MoveCmdFinish = 1;
    st.CuttingInPlaceSignal = 1;
    return st;
}

void KHeightController::waitCuttingInPlace(const std::atomic<bool> &stop, bool checkLimits)
{
    if (!isActive())
        return;
    while (!stop.load()) {
        const Status st = getStatus();
        if (checkLimits)
            checkLimitTrigger();
        if (st.CuttingInPlaceSignal & 1)
            return;
        QThread::msleep(20);
    }
    throw QStringLiteral("切割停止：跟随等待时停止");
}

void KHeightController::checkLimitTriggerBegin()
{
}

void KHeightController::checkLimitTrigger()
{
}

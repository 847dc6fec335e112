#include "kheightcontroller.h"

#include "motion/kmcclibrary.h"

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

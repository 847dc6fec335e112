#include "kcutter.h"

#include <QCoreApplication>

KCutter::KCutter(QObject *parent)
    : QObject(parent)
{
    m_started.start();
}

KCutter::~KCutter() = default;

KCutter *KCutter::instance()
{
    static KCutter cutter;
    return &cutter;
}

void KCutter::init()
{
    connect(&m_runningTimer, &QTimer::timeout, this, &KCutter::updateRunningTime, Qt::UniqueConnection);
    m_runningTimer.start(1000);
    // The clock belongs to the event loop; it stops with it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &m_runningTimer, &QTimer::stop,
                Qt::UniqueConnection);
}

void KCutter::deInit()
{
    m_runningTimer.stop();
}

void KCutter::searchHome()
{
    // Homing comes with the motion work.
}

void KCutter::setCuttingMode(CuttingModeType::Type mode)
{
    if (m_cuttingMode == mode)
        return;
    m_cuttingMode = mode;
    emit cuttingModeChanged();
}

void KCutter::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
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

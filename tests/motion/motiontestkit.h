// What the motion manager tests on the simulated card share: a log of the
// messages the manager writes, the start of the one manager of the process,
// the card's log without the polls, and the poll pause around a command.
#pragma once

#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <functional>

namespace motiontest {

struct Messages
{
    QMutex mutex;
    QStringList warnings;
    QStringList infos;
    QtMessageHandler previous = nullptr;
};

inline Messages &messages()
{
    static Messages m;
    return m;
}

inline void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Messages &m = messages();
    {
        QMutexLocker lock(&m.mutex);
        if (type == QtWarningMsg)
            m.warnings << text;
        else if (type == QtInfoMsg)
            m.infos << text;
    }
    if (m.previous && type != QtInfoMsg)
        m.previous(type, context, text);
}

inline void captureMessages()
{
    messages().previous = qInstallMessageHandler(captureMessage);
}

inline QStringList warnings()
{
    QMutexLocker lock(&messages().mutex);
    return messages().warnings;
}

inline QStringList infos()
{
    QMutexLocker lock(&messages().mutex);
    return messages().infos;
}

inline void clearMessages()
{
    QMutexLocker lock(&messages().mutex);
    messages().warnings.clear();
    messages().infos.clear();
}

// The number of extension boards the tests configure.
inline std::atomic<int> &boards()
{
    static std::atomic<int> n{0};
    return n;
}

// The commands a polling cycle sends.
inline bool isPoll(const QString &command)
{
    static const QRegularExpression poll(
        QStringLiteral("^(#\\d+MI|#\\d+P|\\*GPRIN1|\\*GPOUT1|\\*(L32|H24)EX(R?IN|OUT)\\d+|laser)$"));
    return poll.match(command).hasMatch();
}

inline QStringList withoutPolls(const QStringList &log)
{
    QStringList out;
    for (const QString &c : log) {
        if (!isPoll(c))
            out << c;
    }
    return out;
}

// Starts the manager on a card reset to `machine` and waits until its
// start-up has sent the output resets. Boards: the extension boards the
// manager is told of.
inline bool startManager(MccSimClient &sim, const QByteArray &machine = QByteArray(), int boardCount = 0,
                         KMotionManager::MachineHooks hooks = KMotionManager::MachineHooks())
{
    if (!sim.isLoaded())
        return false;
    if (sim.reset(machine) != 0)
        return false;
    KMessageService::setScripted({});
    captureMessages();
    boards() = boardCount;
    if (!hooks.extensionBoardCount)
        hooks.extensionBoardCount = [] { return boards().load(); };
    KMotionManager::setMachineHooks(hooks);
    KMotionManager *m = KMotionManager::instance();
    m->init();
    QElapsedTimer t;
    t.start();
    while (!sim.commandLog().contains(QStringLiteral("*L32EXOUT1=0")) && t.elapsed() < 15000)
        QTest::qWait(10);
    return m->connectState() && sim.commandLog().contains(QStringLiteral("*L32EXOUT1=0"));
}

// Runs call with the polling paused and returns what reached the card.
inline QStringList sent(MccSimClient &sim, const std::function<void()> &call)
{
    KMotionManager *m = KMotionManager::instance();
    const bool wasPaused = m->isPollingPaused();
    m->pausePolling(true);
    sim.clearLog();
    call();
    const QStringList log = sim.commandLog();
    m->pausePolling(wasPaused);
    return log;
}

// Waits until pred holds, at most ms; the result of the last check.
inline bool waitFor(const std::function<bool()> &pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace motiontest

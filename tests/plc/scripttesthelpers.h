#pragma once

// What the script tests share: a fresh data folder with its script folder,
// script files written into it, the console lines the manager emits, and the
// start of the script thread with the given globals.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "kjavascriptmanager.h"
#include "testwait.h"

namespace scripttest {

// The data folder of the test program: the working directory, with the
// script folder "javaScript" in it.
inline QString dataFolder()
{
    static QTemporaryDir dir;
    static bool entered = false;
    if (!entered) {
        entered = true;
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("javaScript"));
    }
    return dir.path();
}

// Writes a script file (relative paths are taken in the data folder).
inline QString writeScript(const QString &path, const QByteArray &text)
{
    dataFolder();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(text);
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The console lines, as the script thread emits them.
class Console
{
public:
    Console()
    {
        m_clock.start();
        QObject::connect(KJavaScriptManager::instance(), &KJavaScriptManager::notifyLog,
                         KJavaScriptManager::instance(), [this](const QString &s) {
                             QMutexLocker lock(&m_mutex);
                             m_lines << s;
                         }, Qt::DirectConnection);
        QObject::connect(KJavaScriptManager::instance(), &KJavaScriptManager::isScriptRunningChanged,
                         KJavaScriptManager::instance(), [this] {
                             QMutexLocker lock(&m_mutex);
                             const bool running = KJavaScriptManager::instance()->isScriptRunning();
                             m_running << running;
                             if (!running) {
                                 ++m_ended;
                                 m_endedAt = m_clock.nsecsElapsed();
                             }
                         }, Qt::DirectConnection);
    }
    // The clock's time (ns) at which the last evaluation ended, taken on
    // the script thread as it ended.
    qint64 endedAt() const
    {
        QMutexLocker lock(&m_mutex);
        return m_endedAt;
    }
    qint64 now() const { return m_clock.nsecsElapsed(); }
    // The number of evaluations that ended since the last clear.
    int ended() const
    {
        QMutexLocker lock(&m_mutex);
        return m_ended;
    }
    // The running flag's changes since the last clear.
    QList<bool> runningChanges() const
    {
        QMutexLocker lock(&m_mutex);
        return m_running;
    }
    bool waitEnded(int count, int ms = 20000) const
    {
        return waitFor([&] { return ended() >= count; }, ms);
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
        m_running.clear();
        m_ended = 0;
    }
    bool waitForLine(const QString &line, int ms = 20000) const
    {
        return waitFor([&] { return lines().contains(line); }, ms);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    QList<bool> m_running;
    int m_ended = 0;
    qint64 m_endedAt = 0;
    QElapsedTimer m_clock;
};

inline KJavaScriptManager *startScripts(const KJavaScriptManager::Globals &globals)
{
    dataFolder();
    KJavaScriptManager *m = KJavaScriptManager::instance();
    m->setScriptGlobals(globals);
    m->init();
    return m;
}

// Waits until no script evaluates.
inline bool waitIdle(int ms = 20000)
{
    return waitFor([] { return !KJavaScriptManager::instance()->isScriptRunning(); }, ms);
}

} // namespace scripttest

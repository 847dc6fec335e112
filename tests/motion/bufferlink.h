// Test link of a motion buffer: records every text the buffer sends, answers
// scripted texts itself and passes the others on to the card through the
// motion manager (the simulated card of the test run).
#pragma once

#include "kmotionmanager.h"
#include "kmotorbuffer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

struct BufferLinkState
{
    QMutex mutex;
    QStringList all;      // getResponse and sendLine texts, in order
    QStringList sendOnly; // the sendLine texts
    QStringList warnings; // "level:text"
    QMap<QString, QString> script;
    // answers texts the script does not hold; null: the card answers
    std::function<QString(const QString &)> answer;
    bool toCard = true;
};

class BufferLink
{
public:
    BufferLink() : m_state(std::make_shared<BufferLinkState>()) {}

    KMotorBufferLink link() const
    {
        auto st = m_state;
        KMotorBufferLink l;
        l.getResponse = [st](const QString &cmd) {
            QMutexLocker lock(&st->mutex);
            st->all << cmd;
            if (st->script.contains(cmd))
                return st->script.value(cmd);
            if (st->answer)
                return st->answer(cmd);
            if (!st->toCard)
                return QStringLiteral("OK");
            lock.unlock();
            return KMotionManager::instance()->getResponse(cmd);
        };
        l.sendLine = [st](const QString &cmd) {
            QMutexLocker lock(&st->mutex);
            st->all << cmd;
            st->sendOnly << cmd;
            if (!st->toCard)
                return;
            lock.unlock();
            KMotionManager::instance()->sendLine(cmd);
        };
        l.warn = [st](const QString &text, int level) {
            QMutexLocker lock(&st->mutex);
            st->warnings << QStringLiteral("%1:%2").arg(level).arg(text);
        };
        return l;
    }

    QStringList all() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->all;
    }
    // What was sent, without the state queries.
    QStringList sent() const
    {
        QStringList out;
        for (const QString &c : all()) {
            if (!c.endsWith(QLatin1String("PR")))
                out << c;
        }
        return out;
    }
    QStringList sendOnly() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->sendOnly;
    }
    QStringList warnings() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->warnings;
    }
    void clear()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->all.clear();
        m_state->sendOnly.clear();
        m_state->warnings.clear();
    }
    void script(const QString &cmd, const QString &answer)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->script.insert(cmd, answer);
    }
    void unscript(const QString &cmd)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->script.remove(cmd);
    }
    void setAnswer(std::function<QString(const QString &)> f)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->answer = std::move(f);
    }
    void setToCard(bool on)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->toCard = on;
    }

private:
    std::shared_ptr<BufferLinkState> m_state;
};

// Starts the motion manager on the simulated card once per test program and
// waits until it answers and the drives are enabled.
inline bool startMotionManager()
{
    KMotionManager *mgr = KMotionManager::instance();
    if (!mgr->isRunning())
        mgr->init();
    if (!mgr->waitForFirstPoll(5000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        const QList<int> st = mgr->motorState();
        if (mgr->connectState() && (st.value(1) & 32) && (st.value(2) & 32) && (st.value(3) & 32))
            return true;
        QTest::qWait(20);
    }
    return false;
}

#pragma once

// Small helpers of the hook tests: a recording action, a message catcher and
// a way to give a hook a list.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include "kplcmanager.h"

// The calls of the test actions, in order, as "name:value".
class CallRecord
{
public:
    static CallRecord &instance()
    {
        static CallRecord r;
        return r;
    }
    void add(const QString &s)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(s);
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// Registers a test action that records its name and value.
inline void registerRecordingAction(const QString &name, bool hasParam = true)
{
    KPLCManager::instance()->registerAction(name, [name, hasParam] {
        return makeCustomAction(
            name, [name](double v) { CallRecord::instance().add(name + QLatin1Char(':') + QString::number(v)); },
            hasParam, 0.0);
    });
}

// An action that throws the given text when run.
inline void registerThrowingAction(const QString &name, const QString &text)
{
    KPLCManager::instance()->registerAction(name, [name, text] {
        return makeCustomAction(
            name,
            [name, text](double) {
                CallRecord::instance().add(name);
                throw text;
            },
            false, 0.0);
    });
}

// Gives the hook the named entries with the given values.
inline void setHookList(const QString &hook, const QStringList &names, const QList<double> &values = {})
{
    QList<CustomActionPtr> entries;
    for (int i = 0; i < names.size(); ++i) {
        CustomActionPtr a = KPLCManager::instance()->makeAction(names.at(i));
        if (!a)
            continue;
        if (i < values.size() && !KPLCManager::instance()->hookOf(a.get()))
            a->param = values.at(i);
        entries.append(a);
    }
    KPLCManager::instance()->process(hook)->replaceEntries(entries);
}

inline void clearAllHooks()
{
    for (const CustomProcessPtr &p : KPLCManager::instance()->processList())
        p->replaceEntries({});
}

// Collects the messages written while it lives.
class MessageCatcher
{
public:
    MessageCatcher()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&MessageCatcher::handler);
    }
    ~MessageCatcher()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList infos() const
    {
        QMutexLocker lock(&m_mutex);
        return m_infos;
    }
    QStringList warnings() const
    {
        QMutexLocker lock(&m_mutex);
        return m_warnings;
    }

private:
    static MessageCatcher *&current()
    {
        static MessageCatcher *c = nullptr;
        return c;
    }
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        MessageCatcher *c = current();
        if (!c)
            return;
        QMutexLocker lock(&c->m_mutex);
        if (type == QtInfoMsg)
            c->m_infos.append(text);
        else if (type == QtWarningMsg)
            c->m_warnings.append(text);
    }
    mutable QMutex m_mutex;
    QStringList m_infos;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

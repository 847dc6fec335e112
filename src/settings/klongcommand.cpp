/*
 * Keeps two counters, one for running long commands and one for event processing inside them, and
 * decides from these whether new work runs, is refused or waits. begin() and end() move the first,
 * processEvents() the second. Waiting work sits in g_held until both are zero, then is started
 * from the event loop.
 */
#include "klongcommand.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <vector>

namespace {

struct Held
{
    QPointer<QObject> context;
    // A QPointer is null both when no context was given and when the context has been destroyed.
    // This flag tells the two apart, so work without a context still runs.
    bool hasContext = false;
    std::function<void()> work;
};

// GUI-thread state only: long commands and their event processing run there.
int g_running = 0;
int g_pumping = 0;
std::vector<Held> g_held;
std::function<void(const QString &)> g_reporter;

bool onGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void releaseHeld()
{
    if (g_held.empty())
        return;
    // The list is emptied before anything runs, because whenFree() below may append to g_held
    // again.
    std::vector<Held> due;
    due.swap(g_held);
    // From the event loop, after the command that ended has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [due = std::move(due)]() mutable {
        for (Held &h : due) {
            if (h.hasContext && !h.context)
                continue;
            // Passed through whenFree() again, so if one item leaves a long command running, the
            // items after it are held once more.
            KLongCommand::whenFree(h.context, std::move(h.work));
        }
    });
}

} // namespace

namespace KLongCommand {

Scope::Scope() { begin(); }
Scope::~Scope() { end(); }

void begin()
{
    if (onGuiThread())
        ++g_running;
}

void end()
{
    if (!onGuiThread() || g_running == 0)
        return;
    // With two nested commands the count goes 2, 1, 0 and only the last end() releases. If that
    // end() comes from inside event processing, processEvents() releases the work when it returns.
    if (--g_running == 0 && g_pumping == 0)
        releaseHeld();
}

void processEvents()
{
    if (!onGuiThread())
        return;
    // A counter, since an event handled here may call processEvents() itself.
    ++g_pumping;
    QCoreApplication::processEvents();
    --g_pumping;
    if (g_running == 0 && g_pumping == 0)
        releaseHeld();
}

bool isBusy() { return onGuiThread() && g_pumping > 0; }
bool isRunning() { return g_running > 0; }

bool refused(const char *command)
{
    if (!isBusy())
        return false;
    const QString reason = QObject::tr("正在执行其他操作，请等待其完成");
    qInfo().noquote() << QStringLiteral("%1: %2").arg(QString::fromLatin1(command), reason);
    if (g_reporter)
        g_reporter(reason);
    return true;
}

void whenFree(QObject *context, std::function<void()> work)
{
    if (!work)
        return;
    // The thread is tested first, so other threads do not read the counters here.
    if (onGuiThread() && g_running == 0 && g_pumping == 0) {
        work();
        return;
    }
    if (!onGuiThread()) {
        // Handed to the GUI thread, where long commands run.
        QObject *target = context ? context : QCoreApplication::instance();
        if (!target)
            return;
        QPointer<QObject> guard(context);
        const bool hasContext = context != nullptr;
        QMetaObject::invokeMethod(
            target,
            [guard, hasContext, work = std::move(work)]() mutable {
                if (hasContext && !guard)
                    return;
                whenFree(guard, std::move(work));
            },
            Qt::QueuedConnection);
        return;
    }
    g_held.push_back(Held{context, context != nullptr, std::move(work)});
}

int heldCount() { return int(g_held.size()); }

void setReporter(std::function<void(const QString &)> reporter) { g_reporter = std::move(reporter); }

} // namespace KLongCommand

#pragma once

// Long commands run on the GUI thread and let the event loop run at every
// progress step, so that the window stays alive. Whatever that event
// processing delivers (a shortcut, a timer, a queued call, a script) runs in
// the middle of the command. A command that edits, opens or saves must not
// start from there: it is refused with a message, and work that can wait
// (input actions, timers) is held until the long command has ended.
//
// Only commands that ask refused() or whenFree() are held back. Machine
// safety (stop, pause, jog release, stops bound to inputs or the handwheel)
// never asks, so it stays live while a long command runs.

#include <QPointer>
#include <QString>

#include <functional>

class QObject;

namespace KLongCommand {

// Marks a long command from construction to destruction (nested scopes are
// one command). Held work runs once the outermost scope has ended.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// Begin and end of a long command for code that cannot hold a Scope (the
// progress slots); every begin() is matched by one end().
void begin();
void end();

// Processes pending events once on behalf of the running command.
void processEvents();

// True while events are processed for a long command: whatever runs now was
// started from inside it.
bool isBusy();
// True between begin() and end().
bool isRunning();

// True, with a message for the operator, when the command may not start now.
bool refused(const char *command);

// Runs work now when no long command is running, else once it has ended. A
// work item whose context object is gone by then is dropped.
void whenFree(QObject *context, std::function<void()> work);
int heldCount();

// Where refusals are told (the drawing view's information line); the log
// gets an info line in any case.
void setReporter(std::function<void(const QString &)> reporter);

} // namespace KLongCommand

#pragma once

#include <QGenericArgument>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// The objects of the higher layers that the IO side drives: the cutter, the
// manual-control dispatcher, the process-hook manager, the editing
// dispatcher and the drawing view. They sit above this library, so they are
// reached by their published slot and signal names; start-up (and a test)
// hands them over once. A missing object or name is logged, never a crash.
namespace KIOLinks {

struct Targets
{
    QPointer<QObject> cutter;      // isRunning, cuttingMode, searchHome()
    QPointer<QObject> dispatcher;  // the manual-control slots and notify_ signals
    QPointer<QObject> processes;   // doProcess(QString)
    QPointer<QObject> editing;     // TwoPointFindEdge(), notifyMessageBox(QString, QString, int)
    QPointer<QObject> drawingView; // notifyMessage(QString)
    // True while an automation program runs (they sit above this library).
    std::function<bool()> automationRunning;
};

Targets &targets();

// Calls (or emits) `method` of `target` in the caller's thread; false, with a
// log line, when the target or the method is not there.
bool call(QObject *target, const char *method, QGenericArgument a0 = QGenericArgument(),
          QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument());

// The cutter's state (false / Idle without a cutter).
bool cutterRunning();
int cuttingMode();
// Whether an automation program runs (false when nobody said how to know).
bool automationRunning();

// A line in the main window's message area.
void message(const QString &text);
// The editing dispatcher's message box (title "Varnex").
void messageBox(const QString &text);

} // namespace KIOLinks

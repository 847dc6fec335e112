#pragma once

// SIGTERM, SIGINT and SIGHUP (service stop, Ctrl+C, logout) end the program
// through its normal close: the main window is closed as the operator would
// close it, so its close guard, the saving of the components' state and the
// whole machine-side shutdown run. The signal handler itself only writes the
// signal number into a pipe (the one thing it may safely do); the event loop
// reads it and closes the windows. The boxes that close raises are answered
// without being shown (nobody may be there to answer them): the program ends
// instead of waiting. A second signal ends the process at once, by that
// signal's default action.

#include <QObject>

class QSocketNotifier;

class KStopSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers for the process (once); needs the application
    // object. False, with the reason on stderr, when they cannot be set up.
    static bool install(QObject *parent);
    // Called once the event loop runs: a signal that came during start-up
    // (while only nested loops ran) is acted on now, since a close before the
    // event loop starts would end nothing.
    static void eventLoopStarted();

    // The name of a stop signal ("SIGTERM"), for the trace.
    static QString signalName(int sig);
    // How a message box raised by a signalled close is answered.
    static int answerWhileStopping(int buttons, int defaultButton);

private:
    explicit KStopSignals(QObject *parent);
    void readSignal();
    void stop();

    QSocketNotifier *m_notifier = nullptr;
    bool m_loopRunning = false;
    bool m_stopPending = false;
};

#pragma once

// The crash report: a handler for the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) that writes a report of the faulting thread into
// "firstlog.dmp" for the first crash of the run and "log.dmp" for every later
// one (relative names, so in the working directory; a file of that name is
// replaced), prints "APP EXCEPTION" on standard error and then lets the
// signal's default action end the process.
//
// The report holds the signal, its code and address, the faulting thread, the
// registers and a backtrace; no memory image. The file is created with mode
// 0600. Everything the handler does is async-signal-safe.
//
// While a report is being written other threads keep running; before the
// default action ends the process the handler holds the faulting thread for a
// short moment (as a report box would) so that a fault of another thread at
// nearly the same time is reported too.
namespace KCrashReport {

// Installs the handler for the five signals. Safe to call more than once.
void install();

// Number of crash reports started in this process.
int crashCount();

// How long a faulting thread is held before the default action (ms).
constexpr int holdMs = 500;

} // namespace KCrashReport

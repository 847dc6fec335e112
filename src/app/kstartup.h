#pragma once

#include <QString>
#include <QStringList>

#include <thread>

// Pieces of the program's start-up that are decided by plain rules, kept apart
// from main() so that they can be checked on their own.

// The build date and time as "yyyy-MM-dd  hh:mm:ss" (two spaces), from the
// compiler's date text ("Jul 21 2025", day padded with a space) and time text
// ("14:37:32"). An unknown month gives the month "00"; a date that does not
// split into three parts gives "Invalid Date".
QString buildDateText(const QString &dateText, const QString &timeText);
// The same for this build of the program.
QString buildDateText();
// The compiler's date text of this build ("Jul 21 2025").
QString buildDateRaw();

// Axis 5's bus drive is re-enabled at start when the card answers exactly
// "6.0000" to "i502" and the height controller has not finished homing.
bool needsAxis5DriveRecovery(const QString &i502Answer, int returnZeroFinish);

// The file opened at start: the first command-line argument (after the
// program name) when it names an existing file; without arguments the most
// recent file when autoOpenLastFile is set and that file exists. Only one
// candidate is ever tried; empty when nothing is to be opened.
QString chooseStartFile(const QStringList &arguments, bool autoOpenLastFile, const QStringList &recentFile);

// How the window's scene is drawn, decided before the application object
// exists from the platform name (QT_QPA_PLATFORM, empty for the default), the
// scene-graph backend and the X11 OpenGL integration asked for in the
// environment (empty when not asked for) and whether the machine has a
// graphics device OpenGL can run on.
struct KSceneChoice
{
    bool softwareScene = false;    // Qt Quick's own software renderer
    bool noOpenGLIntegration = false; // the X11 platform loads no OpenGL driver
};
// A headless platform has no OpenGL; without a graphics device every OpenGL
// context is a software rasterizer, whose first frame (driver loading and
// shader compiling) costs several times Qt Quick's software renderer: both
// draw in software. What the environment asks for is kept.
KSceneChoice chooseScene(const QString &platform, const QString &quickBackend, const QString &xcbGlIntegration,
                         bool graphicsDevice);
// Whether this machine has a device node of a graphics card (the kernel's
// DRM nodes or the NVIDIA driver's).
bool hasGraphicsDevice();

// The plugin files the start-up loads on the GUI thread before its first
// frame, in the order it needs them: the settings database's SQLite driver,
// Qt's image format plugins (the first picture read asks each of them), and
// the plugins of the QML modules the window imports that start nothing at
// load time (QtQuick, QtQuick.Window, QtQml, QtQuick.Layouts). pluginDir and
// qmlDir are Qt's plugin and QML module folders; only files that exist are
// named. Empty when either folder is empty or not absolute, or when Qt would
// look elsewhere first (environmentOverrides: QT_PLUGIN_PATH or a QML import
// path set in the environment, or a qt.conf beside the program); the QML
// plugins are left out when the program's folder (programDir) has a qml
// folder or one of those modules beside it, since Qt takes those first.
QStringList startupPluginFiles(const QString &pluginDir, const QString &qmlDir, bool environmentOverrides,
                               const QString &programDir);

// Loads (maps and relocates) the given libraries and reads the machine's
// font configuration (fontconfig's files and font cache) on a thread of its
// own, while the GUI thread builds the application object and starts the
// controllers: when it comes to them, Qt finds the libraries loaded and the
// configuration read. The libraries stay loaded (they are the copies Qt
// uses); one that cannot be loaded is left to Qt, which reports it as it
// always did. Started before the application object, joined by the caller.
std::thread loadAhead(const QStringList &libraries);

// A record of the start-up and shutdown steps in the order they ran. When the
// environment variable VARNEX_TRACE_FILE names a file, the whole record is
// written to it (one step a line) after every step, so that a test can
// compare the order with the one the program is meant to follow. Each line is
// the step, a tab and the milliseconds since the program was loaded (three
// decimals) when the step began: the time of a step is the difference to the
// next line. A step may carry a tab-separated argument before the time.
namespace KStartupTrace {
void record(const QString &step);
QStringList steps();
} // namespace KStartupTrace

// Switches that tests use to drive a whole run of the program.
namespace KTestHooks {
// VARNEX_MAIN_QML: another main QML file (a URL or a local path) in place of
// "qrc:/main.qml".
QString mainQmlOverride();
// VARNEX_TEST_QUIT_MS: closes the windows (or ends the event loop) that many
// milliseconds after it started; -1 when not set.
int quitAfterMs();
// VARNEX_TEST_CRASH: 1 faults once after start, 2 faults on two threads at
// nearly the same time; 0 when not set.
int crashMode();
// VARNEX_TRACE_FIRST_FRAME: set (to anything but 0) records the step
// "window shown" when the main window has drawn its first frame (the start-up
// benchmark waits for it).
bool traceFirstFrame();
} // namespace KTestHooks

#include "kstartup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTextStream>

#include <cstdio>

#include <dlfcn.h>

QString buildDateText(const QString &dateText, const QString &timeText)
{
    const QStringList parts = dateText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QStringLiteral("Invalid Date");
    static const QHash<QString, QString> months = {
        {QStringLiteral("Jan"), QStringLiteral("01")}, {QStringLiteral("Feb"), QStringLiteral("02")},
        {QStringLiteral("Mar"), QStringLiteral("03")}, {QStringLiteral("Apr"), QStringLiteral("04")},
        {QStringLiteral("May"), QStringLiteral("05")}, {QStringLiteral("Jun"), QStringLiteral("06")},
        {QStringLiteral("Jul"), QStringLiteral("07")}, {QStringLiteral("Aug"), QStringLiteral("08")},
        {QStringLiteral("Sep"), QStringLiteral("09")}, {QStringLiteral("Oct"), QStringLiteral("10")},
        {QStringLiteral("Nov"), QStringLiteral("11")}, {QStringLiteral("Dec"), QStringLiteral("12")},
    };
    const QString month = months.value(parts.at(0), QStringLiteral("00"));
    const int day = parts.at(1).trimmed().toInt(); // 0 when it is not a number
    return QStringLiteral("%1-%2-%3  %4").arg(parts.at(2), month).arg(day, 2, 10, QLatin1Char('0')).arg(timeText);
}

QString buildDateRaw()
{
    return QStringLiteral(__DATE__);
}

QString buildDateText()
{
    return buildDateText(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
}

bool needsAxis5DriveRecovery(const QString &i502Answer, int returnZeroFinish)
{
    return i502Answer == QLatin1String("6.0000") && returnZeroFinish == 0;
}

KSceneChoice chooseScene(const QString &platform, const QString &quickBackend, const QString &xcbGlIntegration,
                         bool graphicsDevice)
{
    KSceneChoice choice;
    const bool headless = platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"));
    const bool x11 = platform.isEmpty() || platform.startsWith(QLatin1String("xcb"));
    if (headless) {
        choice.softwareScene = quickBackend.isEmpty();
        return choice;
    }
    if (!x11 || graphicsDevice)
        return choice;
    choice.softwareScene = quickBackend.isEmpty();
    // Qt Quick drawn in software needs no OpenGL driver at all.
    choice.noOpenGLIntegration = xcbGlIntegration.isEmpty()
                                 && (choice.softwareScene || quickBackend == QLatin1String("software"));
    return choice;
}

bool hasGraphicsDevice()
{
    const QDir dri(QStringLiteral("/dev/dri"));
    if (!dri.entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::AllEntries | QDir::System)
             .isEmpty())
        return true;
    return QFile::exists(QStringLiteral("/dev/nvidia0")) || QFile::exists(QStringLiteral("/dev/nvidiactl"));
}

QString chooseStartFile(const QStringList &arguments, bool autoOpenLastFile, const QStringList &recentFile)
{
    QString candidate;
    if (!arguments.isEmpty())
        candidate = arguments.first();
    else if (autoOpenLastFile && !recentFile.isEmpty())
        candidate = recentFile.first();
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
        return QString();
    return candidate;
}

QStringList startupPluginFiles(const QString &pluginDir, const QString &qmlDir, bool environmentOverrides,
                               const QString &programDir)
{
    QStringList files;
    if (environmentOverrides || pluginDir.isEmpty() || qmlDir.isEmpty() || QDir::isRelativePath(pluginDir)
        || QDir::isRelativePath(qmlDir))
        return files;
    const QDir plugins(pluginDir);
    const auto addIfFile = [&files](const QString &path) {
        if (QFileInfo(path).isFile())
            files.append(QDir::cleanPath(path));
    };
    addIfFile(plugins.filePath(QStringLiteral("sqldrivers/libqsqlite.so")));
    // Qt's own image formats only: another library put there later is left
    // to Qt, to be loaded on its thread.
    const QDir imageFormats(plugins.filePath(QStringLiteral("imageformats")));
    for (const char *name : {"libqgif.so", "libqico.so", "libqjpeg.so", "libqsvg.so"})
        addIfFile(imageFormats.filePath(QLatin1String(name)));
    // Qt looks for QML modules in the program's qml folder and beside the
    // program before its own folder: a copy of a module there would be
    // loaded a second time, which Qt refuses fatally.
    static const char *const modules[][2] = {{"QtQuick.2", "libqtquick2plugin.so"},
                                             {"QtQuick/Window.2", "libwindowplugin.so"},
                                             {"QtQml", "libqmlplugin.so"},
                                             {"QtQuick/Layouts", "libqquicklayoutsplugin.so"}};
    if (!programDir.isEmpty()) {
        const QDir program(programDir);
        if (QFileInfo::exists(program.filePath(QStringLiteral("qml"))))
            return files;
        for (const auto &module : modules) {
            if (QFileInfo::exists(program.filePath(QLatin1String(module[0]) + QStringLiteral("/qmldir"))))
                return files;
        }
    }
    const QDir qml(qmlDir);
    for (const auto &module : modules)
        addIfFile(qml.filePath(QLatin1String(module[0]) + QLatin1Char('/') + QLatin1String(module[1])));
    return files;
}

std::thread loadAhead(const QStringList &libraries)
{
    QList<QByteArray> paths;
    for (const QString &library : libraries)
        paths.append(QFile::encodeName(library));
    return std::thread([paths] {
        // The SQLite driver is the first the GUI thread asks for, the font
        // configuration next (with the splash screen), the rest later.
        const auto load = [](const QByteArray &path) { dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL); };
        if (!paths.isEmpty())
            load(paths.first());
        if (void *fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL)) {
            using InitFunction = int (*)();
            if (auto init = reinterpret_cast<InitFunction>(dlsym(fontconfig, "FcInit")))
                init();
        }
        for (int i = 1; i < paths.size(); ++i)
            load(paths.at(i));
    });
}

namespace KStartupTrace {

namespace {
QMutex &traceMutex()
{
    static QMutex mutex;
    return mutex;
}
QStringList &traceSteps()
{
    static QStringList steps;
    return steps;
}
// The written lines: each step with its time.
QStringList &traceLines()
{
    static QStringList lines;
    return lines;
}
// Started when the program is loaded, before main().
const QElapsedTimer &traceClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}
const bool g_traceClockStarted = (traceClock(), true);
QString traceFile()
{
    // Resolved once, against the directory the program was started in.
    static const QString file = [] {
        const QString named = QFile::decodeName(qgetenv("VARNEX_TRACE_FILE"));
        return named.isEmpty() ? QString() : QFileInfo(named).absoluteFilePath();
    }();
    return file;
}
} // namespace

void record(const QString &step)
{
    const double ms = traceClock().nsecsElapsed() / 1e6;
    QMutexLocker locker(&traceMutex());
    traceSteps().append(step);
    traceLines().append(step + QLatin1Char('\t') + QString::number(ms, 'f', 3));
    const QString file = traceFile();
    if (file.isEmpty())
        return;
    // Each step is one line appended with a single write: a reader sees the
    // lines written so far (the last one perhaps not yet whole), a crash
    // loses none of them. Renaming a whole new trace over the old one at
    // every step made the file system write the file out each time.
    // Kept open to the end of the process (steps are recorded until the
    // last static object is gone).
    static QFile &out = *new QFile(file);
    if (!out.isOpen()) {
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "trace: cannot write %s\n", qPrintable(file));
            return;
        }
    }
    const QByteArray line = (traceLines().constLast() + QLatin1Char('\n')).toUtf8();
    if (out.write(line) != line.size())
        std::fprintf(stderr, "trace: cannot write %s\n", qPrintable(file));
}

QStringList steps()
{
    QMutexLocker locker(&traceMutex());
    return traceSteps();
}

} // namespace KStartupTrace

namespace KTestHooks {

QString mainQmlOverride()
{
    return QString::fromLocal8Bit(qgetenv("VARNEX_MAIN_QML"));
}

int quitAfterMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VARNEX_TEST_QUIT_MS", &ok);
    return ok && ms >= 0 ? ms : -1;
}

int crashMode()
{
    bool ok = false;
    const int mode = qEnvironmentVariableIntValue("VARNEX_TEST_CRASH", &ok);
    return ok ? mode : 0;
}

bool traceFirstFrame()
{
    const QByteArray value = qgetenv("VARNEX_TRACE_FIRST_FRAME");
    return !value.isEmpty() && value != "0";
}

} // namespace KTestHooks

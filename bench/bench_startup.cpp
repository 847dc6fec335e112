// Start-up of the whole program: the time from process start until the main
// window has drawn its first frame, and the program's resident memory at that
// moment. Run it headless (QT_QPA_PLATFORM=offscreen) or under a display (for
// example xvfb-run); each round starts the program on the simulated card in a
// folder of its own, once with the full interface and once with a bare window
// (the reference: everything but the interface), and ends it through its own
// close path.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_startup [rounds]
//   xvfb-run -s "-screen 0 1920x1080x24" build/bin/bench_startup [rounds]
//
// The program is taken from beside this driver (or VARNEX_BIN). With
// VARNEX_BEFORE_BIN naming the folder of another build (the one before a
// change), each round also starts that build's full interface, in a folder of
// its own, and the driver prints the ratio of the two.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kGoalSeconds = 0.3;
constexpr double kGoalMegabytes = 300.0;
constexpr int kTimeoutMs = 30000;

struct Sample
{
    bool ok = false;
    double seconds = 0;
    double megabytes = 0;
};

QString binDir()
{
    const QByteArray dir = qgetenv("VARNEX_BIN");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir);
}

// The folder of the build to compare with, or empty.
QString beforeBinDir()
{
    return QString::fromLocal8Bit(qgetenv("VARNEX_BEFORE_BIN"));
}

// Resident memory of a process in MB (0 when it cannot be read).
double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

class Sandbox
{
public:
    bool prepare(const QString &programDir)
    {
        if (!m_dir.isValid())
            return false;
        for (const char *name : {"varnex", "libmotcard.so"}) {
            const QString from = QDir(programDir).filePath(QLatin1String(name));
            if (!QFile::copy(from, m_dir.filePath(QLatin1String(name)))) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
                return false;
            }
        }
        QFile bare(m_dir.filePath(QStringLiteral("bare.qml")));
        if (!bare.open(QIODevice::WriteOnly))
            return false;
        bare.write("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                   "Window { width: 1200; height: 900; visible: true; onClosing: deInit.deInit() }\n");
        return true;
    }

    Sample run(bool fullInterface)
    {
        Sample s;
        const QString trace = m_dir.filePath(QStringLiteral("trace.txt"));
        QFile::remove(trace);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARNEX_TRACE_FILE"), trace);
        env.insert(QStringLiteral("VARNEX_TRACE_FIRST_FRAME"), QStringLiteral("1"));
        env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), QString());
        env.insert(QStringLiteral("VARNEX_TEST_QUIT_MS"), QStringLiteral("2500"));
        env.insert(QStringLiteral("VARNEX_LOCK_DIR"), m_dir.path());
        if (fullInterface)
            env.remove(QStringLiteral("VARNEX_MAIN_QML"));
        else
            env.insert(QStringLiteral("VARNEX_MAIN_QML"), m_dir.filePath(QStringLiteral("bare.qml")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        p.start(m_dir.filePath(QStringLiteral("varnex")), QStringList());
        if (!p.waitForStarted(kTimeoutMs))
            return s;
        while (clock.elapsed() < kTimeoutMs && p.state() == QProcess::Running) {
            QFile f(trace);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("window shown")) {
                s.seconds = clock.nsecsElapsed() / 1e9;
                s.megabytes = residentMegabytes(p.processId());
                s.ok = true;
                break;
            }
            QThread::msleep(2);
        }
        if (!p.waitForFinished(kTimeoutMs)) {
            p.kill();
            p.waitForFinished(2000);
            s.ok = false;
        }
        return s;
    }

private:
    QTemporaryDir m_dir;
};

// The one-minute load average, printed with the figures.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    Sandbox box;
    if (!box.prepare(binDir()))
        return 1;
    const bool compare = !beforeBinDir().isEmpty();
    Sandbox beforeBox;
    if (compare && !beforeBox.prepare(beforeBinDir()))
        return 1;
    // The first run creates the settings database and the data folder.
    box.run(false);
    if (compare)
        beforeBox.run(false);

    std::vector<double> fullTime, fullMemory, bareTime, bareMemory, beforeTime, beforeMemory;
    for (int i = 0; i < rounds; ++i) {
        const Sample bare = box.run(false);
        // the two builds take turns at going first
        Sample full, before{true, 0, 0};
        if (compare && i % 2 == 1)
            before = beforeBox.run(true);
        full = box.run(true);
        if (compare && i % 2 == 0)
            before = beforeBox.run(true);
        if (!bare.ok || !full.ok || !before.ok) {
            std::fprintf(stderr, "round %d: the window was not shown\n", i + 1);
            return 1;
        }
        std::printf("round %d: interface %.3f s %.1f MB, bare window %.3f s %.1f MB", i + 1, full.seconds,
                    full.megabytes, bare.seconds, bare.megabytes);
        if (compare)
            std::printf(", build before %.3f s %.1f MB", before.seconds, before.megabytes);
        std::printf("\n");
        fullTime.push_back(full.seconds);
        fullMemory.push_back(full.megabytes);
        bareTime.push_back(bare.seconds);
        bareMemory.push_back(bare.megabytes);
        beforeTime.push_back(before.seconds);
        beforeMemory.push_back(before.megabytes);
    }
    const double t = median(fullTime), m = median(fullMemory);
    const double bt = median(bareTime), bm = median(bareMemory);
    std::printf("median of %d rounds, load %.1f: interface %.3f s %.1f MB; bare window %.3f s %.1f MB\n", rounds,
                loadAverage(), t, m, bt, bm);
    std::printf("interface / bare window: time %.2f, memory %.2f\n", t / bt, m / bm);
    if (compare) {
        // Each round's ratio (the two builds started one after the other),
        // and the ratio of the medians.
        std::vector<double> ratios;
        for (size_t i = 0; i < fullTime.size(); ++i)
            ratios.push_back(fullTime[i] / beforeTime[i]);
        std::printf("build before: interface %.3f s %.1f MB; interface / build before: time %.2f (rounds %.2f to "
                    "%.2f, their median %.2f)\n",
                    median(beforeTime), median(beforeMemory), t / median(beforeTime),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                    median(ratios));
    }
    // The fastest round of each: the least disturbed by other work on the machine.
    const double bestFull = *std::min_element(fullTime.begin(), fullTime.end());
    const double bestBare = *std::min_element(bareTime.begin(), bareTime.end());
    std::printf("fastest round: interface %.3f s, bare window %.3f s (ratio %.2f)\n", bestFull, bestBare,
                bestFull / bestBare);
    std::printf("goal %.2f s and %.0f MB: time %.0f %% of goal, memory %.0f %% of goal -> %s\n", kGoalSeconds,
                kGoalMegabytes, 100 * t / kGoalSeconds, 100 * m / kGoalMegabytes,
                t < kGoalSeconds && m < kGoalMegabytes ? "met" : "NOT met");
    return 0;
}

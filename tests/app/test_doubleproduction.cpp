// The double-interpolation production in the plain program, started by the
// operator from its console: the real program in a fresh folder on a
// simulated machine with a second gantry (X2 on motor 6) and a second
// platform (Y2 on motor 7, its head's Z2 on motor 8), set up by the settings a user sets for such a
// machine; homed from the 回零 menu; one drawing per platform; program A cuts
// zone X1Y1, program B splits zone X2Y2; "启动(自动)" of 双Y轴控制台.
// Both heads cut at the same time, each card buffer's trace is its own
// platform's drawing and nothing is cut by the other head; at the end the
// production is over and no breakpoint is offered. A second start is
// stopped with the console's "停止" while both heads cut: the production
// ends, the lasers are off and no breakpoint is left to continue.
// With VARNEX_SHOT_DIR set, pictures of the window and console are left there.

#include "vxsandbox.h"

#include "mccsimclient.h"
#include "tracecompare.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

QByteArray rectangleDxf(double x, double y, double w, double h)
{
    auto n = [](double v) { return QByteArray::number(v, 'f', 6); };
    QByteArray d = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    for (const QPointF &p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
        d += "10\n" + n(p.x()) + "\n20\n" + n(p.y()) + "\n";
    d += "0\nENDSEC\n0\nEOF\n";
    return d;
}

QStringList driverNotes(const QStringList &log)
{
    QStringList notes;
    for (const QString &line : log) {
        const int at = line.indexOf(QLatin1String("DOUBLE "));
        if (at >= 0)
            notes.append(line.mid(at + 7));
    }
    return notes;
}

// "x,y,w,h" after the note's prefix.
QRectF noteBox(const QStringList &notes, const QString &prefix)
{
    for (const QString &n : notes) {
        if (!n.startsWith(prefix))
            continue;
        const QStringList v = n.mid(prefix.size()).split(QLatin1Char(','));
        if (v.size() == 4)
            return QRectF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
    }
    return {};
}

std::vector<mccsim::Path> tracePieces(const QString &file)
{
    std::vector<mccsim::Path> pieces;
    for (const QString &line : VarnexSandbox::readLines(file)) {
        if (line.trimmed().isEmpty())
            continue;
        for (const mccsim::Path &p : mccsim::parsePolylines(line.toStdString()))
            pieces.push_back(p);
    }
    return pieces;
}

mccsim::Path rectanglePath(const QRectF &r)
{
    return {{r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()},
            {r.left(), r.top()}};
}

double totalLength(const std::vector<mccsim::Path> &paths)
{
    double l = 0;
    for (const mccsim::Path &p : paths)
        l += mccsim::length(p);
    return l;
}

// Runs the child to its end. With VARNEX_SHOT_DISPLAY (an X display of
// 1366 x 768, as Xvfb gives) the program shows its windows there, and each
// "DOUBLE shot <name>" the driver logs becomes a picture of that screen in
// the picture folder.
ChildResult runWithShots(VarnexSandbox &box, QProcessEnvironment env, const QString &shots, int timeoutMs)
{
    const QString display = qEnvironmentVariable("VARNEX_SHOT_DISPLAY");
    const bool screen = !shots.isEmpty() && !display.isEmpty();
    if (screen) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    QProcess child;
    box.start(child, {}, env);
    if (!child.waitForStarted(10000))
        return {};
    if (screen) {
        QElapsedTimer clock;
        clock.start();
        QStringList taken;
        while (child.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
            child.waitForFinished(300);
            for (const QString &line : box.logMessages()) {
                const int at = line.indexOf(QLatin1String("DOUBLE shot "));
                if (at < 0)
                    continue;
                const QString name = line.mid(at + 12).trimmed();
                if (name.isEmpty() || taken.contains(name) || name.contains(QLatin1Char('/')))
                    continue;
                taken << name;
                QProcess::execute(QStringLiteral("import"),
                                  {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
                                   QDir(shots).filePath(name + QStringLiteral(".png"))});
            }
        }
    }
    if (child.state() == QProcess::NotRunning) {
        ChildResult r;
        r.finished = true;
        r.status = child.exitStatus();
        r.exitCode = child.exitCode();
        r.out = QString::fromUtf8(child.readAllStandardOutput());
        r.err = QString::fromUtf8(child.readAllStandardError());
        return r;
    }
    return VarnexSandbox::finish(child, timeoutMs);
}

// The settings of a machine with two gantries over two platforms.
QJsonObject doubleMachineSettings()
{
    QJsonObject s = VarnexSandbox::quietSettings();
    s.insert(QStringLiteral("enableDoubleInterp"), true);
    s.insert(QStringLiteral("xPlatformAxisMainMoterNum"), 6);
    s.insert(QStringLiteral("yPlatformAxisMainMoterNum"), 7);
    s.insert(QStringLiteral("yPlatformAxisIsTwoDrive"), false);
    s.insert(QStringLiteral("zPlatformAxisMainMoterNum"), 8);
    // platform A's station on work coordinate system 1, at (-400, -300)
    QJsonArray xs, ys;
    for (int i = 0; i < 13; ++i) {
        xs.append(i == 1 ? -400.0 : 0.0);
        ys.append(i == 1 ? -300.0 : 0.0);
    }
    s.insert(QStringLiteral("relativeZerosX"), xs);
    s.insert(QStringLiteral("relativeZerosY"), ys);
    s.insert(QStringLiteral("platformACsType"), 1);
    return s;
}

// The card's second gantry and second platform, built like the first ones.
const char *const kSecondAxes =
    "motor6.origin=21;motor6.originwindow=20;motor6.poslimit=45;motor6.neglimit=-1540;motor6.enabled=1;"
    "motor7.origin=22;motor7.originwindow=20;motor7.poslimit=46;motor7.neglimit=-3040;motor7.enabled=1;"
    "motor8.origin=16;motor8.originwindow=15;motor8.poslimit=35;motor8.neglimit=-120;motor8.enabled=1";

} // namespace

class TestDoubleProduction : public QObject
{
    Q_OBJECT

private slots:
    void doubleInterpolationFromTheConsole();
    void doublePlatformFromTheConsole();
};

void TestDoubleProduction::doubleInterpolationFromTheConsole()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(doubleMachineSettings()));
    const QDir root(box.root());
    const QString drawingA = root.filePath(QStringLiteral("platform-a.dxf"));
    const QString drawingB = root.filePath(QStringLiteral("platform-b.dxf"));
    for (const auto &f : {qMakePair(drawingA, rectangleDxf(10, 10, 120, 80)),
                          qMakePair(drawingB, rectangleDxf(-300, -250, 90, 60))}) {
        QFile out(f.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(f.second) > 0);
    }
    const QString shots = qEnvironmentVariable("VARNEX_SHOT_DIR");
    const QString driver = root.filePath(QStringLiteral("driver.qml"));
    {
        QFile f(driver);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile source(QFINDTESTDATA(QStringLiteral("doubleinterp_driver.qml")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        f.write(source.readAll()
                    .replace("@DRAWING_A@", drawingA.toUtf8())
                    .replace("@DRAWING_B@", drawingB.toUtf8())
                    .replace("@SHOTS@", shots.toUtf8()));
    }
    const QString traces = root.filePath(QStringLiteral("laser-"));

    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), QStringLiteral("Yes,Ok,Ok,Ok"));
    env.insert(QStringLiteral("MOTCARD_SIM_LASER_TRACES"), traces);
    env.insert(QStringLiteral("MOTCARD_SIM_MACHINE"), QLatin1String(kSecondAxes));
    for (const char *name : {"MOTCARD_SIM_HEIGHT", "MOTCARD_SIM_PLATE", "MOTCARD_SIM_SCRIPT"})
        env.remove(QLatin1String(name));

    const ChildResult r = runWithShots(box, env, shots, 800000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    if (!shots.isEmpty()) {
        QFile keep(QDir(shots).filePath(QStringLiteral("run-log.txt")));
        if (keep.open(QIODevice::WriteOnly | QIODevice::Truncate))
            keep.write(log.join('\n').toUtf8());
    }
    const QStringList notes = driverNotes(log);
    const QString context = notes.join('\n') + QStringLiteral("\n--- run log (end):\n")
                            + log.mid(std::max(0, int(log.size()) - 80)).join('\n');
    for (const QString &n : notes)
        QVERIFY2(!n.startsWith(QLatin1String("gave up")) && !n.startsWith(QLatin1String("no ")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("homed true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("opened A true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("opened B true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("programs 1 1")), qPrintable(context));

    // Run 1: both heads cut together, the production ends by itself with
    // nothing to continue.
    QVERIFY2(notes.contains(QStringLiteral("run 1 start true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("both heads cut run 1")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("run 1 ended laser 0,0 running false mode false readonly false breakpoint false")),
             qPrintable(context));
    // Run 2: stopped while both cut; it ends, nothing to continue.
    QVERIFY2(notes.contains(QStringLiteral("run 2 start true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("stop in the cut true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("run 2 ended laser 0,0 running false mode false readonly false breakpoint false can false")),
             qPrintable(context));
    QVERIFY2(box.unknownCommands().isEmpty(), qPrintable(box.unknownCommands().join('\n')));

    // The traces: the first run's pieces are the whole drawings of their
    // platforms (buffer 1 head 1 platform A, buffer 2 head 2 platform B);
    // the other head of each buffer cut nothing.
    const QRectF a = noteBox(notes, QStringLiteral("end box A "));
    const QRectF b = noteBox(notes, QStringLiteral("box B "));
    QVERIFY2(a.width() > 100 && b.width() > 80, qPrintable(context));
    const std::vector<mccsim::Path> a1 = tracePieces(traces + QStringLiteral("b1h1.txt"));
    const std::vector<mccsim::Path> b2 = tracePieces(traces + QStringLiteral("b2h2.txt"));
    QVERIFY(tracePieces(traces + QStringLiteral("b1h2.txt")).empty());
    QVERIFY(tracePieces(traces + QStringLiteral("b2h1.txt")).empty());
    QVERIFY2(a1.size() == 2 && b2.size() == 2,
             qPrintable(QStringLiteral("pieces A %1 B %2").arg(a1.size()).arg(b2.size())));
    const mccsim::TraceMatch ma = mccsim::comparePaths({a1[0]}, {rectanglePath(a)}, 0.05);
    QVERIFY2(ma.ok, ma.why.c_str());
    const mccsim::TraceMatch mb = mccsim::comparePaths({b2[0]}, {rectanglePath(b)}, 0.05);
    QVERIFY2(mb.ok, mb.why.c_str());
    // the stopped run cut part of each
    QVERIFY(mccsim::length(a1[1]) < 2 * (a.width() + a.height()) - 1.0);
    QVERIFY(mccsim::length(b2[1]) < 2 * (b.width() + b.height()) - 1.0);
    QVERIFY(totalLength({a1[1], b2[1]}) > 1.0);
}

// The double-platform production from its console: both platforms loaded
// through their inputs, each cut with its own job file under the one head,
// both at their unload points, then stopped.
void TestDoubleProduction::doublePlatformFromTheConsole()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    const QDir root(box.root());
    const QString fileA = root.filePath(QStringLiteral("platform-a.dxf"));
    const QString fileB = root.filePath(QStringLiteral("platform-b.dxf"));
    for (const auto &f : {qMakePair(fileA, rectangleDxf(10, 10, 120, 80)), qMakePair(fileB, rectangleDxf(20, 20, 90, 60))}) {
        QFile out(f.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(f.second) > 0);
    }
    QJsonObject s = VarnexSandbox::quietSettings();
    s.insert(QStringLiteral("isEnableDoublePlace"), true);
    s.insert(QStringLiteral("yPlatformAxisMainMoterNum"), 7);
    s.insert(QStringLiteral("yPlatformAxisIsTwoDrive"), false);
    s.insert(QStringLiteral("isDoublePlatformDiffFile"), true);
    // both stations' zero on work coordinate system 1, at (-400, -300)
    QJsonArray xs, ys;
    for (int i = 0; i < 13; ++i) {
        xs.append(i == 1 ? -400.0 : 0.0);
        ys.append(i == 1 ? -300.0 : 0.0);
    }
    s.insert(QStringLiteral("relativeZerosX"), xs);
    s.insert(QStringLiteral("relativeZerosY"), ys);
    s.insert(QStringLiteral("platformACsType"), 1);
    s.insert(QStringLiteral("platformBCsType"), 1);
    s.insert(QStringLiteral("platformAFilePath"), fileA);
    s.insert(QStringLiteral("platformBFilePath"), fileB);
    int input = 1;
    for (const char *name : {"ioPlatformALoadSignal", "ioPlatformAUnLoadSignal", "ioPlatformBLoadSignal",
                             "ioPlatformBUnLoadSignal"})
        s.insert(QLatin1String(name), input++);
    for (const char *p : {"platformA", "platformB"}) {
        s.insert(QLatin1String(p) + QStringLiteral("LoadPoint"), -100.0);
        s.insert(QLatin1String(p) + QStringLiteral("WorkPoint"), -600.0);
        s.insert(QLatin1String(p) + QStringLiteral("UnLoadPoint"), -1000.0);
    }
    QVERIFY(box.writeSettings(s));
    const QString shots = qEnvironmentVariable("VARNEX_SHOT_DIR");
    const QString driver = root.filePath(QStringLiteral("driver.qml"));
    {
        QFile f(driver);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile source(QFINDTESTDATA(QStringLiteral("doubleplatform_driver.qml")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        f.write(source.readAll().replace("@SHOTS@", shots.toUtf8()));
    }
    const QString traces = root.filePath(QStringLiteral("laser-"));
    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), QStringLiteral("Yes,Ok,Ok,Ok"));
    env.insert(QStringLiteral("MOTCARD_SIM_LASER_TRACES"), traces);
    env.insert(QStringLiteral("MOTCARD_SIM_MACHINE"),
               QStringLiteral("motor7.origin=22;motor7.originwindow=20;motor7.poslimit=46;motor7.neglimit=-3040;"
                              "motor7.enabled=1"));
    for (const char *name : {"MOTCARD_SIM_HEIGHT", "MOTCARD_SIM_PLATE", "MOTCARD_SIM_SCRIPT"})
        env.remove(QLatin1String(name));

    const ChildResult r = runWithShots(box, env, shots, 800000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    if (!shots.isEmpty()) {
        QFile keep(QDir(shots).filePath(QStringLiteral("run-log-platforms.txt")));
        if (keep.open(QIODevice::WriteOnly | QIODevice::Truncate))
            keep.write(log.join('\n').toUtf8());
    }
    const QStringList notes = driverNotes(log);
    const QString context = notes.join('\n') + QStringLiteral("\n--- run log (end):\n")
                            + log.mid(std::max(0, int(log.size()) - 80)).join('\n');
    for (const QString &n : notes)
        QVERIFY2(!n.startsWith(QLatin1String("gave up")) && !n.startsWith(QLatin1String("no ")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("homed true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("start true")), qPrintable(context));
    // nothing is cut before the platforms are loaded
    QVERIFY2(notes.contains(QStringLiteral("both at the load point running true jobs 0")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("job ended platform 0 []")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("job ended platform 1 []")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("both at the unload point jobs 2")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("stop true")), qPrintable(context));
    QVERIFY2(notes.filter(QRegularExpression(QStringLiteral("^ended laser 0,0 running false .* platform mode false jobs 2$")))
                     .size() == 1,
             qPrintable(context));
    QVERIFY2(box.unknownCommands().isEmpty(), qPrintable(box.unknownCommands().join('\n')));

    // One head, two jobs: platform A's sheet and platform B's, each whole.
    const std::vector<mccsim::Path> cut = tracePieces(traces + QStringLiteral("b1h1.txt"));
    QVERIFY2(cut.size() == 2, qPrintable(QString::number(cut.size())));
    QList<QSizeF> sizes;
    for (const mccsim::Path &p : cut) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const mccsim::P &q : p) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        sizes << QSizeF(x1 - x0, y1 - y0);
        const QRectF placed(x0, y0, x1 - x0, y1 - y0);
        const mccsim::TraceMatch m = mccsim::comparePaths({p}, {rectanglePath(placed)}, 0.05);
        QVERIFY2(m.ok, m.why.c_str());
    }
    auto near = [](const QSizeF &a, double w, double h) { return std::abs(a.width() - w) < 0.1 && std::abs(a.height() - h) < 0.1; };
    QVERIFY2((near(sizes[0], 120, 80) && near(sizes[1], 90, 60)) || (near(sizes[0], 90, 60) && near(sizes[1], 120, 80)),
             qPrintable(context));
    QVERIFY(tracePieces(traces + QStringLiteral("b1h2.txt")).empty());
    QVERIFY(tracePieces(traces + QStringLiteral("b2h1.txt")).empty());
}

QTEST_GUILESS_MAIN(TestDoubleProduction)
#include "test_doubleproduction.moc"

// What a new user does, on exactly what a new user gets: the real program in
// a fresh folder (no settings database, no data folder), the card's own
// machine (no machine description), the first-start questions answered, then
// through the window's own objects: "全部回原点" of the 回零 menu, the head moved
// over the sheet and taken as the floating work origin, the drawing
// dropped on the window, the 开始 button, and the end of the job. The
// laser must have travelled the drawing's contours and nothing else, laser
// and gas must end off, and the card must have understood every command.

#include "vxsandbox.h"

#include "tracecompare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The drawing: a 120 x 80 rectangle with one rounded corner (a closed
// polyline with a bulge) and a circle inside it, in a DXF of the plainest
// form a drawing program writes.
const double kRectX = 40, kRectY = 30, kRectW = 120, kRectH = 80, kCornerR = 20;
const double kCircleX = 90, kCircleY = 70, kCircleR = 25;

QByteArray drawingDxf()
{
    auto n = [](double v) { return QByteArray::number(v, 'f', 6); };
    const double bulge = std::tan(M_PI / 8); // a quarter turn, counter-clockwise
    const double right = kRectX + kRectW, top = kRectY + kRectH;
    QByteArray d = "0\nSECTION\n2\nENTITIES\n";
    d += "0\nLWPOLYLINE\n8\n0\n90\n5\n70\n1\n";
    const QList<QList<double>> vertices = {{kRectX, kRectY, 0},
                                           {right - kCornerR, kRectY, bulge},
                                           {right, kRectY + kCornerR, 0},
                                           {right, top, 0},
                                           {kRectX, top, 0}};
    for (const QList<double> &v : vertices) {
        d += "10\n" + n(v[0]) + "\n20\n" + n(v[1]) + "\n";
        if (v[2] != 0)
            d += "42\n" + n(v[2]) + "\n";
    }
    d += "0\nCIRCLE\n8\n0\n10\n" + n(kCircleX) + "\n20\n" + n(kCircleY) + "\n40\n" + n(kCircleR) + "\n";
    d += "0\nENDSEC\n0\nEOF\n";
    return d;
}

// The drawing's contours as closed paths, finely sampled.
std::vector<mccsim::Path> drawingContours()
{
    const double right = kRectX + kRectW, top = kRectY + kRectH;
    mccsim::Path rect{{kRectX, kRectY}, {right - kCornerR, kRectY}};
    const mccsim::Path corner = mccsim::arcPoints(right - kCornerR, kRectY + kCornerR, kCornerR, -M_PI / 2, M_PI / 2);
    rect.insert(rect.end(), corner.begin() + 1, corner.end());
    rect.push_back({right, top});
    rect.push_back({kRectX, top});
    rect.push_back({kRectX, kRectY});
    return {rect, mccsim::arcPoints(kCircleX, kCircleY, kCircleR, 0, 2 * M_PI)};
}


// The "NEWUSER" lines of the run log without their prefix.
QStringList driverNotes(const QStringList &log)
{
    QStringList notes;
    for (const QString &line : log) {
        const int at = line.indexOf(QLatin1String("NEWUSER "));
        if (at >= 0)
            notes.append(line.mid(at + 8));
    }
    return notes;
}

QString noteStarting(const QStringList &notes, const QString &start)
{
    for (const QString &n : notes) {
        if (n.startsWith(start))
            return n;
    }
    return QString();
}

mccsim::P operator-(const mccsim::P &a, const mccsim::P &b)
{
    return {a.x - b.x, a.y - b.y};
}

// The middle of the extents of all the paths (not a number when empty).
mccsim::P centre(const std::vector<mccsim::Path> &paths)
{
    const double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const mccsim::Path &path : paths) {
        for (const mccsim::P &p : path) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// The corners of the drawing where two edges meet at an angle (the rounded
// corner's arc meets its lines tangentially).
std::vector<mccsim::P> sharpCorners()
{
    return {{kRectX, kRectY}, {kRectX + kRectW, kRectY + kRectH}, {kRectX, kRectY + kRectH}};
}

// How far the farthest point of a (its vertices and points between them)
// lies beyond its allowance off b: tolerance, and within 1 mm of a sharp
// corner the corner precision more. At most 0 when a keeps to b.
double worstExcess(const mccsim::Path &a, const mccsim::Path &b, const std::vector<mccsim::P> &corners,
                   double tolerance, double cornerPrecision)
{
    auto excess = [&](const mccsim::P &p) {
        double allowance = tolerance;
        for (const mccsim::P &c : corners) {
            if (mccsim::distance(p, c) <= 1.0)
                allowance = tolerance + cornerPrecision;
        }
        return mccsim::distanceToPath(p, b) - allowance;
    };
    double worst = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, excess(a[i]));
        if (i + 1 < a.size()) {
            for (int k = 1; k < 16; ++k) {
                const double t = k / 16.0;
                worst = std::max(worst, excess({a[i].x + t * (a[i + 1].x - a[i].x), a[i].y + t * (a[i + 1].y - a[i].y)}));
            }
        }
    }
    return a.empty() ? std::numeric_limits<double>::infinity() : worst;
}

} // namespace

class TestNewUser : public QObject
{
    Q_OBJECT

private slots:
    void firstCutOnAFreshMachine();
};

void TestNewUser::firstCutOnAFreshMachine()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    const QDir root(box.root());
    const QString drawing = root.filePath(QStringLiteral("first.dxf"));
    {
        QFile f(drawing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray dxf = drawingDxf();
        QVERIFY(f.write(dxf) == dxf.size());
    }
    const QString driver = root.filePath(QStringLiteral("driver.qml"));
    {
        QFile f(driver);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile source(QFINDTESTDATA(QStringLiteral("newuser_driver.qml")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        f.write(source.readAll().replace("@DRAWING@", drawing.toUtf8()));
    }
    const QString traceFile = root.filePath(QStringLiteral("laser-trace.txt"));

    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    // The two first-start questions (create the settings, there is no older
    // settings file) are answered Ok; every later box gets its default.
    env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), QStringLiteral("Ok,Ok"));
    env.insert(QStringLiteral("MOTCARD_SIM_LASER_TRACE"), traceFile);
    // the card's own machine, as a plain run gets it
    for (const char *name : {"MOTCARD_SIM_MACHINE", "MOTCARD_SIM_HEIGHT", "MOTCARD_SIM_PLATE", "MOTCARD_SIM_SCRIPT"})
        env.remove(QLatin1String(name));
    QVERIFY(!QFile::exists(QDir(box.startDir()).filePath(QStringLiteral("Varnex.db"))));
    QVERIFY(!QFileInfo::exists(box.dataDir()));

    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    const ChildResult r = VarnexSandbox::finish(child, 570000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    const QStringList notes = driverNotes(log);
    const QString context = notes.join('\n') + QStringLiteral("\n--- run log (end):\n")
                            + log.mid(std::max(0, int(log.size()) - 60)).join('\n');

    // the first-start questions
    QStringList asked;
    for (const QString &line : box.messages())
        asked.append(line.section(QLatin1Char('\t'), 2, 2));
    QVERIFY2(asked.value(0) == QStringLiteral("配置文件无法打开，是否重新创建配置文件")
                 && asked.value(1) == QStringLiteral("配置文件不存在，可能损坏或第一次打开，是否需要创建"),
             qPrintable(asked.join('\n')));

    // homing: every axis homed, by the program's account and on the card
    QVERIFY2(notes.contains(QStringLiteral("home all, not homed before true")), qPrintable(context));
    const QString homed = noteStarting(notes, QStringLiteral("homed "));
    QVERIFY2(homed.startsWith(QStringLiteral("homed true true ")), qPrintable(context));
    QVERIFY2(!homed.contains(QStringLiteral("未回零")) && !homed.contains(QStringLiteral("失败")), qPrintable(homed));
    int axes = 0;
    for (const QString &n : notes) {
        if (n.startsWith(QLatin1String("axis "))) {
            ++axes;
            QVERIFY2(n.endsWith(QLatin1String(" homed on the card 1")), qPrintable(n));
        }
    }
    QVERIFY2(axes >= 2, qPrintable(context));
    const QStringList card = VarnexSandbox::withoutPolls(box.cardLog());
    for (const QString &n : notes) {
        static const QRegularExpression motor(QStringLiteral("^axis \\S+ motor (\\d+) "));
        const QRegularExpressionMatch m = motor.match(n);
        if (m.hasMatch())
            QVERIFY2(card.contains(QStringLiteral("#%1hmz").arg(m.captured(1))), qPrintable(n));
    }

    // the drawing opened and cut to its end
    QVERIFY2(notes.contains(QStringLiteral("opened true ") + drawing), qPrintable(context));
    // laser and gas off, the job over, every command understood
    QVERIFY2(notes.contains(QStringLiteral("end laser 0,0 laser-on false gas-on false running false")),
             qPrintable(context));
    QCOMPARE(box.unknownCommands(), QStringList());
    QVERIFY2(notes.contains(QStringLiteral("job ended []")), qPrintable(context));

    // the laser travelled each contour of the drawing once, and nothing else
    const QStringList traced = VarnexSandbox::readLines(traceFile);
    std::vector<mccsim::Path> pieces;
    for (const QString &line : traced)
        pieces.push_back(mccsim::parsePolylines(line.toStdString()).front());
    const std::vector<mccsim::Path> contours = drawingContours();
    QVERIFY2(pieces.size() == contours.size(), qPrintable(QStringLiteral("%1 pieces traced:\n%2\n%3")
                                                               .arg(pieces.size())
                                                               .arg(traced.join('\n').left(3000), context)));
    // The job places the drawing at the work origin (by its docking corner):
    // the traced pieces are the contours moved by the one shift that brings
    // the middle of the drawing's extents onto the middle of the trace's.
    const mccsim::P shift = centre(pieces) - centre(contours);
    QVERIFY2(std::isfinite(shift.x) && std::isfinite(shift.y), qPrintable(traced.join('\n').left(3000)));
    for (mccsim::Path &piece : pieces) {
        for (mccsim::P &p : piece)
            p = p - shift;
    }
    // With the interpolation on the PC a sharp corner is rounded within the
    // corner precision of the settings; everywhere else the trace keeps to
    // the drawing within the chord tolerance.
    const QString start = noteStarting(notes, QStringLiteral("start"));
    static const QRegularExpression corner(QStringLiteral("^start, corner precision (\\S+) on the PC (true|false)$"));
    const QRegularExpressionMatch cm = corner.match(start);
    QVERIFY2(cm.hasMatch(), qPrintable(start));
    const double cornerPrecision = cm.captured(2) == QLatin1String("true") ? cm.captured(1).toDouble() : 0.0;
    const double tolerance = 0.011;
    const std::vector<mccsim::P> corners = sharpCorners();
    std::vector<bool> matched(contours.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i) {
        double best = std::numeric_limits<double>::infinity();
        size_t which = 0;
        for (size_t k = 0; k < contours.size(); ++k) {
            const double excess = std::max(worstExcess(pieces[i], contours[k], corners, tolerance, cornerPrecision),
                                           worstExcess(contours[k], pieces[i], corners, tolerance, cornerPrecision));
            if (excess < best) {
                best = excess;
                which = k;
            }
        }
        QVERIFY2(best <= 0 && !matched[which],
                 qPrintable(QStringLiteral("piece %1 is %2 mm beyond the allowance off its nearest contour %3 "
                                           "(matched before: %4; shift %5, %6)\n%7")
                                .arg(i)
                                .arg(best)
                                .arg(which)
                                .arg(matched[which])
                                .arg(shift.x)
                                .arg(shift.y)
                                .arg(traced.value(int(i)).left(2000))));
        matched[which] = true;
        // a closed contour is cut closed
        QVERIFY2(mccsim::distance(pieces[i].front(), pieces[i].back()) <= tolerance, qPrintable(QString::number(i)));
    }

}

QTEST_GUILESS_MAIN(TestNewUser)
#include "test_newuser.moc"

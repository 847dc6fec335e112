// The interpolation library as an outside program sees it: the shared
// library's exports, the stored values, and solve on contour sets.

#include "kinterpolation.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

using Line = KInterpolation::Polyline;
using Lines = std::vector<Line>;

// Registers the contour set with Qt's meta-type system, so addColumn and QFETCH can carry it as a
// test column.
Q_DECLARE_METATYPE(Lines)

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

Line circle(double cx, double cy, double r)
{
    // A chord spanning the half angle acos(1 - s / r) to either side of its middle bulges s away
    // from the arc, so this count keeps the polygon within 0.001 of the circle. A radius of 0.5
    // gives 50 segments and a radius of 50 gives 497; 8 is the floor for tiny radii.
    const int n = std::max(8, int(std::ceil(M_PI / std::acos(1 - 0.001 / r))));
    Line out;
    for (int k = 0; k <= n; ++k)
        out.push_back({cx + r * std::cos(2 * M_PI * k / n), cy + r * std::sin(2 * M_PI * k / n)});
    return out;
}

Line rectangle(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

// A glyph-like outline: many tiny segments around a bean shape.
Line glyph(double x, double y, double size)
{
    Line out;
    for (int k = 0; k <= 300; ++k) {
        const double t = 2 * M_PI * k / 300;
        // The radius swings between 0.3 and 0.7 of the size twice per turn, which makes the waist
        // of the bean. For size 6 that is 1.8 to 4.2.
        const double r = size * (0.5 + 0.2 * std::cos(2 * t));
        out.push_back({x + r * std::cos(t), y + 0.7 * r * std::sin(t)});
    }
    return out;
}

Line wave(double length)
{
    Line out;
    // A step of 0.25 is exact in binary, so x gathers no rounding error and the point at the full
    // length is included: 481 points for a length of 120.
    for (double x = 0; x <= length; x += 0.25)
        out.push_back({x, 8 * std::sin(x / 9)});
    return out;
}

// No contour starts where the one before it ends, so the planner has to travel between them. The
// first circle ends at (0.5, 0), for example, and the second starts at (15, 0).
Lines contourSet()
{
    return {circle(0, 0, 0.5), circle(10, 0, 5), circle(80, 0, 50), rectangle(0, 60, 40, 20),
            rectangle(50, 60, 3, 2), glyph(0, -30, 6), wave(120)};
}

double dist(const KInterpolation::Point &a, const KInterpolation::Point &b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

size_t points(const Lines &l)
{
    size_t n = 0;
    for (const Line &s : l)
        n += s.size();
    return n;
}

} // namespace

class TestInterpolationLibrary : public QObject
{
    Q_OBJECT

private slots:
    // The shared library exports the class's five members and nothing else.
    void exportsExactlyTheFiveMembers()
    {
        // The variable names the directory that holds the library; when it is unset or empty, the
        // directory of the test program is used.
        QString bin = qEnvironmentVariable("VARNEX_TEST_BIN");
        if (bin.isEmpty())
            bin = QCoreApplication::applicationDirPath();
        const QString so = bin + QStringLiteral("/libVxInterpolation.so");
        QVERIFY2(QFile::exists(so), qPrintable(so));
        QProcess nm;
        // Reads the dynamic symbol table with demangled names and leaves out symbols the library
        // merely imports.
        nm.start(QStringLiteral("nm"), {QStringLiteral("-DC"), QStringLiteral("--defined-only"), so});
        QVERIFY(nm.waitForFinished(30000));
        QCOMPARE(nm.exitCode(), 0);
        QSet<QString> names;
        for (const QString &line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            // A line reads address, type letter, name. Demangled names contain spaces themselves,
            // so everything from the third field on is joined again.
            const QStringList f = line.split(' ', Qt::SkipEmptyParts);
            QVERIFY2(f.size() >= 3, qPrintable(line));
            // T marks a global function in the text section. A weak template instance or an
            // exported data symbol has another letter and fails here.
            QCOMPARE(f[1], QStringLiteral("T"));
            // Constructor variants that demangle to the same text collapse into one entry of the
            // set.
            names.insert(f.mid(2).join(' '));
        }
        // This is the demangler's spelling for a platform where size_t is unsigned long, hence
        // 2ul. The comparison is by text, so spaces and the allocator arguments matter.
        const QString lines = QStringLiteral("std::vector<std::vector<std::array<double, 2ul>, std::allocator<std::array<"
                                             "double, 2ul> > >, std::allocator<std::vector<std::array<double, 2ul>, "
                                             "std::allocator<std::array<double, 2ul> > > > > const&");
        const QSet<QString> want{
            QStringLiteral("KInterpolation::KInterpolation(double, double, double, double, double)"),
            QStringLiteral("KInterpolation::operator=(KInterpolation const&)"),
            QStringLiteral("KInterpolation::operator=(KInterpolation&&)"),
            QStringLiteral("KInterpolation::solve(%1) const").arg(lines),
            QStringLiteral("KInterpolation::solve(%1, bool const&) const").arg(lines),
        };
        QCOMPARE(names, want);
    }

    void storedValues_data()
    {
        QTest::addColumn<double>("accel");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("fifth");
        QTest::addColumn<double>("wantTolerance");
        QTest::addColumn<double>("wantHalf");
        QTest::addColumn<double>("wantJerk");
        // The tolerance is held to 0.01 to 0.1, and the half value follows the held value, not the
        // argument: 0.001 becomes 0.01 and then 0.005. The jerk factor is not a plain copy of the
        // fifth argument either, as the next row expects 15 from 10.
        QTest::newRow("tolerance below") << 1000.0 << 0.001 << 1.0 << 0.01 << 0.005 << 1.0;
        QTest::newRow("tolerance above") << 5000.0 << 1.0 << 10.0 << 0.1 << 0.05 << 15.0;
        QTest::newRow("inside") << 2500.0 << 0.05 << 5.0 << 0.05 << 0.025 << 5.0;
    }
    void storedValues()
    {
        QFETCH(double, accel);
        QFETCH(double, tolerance);
        QFETCH(double, fifth);
        const KInterpolation k(123, accel, tolerance, 77, fifth);
        QCOMPARE(k.speedLimit, 123.0);
        QCOMPARE(k.accelLimit, accel);
        QTEST(k.tolerance, "wantTolerance");
        QTEST(k.halfTolerance, "wantHalf");
        QFETCH(double, wantJerk);
        QVERIFY(std::fabs(k.jerkFactor - wantJerk) < 1e-12);
        // Both assignments copy the five values exactly, derived ones too.
        KInterpolation a(1, 2, 0.03, 4, 5), b(1, 2, 0.03, 4, 5);
        // Both targets start with values unlike the source, such as a speed of 1 against 123, so
        // an assignment that left a field alone would show.
        a = k;
        KInterpolation moved(123, accel, tolerance, 77, fifth);
        // The moved object is built from the same arguments as k, which is why b can be checked
        // against k below.
        b = std::move(moved);
        for (const KInterpolation *c : {&a, &b}) {
            QCOMPARE(c->speedLimit, k.speedLimit);
            QCOMPARE(c->accelLimit, k.accelLimit);
            QCOMPARE(c->tolerance, k.tolerance);
            QCOMPARE(c->halfTolerance, k.halfTolerance);
            QCOMPARE(c->jerkFactor, k.jerkFactor);
        }
    }

    // A contour set solved through the shared library: one sequence per
    // contour at most, the whole motion starts and ends on the path's ends,
    // consecutive ticks never jump, and every piece comes to rest.
    void solvesAContourSet()
    {
        const Lines in = contourSet();
        const KInterpolation k(150, 3000, 0.05, 0, 5);
        const Lines out = k.solve(in);
        QVERIFY(!out.empty());
        QVERIFY(out.size() <= in.size());
        // Points are arrays compared with ==, so the first and last ticks must equal the input's
        // ends exactly, without a rounding allowance.
        QCOMPARE(out.front().front(), in.front().front());
        QCOMPARE(out.back().back(), in.back().back());
        // Joining the sequences puts the step from one sequence to the next under the same limit
        // as the steps inside them.
        Line all;
        for (const Line &s : out)
            all.insert(all.end(), s.begin(), s.end());
        double steps = 0;
        for (size_t i = 1; i < all.size(); ++i) {
            const double d = dist(all[i], all[i - 1]);
            // At 150 per second a 1 ms tick may cover 0.15, and the factor raises the bound to
            // 0.18. Leaping straight over the 14.5 gap between the first two circles would fail.
            QVERIFY2(std::isfinite(d) && d <= k.speedLimit * 0.001 * 1.2, qPrintable(QString::number(d)));
            steps += d;
        }
        // The jumps between contours are part of the joined path.
        double length = 0;
        for (size_t c = 0; c < in.size(); ++c) {
            if (c > 0)
                length += dist(in[c].front(), in[c - 1].back());
            for (size_t i = 1; i < in[c].size(); ++i)
                length += dist(in[c][i], in[c][i - 1]);
        }
        // The smoothed path cuts corners but is never much longer.
        QVERIFY2(steps <= length * 1.01 + 1, qPrintable(QString("%1 %2").arg(steps).arg(length)));
        // The lower bound catches ticks that leave out a large share of the path while still
        // starting and ending correctly.
        QVERIFY(steps >= length * 0.9);
        // The tick count follows the duration: at least the length at the
        // speed limit.
        QVERIFY(double(all.size()) * 0.001 >= length / k.speedLimit);
        // Same input, same answer; the fourth argument changes nothing.
        const KInterpolation other(150, 3000, 0.05, 999, 5);
        QVERIFY(other.solve(in) == out);
        bool cancel = false;
        // With the flag false, this overload must match the one without a flag, point for point.
        // Only a flag set before the call is covered here, not one that changes during it.
        QVERIFY(k.solve(in, cancel) == out);
        cancel = true;
        QVERIFY(k.solve(in, cancel).empty());
    }

    void sequencesPerPolyline_data()
    {
        QTest::addColumn<Lines>("input");
        QTest::addColumn<int>("sequences");
        QTest::newRow("one line") << Lines{{{0, 0}, {30, 0}}} << 1;
        // The limit is inclusive: with the tolerance of 0.05 used by the test, a length of 0.04
        // yields no sequence while 0.05 yields one.
        QTest::newRow("shorter than the tolerance") << Lines{{{0, 0}, {0.04, 0}}} << 0;
        QTest::newRow("exactly the tolerance") << Lines{{{0, 0}, {0.05, 0}}} << 1;
        QTest::newRow("no point") << Lines{{}, {}} << 0;
        QTest::newRow("nothing") << Lines{} << 0;
        QTest::newRow("one point") << Lines{{{3, 3}}} << 0;
        // The second line starts exactly where the first ends, yet the two stay separate
        // sequences. The trailing empty line also exercises the search for the last point below.
        QTest::newRow("empty ones skipped") << Lines{{}, {{0, 0}, {30, 0}}, {}, {{30, 0}, {30, 40}}, {}} << 2;
        QTest::newRow("repeat within a micron")
            << Lines{{{0, 0}, {20, 0}, {20, 0.0000005}, {20, 20}}, {{20, 20}, {60, 20}}} << 2;
        QTest::newRow("three apart")
            << Lines{{{0, 0}, {20, 0}}, {{40, 0}, {40, 20}}, {{40, 40}, {0, 40}}} << 3;
    }
    void sequencesPerPolyline()
    {
        QFETCH(Lines, input);
        QFETCH(int, sequences);
        const KInterpolation k(100, 2000, 0.05, 0, 5);
        const Lines out = k.solve(input);
        QCOMPARE(int(out.size()), sequences);
        for (const Line &s : out)
            QVERIFY(!s.empty());
        // The size check above has already returned on a mismatch, so out has a last sequence
        // here. Trailing input lines may be empty, so the end point comes from the last line that
        // has points.
        if (sequences > 0) {
            Line last;
            for (const Line &l : input)
                if (!l.empty())
                    last = l;
            QCOMPARE(out.back().back(), last.back());
        }
    }

    // Values no motion can be planned with give an empty result at once.
    void refusesWhatCannotBePlanned_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("accel");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("fifth");
        QTest::addColumn<double>("coordinate");
        // Each row spoils one value and leaves the others plannable, so an empty result can be
        // traced to that value.
        QTest::newRow("nan speed") << kNan << 1000.0 << 0.05 << 5.0 << 1.0;
        QTest::newRow("inf speed") << kInf << 1000.0 << 0.05 << 5.0 << 1.0;
        QTest::newRow("zero speed") << 0.0 << 1000.0 << 0.05 << 5.0 << 1.0;
        QTest::newRow("negative accel") << 100.0 << -5.0 << 0.05 << 5.0 << 1.0;
        QTest::newRow("nan accel") << 100.0 << kNan << 0.05 << 5.0 << 1.0;
        QTest::newRow("nan tolerance") << 100.0 << 1000.0 << kNan << 5.0 << 1.0;
        QTest::newRow("nan jerk") << 100.0 << 1000.0 << 0.05 << kNan << 1.0;
        QTest::newRow("nan coordinate") << 100.0 << 1000.0 << 0.05 << 5.0 << kNan;
        QTest::newRow("inf coordinate") << 100.0 << 1000.0 << 0.05 << 5.0 << -kInf;
        // Finite values can be refused too. A path of 1e12 at 0.1 per tick needs about 1e13 ticks,
        // and the acceleration of 1e-9 in the next row needs more than 1e8.
        QTest::newRow("huge path") << 100.0 << 1000.0 << 0.05 << 5.0 << 1e12;
        QTest::newRow("tiny acceleration") << 100.0 << 1e-9 << 0.05 << 5.0 << 1.0;
    }
    void refusesWhatCannotBePlanned()
    {
        QFETCH(double, speed);
        QFETCH(double, accel);
        QFETCH(double, tolerance);
        QFETCH(double, fifth);
        QFETCH(double, coordinate);
        const KInterpolation k(speed, accel, tolerance, 0, fifth);
        QVERIFY(k.solve({{{0, 0}, {10, 0}, {coordinate, 10}}}).empty());
    }

    // Random polylines with repeats, reversals, huge and tiny steps: a
    // result or nothing, never a non-finite point, a jump or a hang.
    void randomInput()
    {
        // The fixed seed repeats the same inputs on every run. All rounds share the generator, so
        // an added or removed draw changes everything after it.
        QRandomGenerator rng(34);
        for (int round = 0; round < 30; ++round) {
            Lines in;
            for (int l = 0; l < 1 + int(rng.bounded(4)); ++l) {
                Line line;
                KInterpolation::Point p{rng.bounded(100.0), rng.bounded(100.0)};
                // A drawn bound of 0 ends the loop before the first point, so empty lines are
                // among the inputs.
                for (int i = 0; i < int(rng.bounded(40)); ++i) {
                    const int kind = int(rng.bounded(6));
                    // This push and the one after the branches together store the point twice.
                    // Going back to an earlier point needs a non-empty line; otherwise the small
                    // step is taken.
                    if (kind == 0)
                        line.push_back(p); // repeat
                    else if (kind == 1 && !line.empty())
                        p = line[line.size() / 2]; // back to an earlier point
                    else
                        p = {p[0] + (rng.bounded(2.0) - 1) * (kind == 2 ? 50 : 0.05),
                             p[1] + (rng.bounded(2.0) - 1) * (kind == 2 ? 50 : 0.05)};
                    line.push_back(p);
                }
                in.push_back(line);
            }
            // Tolerances from 0 to 0.2 reach past both ends of the range the object stores.
            const KInterpolation k(5 + rng.bounded(400.0), 100 + rng.bounded(8000.0), rng.bounded(0.2), 0,
                                   rng.bounded(20.0));
            const Lines out = k.solve(in);
            QVERIFY(out.size() <= in.size());
            for (const Line &s : out)
                for (size_t i = 0; i < s.size(); ++i) {
                    QVERIFY(std::isfinite(s[i][0]) && std::isfinite(s[i][1]));
                    // Steps are measured inside a sequence only, with a looser factor than for the
                    // contour set. The small constant absorbs rounding.
                    if (i > 0)
                        QVERIFY(dist(s[i], s[i - 1]) <= k.speedLimit * 0.001 * 1.5 + 1e-9);
                }
            if (!out.empty())
                QVERIFY(points(out) > 0);
        }
    }
};

// Creates a QCoreApplication, which applicationDirPath needs, without requiring a display.
QTEST_GUILESS_MAIN(TestInterpolationLibrary)
#include "test_library.moc"

#pragma once

// Rows for the segment profile tables of both path planners (the program's
// smoother and the interpolation library), and the check of one plan. All
// values per period of 1 ms: speeds in mm per period, the acceleration the
// largest change of a step, the jerk the largest change of that.

#include <QString>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace segmentrows {

enum Expect { Plans = 0, Refused = 1, Either = 2 };

struct Row
{
    QString name;
    double length, start, end, peak, accel, jerkUp, jerkDown;
    int expect;
};

// The first limit a plan breaks, or an empty text. The plan is entered from
// a constant motion at the start speed and left to one at the end speed:
// those joins count like any other step.
inline QString brokenLimit(const std::vector<double> &steps, const Row &r)
{
    const double tol = 1e-6;
    const double jerk = std::max(r.jerkUp, r.jerkDown);
    double prev = r.start, prevInc = 0.0, sum = 0.0;
    auto step = [&](double next, int i) -> QString {
        const double inc = next - prev;
        if (std::fabs(inc) > r.accel * (1 + tol))
            return QStringLiteral("step %1: acceleration %2 x the limit").arg(i).arg(std::fabs(inc) / r.accel);
        if (std::fabs(inc - prevInc) > jerk * (1 + tol))
            return QStringLiteral("step %1: jerk %2 x the limit").arg(i).arg(std::fabs(inc - prevInc) / jerk);
        prev = next;
        prevInc = inc;
        return QString();
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const double s = steps[i];
        if (!std::isfinite(s))
            return QStringLiteral("step %1 not finite").arg(i);
        if (s < -1e-12 * r.peak)
            return QStringLiteral("step %1 moves back: %2").arg(i).arg(s);
        if (s > r.peak * (1 + tol))
            return QStringLiteral("step %1: speed %2 x the peak").arg(i).arg(s / r.peak);
        const QString e = step(s, int(i));
        if (!e.isEmpty())
            return e;
        sum += s;
    }
    if (!steps.empty() && std::fabs(steps.back() - r.end) > jerk * (1 + tol))
        return QStringLiteral("ends %1 jerk steps off the end speed").arg(std::fabs(steps.back() - r.end) / jerk);
    for (int k = 0; k < 2; ++k) {
        const QString e = step(r.end, int(steps.size()) + k);
        if (!e.isEmpty())
            return QStringLiteral("handing over to the end speed: ") + e;
    }
    if (std::fabs(sum - r.length) > 1e-9 * std::max(r.length, 1e-6))
        return QStringLiteral("steps add up to %1, not %2").arg(sum, 0, 'g', 15).arg(r.length, 0, 'g', 15);
    return QString();
}

// Lengths, start and end speeds and limits, generated: limits where the
// acceleration is reached in under one jerk period, a jerk so small that a
// ramp takes seconds, uneven jerks; lengths under one and two peak steps;
// end speeds that cannot be reached within the length; hostile values.
inline std::vector<Row> rows()
{
    const double T = 0.001;
    struct Limits
    {
        const char *name;
        double peak, accel, jerkUp, jerkDown; // mm/s, mm/s^2, mm/s^3
    };
    const Limits limits[] = {
        {"plain", 100, 3000, 49e4, 49e4},
        {"fast", 500, 10000, 20e4, 20e4},
        {"acceleration under one jerk period", 100, 200, 50e4, 50e4},
        {"tiny jerk", 100, 3000, 500, 500},
        {"uneven jerks", 100, 3000, 49e4, 12e4},
    };
    const double speeds[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0.3, 0.9}, {0.9, 0.3}, {0.5, 0.5}, {1, 0.999}};
    std::vector<Row> out;
    for (const Limits &l : limits) {
        const double P = l.peak * T, A = l.accel * T * T, J1 = l.jerkUp * T * T * T, J2 = l.jerkDown * T * T * T;
        const double lengths[] = {1e-7, 0.5 * P, 1.5 * P, 3.5 * P, 10 * P, 0.05, 0.5, 5, 100};
        const char *lengthNames[] = {"0.1 um", "half a peak step", "1.5 peak steps", "3.5 peak steps",
                                     "10 peak steps", "0.05 mm", "0.5 mm", "5 mm", "100 mm"};
        for (const auto &sp : speeds) {
            const double v0 = sp[0] * P, v1 = sp[1] * P;
            for (size_t k = 0; k < std::size(lengths); ++k) {
                const double L = lengths[k];
                const double hi = std::max(v0, v1), lo = std::min(v0, v1);
                // Without jerk, steps that change by at most A cover at
                // least this on the way between the two speeds.
                const double need = (hi * hi - lo * lo) / (2 * A) - hi;
                // A ramp at full jerk and acceleration with its cruise.
                const double ramp = P * (P / A + A / std::min(J1, J2) + 2 * std::sqrt(P / std::min(J1, J2)) + 4);
                int expect = Either;
                if (L < 0.5 * need)
                    expect = Refused;
                else if ((v0 == 0 && v1 == 0) || L >= 4 * ramp)
                    expect = Plans;
                out.push_back({QStringLiteral("%1, %2 to %3 of the peak, %4")
                                   .arg(QLatin1String(l.name))
                                   .arg(sp[0])
                                   .arg(sp[1])
                                   .arg(QLatin1String(lengthNames[k])),
                               L, v0, v1, P, A, J1, J2, expect});
            }
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double P = 0.1, A = 3e-3, J = 4.9e-4;
    out.push_back({QStringLiteral("length zero"), 0, 0, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("length negative"), -1, 0, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("length not a number"), nan, 0, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("length infinite"), inf, 0, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("length huge"), 1e12, 0, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("start above the peak"), 10, 2 * P, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("end above the peak"), 10, 0, 2 * P, P, A, J, J, Refused});
    out.push_back({QStringLiteral("start not a number"), 10, nan, 0, P, A, J, J, Refused});
    out.push_back({QStringLiteral("negative end speed"), 10, 0, -P, P, A, J, J, Refused});
    out.push_back({QStringLiteral("zero acceleration"), 10, 0, 0, P, 0, J, J, Refused});
    out.push_back({QStringLiteral("infinite jerk"), 10, 0, 0, P, A, inf, J, Refused});
    out.push_back({QStringLiteral("zero peak"), 10, 0, 0, 0, A, J, J, Refused});
    out.push_back({QStringLiteral("peak not a number"), 10, 0, 0, nan, A, J, J, Refused});
    return out;
}

inline void addColumns()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("accel");
    QTest::addColumn<double>("jerkUp");
    QTest::addColumn<double>("jerkDown");
    QTest::addColumn<int>("expect");
    for (const Row &r : rows())
        QTest::newRow(qPrintable(r.name)) << r.length << r.start << r.end << r.peak << r.accel << r.jerkUp
                                          << r.jerkDown << r.expect;
}

inline Row fetchRow()
{
    QFETCH(double, length);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, peak);
    QFETCH(double, accel);
    QFETCH(double, jerkUp);
    QFETCH(double, jerkDown);
    QFETCH(int, expect);
    return {QString(), length, start, end, peak, accel, jerkUp, jerkDown, expect};
}

// Plans keep every limit; rows that cannot be reached are refused (no
// steps, the flag set), rows that surely can are planned.
inline void verify(const std::vector<double> &steps, bool refused, const Row &r)
{
    if (refused) {
        QVERIFY2(steps.empty(), "a refused segment keeps no steps");
        QVERIFY2(r.expect != Plans, "a segment that can be planned was refused");
        return;
    }
    QVERIFY2(r.expect != Refused, qPrintable(QStringLiteral("an unreachable segment was planned in %1 steps")
                                                 .arg(steps.size())));
    QVERIFY2(!steps.empty(), "a planned segment has steps");
    const QString broken = brokenLimit(steps, r);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

} // namespace segmentrows

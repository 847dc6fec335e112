/*
 * Rounds the corners of a point path and cuts it where it nearly reverses. cornerPass walks the
 * path once, measuring the turn at each inner point; a moderate turn has its neighbourhood taken
 * out, densified, averaged, simplified and put back. The averaging leaves end points in place,
 * which is what lets a rounded stretch join the rest of the path without a gap.
 */
#include "kinterpolation_p.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include <algorithm>
#include <cmath>

namespace vxinterp {

namespace {

// Turns in radians, 0 being straight on: above about 160 degrees the path is cut, above about 11
// it is rounded, and above about 6 a following bend ends the stretch being rounded.
constexpr double kSplitAngle = 2.8;
constexpr double kRoundAngle = 0.2;
constexpr double kAbsorbAngle = 0.1;

double dist(const Point &a, const Point &b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Inserts floor(len / spacing) points at equal fractions of every segment.
Polyline densify(const Polyline &in, double spacing)
{
    Polyline out;
    if (in.empty())
        return out;
    out.push_back(in.front());
    for (size_t i = 1; i < in.size(); ++i) {
        const Point &a = in[i - 1], &b = in[i];
        const double count = std::floor(dist(a, b) / spacing);
        // The cap also takes in an infinite or NaN count, which could not be converted to long. A
        // length of 10 at spacing 3 gives 3 points, 2.5 apart.
        const long n = count < 1e6 ? long(count) : 1000000L;
        for (long k = 1; k <= n; ++k) {
            const double t = double(k) / double(n + 1);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
        }
        out.push_back(b);
    }
    return out;
}

void simplifyWith(Polyline &points, double maxDistance)
{
    namespace bg = boost::geometry;
    using P = bg::model::d2::point_xy<double>;
    bg::model::linestring<P> line, out;
    for (const Point &p : points)
        line.push_back(P(p[0], p[1]));
    bg::simplify(line, out, maxDistance);
    points.clear();
    for (const P &p : out)
        points.push_back({p.x(), p.y()});
    // A stretch that starts and ends at one point can shrink to two equal points; one is enough.
    if (points.size() == 2 && points[0] == points[1])
        points.pop_back();
}

} // namespace

double turnAngle(const Point &a, const Point &b, const Point &c)
{
    const double ux = b[0] - a[0], uy = b[1] - a[1];
    const double vx = c[0] - b[0], vy = c[1] - b[1];
    const double dot = ux * vx + uy * vy;
    // The acos covers only 0 to a quarter turn; a negative dot product is mirrored below. For
    // (0,0), (1,0), (0,1) it gives 0.785 and the result is 2.356. A zero-length side gives NaN.
    const double theta = std::acos(std::fabs(dot) / (std::hypot(ux, uy) * std::hypot(vx, vy)));
    return dot < 0.0 ? M_PI - theta : theta;
}

void movingAverageSmooth(Polyline &p, int passes)
{
    const size_t n = p.size();
    if (n < 3)
        return;
    Polyline copy(n);
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads the previous pass's values from the copy, so points already moved do not
        // affect their neighbours.
        copy = p;
        for (size_t i = 1; i + 1 < n; ++i) {
            p[i][0] = (copy[i - 1][0] + copy[i][0] + copy[i + 1][0]) / 3.0;
            p[i][1] = (copy[i - 1][1] + copy[i][1] + copy[i + 1][1]) / 3.0;
        }
    }
}

void twicingSmooth(Polyline &p, int passes)
{
    const Polyline original = p;
    movingAverageSmooth(p, passes);
    if (p.size() > 8) {
        for (size_t i = 0; i + 8 < p.size(); ++i) {
            p[i][0] = 2.0 * original[i][0] - p[i][0];
            p[i][1] = 2.0 * original[i][1] - p[i][1];
        }
    }
    movingAverageSmooth(p, passes);
}

void simplifyPolyline(Polyline &points)
{
    if (points.size() < 3)
        return;
    simplifyWith(points, 0.001);
}

std::vector<Polyline> cornerPass(const Polyline &P, double tolerance, double reachScale)
{
    std::vector<Polyline> pieces;
    const size_t N = P.size();
    if (N == 0)
        return pieces;
    // cur holds the current piece up to, but not including, P[h]; every branch below keeps it so.
    Polyline cur{P[0]};
    size_t h = 1;
    while (N >= 2 && h + 1 <= N - 1) {
        const double theta = turnAngle(P[h - 1], P[h], P[h + 1]);
        if (theta > kSplitAngle) {
            cur.push_back(P[h]);
            pieces.push_back(cur);
            cur = Polyline{P[h]};
            ++h;
            continue;
        }
        // Written as a negation so that a NaN turn, from repeated points, also keeps the point as
        // it is.
        if (!(theta > kRoundAngle)) {
            cur.push_back(P[h]);
            ++h;
            continue;
        }
        const double sinHalf = std::sin(theta / 2.0);
        // Gentler turns get wider spacing and a longer reach: tolerance 0.3, a 60 degree turn and
        // scale 1 give spacing 0.2 and reach 4.
        const double spacing = tolerance / 3.0 / sinHalf * reachScale;
        const double reach = 20.0 * spacing;
        Polyline L{P[h]};
        double back = 0.0;
        // Takes points back out of cur, including the one that passes the reach, so earlier
        // rounded output may be smoothed again.
        while (!cur.empty()) {
            const Point q = cur.back();
            cur.pop_back();
            back += dist(q, L.back());
            L.push_back(q);
            if (back > reach)
                break;
        }
        std::reverse(L.begin(), L.end());
        double forward = 0.0;
        size_t last = h + 1;
        for (size_t k = h + 1; k <= N - 1; ++k) {
            forward += dist(P[k], L.back());
            L.push_back(P[k]);
            last = k;
            if (forward > reach)
                break;
            // Stops at the next noticeable bend so that it stays an end point, unmoved, and is
            // judged as a corner itself.
            if (k < N - 1 && turnAngle(P[k - 1], P[k], P[k + 1]) > kAbsorbAngle)
                break;
        }
        Polyline rounded = densify(L, spacing);
        movingAverageSmooth(rounded, int(std::min<size_t>(rounded.size(), 20)));
        if (rounded.size() > 2)
            simplifyWith(rounded, 0.001);
        else if (rounded.size() == 2 && rounded[0] == rounded[1])
            rounded.pop_back();
        // The last point is P[last], left out here because the walk resumes at it and adds it
        // then, or the final push does.
        if (rounded.size() > 1)
            cur.insert(cur.end(), rounded.begin(), rounded.end() - 1);
        h = last;
    }
    cur.push_back(P[N - 1]);
    pieces.push_back(cur);
    return pieces;
}

} // namespace vxinterp

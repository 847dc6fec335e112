/*
 * Thins a path to fewer straight lines and locates a point on it. A path is first broken into
 * short steps; a distance test then decides which step ends survive, with the ends of long steps
 * kept regardless. The search for the longest stretch runs on that thinned path and maps its
 * result back to the discretised one. Merging short runs stands apart and works on the path's own
 * edges.
 */
#include "kdiagnostics.h"

#include <QLineF>

#include <cmath>
#include <vector>

namespace {

double squaredDistanceToChord(const QPointF &p, const QPointF &a, const QPointF &e)
{
    const QPointF d = e - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    QPointF foot;
    // When both chord ends coincide, as on a closed path, the distance to a is used and the
    // division by zero avoided.
    if (!(len2 > 0)) {
        foot = a;
    } else {
        const double t = ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2;
        // Only the far end is clamped: for a (0,0) and e (10,0), the point (13,4) gives 25, while
        // (-3,4) is measured to the extended line and gives 16.
        foot = t > 1.0 ? e : a + d * t;
    }
    const QPointF v = p - foot;
    return v.x() * v.x() + v.y() * v.y();
}

// The index the choice keeps between first and last, or -1.
int chosenIndex(const QVector<QPointF> &points, int first, int last, double eps2, const QSet<int> &forced)
{
    int chosen = -1;
    // The strict comparison drops points exactly at the tolerance, and on a tie the lower index
    // wins.
    double best = eps2;
    for (int i = first + 1; i < last; ++i) {
        if (forced.contains(i))
            return i;
        const double d = squaredDistanceToChord(points.at(i), points.at(first), points.at(last));
        if (d > best) {
            best = d;
            chosen = i;
        }
    }
    return chosen;
}

KCutPath linesThrough(const QVector<QPointF> &points)
{
    KCutPath path;
    for (int i = 1; i < points.size(); ++i)
        path.append(KEdge::makeLine(points.at(i - 1), points.at(i)));
    return path;
}

} // namespace

void rdpKeepPoints(const QVector<QPointF> &points, int first, int last, double eps2, const QSet<int> &forced,
                   QVector<QPointF> &out)
{
    if (first < 0 || last >= points.size() || first >= last)
        return;
    // Each target is the end of a range still to be worked through from a;
    // a finished nested range gives its end point and continues from there.
    std::vector<int> targets{last};
    int a = first;
    while (!targets.empty()) {
        const int e = targets.back();
        const int i = e - a > 1 ? chosenIndex(points, a, e, eps2, forced) : -1;
        if (i >= 0) {
            // With points 0 to 4 and 2 chosen, the targets are 4, 2: range 0 to 2 finishes first,
            // point 2 is appended, then 2 to 4 follows.
            targets.push_back(i);
            continue;
        }
        targets.pop_back();
        // The bottom target is last itself and is not appended; the caller adds both ends.
        if (!targets.empty()) {
            out.append(points.at(e));
            a = e;
        }
    }
}

KCutPath simplifyPathRdp(const KCutPath &path, double tolerance, double longEdge)
{
    const KCutPath fine = path.discretized(0.05);
    if (fine.size() <= 1)
        return fine;
    const QPolygonF polygon = path.toPolygon(0.05);
    const QVector<QPointF> points(polygon.begin(), polygon.end());
    const int n = points.size() - 1;
    QSet<int> forced;
    for (int i = 0; i < n; ++i) {
        if (QLineF(points.at(i), points.at(i + 1)).length() > longEdge) {
            forced.insert(i);
            forced.insert(i + 1);
        }
    }
    QVector<QPointF> out{points.first()};
    rdpKeepPoints(points, 0, n, tolerance * tolerance, forced, out);
    out.append(path.last().endPoint());
    return linesThrough(out);
}

KCutPathPosition longestLinePoint(const KCutPath &path, double step)
{
    const KCutPath d = path.discretized(step);
    if (d.isEmpty())
        return KCutPathPosition();
    double maxLen = 0;
    double total = 0;
    for (const KEdge &e : d) {
        maxLen = std::max(maxLen, e.length());
        total += e.length();
    }
    const double average = total / d.size();
    // The factor 0.99 lets the longest edge pass the strict length test, so its ends are forced.
    const KCutPath simple = simplifyPathRdp(d, average, 0.99 * maxLen);
    const KCutPathPosition middle = simple.longestEdgeMidpoint();
    if (!middle.found)
        return KCutPathPosition();
    return d.nearestPosition(middle.point);
}

KCutPath mergeShortEdgesToLines(const KCutPath &path, double tol)
{
    const std::vector<KEdge> edges = path.toEdgeVector();
    KCutPath out;
    if (edges.empty())
        return out;
    size_t run = 0;
    double runLength = edges[0].length();
    for (size_t k = 1; k < edges.size(); ++k) {
        const double len = edges[k].length();
        // With tol 5, lines of 2, 2 and 3 become one of the first two (4) and a separate third,
        // since 7 exceeds 5. A single edge longer than tol still becomes its chord.
        if (edges[k].kindIndex() == edges[run].kindIndex() && runLength + len <= tol) {
            runLength += len;
            continue;
        }
        out.append(KEdge::makeLine(edges[run].startPoint(), edges[k].startPoint()));
        run = k;
        runLength = len;
    }
    out.append(KEdge::makeLine(edges[run].startPoint(), edges.back().endPoint()));
    return out;
}

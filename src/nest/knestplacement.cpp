/*
 * Picks positions for a part from a region's vertices, either one best vertex or a row of
 * positions spaced by a pitch, and separately finds stretches of a contour that repeat.
 * Single-vertex pickers scan the finite vertices with a direction rule, alone or as tie-break for
 * a growth measure. Rows pass from rings to contours, seeds and stepped positions, then through a
 * length and height filter and a score. The pattern search tries pieces of the contour's low band
 * and keeps the one that repeats most often in succession. No state survives a call; y points up,
 * so QRectF::top() is the lowest edge.
 */
#include "knestplacement.h"

#include "knestgeometry.h"

#include <QMap>
#include <QString>

#include <algorithm>
#include <cmath>

namespace KNest {

namespace {

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Scan of the candidates keeping the best so far by key, with the direction
// breaking keys closer than 0.01.
// The region's vertices in order, without those that are not finite.
QList<QPointF> finiteVertices(const NfpEntry& region)
{
    // A NaN must not become the first best: comparisons with it are false, so no later candidate
    // could replace it.
    QList<QPointF> out;
    for (const QPointF& p : region.vertices())
        if (finitePoint(p))
            out.append(p);
    return out;
}

template <typename Key>
QPointF growthScan(const NfpEntry& region, int direction, Key key)
{
    const QList<QPointF> candidates = finiteVertices(region);
    if (candidates.isEmpty())
        return QPointF();
    const auto less = directionLess(direction, region.tolerance);
    QPointF best = candidates.first();
    double bestKey = key(best);
    for (int i = 1; i < candidates.size(); ++i) {
        const QPointF& c = candidates[i];
        const double k = key(c);
        bool better;
        if (std::fabs(k - bestKey) < 0.01)
            better = less(c, best);
        else
            better = k < bestKey;
        if (better) {
            best = c;
            bestKey = k;
        }
    }
    return best;
}

// Polygons are tested one at a time, so a point where two of them overlap still counts as inside;
// the odd-even rule applies within a single polygon.
bool insideAny(const QList<QPolygonF>& polygons, const QPointF& p)
{
    for (const QPolygonF& poly : polygons)
        if (poly.containsPoint(p, Qt::OddEvenFill))
            return true;
    return false;
}

} // namespace

// Directions 0 to 3 compare y first, 4 to 7 compare x first. For example, 3 prefers large y then
// large x, and 6 prefers large x then small y. Primary values closer than tol count as equal,
// which is not transitive, so use this for linear scans and not as a sort order.
bool directionBefore(int direction, const QPointF& a, const QPointF& b, double tol)
{
    if (direction < 0 || direction > 7)
        direction = MinYMinX;
    const bool yFirst = direction < 4;
    const double pa = yFirst ? a.y() : a.x();
    const double pb = yFirst ? b.y() : b.x();
    const double sa = yFirst ? a.x() : a.y();
    const double sb = yFirst ? b.x() : b.y();
    // Primary sense: min for 0, 1, 4, 5; secondary sense: min for the even ones.
    const bool primaryMin = direction == 0 || direction == 1 || direction == 4 || direction == 5;
    const bool secondaryMin = direction % 2 == 0;
    if (!(std::fabs(pa - pb) < tol))
        return primaryMin ? pa < pb : pa > pb;
    return secondaryMin ? sa < sb : sa > sb;
}

// An unknown direction counts as y-first here, matching the fallback in directionBefore. The
// region's tolerance applies to y-first directions, while x-first ones use 1e-8. The values are
// captured by copy, so the function may outlive the region.
std::function<bool(const QPointF&, const QPointF&)> directionLess(int direction, double regionTolerance)
{
    const bool yFirst = !(direction >= 4 && direction <= 7);
    const double tol = yFirst ? regionTolerance : 1e-8;
    return [direction, tol](const QPointF& a, const QPointF& b) { return directionBefore(direction, a, b, tol); };
}

// Unlike directionLess, this passes the region's tolerance for x-first directions too. Among equal
// candidates the earliest vertex stays.
QPointF extremeVertex(const NfpEntry& region, int direction)
{
    const QList<QPointF> candidates = finiteVertices(region);
    if (candidates.isEmpty())
        return QPointF();
    QPointF best = candidates.first();
    for (int i = 1; i < candidates.size(); ++i)
        if (directionBefore(direction, candidates[i], best, region.tolerance))
            best = candidates[i];
    return best;
}

// Moves the part's box so that its reference point lands on the candidate, and measures the joint
// bounding area. With 100 x 50 already placed, a 20 x 10 box put on top gives 100 x 60 and one put
// beside gives 120 x 50; both are 6000, so the direction decides.
QPointF rectGrowthVertex(const NfpEntry& region, const QRectF& accumulated, const KCutPath& part, int direction)
{
    const QRectF box = part.boundingRect();
    const QPointF ref = referencePoint(part);
    return growthScan(region, direction, [&](const QPointF& p) {
        const QRectF r = accumulated.united(box.translated(p - ref));
        return r.width() * r.height();
    });
}

QPointF hullGrowthVertex(const NfpEntry& region, const QPolygonF& accumulated, const KCutPath& part, int direction)
{
    // The hull can stand in for the part because the hull of the union is the same, and it is
    // computed once for all candidates. The reference point still comes from the part itself,
    // since the hull may start at another vertex.
    const KCutPath hull = part.convexHull();
    const QPointF ref = referencePoint(part);
    return growthScan(region, direction, [&](const QPointF& p) {
        const QPointF d = p - ref;
        QPolygonF points = hull.translated(d.x(), d.y()).toPolygon(0.05);
        points += accumulated;
        return std::fabs(polygonArea(convexHullOfPoints(points)));
    });
}

// ---- pitch rows -----------------------------------------------------------------

QList<KCutPath> regionContours(const NfpEntry& region)
{
    QList<KCutPath> out;
    for (const QPolygonF& ring : region.rings)
        if (!ring.isEmpty())
            out.append(polygonContour(ring));
    return out;
}

// Returns start points for rows: contour vertices that no other vertex reaches by one pitch to the
// right, plus points on the left edge of the box at the same heights. An unusable pitch gives no
// seeds, which also protects the division in pitchRows.
QList<QPointF> rowSeedPoints(const QList<KCutPath>& contours, double pitch)
{
    QList<QPointF> result;
    if (!std::isfinite(pitch) || pitch <= 0.0)
        return result;
    QList<QPolygonF> polygons;
    // Vertices are grouped by exact y, so heights differing in the last digits form separate rows.
    QMap<double, QList<QPointF>> byY;
    for (const KCutPath& c : contours) {
        const QPolygonF poly = c.toPolygon(0.05);
        polygons.append(poly);
        for (const QPointF& p : poly)
            if (finitePoint(p))
                byY[p.y()].append(p);
    }
    for (auto it = byY.begin(); it != byY.end(); ++it) {
        QList<QPointF>& row = it.value();
        std::stable_sort(row.begin(), row.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        // A vertex one pitch to the right of another would be reached by stepping from that one.
        // With pitch 10 and x values 0, 10, 20 and 25, 10 and 20 are marked, leaving 0 and 25.
        // Removal waits until the scan ends, because 10 is still needed to mark 20.
        QList<QPointF> marked;
        for (int i = 0; i < row.size(); ++i) {
            const double want = row[i].x() + pitch;
            for (int j = i + 1; j < row.size(); ++j) {
                if (std::fabs(row[j].x() - want) < 0.001) {
                    marked.append(row[j]);
                    break;
                }
            }
        }
        for (const QPointF& m : marked)
            row.removeOne(m);
        result += row;
    }

    QRectF box;
    for (const KCutPath& c : contours)
        box = box.united(c.boundingRect());
    const double left = box.left();
    QMap<QString, QPointF> seeds;
    const int count = result.size();
    for (int i = 0; i < count; ++i) {
        const QPointF s(left, result[i].y());
        if (s == result[i])
            continue;
        // Keys with three decimals merge nearly equal left-edge seeds. The map sorts them as text,
        // so they are appended in text order, not by height.
        const QString key = QString::asprintf("%.3lf,%.3lf", s.x(), s.y());
        if (seeds.contains(key))
            continue;
        // A left-edge seed must lie inside all the contours, whereas the stepping in pitchRows
        // accepts a position inside any one of them.
        bool inside = true;
        for (const QPolygonF& poly : polygons) {
            if (!poly.containsPoint(s, Qt::OddEvenFill)) {
                inside = false;
                break;
            }
        }
        if (inside)
            seeds.insert(key, s);
    }
    for (auto it = seeds.constBegin(); it != seeds.constEnd(); ++it)
        result.append(it.value());
    return result;
}

QList<QList<QPointF>> pitchRows(const QList<KCutPath>& contours, double pitch)
{
    QList<QList<QPointF>> rows;
    const QList<QPointF> seeds = rowSeedPoints(contours, pitch);
    if (seeds.isEmpty())
        return rows;
    // The contours are grown by 0.001 so that positions lying on the boundary still pass the
    // inside test despite rounding.
    QList<QPolygonF> grown;
    for (const KCutPath& c : contours)
        for (const KCutPath& g : offsetContourPaths(c, 0.001, 0.001, false))
            grown.append(g.toPolygon(0.05));
    // A row never holds more positions than fit across the region.
    QRectF box;
    for (const QPolygonF& g : grown)
        box = box.united(g.boundingRect());
    // Width 100 and pitch 30 give 5.33, so at most 5 positions. The cap of 4.0e6 keeps the
    // conversion to int in range for a tiny pitch, and the limit also ends the loops if adding the
    // pitch no longer changes x.
    const int limit = int(std::min(4.0e6, box.width() / pitch + 2.0));
    for (const QPointF& s : seeds) {
        QList<QPointF> row{s};
        QPointF p(s.x() + pitch, s.y());
        while (row.size() < limit && insideAny(grown, p)) {
            row.append(p);
            p.setX(p.x() + pitch);
        }
        // Steps to the left are prepended, so a row stays in increasing x and its first position
        // is the leftmost. Both directions share the one limit.
        p = QPointF(s.x() - pitch, s.y());
        while (row.size() < limit && insideAny(grown, p)) {
            row.prepend(p);
            p.setX(p.x() - pitch);
        }
        rows.append(row);
    }
    return rows;
}

// Keeps the lowest row of each length, then drops a row if another is at least as long and no
// higher. Given length 2 at y 0, length 3 at y 5 and length 4 at y 5, the row of 3 is dropped. The
// result runs from longest to shortest, with height falling along it.
QList<QList<QPointF>> selectStaircaseRows(const QList<QList<QPointF>>& rows)
{
    QMap<int, QList<QPointF>> byLength;
    for (const QList<QPointF>& row : rows) {
        if (row.isEmpty())
            continue;
        auto it = byLength.find(row.size());
        if (it == byLength.end()) {
            byLength.insert(row.size(), row);
            continue;
        }
        const QPointF a = row.first(), b = it.value().first();
        const bool lower = std::fabs(a.y() - b.y()) < 1e-8 ? a.x() < b.x() : a.y() < b.y();
        if (lower)
            it.value() = row;
    }
    // Increasing length, then by falling height of the first position.
    QList<QList<QPointF>> order = byLength.values();
    std::stable_sort(order.begin(), order.end(),
                     [](const QList<QPointF>& a, const QList<QPointF>& b) { return a.first().y() > b.first().y(); });
    QList<QList<QPointF>> kept;
    for (int i = 0; i < order.size(); ++i) {
        bool outdone = false;
        for (int j = i + 1; j < order.size() && !outdone; ++j)
            outdone = order[j].first().y() <= order[i].first().y() && order[j].size() >= order[i].size();
        if (!outdone)
            kept.append(order[i]);
    }
    // Lengths are distinct by now, so an unstable sort still gives one definite order.
    std::sort(kept.begin(), kept.end(), [](const QList<QPointF>& a, const QList<QPointF>& b) { return a.size() > b.size(); });
    return kept;
}

QList<QList<QPointF>> pitchRowCandidates(const NfpEntry& region, double pitch)
{
    return selectStaircaseRows(pitchRows(regionContours(region), pitch));
}

// The score equals n * w * (h - rise), with rise measured from the lowest kept row. For a 10 x 20
// rect, 4 positions raised by 5 score 600, as do 3 positions at rise 0; the strict comparison then
// keeps the longer row, which comes first.
QList<QPointF> bestRowByCoverage(const QList<QList<QPointF>>& rows, const QRectF& rect)
{
    const QList<QList<QPointF>> kept = selectStaircaseRows(rows);
    if (kept.isEmpty())
        return {};
    double minY = kept.first().first().y();
    for (const auto& r : kept)
        minY = std::min(minY, r.first().y());
    const double w = rect.width(), h = rect.height();
    auto score = [&](const QList<QPointF>& r) {
        const double n = r.size();
        return n * w * h - (r.first().y() - minY) * w * n;
    };
    int best = 0;
    for (int i = 1; i < kept.size(); ++i)
        if (score(kept[i]) > score(kept[best]))
            best = i;
    return kept[best];
}

QList<QPointF> bestPitchRow(const NfpEntry& region, const QRectF& rect, double pitch)
{
    return bestRowByCoverage(pitchRows(regionContours(region), pitch), rect);
}

// ---- repeated edge pattern ----------------------------------------------------

KCutPath restartAtNearestVertex(const KCutPath& contour, const QPointF& point)
{
    const QPolygonF poly = contour.toPolygon(0.05);
    if (poly.isEmpty() || !(poly.first() == poly.last()))
        return KCutPath();
    int c = 0;
    double best = -1.0;
    for (int i = 0; i < poly.size(); ++i) {
        const QPointF d = poly[i] - point;
        const double q = d.x() * d.x() + d.y() * d.y();
        if (best < 0.0 || q < best) {
            best = q;
            c = i;
        }
    }
    QPolygonF v;
    if (c > 0) {
        for (int i = c; i < poly.size(); ++i)
            v.append(poly[i]);
        for (int i = 0; i < c; ++i)
            v.append(poly[i]);
        // Repeating the start vertex keeps the ring closed.
        v.append(poly[c]);
    } else {
        v = poly;
    }
    return polygonContour(v);
}

// Collects edges with both ends less than two rect heights above the lowest point, until their
// widths add up to more than two rect widths. The edge that passes that sum is included. Edges
// outside the band are skipped without ending the walk, so neighbours in the result need not be
// neighbours in the contour.
KCutPath bottomBandEdges(const KCutPath& contour, const QRectF& rect)
{
    KCutPath out;
    if (contour.isEmpty())
        return out;
    const double top = contour.boundingRect().top() + 2.0 * rect.height();
    double sum = 0.0;
    for (const KEdge& e : contour) {
        if (!(e.startPoint().y() < top && e.endPoint().y() < top))
            continue;
        out.append(e);
        sum += e.boundingRect().width();
        if (sum > 2.0 * rect.width())
            break;
    }
    return out;
}

// From each start edge, yields the longest piece within the rect width and the same piece with one
// more edge. For width 100 and three edges 40 wide, start 0 gives two and three edges; starts 1
// and 2 never exceed 100 and give nothing. A first edge that is too wide yields an empty piece,
// which consecutiveMatches rejects.
QList<KCutPath> bandPieces(const KCutPath& contour, const QRectF& rect)
{
    QList<KCutPath> out;
    const std::vector<KEdge> band = bottomBandEdges(contour, rect).toEdgeVector();
    for (size_t e = 0; e < band.size(); ++e) {
        KCutPath piece;
        double sum = 0.0;
        for (size_t k = e; k < band.size(); ++k) {
            sum += band[k].boundingRect().width();
            if (sum > rect.width()) {
                KCutPath longer = piece;
                longer.append(band[k]);
                out.append(piece);
                out.append(longer);
                break;
            }
            piece.append(band[k]);
        }
    }
    return out;
}

namespace {
// Compares direction and length, not position. Narrowing to float hides most rounding noise
// between copies of an edge at different places.
bool chordsMatch(const KEdge& a, const KEdge& b)
{
    const QPointF ca = a.startPoint() - a.endPoint();
    const QPointF cb = b.startPoint() - b.endPoint();
    return float(ca.x()) == float(cb.x()) && float(ca.y()) == float(cb.y());
}
} // namespace

QList<int> consecutiveMatches(const KCutPath& contour, const KCutPath& piece)
{
    // An empty piece must stop here: with k = 0 the start would never advance and the loop below
    // would not end.
    if (piece.isEmpty() || contour.isEmpty())
        return {};
    const std::vector<KEdge> edges = contour.toEdgeVector();
    const std::vector<KEdge> pe = piece.toEdgeVector();
    const int n = int(edges.size()), k = int(pe.size());
    QList<QList<int>> lists;
    for (int i = 0; i < n; ++i) {
        QList<int> list;
        int start = i;
        while (true) {
            // With 10 edges and a piece of 3, starts 0, 3 and 6 can match; with 9 edges, start 6
            // is refused because no edge follows it.
            bool ok = start + k < n; // at least one edge after the last compared one
            for (int j = 0; ok && j < k; ++j)
                ok = chordsMatch(pe[j], edges[start + j]);
            if (!ok)
                break;
            list.append(start);
            start += k;
        }
        lists.append(list);
    }
    // The stable sort lets the earliest start win among equally long chains.
    std::stable_sort(lists.begin(), lists.end(), [](const QList<int>& a, const QList<int>& b) { return a.size() > b.size(); });
    return lists.first();
}

// Returns the repeats as separate runs in contour order, or nothing unless the pattern occurs at
// least twice in direct succession.
QList<KCutPath> repeatedEdgePatternRuns(const KCutPath& contour, const QRectF& rect)
{
    QList<KCutPath> out;
    if (contour.isEmpty())
        return out;
    const QRectF box = contour.boundingRect();
    // (smallest x, largest y) with y up: the top-left corner.
    const KCutPath a = restartAtNearestVertex(contour, QPointF(box.left(), box.bottom()));
    if (a.isEmpty())
        return out;
    QList<int> best;
    int bestEdges = 0;
    for (const KCutPath& piece : bandPieces(a, rect)) {
        const QList<int> m = consecutiveMatches(a, piece);
        // More repeats win, then the earlier start. On a full tie the piece tried first stays, so
        // bestEdges must change together with best.
        const bool better = m.size() > best.size() || (!m.isEmpty() && m.size() == best.size() && m.first() < best.first());
        if (better) {
            best = m;
            bestEdges = piece.size();
        }
    }
    if (best.size() <= 1)
        return out;
    // The starts index the restarted contour, so the runs are cut from it and not from the
    // caller's contour.
    const std::vector<KEdge> edges = a.toEdgeVector();
    for (int b : best) {
        KCutPath run;
        for (int i = b; i < b + bestEdges && i < int(edges.size()); ++i)
            run.append(edges[size_t(i)]);
        out.append(run);
    }
    return out;
}

KCutPath repeatedEdgePattern(const KCutPath& contour, const QRectF& rect)
{
    const QList<KCutPath> runs = repeatedEdgePatternRuns(contour, rect);
    return runs.isEmpty() ? KCutPath() : runs.first();
}

} // namespace KNest

/*
 * Cuts entity lists apart and returns new lists. Both the crossing search and the grouping by
 * angle first run their input through the polyline split, so they meet single segments and no null
 * handles. The crossing search keeps unsettled segments in a spatial index, takes one out at a
 * time and either settles it into the result or puts the pieces of a cut back, until the index is
 * empty. Grouping reduces a piece to its chord and files it under its direction.
 */
#include "kentitysplit.h"

#include "kentityboxindex_p.h"
#include "kentityline.h"
#include "kentitypolyline.h"

#include "geometry/klinehelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineF>
#include <QSet>

#include <cmath>

namespace {

using namespace KEntityBoxIndex;

// A piece cut from a line keeps where the line was drawn and whether it is cut.
void carryLayerAndCut(const KEntity &source, const KEntityHandle &piece)
{
    piece->setLayer(source.layer(), true);
    piece->setCutEnabled(source.isCutEnabled());
}

bool finiteParams(const QList<double> &values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

KEntityList splitPolylineEntitys(const KEntityList &entities)
{
    KEntityList pieces;
    pieces.reserve(entities.size());
    for (const KEntityHandle &entity : entities) {
        if (entity.isNull())
            continue;
        // The type check makes the static cast valid. Null handles are dropped above, which lets
        // the callers below dereference pieces without a test.
        if (entity->type() == POLYLINE)
            pieces.append(static_cast<const KEntityPolyline &>(*entity).explode());
        else
            pieces.append(entity);
    }
    return pieces;
}

KEntityList splitIntersectEntitys(const KEntityList &entities, double tolerance)
{
    namespace bg = boost::geometry;
    namespace bgi = boost::geometry::index;
    // The search runs on plain segments; an entity is only built for a line
    // once it is settled. A segment that is still an input line keeps its handle.
    struct Segment
    {
        // Start x, start y, end x, end y.
        QList<double> params;
        // Not owned: pieces holds the handle until the function returns, so the pointer outlives
        // the search.
        const KEntity *source;
        // Null for a segment made by a cut, which tells settle to build a new line.
        KEntityHandle original;
    };
    using SegmentValue = std::pair<Box, int>;
    using SegmentTree = bgi::rtree<SegmentValue, bgi::linear<16>>;
    auto segmentBox = [](const QList<double> &p) {
        return makeBox(std::min(p[0], p[2]), std::min(p[1], p[3]), std::max(p[0], p[2]), std::max(p[1], p[3]));
    };

    const KEntityList pieces = splitPolylineEntitys(entities);
    KEntityList result;
    result.reserve(pieces.size());
    std::vector<Segment> segments;
    SegmentTree index;
    QSet<const KEntity *> indexed;
    for (const KEntityHandle &piece : pieces) {
        // Compares entities by address, so two separate lines with equal coordinates both stay in.
        if (piece->type() == LINE && indexed.contains(piece.data()))
            continue; // the same line passed twice is cut once
        const QList<double> p = piece->params();
        if (piece->type() == LINE && finiteParams(p) && !piece->hasRefusedGeometry()) {
            indexed.insert(piece.data());
            segments.push_back(Segment{p, piece.data(), piece});
            // The index stores positions in segments. That vector only grows, so a stored position
            // keeps naming the same segment.
            index.insert(SegmentValue(segmentBox(p), int(segments.size() - 1)));
        } else {
            result.append(piece);
        }
    }
    auto settle = [&](int id) {
        const Segment &segment = segments[size_t(id)];
        if (!segment.original.isNull()) {
            result.append(segment.original);
            return;
        }
        const QList<double> &p = segment.params;
        const KEntityHandle line = makeEntity<KEntityLine>(p[0], p[1], p[2], p[3]);
        carryLayerAndCut(*segment.source, line);
        result.append(line);
    };

    // n lines cross at most n (n - 1) / 2 times; the bound only ends a search
    // that rounding would otherwise keep going.
    const qint64 lineCount = qint64(index.size());
    // Three lines give 3 * 2 / 2 + 3 = 6 splits at most; past that, the remaining segments are
    // settled as they are.
    const qint64 splitLimit = lineCount * (lineCount - 1) / 2 + lineCount;
    qint64 splits = 0;
    std::vector<SegmentValue> found;
    while (!index.empty()) {
        const SegmentValue current = *index.begin();
        found.clear();
        // Runs before the removal, so the segment finds itself too, and fewer than two hits means
        // no neighbour.
        index.query(bgi::intersects(current.first), std::back_inserter(found));
        index.remove(current);
        if (found.size() < 2 || splits >= splitLimit) {
            settle(current.second);
            continue;
        }
        // A copy, since the push_back below may move the segments and leave a reference dangling.
        const QList<double> a = segments[size_t(current.second)].params;
        bool wasSplit = false;
        for (const SegmentValue &candidate : found) {
            if (candidate.second == current.second)
                continue;
            // Two segments sharing an end point meet there and nowhere else
            // (or run on one line): neither is cut.
            const QList<double> &b = segments[size_t(candidate.second)].params;
            if ((b[0] == a[0] && b[1] == a[1]) || (b[0] == a[2] && b[1] == a[3]) || (b[2] == a[0] && b[3] == a[1])
                || (b[2] == a[2] && b[3] == a[3]))
                continue;
            QList<double> pieceValues = a;
            if (!splitLinesAtIntersection(pieceValues, segments[size_t(candidate.second)].params, tolerance))
                continue;
            // The candidate leaves the index even if it was not cut itself, because its
            // coordinates come back among the pieces.
            index.remove(candidate);
            // The first pieces are the current line's (one when it was not
            // cut, two when it was), the rest the candidate's.
            const bool currentCut = !(pieceValues.size() >= 4 && pieceValues.mid(0, 4) == a);
            const int currentPieces = currentCut ? 2 : 1;
            const KEntity *currentSource = segments[size_t(current.second)].source;
            const KEntity *candidateSource = segments[size_t(candidate.second)].source;
            for (int i = 0; i + 3 < pieceValues.size(); i += 4) {
                const QList<double> p = pieceValues.mid(i, 4);
                segments.push_back(Segment{p, i / 4 < currentPieces ? currentSource : candidateSource, {}});
                index.insert(SegmentValue(segmentBox(p), int(segments.size() - 1)));
            }
            ++splits;
            wasSplit = true;
            // The current segment now exists only as its pieces, so the other hits no longer
            // apply; the pieces query the index when their turn comes.
            break;
        }
        if (!wasSplit)
            settle(current.second);
    }
    qInfo().noquote() << QCoreApplication::translate("KEntitySplit", "折断交叉图形 ") + QString::number(splits);
    index.clear();
    return result;
}

QMap<int, KEntityList> groupLinesByAngle(const KEntityList &entities)
{
    QMap<int, KEntityList> groups;
    for (const KEntityHandle &piece : splitPolylineEntitys(entities)) {
        const double width = piece->maxX - piece->minX;
        const double height = piece->maxY - piece->minY;
        if (width < 1e-4 && height < 1e-4)
            continue;
        // The extents test above lets a full circle through, but its start and end coincide, so
        // the length test below drops it.
        QLineF line(piece->startPoint(), piece->endPoint());
        if (!std::isfinite(line.x1()) || !std::isfinite(line.y1()) || !std::isfinite(line.x2())
            || !std::isfinite(line.y2()) || line.length() < 1e-4)
            continue;
        // Opposite directions have to share a key: a line at 225 degrees is turned around and
        // filed at 45.
        if (line.angle() >= 180.0)
            line = QLineF(line.p2(), line.p1());
        const int key = angleKeyRange(line.angle()).first;
        // Takes only the coordinates; the piece's layer and cut flag are not carried over.
        const KEntityHandle made = makeEntity<KEntityLine>(line.x1(), line.y1(), line.x2(), line.y2());
        groups[key].append(made->clone());
    }
    return groups;
}

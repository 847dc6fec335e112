/*
 * Keeps one sheet with its placements and searches for positions for further parts. The
 * constructor offsets the contour and obstacles by the spacing, and the result is the area
 * searches work in. A part's free region is its inner NFP on the sheet less the outer NFPs of the
 * parts already laid; a corner rule picks one position, and the row search extends it to many.
 * Placement records form a chain: hull, bounds and usage continue from the record before, so
 * records are made in order and removed from the end. Searches return records, and the append and
 * place methods keep them.
 */
#include "knestsheet.h"

#include "knestgeometry.h"
#include "knestnfpcache.h"
#include "knestplacement.h"

#include "entity/kentitycomposite.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLineF>
#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KNest {

namespace {

// Layer counter of numbered placements, shared by the whole process.
int placementLayerCounter = 1;

// The sheet's usable area at its absolute position: two sheets under one
// name with different areas must not share inner NFPs.
quint64 sheetFingerprint(const KNestOutline& o)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    auto add = [&](const KCutPath& c) {
        for (const KEdge& e : c) {
            const QPointF p = e.startPoint();
            // Rounds to millionths of a unit, so (1, 2) is hashed as 1000000 and 2000000 and noise
            // below that does not change the key.
            const qint64 v[2] = {qRound64(p.x() * 1e6), qRound64(p.y() * 1e6)};
            h.addData(reinterpret_cast<const char*>(v), sizeof v);
        }
        // Marks the end of a contour; without it, the same points divided differently between
        // outline and holes would hash alike.
        const char sep = '|';
        h.addData(&sep, 1);
    };
    add(o.outer);
    for (const KCutPath& c : o.holes)
        add(c);
    const QByteArray d = h.result();
    quint64 f = 0;
    memcpy(&f, d.constData(), sizeof f);
    return f;
}

Clip::Paths64 entryPaths(const NfpEntry& e)
{
    Clip::Paths64 out;
    for (const QPolygonF& poly : e.polygons()) {
        if (poly.size() < 3)
            continue;
        // The size is tested again on the converted path, since that is the one Clipper receives.
        Clip::Path64 p = toClipperPath(poly, false, clipperScale);
        if (p.size() >= 3)
            out.push_back(p);
    }
    return out;
}

// Projects p on the segment and clamps the foot to its ends. For p = (3, 4), a = (0, 0) and b =
// (2, 0) the factor 1.5 becomes 1 and the distance is measured to b, about 4.12. A segment of no
// length, as a repeated closing point makes, gives the distance to a.
double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = 0.0;
    if (len2 > 0.0)
        t = std::max(0.0, std::min(1.0, ((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2));
    const QPointF q = a + t * ab - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

QPolygonF hullPoints(const KNestItem& item)
{
    return hullOutline(item->outline()).outer.toPolygon(0.05);
}

// Region points are positions of the reference point, so the item is shifted by the difference and
// not by p itself.
KNestItem movedTo(const KNestItem& item, const QPointF& p)
{
    return item->translated(p - item->referencePoint());
}

} // namespace

// ---- region arithmetic ------------------------------------------------------------


NfpEntry feasibleRegion(const NfpEntry& inner, const QList<NfpEntry>& outers)
{
    // Unites the outer NFPs and takes them out of the inner one. An inner region without a usable
    // polygon, or a failed clipping step, gives an empty entry, which callers read as no position.
    NfpEntry out;
    const Clip::Paths64 subject = entryPaths(inner);
    if (subject.empty())
        return out;
    Clip::Paths64 clips;
    for (const NfpEntry& o : outers) {
        const Clip::Paths64 p = entryPaths(o);
        clips.insert(clips.end(), p.begin(), p.end());
    }
    Clip::Paths64 result;
    if (clips.empty()) {
        result = subject;
    } else {
        Clip::Clipper64 u;
        u.AddSubject(clips);
        Clip::Paths64 unionPaths;
        if (!u.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, unionPaths))
            return out;
        // The outer NFPs are closed: they hold the touching positions too.
        // Taken as they are, a gap exactly one part wide (the last row of an
        // exact fit, a part between two neighbours) leaves a strip of no
        // width that the clipping drops, and a part that fits exactly is
        // never placed. Pulled back by the edge tolerance, they leave such a
        // gap as a sliver whose positions touch their neighbours.
        Clip::ClipperOffset shrink;
        for (const Clip::Path64& p : unionPaths)
            shrink.AddPath(p, Clip::JoinType::Miter);
        Clip::Paths64 pulled;
        // For a sheet 20 high and parts 10 high, positions run from y = 0 to 10 and the first
        // part's NFP blocks up to 10, so nothing of any height would remain. Pulled back by the
        // tolerance t, it leaves 10 - t to 10. If the offset fails, the union is used unshrunk.
        if (shrink.Execute(-regionEdgeTolerance * clipperScale, pulled))
            unionPaths = pulled;
        Clip::Clipper64 d;
        d.AddSubject(subject);
        d.AddClip(unionPaths);
        if (!d.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, result))
            return out;
    }
    // Outer rings and the rings of holes go into one list without a mark; the point tests below
    // tell them apart by parity.
    for (const Clip::Path64& p : result)
        if (p.size() >= 3)
            out.rings.append(resultPolygon(p));
    out.tolerance = 0.1;
    return out;
}

// Tells whether p is allowed, the edge included. Each ring around p flips the result: with an
// outer ring from 0 to 100 and a hole from 40 to 60, a point in the hole's middle flips twice and
// is refused, while a point on the hole's edge is accepted.
bool regionAdmits(const NfpEntry& region, const QPointF& p)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    const QList<QPolygonF> polys = region.polygons();
    bool inside = false;
    for (const QPolygonF& poly : polys) {
        if (poly.containsPoint(p, Qt::OddEvenFill))
            inside = !inside;
        const int n = poly.size();
        for (int i = 0; i < n; ++i)
            if (pointSegmentDistance(p, poly[i], poly[(i + 1) % n]) <= regionEdgeTolerance)
                return true;
    }
    return inside;
}

// The counterpart of regionAdmits() for blocked areas: a point within the tolerance of an edge
// does not count as inside. Two parts that only touch therefore do not block each other.
bool regionInterior(const NfpEntry& entry, const QPointF& p)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    bool inside = false;
    for (const QPolygonF& poly : entry.polygons()) {
        if (poly.containsPoint(p, Qt::OddEvenFill))
            inside = !inside;
        const int n = poly.size();
        for (int i = 0; i < n; ++i)
            if (pointSegmentDistance(p, poly[i], poly[(i + 1) % n]) <= regionEdgeTolerance)
                return false;
    }
    return inside;
}

// ---- construction -------------------------------------------------------------------

KNestSheet::KNestSheet(const QString& name, const KEntityHandle& sheetEntity, const QList<KEntityHandle>& obstacles,
                       double spacing)
    : m_name(name), m_sheetEntity(sheetEntity), m_obstacles(obstacles)
{
    // Thrown as a QString, like the other constructor failures, so a constructed sheet has exactly
    // one outer contour.
    const QString vanished = QStringLiteral("间距导致板材消失");
    if (!sheetEntity || !std::isfinite(spacing))
        throw vanished;
    KCutPath c = sheetEntity->compensatedContour(0.01);
    if (c.isEmpty())
        throw vanished;
    c = simplifyContour(c, 0.01, 10);
    const QList<KEntityHandle> pieces = offsetContour(c, 0.01, spacing, true);
    QList<KCutPath> contours;
    for (const KEntityHandle& e : pieces)
        if (e && !e->cutPath().isEmpty())
            contours.append(e->cutPath());
    if (contours.isEmpty())
        throw vanished;
    // A sheet with a narrow neck can fall into two pieces once the spacing is taken off; a single
    // outline cannot describe that.
    if (contours.size() >= 2)
        throw QStringLiteral("间距导致板材分裂");
    m_outline.outer = contours.first();
    for (const KEntityHandle& o : obstacles) {
        if (!o)
            continue;
        KCutPath oc = o->compensatedContour(0.01);
        // An obstacle without a contour is passed over, whereas a sheet without one is an error.
        if (oc.isEmpty())
            continue;
        oc = simplifyContour(oc, 0.01, 10);
        for (const KEntityHandle& e : offsetContour(oc, 0.01, spacing, false))
            if (e && !e->cutPath().isEmpty())
                m_outline.holes.append(e->cutPath());
    }
    m_outline.normalizeOrientation();
    // Taken from the finished outline, because it is the divisor of the usage ratios. The key name
    // must follow the last change too, since it hashes that outline.
    m_area = m_outline.netArea();
    makeKeyName();
}

void KNestSheet::makeKeyName()
{
    m_keyName = KNestNfpCache::instance().keyName(QStringLiteral("s") + m_name, sheetFingerprint(m_outline));
}

QString KNestSheet::cacheKey() const
{
    // Without a made key the plain name serves, so a sheet named A1 is found under sA1.
    return m_keyName.isEmpty() ? QStringLiteral("s") + m_name : m_keyName;
}

// Copies the definition of the sheet but not its placements, candidate rows or remembered
// failures, so the copy starts empty. The outline is copied as it is and not offset a second time.
KNestItem KNestSheet::clone() const
{
    KNestSheet* s = new KNestSheet();
    s->m_name = m_name;
    s->m_keyName = m_keyName;
    s->m_outline = m_outline;
    s->m_angle = m_angle;
    s->m_area = m_area;
    s->m_sheetEntity = m_sheetEntity;
    s->m_obstacles = m_obstacles;
    return KNestItem(s);
}

KNestItem KNestSheet::rotated(const QPointF& centre, double degrees) const
{
    KNestItem c = clone();
    KNestSheet* s = static_cast<KNestSheet*>(c.data());
    s->m_outline = KNestOutline::rotated(m_outline, centre, degrees);
    s->m_angle = accumulatedAngle(m_angle, degrees);
    // The turned outline has another fingerprint. Under the old key the turned sheet would be
    // given the inner NFPs of the unturned one.
    s->makeKeyName();
    return c;
}

KNestItem KNestSheet::translated(const QPointF& offset) const
{
    KNestItem c = clone();
    KNestSheet* s = static_cast<KNestSheet*>(c.data());
    s->m_outline = KNestOutline::translated(m_outline, offset);
    // The fingerprint uses absolute positions, so even a plain shift needs a new key.
    s->makeKeyName();
    return c;
}

QList<KEntityHandle> KNestSheet::toEntities(int layer, bool showBorder, int borderLayer) const
{
    return sheetEntities(showBorder, borderLayer) + placedPartEntities(layer, showBorder, borderLayer);
}

// ---- bookkeeping --------------------------------------------------------------------

bool KNestSheet::appendPlacements(const QList<PlacementInfo>& list)
{
    // Takes the records as they are, while appendPlacement() refuses one not marked valid.
    // Remembered failures stay, because further parts only reduce the room.
    m_placements += list;
    return !list.isEmpty();
}

bool KNestSheet::appendPlacement(const PlacementInfo& p)
{
    if (p.valid)
        m_placements.append(p);
    return p.valid;
}

int KNestSheet::placedCount() const
{
    int n = 0;
    for (const PlacementInfo& p : m_placements)
        if (p.part)
            n += p.part->partCount();
    return n;
}

double KNestSheet::usageRatio() const
{
    // Each record carries the total up to itself, so the last one speaks for the whole sheet.
    return m_placements.isEmpty() ? 0.0 : m_placements.last().usageRatio;
}

// Removes up to n records from the end and returns them in placing order: of five records, n = 2
// gives the fourth and fifth. The space is free again, so the memory of parts that found no room
// must be cleared.
QList<PlacementInfo> KNestSheet::takeLastPlacements(int n)
{
    QList<PlacementInfo> out;
    if (n <= 0)
        return out;
    const int k = std::min(n, m_placements.size());
    out = m_placements.mid(m_placements.size() - k);
    m_placements.erase(m_placements.end() - k, m_placements.end());
    m_noRoom.clear();
    return out;
}

PlacementInfo KNestSheet::takeLastPlacement()
{
    if (m_placements.isEmpty())
        return PlacementInfo();
    m_noRoom.clear();
    return m_placements.takeLast();
}

QList<KEntityHandle> KNestSheet::sheetEntities(bool showBorder, int borderLayer) const
{
    QList<KEntityHandle> out;
    if (m_sheetEntity) {
        // Layers are set on clones, which leaves the sheet's own entities unchanged.
        KEntityHandle c = m_sheetEntity->clone();
        c->setLayer(0, true);
        out.append(c);
    }
    for (const KEntityHandle& o : m_obstacles) {
        if (!o)
            continue;
        KEntityHandle c = o->clone();
        c->setLayer(0, true);
        out.append(c);
    }
    if (showBorder)
        out += m_outline.toEntities(borderLayer);
    return out;
}

QList<KEntityHandle> KNestSheet::placedPartEntities(int layer, bool showBorder, int borderLayer) const
{
    QList<KEntityHandle> out;
    for (const PlacementInfo& p : m_placements) {
        int l = layer;
        if (layer == -1) {
            // Gives layers 1 to 16 in turn: a counter of 1 gives 2, 15 gives 16 and 16 gives 1.
            // The counter is not reset per sheet, so numbers continue from one call to the next.
            l = placementLayerCounter % 16 + 1;
            ++placementLayerCounter;
        }
        if (p.part)
            out += p.part->toEntities(l, showBorder, borderLayer);
    }
    return out;
}

QImage KNestSheet::previewImage(int width, int height, bool debug) const
{
    // Sizes outside 1 to 16384 give a null image, whereas a sheet without an entity or extent
    // gives a white one.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return QImage();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!m_sheetEntity)
        return img;
    const QRectF box = m_sheetEntity->boundingRect();
    const double m = std::max(box.width(), box.height());
    if (!(m > 0.0) || !std::isfinite(m))
        return img;
    const double s = width * 0.9 / m;
    const QPointF c = box.center();
    QPainter painter(&img);
    painter.setTransform(QTransform(s, 0, 0, -s, width / 2.0 - s * c.x(), height / 2.0 + s * c.y()));

    QList<KNestItem> parts;
    for (const PlacementInfo& p : m_placements) {
        if (!p.part)
            continue;
        // Groups are opened into their members so that each is drawn and coloured like a part
        // placed alone.
        if (p.part->type() == PartGroup) {
            if (const KNestPartGroup* g = dynamic_cast<const KNestPartGroup*>(p.part.data()))
                parts += g->members();
        } else {
            parts.append(p.part);
        }
    }
    int colour = 0;
    for (const KNestItem& item : parts) {
        const KNestPartBasic* b = dynamic_cast<const KNestPartBasic*>(item.data());
        if (!b || !b->partEntity())
            continue;
        const KEntityHandle e = b->partEntity();
        // A group entity is drawn piece by piece, each with its own colour. A closed contour is
        // filled and its inner contours drawn over it as holes, so they must come second. An open
        // contour has no inside and takes no colour.
        if (e->type() == GROUP) {
            for (const KEntityHandle& piece : flattenEntity(e, false, false))
                drawFilledContour(painter, s, piece->cutPath(), Qt::black, colour++ % 4);
        } else if (e->testState(KEntity::ClosedState)) {
            drawFilledContour(painter, s, e->cutPath(), Qt::black, colour++ % 4);
            for (const KEntityHandle& h : b->innerEntities())
                if (h)
                    drawHoleContour(painter, s, h->cutPath());
        } else {
            drawContourEdges(painter, s, e->cutPath(), Qt::black);
        }
        if (debug) {
            drawContourEdges(painter, s, b->outline().outer, Qt::red);
            for (const KCutPath& h : b->outline().holes)
                drawContourEdges(painter, s, h, Qt::red);
        }
    }
    drawContourEdges(painter, s, m_sheetEntity->cutPath(), Qt::black);
    for (const KEntityHandle& o : m_obstacles)
        if (o)
            drawContourEdges(painter, s, o->cutPath(), Qt::black);
    const QColor red = QColor(QString::fromLatin1(nestPreviewColors[4]));
    if (debug) {
        drawContourEdges(painter, s, m_outline.outer, Qt::red);
        for (const KCutPath& h : m_outline.holes)
            drawContourEdges(painter, s, h, Qt::red);
        if (!m_placements.isEmpty())
            for (const KCutPath& r : m_placements.last().region.ringCutPaths())
                drawContourEdges(painter, s, r, red);
        // The free region of the last search and the candidate positions of
        // the chosen row belong to the collision borders as well: a picture
        // without borders shows the sheet and its parts only.
        for (const KCutPath& r : m_lastAttempt.region.ringCutPaths())
            drawContourEdges(painter, s, r, red);
        if (selectedRow >= 0 && selectedRow < m_candidateRows.size()) {
            for (const QPointF& p : m_candidateRows[selectedRow]) {
                KCutPath circle;
                circle.append(KEdge::makeArc(p, 2.0, 0.0, 360.0));
                drawFilledContour(painter, s, circle, red, 4);
            }
        }
    }
    return img;
}

// ---- searches -----------------------------------------------------------------------

PlacementInfo KNestSheet::makeRecord(const KNestItem& m, const PlacementInfo* last) const
{
    // Builds the record of an item already at its position. The region is left for the caller to
    // set. With a sheet area of 1000 and parts of 100, the first record has a ratio of 0.1 and the
    // second 0.2.
    PlacementInfo p;
    p.valid = true;
    p.part = m;
    const QPolygonF points = hullPoints(m);
    const QRectF box = m->outline().outer.boundingRect();
    const double ratio = m_area > 0.0 ? m->area() / m_area : 0.0;
    if (!last) {
        p.hull = points;
        p.bounds = box;
        p.usageRatio = ratio;
    } else {
        QPolygonF all = last->hull;
        // The old hull plus the new points is enough for the hull of all parts, so earlier parts
        // need not be visited again.
        all += points;
        p.hull = convexHullOfPoints(all);
        p.bounds = last->bounds.united(box);
        p.usageRatio = ratio + last->usageRatio;
    }
    return p;
}

// Gives the positions where the item fits among the listed placements, which may differ from the
// sheet's own list. When the last part has the same cache key, its stored region only needs that
// part's own NFP removed; this holds because a stored region covers the records before it but not
// its own part. An empty result can mean no room, a null item or a stop, so the caller has to
// check the stop flag.
NfpEntry KNestSheet::freeRegionAmong(const KNestItem& item, const QList<PlacementInfo>& placed, const bool* stop) const
{
    NfpEntry empty;
    if (!item)
        return empty;
    KNestNfpCache& cache = KNestNfpCache::instance();
    if (placed.isEmpty())
        return cache.innerNfp(*this, *item);
    const PlacementInfo& last = placed.last();
    // The last placement's region already excludes everything before it; a
    // record without a region (a group-end member) says nothing about the
    // space left, so the region is then computed from all placements.
    if (last.part && last.part->cacheKey() == item->cacheKey() && last.region.hasPoints())
        return feasibleRegion(last.region, {cache.outerNfp(*last.part, *item)});
    const NfpEntry inner = cache.innerNfp(*this, *item);
    // No position on the empty sheet: none among the placements either.
    if (inner.isEmpty())
        return empty;
    QList<NfpEntry> outers;
    for (const PlacementInfo& q : placed) {
        if (stop && *stop)
            return empty;
        if (q.part)
            outers.append(cache.outerNfp(*q.part, *item));
    }
    return feasibleRegion(inner, outers);
}

NfpEntry KNestSheet::freeRegion(const KNestItem& item, const bool* stop) const
{
    return freeRegionAmong(item, m_placements, stop);
}

QPointF KNestSheet::cornerPick(const NfpEntry& region, const KNestItem& item) const
{
    // The growth rules need a predecessor, so the first part goes by the corner rule alone. Bounds
    // and hull of the last record span all parts so far, not just the last one.
    if (m_placements.isEmpty())
        return extremeVertex(region, cornerRule);
    const PlacementInfo& last = m_placements.last();
    switch (cornerReference) {
    case RectGrowth:
        return rectGrowthVertex(region, last.bounds, item->outline().outer, cornerRule);
    case HullGrowth:
        return hullGrowthVertex(region, last.hull, item->outline().outer, cornerRule);
    default:
        return extremeVertex(region, cornerRule);
    }
}

// Finds one position without placing the item. Each failure also resets the last attempt, so that
// a picture does not show the region of an earlier search.
PlacementInfo KNestSheet::findBestPlacement(const KNestItem& item, const bool* stop)
{
    if (!item || item->outline().outer.isEmpty()) {
        m_lastAttempt = PlacementInfo();
        return PlacementInfo();
    }
    const QString key = item->cacheKey();
    // A part that found no room finds none after more parts are added, so the search is skipped
    // until placements are taken back.
    if (m_noRoom.contains(key)) {
        m_lastAttempt = PlacementInfo();
        return PlacementInfo();
    }
    NfpEntry r = freeRegion(item, stop);
    if (r.isEmpty()) {
        // An empty region that a stop request cut short says nothing.
        if (!(stop && *stop))
            m_noRoom.insert(key);
        m_lastAttempt = PlacementInfo();
        return PlacementInfo();
    }
    r.tolerance = regionTolerance;
    const QPointF p = cornerPick(r, item);
    PlacementInfo rec = makeRecord(movedTo(item, p), m_placements.isEmpty() ? nullptr : &m_placements.last());
    // Stored without removing the new part's own NFP, which is what freeRegionAmong() expects when
    // the same part comes next.
    rec.region = r;
    m_lastAttempt = rec;
    return rec;
}

bool KNestSheet::placeOne(const KNestItem& item, const bool* stop)
{
    const PlacementInfo p = findBestPlacement(item, stop);
    if (p.valid)
        m_placements.append(p);
    return p.valid;
}

QList<QPointF> KNestSheet::selectRow(const KNestItem& item, const QList<QList<QPointF>>& rows) const
{
    if (rows.isEmpty())
        return {};
    // Rows of a single position are put aside as long as another row exists.
    QList<QList<QPointF>> kept;
    for (const auto& r : rows)
        if (r.size() != 1)
            kept.append(r);
    if (kept.isEmpty())
        kept = rows;
    switch (rowSelectMode) {
    case 0:
        return kept.first();
    case 1: {
        int best = 0;
        for (int i = 1; i < kept.size(); ++i)
            if (kept[i].size() > kept[best].size())
                best = i;
        return kept[best];
    }
    case 2: {
        const QRectF box = item ? item->outline().outer.boundingRect() : QRectF();
        const double a0 = box.width() * box.height();
        const double w = box.width();
        const double y0 = kept.first().isEmpty() ? 0.0 : kept.first().first().y();
        auto score = [&](const QList<QPointF>& r) {
            if (r.isEmpty())
                return -HUGE_VAL;
            // Weighs the number of copies against the rise over the first row. For a box 10 wide
            // and 5 high, four copies at the base score 4 x 50 = 200, and six copies 2 higher
            // score 6 x (50 - 20) = 180, so the lower row wins. Equal scores keep the earlier row.
            return r.size() * (a0 - w * (r.first().y() - y0));
        };
        int best = 0;
        for (int i = 1; i < kept.size(); ++i)
            if (score(kept[i]) > score(kept[best]))
                best = i;
        return kept[best];
    }
    case 3:
        // The index refers to the unfiltered rows, the same list that is kept for the preview's
        // candidate marks.
        if (selectedRow >= 0 && selectedRow < rows.size())
            return rows[selectedRow];
        return rows.first();
    default:
        return rows.first();
    }
}

QList<PlacementInfo> KNestSheet::findPlacements(const KNestItem& item, const bool* stop)
{
    return findPlacementsFrom(item, stop, nullptr);
}

// Extends the best single position to a row of copies and, for a group, tries to add single
// members at the row's ends. The sheet's placement list is the same afterwards as before. The
// optional best receives the single position even when a row is found.
QList<PlacementInfo> KNestSheet::findPlacementsFrom(const KNestItem& item, const bool* stop, PlacementInfo* best,
                                                   int rowLimit)
{
    QList<PlacementInfo> a;
    const PlacementInfo b = findBestPlacement(item, stop);
    if (best)
        *best = b;
    if (!b.valid)
        return a;
    NfpEntry r = b.region;
    const double pitch = item->selfPitch(QVector2D(1, 0));
    const QList<QList<QPointF>> rows = pitchRowCandidates(r, pitch);
    const QList<QPointF> row = selectRow(item, rows);
    m_candidateRows = rows;

    KNestNfpCache& cache = KNestNfpCache::instance();
    const NfpEntry start = r;
    QList<NfpEntry> taken;
    QList<QRectF> takenBoxes;
    const bool limited = rowLimit >= 0 && item->type() != PartGroup;
    for (const QPointF& p : row) {
        // Stops one record past the limit: with a limit of 3 it ends at four records, enough for
        // the caller to see that the row is longer.
        if (limited && a.size() > rowLimit)
            break;
        // A row position is only taken while the shrinking region still holds
        // it: copies two pitches apart can interlock. The region is the start
        // region less the inside of the NFP of every copy laid so far; a
        // position where copies only touch stays usable (the clipped region
        // would lose it when it is a line of no width).
        if (!regionAdmits(start, p))
            continue;
        bool blocked = false;
        // The bounding box is a cheap first test that spares most distant copies the walk along
        // the polygon's edges.
        for (int i = 0; i < taken.size() && !blocked; ++i)
            blocked = takenBoxes[i].contains(p) && regionInterior(taken[i], p);
        if (blocked)
            continue;
        const KNestItem m = movedTo(item, p);
        const PlacementInfo* last = !a.isEmpty() ? &a.last() : (!m_placements.isEmpty() ? &m_placements.last() : nullptr);
        PlacementInfo rec = makeRecord(m, last);
        // The region before this copy's own NFP is taken out; the reduced one below belongs to the
        // next copy.
        rec.region = r;
        const NfpEntry nfp = cache.outerNfp(*m, *item);
        taken.append(nfp);
        QRectF box;
        for (const QPolygonF& poly : nfp.polygons())
            box = box.united(poly.boundingRect());
        takenBoxes.append(box);
        r = feasibleRegion(r, {nfp});
        a.append(rec);
    }
    // No row position left: the one position the search proved still holds.
    if (a.isEmpty())
        a.append(b);

    if (item->type() != PartGroup || (a.isEmpty() && m_placements.isEmpty()))
        return a;
    const KNestPartGroup* group = dynamic_cast<const KNestPartGroup*>(item.data());
    if (!group)
        return a;

    const int k = a.size();
    // The row is put on the sheet for the time being, so that the member regions take it into
    // account. Code added from here on must not leave before the records are taken off again
    // below.
    m_placements += a;
    QList<QPointF> ends;
    if (!row.isEmpty()) {
        // The places one pitch beyond the row, where a whole group did not go but a member may. A
        // row at x = 0, 20 and 40 with pitch 20 gives 60 and -20; a row of one position gives only
        // the place after it.
        ends.append(row.last() + QPointF(pitch, 0));
        if (row.size() > 1)
            ends.append(row.first() - QPointF(pitch, 0));
    }
    const QPointF rx = item->referencePoint();
    // Members of one shape at one turn (one cache key) have one free region.
    QHash<QString, NfpEntry> memberRegions;
    for (const KNestItem& m : group->members()) {
        const QString key = m->cacheKey();
        auto known = memberRegions.constFind(key);
        if (known == memberRegions.constEnd())
            known = memberRegions.insert(key, freeRegionAmong(m, m_placements, stop));
        const NfpEntry& rm = known.value();
        if (rm.isEmpty())
            continue;
        for (const QPointF& e : ends) {
            // Shifts the member as if the whole group stood at the end position, so it keeps its
            // place within the group.
            const KNestItem mm = m->translated(e - rx);
            // Exactly on the region, not within a grown band of it: a member
            // placed outside its region overlaps what is there.
            if (!regionAdmits(rm, mm->referencePoint()))
                continue;
            // The running totals go on from the record made just before.
            PlacementInfo rec = makeRecord(mm->clone(), &a.last());
            // Left empty on purpose: the member's region does not know the members added in this
            // loop. Without a region, the next search works from all placements instead of taking
            // the shortcut.
            rec.region = NfpEntry();
            m_lastAttempt = rec;
            a.append(rec);
        }
    }
    // Takes off the k row records added above; the caller decides what stays on the sheet.
    takeLastPlacements(k);
    return a;
}

// Returns records for at most n single parts, counting a group by its members. With n = 5 and
// groups of two, two groups use four and the third is opened for one member.
QList<PlacementInfo> KNestSheet::findPlacementsLimited(const KNestItem& item, int n, const bool* stop)
{
    QList<PlacementInfo> out;
    if (n <= 0)
        return out;
    PlacementInfo best;
    // A row longer than n is not used (see below): its search stops there.
    QList<PlacementInfo> all = findPlacementsFrom(item, stop, &best, n);
    // Fewer single copies wanted than the row holds: the row's first
    // positions would leave them wherever the row happens to start (and the
    // row depends on how far the sheet reaches), so they go to the best
    // single position, one search at a time. A row of groups is still cut
    // down member by member below.
    if (item && item->type() != PartGroup && all.size() > n && best.valid) {
        all = {best};
        m_lastAttempt = best;
    }
    for (const PlacementInfo& p : all) {
        const int c = p.part ? p.part->partCount() : 0;
        // A record that fits the remaining number is taken whole; the first one that does not ends
        // the search, after its group has given what is still wanted.
        if (c <= n) {
            out.append(p);
            n -= c;
            continue;
        }
        if (n != 0 && p.part && p.part->type() == PartGroup) {
            if (const KNestPartGroup* g = dynamic_cast<const KNestPartGroup*>(p.part.data())) {
                for (const KNestItem& m : g->members()) {
                    if (n <= 0)
                        break;
                    const PlacementInfo* last =
                        !out.isEmpty() ? &out.last() : (!m_placements.isEmpty() ? &m_placements.last() : nullptr);
                    PlacementInfo rec = makeRecord(m, last);
                    // Computed from the sheet's placements plus the records gathered here, before
                    // the member itself is added, which keeps the region rule of the record chain.
                    rec.region = freeRegionAmong(m, m_placements + out, stop);
                    out.append(rec);
                    --n;
                }
            }
        }
        return out;
    }
    return out;
}

// Places the whole row found for the item, group-end members included, where placeOne() places a
// single copy. False means that nothing was added.
bool KNestSheet::placePart(const KNestItem& item, const bool* stop)
{
    const QList<PlacementInfo> a = findPlacements(item, stop);
    if (!a.isEmpty())
        m_placements += a;
    return !a.isEmpty();
}

} // namespace KNest

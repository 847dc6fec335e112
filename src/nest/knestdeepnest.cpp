/*
 * Places the parts of one candidate on sheets one after another, scores the outcome, and turns
 * such outcomes into result rows with entities and pictures. run() takes the sheets in order; for
 * each waiting part it finds the positions inside the sheet, subtracts the areas blocked by parts
 * already there, and picks one remaining vertex by placeSquazeType. A placement is a translation
 * of the already turned part, kept in two lists that run in step: entry i of positions belongs to
 * entry i of placedParts. Sheet numbers index the sheet list as it stood before run() took sheets
 * from it, so the result functions need that earlier list. No-fit polygons are cached under ids
 * and angles, and a stop or a failed polygon travels as a thrown QString.
 */
#include "knestdeepnest.h"

#include "knestgeometry.h"

#include "entity/kentitylist.h"

#include <QMap>

#include <algorithm>
#include <cmath>

using namespace KNest;

namespace DeepNest {

namespace {

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Largest coordinate a record may hold: beyond it the integer paths of the
// sampled sums would leave their range.
constexpr double maxRecordCoordinate = 1e9;

// Tells whether an outline can go into the sampled sums: at least three edges, finite, within 1e9
// on each side, and with real extent and area.
bool usableContour(const KCutPath& c)
{
    if (c.size() < 3)
        return false;
    const QRectF r = c.boundingRect();
    // Comparisons with NaN are false, so the range test below would let a NaN rectangle through;
    // it has to be turned away first.
    if (!finiteRect(r))
        return false;
    if (std::fabs(r.left()) > maxRecordCoordinate || std::fabs(r.right()) > maxRecordCoordinate
        || std::fabs(r.top()) > maxRecordCoordinate || std::fabs(r.bottom()) > maxRecordCoordinate)
        return false;
    return r.width() > 0 && r.height() > 0 && c.area() > 0;
}

// The integer path of a polygon (its vertices; the sampled polygons have no
// arcs); with an orientation asked for (1 counter-clockwise, -1 clockwise)
// it is turned to it.
Clip::Path64 polygonPath(const QPolygonF& polygon, int orientation = 0)
{
    Clip::Path64 p = toClipperPath(polygon, false, clipperScale);
    // A ring with fewer than three points or with zero area has no orientation and is returned as
    // it came.
    if (orientation != 0 && p.size() > 2) {
        const double a = Clip::Area(p);
        if ((orientation > 0 && a < 0) || (orientation < 0 && a > 0))
            std::reverse(p.begin(), p.end());
    }
    return p;
}

} // namespace

KNest::DeepNestOutlineParams outlineParams(const KNestParamBlock& block, bool isPart)
{
    KNest::DeepNestOutlineParams p;
    // Parts grow by half the part spacing, so two touching outlines leave the whole spacing
    // between the parts. The sheet shrinks by only what is left to reach its own spacing: with
    // partSpacing 4 and sheetSpacing 5 a part grows by 2 and the sheet shrinks by 3, which keeps
    // the part 5 from the edge. The sheet value turns negative when sheetSpacing is less than half
    // of partSpacing.
    p.spacing = isPart ? block.partSpacing / 2.0 : block.sheetSpacing - block.partSpacing / 2.0;
    p.simplifyFactor = block.curveTol;
    p.useHull = block.complexPartUseHull;
    return p;
}

// The entity's extents win over the outline because placedEntity() turns the entity about that
// same point; outline and drawing stay aligned only while both use it.
QPointF KNestComponment::centre() const
{
    if (entity)
        return entity->extentsRect().center();
    return outline.boundingRect().center();
}

void KNestComponment::rotateBy(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // Taken once before anything turns: without an entity the centre comes from the outline, so
    // asking again after the outline has turned could give the holes another pivot.
    const QPointF c = centre();
    outline = outline.rotated(c.x(), c.y(), degrees);
    for (KCutPath& h : holes)
        h = h.rotated(c.x(), c.y(), degrees);
    // The entity itself is not turned here; angle collects the turns, and the placed entities are
    // turned by it later. Only values above 360 are wrapped: 270 plus 180 gives 90, while exactly
    // 360 and negative angles stay as they are.
    angle += degrees;
    if (angle > 360.0)
        angle = std::fmod(angle, 360.0);
}

double KNestComponment::netArea() const
{
    // DBL_MAX marks an area not yet computed. The value is kept from the first call on and is also
    // carried along by copies, so outline and holes must be final before that call; turning them
    // later does no harm, since a rotation keeps the area.
    if (cachedNetArea == DBL_MAX) {
        double a = outline.area();
        for (const KCutPath& h : holes)
            a -= h.area();
        cachedNetArea = a;
    }
    return cachedNetArea;
}

KEntityHandle KNestComponment::placedEntity(double x, double y) const
{
    if (!entity)
        return KEntityHandle();
    // Turn first, then move: the pivot is the centre of the unmoved entity, and (x, y) is the
    // translation found for the outline turned about that same centre.
    return entity->rotated(entity->extentsRect().center(), angle)->translated(x, y);
}

QList<KEntityHandle> KNestComponment::placedInnerEntities(double x, double y) const
{
    QList<KEntityHandle> out;
    // The inner entities turn about the centre of the main entity, not about their own, so they
    // keep their place within the part.
    const QPointF c = entity ? entity->extentsRect().center() : centre();
    for (const KEntityHandle& e : innerEntities)
        if (e)
            out.append(e->rotated(c, angle)->translated(x, y));
    return out;
}

QString KNestComponment::idText() const
{
    return textId.isEmpty() ? QString::number(id) : textId;
}

bool KNestComponment::isUsable() const
{
    if (!usableContour(outline))
        return false;
    // Holes face a weaker test than the outline: an empty hole passes, and any other needs only a
    // finite bounding rectangle.
    for (const KCutPath& h : holes)
        if (!h.isEmpty() && !finiteRect(h.boundingRect()))
            return false;
    return std::isfinite(angle);
}

QList<QPointF> placedPartsPoints(const QList<KNestComponment>& parts, const QList<KNestPotision>& positions)
{
    QList<QPointF> out;
    const int n = std::min(parts.size(), positions.size());
    for (int i = 0; i < n; ++i) {
        const QPointF t = positions[i].position();
        // The outline already carries its rotation, so only the translation is added here;
        // applying the angle again would turn the part twice.
        for (const QPointF& p : parts[i].outline.toPolygon(0.05))
            out.append(p + t);
    }
    return out;
}

QList<KEntityHandle> deepNestPlacedEntities(const KNestSheet& sheet)
{
    QList<KEntityHandle> out;
    const int n = std::min(sheet.placedParts.size(), sheet.positions.size());
    for (int i = 0; i < n; ++i) {
        const KNestComponment& part = sheet.placedParts[i];
        const KNestPotision& p = sheet.positions[i];
        // A part without an entity adds nothing here, but its inner entities are still taken.
        if (KEntityHandle e = part.placedEntity(p.x, p.y))
            out.append(e);
        out.append(part.placedInnerEntities(p.x, p.y));
    }
    return out;
}

// Sorts the flat result of a run back onto its sheets. Position j belongs to part j, and surplus
// entries of the longer list are ignored. Parts already recorded in the given sheets stay, with
// the new ones appended after them.
QList<KNestSheet> distributePlacementsToSheets(const QList<KNestSheet>& sheets, const QList<KNestPotision>& positions,
                                               const QList<KNestComponment>& parts)
{
    QList<KNestSheet> out = sheets;
    QMap<int, QList<int>> groups;
    const int n = std::min(positions.size(), parts.size());
    // Indices are collected in ascending order, so the parts of a sheet keep the order in which
    // they were placed.
    for (int j = 0; j < n; ++j)
        groups[positions[j].sheetNumber].append(j);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it.key() < 0 || it.key() >= out.size())
            continue;
        KNestSheet& s = out[it.key()];
        for (int j : it.value()) {
            s.placedParts.append(parts[j]);
            s.positions.append(positions[j]);
        }
    }
    return out;
}

QList<GeneticResultSheet> geneticResultSheets(const QList<KNestSheet>& sheets, const QList<KNestPotision>& positions,
                                              const QList<KNestComponment>& placed)
{
    QList<GeneticResultSheet> out;
    const QList<KNestSheet> filled = distributePlacementsToSheets(sheets, positions, placed);
    int n = 0;
    for (const KNestSheet& sheet : filled) {
        if (sheet.placedParts.isEmpty())
            continue;
        GeneticResultSheet r;
        r.sheetRow = sheet.rowIndex;
        QList<RasterContour> picture;
        double partArea = 0.0;
        for (int i = 0; i < sheet.placedParts.size(); ++i) {
            const KNestComponment& part = sheet.placedParts[i];
            const KNestPotision& p = sheet.positions[i];
            r.partRows.append(part.rowIndex);
            ++n;
            // The count runs on across sheets, so neighbouring parts differ in layer: the first
            // part gets layer 2, the ninth layer 10, the tenth layer 1. Layer 0 stays reserved for
            // the sheet.
            const int layer = n % 10 + 1;
            if (KEntityHandle e = part.placedEntity(p.x, p.y)) {
                e->setLayer(layer, true);
                r.partEntities.append(e);
                picture.append({e->cutPath(), false});
            }
            for (const KEntityHandle& e : part.placedInnerEntities(p.x, p.y)) {
                e->setLayer(layer, true);
                r.partEntities.append(e);
                picture.append({e->cutPath(), true});
            }
            // The used area comes from the drawing entities rather than from the outlines, which
            // may have been grown by the spacing and simplified. A part without an entity
            // therefore adds no area.
            if (part.entity) {
                double a = part.entity->cutPath().area();
                for (const KEntityHandle& h : part.innerEntities)
                    if (h)
                        a -= h->cutPath().area();
                partArea += a;
            }
        }
        QList<KCutPath> sheetContours;
        double sheetArea = 0.0;
        if (sheet.entity) {
            // A clone is put on layer 0, so the sheet's own drawing entity keeps its layer.
            KEntityHandle e = sheet.entity->clone();
            e->setLayer(0, true);
            r.sheetEntities.append(e);
            sheetContours.append(e->cutPath());
            sheetArea = e->cutPath().area();
            for (const KEntityHandle& o : sheet.innerEntities) {
                if (!o)
                    continue;
                KEntityHandle c = o->clone();
                c->setLayer(0, true);
                r.sheetEntities.append(c);
                sheetContours.append(c->cutPath());
                // Inner contours of the sheet are not usable material: a sheet of 1000 with an
                // inner contour of 200 counts as 800, and parts of 400 then give a ratio of 0.5.
                sheetArea -= c->cutPath().area();
            }
        }
        // Without an entity the outline is drawn instead, but sheetArea stays 0 and so does the
        // ratio.
        if (sheetContours.isEmpty())
            sheetContours.append(sheet.outline);
        r.image = renderNestRaster(picture, sheetContours, {}, 70);
        // A sheet without net area has no ratio to show.
        r.usageRatio = sheetArea > 0 && std::isfinite(partArea) ? partArea / sheetArea : 0.0;
        const QRectF b = entitysBoundingRect(r.sheetEntities);
        r.sizeInfo = QString::asprintf("%.2f x %.2f", b.width(), b.height());
        out.append(r);
    }
    return out;
}

} // namespace DeepNest

using namespace DeepNest;

namespace {

const QString stopText()
{
    return QStringLiteral("排样：计算时停止");
}

const KNestParamBlock& defaultBlock()
{
    // Static, because paramBlock() hands out a reference to it that must outlive the call.
    static const KNestParamBlock block;
    return block;
}

// Puts the part on the sheet at its chosen reference position.
void recordPlacement(KNestSheet& sheet, const KNestComponment& part, int index, const QPointF& at, int sheetNumber)
{
    // The part is stored as a copy with its present turn, so later turns of the waiting list
    // cannot change it. Position and part are appended together to keep the two lists in step.
    KNestPotision p;
    p.x = at.x();
    p.y = at.y();
    p.angle = part.angle;
    p.sheetNumber = sheetNumber;
    p.partId = part.id;
    sheet.positions.append(p);
    sheet.placedParts.append(part);
    // Prepending gives descending indices, since run() walks the waiting list upwards; run()
    // relies on that order when it removes the placed parts.
    sheet.placedIndices.prepend(index);
}

} // namespace

KNestStrategy::~KNestStrategy() = default;

void KNestStrategy::run(DeepNestRunContext&)
{
}

KNestStrategy_DeepNest::KNestStrategy_DeepNest() : nfpCache(new DeepNestNfpCache)
{
}

KNestStrategy_DeepNest::KNestStrategy_DeepNest(const KNestStrategy_DeepNest& other)
    : KNestStrategy(other),
      fitness(other.fitness),
      nfpCache(new DeepNestNfpCache(other.nfpCache ? *other.nfpCache : DeepNestNfpCache())),
      positions(other.positions),
      placedParts(other.placedParts),
      parts(other.parts),
      sheets(other.sheets),
      showImages(other.showImages),
      rotationTries(other.rotationTries)
{
    // The copied records still hold the other strategy's cache handle at this point; without this
    // step both strategies would reach one unlocked cache through their records.
    repointCache();
}

KNestStrategy_DeepNest& KNestStrategy_DeepNest::operator=(const KNestStrategy_DeepNest& other)
{
    if (this == &other)
        return *this;
    fitness = other.fitness;
    nfpCache.reset(new DeepNestNfpCache(other.nfpCache ? *other.nfpCache : DeepNestNfpCache()));
    positions = other.positions;
    placedParts = other.placedParts;
    parts = other.parts;
    sheets = other.sheets;
    showImages = other.showImages;
    rotationTries = other.rotationTries;
    repointCache();
    return *this;
}

KNestStrategy_DeepNest::~KNestStrategy_DeepNest() = default;

// Makes each part and sheet record, including the parts already on a sheet, share this strategy's
// cache. run() repeats it because parts and sheets are public and may have been filled after
// construction.
void KNestStrategy_DeepNest::repointCache()
{
    if (!nfpCache)
        nfpCache.reset(new DeepNestNfpCache);
    auto point = [this](KNestComponment& c) { c.cache = nfpCache; };
    for (KNestComponment& c : parts)
        point(c);
    for (KNestComponment& c : placedParts)
        point(c);
    for (KNestSheet& s : sheets) {
        point(s);
        for (KNestComponment& c : s.placedParts)
            point(c);
    }
}

// The first record with a block decides for the whole candidate, parts before sheets; differing
// blocks on later records have no effect. Records hold only a pointer, so the block must outlive
// the strategy's use of it.
const KNestParamBlock& KNestStrategy_DeepNest::paramBlock() const
{
    for (const KNestComponment& c : parts)
        if (c.params)
            return *c.params;
    for (const KNestSheet& s : sheets)
        if (s.params)
            return *s.params;
    return defaultBlock();
}

void KNestStrategy_DeepNest::checkStop() const
{
    // Outside run() there is no context, so the single steps can be called on their own without
    // being stopped.
    if (m_context && m_context->stop && *m_context->stop)
        throw stopText();
}

void KNestStrategy_DeepNest::reportProgress(double value) const
{
    if (m_context && m_context->progress)
        m_context->progress(value);
}

QList<QPolygonF> KNestStrategy_DeepNest::cachedInnerNfp(const KNestSheet& sheet, const KNestComponment& part)
{
    if (!nfpCache)
        nfpCache.reset(new DeepNestNfpCache);
    // The key holds ids and the angle, not the shape, so within one strategy equal ids must mean
    // equal outlines. Angles are cut to three decimals: 90.0001 and 90.0004 both give 90.000 and
    // share an entry.
    const QString key = QStringLiteral("aId:") + QString::number(sheet.sheetId) + QStringLiteral(" bId:") + part.idText()
                        + QStringLiteral(" bAng:") + QString::asprintf("%.3f", part.angle);
    auto it = nfpCache->inner.constFind(key);
    if (it != nfpCache->inner.constEnd())
        return it.value();
    // Records the sampled sums cannot take fit nowhere.
    QList<QPolygonF> r;
    if (sheet.isUsable() && part.isUsable())
        r = deepNestInnerNfp(sheet, part);
    // An empty result is stored too, so a part that does not fit at this angle is not computed
    // again for another sheet with the same id.
    nfpCache->inner.insert(key, r);
    return r;
}

KNest::NfpPolygons KNestStrategy_DeepNest::cachedOuterNfp(const KNestComponment& placed, const KNestComponment& part)
{
    if (!nfpCache)
        nfpCache.reset(new DeepNestNfpCache);
    // The placed part comes first and the moving part second, each with its angle, because
    // swapping them gives another polygon. The position is left out: the polygon is kept unmoved
    // and finalNfp() shifts it, so one entry serves each place the same part may stand.
    const QString key = QStringLiteral("aId:") + placed.idText() + QStringLiteral(" aAng:")
                        + QString::asprintf("%.3f", placed.angle) + QStringLiteral(" bId:") + part.idText()
                        + QStringLiteral(" bAng:") + QString::asprintf("%.3f", part.angle);
    auto it = nfpCache->outer.constFind(key);
    if (it != nfpCache->outer.constEnd())
        return it.value();
    const NfpPolygons n = deepNestOuterNfp(placed, part.outline, true);
    nfpCache->outer.insert(key, n);
    return n;
}

// Looks for a turn at which the part fits into the empty sheet, starting from its present angle.
// The part is changed in place and keeps the turn that worked, so the polygons and the placement
// that follow must use this same record. With tries of 0 or less nothing is tried and the result
// is empty.
QList<QPolygonF> KNestStrategy_DeepNest::innerNfpWithRotations(const KNestSheet& sheet, KNestComponment& part, int tries)
{
    for (int i = 0; i < tries; ++i) {
        checkStop();
        const QList<QPolygonF> r = cachedInnerNfp(sheet, part);
        if (!r.isEmpty())
            return r;
        // Integer division gives whole degrees: 4 tries step by 90, 7 tries by 51.
        part.rotateBy(double(360 / tries));
    }
    return {};
}

// Gives the positions of the reference point that lie inside the sheet and clear of the parts
// already placed. The part must still have the angle at which regions was computed. An empty
// result means no room is left beside the placed parts.
QList<QPolygonF> KNestStrategy_DeepNest::finalNfp(const KNestSheet& sheet, const QList<KNestComponment>& list,
                                                  int index, const QList<QPolygonF>& regions)
{
    const KNestComponment& part = list[index];
    Clip::Paths64 forbidden;
    const int n = std::min(sheet.placedParts.size(), sheet.positions.size());
    for (int i = 0; i < n; ++i) {
        checkStop();
        const NfpPolygons nfp = cachedOuterNfp(sheet.placedParts[i], part);
        // An empty polygon would block nothing and let the part land on top of the placed one, so
        // the run is broken off instead.
        if (nfp.outline.isEmpty() && nfp.holes.isEmpty())
            throw QStringLiteral("获取nfp失败");
        const QPointF t = sheet.positions[i].position();
        // The outer loop is the forbidden area; the loops inside the placed
        // part's holes are free again, so they are taken the other way round.
        if (!nfp.outline.isEmpty())
            forbidden.push_back(polygonPath(nfp.outline.translated(t), 1));
        for (const QPolygonF& h : nfp.holes)
            forbidden.push_back(polygonPath(h.translated(t), -1));
    }
    Clip::Clipper64 uni;
    uni.AddSubject(forbidden);
    Clip::Paths64 united;
    // The opposite directions matter to the non-zero rule: inside an outline the count is 1,
    // inside one of its hole loops 1 - 1 = 0, which is free. If another placed part's outline
    // covers that spot, the count is 1 again and it stays blocked.
    uni.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united);
    Clip::Clipper64 diff;
    // The regions need no fixed direction, because a count of 1 or -1 is non-zero alike.
    for (const QPolygonF& r : regions)
        diff.AddSubject(polygonPath(r));
    diff.AddClip(united);
    Clip::Paths64 solution;
    diff.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, solution);
    QList<QPolygonF> out;
    // Straight from the grid: a gap a part fits exactly stays a sliver.
    for (const Clip::Path64& p : solution)
        if (p.size() >= 3)
            out.append(resultPolygon(p));
    return out;
}

// Chooses a corner of the empty sheet by comparing coordinates only. If no vertex is finite,
// nothing is recorded; the sheet then stays empty and the next part is again treated as the first.
void KNestStrategy_DeepNest::placeFirstPart(KNestSheet& sheet, const KNestComponment& part, int index,
                                            const QList<QPolygonF>& regions, int sheetNumber)
{
    const int type = paramBlock().placeSquazeType;
    const QPointF r = referencePoint(part.outline);
    bool have = false;
    QPointF b;
    for (const QPolygonF& poly : regions) {
        checkStop();
        for (const QPointF& v : poly) {
            // The vertices are places for the part's reference point, so the translation is the
            // vertex less that point.
            const QPointF t = v - r;
            if (!std::isfinite(t.x()) || !std::isfinite(t.y()))
                continue;
            if (!have) {
                b = t;
                have = true;
                continue;
            }
            const bool sameX = std::fabs(t.x() - b.x()) < 0.00000001;
            bool better = false;
            // For translations (0, 0), (0, 10) and (5, 0), types 0, 1 and 5 take (0, 0), the
            // smallest x and then the smallest y; types 2 and 3 take (0, 10), the smallest x and
            // then the largest y; type 4 takes (5, 0), the largest x. An unknown type keeps the
            // first finite vertex.
            switch (type) {
            case 0:
            case 1:
            case 5:
                better = t.x() < b.x() || (sameX && t.y() < b.y());
                break;
            case 2:
            case 3:
                better = t.x() < b.x() || (sameX && t.y() > b.y());
                break;
            case 4:
                better = t.x() > b.x() || (sameX && t.y() > b.y());
                break;
            default:
                break;
            }
            if (better)
                b = t;
        }
    }
    if (!have)
        return;
    recordPlacement(sheet, part, index, b, sheetNumber);
}

// Tries each vertex of the final polygons and records the one with the smallest measure for
// placeSquazeType. The sheet is changed only after the loops, so a stop thrown while scoring
// leaves no half-made placement.
QVariantMap KNestStrategy_DeepNest::scorePlacement(KNestSheet& sheet, const QList<KNestComponment>& list, int index,
                                                   const QList<QPolygonF>& finalPolygons, int sheetNumber)
{
    const KNestComponment& part = list[index];
    const int type = paramBlock().placeSquazeType;
    const QPointF r = referencePoint(part.outline);
    const QList<QPointF> q = placedPartsPoints(sheet.placedParts, sheet.positions);
    QPolygonF hull, pp;
    QRectF bq, bp;
    if (type == 5) {
        // The hull of the placed parts is built once; adding the moving part's points to this hull
        // gives the same result as starting from all the placed points, with fewer points per
        // vertex.
        hull = convexHullOfPoints(q);
        pp = part.outline.toPolygon(0.05);
    } else {
        bq = q.isEmpty() ? QRectF() : pointsBoundingRect(q);
        bp = part.outline.boundingRect();
    }
    int total = 0;
    for (const QPolygonF& f : finalPolygons)
        total += f.size();
    bool have = false;
    QPointF b;
    double best = 0.0, bestHeight = 0.0;
    const double base = double(placedParts.size() + m_placedOnSheet);
    int k = 0;
    for (const QPolygonF& f : finalPolygons) {
        for (const QPointF& v : f) {
            checkStop();
            // Vertices count as fractions of the part in work: with 3 of 10 parts placed and 25 of
            // 50 vertices done, the report is (3 + 0.5) / 10 = 0.35.
            if (m_total > 0)
                reportProgress((base + double(k) / double(total)) / double(m_total));
            ++k;
            const QPointF t = v - r;
            if (!std::isfinite(t.x()) || !std::isfinite(t.y()))
                continue;
            const QRectF w = bq | bp.translated(t);
            double m = 0.0;
            bool tieByLowY = true;
            bool scored = true;
            // The doubled side is the one kept small. A common box 100 wide and 50 high scores 200
            // under types 1 and 2 but 250 under types 3 and 4; a box 50 wide and 100 high scores
            // the other way round. Type 0 weighs the box area, type 5 the area of the common hull.
            switch (type) {
            case 0:
                m = w.width() * w.height();
                break;
            case 1:
            case 2:
                m = w.width() + 2 * w.height();
                break;
            case 3:
            case 4:
                m = w.height() + 2 * w.width();
                tieByLowY = false;
                break;
            case 5: {
                QList<QPointF> all;
                for (const QPointF& h : hull)
                    all.append(h);
                for (const QPointF& p : pp)
                    all.append(p + t);
                m = polygonArea(convexHullOfPoints(all));
                break;
            }
            default:
                scored = false;
                break;
            }
            // The first finite vertex is the starting choice for every type; with an unknown type
            // it is also the final one, with a measure of 0.
            if (!have) {
                have = true;
                b = t;
                best = m;
                bestHeight = type == 5 ? 0.0 : w.height();
                continue;
            }
            if (!scored)
                continue;
            bool better;
            // Measures closer than 0.001 count as equal, and the position decides: lower y first,
            // or higher y for types 3 and 4, then smaller x. This keeps rounding noise from
            // choosing between equally tight places.
            if (std::fabs(m - best) < 0.001) {
                const bool sameY = std::fabs(t.y() - b.y()) < 0.001;
                if (tieByLowY)
                    better = t.y() < b.y() || (sameY && t.x() < b.x());
                else
                    better = t.y() > b.y() || (sameY && t.x() < b.x());
            } else {
                better = m < best;
            }
            if (better) {
                b = t;
                best = m;
                bestHeight = type == 5 ? 0.0 : w.height();
            }
        }
    }
    if (!have)
        return {};
    recordPlacement(sheet, part, index, b, sheetNumber);
    QVariantMap out;
    // The key says area, but the value is the measure of the type in use, such as width plus twice
    // the height for types 1 and 2. minHeight is the height of the common box, and 0 for type 5.
    out.insert(QStringLiteral("minArea"), best);
    out.insert(QStringLiteral("minHeight"), bestHeight);
    return out;
}

// Draws one picture for each sheet that holds parts, joining the finished placements with those of
// the sheet in work. Sheets without parts get no picture, so the position in the returned list is
// not the sheet number.
QStringList KNestStrategy_DeepNest::renderRunImages(const QList<KNestComponment>& placed,
                                                    const QList<KNestPotision>& placements, const KNestSheet& current,
                                                    const QList<KNestSheet>& sheetCopies,
                                                    const QList<QPolygonF>& finalPolygons)
{
    QList<KNestComponment> allParts = placed;
    // The positions are cut to the number of parts, so that those of the current sheet, appended
    // next, line up with their parts.
    QList<KNestPotision> allPositions = placements.mid(0, placed.size());
    const int n = std::min(current.placedParts.size(), current.positions.size());
    allParts.append(current.placedParts.mid(0, n));
    allPositions.append(current.positions.mid(0, n));
    QMap<int, QList<int>> groups;
    for (int i = 0; i < allPositions.size(); ++i)
        groups[allPositions[i].sheetNumber].append(i);
    QList<KCutPath> finals;
    for (const QPolygonF& f : finalPolygons)
        finals.append(polygonContour(f));
    QStringList images;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it.key() < 0 || it.key() >= sheetCopies.size())
            continue;
        const KNestSheet& sheet = sheetCopies[it.key()];
        QList<RasterContour> partLayer;
        QList<KCutPath> marked;
        for (int i : it.value()) {
            const KNestComponment& part = allParts[i];
            const KNestPotision& p = allPositions[i];
            if (KEntityHandle e = part.placedEntity(p.x, p.y))
                partLayer.append({e->cutPath(), false});
            else
                partLayer.append({part.outline.translated(p.x, p.y), false});
            for (const KEntityHandle& e : part.placedInnerEntities(p.x, p.y))
                partLayer.append({e->cutPath(), true});
            if (m_collisionBorder)
                marked.append(part.outline.translated(p.x, p.y));
        }
        QList<KCutPath> sheetLayer;
        if (sheet.entity) {
            sheetLayer.append(sheet.entity->cutPath());
            for (const KEntityHandle& e : sheet.innerEntities)
                if (e)
                    sheetLayer.append(e->cutPath());
        } else {
            sheetLayer.append(sheet.outline);
            sheetLayer.append(sheet.holes);
        }
        if (m_collisionBorder) {
            marked.append(sheet.outline);
            marked.append(sheet.holes);
        }
        marked.append(finals);
        images.append(renderNestRaster(partLayer, sheetLayer, marked, 500));
    }
    // The callback gets the complete list each time, not just the picture that changed.
    if (m_context && m_context->images)
        m_context->images(images);
    return images;
}

// Uses up the candidate: placed parts leave parts and opened sheets leave sheets, while
// placedParts and positions only grow. A caller that wants to keep the candidate runs a copy.
// After a throw the penalty for unplaced parts has not been added, so fitness is then no full
// score.
void KNestStrategy_DeepNest::run(DeepNestRunContext& context)
{
    m_context = &context;
    m_collisionBorder = context.showCollisionBorder;
    repointCache();
    struct Reset
    {
        // Clears the context on a normal return and on a throw alike; it belongs to the caller and
        // may be gone afterwards.
        KNestStrategy_DeepNest* s;
        ~Reset() { s->m_context = nullptr; }
    } reset{this};

    // The gene is added to the part's present angle, so running the same object again would turn
    // the parts still waiting once more.
    for (KNestComponment& p : parts)
        p.rotateBy(p.rotationGene);
    // Taken before the loop shortens sheets, so that the sheet number s keeps pointing at the
    // right entry when pictures are drawn.
    const QList<KNestSheet> sheetCopies = sheets;
    fitness = 0.0;
    double used = 0.0;
    int s = 0;
    m_total = parts.size();
    const bool pictures = showImages && context.showImage;
    QList<QPolygonF> lastFinal;
    while (!parts.isEmpty()) {
        checkStop();
        // No sheet at all leaves every part unplaced (the penalty below).
        if (sheets.isEmpty())
            break;
        KNestSheet sheet = sheets.takeFirst();
        // A sheet whose area is not a number counts as none.
        const double area = std::isfinite(sheet.netArea()) ? sheet.netArea() : 0.0;
        fitness += area;
        m_placedOnSheet = 0;
        try {
            // The list order is the candidate's priority. A part that finds no place is skipped,
            // smaller ones after it may still fit, and it is tried again on the next sheet.
            for (int j = 0; j < parts.size(); ++j) {
                const QList<QPolygonF> r = innerNfpWithRotations(sheet, parts[j], rotationTries);
                if (r.isEmpty())
                    continue;
                QList<QPolygonF> f;
                if (sheet.placedParts.isEmpty()) {
                    placeFirstPart(sheet, parts[j], j, r, s);
                    // The first part has nothing to avoid, so its sheet regions stand in for the
                    // final polygons in the pictures.
                    f = r;
                } else {
                    f = finalNfp(sheet, parts, j, r);
                    if (f.isEmpty())
                        continue;
                    const QVariantMap score = scorePlacement(sheet, parts, j, f, s);
                    if (score.isEmpty())
                        continue;
                    const double h = score.value(QStringLiteral("minHeight")).toDouble();
                    // Later parts add their measure plus the box height relative to the sheet
                    // area, so tighter packing gives a lower fitness. The first part on a sheet
                    // adds nothing beyond the sheet's area.
                    fitness += score.value(QStringLiteral("minArea")).toDouble() + (area > 0 ? h / area : 0.0);
                }
                m_placedOnSheet = sheet.placedParts.size();
                if (m_total > 0)
                    reportProgress(double(placedParts.size() + m_placedOnSheet) / double(m_total));
                lastFinal = f;
                if (pictures)
                    renderRunImages(placedParts, positions, sheet, sheetCopies, f);
            }
        } catch (const QString&) {
            // Saves the placements of the unfinished sheet before passing the stop or failure on.
            // The removal below is skipped, so these parts are then found in parts as well as in
            // placedParts.
            placedParts.append(sheet.placedParts);
            positions.append(sheet.positions);
            m_placedOnSheet = 0;
            throw;
        }
        placedParts.append(sheet.placedParts);
        positions.append(sheet.positions);
        // The sheet's parts are now counted in placedParts; leaving this count standing would
        // count them twice in the progress.
        m_placedOnSheet = 0;
        // An empty current sheet is passed because its placements have just been moved to the
        // finished lists and would otherwise be drawn twice.
        if (pictures)
            renderRunImages(placedParts, positions, KNestSheet(), sheetCopies, lastFinal);
        // Newest index first, so the earlier indices stay valid.
        for (int idx : sheet.placedIndices)
            if (idx >= 0 && idx < parts.size())
                parts.removeAt(idx);
        used += area;
        // A sheet that took no part ends the run even if more sheets are left; the parts still
        // waiting go into the penalty.
        if (sheets.isEmpty() || sheet.placedParts.isEmpty())
            break;
        ++s;
    }
    // The closing pictures go only to a caller that takes them (a run on a
    // worker thread must not touch the shared drawing entities).
    if (context.images)
        renderRunImages(placedParts, positions, KNestSheet(), sheetCopies, lastFinal);
    // Without any sheet area the penalty counts each unplaced part's area
    // as it is, so the fitness stays finite and still orders candidates.
    const double u = used > 0 ? used : 1.0;
    // The factor makes an unplaced part outweigh the other terms at usual sizes: a part of 100
    // left over from a used sheet area of 10000 adds 100 / 10000 * 1e10 = 1e8, against 10000 for
    // opening another such sheet. A part whose area is not finite is left out, so that it cannot
    // spoil the sum.
    for (const KNestComponment& p : parts)
        if (std::isfinite(p.netArea()))
            fitness += std::fabs(p.netArea()) / u * 10000000000.0;
}

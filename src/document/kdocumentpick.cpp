// Picking, snapping, selection and vision groups of a document. Tolerances are
// screen pixels of the main drawing view, turned into drawing units with its
// scale: drawing x = (screen x - ox) / s, drawing y = (oy - screen y) / s.

#include "kdocument.h"

#include "entity/kentitycomposite.h"
#include "entity/kentityviewlink.h"
#include "settings/kusersetting.h"

#include <QVector2D>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPickPixels = 5.0;
// The index query reaches only kPickPixels to each side, but a point of an entity found that way
// may lie further off, so a snap point 8 pixels away is still accepted here.
constexpr double kSnapAllPixels = 10.0;
constexpr double kSnapSelectedPixels = 5.0;
// Vision groups live in eight bits of the state word.
constexpr int kVisionGroupLimit = 256;

// The drawing's y axis runs up and the screen's runs down, hence the swapped subtraction for y.
// With s = 2 and o = (100, 300), screen (140, 260) becomes drawing (20, 20), and toScreen gives
// (140, 260) back. The factor s must not be zero, because toWorld and each pixel tolerance divide
// by it.
struct ViewScale
{
    double s;
    QPointF o;

    QPointF toWorld(const QPointF &p) const { return QPointF((p.x() - o.x()) / s, (o.y() - p.y()) / s); }
    QPointF toScreen(const QPointF &p) const { return QPointF(p.x() * s + o.x(), o.y() - p.y() * s); }
};

ViewScale mainScale()
{
    return ViewScale{KEntityViewLink::mainViewFactor(), KEntityViewLink::mainViewOffset()};
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The corner with the smaller y is passed first, so top() is the lowest drawing y and bottom() the
// highest. insideBox and the window test in select depend on that order.
QRectF searchBox(const QPointF &p, double r)
{
    return QRectF(QPointF(p.x() - r, p.y() - r), QPointF(p.x() + r, p.y() + r));
}

// Distance as the candidates compare it: a single-precision vector of the
// double differences.
float distanceSquared(const QPointF &a, const QPointF &b)
{
    return QVector2D(float(a.x() - b.x()), float(a.y() - b.y())).lengthSquared();
}

float distance(const QPointF &a, const QPointF &b)
{
    return QVector2D(float(a.x() - b.x()), float(a.y() - b.y())).length();
}

// The plain contour at the picking tolerance: a fresh chain built at 0.05.
KCutPath pickContour(const KEntity &entity)
{
    KEdgeChain chain;
    chain.build(entity, 0.05);
    return chain.toCutPath();
}

// The nearest of a set of candidates (earliest on ties).
struct Nearest
{
    bool found = false;
    float best = 0.0f;
    QPointF point;

    // A candidate that is not finite has to be turned away before the comparison: if the first one
    // gave a NaN distance, no later d < best could be true and it would stay the winner. The
    // strict comparison keeps the earlier of two equally near points, so the order in which
    // callers offer them is the priority.
    void offer(const QPointF &candidate, const QPointF &to)
    {
        if (!finitePoint(candidate))
            return;
        const float d = distanceSquared(candidate, to);
        if (!found || d < best) {
            found = true;
            best = d;
            point = candidate;
        }
    }
};

// Appends the snap points of one entity: the first two parameters read as a point (only with
// withParams), the start, the end unless the entity is closed, the centre of its box, and its
// inner points. A closed entity ends where it starts, so its end would only repeat a candidate.
// The order decides ties in Nearest.
bool entityCandidates(const KEntity &e, bool withParams, QList<QPointF> &out)
{
    if (withParams) {
        const QList<double> p = e.params();
        if (p.size() >= 2)
            out.append(QPointF(p.at(0), p.at(1)));
    }
    out.append(e.startPoint());
    if (!e.isClosed())
        out.append(e.endPoint());
    out.append(QPointF((e.minX + e.maxX) * 0.5, (e.minY + e.maxY) * 0.5));
    out.append(e.innerPoints());
    return true;
}

bool insideBox(const QPointF &p, const QRectF &box)
{
    return p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom();
}

// Tests the outline segment by segment against the filled box, so a box lying wholly inside a
// closed contour without touching it is no hit. An entity without outline points counts as hit,
// since there is nothing finer to test; a single point is hit when it lies in the box, edges
// included.
bool basicCrossesBox(const KEntity &e, const QRectF &box, double tolerance)
{
    const KEntityBox indexBox = entityBox(box);
    const QVector<QPointF> points = e.toPoints(tolerance);
    if (points.isEmpty())
        return true;
    if (points.size() == 1)
        return insideBox(points.first(), box);
    for (int i = 1; i < points.size(); ++i)
        if (boost::geometry::intersects(KIndexSegment(KIndexPoint(points.at(i - 1).x(), points.at(i - 1).y()),
                                                      KIndexPoint(points.at(i).x(), points.at(i).y())),
                                        indexBox))
            return true;
    return false;
}

// The crossing test of a whole entity: a group, text, hatch or barcode is
// hit where the outline of one of its basic entities is.
bool crossesBox(const KEntityHandle &e, const QRectF &box, double tolerance)
{
    for (const KEntityHandle &basic : flattenEntity(e, false, false))
        if (basic && basicCrossesBox(*basic, box, tolerance))
            return true;
    return false;
}

void toggleOrSelect(KEntity &e, bool toggle)
{
    e.setState(KEntity::SelectedState, toggle ? !e.isSelected() : true);
}

// The clamp keeps the group count within what the state word can hold, and turns a negative
// setting into no groups at all.
int visionGroupCount()
{
    return std::clamp(KUserSetting::instance()->maxVisionGroup(), 0, kVisionGroupLimit);
}

} // namespace

// ---- picking --------------------------------------------------------------------------

KEntityHandle KDocument::pickEntityAt(const QPointF &point, KCutPathPosition &position) const
{
    return pickPathAt(point, position, nullptr, true);
}

KEntityHandle KDocument::pickPathAt(const QPointF &point, KCutPathPosition &position,
                                    const std::function<KCutPath(const KEntityHandle &)> &pathOf) const
{
    return pickPathAt(point, position, pathOf, false);
}

// Finds the entity whose contour runs nearest to a drawing point, within kPickPixels on screen.
// With entityIndexWithContours it searches the entity index and builds fresh contours; otherwise
// it searches the path index and measures the path that pathOf returns, or the entity's own cut
// path when pathOf is empty. On failure position stays reset and the handle is null.
KEntityHandle KDocument::pickPathAt(const QPointF &point, KCutPathPosition &position,
                                    const std::function<KCutPath(const KEntityHandle &)> &pathOf,
                                    bool entityIndexWithContours) const
{
    position = KCutPathPosition();
    if (!finitePoint(point))
        return KEntityHandle();
    const ViewScale view = mainScale();
    const double r = kPickPixels / view.s;
    const QRectF box = searchBox(point, r);
    const auto hits = entityIndexWithContours ? queryEntities(box) : queryPathIndex(box);
    KEntityHandle best;
    KCutPathPosition bestPosition;
    float bestDistance = 0.0f;
    for (const KEntityIndexEntry &hit : hits) {
        const KEntityHandle &e = hit.second;
        if (!e)
            continue;
        // A group is picked where one of its members runs: each member's
        // contour is a candidate for the group.
        KEntityList contours;
        if (entityIndexWithContours && e->type() == GROUP)
            contours = flattenEntity(e, false, false);
        else
            contours.append(e);
        for (const KEntityHandle &member : qAsConst(contours)) {
            if (!member)
                continue;
            const KCutPath path = entityIndexWithContours ? pickContour(*member) : (pathOf ? pathOf(e) : e->cutPath());
            const KCutPathPosition candidate = path.nearestPosition(point);
            if (!candidate.found || !finitePoint(candidate.point))
                continue;
            // The first usable candidate is taken whatever its distance, because best is still
            // null then; afterwards only a strictly nearer one replaces it. For a group the handle
            // kept is the group, while the position belongs to the member's contour.
            const float d = distanceSquared(candidate.point, point);
            if (!best || d < bestDistance) {
                best = e;
                bestDistance = d;
                bestPosition = candidate;
            }
        }
    }
    // The index only compares boxes, so the true distance is checked here, converted back to
    // pixels. At scale 2 a contour 2 units away is 4 pixels off and accepted, one 3 units away is
    // 6 pixels off and refused. The negated form also refuses a NaN.
    if (!best || !(std::sqrt(double(bestDistance)) * view.s < kPickPixels))
        return KEntityHandle();
    position = bestPosition;
    // The path this position was computed on was local to the loop and no longer exists, so the
    // edge reference is cleared before the caller gets the position.
    position.edgeIt = {};
    return best;
}

// ---- nearest and snap points --------------------------------------------------------------

QPointF KDocument::nearestPointAmong(const QPointF &screen, bool selectedOnly) const
{
    if (!finitePoint(screen))
        return screen;
    const ViewScale view = mainScale();
    const QPointF p = view.toWorld(screen);
    Nearest nearest;
    for (const KEntityIndexEntry &hit : queryEntities(searchBox(p, kPickPixels / view.s))) {
        const KEntityHandle &e = hit.second;
        if (!e || (selectedOnly && !e->isSelected()))
            continue;
        nearest.offer(e->nearestPoint(p), p);
    }
    const double accept = selectedOnly ? kSnapSelectedPixels : kSnapAllPixels;
    if (nearest.found && std::sqrt(double(nearest.best)) * view.s < accept)
        return view.toScreen(nearest.point);
    return screen;
}

QPointF KDocument::nearestPoint(const QPointF &screen) const
{
    return nearestPointAmong(screen, false);
}

QPointF KDocument::nearestPointSelected(const QPointF &screen) const
{
    return nearestPointAmong(screen, true);
}

// Characteristic points take precedence over the outline: if one lies within the accepted distance
// it is returned, even when an outline runs closer to the cursor. Only without such a point does
// the search fall back to nearestPointAmong, which may in turn return the input unchanged.
QPointF KDocument::snapPointAmong(const QPointF &screen, bool selectedOnly) const
{
    if (!finitePoint(screen))
        return screen;
    const ViewScale view = mainScale();
    const QPointF p = view.toWorld(screen);
    Nearest nearest;
    QList<QPointF> candidates;
    for (const KEntityIndexEntry &hit : queryEntities(searchBox(p, kPickPixels / view.s))) {
        const KEntityHandle &e = hit.second;
        if (!e || (selectedOnly && !e->isSelected()))
            continue;
        candidates.clear();
        entityCandidates(*e, !selectedOnly, candidates);
        for (const QPointF &c : qAsConst(candidates))
            nearest.offer(c, p);
    }
    // The relative zero is offered whether or not an entity was found, and also when only selected
    // entities count. Coming last, it loses a tie against an entity's point.
    nearest.offer(KUserSetting::instance()->currentRelativeZero(), p);
    const double accept = selectedOnly ? kSnapSelectedPixels : kSnapAllPixels;
    if (nearest.found && std::sqrt(double(nearest.best)) * view.s < accept)
        return view.toScreen(nearest.point);
    return nearestPointAmong(screen, selectedOnly);
}

QPointF KDocument::snapPoint(const QPointF &screen) const
{
    return snapPointAmong(screen, false);
}

QPointF KDocument::snapPointSelected(const QPointF &screen) const
{
    return snapPointAmong(screen, true);
}

// ---- selection ------------------------------------------------------------------------------

void KDocument::select(const QPointF &first, const QPointF &second, bool toggle)
{
    if (!finitePoint(first) || !finitePoint(second))
        return;
    if (!toggle)
        for (const KEntityIndexEntry &entry : entityIndex)
            entry.second->setState(KEntity::SelectedState, false);

    const ViewScale view = mainScale();
    const QPointF a = view.toWorld(first);
    const QPointF b = view.toWorld(second);
    const double r = kPickPixels / view.s;
    // The box is widened by the pick distance on each side. A window drag therefore also takes an
    // entity that sticks out of the drawn frame by up to 5 pixels.
    const QRectF box(QPointF(std::min(a.x(), b.x()) - r, std::min(a.y(), b.y()) - r),
                     QPointF(std::max(a.x(), b.x()) + r, std::max(a.y(), b.y()) + r));

    if (first == second) {
        bool hit = false;
        for (const KEntityIndexEntry &entry : queryEntities(box)) {
            KEntity &e = *entry.second;
            if (distance(e.nearestPoint(a), a) < r) {
                // A click flips the state in both modes: without toggle everything was deselected
                // above, so the flip selects. The search stops at the first entity close enough,
                // not the nearest one.
                e.setState(KEntity::SelectedState, !e.isSelected());
                hit = true;
                break;
            }
        }
        // A click that hits nothing clears the selected and cut-done marks of the current
        // document, which need not be this one, provided the setting asks for it.
        if (!hit && KUserSetting::instance()->pressOutEntityUnChecked()) {
            KDocument *current = currentDocument();
            if (!current || current->entityIndex.empty())
                return;
            for (const KEntityIndexEntry &entry : current->entityIndex) {
                entry.second->setState(KEntity::SelectedState, false);
                entry.second->setState(KEntity::CutDoneState, false);
            }
        }
    } else if (second.x() > first.x()) {
        for (const KEntityIndexEntry &entry : queryEntities(box)) {
            KEntity &e = *entry.second;
            if (e.minX >= box.left() && e.maxX <= box.right() && e.minY >= box.top() && e.maxY <= box.bottom())
                toggleOrSelect(e, toggle);
        }
    } else {
        // One screen pixel in drawing units is the outline precision for the crossing test;
        // coarser polylines could miss a box that visibly touches a curve.
        const double tolerance = 1.0 / view.s;
        for (const KEntityIndexEntry &entry : queryEntities(box)) {
            if (crossesBox(entry.second, box, tolerance))
                toggleOrSelect(*entry.second, toggle);
        }
    }
    KEntityViewLink::requestMainViewUpdate();
}

// ---- vision groups ----------------------------------------------------------------------------

QList<QRectF> KDocument::visionGroups(QList<QList<QPointF>> &marks) const
{
    const int groups = visionGroupCount();
    QList<QRectF> result;
    for (int g = 0; g < groups; ++g) {
        result.append(QRectF());
        marks.append(QList<QPointF>());
    }
    // Lists the caller already had in marks are left alone; base is the index of the first one
    // added here. With 2 lists present and 8 groups, group 3 writes to marks[5].
    const int base = marks.size() - groups;
    for (const KEntityHandle &e : orderedEntities()) {
        const int g = e->visionGroup();
        if (g >= groups)
            continue;
        const QRectF r = e->extentsRect();
        if (e->testState(KEntity::MarkerState))
            marks[base + g].append(r.center());
        if (g != 0)
            result[g] = result.at(g).isNull() ? r : result.at(g).united(r);
    }
    return result;
}

// Recomputes the flags from all entities, so it also clears those of groups that have become
// empty. Flag 0 stays false in every case.
void KDocument::updateVisionGroupHasValue() const
{
    QList<bool> used;
    for (int g = 0; g < visionGroupCount(); ++g)
        used.append(false);
    for (const KEntityHandle &e : orderedEntities()) {
        const int g = e->visionGroup();
        if (g != 0 && g < used.size())
            used[g] = true;
    }
    KUserSetting::instance()->setIsVisionGroupHasValue(used);
}

// The cheap counterpart of updateVisionGroupHasValue for one entity: it can set a flag but not
// clear one, and it ignores a group beyond the length of the stored list, which that method
// determines.
void KDocument::markVisionGroupUsed(const KEntityHandle &entity)
{
    if (!entity)
        return;
    QList<bool> used = KUserSetting::instance()->isVisionGroupHasValue();
    const int g = entity->visionGroup();
    if (g == 0 || g >= used.size())
        return;
    used[g] = true;
    KUserSetting::instance()->setIsVisionGroupHasValue(used);
}

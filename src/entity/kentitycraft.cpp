// The entity's cut paths with craft, the compensated entity, the break-up
// grid, the micro-joint split and the craft setters of the editing commands.

#include "kentity.h"

#include "kentitycircle.h"
#include "kentitycontour_p.h"
#include "kentityconvert.h"
#include "kentityviewlink.h"

#include "craft/kcornerangle.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QString &keyBreakUp = KCraftKey::breakUp;
const QString &keyCompensate = KCraftKey::compensate;
const QString &keyOverCut = KCraftKey::overCut;
const QString &keyRingCut = KCraftKey::ringCut;
const QString &keyCoolPoint = KCraftKey::coolPoint;

// A single arc of at least this sweep is a full circle.
constexpr double kFullCircleSweep = 6.28;
// Most break-up lines in one direction.
constexpr double kMaxBreakUpLines = 10000.0;

KUserSetting *settings()
{
    return KUserSetting::instance();
}

// The lead back into the cut after a micro-joint, from the lead-in settings.
LeadCraftInfo leadFromSettings()
{
    KUserSetting *s = settings();
    LeadCraftInfo ld;
    // Only the two lowest bits count, so a setting of 5 acts as 1.
    ld.t = quint8(s->leadInType() & 3);
    ld.a = s->leadInAngle() * 0.017453292519943295;
    // An angle that is zero, negative or NaN becomes a quarter turn, except for type 1, which
    // keeps the angle as set.
    if (!(ld.a > 0.0) && ld.t != 1)
        ld.a = 1.5707963267948966;
    ld.oa = 0.0;
    ld.ll = s->leadInLength();
    ld.al = s->leadInRadius();
    ld.ot = 0;
    ld.i = 0;
    return ld;
}

void clearInvalidLeads(KCraftMap &craft)
{
    // The record is overwritten with a default one rather than removed from the map.
    setCraftInvalidLead(craft, InvaildLeadCraftInfo());
}

bool acceptedFraction(double t)
{
    // Only NaN and infinity are refused here; finite values outside 0 to 1 pass and are clamped
    // later in edgePositionAt.
    if (std::isfinite(t))
        return true;
    qWarning().noquote() << QStringLiteral("轮廓位置无效, 已忽略:") << t;
    return false;
}

} // namespace

// ---- cut paths ------------------------------------------------------------------

void KEntity::refreshCutPathCache() const
{
    // The cut path is computed on the entity's own map: it consumes "pclead"
    // and keeps the applied leads. This object's owner thread is the only
    // one that gets here (see cutPath).
    KCraftMap &own = const_cast<KCraftMap &>(craft);
    // Edge indices from a job file are checked against the chain once, here,
    // where the craft is first used; what does not fit is dropped for good.
    dropUnplaceableCraft(own, edgeChain.edges);
    // contourIsChain is cleared before the path is made because keepContourLoopOnce only ever sets
    // it to true; a value from the last refresh would otherwise survive a change of craft.
    bool failed = false;
    contourIsChain = false;
    cutPathCache = edgeChain.craftCutPath(own, &failed, &cutContourCache);
    // A chord run makes its edges afresh on every read: once for both
    // where both walk it.
    const int chainEdges = int(edgeChain.edges.size());
    // The sizes are compared first so that the chain is copied only if both helpers will get as
    // far as comparing edges. On a mismatch they return on the size alone and need no copy.
    if (edgeChain.edges.isRun() && cutPathCache.size() == chainEdges && cutContourCache.size() == 1
        && cutContourCache.first().size() == chainEdges) {
        const std::vector<KEdge> chain = edgeChain.edges;
        keepContourLoopOnce(*this, chain);
        noteCutPathIsChain(*this, chain);
    } else {
        keepContourLoopOnce(*this, edgeChain.edges);
        noteCutPathIsChain(*this, edgeChain.edges);
    }
    // compensationFailed still holds the result of the previous refresh here, so it must be
    // updated after this test. A refresh that succeeds resets it, and the next failure is reported
    // again.
    if (failed && !compensationFailed) {
        // Said once per failing craft, not at every redraw.
        qWarning().noquote() << QStringLiteral("补偿失败, 按原轮廓生成路径");
        KEntityViewLink::notifyMainViewWarning(QStringLiteral("补偿失败"), 1);
    }
    compensationFailed = failed;
    if (own.contains(keyBreakUp)) {
        const BreakUpInfo info = craftBreakUp(own);
        // Converting a double outside the range of int is undefined, so the counts are limited
        // first: 3e9 becomes 1e9 and NaN becomes 0. The limit also leaves room for the + 1 in
        // breakUpGrid.
        const double xc = std::isfinite(info.xc) ? std::clamp(info.xc, -1e9, 1e9) : 0.0;
        const double yc = std::isfinite(info.yc) ? std::clamp(info.yc, -1e9, 1e9) : 0.0;
        // The grid is laid over the compensated outline, not over the plain chain, so its lines
        // end where the compensated contour runs.
        breakUpPath = breakUpGrid(edgeChain.compensatedPath(own, 0.05), info.isP, int(xc), int(yc), info.sp);
    }
}

KCutPath KEntity::computeCutPath(double tol, bool *compensationFailed) const
{
    // Works on a chain of its own at the caller's tolerance and leaves the entity's cached paths
    // alone. The craft is copied because craftCutPath changes the map it is given.
    KEdgeChain fresh;
    fresh.build(*this, tol);
    fresh.setFlag(KEdgeChain::Negative, isNegative());
    KCraftMap copy = craft;
    return fresh.craftCutPath(copy, compensationFailed);
}

KCutPath KEntity::contour(double tol) const
{
    // No craft is applied here, so the Negative flag that the neighbouring methods set is left
    // out.
    KEdgeChain fresh;
    fresh.build(*this, tol);
    return fresh.toCutPath();
}

KCutPath KEntity::compensatedContour(double tol) const
{
    KEdgeChain fresh;
    fresh.build(*this, tol);
    // The flag has to be set before compensatedPath is called, since the chain was built fresh and
    // the compensation is computed from it.
    fresh.setFlag(KEdgeChain::Negative, isNegative());
    return fresh.compensatedPath(craft, tol);
}

KEntityHandle KEntity::createCompensatedEntity(double tol, int layerIndex) const
{
    KCraftMap copy = craft;
    KEdgeChain fresh;
    fresh.build(*this, tol);
    fresh.setFlag(KEdgeChain::Negative, isNegative());
    std::vector<KEdge> edges = fresh.compensated(craftCompensate(copy), tol);
    // If compensation yields no edges, the new entity takes the plain contour instead of being
    // empty.
    if (edges.empty())
        edges = fresh.edges;

    KEntityHandle made;
    // The limit is slightly below a full turn (6.28319) to allow for rounding. As a polyline such
    // an arc would be split into two halves; here it stays one circle with its start angle.
    if (edges.size() == 1 && edges.front().isArc() && std::abs(edges.front().sweep()) >= kFullCircleSweep) {
        // A full circle keeps its turning direction.
        const KEdge &c = edges.front();
        made = makeEntity<KEntityCircle>(c.centre().x(), c.centre().y(), c.radius(), c.startAngle(),
                                         c.sweep() < 0.0);
    } else {
        made = toPolylineEntity(KCutPath(edges));
    }
    // Craft refers to edges by index, and the compensated outline can have other edges than the
    // chain, so the records are mapped over before they are stored.
    KCraftMap moved = fresh.remapCraft(edges, copy, true, true, true);
    // The offset is already part of the new geometry; left in the map, compensation would be
    // applied a second time.
    moved.remove(keyCompensate);
    made->setLayer(layerIndex, true);
    made->setCraftMap(moved);
    return made;
}

KEntityList KEntity::bombMicroJoints() const
{
    // The path with its craft is split, not the plain contour, because only the former has the
    // gaps left by the joints.
    const KCutPath path = cutPath();
    const QList<KCutPath> pieces = path.splitAtGaps(0.0);
    if (pieces.isEmpty())
        return {clone()};
    // Edges with one of these flags belong to leads, links, cool points or curve control and not
    // to the outline of the part.
    const quint16 notContour = KEdge::Link | KEdge::CoolPoint | KEdge::Lead | KEdge::BezierControl;
    QList<KCutPath> parts;
    for (const KCutPath &piece : pieces) {
        KCutPath kept;
        for (const KEdge &e : piece)
            if (!(e.flags() & notContour) && e.length() != 0.0)
                kept.append(e);
        if (!kept.isEmpty())
            parts.append(kept);
    }
    // On a closed contour the last piece may run on into the first through
    // the start point: then the two are one stretch of the part.
    if (parts.size() > 1 && isClosed()) {
        const QPointF a = parts.last().endPoint(), b = parts.first().startPoint();
        if (std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6) {
            // The last piece is taken out of the list before the first is appended to it, so no
            // stretch appears twice: A, B, C with C ending where A starts becomes C+A, B.
            KCutPath joined = parts.takeLast();
            joined.append(parts.first());
            parts.first() = joined;
        }
    }
    KEntityList result;
    for (const KCutPath &part : parts)
        result.append(cutPathToFlatEntity(part));
    return result;
}

KCutPath KEntity::breakUpGrid(const KCutPath &outline, bool byCount, int nx, int ny, double spacing)
{
    KCutPath result;
    if (outline.isEmpty())
        return result;
    const QRectF r = outline.boundingRect();
    double dx = spacing, dy = spacing;
    if (byCount) {
        // nx lines inside the rectangle make nx + 1 columns: a width of 100 with nx = 3 gives a
        // step of 25. A count of -1 divides by zero and is refused by the check below.
        dx = r.width() / (nx + 1);
        dy = r.height() / (ny + 1);
    }
    // Steps that would never reach the far side, or lines by the million.
    if (!(dx > 0.0) || !(dy > 0.0) || !std::isfinite(dx) || !std::isfinite(dy)
        || r.width() / dx > kMaxBreakUpLines || r.height() / dy > kMaxBreakUpLines) {
        qWarning().noquote() << QStringLiteral("碎料分割参数无效, 未生成分割线:") << dx << dy;
        return result;
    }
    QList<KCutPath> lines;
    // The first line lies on the edge of the rectangle and the far edge is left out: with a height
    // of 100 and a step of 25 the lines are at 0, 25, 50 and 75 from the top. Horizontal lines
    // come first in the result, then vertical ones.
    for (double y = r.top(); y < r.bottom(); y += dy)
        lines.append(KCutPath{KEdge::makeLine(QPointF(r.left(), y), QPointF(r.right(), y))});
    for (double x = r.left(); x < r.right(); x += dx)
        lines.append(KCutPath{KEdge::makeLine(QPointF(x, r.top()), QPointF(x, r.bottom()))});

    // Crossings are looked for on the outline broken into short chords, while the inside test
    // further down uses the outline itself.
    const KCutPath fine = outline.discretized(0.05);
    for (const KCutPath &gridLine : lines) {
        QList<KCutPathPosition> hits = gridLine.intersectionsWith(fine);
        if (hits.isEmpty())
            continue;
        // Neighbouring ratios become the intervals to test, so they must be in order along the
        // line.
        std::sort(hits.begin(), hits.end(),
                  [](const KCutPathPosition &a, const KCutPathPosition &b) { return a.pathRatio < b.pathRatio; });
        QList<double> ratios;
        // The line's own ends are added so that the stretches beyond the outermost crossings are
        // tested too: crossings at 0.2 and 0.7 give the intervals 0 to 0.2, 0.2 to 0.7 and 0.7 to
        // 1.
        if (hits.first().pathRatio != 0.0)
            ratios.append(0.0);
        for (const KCutPathPosition &h : hits)
            ratios.append(h.pathRatio);
        if (hits.last().pathRatio != 1.0)
            ratios.append(1.0);
        const KEdge &edge = gridLine.first();
        for (int i = 1; i < ratios.size(); ++i) {
            // Two crossings at the same place enclose nothing.
            if (ratios[i] == ratios[i - 1])
                continue;
            KEdge piece = edge.subEdgeByRatio(ratios[i - 1], ratios[i]);
            // Both ends are trimmed by 0.001 next, so a piece must be longer than the two trims
            // together.
            if (!(piece.length() > 0.002))
                continue;
            // The ends of a piece normally lie on the outline, where inside and outside are hard
            // to tell apart, so points slightly further in are tested. Only this copy is trimmed;
            // the piece itself keeps its full length.
            KEdge inner = piece;
            inner.splitAt(0.001);
            inner = inner.splitAt(inner.length() - 0.001);
            if (!outline.containsPoint(inner.startPoint()) || !outline.containsPoint(inner.endPoint()))
                continue;
            // The pieces form one continuous path, so a link bridges the way from the last kept
            // piece to this one. Its flag tells it apart from a dividing line, and the path never
            // starts with a link.
            if (!result.isEmpty()) {
                KEdge link = KEdge::makeLine(result.last().endPoint(), piece.startPoint());
                link.setFlag(KEdge::Link);
                link.setFlag(KEdge::BreakUp);
                result.append(link);
            }
            piece.setFlag(KEdge::Offset);
            piece.setFlag(KEdge::BreakUp);
            result.append(piece);
        }
    }
    return result;
}

// ---- craft setters -----------------------------------------------------------------

namespace {

// The edge and the position on it at fraction t of the chain's length,
// snapped to the edge's ends within 0.01.
bool edgePositionAt(const KEdgeChain &chain, double t, int &edgeIndex, double &position)
{
    // Without this test the fallback below would return edge index -1.
    if (chain.edges.empty())
        return false;
    // clamp would let NaN through, so callers check with acceptedFraction first. The fraction
    // counts length, not edges: on edges of 10 and 30, t = 0.5 is at length 20, a third of the way
    // along edge 1.
    const double f = std::clamp(t, 0.0, 1.0);
    const KCutPathPosition pos = chain.toCutPath().positionAtRatio(f);
    if (!pos.found) {
        // At or beyond the very end: the end of the last edge.
        edgeIndex = int(chain.edges.size()) - 1;
        position = 1.0;
        return true;
    }
    edgeIndex = pos.edgeIndex;
    position = pos.edgeRatio;
    return true;
}

} // namespace

void KEntity::appendCoolPoint(double t)
{
    if (type() == POINT || !acceptedFraction(t))
        return;
    // The index stored in the craft refers to the edge chain, so the chain is built before the
    // position is looked up.
    buildEdgeChain();
    int idx = 0;
    double p = 0.0;
    if (!edgePositionAt(edgeChain, t, idx, p))
        return;
    // The record is created only if it is missing, so that cool points already set are not
    // replaced.
    if (!craft.contains(keyCoolPoint))
        setCraftCoolPoint(craft, false);
    addCraftCoolPoint(craft, idx, p);
    clearInvalidLeads(craft);
    setState(CutPathDirtyState, true);
}

void KEntity::appendMicroJoint(double t, double width)
{
    if (type() == POINT || !acceptedFraction(t))
        return;
    // Written so that NaN, infinity, zero and negative widths all fail; nothing has been changed
    // yet at this point.
    if (!(std::isfinite(width) && width > 0.0)) {
        qWarning().noquote() << QStringLiteral("微连宽度无效, 已忽略:") << width;
        return;
    }
    buildEdgeChain();
    int idx = 0;
    double p = 0.0;
    if (!edgePositionAt(edgeChain, t, idx, p))
        return;
    KUserSetting *s = settings();
    MicroJointCraftInfo mj;
    // The avoidance values are read from the settings anew at each call.
    mj.aa = s->microJointAvoidAngle();
    mj.al = s->microJointAvoidLength();
    setCraftMicroJoint(craft, mj);
    EdgeMicroJoint joint;
    // The joint gets its own lead record, filled from the settings as they are now.
    joint.ld = leadFromSettings();
    joint.ld.n = s->referenceInNoLaser() ? 1 : 0;
    joint.l = width;
    joint.a = false;
    addCraftMicroJoint(craft, idx, p, joint);
    clearInvalidLeads(craft);
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

void KEntity::setEdgeMicroJoint(int edgeIndex, double position, const EdgeMicroJoint &record)
{
    // The caller supplies the edge index, which is not checked here; refreshCutPathCache drops
    // records that do not fit the chain. Unlike appendMicroJoint this sets no dirty state and
    // keeps the invalid leads, so a caller that needs a new path has to mark it.
    if (!std::isfinite(position))
        return;
    addCraftMicroJoint(craft, edgeIndex, position, record);
}

void KEntity::setBreakUp(bool enable)
{
    if (type() == POINT)
        return;
    if (enable) {
        KUserSetting *s = settings();
        BreakUpInfo info;
        // Counts and spacing are both stored; isP decides which of them breakUpGrid uses.
        info.isP = s->breakUpIsUsePartCount();
        info.xc = double(s->breakUpXPartCount());
        info.yc = double(s->breakUpYPartCount());
        info.sp = s->breakUpSpacing();
        setCraftBreakUp(craft, info);
    } else {
        craft.remove(keyBreakUp);
    }
    setState(CutPathDirtyState, true);
}

void KEntity::setCompensate(bool enable, const CompensateCraftInfo &record)
{
    // A fly-cut group is refused as a whole, for switching off as well as on.
    if (type() == POINT || testState(FlyCutGroupState))
        return;
    if (enable) {
        // Only a record about to be stored is checked; switching off ignores it.
        if (!std::isfinite(record.l)) {
            qWarning().noquote() << QStringLiteral("补偿值无效, 已忽略:") << record.l;
            return;
        }
        setCraftCompensate(craft, record);
    } else {
        craft.remove(keyCompensate);
    }
    // The offset moves the outline, so the bounds are out of date along with the path.
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

void KEntity::setMutiCircle(bool enable)
{
    if (type() == POINT)
        return;
    if (enable) {
        OverCutCraftInfo oc;
        oc.b = true;
        oc.l = double(settings()->mutiCircle());
        // setOverCut uses the same key, so the two exclude each other: the later call replaces the
        // record, and switching either one off removes whichever was set.
        setCraftOverCut(craft, oc);
    } else {
        craft.remove(keyOverCut);
    }
    setState(CutPathDirtyState, true);
}

void KEntity::setOverCut(bool gap, bool enable)
{
    if (type() == POINT)
        return;
    if (enable) {
        OverCutCraftInfo oc;
        oc.b = false;
        // A gap is stored as the negated setting: a value of 3 gives -3 for a gap and 3 for an
        // overcut.
        oc.l = gap ? -settings()->overCutValue() : settings()->overCutValue();
        setCraftOverCut(craft, oc);
    } else {
        craft.remove(keyOverCut);
    }
    setState(CutPathDirtyState, true);
}

void KEntity::setRingCut(bool enable)
{
    // Entities other than polylines are left as they are, even when switching off.
    if (type() != POLYLINE)
        return;
    if (enable) {
        KUserSetting *s = settings();
        RingCutCraftInfo rc;
        rc.n = s->ringCutNoLaser();
        rc.l = s->ringCutLength();
        rc.a = s->ringCutMaxAngle();
        setCraftRingCut(craft, rc);
    } else {
        craft.remove(keyRingCut);
    }
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

void KEntity::setStartPoint(double t)
{
    if (!acceptedFraction(t))
        return;
    buildEdgeChain();
    int idx = 0;
    double p = 0.0;
    if (!edgePositionAt(edgeChain, t, idx, p))
        return;
    StartPointCraftInfo sp;
    // This value is carried over from an existing start point; the other fields are set anew
    // below.
    sp.v = craft.contains(KCraftKey::startPoint) ? craftStartPoint(craft).v : 0;
    sp.idx = idx;
    sp.p = p;
    // The -1 stays when the start lies inside an edge; a corner angle is computed only if it falls
    // on a vertex, within 1e-8 of either end.
    sp.va = -1.0;
    if (std::abs(p) <= 1e-8)
        sp.va = contourCornerAngle(edgeChain.edges, idx, isClockwise());
    else if (std::abs(p - 1.0) <= 1e-8)
        sp.va = contourCornerAngle(edgeChain.edges, idx + 1, isClockwise());
    setCraftStartPoint(craft, sp);
    setState(CutPathDirtyState | BoundsDirtyState, true);
}

// The craft commands of the dispatcher: compensation, over-cut, gap and
// multi-circle endings, ring-cut, batch craft to like shapes, start points,
// cooling points, corner angles at a clicked vertex, micro-joints (automatic,
// manual, at crossings, cut apart) and break-up.
//
// A command that changes only craft records the craft maps before and after
// (one KEntityCraftChangedCommand); a command that also changes an entity's
// direction or side replaces the entity by a changed clone (one
// KModifyEntityCommand on this dispatcher's document). Nothing is changed
// outside the one step it pushes.

#include "kactiondispatch.h"
#include "kcleanupworkers.h"

#include "craft/kedgechain.h"
#include "craft/kstartpointrules.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitycorner.h"
#include "entity/ksameshape.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QDebug>
#include <QtMath>

#include <cmath>
#include <functional>

namespace {

// The text goes to the log and, as a signal of the drawing view, to whoever listens there, so a
// refused command leaves a trace in both places.
void tell(const QString &text)
{
    qWarning().noquote() << text;
    emit KDrawingView::instance()->notifyDrawInfo(text);
}

// Stops at the first value that is infinite or not a number, so one call gives at most one message
// however many values are bad.
bool numbersRefused(const char *command, std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) {
            tell(QStringLiteral("%1: %2").arg(QString::fromLatin1(command), KActionDispatch::tr("参数不是有效数字, 已拒绝")));
            return true;
        }
    return false;
}

// Craft lengths (compensation, over-cut, gap, ring-cut extension) lie
// within 0 .. 1000 mm; beyond that no machine means them.
constexpr double kMaxCraftLength = 1000.0;

// Both bounds are allowed: 0 and 1000 pass, while -0.1 and 1000.5 are refused. The test asks for
// the good range, so a value that is not a number fails it and is refused as well.
bool lengthRefused(const QString &what, double value)
{
    if (value >= 0.0 && value <= kMaxCraftLength)
        return false;
    tell(KActionDispatch::tr("%1 %2 mm 不在 0 到 %3 mm 之间, 已拒绝").arg(what).arg(value).arg(kMaxCraftLength));
    return true;
}

// True when the contour can be compensated by the record: the offset gives
// a contour (not none, which would leave the part cut without kerf).
bool takesCompensation(const KEntity &m, const CompensateCraftInfo &record, double tolerance)
{
    // The trial runs on a chain of its own, which leaves the entity's edgeChain untouched. The
    // Negative flag is set by hand from the entity.
    KEdgeChain chain;
    chain.build(m, tolerance);
    chain.setFlag(KEdgeChain::Negative, m.isNegative());
    if (chain.edges.empty())
        return true; // nothing to cut, nothing to compensate
    return !chain.compensated(record, tolerance).empty();
}

// True when two contours run through the same edges (within 1e-9 mm).
bool sameOutline(const KEntity &a, const KEntity &b)
{
    // Edges are compared pair by pair in path order, so the same outline begun at another edge or
    // run the other way counts as different. For arcs the centre and radius must agree too, since
    // equal end points alone do not fix an arc.
    const KCutPath pa = a.contour(0.001), pb = b.contour(0.001);
    if (pa.size() != pb.size())
        return false;
    auto near = [](const QPointF &p, const QPointF &q) { return QLineF(p, q).length() <= 1e-9; };
    auto ia = pa.begin();
    auto ib = pb.begin();
    for (; ia != pa.end(); ++ia, ++ib) {
        if (ia->isArc() != ib->isArc() || !near(ia->startPoint(), ib->startPoint()) || !near(ia->endPoint(), ib->endPoint()))
            return false;
        if (ia->isArc() && (!near(ia->centre(), ib->centre()) || std::abs(ia->radius() - ib->radius()) > 1e-9))
            return false;
    }
    return true;
}

// Cut order numbers of entities for a message: the first ten, then how many more.
QString orderNumbers(const KEntityList &entities)
{
    QStringList numbers;
    for (const KEntityHandle &e : entities) {
        if (numbers.size() == 10) {
            // The count is the size of the whole list: twelve entities give ten order numbers
            // followed by a text that holds 12.
            numbers.append(KActionDispatch::tr("等 %1 个").arg(entities.size()));
            break;
        }
        numbers.append(QString::number(e->order));
    }
    return numbers.join(QStringLiteral(", "));
}

// The three parallel lists of a craft command.
struct CraftRecord
{
    // An entity, its old craft and its new craft stand at the same index in the three lists, so
    // entries are added only through change().
    KEntityList entities;
    QList<KCraftMap> before, after;

    // The operation runs on the live entity, between the two copies of its craft map. The craft is
    // thus already changed when the command is built, and op must touch nothing but craft, because
    // the record holds nothing else to go back to.
    void change(const KEntityHandle &e, const std::function<void(KEntity &)> &op)
    {
        entities.append(e);
        before.append(e->craft);
        op(*e);
        after.append(e->craft);
    }
    KEntityCraftChangedCommand *command(const QString &text) const
    {
        return new KEntityCraftChangedCommand(entities, before, after, text);
    }
};

void modified() { KUserSetting::instance()->setIsModifyEntitys(true); }

} // namespace

// ---- picking ----------------------------------------------------------------------------------

KEntityHandle pickCraftPosition(KDocument *doc, const QPointF &point, KCutPathPosition &position)
{
    // The position is cleared first, so a caller that gets a null handle from the check below does
    // not read the result of an earlier pick.
    position = KCutPathPosition();
    if (!doc || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return KEntityHandle();
    const KEntityList all = flattenEntitys(doc->entities(), false, false);
    // The index is rebuilt on each pick from the boxes of the cut paths, because the pick that
    // follows measures against those same paths and not against the plain contours.
    doc->rebuildPathIndexWith([](const KEntityHandle &e) { return entityBox(e->cutPath().boundingRect()); }, all);
    KCutPathPosition hit;
    const KEntityHandle picked
        = doc->pickPathAt(point, hit, [](const KEntityHandle &e) { return e->cutPath(); });
    // A hit on a link, a lead or a Bezier control edge does not count as a hit on the contour;
    // such a click falls through to the plain entity pick at the end.
    if (picked && hit.found
        && !(hit.edge.hasFlag(KEdge::Link) || hit.edge.hasFlag(KEdge::Lead) || hit.edge.hasFlag(KEdge::BezierControl))) {
        // The hit lies on the cut path, while the caller gets a position on the contour, so the
        // hit point is projected onto the nearest place there.
        position = picked->contour(0.05).nearestPosition(hit.point);
        if (position.found)
            return picked;
    }
    return doc->pickEntityAt(point, position);
}

// ---- compensation, over-cut, ring-cut -------------------------------------------------------------

void KActionDispatch::compensateSelected(bool addOrClear)
{
    if (editRefused("compensateSelected", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    const double expand = s->compensateExpand(), reduce = s->compensateReduce();
    // The settings are checked only when compensation is added; clearing it works whatever values
    // are stored.
    if (addOrClear && numbersRefused("compensateSelected", {expand, reduce}))
        return;
    const int type = s->expandOrReduceType();
    if (addOrClear) {
        // The distances the type uses.
        const bool usesExpand = type == 1 || type == 2 || type == 3;
        const bool usesReduce = type == 0 || type == 2 || type == 3;
        if ((usesExpand && lengthRefused(tr("补偿值"), expand)) || (usesReduce && lengthRefused(tr("补偿值"), reduce)))
            return;
    }
    // The sign tells the direction: positive expands, negative shrinks. With expand 0.2 and reduce
    // 0.1, type 2 gives -0.1 for a negative entity and 0.2 for the rest, and type 3 gives 0.2 and
    // -0.1. An unknown type gives 0.0, which the smallest-distance test below stops when adding.
    auto distance = [&](const KEntity &m) {
        const bool inner = m.isNegative();
        switch (type) {
        case 0: return -reduce;
        case 1: return expand;
        case 2: return inner ? -reduce : expand;
        case 3: return inner ? expand : -reduce;
        default: return 0.0;
        }
    };
    const KEntityList selected = document()->selectedEntities();
    QList<QPair<KEntityHandle, KEntityList>> work;
    for (const KEntityHandle &e : selected) {
        if (e->type() == POINT || e->testState(KEntity::FlyCutGroupState))
            continue;
        // Each selected entity is kept together with its flattened members: the members take the
        // craft, while the selected entity supplies the order number for a message and the layer
        // for a copy.
        work.append({e, flattenEntity(e, false, false)});
    }
    // Every distance is tried before anything changes: one that is too
    // small stops the command with the drawing as it was.
    if (addOrClear) {
        // Written as a negated comparison, so a distance that is not a number is stopped here too.
        // The absolute value lets shrinking distances pass: -0.1 is fine, -0.0005 is too small.
        for (const auto &w : work)
            for (const KEntityHandle &m : w.second)
                if (!(std::fabs(distance(*m)) >= 0.001)) {
                    tell(tr("补偿值过小, 未补偿"));
                    return;
                }
    }
    CompensateCraftInfo record;
    record.r = s->isCompensateRound();
    // A contour that cannot take its distance (a shrink past half its width,
    // a circle shrunk to nothing) would be cut without kerf: the command is
    // refused, naming those contours, and nothing changes.
    if (addOrClear) {
        KEntityList refused;
        for (const auto &w : work) {
            for (const KEntityHandle &m : w.second) {
                // The trial gets its own copy of the record with the distance of this member,
                // since members of one group can lie on different sides and so differ in sign.
                CompensateCraftInfo r = record;
                r.l = distance(*m);
                if (m->type() != POINT && !takesCompensation(*m, r, s->splineToPolylineTol())) {
                    // The selected entity is noted once, at its first member that fails, so a
                    // group with several bad members appears once in the message.
                    refused.append(w.first);
                    break;
                }
            }
        }
        if (!refused.isEmpty()) {
            tell(tr("补偿值超出图形 %1 可补偿的范围, 未补偿").arg(orderNumbers(refused)));
            return;
        }
    }
    // Clearing never makes copies, even with the setting on; it goes through the craft record
    // below.
    const bool genNew = addOrClear && s->isGenNewCompensate();
    CraftRecord crafts;
    KEntityList copies;
    startProgress(selected.size());
    int step = 0;
    for (const auto &w : work) {
        for (const KEntityHandle &m : w.second) {
            // The one record is reused for all members and the lambda below reads it by reference,
            // so its distance has to be set before the craft is changed.
            record.l = distance(*m);
            if (genNew) {
                // The source keeps its own craft: the compensation is put on a clone, and the
                // entity created from that clone is what enters the drawing.
                const KEntityHandle c = m->clone();
                KCraftMap map = m->craft;
                setCraftCompensate(map, record);
                c->setCraftMap(map);
                const KEntityHandle made = c->createCompensatedEntity(s->splineToPolylineTol(), w.first->layer());
                // A copy that is its source again would be cut twice.
                if (made && KDocument::canHold(made) && !sameOutline(*made, *m))
                    copies.append(made);
            } else {
                crafts.change(m, [&](KEntity &x) { x.setCompensate(addOrClear, record); });
            }
        }
        updateProgress(++step);
    }
    endProgress();
    // The list of removed entities is empty, so the originals stay beside the new copies and undo
    // has only the copies to take out.
    if (genNew)
        pushOnOwnDocument(new KModifyEntityCommand({}, copies, QStringLiteral("compensate-genNew")));
    else
        push(crafts.command(QStringLiteral("compensate")));
    modified();
}

void KActionDispatch::overCutSelected(bool isGap, bool isAdd)
{
    if (editRefused("overCutSelected", true))
        return;
    // Adding needs a usable value from the settings; removing skips both checks. The choice
    // between gap and over-cut changes only the wording of the refusal here.
    if (isAdd && numbersRefused("overCutSelected", {KUserSetting::instance()->overCutValue()}))
        return;
    if (isAdd && lengthRefused(isGap ? tr("缺口长度") : tr("过切长度"), KUserSetting::instance()->overCutValue()))
        return;
    CraftRecord crafts;
    // A selected group is passed over and its members are not visited, unlike in the multi-circle
    // and ring-cut commands, which flatten the selection first.
    for (const KEntityHandle &e : document()->selectedEntities())
        if (e->type() != GROUP)
            crafts.change(e, [&](KEntity &x) { x.setOverCut(isGap, isAdd); });
    modified();
    push(crafts.command(QStringLiteral("gap")));
}

void KActionDispatch::mutiCircleSelected(bool isMutiCircle)
{
    if (editRefused("mutiCircleSelected", true))
        return;
    const int turns = KUserSetting::instance()->mutiCircle();
    // The range of 1 to 1000 turns is asked only when the craft is switched on, so it can be taken
    // off even while the stored count is out of range.
    if (isMutiCircle && (turns < 1 || turns > 1000)) {
        tell(tr("切割圈数无效, 已拒绝"));
        return;
    }
    CraftRecord crafts;
    for (const KEntityHandle &e : flattenEntitys(document()->selectedEntities(), false, false))
        crafts.change(e, [&](KEntity &x) { x.setMutiCircle(isMutiCircle); });
    modified();
    push(crafts.command(QStringLiteral("mutiCircleSelected")));
}

void KActionDispatch::ringCutSelected(bool addOrClear)
{
    if (editRefused("ringCutSelected", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    // Both settings must be finite, but only the length is also held to the allowed range; the
    // angle has no bounds here.
    if (addOrClear && numbersRefused("ringCutSelected", {s->ringCutLength(), s->ringCutMaxAngle()}))
        return;
    if (addOrClear && lengthRefused(tr("环切外延长度"), s->ringCutLength()))
        return;
    CraftRecord crafts;
    for (const KEntityHandle &e : flattenEntitys(document()->selectedEntities(), false, false))
        crafts.change(e, [&](KEntity &x) { x.setRingCut(addOrClear); });
    modified();
    push(crafts.command(QStringLiteral("ringCut")));
}

// ---- batch craft ------------------------------------------------------------------------------------

namespace {

// The target with the template's craft, as a new entity (reversed first when
// it runs the other way), or a null handle when its edges cannot be matched.
KEntityHandle craftedLikeShape(const KEntityHandle &t, const KEntityHandle &x0)
{
    // Both shapes must run the same way before their edges are compared, because craft is carried
    // over by edge index and the indexes of opposite runs count in opposite directions.
    const KEntityHandle x = t->isClockwise() != x0->isClockwise() ? x0->reversed() : x0->clone();
    if (!x)
        return KEntityHandle();
    // The new entity takes its properties from the one it replaces, not from the template.
    x0->copyPropertiesTo(x);
    if (t->isClockwise() != x0->isClockwise())
        x->remapEdgeCraftReversed();
    x->setState(KEntity::SelectedState, true);
    // The side, however, follows the template, and it is set on both the entity and its chain so
    // that the two agree.
    x->setState(KEntity::NegativeState, t->isNegative());
    x->edgeChain.setFlag(KEdgeChain::Negative, t->isNegative());
    t->buildEdgeChain();
    x->buildEdgeChain();
    const std::vector<KEdge> &te = t->edgeChain.edges;
    const std::vector<KEdge> &xe = x->edgeChain.edges;
    if (te.empty() || xe.empty())
        return KEntityHandle();
    // The shift lays the lower corner of the target's bounds on that of the template, so edges can
    // be matched in the template's coordinates. With minimum corners (110, 5) and (10, 5) it is
    // (-100, 0).
    const QPointF shift(t->minX - x->minX, t->minY - x->minY);
    std::vector<KEdge> moved;
    for (const KEdge &e : xe)
        moved.push_back(e.translated(shift.x(), shift.y()));
    KCraftMap map = t->edgeChain.remapCraft(moved, craftItems(t->craft), true, true, true);
    int c = 0;
    // The offset c leads from an edge index of the template to the index of the like edge on the
    // target. It stays 0 when the edge lists already agree; otherwise isSameShape supplies it, and
    // a negative answer means there is no match.
    if (edgeListsDiffer(te, xe, 0))
        c = isSameShape(t, x);
    if (c < 0)
        return KEntityHandle();
    const int n = int(xe.size());
    if (t->craft.contains(KCraftKey::startPoint)) {
        StartPointCraftInfo sp = craftStartPoint(t->craft);
        // The index wraps round the closed run of n edges: with n = 4, index 3 and offset 2 it
        // becomes 5 % 4 = 1. Adding n before the second remainder keeps a negative sum in range,
        // so -1 becomes 3.
        sp.idx = ((sp.idx + c) % n + n) % n;
        setCraftStartPoint(map, sp);
    }
    // This has to come before the loop, so that it cannot touch the joints which the loop puts on
    // from the template.
    x->setAutoMicroJoint(false);
    const CraftEdges edges = craftEdges(t->craft);
    for (auto it = edges.edges.cbegin(); it != edges.edges.cend(); ++it)
        for (auto j = it.value().mjs.cbegin(); j != it.value().mjs.cend(); ++j)
            x->setEdgeMicroJoint(((it.key() + c) % n + n) % n, j.key(), j.value());
    // The joints were set on x under shifted indexes, so the edges entry of x is the one that
    // counts. It replaces whatever the remapping put into the map, or clears that entry when x has
    // none.
    if (x->craft.contains(KCraftKey::edges))
        map.insert(KCraftKey::edges, x->craft.value(KCraftKey::edges));
    else
        map.remove(KCraftKey::edges);
    if (t->craft.contains(KCraftKey::microJoint))
        map.insert(KCraftKey::microJoint, t->craft.value(KCraftKey::microJoint));
    // The finished map takes the place of the target's craft, so anything that should survive must
    // be in the map by now.
    x->setCraftMap(map);
    x->setState(KEntity::CutPathDirtyState | KEntity::BoundsDirtyState, true);
    return x;
}

// Pairs members by a number made from their shape, not by their place in the list. Pairs may
// already hold some entries when the result is false, so the caller must not use them then.
bool pairGroupMembers(const KEntityList &a, const KEntityList &b, QList<QPair<KEntityHandle, KEntityHandle>> &pairs)
{
    if (a.size() != b.size())
        return false;
    auto keyed = [](const KEntityList &list, QMap<double, KEntityHandle> &map) {
        for (const KEntityHandle &e : list) {
            // A nested group has no single chain to compare, so a group that contains one is not
            // paired at all.
            if (e->type() == GROUP)
                return false;
            e->buildEdgeChain();
            // The key is area plus length plus edge count: a square with area 100, length 40 and 4
            // edges gets 144. The map sorts by it, which brings like members to the same rank in
            // both groups; members with exactly the same key share one entry, and the last one
            // stays.
            map.insert(e->edgeChain.area + e->edgeChain.length + double(e->edgeChain.edges.size()), e);
        }
        return true;
    };
    QMap<double, KEntityHandle> ma, mb;
    if (!keyed(a, ma) || !keyed(b, mb) || ma.size() != mb.size())
        return false;
    for (auto i = ma.cbegin(), j = mb.cbegin(); i != ma.cend(); ++i, ++j) {
        // Keys at the same rank may differ by at most 0.01; one larger difference rejects the
        // whole pairing.
        if (!(std::fabs(i.key() - j.key()) <= 0.01))
            return false;
        pairs.append({i.value(), j.value()});
    }
    return true;
}

} // namespace

// Exactly one selected entity serves as the template. The other entities of the document on its
// layer that have a like shape are replaced by copies carrying its craft, all in one step.
void KActionDispatch::batchChangeCraft()
{
    if (editRefused("batchChangeCraft", true))
        return;
    clearSameShapeCache();
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    if (selected.size() != 1)
        return;
    const KEntityHandle t = selected.first();
    KEntityList removed, added;
    for (const KEntityHandle &x : doc->entities()) {
        if (x == t || x->layer() != t->layer())
            continue;
        if (t->type() == GROUP && x->type() == GROUP) {
            QList<QPair<KEntityHandle, KEntityHandle>> pairs;
            const auto *tg = static_cast<const KEntityGroup *>(t.data());
            const auto *xg = static_cast<const KEntityGroup *>(x.data());
            if (!pairGroupMembers(tg->children(), xg->children(), pairs))
                continue;
            KEntityList children = xg->children();
            bool changed = false;
            for (const auto &p : pairs) {
                // The pairing compares only sums, which unlike shapes can share, so the real shape
                // test follows here. A pair that fails it keeps its old member while the others
                // can still change.
                if (!p.first->isLikeShape(*p.second, 0.001))
                    continue;
                const KEntityHandle made = craftedLikeShape(p.first, p.second);
                if (!made)
                    continue;
                // The new member takes the place of the old one in a copy of the child list, so
                // the order within the group stays and the original group is not altered.
                children[children.indexOf(p.second)] = made;
                changed = true;
            }
            if (!changed)
                continue;
            // A group is replaced as a whole: a new one is built from the mixed list of old and
            // new children, and it inherits the originals and the properties of the old group.
            const KEntityHandle group = makeEntity<KEntityGroup>(children, xg->originals());
            x->copyPropertiesTo(group);
            removed.append(x);
            added.append(group);
        } else if (t->isLikeShape(*x, 0.001)) {
            const KEntityHandle made = craftedLikeShape(t, x);
            if (made && KDocument::canHold(made)) {
                removed.append(x);
                added.append(made);
            }
        }
    }
    pushOnOwnDocument(new KModifyEntityCommand(removed, added, QStringLiteral("batchChangeCraft")));
}

// ---- start points, cooling points, corners ------------------------------------------------------------

bool KActionDispatch::appendCoolPoint(QPointF point)
{
    if (editRefused("appendCoolPoint", true))
        return false;
    KCutPathPosition pos;
    const KEntityHandle e = pickCraftPosition(document(), point, pos);
    if (!e)
        return false;
    CraftRecord crafts;
    // The clicked place is stored as a ratio along the path, not as a point.
    crafts.change(e, [&](KEntity &x) { x.appendCoolPoint(pos.pathRatio); });
    push(crafts.command(QStringLiteral("appendCoolPoint")));
    return true;
}

void KActionDispatch::autoCoolPointSelect(bool addOrClear)
{
    if (editRefused("autoCoolPointSelect", true))
        return;
    // Only adding depends on the angle from the settings, so clearing goes ahead whatever is
    // stored there.
    if (addOrClear && numbersRefused("autoCoolPointSelect", {KUserSetting::instance()->coolAngle()}))
        return;
    const KEntityList selected = document()->selectedEntities();
    startProgress(selected.size());
    CraftRecord crafts;
    int step = 0;
    for (const KEntityHandle &e : selected) {
        // The members of a group get their points inside this one step; the
        // group itself stays as it is.
        for (const KEntityHandle &m : e->type() == GROUP ? flattenEntity(e, false, false) : KEntityList{e})
            if (m->type() != GROUP)
                crafts.change(m, [&](KEntity &x) { x.setAutoCoolPoint(addOrClear); });
        updateProgress(++step);
    }
    endProgress();
    modified();
    push(crafts.command(QStringLiteral("setAutoCoolPoint")));
}

// Changes nothing in the drawing; it only names the operation that the view is to carry out next.
void KActionDispatch::setStartPoint()
{
    KViewDispatch::instance()->setCurrentOperation(QStringLiteral("appointStartPoint"));
}

// The first point is p0, and p2 is the third point when the list has one. With one or two points
// p2 equals p0 and the call counts as a single click. With two distinct clicks p2 picks the place
// on the contour, while p0 is the far end of the lead-in.
bool KActionDispatch::setStartPoint(QList<QPointF> pts)
{
    if (editRefused("setStartPoint", true))
        return false;
    if (pts.isEmpty())
        return false;
    const QPointF p0 = pts.first();
    const QPointF p2 = pts.size() > 2 ? pts.at(2) : p0;
    for (const QPointF &p : {p0, p2})
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    const bool twoClicks = !(p0 == p2);
    KCutPathPosition pos;
    const KEntityHandle picked = pickCraftPosition(document(), twoClicks ? p2 : p0, pos);
    if (!picked)
        return false;
    // The side can change with a two-click lead-in: the entity is then
    // replaced by a changed clone, when it stands in the drawing itself.
    const bool topLevel = document()->entities().contains(picked);
    const KEntityHandle e = topLevel ? picked->clone() : picked;
    // The old craft is saved before any change, because for a group member e is the picked entity
    // itself and not a clone.
    const KCraftMap before = picked->craft;
    bool leadFromP0 = false;
    if (e->isClosed()) {
        e->setStartPoint(pos.pathRatio);
        LeadCraftInfo li = craftLeadIn(e->craft);
        // The effective lead-in is worked out from the craft that already holds the new start
        // point, so this must stay after setStartPoint above.
        if (e->type() == POLYLINE && e->craft.contains(KCraftKey::leadIn))
            li = effectiveLeadInAtStartPoint(e->craft, e->isNegative());
        e->setLeadIn(li);
        if (twoClicks) {
            const double dx = p0.x() - p2.x();
            QPointF test;
            if (std::fabs(dx) < 1e-6) {
                // On a nearly vertical line the slope would divide by almost zero, so the test
                // point steps 0.009 up or down instead.
                test = QPointF(p2.x(), p2.y() + (p0.y() > p2.y() + 1e-10 ? 0.009 : -0.009));
            } else {
                const double slope = (p0.y() - p2.y()) / dx;
                const double step = dx > 1e-10 ? 0.009 : -0.009;
                // The test point lies just off p2 on the line towards p0: for p2 (0, 0) and p0
                // (10, 5) the slope is 0.5 and the point is (0.009, 0.0045).
                test = QPointF(p2.x() + step, p2.y() + slope * step);
            }
            // Where the lead-in comes from decides the side: a test point inside the contour makes
            // the entity negative, one outside makes it positive.
            const bool inner = e->contour(0.05).containsPoint(test);
            // A member of a group is changed in place and undone through its craft map alone,
            // which does not hold the side, so its side is left as it is.
            if (topLevel) {
                e->setState(KEntity::NegativeState, inner);
                e->edgeChain.setFlag(KEdgeChain::Negative, inner);
            }
            leadFromP0 = true;
        }
    } else if (twoClicks && pos.edgeIndex == 0 && pos.edgeRatio < 0.1) {
        // An open contour takes the lead-in only near its beginning, within the first tenth of its
        // first edge: on an edge 50 long, within 5 of its start.
        leadFromP0 = true;
    }
    if (leadFromP0) {
        // The edge is split on a copy, so the contour itself is not cut.
        KEdge edge = pos.edge;
        const KEdge rest = edge.splitAt(pos.edgeRatio * edge.length());
        Q_UNUSED(rest)
        const double d = edge.startTangentAngle();
        const double theta = std::atan2(p0.y() - p2.y(), p0.x() - p2.x());
        const double len = QLineF(p0, p2).length();
        const bool flip = e->isClockwise() != e->isNegative();
        // The lead-in angle is measured from the edge tangent d to the direction theta from p2 to
        // p0, with the sense turned round when direction and side disagree. For d = 0 and theta =
        // 90 degrees it is 270 degrees without the flip and 90 degrees with it.
        const double angle = (flip ? d - theta : theta - d) + M_PI;
        e->setLeadInFromPoint(len, len, angle, 1, false);
    }
    e->setState(KEntity::CutPathDirtyState | KEntity::BoundsDirtyState, true);
    if (topLevel)
        pushOnOwnDocument(new KModifyEntityCommand({picked}, {e}, QStringLiteral("setStartPoint")));
    else
        push(new KEntityCraftChangedCommand({e}, {before}, {e->craft}, QStringLiteral("setStartPoint")));
    return true;
}

void KActionDispatch::startPointCloseTo(QPointF p)
{
    if (editRefused("startPointCloseTo", true))
        return;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    KEntityList removed, added;
    for (const KEntityHandle &e : document()->selectedEntities()) {
        // Only closed polylines can move their start point this way; everything else in the
        // selection is left out of the step.
        if (e->type() != POLYLINE || !e->isClosed())
            continue;
        // The polyline returns a new entity, or a null handle, in which case the old one stays in
        // place.
        const KEntityHandle made = static_cast<const KEntityPolyline *>(e.data())->startPointCloseTo(p);
        if (!made)
            continue;
        removed.append(e);
        added.append(made);
    }
    pushOnOwnDocument(new KModifyEntityCommand(removed, added, QStringLiteral("startPointCloseTo")));
}

namespace {

// Gives the nearest polyline vertex, accepted up to a distance of 10. Picked and vertex may be
// filled even when the result is false, so they count only on true.
bool findNearestPolylineVertex(const QPointF &point, KDocument *doc, KEntityHandle &picked, int &vertex)
{
    double best = 0;
    bool found = false;
    // The search square reaches 100 to each side, well beyond the accepted 10; the distance test
    // at the end makes the final choice.
    for (const KEntityIndexEntry &hit :
         doc->queryEntities(QRectF(point.x() - 100, point.y() - 100, 200, 200))) {
        if (!hit.second || hit.second->type() != POLYLINE)
            continue;
        const QVector<KBulgeVertex> v = static_cast<const KEntityPolyline *>(hit.second.data())->vertexVector();
        for (int i = 0; i < v.size(); ++i) {
            const double d = QLineF(point, QPointF(v.at(i).x, v.at(i).y)).length();
            // The found flag marks the first vertex, because best starts at 0 and no distance
            // would be smaller. On a tie the vertex met first is kept.
            if (!found || d < best) {
                best = d;
                picked = hit.second;
                vertex = i;
                found = true;
            }
        }
    }
    return found && best <= 10.0;
}

void cornerAtVertex(KActionDispatch *dispatch, const QPointF &point, bool release, const char *text)
{
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    KEntityHandle picked;
    int vertex = 0;
    KDocument *doc = dispatch->document();
    if (!findNearestPolylineVertex(point, doc, picked, vertex))
        return;
    // The corner is worked into a clone, so a failed attempt leaves the drawing as it was.
    KEntityHandle clone = picked->clone();
    const bool ok = release ? releaseAngleAtVertex(clone, vertex) : reverseAngleAtVertex(clone, vertex);
    if (!ok || !clone)
        return;
    auto *step = new KModifyEntityCommand({picked}, {clone}, QString::fromLatin1(text));
    // The step goes through the plain push of the dispatcher, so it is bound to the document here
    // by hand; undo then acts on the document in which the vertex was found.
    step->document = doc;
    dispatch->push(step);
}

} // namespace

void KActionDispatch::setReleaseAngle(QPointF point)
{
    if (editRefused("setReleaseAngle", true))
        return;
    cornerAtVertex(this, point, true, "setReleaseAngle");
}

void KActionDispatch::setReverseAngle(QPointF point)
{
    if (editRefused("setReverseAngle", true))
        return;
    cornerAtVertex(this, point, false, "setReverseAngle");
}

// ---- micro-joints and break-up ----------------------------------------------------------------------------

void KActionDispatch::microJointSelected(bool addOrClear)
{
    if (editRefused("microJointSelected", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    if (addOrClear) {
        if (numbersRefused("microJointSelected", {s->microJointInterval(), s->microJointLength()}))
            return;
        // The count is capped before any entity is touched, so too large a setting stops the
        // command as a whole.
        if (s->microJointCount() > 100000) {
            tell(tr("微连数量过大, 已拒绝"));
            return;
        }
    }
    const KEntityList selected = document()->selectedEntities();
    startProgress(selected.size());
    CraftRecord crafts;
    int step = 0;
    for (const KEntityHandle &e : selected) {
        // Groups are skipped without visiting their members, but they still count towards the
        // progress.
        if (e->type() != GROUP)
            crafts.change(e, [&](KEntity &x) { x.setAutoMicroJoint(addOrClear); });
        updateProgress(++step);
    }
    endProgress();
    modified();
    push(crafts.command(QStringLiteral("microJoint")));
}

void KActionDispatch::bombMicroJointSelect()
{
    if (editRefused("bombMicroJointSelect", true))
        return;
    const KEntityList selected = document()->selectedEntities();
    KEntityList pieces;
    for (const KEntityHandle &e : selected)
        for (const KEntityHandle &b : flattenEntity(e->clone(), false, false))
            pieces.append(b->bombMicroJoints());
    modified();
    pushOnOwnDocument(new KModifyEntityCommand(selected, pieces, QStringLiteral("bombMicroJoint")));
}

// Works on the selected lines, sorted into two lists by direction: with isRow set, the h lines get
// joints where the v lines cross them, otherwise the other way round.
void KActionDispatch::microJointIntersect(bool isRow)
{
    if (editRefused("microJointIntersect", true))
        return;
    const double len = KUserSetting::instance()->manaulMicroJointLength();
    // The negated comparison refuses zero, negative values and a value that is not a number; the
    // second test refuses infinity.
    if (!(len > 0) || !std::isfinite(len)) {
        tell(tr("微连长度无效, 已拒绝"));
        return;
    }
    const KEntityList selected = document()->selectedEntities();
    KEntityList h, v;
    sortLinesByDirection(selected, h, v);
    if (h.isEmpty() && v.isEmpty())
        return;
    const KEntityList &targets = isRow ? h : v;
    const KEntityList &others = isRow ? v : h;
    // Membership goes by type and parameters, not by handle, so any entity with the same geometry
    // data as a sorted line counts as being in the lists.
    auto inLists = [&](const KEntityHandle &e) {
        for (const KEntityHandle &x : h + v)
            if (x->params() == e->params() && x->type() == e->type())
                return true;
        return false;
    };
    KEntityList made;
    // The step removes the whole selection, so entities that are in neither list are added back
    // here; the lines themselves follow from the two lists.
    for (const KEntityHandle &e : selected)
        if (!inLists(e))
            made.append(e);
    made.append(others);
    for (const KEntityHandle &t : targets) {
        for (const KEntityHandle &o : others)
            microJointsAtCrossings(t, o, len);
        made.append(t);
    }
    pushOnOwnDocument(new KModifyEntityCommand(selected, made, tr("编辑")));
}

// Treats each selected entity against all the others, whatever their direction. Three entities
// mean 3 x 2 = 6 calls, so a crossing is looked at once from each side.
void KActionDispatch::microJointIntersect(double len)
{
    if (editRefused("microJointIntersect", true))
        return;
    if (!(len > 0) || !std::isfinite(len)) {
        tell(tr("微连长度无效, 已拒绝"));
        return;
    }
    const KEntityList selected = document()->selectedEntities();
    KEntityList made;
    for (const KEntityHandle &e : selected) {
        const KEntityHandle c = e->clone();
        for (const KEntityHandle &f : selected)
            if (f != e)
                microJointsAtCrossings(c, f, len);
        made.append(c);
    }
    pushOnOwnDocument(new KModifyEntityCommand(selected, made, tr("编辑")));
}

void KActionDispatch::manualMicojoint(QPointF pt)
{
    if (editRefused("manualMicojoint", true))
        return;
    const double len = KUserSetting::instance()->manaulMicroJointLength();
    if (!(len > 0) || !std::isfinite(len)) {
        tell(tr("微连长度无效, 已拒绝"));
        return;
    }
    KCutPathPosition pos;
    const KEntityHandle e = pickCraftPosition(document(), pt, pos);
    if (!e)
        return;
    CraftRecord crafts;
    // The joint goes to the picked place as a path ratio, with the length taken from the settings
    // when the click is handled.
    crafts.change(e, [&](KEntity &x) { x.appendMicroJoint(pos.pathRatio, len); });
    push(crafts.command(QStringLiteral("manualMicojoint")));
}

void KActionDispatch::craftBreakUpSelected(bool isAdd)
{
    if (editRefused("craftBreakUpSelected", true))
        return;
    KUserSetting *s = KUserSetting::instance();
    if (isAdd && numbersRefused("craftBreakUpSelected", {s->breakUpSpacing()}))
        return;
    CraftRecord crafts;
    // With this setting on, the sides are identified anew first and only then is the path index
    // taken, so the candidate test sees the updated sides. The index is taken once and serves the
    // whole selection.
    if (isAdd && s->breakUpIsIdentityNegative()) {
        identityNegative();
        const KEntityIndex index = document()->cutPathIndex();
        for (const KEntityHandle &e : document()->selectedEntities())
            if (isBreakUpCandidate(index, e))
                crafts.change(e, [](KEntity &x) { x.setBreakUp(true); });
    } else {
        // Without that setting, or when clearing, no candidate test is made: each closed entity
        // that is not a group gets the flag set or removed.
        for (const KEntityHandle &e : document()->selectedEntities())
            if (e->isClosed() && e->type() != GROUP)
                crafts.change(e, [&](KEntity &x) { x.setBreakUp(isAdd); });
    }
    push(crafts.command(QStringLiteral("craftBreakUpSelected")));
}

// The lead commands of the dispatcher: lead-ins and lead-outs put on and
// taken off the selected contours, the check of every lead of the drawing
// against the neighbouring parts with its repair, and the virtual lead line
// of the start-point tool.

#include "kactiondispatch.h"

#include "settings/klongcommand.h"
#include "kleadcommands.h"

#include "craft/kcraftmap.h"
#include "document/kdocument.h"
#include "entity/kcutpathnode.h"
#include "entity/kentitycomposite.h"
#include "entity/ksameshape.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

const QString kCompensateCutPathKey = QStringLiteral("compensateCutPath");

namespace {

constexpr double kCompensateTolerance = 0.005;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One lead command at a time: the check pumps the event loop, and a second
// command started from there would work on half-checked craft.
bool g_leadCommandRunning = false;

class RunningGuard
{
public:
    explicit RunningGuard(const char *command) : m_taken(!g_leadCommandRunning)
    {
        g_leadCommandRunning = true;
        if (!m_taken)
            qWarning("%s: a lead command is running; refused", command);
    }
    ~RunningGuard()
    {
        if (m_taken)
            g_leadCommandRunning = false;
    }
    bool taken() const { return m_taken; }

private:
    bool m_taken;
};

KEntityBox noBox() { return entityBox(kNaN, kNaN, kNaN, kNaN); }

const KCutPath *storedPath(const KEntity &entity)
{
    const auto it = entity.craft.constFind(kCompensateCutPathKey);
    if (it == entity.craft.constEnd() || it->userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<const KCutPath *>(it->value<void *>());
}

// Each entity once, in the order first met; null handles left out.
KEntityList onceEach(const KEntityList &entities)
{
    KEntityList out;
    QSet<KEntity *> seen;
    for (const KEntityHandle &e : entities) {
        if (!e || seen.contains(e.data()))
            continue;
        seen.insert(e.data());
        out.append(e);
    }
    return out;
}

// Every basic entity of the document, by cut order.
KEntityList flattenedDocument(const KDocument *doc)
{
    KEntityList all = onceEach(flattenEntitys(doc->entities(), false, false));
    std::stable_sort(all.begin(), all.end(),
                     [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    return all;
}

bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A lead type setting outside 0..3 puts no lead.
quint8 leadType(int value) { return value >= 0 && value <= 3 ? quint8(value) : quint8(0); }

void recordOwnLead(const KEntityHandle &e, const LeadCraftInfo &leadIn, const LeadCraftInfo &leadOut,
                   bool pcLead, KCraftChangeLists &changes)
{
    changes.entities.append(e);
    changes.oldCrafts.append(craftItems(e->craft));
    e->setLead(true, leadIn, leadOut, pcLead);
    changes.newCrafts.append(craftItems(e->craft));
}

void pushCraftChange(KActionDispatch *dispatch, const KCraftChangeLists &changes, const QString &text)
{
    dispatch->push(new KEntityCraftChangedCommand(changes.entities, changes.oldCrafts, changes.newCrafts, text));
}

} // namespace

// ---- compensated contours of a check --------------------------------------------------

KCompensatedPaths::~KCompensatedPaths()
{
    std::unordered_set<const KCutPath *> ours;
    for (const std::unique_ptr<KCutPath> &p : m_paths)
        ours.insert(p.get());
    for (const KEntityHandle &e : m_marked) {
        const KCutPath *path = storedPath(*e);
        // The cut path does not depend on the entry: it stays as it is.
        if (path && ours.count(path))
            e->craft.remove(kCompensateCutPathKey);
    }
}

KEntityBox KCompensatedPaths::compensatedPathBox(const KEntityHandle &entity)
{
    if (!entity)
        return noBox();
    const KCutPath *path = storedPath(*entity);
    if (!path) {
        if (entity->craft.contains(kCompensateCutPathKey))
            return noBox(); // an entry that is no contour: kept, and not indexed
        m_paths.push_back(std::make_unique<KCutPath>(entity->compensatedContour(kCompensateTolerance)));
        path = m_paths.back().get();
        // The cut path does not depend on this entry, so it is not marked dirty.
        entity->craft.insert(kCompensateCutPathKey, QVariant::fromValue(static_cast<void *>(m_paths.back().get())));
        m_marked.append(entity);
    }
    if (path->isEmpty())
        return noBox();
    const QRectF r = path->boundingRect();
    if (!finite({r.left(), r.top(), r.right(), r.bottom()}))
        return noBox();
    return entityBox(r);
}

void KCompensatedPaths::rebuildPathIndex(KDocument *document, const KEntityList &entities)
{
    if (!document)
        return;
    // Entities without a contour are left out of the index quietly; only
    // contours that are not finite deserve the document's warning.
    KEntityList indexed;
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        const KEntityBox box = compensatedPathBox(e);
        if (std::isfinite(box.min_corner().get<0>()))
            indexed.append(e);
    }
    document->rebuildPathIndexWith([this](const KEntityHandle &e) { return compensatedPathBox(e); }, indexed);
}

void KCompensatedPaths::clearCompensateCutPaths(const KEntityList &entities)
{
    // The cut paths do not depend on the entries: they stay as they are.
    for (const KEntityHandle &e : entities)
        if (e)
            e->craft.remove(kCompensateCutPathKey);
}

// ---- lead records and shape keys --------------------------------------------------------

void leadRecordsFromSettings(bool withCheck, LeadCraftInfo &leadIn, LeadCraftInfo &leadOut)
{
    const KUserSetting *s = KUserSetting::instance();
    const bool longEdgeFirst = s->startPointType() == 1;
    auto angle = [longEdgeFirst](double degrees, bool rule) {
        const double a = qDegreesToRadians(degrees);
        return rule && longEdgeFirst && std::abs(a) <= 1e-8 ? M_PI / 2.0 : a;
    };

    leadIn = LeadCraftInfo();
    leadIn.t = leadType(s->referenceInType());
    leadIn.ot = leadIn.t;
    leadIn.n = s->referenceInNoLaser() ? 1 : 0;
    leadIn.a = angle(s->referenceInAngle(), true);
    leadIn.oa = leadIn.a;
    leadIn.ll = s->referenceInLength();
    leadIn.al = s->referenceInRadius();

    leadOut = LeadCraftInfo();
    leadOut.t = leadType(s->leadOutType());
    leadOut.n = s->leadOutNoLaser() ? 1 : 0;
    leadOut.a = angle(s->leadOutAngle(), withCheck);
    leadOut.ll = s->leadOutLength();
    leadOut.al = s->leadOutRadius();

    // A setting that is not a finite number gives no lead rather than a lead
    // no cut path can be built from.
    if (leadIn.t != 0 && !finite({leadIn.a, leadIn.ll, leadIn.al})) {
        qWarning("lead: a lead-in setting that is not a finite number is refused; no lead-in is set");
        leadIn = LeadCraftInfo();
    }
    if (leadOut.t != 0 && !finite({leadOut.a, leadOut.ll, leadOut.al})) {
        qWarning("lead: a lead-out setting that is not a finite number is refused; no lead-out is set");
        leadOut = LeadCraftInfo();
    }
}

double leadShapeKey(const KEntity &entity)
{
    entity.buildEdgeChain();
    const KEdgeChain &chain = entity.edgeChain;
    return std::round(chain.length * 10.0) / 10.0 * (std::round(chain.area * 10.0) / 10.0)
           * double(chain.edges.size());
}

// ---- the workers -----------------------------------------------------------------------------

void leadEntities(KActionDispatch *dispatch, bool add, const KEntityList &entities)
{
    LeadCraftInfo leadIn;
    LeadCraftInfo leadOut;
    leadRecordsFromSettings(false, leadIn, leadOut);
    KCraftChangeLists changes;
    dispatch->startProgress(entities.size());
    for (int i = 0; i < entities.size(); ++i) {
        const KEntityHandle &e = entities.at(i);
        if (!e)
            continue;
        changes.entities.append(e);
        changes.oldCrafts.append(e->craft);
        e->setLead(add, leadIn, leadOut, false);
        changes.newCrafts.append(e->craft);
        dispatch->updateProgress(i);
    }
    dispatch->endProgress();
    pushCraftChange(dispatch, changes, QStringLiteral("lead"));
}

void applyRepresentativeLead(const KEntityHandle &representative, const KEntityList &entities,
                             KCraftChangeLists &changes)
{
    if (!representative || entities.isEmpty())
        return;
    LeadCraftInfo leadIn;
    LeadCraftInfo leadOut;
    leadRecordsFromSettings(true, leadIn, leadOut);
    const KEntityHandle clone = representative->clone();
    LeadCraftInfo fittedIn = leadIn;
    LeadCraftInfo fittedOut = leadOut;
    if (clone) {
        clone->setLead(true, leadIn, leadOut, KUserSetting::instance()->preLeadCheck());
        const QList<KCutPathNode> colliding = clone->invalidLeadPaths(true);
        if (!colliding.isEmpty())
            clone->repairInvalidLeads(false, true, colliding);
        fittedIn = craftLeadIn(clone->craft);
        fittedOut = craftLeadOut(clone->craft);
    }
    for (const KEntityHandle &e : entities)
        if (e)
            recordOwnLead(e, fittedIn, fittedOut, false, changes);
}

void leadShapeGroup(const KEntityList &group, KCraftChangeLists &changes)
{
    const KEntityList shapes = onceEach(group);
    if (shapes.isEmpty())
        return;

    // Column sweep: a box from the group's left edge L, k mm wide (k = 1, 2,
    // ...) over the group's full height takes at step k every shape not yet
    // taken whose left edge lies at or left of L + k. So a shape belongs to
    // the first k >= 1 with minX <= L + k, which is found directly (a sparse
    // group spread over metres would otherwise take a step per millimetre).
    double left = shapes.first()->minX;
    for (const KEntityHandle &e : shapes)
        left = std::min(left, e->minX);
    std::map<double, KEntityList> bands;
    for (const KEntityHandle &e : shapes) {
        double k = std::max(1.0, std::ceil(e->minX - left));
        while (left + k < e->minX)
            k += 1.0;
        while (k > 1.0 && left + (k - 1.0) >= e->minX)
            k -= 1.0;
        bands[k].append(e);
    }
    std::map<int, QList<KEntityList>> columns;
    for (auto &band : bands) {
        KEntityList column = band.second;
        std::stable_sort(column.begin(), column.end(), [](const KEntityHandle &a, const KEntityHandle &b) {
            return (a->minY + a->maxY) / 2.0 < (b->minY + b->maxY) / 2.0;
        });
        columns[column.size()].append(column);
    }

    LeadCraftInfo leadIn;
    LeadCraftInfo leadOut;
    leadRecordsFromSettings(true, leadIn, leadOut);
    for (const auto &bySize : columns) {
        const int size = bySize.first;
        const QList<KEntityList> &cols = bySize.second;
        if (size == 1) {
            for (const KEntityList &col : cols)
                recordOwnLead(col.first(), leadIn, leadOut, true, changes);
        } else if (cols.size() == 1) {
            const KEntityList &col = cols.first();
            recordOwnLead(col.first(), leadIn, leadOut, true, changes);
            applyRepresentativeLead(col.at(1), col.mid(1), changes);
        } else {
            KEntityList firstRow;
            for (const KEntityList &col : cols)
                firstRow.append(col.first());
            applyRepresentativeLead(cols.first().first(), firstRow, changes);
            applyRepresentativeLead(cols.last().at(1), cols.last().mid(1), changes);
            KEntityList rest;
            for (int c = 0; c + 1 < cols.size(); ++c)
                rest.append(cols.at(c).mid(1));
            applyRepresentativeLead(cols.at(1).at(1), rest, changes);
        }
    }
}

void leadByShapeGroups(KActionDispatch *dispatch, const KEntityList &entities)
{
    std::map<double, KEntityList> byKey;
    QList<KEntityList> groups;
    KEntityList unkeyed; // a key that is not a number matches nothing, not even itself
    for (const KEntityHandle &e : onceEach(entities)) {
        const double key = leadShapeKey(*e);
        if (std::isnan(key))
            unkeyed.append(e);
        else
            byKey[key].append(e);
    }
    for (auto &g : byKey)
        groups.append(g.second);
    for (const KEntityHandle &e : unkeyed)
        groups.append(KEntityList{e});

    KCraftChangeLists changes;
    dispatch->startProgress(groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        leadShapeGroup(groups.at(i), changes);
        dispatch->updateProgress(i);
    }
    dispatch->endProgress();
    pushCraftChange(dispatch, changes, QStringLiteral("lead"));
}

// ---- the commands -------------------------------------------------------------------------------

void KActionDispatch::leadSelected(bool addOrClear)
{
    if (editRefused("leadSelected"))
        return;
    RunningGuard guard("leadSelected");
    if (!guard.taken())
        return;
    KDocument *doc = document();
    KUserSetting *s = KUserSetting::instance();
    const KEntityList selected = onceEach(flattenEntitys(doc->selectedEntities(), false, false));
    KActionDispatch *main = instance();
    if (!addOrClear) {
        leadEntities(main, false, selected);
    } else {
        const bool onlyClosed = s->setLeadOnlyClosed();
        const bool onlyNegative = s->setLeadOnlyNegative();
        const bool onlyPositive = s->setLeadOnlyPositive();
        KEntityList chosen;
        for (const KEntityHandle &e : selected) {
            const bool inner = e->isNegative();
            const bool side = onlyNegative ? (inner || onlyPositive) : !(onlyPositive && inner);
            if ((!onlyClosed || e->isClosed()) && side)
                chosen.append(e);
        }
        if (s->preLeadCheck()) {
            const KEntityList all = flattenedDocument(doc);
            KCompensatedPaths paths;
            paths.rebuildPathIndex(doc, all);
            leadByShapeGroups(main, chosen);
            paths.clearCompensateCutPaths(all);
        } else {
            leadEntities(main, true, chosen);
        }
    }
    s->setIsModifyEntitys(true);
}

void KActionDispatch::checkLeadwire()
{
    if (editRefused("checkLeadwire"))
        return;
    RunningGuard guard("checkLeadwire");
    if (!guard.taken())
        return;
    // The check and the repair let the event loop run at every entity.
    KLongCommand::Scope longCommand;
    KDocument *doc = document();
    KUserSetting *s = KUserSetting::instance();
    const QString title = QStringLiteral("引线检查 ");
    using Failure = QPair<KEntityHandle, QList<KCutPathNode>>;

    const KEntityList all = flattenedDocument(doc);
    KCompensatedPaths paths;
    paths.rebuildPathIndex(doc, all);

    // 1. Check every lead piece of every entity.
    setIsProcessDialogShow(true);
    setProgressDialogRatio(0);
    setProgressDialogTitle(QStringLiteral("引线检查中，请稍等 "));
    QList<Failure> failures;
    const int n = all.size();
    // The event loop runs (and the progress window moves) at every
    // hundredth of the entities, not at every one: on a large drawing the
    // window's bindings at each entity cost more than the check.
    const int pumpEvery = std::max(1, n / 100);
    bool checkCancelled = false;
    for (int i = 0; i < n; ++i) {
        const KEntityHandle &e = all.at(i);
        const QList<KCutPathNode> colliding = e->invalidLeadPaths(false);
        if (colliding.isEmpty())
            e->setInvalidLeads({});
        else
            failures.append({e, colliding});
        if ((i + 1) % pumpEvery != 0 && i + 1 < n)
            continue;
        KLongCommand::processEvents();
        setProgressDialogRatio(double(i) / double(n));
        if (!isProcessDialogShow()) {
            checkCancelled = i + 1 < n;
            break;
        }
    }
    setIsProcessDialogShow(false);

    if (failures.isEmpty()) {
        paths.clearCompensateCutPaths(all);
        if (checkCancelled) {
            // Not every lead was looked at: nothing to tell as passed.
            qInfo("checkLeadwire: cancelled before every lead was checked");
            emit KDrawingView::instance()->notifyDrawInfo(tr("引线检查已取消"));
        } else {
            KMessageService::information(title, tr("引线检查通过！ "), KMessageService::Yes,
                                         KMessageService::Yes);
        }
        emit KDrawingView::instance()->notifyUpdate();
        return;
    }

    // 2. Repair, when the operator wants it.
    QList<Failure> stillFailed;
    KCraftChangeLists repaired;
    const int answer = KMessageService::information(title, tr("存在不合法的引线，是否自动修复？ "),
                                                    KMessageService::Yes | KMessageService::No,
                                                    KMessageService::Yes);
    if (answer == KMessageService::Yes) {
        setIsProcessDialogShow(true);
        setProgressDialogRatio(0);
        setProgressDialogTitle(QStringLiteral("引线修复中，请稍等 "));
        const bool changePos = s->leadwireChangePos();
        const bool changeSize = s->leadwireChangeSize();
        const int m = failures.size();
        int visited = 0;
        for (int j = 0; j < m; ++j) {
            const Failure &f = failures.at(j);
            repaired.entities.append(f.first);
            repaired.oldCrafts.append(craftItems(f.first->craft));
            const QList<KCutPathNode> remaining = f.first->repairInvalidLeads(changePos, changeSize, f.second);
            if (remaining.isEmpty())
                f.first->setInvalidLeads({});
            else
                stillFailed.append({f.first, remaining});
            repaired.newCrafts.append(craftItems(f.first->craft));
            visited = j + 1;
            if ((j + 1) % std::max(1, m / 100) != 0 && j + 1 < m)
                continue;
            KLongCommand::processEvents();
            setProgressDialogRatio(double(j) / double(m));
            if (!isProcessDialogShow())
                break;
        }
        // Leads found colliding but not reached before the cancel are not
        // repaired; they are marked like those the repair could not fit, so
        // that no known collision goes unmarked.
        for (int j = visited; j < m; ++j)
            stillFailed.append(failures.at(j));
        setIsProcessDialogShow(false);
    } else {
        stillFailed = failures;
    }
    pushCraftChange(this, repaired, QStringLiteral("checkLeadwire"));

    // 3. Mark what is left for the operator.
    if (!stillFailed.isEmpty()) {
        KMessageService::information(title, tr("存在修复失败引线，请手动更改！ "),
                                     KMessageService::Yes | KMessageService::No, KMessageService::Yes);
        KCraftChangeLists marked;
        for (const Failure &f : stillFailed) {
            marked.entities.append(f.first);
            marked.oldCrafts.append(craftItems(f.first->craft));
            f.first->setInvalidLeads(f.second);
            marked.newCrafts.append(craftItems(f.first->craft));
        }
        pushCraftChange(this, marked, QStringLiteral("checkLeadwire-redBox"));
    }
    paths.clearCompensateCutPaths(all);
    emit KDrawingView::instance()->notifyUpdate();
}

void KActionDispatch::buildCompensateCutPathTree()
{
    if (KDocument *doc = document())
        doc->rebuildPathIndex();
}

QLineF KActionDispatch::genVirtualLeadLine(QPointF position)
{
    const QLineF none(0.0, 0.0, 0.0, 0.0);
    KDocument *doc = document();
    if (!doc || !std::isfinite(position.x()) || !std::isfinite(position.y()))
        return none;
    KCutPathPosition at;
    const KEntityHandle e = doc->pickEntityAt(position, at);
    if (!e || !at.found)
        return none;
    return virtualLeadLine(e, position, at, KViewDispatch::instance()->cachePoints().isEmpty());
}

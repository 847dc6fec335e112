// The sorting commands of the dispatcher: the directional sorts of the sort
// menu, the any-angle sort of the canvas, the advanced sort by levels of the
// containment tree, the group sort, the layer sort and manual ordering.
//
// A sort takes the document's cut order (the entities not on layer 0 by
// order number), orders it with one of the cut orders, numbers the result
// and records one undo step holding the numbers before and after. The undo
// step works on the document of the dispatcher that made it, so the second
// dispatcher sorts (and undoes the sorts of) its own document. No sort ever
// gives the document fewer entities than it had: an order that did would be
// refused with a warning and nothing changed.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kcutorder.h"
#include "entity/kentities.h"
#include "process/klayersortmodel.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QDebug>

#include <algorithm>

namespace {

KDrawingView *mainView() { return KDrawingView::instance(); }

// The order map of a list: each entity with its number, the first place of
// an entity that stands twice.
QMap<KEntityHandle, int> entityOrderMap(const KEntityList &entities)
{
    QMap<KEntityHandle, int> map;
    for (const KEntityHandle &e : entities)
        if (e && !map.contains(e))
            map.insert(e, e->order);
    return map;
}

// With isSortMark on, the marker entities leave the list (in their order) to
// go after all others.
KEntityList takeMarkerEntities(KEntityList &entities)
{
    KEntityList markers;
    if (!KUserSetting::instance()->isSortMark())
        return markers;
    KEntityList rest;
    rest.reserve(entities.size());
    for (const KEntityHandle &e : entities)
        (e->testState(KEntity::MarkerState) ? markers : rest).append(e);
    entities = rest;
    return markers;
}

void numberFrom(const KEntityList &entities, int first)
{
    int number = first;
    for (const KEntityHandle &e : entities)
        e->order = number++;
}

// Whether the ordered list holds the given entities exactly (reversed copies
// standing for the entities they replace) and the document can hold every
// new copy. An order that fails this would lose entities on redo.
bool keepsEveryEntity(const KEntityList &given, const KEntityList &ordered)
{
    if (given.size() != ordered.size())
        return false;
    QSet<const KEntity *> before;
    before.reserve(given.size());
    for (const KEntityHandle &e : given)
        before.insert(e.data());
    int kept = 0;
    QSet<const KEntity *> seen;
    seen.reserve(ordered.size());
    for (const KEntityHandle &e : ordered) {
        if (!e || seen.contains(e.data()))
            return false;
        seen.insert(e.data());
        if (before.contains(e.data()))
            ++kept;
        else if (!KDocument::canHold(e))
            return false;
    }
    // Same count, nothing twice: every entity not back in person is back as a copy.
    Q_UNUSED(kept)
    return true;
}

// The advanced sort's order of one tree level.
void orderLevel(KEntityList &level, int type, bool noReverse)
{
    switch (type) {
    case 0: orderNearest(level, 0, noReverse); break;
    case 1: orderLeftToRight(level, 0, noReverse); break;
    case 2: orderRightToLeft(level, 0, noReverse); break;
    case 3: orderTopToBottom(level, 0, noReverse); break;
    case 4: orderBottomToTop(level, 0, noReverse); break;
    case 5: orderBigToSmall(level, 0, noReverse); break;
    case 6: orderInToOut(level, 0, noReverse); break;
    case 7: orderOutToIn(level, 0, noReverse); break;
    default: break;
    }
}

const QString advSortKey = QStringLiteral("advSort_idx");

void setAdvIndex(const KEntityHandle &e, int index)
{
    QVariantMap ext = e->userExtension();
    ext.insert(advSortKey, index);
    e->setUserExtension(ext);
}

void clearAdvIndex(const KEntityHandle &e)
{
    QVariantMap ext = e->userExtension();
    if (ext.remove(advSortKey) > 0)
        e->setUserExtension(ext);
}

// Orders the children of the node, the inner levels first; the parts (even
// depths) by the outer type, the contours inside parts by the inner type.
void advSortChildren(OrderedEntityTreeNode &node, int outer, int inner, int depth)
{
    if (node.children.isEmpty())
        return;
    KEntityList level;
    level.reserve(node.children.size());
    for (int i = 0; i < node.children.size(); ++i) {
        setAdvIndex(node.children.at(i).entity, i);
        level.append(node.children.at(i).entity);
    }
    for (OrderedEntityTreeNode &child : node.children)
        advSortChildren(child, outer, inner, depth + 1);
    // The inner levels set their own keys on their children: this level's
    // keys are written again before they are read.
    for (int i = 0; i < node.children.size(); ++i)
        setAdvIndex(node.children.at(i).entity, i);
    orderLevel(level, depth % 2 == 0 ? outer : inner, KUserSetting::instance()->sortNoReverse());
    QList<OrderedEntityTreeNode> ordered;
    ordered.reserve(node.children.size());
    QVector<bool> used(node.children.size(), false);
    for (const KEntityHandle &e : level) {
        bool ok = false;
        const int i = e ? e->userExtension().value(advSortKey).toInt(&ok) : -1;
        if (ok && i >= 0 && i < node.children.size() && !used[i]) {
            used[i] = true;
            ordered.append(node.children.at(i));
        }
    }
    // A child the order did not give back keeps its place at the end.
    for (int i = 0; i < node.children.size(); ++i)
        if (!used[i])
            ordered.append(node.children.at(i));
    for (const OrderedEntityTreeNode &child : node.children)
        clearAdvIndex(child.entity);
    for (const KEntityHandle &e : level)
        if (e)
            clearAdvIndex(e);
    node.children = ordered;
}

void advSortEntities(KEntityList &entities, int outer, int inner)
{
    OrderedEntityTreeNode root(buildEntityTree(entities));
    advSortChildren(root, outer, inner, 0);
    int counter = 0;
    QSet<const KEntity *> numbered;
    for (const OrderedEntityTreeNode &child : root.children)
        numberTreePostOrder(child, counter, &numbered);
    std::stable_sort(entities.begin(), entities.end(), compareOrderNumber());
}

// The view flags of manual ordering, as they were when it started.
bool savedOrderVisible = false;
bool savedJumplineVisible = false;

} // namespace

// ---- refusals and the undo step ----------------------------------------------------------------

bool KActionDispatch::sortRefused(const char *command) const { return editRefused(command, true); }

void KActionDispatch::pushOnOwnDocument(KUndoCommand *step)
{
    step->document = document();
    push(step);
}

void KActionDispatch::pushSortStep(const QMap<KEntityHandle, int> &oldOrder, const KEntityList &ordered,
                                   const QString &text)
{
    pushOnOwnDocument(new KEntityNormalSortCommand(oldOrder, entityOrderMap(ordered), text));
}

void KActionDispatch::orderBySortType(KEntityList &list, int type) { ::orderBySortType(list, type); }

// ---- directional sorts ----------------------------------------------------------------------------

void KActionDispatch::sortWith(const char *command, const QString &text, bool markersLast,
                               const std::function<void(KEntityList &, bool)> &order)
{
    if (sortRefused(command))
        return;
    KUserSetting *settings = KUserSetting::instance();
    settings->setIsChangeEntitysReSort(true);
    KDocument *doc = document();
    KEntityList list = doc->orderedEntities();
    const QMap<KEntityHandle, int> oldOrder = entityOrderMap(list);
    if (list.isEmpty())
        return;
    const KEntityList markers = markersLast ? takeMarkerEntities(list) : KEntityList();
    KEntityList sorted = list;
    order(sorted, settings->sortNoReverse());
    if (!keepsEveryEntity(list, sorted)) {
        // Should an order ever not give back what it was given, ordering
        // without reversal keeps every entity as it is.
        qWarning("%s: the order did not give back every entity; ordered again without reversing", command);
        sorted = list;
        order(sorted, true);
        if (!keepsEveryEntity(list, sorted)) {
            qWarning("%s: refused, the cut order stays as it was", command);
            return;
        }
    }
    sorted.append(markers);
    numberFrom(sorted, doc->entityCount());
    if (markersLast)
        settings->setIsModifyEntitys(true);
    pushSortStep(oldOrder, sorted, text);
}

void KActionDispatch::sortCurrentSortType()
{
    switch (KUserSetting::instance()->currentSortType()) {
    case 0: sortLeftToRight(); break;
    case 1: sortRightToLeft(); break;
    case 2: sortSmallToBig(); break;
    case 3: sortTopToBottom(); break;
    case 4: sortBottomToTop(); break;
    case 5: sortBigToSmall(); break;
    case 6: sortInToOut(); break;
    case 7: sortOutToIn(); break;
    case 8: sortNearest(); break;
    case 9: sortByGrid(); break;
    default: break;
    }
}

void KActionDispatch::sortNearest()
{
    sortWith("sortNearest", tr("局部最近"), false, [](KEntityList &l, bool nr) { orderNearest(l, 0, nr); });
}

void KActionDispatch::sortLeftToRight()
{
    sortWith("sortLeftToRight", tr("从左到右"), true, [](KEntityList &l, bool nr) { orderLeftToRight(l, 0, nr); });
}

void KActionDispatch::sortRightToLeft()
{
    sortWith("sortRightToLeft", tr("从右到左"), true, [](KEntityList &l, bool nr) { orderRightToLeft(l, 0, nr); });
}

void KActionDispatch::sortTopToBottom()
{
    sortWith("sortTopToBottom", tr("从上到下"), true, [](KEntityList &l, bool nr) { orderTopToBottom(l, 0, nr); });
}

void KActionDispatch::sortBottomToTop()
{
    sortWith("sortBottomToTop", tr("从下到上"), true, [](KEntityList &l, bool nr) { orderBottomToTop(l, 0, nr); });
}

void KActionDispatch::sortInToOut()
{
    sortWith("sortInToOut", tr("从内到外"), true, [](KEntityList &l, bool nr) { orderInToOut(l, 0, nr); });
}

void KActionDispatch::sortOutToIn()
{
    sortWith("sortOutToIn", tr("从外到内"), true, [](KEntityList &l, bool nr) { orderOutToIn(l, 0, nr); });
}

void KActionDispatch::sortSmallToBig()
{
    sortWith("sortSmallToBig", tr("从小到大"), true, [](KEntityList &l, bool nr) { orderSmallToBig(l, 0, nr); });
}

void KActionDispatch::sortBigToSmall()
{
    sortWith("sortBigToSmall", tr("从大到小"), true, [](KEntityList &l, bool nr) { orderBigToSmall(l, 0, nr); });
}

void KActionDispatch::sortByGrid()
{
    sortWith("sortByGrid", tr("网格排序"), true, [](KEntityList &l, bool nr) { orderByGrid(l, 0, nr); });
}

void KActionDispatch::sortAnyAngleDir(QLineF line)
{
    sortWith("sortAnyAngleDir", tr("任意角度排序"), true,
             [line](KEntityList &l, bool nr) { orderAnyAngle(l, line, nr); });
}

// ---- advanced, group and layer sort ---------------------------------------------------------------

void KActionDispatch::advSort()
{
    if (sortRefused("advSort"))
        return;
    KUserSetting *settings = KUserSetting::instance();
    settings->setIsChangeEntitysReSort(true);
    KDocument *doc = document();
    KEntityList list = doc->orderedEntities();
    const QMap<KEntityHandle, int> oldOrder = entityOrderMap(list);
    if (list.isEmpty())
        return;
    const KEntityList markers = takeMarkerEntities(list);
    KEntityList sorted = list;
    advSortEntities(sorted, settings->advSortOutterType(), settings->advSortInnerType());
    sorted.append(markers);
    numberFrom(sorted, doc->entityCount());
    pushSortStep(oldOrder, sorted, tr("高级排序"));
}

void KActionDispatch::sortGroup(int type)
{
    if (sortRefused("sortGroup"))
        return;
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    if (selected.size() != 1 || selected.first()->type() != GROUP)
        return;
    const KEntityHandle old = selected.first();
    KEntityList children = static_cast<const KEntityGroup *>(old.data())->children();
    orderBySortType(children, type);
    const KEntityHandle made = makeEntity<KEntityGroup>(children, KEntityList());
    old->copyPropertiesTo(made);
    pushOnOwnDocument(new KModifyEntityCommand({old}, {made}, tr("编辑")));
}

void KActionDispatch::layerSort()
{
    if (sortRefused("layerSort"))
        return;
    KDocument *doc = document();
    const KEntityList list = doc->orderedEntities();
    const QMap<KEntityHandle, int> oldOrder = entityOrderMap(list);
    if (list.isEmpty())
        return;
    const int layers = KLayerSortModel::rowCountFixed;
    QVector<KEntityList> buckets(layers);
    for (const KEntityHandle &e : list)
        if (e->layer() < layers)
            buckets[e->layer()].append(e);
    KEntityList sorted;
    sorted.reserve(list.size());
    QVector<bool> placed(layers, false);
    for (const LayerSortNode &row : KLayerSortModel::instance()->rows()) {
        if (row.layerIndex < 0 || row.layerIndex >= layers || placed[row.layerIndex])
            continue;
        placed[row.layerIndex] = true;
        KEntityList bucket = buckets[row.layerIndex];
        orderBySortType(bucket, row.sortType);
        sorted.append(bucket);
    }
    // Entities of layers the model has no row for keep their place in the
    // cut order, after the sorted layers, in their previous order.
    for (const KEntityHandle &e : list)
        if (e->layer() >= layers || !placed[e->layer()])
            sorted.append(e);
    if (!keepsEveryEntity(list, sorted)) {
        qWarning("layerSort: refused, the cut order stays as it was");
        return;
    }
    numberFrom(sorted, doc->entityCount());
    KUserSetting::instance()->setIsChangeEntitysReSort(true);
    pushSortStep(oldOrder, sorted, tr("图层排序"));
}

// ---- manual ordering -------------------------------------------------------------------------------

void KActionDispatch::moveEntityOrder(KDocument *doc, int from, int to)
{
    if (!doc)
        return;
    const KEntityList list = doc->orderedEntities();
    if (list.isEmpty() || from < 1 || to < 1 || from > list.size() || to > list.size() || from == to)
        return;
    const KEntityHandle moved = list.at(from - 1);
    if (from > to) {
        for (int n = to; n < from; ++n)
            list.at(n - 1)->order = n + 1;
    } else {
        for (int n = from + 1; n <= to; ++n)
            list.at(n - 1)->order = n - 1;
    }
    moved->order = to;
}

void KActionDispatch::setAllEntityUnManualSort(bool isManualSorts)
{
    KDrawingView *view = mainView();
    KUserSetting *settings = KUserSetting::instance();
    if (isManualSorts) {
        savedOrderVisible = view->orderVisible();
        savedJumplineVisible = view->jumplineVisible();
        emit view->notifyDrawInfo(tr("手动设置序号：第一个序号为1"));
        settings->setManualOrderIndex(1);
        view->setJumplineVisible(true);
        view->setOrderVisible(true);
        KViewDispatch::instance()->setCurrentOperation(QStringLiteral("setEntityOrder"));
        emit view->notifyUpdate();
    } else {
        view->setOrderVisible(savedOrderVisible);
        view->setJumplineVisible(savedJumplineVisible);
    }
    KDocument *doc = document();
    if (!doc)
        return;
    for (const KEntityHandle &e : doc->orderedEntities()) {
        e->setState(KEntity::SelectedState | KEntity::ManualOrderPendingState, false);
        if (isManualSorts)
            e->setState(KEntity::ManualOrderPendingState, true);
    }
}

void KActionDispatch::manualSetEntityOrder(QPointF pt)
{
    if (sortRefused("manualSetEntityOrder"))
        return;
    KDocument *doc = document();
    KDrawingView *view = mainView();
    KUserSetting *settings = KUserSetting::instance();
    KCutPathPosition at;
    const KEntityHandle picked = doc->pickEntityAt(pt, at);
    if (!picked || picked->testState(KEntity::Bit16State))
        return;
    // An entity outside the cut order (the mark layer) is a miss.
    if (picked->layer() == 0)
        return;
    const int a = settings->manualOrderIndex();
    if (!entityWithOrder(doc, a)) {
        emit view->notifyDrawInfo(tr("序号设置异常"));
        settings->setManualOrderIndex(1);
        return;
    }
    moveEntityOrder(doc, picked->order, a);
    const int c = a + 1;
    if (entityWithOrder(doc, c)) {
        picked->setState(KEntity::ManualOrderPendingState, false);
        settings->setManualOrderIndex(c);
        emit view->notifyDrawInfo(QString::asprintf(qPrintable(tr("设置该图形序号为%d，下一个图形序号为%d")), a, c));
    } else {
        settings->setManualOrderIndex(1);
        reset();
        emit view->notifyDrawInfo(QString::asprintf(qPrintable(tr("设置该图形序号为%d，序号全部设置完毕 ")), a));
        view->setOrderVisible(savedOrderVisible);
        view->setJumplineVisible(savedJumplineVisible);
    }
    emit view->notifyUpdate();
}

void KActionDispatch::sortAtThisPosition(QPointF position)
{
    KDocument *doc = document();
    if (!doc)
        return;
    KCutPathPosition at;
    const KEntityHandle picked = doc->pickEntityAt(position, at);
    if (!picked) {
        qInfo().noquote() << tr("未选中图形！");
        return;
    }
    KUserSetting::instance()->setManualOrderIndex(picked->order + 1);
}

// The editing commands of the dispatcher: selection and its queries, copy,
// cut, paste, delete, group and layer commands, transforms, the cut-order
// commands and the drawn entities. Every change of the drawing is one undo
// command pushed onto this dispatcher; the selection itself is not undoable.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentityprefetch_p.h"
#include "entity/kentitycomposite.h"
#include "log/kstatictables.h"
#include "settings/klongcommand.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QDebug>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <list>

namespace {

// Changes the entities of the dispatcher's document and their state. Commands that edit first ask
// editRefused, then in general build changed copies and push a command that replaces the old list
// by the new. The transforms of the selection share transformSelected, while the cut-order
// commands write new numbers in place and record a map from before and after. Selection commands
// only set state bits, then repaint and report. translateAll stands apart: it empties the undo
// stack and refills the document.
KDrawingView *mainView() { return KDrawingView::instance(); }

void repaint() { emit mainView()->notifyUpdate(); }

// After a selection command: the drawing and the selection summary.
void reselected()
{
    repaint();
    KActionDispatch::selectionChanged();
}

// Sets the bit of every entity for which pick says so; true when the list
// was not empty (the caller repaints then).
template <typename Pick>
bool markWhere(const KEntityList &entities, Pick pick)
{
    // Only sets bits and never clears one, so the commands built on it add to the existing
    // selection. The result speaks of the list, not of the matches: it is true even when nothing
    // was picked.
    for (const KEntityHandle &e : entities)
        if (pick(*e))
            e->setState(KEntity::SelectedState, true);
    return !entities.isEmpty();
}

// Unlike markWhere, writes the bit both ways, so an entity that fails the rule loses its selection
// and the earlier selection is replaced.
template <typename Rule>
bool selectExactly(const KEntityList &entities, Rule rule)
{
    for (const KEntityHandle &e : entities)
        e->setState(KEntity::SelectedState, rule(*e));
    return !entities.isEmpty();
}

void sortByOrder(KEntityList &entities)
{
    // Stable, because entities may share a number; those keep the order they had in the list.
    std::stable_sort(entities.begin(), entities.end(),
                     [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
}

QMap<KEntityHandle, int> orderMapOf(const KEntityList &entities)
{
    // The numbers are copied as they stand at the call, so the moment of calling decides whether
    // the map is the state before or after a reordering.
    QMap<KEntityHandle, int> map;
    for (const KEntityHandle &e : entities)
        map.insert(e, e->order);
    return map;
}

bool isFinite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Coordinates an edit may produce: 10^9 mm (a thousand kilometres) on either
// side of zero. Far beyond any sheet, and far inside the range where the
// painter paths that draw and cut an entity still hold their points.
constexpr double drawingRange = 1e9;

bool withinDrawingRange(const KEntity &e)
{
    // Written as a negated "at most" so that NaN is caught too: every comparison with NaN is
    // false. A side lying exactly on the limit is accepted.
    for (double v : {e.minX, e.minY, e.maxX, e.maxY})
        if (!(std::fabs(v) <= drawingRange))
            return false;
    return true;
}

// Sizes closer than 0.001 mm; a difference written as 0.001 (100.001 against
// 100) is not closer, whatever the binary rounding of the subtraction gives.
bool similarSize(double a, double b) { return std::fabs(a - b) + 1e-9 < 0.001; }

// Refuses (with a warning) arguments that are not finite numbers: entity
// transforms by them would give entities no document can hold.
bool refuseNonFinite(const char *command, std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) {
            qWarning("%s: a value that is not a finite number is refused", command);
            return true;
        }
    return false;
}

// The undo text of a draw-order command: its menu label.
QString drawOrderText(const char *command)
{
    // Wrapped in a byte array so that the comparisons below look at the characters and not at the
    // pointers.
    const QByteArray c(command);
    if (c == "orderToFirst")
        return KActionDispatch::tr("最前");
    if (c == "orderToLast")
        return KActionDispatch::tr("最后");
    if (c == "orderToFront")
        return KActionDispatch::tr("向前");
    // Takes orderToBack and any name not listed above.
    return KActionDispatch::tr("向后");
}

// Set a setting only when it differs (the setters signal on change).
void setReSort(bool value) { KUserSetting::instance()->setIsChangeEntitysReSort(value); }

} // namespace

// ---- refusals ---------------------------------------------------------------------------

bool KActionDispatch::editRefused(const char *command, bool ownDocument) const
{
    if (KLongCommand::refused(command))
        return true;
    // The first reason that applies is the one reported. ownDocument lifts only the demand that
    // this document be the current one; the read-only view, the operator mode and a missing
    // document refuse regardless.
    QString reason;
    if (KViewDispatch::instance()->readOnlyView())
        reason = tr("加工中，不能编辑图形");
    else if (KUserSetting::instance()->isUseAdminMode() && KUserSetting::instance()->currentAdminMode() == 0)
        reason = tr("操作员模式下不能编辑图形");
    else if (!ownDocument && document() != KDocument::currentDocument())
        reason = tr("只能编辑当前图纸");
    else if (!document())
        reason = tr("没有图纸");
    if (reason.isEmpty())
        return false;
    qInfo().noquote() << QStringLiteral("%1: %2").arg(QString::fromLatin1(command), reason);
    // The operator sees the same reason in the view that goes to the log; callers just return and
    // report nothing themselves.
    emit mainView()->notifyDrawInfo(reason);
    return true;
}

namespace {

// Whether the step works on the given document whichever is current.
bool stepWorksOn(const QUndoCommand *step, const KDocument *doc)
{
    // The cast gives null for a null step and for a command of another class. Both answer false,
    // and the ordinary test for the current document then applies.
    const auto *c = dynamic_cast<const KUndoCommand *>(step);
    return c && doc && c->document == doc;
}

} // namespace

void KActionDispatch::undo()
{
    // index() counts the steps already done, so the one to undo is just below it: after three
    // steps index() is 3 and the step is command 2. With nothing to undo, command(-1) is null.
    if (editRefused("undo", stepWorksOn(command(index() - 1), document())))
        return;
    // The base class is named explicitly; a bare undo() would call this method again without end.
    QUndoStack::undo();
}

void KActionDispatch::redo()
{
    // The step to redo sits at index() itself, one place above the step that undo looks at.
    if (editRefused("redo", stepWorksOn(command(index()), document())))
        return;
    QUndoStack::redo();
}

// ---- selection ------------------------------------------------------------------------------

void KActionDispatch::selectAll()
{
    if (markWhere(document()->entities(), [](const KEntity &) { return true; }))
        reselected();
}

void KActionDispatch::selectAllGroup()
{
    if (markWhere(document()->entities(), [](const KEntity &e) { return e.type() == GROUP; }))
        reselected();
}

void KActionDispatch::selectLayer(int index)
{
    if (markWhere(document()->entities(), [index](const KEntity &e) { return e.layer() == index; }))
        reselected();
}

void KActionDispatch::selectType(int type)
{
    if (markWhere(document()->entities(), [type](const KEntity &e) { return int(e.type()) == type; }))
        reselected();
}

void KActionDispatch::selectSmallerThan(double value)
{
    qInfo().noquote() << QString::asprintf("选择小于%f", value);
    // Strict on both sides: a NaN bound selects nothing.
    if (markWhere(document()->entities(), [value](const KEntity &e) {
            // Both sides must be below the bound: with 10, a box of 5 by 20 is not selected.
            return e.maxX - e.minX < value && e.maxY - e.minY < value;
        }))
        reselected();
}

void KActionDispatch::selectClosed()
{
    if (selectExactly(document()->entities(), [](const KEntity &e) { return e.isClosed(); }))
        reselected();
}

void KActionDispatch::selectOpened()
{
    if (selectExactly(document()->entities(), [](const KEntity &e) { return !e.isClosed(); }))
        reselected();
}

void KActionDispatch::selectCutted()
{
    if (selectExactly(document()->entities(), [](const KEntity &e) { return e.testState(KEntity::CutDoneState); }))
        reselected();
}

void KActionDispatch::selectNoCutted()
{
    if (selectExactly(document()->entities(), [](const KEntity &e) { return !e.testState(KEntity::CutDoneState); }))
        reselected();
}

void KActionDispatch::selectInverted()
{
    // An entity of a frozen layer is not selected, so its set bit stays set.
    const KEntityList all = document()->entities();
    // A layer number beyond the end of the table counts as not frozen.
    for (const KEntityHandle &e : all)
        if (!VxStatic::layerFrozen.value(KEntity::boundedLayer(e->layer()), false))
            e->setState(KEntity::SelectedState, !e->isSelected());
    if (!all.isEmpty())
        reselected();
}

void KActionDispatch::selectNegative(bool selValue)
{
    KDocument *doc = document();
    // The old selection is dropped first, because the loop below only sets bits. Groups are never
    // picked by it, so a group deselected here stays deselected.
    for (const KEntityHandle &e : doc->selectedEntities())
        e->setState(KEntity::SelectedState, false);
    const KEntityList all = doc->entities();
    for (const KEntityHandle &e : all)
        if (e->type() != GROUP && e->isNegative() == selValue)
            e->setState(KEntity::SelectedState, true);
    if (!all.isEmpty())
        reselected();
}

void KActionDispatch::selectSame()
{
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    if (selected.isEmpty())
        return;
    const KEntityList all = doc->entities();
    // At most the first 20 selected entities serve as patterns, which limits the work to 20 passes
    // over the document. The list was taken before any marking, so entities selected by one pass
    // do not become patterns for the next.
    const int references = std::min<int>(selected.size(), 20);
    for (int r = 0; r < references; ++r) {
        const KEntity &ref = *selected.at(r);
        const double w = ref.maxX - ref.minX;
        const double h = ref.maxY - ref.minY;
        // Type, width and height must all agree; position plays no part. A pattern of 100 by 50
        // takes 100.0005 by 50 but not 100.001 by 50.
        for (const KEntityHandle &e : all)
            if (e->type() == ref.type() && similarSize(e->maxX - e->minX, w) && similarSize(e->maxY - e->minY, h))
                e->setState(KEntity::SelectedState, true);
    }
    reselected();
}

void KActionDispatch::selectCut(bool isCut)
{
    if (editRefused("selectCut"))
        return;
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    // The two lists run parallel to the selection: position i holds the whole state word of entity
    // i before and after the change. The old word must be read before setCutEnabled, or undo would
    // have nothing to go back to.
    QList<quint32> oldStates, newStates;
    for (const KEntityHandle &e : selected) {
        oldStates.append(e->state);
        e->setCutEnabled(isCut);
        newStates.append(e->state);
        doc->markVisionGroupUsed(e);
    }
    push(new KEntityStateChangedCommand(selected, oldStates, newStates, QStringLiteral("selectCut")));
}

QRectF KActionDispatch::getSelectedBox()
{
    const KEntityList selected = document()->selectedEntities();
    return selected.isEmpty() ? QRectF(0, 0, 0, 0) : entitysBoundingRect(selected);
}

QRectF KActionDispatch::getCraftSelectedBox()
{
    const KEntityList basic = flattenEntitys(document()->selectedEntities(), false, false);
    if (basic.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Starts as a null rectangle, and uniting with a null rectangle gives the other one, so the
    // origin is not pulled into the box.
    QRectF box;
    for (const KEntityHandle &e : basic)
        box |= entityCutPathBoundingRect(e, 0.05);
    return box;
}

int KActionDispatch::getSelectEntityType()
{
    // -1 stands for no selection as well as for several. The view's count and the document's list
    // must both say one before a type is returned.
    if (mainView()->selectedCount() != 1)
        return -1;
    const KEntityList selected = document()->selectedEntities();
    return selected.size() == 1 ? int(selected.first()->type()) : -1;
}

bool KActionDispatch::isSelectGroup()
{
    const KEntityHandle sole = document()->soleSelectedEntity();
    // Without a sole selected entity this is false, and so is isSelectNormalEntity: the two are
    // not opposites, and a caller must not derive one from the other.
    return sole && sole->type() == GROUP;
}

bool KActionDispatch::isSelectNormalEntity()
{
    const KEntityHandle sole = document()->soleSelectedEntity();
    return sole && sole->type() != GROUP;
}

// ---- clipboard, delete, group, layers -------------------------------------------------------------

void KActionDispatch::copyEntity()
{
    if (KViewDispatch::instance()->currentOperation() == QLatin1String("drag"))
        return;
    // Clones are stored rather than the selected entities themselves. No editRefused here: copying
    // leaves the drawing as it is and stays possible where editing is not.
    document()->setCopyEntities(cloneEntitys(document()->selectedEntities()));
    setHasCopyData(true);
}

void KActionDispatch::cutEntitys()
{
    if (KViewDispatch::instance()->currentOperation() == QLatin1String("drag"))
        return;
    if (editRefused("cutEntitys"))
        return;
    // Read once, so that the clones on the clipboard and the entities deleted below come from the
    // same list.
    const KEntityList selected = document()->selectedEntities();
    document()->setCopyEntities(cloneEntitys(selected));
    setHasCopyData(true);
    push(new KEntityDeleteCommand(selected, QStringLiteral("cutEntitys")));
}

void KActionDispatch::pasteEntitys(QPointF offset)
{
    if (editRefused("pasteEntitys"))
        return;
    if (!isFinite(offset)) {
        qWarning("pasteEntitys: an offset that is not a finite number is refused");
        return;
    }
    KDocument *doc = document();
    KEntityList copies;
    copies.reserve(doc->copyEntities.size());
    // The clipboard list itself is left as it is; each paste makes its own translated copies, so
    // the same content can be pasted repeatedly. Null entries are passed over.
    for (const KEntityHandle &e : doc->copyEntities) {
        if (!e)
            continue;
        const KEntityHandle copy = e->translated(offset.x(), offset.y());
        // A copy that lands too far out is dropped on its own; the others are still pasted.
        if (copy && withinDrawingRange(*copy))
            copies.append(copy);
        else
            qWarning("pasteEntitys: a copy outside the drawing range is left out");
    }
    sortByOrder(copies);
    // The copies go to the end of the cut order but keep their order among themselves. In a
    // document of 10 entities, copies numbered 7, 2 and 5 are sorted to 2, 5, 7 and become 11, 12
    // and 13.
    int number = doc->entityCount();
    for (const KEntityHandle &e : copies)
        e->order = ++number;
    push(new KModifyEntityCommand(KEntityList(), copies, QStringLiteral("pasteEntitys")));
    emit notifyReset();
}

void KActionDispatch::eraseSelected()
{
    if (editRefused("eraseSelected"))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (selected.isEmpty())
        return;
    emit mainView()->notifyDrawInfo(tr("删除"));
    setReSort(false);
    push(new KEntityDeleteCommand(selected, tr("删除")));
}

void KActionDispatch::groupSelected()
{
    if (editRefused("groupSelected"))
        return;
    // The selection in cut order (layer 0 left out), read without the
    // renumbering of the document's cut order, which no undo would restore.
    KEntityList selected;
    for (const KEntityHandle &e : document()->selectedEntities())
        if (e->layer() != 0)
            selected.append(e);
    sortByOrder(selected);
    // Counted after layer 0 was left out: one entity on layer 1 and one on layer 0 make no group.
    if (selected.size() < 2)
        return;
    // The group takes the first entity's layer and cut flag: it is cut in the
    // place of the entities it replaces (a new entity would start on layer 1).
    const KEntityHandle group = makeEntity<KEntityGroup>(cloneEntitys(selected), KEntityList());
    group->setLayer(selected.first()->layer(), false);
    group->setState(KEntity::CutEnabledState, selected.first()->isCutEnabled());
    // After the sort the first entity has the lowest number: grouping 4, 7 and 9 gives a group
    // numbered 4. The group was built from clones, so the entities handed over for removal are not
    // its members.
    group->order = selected.first()->order;
    push(new KModifyEntityCommand(selected, {group}, QStringLiteral("groupSelected")));
    // Selected only after the push, which leaves the new group as the thing the next command works
    // on.
    group->setState(KEntity::SelectedState, true);
    setSelectTypeA(false);
}

void KActionDispatch::setLayerIndex(int value)
{
    if (editRefused("setLayerIndex"))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (!selected.isEmpty())
        setReSort(false);
    KEntityList moved;
    moved.reserve(selected.size());
    for (const KEntityHandle &e : selected) {
        // The layer is changed on a clone, so the old entity keeps its layer and can be put back
        // by undo. The clone is deselected, so the moved entities do not remain the selection.
        const KEntityHandle copy = e->clone();
        copy->setState(KEntity::SelectedState, false);
        copy->setLayer(value, true);
        moved.append(copy);
    }
    push(new KModifyEntityCommand(selected, moved, QStringLiteral("setLayerIndex")));
}

void KActionDispatch::setLayerFrozen(int index, bool frozen)
{
    if (document()->entityCount() == 0)
        return;
    // The index is checked against the table itself, since writing through an index outside it
    // would be out of bounds.
    if (index < 0 || index >= VxStatic::layerFrozen.size()) {
        qWarning("setLayerFrozen: no layer %d", index);
        return;
    }
    // The table is static and shared, not part of the document, and no undo command is pushed:
    // undo does not bring the former value back.
    VxStatic::layerFrozen[index] = frozen;
    repaint();
}

void KActionDispatch::setLayerVisible(int index, bool visible)
{
    if (document()->entityCount() == 0)
        return;
    if (index < 0 || index >= VxStatic::layerVisible.size()) {
        qWarning("setLayerVisible: no layer %d", index);
        return;
    }
    // Shared static state like the frozen flags, and likewise outside the undo stack.
    VxStatic::layerVisible[index] = visible;
    repaint();
}

void KActionDispatch::setCutedBefore(int order)
{
    if (editRefused("setCutedBefore"))
        return;
    const KEntityList basic = flattenEntitys(document()->orderedEntities(), false, false);
    // Counts flattened entities in cut order, not groups. With order 3 the entities at 0, 1 and 2
    // are marked as cut and all later ones are cleared; with 0 every mark is cleared. The bits are
    // written directly, without an undo step.
    for (int i = 0; i < basic.size(); ++i)
        basic.at(i)->setState(KEntity::CutDoneState, i < order);
    repaint();
}

// ---- transforms ----------------------------------------------------------------------------------

QPointF KActionDispatch::scaleReferencePoint(const QRectF &r, int type)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The types walk a grid of three by three, left to right, beginning with the row at y + h. For
    // a box at (10, 20) of 100 by 50, type 0 is (10, 70), type 4 the centre (60, 45) and type 8 is
    // (110, 20). Any other type gives the origin.
    switch (type) {
    case 0: return QPointF(x, y + h);
    case 1: return QPointF(x + w / 2, y + h);
    case 2: return QPointF(x + w, y + h);
    case 3: return QPointF(x, y + h / 2);
    case 4: return QPointF(x + w / 2, y + h / 2);
    case 5: return QPointF(x + w, y + h / 2);
    case 6: return QPointF(x, y);
    case 7: return QPointF(x + w / 2, y);
    case 8: return QPointF(x + w, y);
    default: return QPointF(0, 0);
    }
}

// Replaces every selected entity by what op makes of it, as one undo step.
// With stopWhenEmpty an empty selection pushes nothing. A transform that
// gives no entity keeps the old one, so nothing is lost.
template <typename Op>
bool KActionDispatch::transformSelected(const char *command, const QString &text, bool stopWhenEmpty, Op op)
{
    if (editRefused(command))
        return false;
    const KEntityList selected = document()->selectedEntities();
    if (stopWhenEmpty && selected.isEmpty())
        return false;
    // The old list is the selection itself (shared) unless an entity stays.
    KEntityList oldList, newList;
    newList.reserve(selected.size());
    bool allMade = true;
    for (int i = 0; i < selected.size(); ++i) {
        KEntityPrefetch::aheadWhole(selected, i);
        const KEntityHandle &e = selected.at(i);
        KEntityHandle made = op(e);
        // An op that returns the very handle it was given says "unchanged"; such an entity is left
        // out of the step, as is one for which op made nothing.
        bool keep = made && made != e;
        if (keep && !withinDrawingRange(*made)) {
            qWarning("%s: a result outside the drawing range is refused; the entity stays as it was", command);
            keep = false;
        }
        if (!keep) {
            // A separate old list is built only from the first entity that stays. If the third of
            // five stays, the first two are copied here and the fourth and fifth appended below,
            // so old and new list both hold four, pairwise in the same order.
            if (allMade) {
                allMade = false;
                oldList = selected.mid(0, i);
            }
            continue;
        }
        if (!allMade)
            oldList.append(e);
        // Moved from only here, after the last test that reads it.
        newList.append(std::move(made));
    }
    push(new KModifyEntityCommand(allMade ? selected : oldList, newList, text));
    // True means that the command ran, not that anything changed: a step is pushed even when every
    // entity stayed as it was.
    return true;
}

void KActionDispatch::tanslateSelected(double dx, double dy)
{
    if (refuseNonFinite("tanslateSelected", {dx, dy}))
        return;
    transformSelected("tanslateSelected", tr("平移"), true,
                      [=](const KEntityHandle &e) { return e->translated(dx, dy); });
}

void KActionDispatch::translateSelected()
{
    // Read once into locals, so every entity is moved by the same amount and the numbers checked
    // are the numbers used.
    const double dx = mainView()->dragX();
    const double dy = mainView()->dragY();
    if (refuseNonFinite("translateSelected", {dx, dy}))
        return;
    // Passing false lets an empty selection through as well: the step is pushed and the setting
    // below is switched on unless the edit was refused.
    if (transformSelected("translateSelected", QStringLiteral("translateSelected"), false,
                          [=](const KEntityHandle &e) { return e->translated(dx, dy); }))
        setReSort(true);
}

void KActionDispatch::rotateSelected(QPointF ref, double angle)
{
    if (refuseNonFinite("rotateSelected", {ref.x(), ref.y(), angle}))
        return;
    transformSelected("rotateSelected", tr("旋转"), true,
                      [=](const KEntityHandle &e) { return e->rotated(ref, angle); });
}

void KActionDispatch::rotateCenterSelected(double angle)
{
    if (refuseNonFinite("rotateCenterSelected", {angle}))
        return;
    // One centre for the whole selection, computed before anything turns, so the entities keep
    // their places relative to each other instead of each spinning about itself.
    const QPointF centre = entitysBoundingRect(document()->selectedEntities()).center();
    transformSelected("rotateCenterSelected", tr("旋转2"), true,
                      [=](const KEntityHandle &e) { return e->rotated(centre, angle); });
}

void KActionDispatch::mirrorSelected(QPointF ref, int type)
{
    if (refuseNonFinite("mirrorSelected", {ref.x(), ref.y()}))
        return;
    // Type 0 negates x and so swaps left and right: with a reference x of 10, a point at 13 goes
    // to 7. Any other type negates y.
    const double sx = type == 0 ? -1.0 : 1.0;
    const double sy = type == 0 ? 1.0 : -1.0;
    transformSelected("mirrorSelected", tr("镜像"), true,
                      [=](const KEntityHandle &e) { return e->scaled(ref, sx, sy); });
}

void KActionDispatch::shearSelected(QPointF ref, double ax, double ay)
{
    if (refuseNonFinite("shearSelected", {ref.x(), ref.y(), ax, ay}))
        return;
    transformSelected("shearSelected", tr("倾斜"), true,
                      [=](const KEntityHandle &e) { return e->sheared(ref, ax, ay); });
}

void KActionDispatch::scaleSelected(QPointF ref, double sx, double sy, int refType)
{
    // Asked here although transformSelected asks again, because selectSame below may already widen
    // the selection before that point is reached.
    if (editRefused("scaleSelected"))
        return;
    if (refuseNonFinite("scaleSelected", {ref.x(), ref.y(), sx, sy}))
        return;
    KUserSetting *settings = KUserSetting::instance();
    if (document()->selectedEntities().isEmpty())
        return;
    bool synchronised = false;
    // With the setting on, scaling a single entity also scales those of the same type and size.
    // The selection itself is widened, and transformSelected then reads the wider one.
    if (settings->isScaleEntitySyncSameEnt() && document()->selectedEntities().size() == 1) {
        selectSame();
        synchronised = true;
    }
    // A factor near zero would flatten the entity, so it is taken as not given and the other
    // factor is used for both: 2 and 0 scale by 2 in both directions. If both are near zero,
    // nothing is scaled.
    const bool smallX = std::fabs(sx) < 1e-6;
    const bool smallY = std::fabs(sy) < 1e-6;
    if (smallX && smallY)
        return;
    if (smallX)
        sx = sy;
    else if (smallY)
        sy = sx;
    // Entities of the same size lie spread over the drawing; about one shared point they would
    // drift apart or together. Each is therefore scaled about its own point, chosen by refType,
    // and ref goes unused.
    const bool ownPoint = settings->isScaleEntityUseSelfRef() || synchronised;
    const bool withCraft = settings->isScaleEntityEnableCraft();
    transformSelected("scaleSelected", tr("缩放"), true, [=](const KEntityHandle &e) {
        QPointF centre = ref;
        if (ownPoint)
            centre = scaleReferencePoint(withCraft ? entityCutPathBoundingRect(e, 0.05) : e->extentsRect(), refType);
        return e->scaled(centre, sx, sy);
    });
}

void KActionDispatch::reverseSelected()
{
    if (transformSelected("reverseSelected", QStringLiteral("reverse"), false,
                          [](const KEntityHandle &e) { return e->reversed(); }))
        KUserSetting::instance()->setIsModifyEntitys(true);
}

void KActionDispatch::cwSelected()
{
    if (transformSelected("cwSelected", QStringLiteral("cw"), false, [](const KEntityHandle &e) {
            // An entity that already runs clockwise is returned as it is, which transformSelected
            // reads as unchanged, so the undo step holds only the reversed ones.
            return e->isClockwise() ? e : e->reversed();
        }))
        KUserSetting::instance()->setIsModifyEntitys(true);
}

void KActionDispatch::ccwSelected()
{
    if (transformSelected("ccwSelected", QStringLiteral("ccw"), false, [](const KEntityHandle &e) {
            // The mirror image of cwSelected: here the clockwise entities are reversed and the
            // others are handed back untouched.
            return e->isClockwise() ? e->reversed() : e;
        }))
        KUserSetting::instance()->setIsModifyEntitys(true);
}

void KActionDispatch::translateAll(QPointF offset)
{
    if (editRefused("translateAll"))
        return;
    if (!isFinite(offset)) {
        qWarning("translateAll: an offset that is not a finite number is refused");
        return;
    }
    KDocument *doc = document();
    const KEntityList all = doc->entities();
    // All copies are made and checked before the document is touched, so a refusal halfway through
    // the loop leaves the drawing as it was.
    KEntityList moved;
    moved.reserve(all.size());
    for (const KEntityHandle &e : all) {
        const KEntityHandle copy = e->translated(offset.x(), offset.y());
        // The drawing moves whole or not at all.
        if (!copy || !withinDrawingRange(*copy)) {
            qWarning("translateAll: the move would take the drawing outside the drawing range; refused");
            return;
        }
        moved.append(copy);
    }
    // Empties the undo stack, whose steps refer to the entities that the next line takes out of
    // the document. The move itself therefore cannot be undone.
    clear();
    doc->clear(true);
    doc->addEntities(moved, true);
    repaint();
}

void KActionDispatch::setAbsoluteDocked(QPointF p)
{
    if (editRefused("setAbsoluteDocked"))
        return;
    // The difference carries p onto the relative zero: with the zero at (0, 0) and p at (30, 20)
    // the drawing shifts by (-30, -20).
    translateAll(KUserSetting::instance()->currentRelativeZero() - p);
    KUserSetting::instance()->setDockedType(1);
}

// ---- cut order --------------------------------------------------------------------------------------

KEntityHandle KActionDispatch::entityWithOrder(KDocument *doc, int number)
{
    if (!doc)
        return KEntityHandle();
    // Asking for the ordered entities may renumber the document, so callers that need the former
    // numbers must save them first. No match gives a null handle.
    for (const KEntityHandle &e : doc->orderedEntities())
        if (e->order == number)
            return e;
    return KEntityHandle();
}

void KActionDispatch::swapWithNeighbour(const char *command, int step)
{
    if (editRefused(command))
        return;
    KDocument *doc = document();
    KEntityList selected = doc->selectedEntities();
    if (selected.isEmpty())
        return;
    // The neighbour is looked up in the cut order, which renumbers 1..n: the
    // entity's own number is read after that, so it is never its own
    // neighbour. The undo step records every number before the renumbering,
    // so that undo gives back the cut order exactly.
    const KEntityList all = doc->entities();
    // Must come before the next line, which renumbers; taken later, the map would hold the new
    // numbers and undo could not restore the former ones.
    const QMap<KEntityHandle, int> oldMap = orderMapOf(all);
    doc->orderedEntities();
    sortByOrder(selected);
    // Only one entity moves, the earliest in the cut order, even when several are selected.
    const KEntityHandle e = selected.first();
    const int a = e->order;
    // A command that changes nothing leaves the numbers as they were.
    const auto restore = [&oldMap] {
        for (auto it = oldMap.cbegin(); it != oldMap.cend(); ++it)
            it.key()->order = it.value();
    };
    // Already at the end it would move towards: number 1 has nothing before it, and the number
    // equal to the entity count has nothing after it.
    if (step < 0 ? a == 1 : a == doc->entityCount()) {
        restore();
        return;
    }
    const KEntityHandle other = entityWithOrder(doc, a + step);
    if (!other || other == e) {
        restore();
        emit mainView()->notifyDrawInfo(tr("序号设置异常"));
        return;
    }
    // The two numbers change places and all others stay: entity 5 moved by -1 becomes 4 and the
    // former 4 becomes 5.
    e->order = a + step;
    other->order = a;
    push(new KEntityNormalSortCommand(oldMap, orderMapOf(all), drawOrderText(command)));
}

void KActionDispatch::orderToFront() { swapWithNeighbour("orderToFront", -1); }
void KActionDispatch::orderToBack() { swapWithNeighbour("orderToBack", +1); }

void KActionDispatch::moveSelectedInOrder(const char *command, bool toFront)
{
    if (editRefused(command))
        return;
    KDocument *doc = document();
    KEntityList selected = doc->selectedEntities();
    KEntityList all = doc->entities();
    // If everything is selected there is nothing to move past, so no undo step is made.
    if (selected.isEmpty() || all.isEmpty() || selected.size() >= all.size())
        return;
    sortByOrder(selected);
    sortByOrder(all);
    // The selected entities are taken out of the order by identity (two
    // entities may share a number), then put in front or behind.
    QSet<KEntity *> chosen;
    for (const KEntityHandle &e : selected)
        chosen.insert(e.data());
    KEntityList rest;
    rest.reserve(all.size());
    for (const KEntityHandle &e : all)
        if (!chosen.contains(e.data()))
            rest.append(e);
    // Both parts keep their inner order. With A, B, C, D and B and D selected, toFront gives B, D,
    // A, C and otherwise A, C, B, D.
    const KEntityList order = toFront ? selected + rest : rest + selected;
    // Taken before the loop overwrites the numbers. The loop then numbers the whole document from
    // 1 without gaps, which also separates entities that shared a number.
    const QMap<KEntityHandle, int> oldMap = orderMapOf(all);
    int number = 0;
    for (const KEntityHandle &e : order)
        e->order = ++number;
    push(new KEntityNormalSortCommand(oldMap, orderMapOf(all), drawOrderText(command)));
}

void KActionDispatch::orderToFirst() { moveSelectedInOrder("orderToFirst", true); }
void KActionDispatch::orderToLast() { moveSelectedInOrder("orderToLast", false); }

// ---- drawn entities ---------------------------------------------------------------------------------

namespace {

// In radians from -pi to pi, so two directions on either side of the negative x axis differ by
// almost a full turn; drawArc corrects for that.
double angleOf(const QPointF &from, const QPointF &to) { return std::atan2(to.y() - from.y(), to.x() - from.x()); }

double distance(const QPointF &a, const QPointF &b) { return QLineF(a, b).length(); }

// Does not close the outline by itself: the caller passes the first vertex once more at the end.
KEntityHandle closedPolyline(const QList<KBulgeVertex> &vertices)
{
    return makeEntity<KEntityPolyline>(vertices);
}

} // namespace

void KActionDispatch::drawEntity(QList<QPointF> pts)
{
    KViewDispatch *canvas = KViewDispatch::instance();
    // Read at the start because it chooses the shape below and also becomes the text of the undo
    // step, while the tool is switched back to "select" at the end.
    const QString operation = canvas->currentOperation();
    if (editRefused("drawEntity"))
        return;
    for (const QPointF &p : pts)
        if (!(std::fabs(p.x()) <= drawingRange && std::fabs(p.y()) <= drawingRange)) {
            qWarning("drawEntity: a point that is not a finite number within the drawing range is refused");
            return;
        }
    // An index past the end gives the origin instead of reading outside the list, so at(1) below
    // works even for a single point.
    const auto at = [&pts](int i) { return i < pts.size() ? pts.at(i) : QPointF(); };
    const auto needs = [&pts](int n) { return pts.size() >= n; };
    // For the shapes that use it, the second point is no position: its x carries a direction flag
    // for circle, arc and ellipse, and the number of points for a star. The shape itself is given
    // by points 0, 2 and 3.
    const bool reversedFlag = at(1).x() > 0.5;

    KEntityHandle made;
    if (operation == QLatin1String("drawPoint") && needs(1)) {
        made = makeEntity<KEntityPoint>(at(0).x(), at(0).y());
    } else if (operation == QLatin1String("drawLine") && needs(3)) {
        made = makeEntity<KEntityLine>(at(0).x(), at(0).y(), at(2).x(), at(2).y());
    } else if (operation == QLatin1String("drawCircle") && needs(3)) {
        const double r = distance(at(0), at(2));
        // Returns with the tool still active, since the switch to "select" is not reached; a click
        // without a real radius does not end the circle tool.
        if (!(r > 0.05))
            return;
        const double start = KUserSetting::instance()->startPointAngle() * M_PI / 180.0;
        made = makeEntity<KEntityCircle>(at(0).x(), at(0).y(), r, start, reversedFlag);
    } else if (operation == QLatin1String("drawArc") && needs(4)) {
        // The third point fixes the radius and the start angle; the fourth gives only the
        // direction of the end, whatever its distance.
        const double r = distance(at(0), at(2));
        const double a1 = angleOf(at(0), at(2));
        double a2 = angleOf(at(0), at(3));
        // Brings the end angle onto the side in which the arc runs. From 170 to -170 degrees,
        // unreversed, the end becomes 190 and the arc spans 20 degrees instead of going back
        // through 340.
        if (a1 > a2 && !reversedFlag)
            a2 += 2 * M_PI;
        else if (a1 < a2 && reversedFlag)
            a2 -= 2 * M_PI;
        made = makeEntity<KEntityArc>(at(0).x(), at(0).y(), r, a1, a2);
    } else if (operation == QLatin1String("drawEllipse") && needs(4)) {
        const double a = distance(at(0), at(2));
        const double b = distance(at(0), at(3));
        // Guards the division: a of 10 and b of 4 give the ratio 0.4, while a of 0 makes no
        // entity. The sign of the full turn carries the direction.
        if (a > 0.0)
            made = makeEntity<KEntityEllipse>(at(0).x(), at(0).y(), a, 0.0, b / a, 0.0,
                                              reversedFlag ? -2 * M_PI : 2 * M_PI);
    } else if (operation == QLatin1String("drawRect") && needs(3)) {
        const QPointF p0 = at(0), p2 = at(2);
        // Two opposite corners give all four; the first is repeated to close the outline.
        made = closedPolyline({KBulgeVertex{p0.x(), p0.y(), 0}, KBulgeVertex{p2.x(), p0.y(), 0},
                               KBulgeVertex{p2.x(), p2.y(), 0}, KBulgeVertex{p0.x(), p2.y(), 0},
                               KBulgeVertex{p0.x(), p0.y(), 0}});
    } else if (operation == QLatin1String("drawRunway") && needs(3)) {
        const QPointF p0 = at(0), p2 = at(2);
        // A bulge of 1 or -1 is a half circle, here on the two vertical sides. The sign follows
        // the direction of the drag so that both ends curve outwards: from (0, 0) to (10, 4) the
        // product is 40 and k is 1, while to (10, -4) it is -40 and k is -1.
        const double k = (p0.y() - p2.y()) * (p0.x() - p2.x()) > 0 ? 1.0 : -1.0;
        made = closedPolyline({KBulgeVertex{p0.x(), p0.y(), 0}, KBulgeVertex{p2.x(), p0.y(), k},
                               KBulgeVertex{p2.x(), p2.y(), 0}, KBulgeVertex{p0.x(), p2.y(), k},
                               KBulgeVertex{p0.x(), p0.y(), 0}});
    } else if (operation == QLatin1String("drawStar") && needs(4)) {
        // At most a star of 1000 points; fewer than 1 makes none.
        const double count = at(1).x();
        // The range is tested on the double, because converting a number too large for int is
        // undefined. Fractions are cut off: 5.7 makes 5 points.
        const int n = count >= 1.0 && count <= 1000.0 ? int(count) : 0;
        const double outer = distance(at(0), at(2));
        const double inner = 0.382 * distance(at(0), at(3));
        const double phi = angleOf(at(0), at(2));
        if (n >= 1) {
            QList<KBulgeVertex> v;
            const QPointF c = at(0);
            for (int i = 0; i < n; ++i) {
                // Outer and inner vertices alternate, the inner ones half a step on. With 5 points
                // the tips stand 72 degrees apart, the first towards point 2, and each inner
                // vertex follows its tip by 36 degrees.
                const double t = phi + i * 2 * M_PI / n;
                const double u = phi + (i + 0.5) * 2 * M_PI / n;
                v.append(KBulgeVertex{c.x() + outer * std::cos(t), c.y() + outer * std::sin(t), 0});
                v.append(KBulgeVertex{c.x() + inner * std::cos(u), c.y() + inner * std::sin(u), 0});
            }
            v.append(v.first());
            made = closedPolyline(v);
        }
    } else if (operation == QLatin1String("drawPolyline")) {
        // Too few points for a polyline: only a repaint, and the tool stays active so that drawing
        // can go on.
        if (pts.size() <= 4) {
            repaint();
            return;
        }
        // Pairs (bulge, vertex) from index 0; the last pair is the rubber band.
        QList<KBulgeVertex> v;
        // 8 points are four pairs, of which three become vertices. 5 points leave a single vertex,
        // which makes no polyline, yet the tool still ends below.
        const int fixedPairs = pts.size() / 2 - 1;
        for (int i = 0; i < fixedPairs; ++i)
            v.append(KBulgeVertex{pts.at(2 * i + 1).x(), pts.at(2 * i + 1).y(), pts.at(2 * i).x()});
        if (v.size() >= 2)
            made = makeEntity<KEntityPolyline>(v);
    } else if (operation == QLatin1String("drawText") && needs(1)) {
        // "宋体" is taken from the font the platform substitutes for it.
        made = makeEntity<KEntityText>(tr("文字"), QStringLiteral("宋体"), 3, at(0).x(), at(0).y(), 10.0, 1.0, 1.0);
    }

    // Points within the range can still give an entity beyond it: a circle centred at x = 9e8
    // through a point at x = 4e8 reaches 1.4e9. Clearing the handle skips the push but still lets
    // the tool finish.
    if (made && !withinDrawingRange(*made)) {
        qWarning("drawEntity: an entity outside the drawing range is refused");
        made.reset();
    }
    if (made) {
        made->setState(KEntity::SelectedState, true);
        // The new entity goes to the first visible layer, searched from 1 so that layer 0 is never
        // chosen. If none is visible, it keeps the layer it was made with.
        for (int i = 1; i < m_layerVisible.size(); ++i)
            if (m_layerVisible.at(i)) {
                made->setLayer(i, true);
                break;
            }
        // One past the entity count, which puts the new entity at the end of the cut order. Set
        // before the push, so the command receives the finished entity.
        made->order = document()->entityCount() + 1;
        push(new KModifyEntityCommand(KEntityList(), {made}, operation));
    }
    // Reached also when no entity was made, for instance by an unknown operation or too few
    // points; only the early returns above leave the drawing tool active.
    canvas->setCurrentOperation(QStringLiteral("select"));
    setReSort(false);
    emit mainView()->notifyDrawInfo(tr("完成"));
}

// The operation first: leaving the trim or extend tool empties the working
// points, so points set before the switch would be lost and the new tool
// would answer no mouse move.
static void enterCurveTool(const QString &operation)
{
    KViewDispatch *canvas = KViewDispatch::instance();
    canvas->setCurrentOperation(operation);
    canvas->setCachePoints({QPointF(0, 0), QPointF(0, 0)});
}

void KActionDispatch::entryTrimState()
{
    // Only switches the tool and resets the working points. No entity changes here, so editRefused
    // is not asked and no undo step is made; the extend and separate tools start the same way.
    enterCurveTool(QStringLiteral("trimCurse"));
}

void KActionDispatch::entryExtendState()
{
    enterCurveTool(QStringLiteral("extendCurse"));
}

void KActionDispatch::enterSeparateCurseState()
{
    enterCurveTool(QStringLiteral("separateCurse"));
}

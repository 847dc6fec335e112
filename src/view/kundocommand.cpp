/*
 * Implements the undoable edits of a drawing: each command records entities with their state
 * before and after, and redo and undo apply one side or the other. Some commands exchange entities
 * in the document through replaceEntities, others write values into the entities in place, and the
 * point command only keeps its record. QUndoStack calls redo when a command is pushed, so the
 * constructors only record and check. An inactive command changes nothing in the drawing, and a
 * repaint follows the applied change. The commands hold shared handles, so a removed entity lives
 * on for as long as a command may bring it back.
 */
#include "kundocommand.h"

#include "document/kdocument.h"
#include "entity/kentityprefetch_p.h"
#include "kdrawingview.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The one hook of the whole program, which setGroupRemovedHook replaces and groupRemoved calls. As
// a local static it is built at first use, so it can be set during static initialisation too.
std::function<void()> &groupHook()
{
    static std::function<void()> hook;
    return hook;
}

// Paired lists must have one length; a producer fault is cut down to the
// common length (with a warning) rather than read past an end.
template <typename A, typename B>
void pairUp(KEntityList &entities, QList<A> &first, QList<B> &second, const QString &text)
{
    // Lists of 5, 5 and 4 items are all cut to 4. The apply functions index the value lists by
    // entity position without a check and rely on this.
    const int n = std::min({entities.size(), first.size(), second.size()});
    if (n == entities.size() && n == first.size() && n == second.size())
        return;
    qWarning().noquote() << QStringLiteral("undo command \"%1\": lists of different lengths (%2, %3, %4) cut to %5")
                                .arg(text)
                                .arg(entities.size())
                                .arg(first.size())
                                .arg(second.size())
                                .arg(n);
    entities = entities.mid(0, n);
    first = first.mid(0, n);
    second = second.mid(0, n);
}

// A list that names an entity twice would add it twice to the document (it
// keeps no duplicate check): each entity is kept once, at its first place.
// True when the list holds no null and no entity twice: its addresses go
// into an open-addressing table, one probe or two each.
bool namesEachOnce(const KEntityList &entities)
{
    // The capacity is a power of two and at least twice the list's length, so that the mask can
    // stand for a modulo and the table is at most half full. 100 entities get 256 slots. The free
    // slots are also what ends the probe loop below.
    std::size_t capacity = 16;
    while (capacity < 2 * std::size_t(entities.size()))
        capacity <<= 1;
    const std::size_t mask = capacity - 1;
    std::vector<const KEntity *> table(capacity, nullptr);
    for (int i = 0; i < entities.size(); ++i) {
        // The handle blocks some places ahead are fetched while this one is read.
        if (i + KEntityPrefetch::distance < entities.size())
            KEntityPrefetch::fetchLine(&entities.at(i + KEntityPrefetch::distance));
        const KEntity *entity = entities.at(i).data();
        // A null sends the caller to its filtering path, which leaves nulls out.
        if (!entity)
            return false;
        // The low address bits hardly differ between aligned blocks, so they are shifted out
        // before the multiplication spreads the rest. A taken slot leads to the next one, and the
        // mask wraps the last slot round to the first.
        std::size_t at = std::size_t((quint64(quintptr(entity)) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
        while (table[at]) {
            if (table[at] == entity)
                return false;
            at = (at + 1) & mask;
        }
        table[at] = entity;
    }
    return true;
}

// Entities are compared by address, not by content, and the order is kept: A, null, B, A becomes
// A, B.
KEntityList onceEach(const KEntityList &entities)
{
    // The usual list names each entity once: it is kept as it is (shared,
    // not copied).
    if (namesEachOnce(entities))
        return entities;
    QSet<KEntity *> seen;
    seen.reserve(entities.size());
    KEntityList out;
    out.reserve(entities.size());
    for (const KEntityHandle &e : entities)
        if (e && !seen.contains(e.data())) {
            seen.insert(e.data());
            out.append(e);
        }
    return out;
}


} // namespace

// ---- base -------------------------------------------------------------------

KUndoCommand::KUndoCommand(const QString &text, QUndoCommand *parent)
    : QUndoCommand(text, parent)
{
}

KUndoCommand::~KUndoCommand() = default;

// Without a document of its own the command takes the current one at each call, not the one that
// was current when it was made.
KDocument *KUndoCommand::targetDocument() const { return document ? document : KDocument::currentDocument(); }

void KUndoCommand::setGroupRemovedHook(std::function<void()> hook) { groupHook() = std::move(hook); }

// Must follow every change of the drawing: with the paint caches on, a view may otherwise draw its
// last frame again.
void KUndoCommand::repaint()
{
    if (KDrawingView *view = KDrawingView::instance())
        emit view->notifyUpdate();
}

void KUndoCommand::groupRemoved()
{
    // Calling an empty std::function throws, so the hook is tested first.
    if (groupHook())
        groupHook()();
}

// ---- replace entities ---------------------------------------------------------

KModifyEntityCommand::KModifyEntityCommand(const KEntityList &oldEntities, const KEntityList &newEntities,
                                           const QString &text, QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , oldEntities(onceEach(oldEntities))
    , newEntities(onceEach(newEntities))
{
}

KModifyEntityCommand::~KModifyEntityCommand()
{
    // redo and undo pass this as the key of the kept index. It has to be dropped here, before a
    // later command can get the same address and find an index that is not its own.
    KDocument::forgetKeptIndex(this);
}

void KModifyEntityCommand::redo()
{
    if (!active)
        return;
    // Every old entity out, then every new one in, as one change of the
    // index; a large step keeps the index from before for its undo.
    targetDocument()->replaceEntities(oldEntities, newEntities, true, this);
    repaint();
}

void KModifyEntityCommand::undo()
{
    if (!active)
        return;
    // The same exchange with the lists swapped, under the same key, so that the index redo kept
    // can be found.
    targetDocument()->replaceEntities(newEntities, oldEntities, true, this);
    // A relative-zero translation cannot be redone: the stack drops it.
    if (text() == QLatin1String("translate"))
        setObsolete(true);
    repaint();
}

KUndoCommand *KModifyEntityCommand::clone() const
{
    // The copy shares the entities but has its own address, and so its own key for a kept index.
    auto *copy = new KModifyEntityCommand(oldEntities, newEntities, text());
    copy->document = document;
    return copy;
}

// ---- craft ------------------------------------------------------------------------

KEntityCraftChangedCommand::KEntityCraftChangedCommand(const KEntityList &entities, const QList<KCraftMap> &oldCrafts,
                                                       const QList<KCraftMap> &newCrafts, const QString &text,
                                                       QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , entities(entities)
    , oldCrafts(oldCrafts)
    , newCrafts(newCrafts)
{
    // The parameters hide the members of the same names; this-> makes sure the stored lists are
    // cut.
    pairUp(this->entities, this->oldCrafts, this->newCrafts, text);
}

// Changes the entities in place, so the document's list is not involved. The dirty flag marks the
// cut path as outdated, since it was made with the craft before.
static void applyCrafts(const KEntityList &entities, const QList<KCraftMap> &crafts)
{
    for (int i = 0; i < entities.size(); ++i) {
        if (!entities.at(i))
            continue;
        entities.at(i)->setCraftMap(crafts.at(i));
        entities.at(i)->setState(KEntity::CutPathDirtyState, true);
    }
}

void KEntityCraftChangedCommand::redo()
{
    if (!active)
        return;
    applyCrafts(entities, newCrafts);
    repaint();
}

void KEntityCraftChangedCommand::undo()
{
    if (!active)
        return;
    applyCrafts(entities, oldCrafts);
    repaint();
}

KUndoCommand *KEntityCraftChangedCommand::clone() const
{
    // This command never asks for its target document, so there is none to carry over.
    return new KEntityCraftChangedCommand(entities, oldCrafts, newCrafts, text());
}

// ---- delete --------------------------------------------------------------------------

KEntityDeleteCommand::KEntityDeleteCommand(const KEntityList &entities, const QString &text, QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , entities(onceEach(entities))
{
}

void KEntityDeleteCommand::redo()
{
    if (!active)
        return;
    KDocument *doc = targetDocument();
    // The numbers of the whole drawing are noted, not just those of the deleted entities, and this
    // must happen before the removal. Each redo overwrites the earlier notes, so undo returns to
    // the state just before the latest deletion.
    for (const KEntityHandle &e : doc->entities())
        orderNumbers.insert(e, e->order);
    // The hook runs once for each group deleted, while the groups are still in the document.
    for (const KEntityHandle &e : entities)
        if (e && e->type() == GROUP)
            groupRemoved();
    doc->replaceEntities(entities, KEntityList(), true);
    repaint();
}

void KEntityDeleteCommand::undo()
{
    if (!active)
        return;
    KDocument *doc = targetDocument();
    // The entities go back first, so that the loop below reaches them as well. If A, B, C had 1,
    // 2, 3 and C became 2 after B was deleted, undo gives 1, 2, 3 again. An entity that was not
    // there at the deletion gets 0.
    doc->replaceEntities(KEntityList(), entities, true);
    for (const KEntityHandle &e : doc->entities()) {
        auto it = orderNumbers.find(e);
        if (it == orderNumbers.end())
            it = orderNumbers.insert(e, 0);
        e->order = it.value();
    }
    repaint();
}

KUndoCommand *KEntityDeleteCommand::clone() const
{
    auto *copy = new KEntityDeleteCommand(entities, text());
    // Without the noted numbers, an undo of the copy would set every order number to 0.
    copy->orderNumbers = orderNumbers;
    copy->document = document;
    return copy;
}

// ---- cut order with added and removed entities ------------------------------------------

KEntityNormalSortCommand::KEntityNormalSortCommand(const QMap<KEntityHandle, int> &oldOrder,
                                                   const QMap<KEntityHandle, int> &newOrder, const QString &text,
                                                   QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , oldOrder(oldOrder)
    , newOrder(newOrder)
{
    // The two sets are the differences of the maps. Old A, B and new A, C make C added and B
    // removed; A is in both and only gets its number rewritten.
    for (auto it = newOrder.cbegin(); it != newOrder.cend(); ++it)
        if (it.key() && !oldOrder.contains(it.key()))
            addedEntities.insert(it.key());
    for (auto it = oldOrder.cbegin(); it != oldOrder.cend(); ++it)
        if (it.key() && !newOrder.contains(it.key()))
            removedEntities.insert(it.key());
}

static void applyOrder(const QMap<KEntityHandle, int> &order)
{
    for (auto it = order.cbegin(); it != order.cend(); ++it)
        if (it.key())
            it.key()->order = it.value();
}

void KEntityNormalSortCommand::redo()
{
    if (!active)
        return;
    // The entities are exchanged before the numbers are written, so the recorded numbers are the
    // ones that remain. The sets carry no cutting sequence of their own; it comes from applyOrder
    // alone.
    targetDocument()->replaceEntities(removedEntities.values(), addedEntities.values(), true);
    applyOrder(newOrder);
    repaint();
}

void KEntityNormalSortCommand::undo()
{
    if (!active)
        return;
    targetDocument()->replaceEntities(addedEntities.values(), removedEntities.values(), true);
    applyOrder(oldOrder);
    repaint();
}

KUndoCommand *KEntityNormalSortCommand::clone() const
{
    auto *copy = new KEntityNormalSortCommand(oldOrder, newOrder, text());
    copy->document = document;
    return copy;
}

// ---- whole-drawing move with the relative zero -------------------------------------------------

KEntitySetCoordChangedCommand::KEntitySetCoordChangedCommand(const QPointF &delta, const QPointF &oldRelativeZero,
                                                             const QPointF &newRelativeZero, const QString &text,
                                                             QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , delta(delta)
    , oldRelativeZero(oldRelativeZero)
    , newRelativeZero(newRelativeZero)
{
}

// Sets the relative zero and shifts the drawing by replacing entities with translated copies; the
// originals are not altered. The two inputs are checked separately, so a bad relative zero does
// not stop the move, nor a bad displacement the new zero.
void KEntitySetCoordChangedCommand::moveAll(const QPointF &by, const QPointF &relativeZero)
{
    KUserSetting *settings = KUserSetting::instance();
    if (std::isfinite(relativeZero.x()) && std::isfinite(relativeZero.y())) {
        if (settings->currentRelativeZero() != relativeZero) // fuzzy comparison
            settings->setCurrentRelativeZero(relativeZero);
    } else {
        qWarning("relative zero move: a non-finite relative zero is not set");
    }
    // A non-finite displacement would give entities no document can hold:
    // the drawing stays where it is.
    if (!std::isfinite(by.x()) || !std::isfinite(by.y())) {
        qWarning("relative zero move: a non-finite displacement moves nothing");
        return;
    }
    // Works on the document current at the time of the call, not on the command's own, which is
    // why clone does not copy that.
    KDocument *doc = KDocument::currentDocument();
    KEntityList all = doc->entities();
    // Entities deleted since they were recorded are skipped; translating them would bring them
    // back into the drawing.
    if (movedOnly) {
        // Only the recorded entities that are still in the drawing.
        const QSet<KEntityHandle> present(all.cbegin(), all.cend());
        KEntityList listed;
        for (const KEntityHandle &e : moved)
            if (present.contains(e))
                listed.append(e);
        all = listed;
    }
    KEntityList from, copies;
    from.reserve(all.size());
    copies.reserve(all.size());
    int kept = 0;
    for (const KEntityHandle &e : all) {
        const KEntityHandle copy = e->translated(by.x(), by.y());
        // An entity whose copy cannot be held stays as it was.
        if (!KDocument::canHold(copy)) {
            ++kept;
            continue;
        }
        // The two lists grow together, so each original stands at the same place as its copy.
        from.append(e);
        copies.append(copy);
    }
    if (kept > 0)
        qWarning("relative zero move: moved copies that cannot be held: %d (those entities stay where they were)", kept);
    // The whole drawing changes: one replacement (a packed rebuild of the index).
    doc->replaceEntities(from, copies, true);
    // The copies are now what is in the drawing, so the opposite move has to look for them and not
    // for the originals. Entities that stayed put leave the record and are not moved back either.
    if (movedOnly)
        moved = copies;
    if (from.isEmpty())
        return;
    // The views showing the drawing go with it, as they went with the move
    // onto the origin: the drawing stays where the operator saw it.
    for (KDrawingView *view : {KDrawingView::instance(), KDrawingView::slaveInstance()}) {
        if (!view || view->document() != doc)
            continue;
        // Runs at once when called on the view's thread and is queued to that thread otherwise, so
        // the factor is read where the view lives. The displacement is captured by value because
        // moveAll may have returned by then.
        QMetaObject::invokeMethod(
            view,
            [view, by] {
                const double f = view->factor();
                // Cancels the move on screen, where y runs the other way. With factor 2 and a move
                // of (10, 5) the shift is (-20, 10): 2 * (x + 10) - 20 is 2 * x again.
                const QPointF shift(-f * by.x(), f * by.y());
                if (std::isfinite(shift.x()) && std::isfinite(shift.y()))
                    view->move(shift);
            },
            Qt::AutoConnection);
    }
}

void KEntitySetCoordChangedCommand::redo()
{
    // Nothing happens until an undo has set the flag. Pushing the command calls redo at once, and
    // the drawing is expected to have been moved already; moving here would shift it twice.
    if (!undone)
        return;
    if (!active)
        return;
    moveAll(delta, newRelativeZero);
    repaint();
}

void KEntitySetCoordChangedCommand::undo()
{
    if (active) {
        moveAll(-delta, oldRelativeZero);
        repaint();
    }
    // Set for an inactive command as well, so a later redo depends on active alone.
    undone = true;
}

KUndoCommand *KEntitySetCoordChangedCommand::clone() const
{
    auto *copy = new KEntitySetCoordChangedCommand(delta, oldRelativeZero, newRelativeZero, text());
    // Without these two the copy would move the whole drawing instead of the recorded entities.
    // From here on each command updates its own record.
    copy->movedOnly = movedOnly;
    copy->moved = moved;
    return copy;
}

// ---- state words ------------------------------------------------------------------------

KEntityStateChangedCommand::KEntityStateChangedCommand(const KEntityList &entities, const QList<quint32> &oldStates,
                                                       const QList<quint32> &newStates, const QString &text,
                                                       QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , entities(entities)
    , oldStates(oldStates)
    , newStates(newStates)
{
    pairUp(this->entities, this->oldStates, this->newStates, text);
}

void KEntityStateChangedCommand::redo()
{
    if (!active)
        return;
    // The whole state word is written, so flags changed by other means since the recording are
    // overwritten too.
    for (int i = 0; i < entities.size(); ++i)
        if (entities.at(i))
            entities.at(i)->setStateWord(newStates.at(i));
    repaint();
}

void KEntityStateChangedCommand::undo()
{
    if (!active)
        return;
    for (int i = 0; i < entities.size(); ++i) {
        const KEntityHandle &e = entities.at(i);
        if (!e)
            continue;
        // The word must be restored first, because the layer passed on below is read back from the
        // entity.
        e->setStateWord(oldStates.at(i));
        // A group hands its restored layer down to all its parts.
        if (e->type() == GROUP)
            e->setLayer(e->layer(), true);
    }
    repaint();
}

KUndoCommand *KEntityStateChangedCommand::clone() const
{
    return new KEntityStateChangedCommand(entities, oldStates, newStates, text());
}

// ---- order numbers ----------------------------------------------------------------------

KEntityOrderChangedCommand::KEntityOrderChangedCommand(const KEntityList &entities, const QList<int> &oldOrderNumbers,
                                                       const QList<int> &newOrderNumbers, const QString &text,
                                                       QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , entities(entities)
    , oldOrderNumbers(oldOrderNumbers)
    , newOrderNumbers(newOrderNumbers)
{
    pairUp(this->entities, this->oldOrderNumbers, this->newOrderNumbers, text);
}

// Writes the numbers straight into the entities, whether or not they are still in the drawing, and
// leaves the document's list as it is.
static void applyOrderNumbers(const KEntityList &entities, const QList<int> &numbers)
{
    for (int i = 0; i < entities.size(); ++i)
        if (entities.at(i))
            entities.at(i)->order = numbers.at(i);
}

void KEntityOrderChangedCommand::redo()
{
    if (!active)
        return;
    applyOrderNumbers(entities, newOrderNumbers);
    repaint();
}

void KEntityOrderChangedCommand::undo()
{
    if (!active)
        return;
    applyOrderNumbers(entities, oldOrderNumbers);
    repaint();
}

KUndoCommand *KEntityOrderChangedCommand::clone() const
{
    return new KEntityOrderChangedCommand(entities, oldOrderNumbers, newOrderNumbers, text());
}

// ---- points (recorded only) ---------------------------------------------------------------

KEntityMoveChangedCommand::KEntityMoveChangedCommand(const KEntityList &entities, const QList<QPointF> &oldPoints,
                                                     const QList<QPointF> &newPoints, const QString &text,
                                                     QUndoCommand *parent)
    : KUndoCommand(text, parent)
    , entities(entities)
    , oldPoints(oldPoints)
    , newPoints(newPoints)
{
    pairUp(this->entities, this->oldPoints, this->newPoints, text);
}

// Applies none of the recorded points: redo and undo both only ask for a repaint, and the entities
// keep the position they have.
void KEntityMoveChangedCommand::redo()
{
    if (!active)
        return;
    repaint();
}

void KEntityMoveChangedCommand::undo()
{
    if (!active)
        return;
    repaint();
}

KUndoCommand *KEntityMoveChangedCommand::clone() const
{
    // The recorded points go along, although neither command applies them.
    return new KEntityMoveChangedCommand(entities, oldPoints, newPoints, text());
}

#pragma once
// The undo commands of drawing edits. Every edit of the drawing is one of
// these, pushed onto the editing dispatcher's undo stack; they are the one
// place where the document's content changes on undo and redo.
//
// The commands never copy entities: they hold the same shared handles as the
// document, so an entity removed from the document lives on in the commands
// that still refer to it. Each undo and redo works on the document that is
// current at the time of the call (or on the document the command names, for
// the replacement and cut-order steps) and ends with a repaint of the main
// drawing view (notifyUpdate), except when it returns at once.
//
// While `active` is false undo and redo change nothing; the dispatcher uses
// that to rebuild a document's history on the stack without touching the
// document. No command overrides id() or mergeWith(), so commands never merge.
//
// All commands live on the GUI thread.

#include "entity/kentity.h"

class KDocument;

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUndoCommand>

#include <functional>

class KUndoCommand : public QUndoCommand
{
public:
    explicit KUndoCommand(const QString &text, QUndoCommand *parent = nullptr);
    ~KUndoCommand() override;

    // A new command of the same class, with the same text and recorded data,
    // no parent and active true.
    virtual KUndoCommand *clone() const = 0;

    // Set by the constructor; a history rebuild pushes with it false.
    bool active = true;

    // The document the step works on; none: the current document. The
    // commands that set it (the sorts) undo and redo on their own document
    // whichever is current. Copied by clone.
    KDocument *document = nullptr;
    KDocument *targetDocument() const;

    // Run when a delete command removes a group: the editing dispatcher sets
    // its selectTypeA there. An empty function puts back the default (nothing).
    static void setGroupRemovedHook(std::function<void()> hook);

protected:
    // notifyUpdate of the main drawing view.
    static void repaint();
    static void groupRemoved();
};

// Replaces a list of entities by another in the current document.
class KModifyEntityCommand : public KUndoCommand
{
public:
    KModifyEntityCommand(const KEntityList &oldEntities, const KEntityList &newEntities, const QString &text,
                         QUndoCommand *parent = nullptr);
    ~KModifyEntityCommand() override;
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    KEntityList oldEntities;
    KEntityList newEntities;
};

// Whole craft maps before and after a craft edit (pattern: already applied).
class KEntityCraftChangedCommand : public KUndoCommand
{
public:
    KEntityCraftChangedCommand(const KEntityList &entities, const QList<KCraftMap> &oldCrafts,
                               const QList<KCraftMap> &newCrafts, const QString &text,
                               QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    KEntityList entities;
    QList<KCraftMap> oldCrafts;
    QList<KCraftMap> newCrafts;
};

// Removes entities; undo puts them back with the order numbers every entity
// of the document had when the delete was last redone.
class KEntityDeleteCommand : public KUndoCommand
{
public:
    KEntityDeleteCommand(const KEntityList &entities, const QString &text, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    KEntityList entities;
    QMap<KEntityHandle, int> orderNumbers;
};

// A cut-order edit that may also add and remove entities.
class KEntityNormalSortCommand : public KUndoCommand
{
public:
    KEntityNormalSortCommand(const QMap<KEntityHandle, int> &oldOrder, const QMap<KEntityHandle, int> &newOrder,
                             const QString &text, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    QMap<KEntityHandle, int> oldOrder;
    QMap<KEntityHandle, int> newOrder;
    QSet<KEntityHandle> addedEntities;   // keys of newOrder that oldOrder lacks
    QSet<KEntityHandle> removedEntities; // keys of oldOrder that newOrder lacks
};

// A move of the whole drawing with a new relative zero. The producer has
// already moved the drawing when it pushes this command, so the push's redo
// changes nothing; after an undo, redo moves it again.
class KEntitySetCoordChangedCommand : public KUndoCommand
{
public:
    KEntitySetCoordChangedCommand(const QPointF &delta, const QPointF &oldRelativeZero,
                                  const QPointF &newRelativeZero, const QString &text,
                                  QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    bool undone = false;
    QPointF delta;
    QPointF oldRelativeZero;
    QPointF newRelativeZero;
    // When movedOnly is set the step moves exactly the entities of `moved`
    // (the ones the producer moved; kept current across undo and redo), not
    // the whole drawing.
    bool movedOnly = false;
    KEntityList moved;

private:
    void moveAll(const QPointF &by, const QPointF &relativeZero);
};

// Whole state words before and after (layer, selection, flags).
class KEntityStateChangedCommand : public KUndoCommand
{
public:
    KEntityStateChangedCommand(const KEntityList &entities, const QList<quint32> &oldStates,
                               const QList<quint32> &newStates, const QString &text,
                               QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    KEntityList entities;
    QList<quint32> oldStates;
    QList<quint32> newStates;
};

// Order numbers before and after.
class KEntityOrderChangedCommand : public KUndoCommand
{
public:
    KEntityOrderChangedCommand(const KEntityList &entities, const QList<int> &oldOrderNumbers,
                               const QList<int> &newOrderNumbers, const QString &text,
                               QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    KEntityList entities;
    QList<int> oldOrderNumbers;
    QList<int> newOrderNumbers;
};

// Records points per entity. No edit produces it; undo and redo leave the
// document as it is (they only repaint).
class KEntityMoveChangedCommand : public KUndoCommand
{
public:
    KEntityMoveChangedCommand(const KEntityList &entities, const QList<QPointF> &oldPoints,
                              const QList<QPointF> &newPoints, const QString &text,
                              QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    KUndoCommand *clone() const override;

    KEntityList entities;
    QList<QPointF> oldPoints;
    QList<QPointF> newPoints;
};

#pragma once

// What the interaction states ask of the editing side: the editing
// dispatcher's commands they call and the undo stack the curve tools push
// onto. The view library sits below the editing dispatcher, so the
// dispatcher installs an implementation of its own (KViewDispatch::setEditing);
// until then the base class below answers: the stack is one kept here, the
// selection commands work on the current document, and every command that
// needs the editing dispatcher logs once that it is not available and does
// nothing.

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <Qt>

class QUndoStack;

class KViewEditing
{
public:
    KViewEditing();
    virtual ~KViewEditing();

    KViewEditing(const KViewEditing &) = delete;
    KViewEditing &operator=(const KViewEditing &) = delete;

    // The stack every edit of the tools is pushed onto.
    virtual QUndoStack *undoStack();
    // The keyboard modifiers held now (Ctrl copies on drag, Shift adds to
    // the selection).
    virtual Qt::KeyboardModifiers keyboardModifiers() const;

    // Selection, drag and paste (item pixels where points are screen points).
    virtual QPointF getSnapPointSelected(QPointF p);
    virtual void copyEntity();
    virtual void toPasteEntitysState();
    virtual void translateSelected();
    virtual void pasteEntitys(QPointF offset);
    virtual void sortCurrentSortType();
    virtual void autoOptim(bool autoFitCenter);
    virtual void selectInverted();
    virtual bool hasDragCopy() const;
    virtual void setHasDragCopy(bool value);
    virtual bool importOperate() const;
    virtual void setImportOperate(bool value);

    // Drawing: builds the entity of the current drawing tool from its points.
    virtual void drawEntity(QList<QPointF> pts);

    // Craft pointing and ordering (world points).
    virtual bool setStartPoint(QList<QPointF> pts);
    virtual bool appendCoolPoint(QPointF point);
    virtual void manualMicojoint(QPointF pt);
    virtual bool bridgeLink(QLineF line);
    virtual void setReleaseAngle(QPointF point);
    virtual void setReverseAngle(QPointF point);
    virtual void manualSetEntityOrder(QPointF pt);
    virtual void sortAnyAngleDir(QLineF line);

protected:
    // Logs once per command that it is not available yet.
    void notAvailable(const char *command);

private:
    QUndoStack *m_stack = nullptr;
    QSet<QString> m_told;
    bool m_hasDragCopy = false;
    bool m_importOperate = false;
};

// The pointer operations of the editing dispatcher: item pixels of the main
// drawing view in and out, on the dispatcher's document.

#include "kactiondispatch.h"

#include "document/kdocument.h"

#include <QGuiApplication>

void KActionDispatch::select(QPointF p1, QPointF p2)
{
    KDocument *doc = document();
    if (!doc)
        return;
    doc->select(p1, p2, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    selectionChanged();
    // QML offers grouping unless the selection is one group.
    setSelectTypeA(!isSelectGroup());
}

QPointF KActionDispatch::getSnapPoint(QPointF p)
{
    KDocument *doc = document();
    return doc ? doc->snapPoint(p) : p;
}

QPointF KActionDispatch::getSnapPointSelected(QPointF p)
{
    KDocument *doc = document();
    return doc ? doc->snapPointSelected(p) : p;
}

QPointF KActionDispatch::getNearestPoint(QPointF p)
{
    KDocument *doc = document();
    return doc ? doc->nearestPoint(p) : p;
}

QPointF KActionDispatch::getNearestPointSelected(QPointF p)
{
    KDocument *doc = document();
    return doc ? doc->nearestPointSelected(p) : p;
}

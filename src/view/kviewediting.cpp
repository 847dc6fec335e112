/*
 * Keeps just enough state for the tools to run without a full editing side: an undo stack made on
 * first use, two flags and the set of command names already logged. Commands that would need more
 * end in notAvailable, and those with a result also return false, so the caller can tell that
 * nothing was done. A subclass that supplies its own undoStack leaves the stack here uncreated.
 */
#include "kviewediting.h"

#include "document/kdocument.h"

#include <QGuiApplication>
#include <QUndoStack>
#include <QtDebug>

KViewEditing::KViewEditing() = default;

KViewEditing::~KViewEditing()
{
    // Still null when undoStack never ran here, which delete accepts.
    delete m_stack;
}

QUndoStack *KViewEditing::undoStack()
{
    if (!m_stack)
        m_stack = new QUndoStack;
    return m_stack;
}

Qt::KeyboardModifiers KViewEditing::keyboardModifiers() const
{
    // Asks the window system for the keys held at this moment; keyboardModifiers would give the
    // state as of the last event processed.
    return QGuiApplication::queryKeyboardModifiers();
}

void KViewEditing::notAvailable(const char *command)
{
    const QString name = QString::fromLatin1(command);
    // The set lives as long as this object, so a command repeated on mouse moves gives one log
    // line.
    if (m_told.contains(name))
        return;
    m_told.insert(name);
    qInfo().noquote() << name + QStringLiteral(": not available yet");
}

QPointF KViewEditing::getSnapPointSelected(QPointF p)
{
    KDocument *doc = KDocument::currentDocument();
    // Without a current document there is nothing to snap to.
    return doc ? doc->snapPointSelected(p) : p;
}

void KViewEditing::copyEntity() { notAvailable("copyEntity"); }
void KViewEditing::toPasteEntitysState() { notAvailable("toPasteEntitysState"); }
void KViewEditing::translateSelected() { notAvailable("translateSelected"); }
void KViewEditing::pasteEntitys(QPointF) { notAvailable("pasteEntitys"); }
void KViewEditing::sortCurrentSortType() { notAvailable("sortCurrentSortType"); }
void KViewEditing::autoOptim(bool) { notAvailable("autoOptim"); }
void KViewEditing::selectInverted() { notAvailable("selectInverted"); }
bool KViewEditing::hasDragCopy() const { return m_hasDragCopy; }
void KViewEditing::setHasDragCopy(bool value) { m_hasDragCopy = value; }
bool KViewEditing::importOperate() const { return m_importOperate; }
void KViewEditing::setImportOperate(bool value) { m_importOperate = value; }
void KViewEditing::drawEntity(QList<QPointF>) { notAvailable("drawEntity"); }

bool KViewEditing::setStartPoint(QList<QPointF>)
{
    notAvailable("setStartPoint");
    return false;
}

bool KViewEditing::appendCoolPoint(QPointF)
{
    notAvailable("appendCoolPoint");
    return false;
}

void KViewEditing::manualMicojoint(QPointF) { notAvailable("manualMicojoint"); }

bool KViewEditing::bridgeLink(QLineF)
{
    notAvailable("bridgeLink");
    return false;
}

void KViewEditing::setReleaseAngle(QPointF) { notAvailable("setReleaseAngle"); }
void KViewEditing::setReverseAngle(QPointF) { notAvailable("setReverseAngle"); }
void KViewEditing::manualSetEntityOrder(QPointF) { notAvailable("manualSetEntityOrder"); }
void KViewEditing::sortAnyAngleDir(QLineF) { notAvailable("sortAnyAngleDir"); }

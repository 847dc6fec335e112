// The editing side of the canvas: the interaction states of the view
// dispatcher call the main editing dispatcher's commands through this
// adapter and push their own edits onto its undo stack.

#include "kactiondispatch.h"

#include "view/kviewdispatch.h"
#include "view/kviewediting.h"

namespace {

class CanvasEditing : public KViewEditing
{
public:
    explicit CanvasEditing(KActionDispatch *d) : d(d) {}

    QUndoStack *undoStack() override { return d; }
    QPointF getSnapPointSelected(QPointF p) override { return d->getSnapPointSelected(p); }
    void copyEntity() override { d->copyEntity(); }
    void toPasteEntitysState() override { d->toPasteEntitysState(); }
    void translateSelected() override { d->translateSelected(); }
    void pasteEntitys(QPointF offset) override { d->pasteEntitys(offset); }
    void sortCurrentSortType() override { d->sortCurrentSortType(); }
    void autoOptim(bool autoFitCenter) override { d->autoOptim(autoFitCenter); }
    void selectInverted() override { d->selectInverted(); }
    bool hasDragCopy() const override { return d->hasDragCopy(); }
    void setHasDragCopy(bool value) override { d->setHasDragCopy(value); }
    bool importOperate() const override { return d->importOperate(); }
    void setImportOperate(bool value) override { d->setImportOperate(value); }
    void drawEntity(QList<QPointF> pts) override { d->drawEntity(pts); }
    bool setStartPoint(QList<QPointF> pts) override { return d->setStartPoint(pts); }
    bool appendCoolPoint(QPointF point) override { return d->appendCoolPoint(point); }
    void manualMicojoint(QPointF pt) override { d->manualMicojoint(pt); }
    bool bridgeLink(QLineF line) override { return d->bridgeLink(line); }
    void setReleaseAngle(QPointF point) override { d->setReleaseAngle(point); }
    void setReverseAngle(QPointF point) override { d->setReverseAngle(point); }
    void manualSetEntityOrder(QPointF pt) override { d->manualSetEntityOrder(pt); }
    void sortAnyAngleDir(QLineF line) override { d->sortAnyAngleDir(line); }

private:
    KActionDispatch *d;
};

} // namespace

void KActionDispatch::connectCanvasEditing()
{
    static CanvasEditing editing(instance());
    KViewDispatch *canvas = KViewDispatch::instance();
    canvas->setEditing(&editing);
    // Selections by the tools go through the dispatcher, which reads Shift
    // itself and keeps its selection properties up to date.
    canvas->hooks().select = [](const QPointF &a, const QPointF &b, bool) { instance()->select(a, b); };
    // The start-point tool shows the lead-in the contour under the cursor would get.
    canvas->hooks().virtualLeadLine = [](const QPointF &p) { return instance()->genVirtualLeadLine(p); };
}

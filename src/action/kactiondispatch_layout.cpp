// Laying parts on the sheet: the selected entities lined up against each
// other, copied into a rectangular array, or copied over a sheet of a given
// size. Each command is one replacement step on the undo stack.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentityconvert.h"
#include "entity/kentitylist.h"
#include "geometry/kcutpath.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>

#include <cmath>
#include <QCoreApplication>

namespace {

// Builds moved copies of the selected entities and pushes them as a replacement for, or an
// addition to, the originals. Alignment commands measure the union of the entity boxes and derive
// one shift per entity; the array and the fill work out a pitch, check count and range, and then
// walk the cells row by row. Refusals come before the progress display starts, so startProgress is
// always matched by endProgress. The order numbers given to array and fill copies continue from
// the document's entity count.
KDrawingView *mainView() { return KDrawingView::instance(); }

double centreX(const KEntity &e) { return (e.minX + e.maxX) / 2; }
double centreY(const KEntity &e) { return (e.minY + e.maxY) / 2; }

// The extents of a list: min and max over the entities' boxes (y up).
struct Box
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double cx() const { return (minX + maxX) / 2; }
    double cy() const { return (minY + maxY) / 2; }
};

// Handles are used without a null check, so the list must hold none. An empty list gives a box of
// zeros, which is why callers test for an empty selection first.
Box extentsOf(const KEntityList &list)
{
    Box b;
    bool any = false;
    for (const KEntityHandle &e : list) {
        // The first entity sets the box, so the zero defaults never count: boxes 10..20 and 30..40
        // give 10..40, not 0..40.
        if (!any) {
            b = {e->minX, e->minY, e->maxX, e->maxY};
            any = true;
            continue;
        }
        b.minX = std::min(b.minX, e->minX);
        b.minY = std::min(b.minY, e->minY);
        b.maxX = std::max(b.maxX, e->maxX);
        b.maxY = std::max(b.maxY, e->maxY);
    }
    return b;
}

// Coordinates a copy may reach: as the other edits, 10^9 mm either side.
constexpr double drawingRange = 1e9;
// At most this many entities made by one array or fill.
constexpr double maxCopies = 1e6;

// The command name goes to the log only; the operator sees just the reason.
void refuse(const char *command, const QString &why)
{
    qWarning().noquote() << QString::fromLatin1(command) + QStringLiteral(": ") + why;
    emit mainView()->notifyDrawInfo(why);
}

} // namespace

// ---- alignment --------------------------------------------------------------------------

void KActionDispatch::alignWith(const char *command, const std::function<QPointF(const KEntity &, double, double,
                                                                                  double, double)> &vector)
{
    // The callback receives an entity and the union's minX, minY, maxX and maxY, in that order,
    // and returns the shift. The union is measured once, before the loop, so the result does not
    // depend on the order of the entities.
    if (editRefused(command))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (selected.isEmpty())
        return;
    const Box r = extentsOf(selected);
    KEntityList copies;
    copies.reserve(selected.size());
    for (const KEntityHandle &e : selected) {
        const QPointF v = vector(*e, r.minX, r.minY, r.maxX, r.maxY);
        copies.append(e->translated(v.x(), v.y()));
    }
    push(new KModifyEntityCommand(selected, copies, QString::fromLatin1(command)));
}

void KActionDispatch::alignToLeft()
{
    // With the union's left edge at 10, an entity whose minX is 25 moves by -15; the leftmost one
    // moves by 0.
    alignWith("alignToLeft", [](const KEntity &e, double l, double, double, double) { return QPointF(l - e.minX, 0); });
}

void KActionDispatch::alignToRight()
{
    alignWith("alignToRight", [](const KEntity &e, double, double, double r, double) { return QPointF(r - e.maxX, 0); });
}

void KActionDispatch::alignToTop()
{
    // With y pointing up, the top is the largest y, so maxY is the edge to match.
    alignWith("alignToTop", [](const KEntity &e, double, double, double, double t) { return QPointF(0, t - e.maxY); });
}

void KActionDispatch::alignToBottom()
{
    alignWith("alignToBottom", [](const KEntity &e, double, double b, double, double) { return QPointF(0, b - e.minY); });
}

// Puts the centres on one horizontal line by moving in y only; alignToVertical is its counterpart
// in x.
void KActionDispatch::alignToHorizontal()
{
    alignWith("alignToHorizontal", [](const KEntity &e, double, double b, double, double t) {
        return QPointF(0, (b + t) / 2 - centreY(e));
    });
}

void KActionDispatch::alignToVertical()
{
    alignWith("alignToVertical", [](const KEntity &e, double l, double, double r, double) {
        return QPointF((l + r) / 2 - centreX(e), 0);
    });
}

void KActionDispatch::alignToCenter()
{
    if (editRefused("alignToCenter"))
        return;
    const KEntityList selected = document()->selectedEntities();
    if (selected.isEmpty())
        return;
    // First every centre onto the union's horizontal centre line, then, from
    // the union of those, onto its vertical one.
    const Box r = extentsOf(selected);
    KEntityList first;
    first.reserve(selected.size());
    for (const KEntityHandle &e : selected)
        first.append(e->translated(0, r.cy() - centreY(*e)));
    // For boxes at x 0..10 and 20..40 the union's centre is 20, so the shifts are 15 and -10. The
    // intermediate list is never pushed, and undo goes straight back to the originals.
    const Box r2 = extentsOf(first);
    KEntityList copies;
    copies.reserve(first.size());
    for (const KEntityHandle &e : first)
        copies.append(e->translated(r2.cx() - centreX(*e), 0));
    push(new KModifyEntityCommand(selected, copies, QStringLiteral("alignToCenter")));
}

// ---- rectangular array ------------------------------------------------------------------

void KActionDispatch::regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir,
                                   int rowDir)
{
    // The selection is replaced, and the cell with zero shift stands in for the original.
    if (editRefused("regularArray"))
        return;
    KUserSetting *s = KUserSetting::instance();
    if (cols < 1 || rows < 1 || !std::isfinite(colSpan) || !std::isfinite(rowSpan)) {
        refuse("regularArray", tr("阵列的行数、列数至少为1，间距须为有效数字"));
        return;
    }
    // Zero distances would stack the copies on top of each other, so the operator has to confirm.
    // The test reads the stored distances, not the span arguments.
    if (spanType == 1 && s->regularArrayColumnDis() == 0 && s->regularArrayRowDis() == 0) {
        if (!messageBox(QCoreApplication::translate("KActionDispatch", "确定要在原地进行阵列复刻吗?"), QStringLiteral("Varnex"), 0))
            return;
    }
    KDocument *doc = document();
    const KEntityList selected = doc->orderedSelectedEntities();
    if (selected.isEmpty())
        return;
    // The product is formed in double because three ints could overflow; once it passes, the int
    // product used for reserve fits.
    if (double(cols) * double(rows) * double(selected.size()) > maxCopies) {
        refuse("regularArray", tr("阵列数量过多，最多%1个图形").arg(qint64(maxCopies)));
        return;
    }
    const QRectF box = entitysCraftBoundingRect(selected);
    // For type 0 the span is the gap between parts, so the size of the selection is added to get
    // the pitch: width 50 and gap 5 give 55. Otherwise the span already is the pitch.
    if (spanType == 0) {
        colSpan += box.width();
        rowSpan += box.height();
    }
    // A column direction of 0 builds towards smaller x, and a row direction of 1 towards smaller
    // y.
    if (colDir == 0)
        colSpan = -colSpan;
    if (rowDir == 1)
        rowSpan = -rowSpan;
    const Box ext = extentsOf(selected);
    // Reach is the shift of the farthest copy: 4 columns at a pitch of 55 give 165. It is added to
    // the larger absolute coordinate whatever the direction, so the test errs on the strict side,
    // and its negated form also refuses NaN.
    const double reachX = std::fabs(colSpan) * (cols - 1), reachY = std::fabs(rowSpan) * (rows - 1);
    if (!(std::max(std::fabs(ext.minX), std::fabs(ext.maxX)) + reachX <= drawingRange)
        || !(std::max(std::fabs(ext.minY), std::fabs(ext.maxY)) + reachY <= drawingRange)) {
        refuse("regularArray", tr("阵列超出绘图范围"));
        return;
    }

    startProgress(double(cols) * rows);
    KEntityList copies;
    copies.reserve(cols * rows * selected.size());
    int step = 0;
    for (int i = 0; i < rows; ++i) {
        const double y = i * rowSpan;
        for (int k = 0; k < cols; ++k) {
            // Odd rows run backwards, so the cut order snakes: with 3 columns the cells go 0, 1, 2
            // and then 2, 1, 0, without a long return between rows.
            const int j = i % 2 == 0 ? k : cols - 1 - k;
            for (const KEntityHandle &e : selected)
                copies.append(e->translated(j * colSpan, y));
            updateProgress(++step);
        }
    }
    endProgress();
    // The originals are still in the document here and are counted, so with 10 entities the copies
    // are numbered from 10.
    const int n = doc->entityCount();
    for (int i = 0; i < copies.size(); ++i)
        copies[i]->order = n + i;
    s->setIsChangeEntitysReSort(true);
    push(new KModifyEntityCommand(selected, copies, tr("矩形阵列")));
}

// ---- fill a sheet -----------------------------------------------------------------------

void KActionDispatch::fullOfPlace()
{
    if (editRefused("fullOfPlace"))
        return;
    KUserSetting *set = KUserSetting::instance();
    const double W = set->fullOfPlaceWidth();
    const double H = set->fullOfPlaceHeight();
    const double s = set->fullOfPlaceSpacing();
    const double b = set->fullOfPlaceBorder();
    const bool del = set->fullOfPlaceIsDelSelf();
    if (!std::isfinite(W) || !std::isfinite(H) || !std::isfinite(s) || !std::isfinite(b) || std::fabs(W) > drawingRange
        || std::fabs(H) > drawingRange || std::fabs(s) > drawingRange || std::fabs(b) > drawingRange) {
        refuse("fullOfPlace", tr("布满的板材尺寸、间距和边距须为有效数字"));
        return;
    }
    KDocument *doc = document();
    const KEntityList selected = doc->orderedSelectedEntities();
    if (selected.isEmpty())
        return;
    const QRectF box = entitysCraftBoundingRect(selected);
    const double px = box.width() + s;
    const double py = box.height() + s;
    // A negative spacing passes as long as the pitch stays above zero; a pitch of zero or less
    // would make the divisions below meaningless.
    if (!(px > 0) || !(py > 0)) {
        refuse("fullOfPlace", tr("布满的间距使图形重叠，无法布满"));
        return;
    }
    // The last part in a row needs no spacing after it, so a remainder larger than the part adds
    // one more. With 96 usable, width 20 and spacing 5, floor(96 / 25) is 3, the remainder 21
    // exceeds 20, and 4 columns result. A remainder equal to the width adds none.
    double cols = std::floor((W - 2 * b) / px);
    double rows = std::floor((H - 2 * b) / py);
    if ((H - 2 * b) - rows * py > box.height())
        rows += 1;
    if ((W - 2 * b) - cols * px > box.width())
        cols += 1;
    // Borders that use up the sheet, or a part larger than the space left, end the command without
    // a message.
    if (!(rows > 0) || !(cols > 0))
        return;
    if (rows * cols * double(selected.size()) > maxCopies) {
        refuse("fullOfPlace", tr("布满数量过多，最多%1个图形").arg(qint64(maxCopies)));
        return;
    }
    // The conversion comes after the count check, because a double too large for int must not be
    // converted.
    const int nRows = int(rows), nCols = int(cols);

    KEntityList base;
    base.reserve(selected.size());
    for (const KEntityHandle &e : selected) {
        e->setState(KEntity::SelectedState, false);
        // Moves the corner of the selection's box with the smallest x and y to (border, border),
        // so cell (0, 0) starts just inside the border and the others need only multiples of the
        // pitch.
        KEntityHandle c = e->translated(b - box.left(), b - box.top());
        c->setState(KEntity::SelectedState, true);
        base.append(std::move(c));
    }
    startProgress(rows * cols);
    KEntityList list;
    list.reserve(nRows * nCols * base.size() + 1);
    int step = 0;
    for (int i = 0; i < nRows; ++i) {
        for (int k = 0; k < nCols; ++k) {
            const int j = i % 2 == 0 ? k : nCols - 1 - k;
            for (const KEntityHandle &e : base)
                list.append(e->translated(j * px, i * py));
            updateProgress(++step);
        }
    }
    endProgress();
    KCutPath outline;
    // Repeating the first corner lets four edges close the rectangle. It spans the full sheet from
    // the origin, with the border inside it.
    const QPointF corners[] = {{0, 0}, {W, 0}, {W, H}, {0, H}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        outline.append(KEdge::makeLine(corners[i], corners[i + 1]));
    KEntityHandle sheet = toPolylineEntity(outline);
    if (sheet) {
        KEntityHandle c = sheet->clone();
        c->setLayer(0, true);
        c->setState(KEntity::SelectedState, true);
        list.append(std::move(c));
    }
    // Sorting has to come before numbering, because the order is taken from the position in the
    // list; the sheet outline is sorted and numbered along with the parts.
    orderBySortType(list, set->currentSortType());
    const int n = doc->entityCount();
    for (int i = 0; i < list.size(); ++i)
        list[i]->order = n + i;
    set->setIsChangeEntitysReSort(true);
    // An empty first list keeps the originals beside the fill; otherwise they leave in the same
    // undo step.
    push(new KModifyEntityCommand(del ? selected : KEntityList(), list, tr("填满阵列")));
}

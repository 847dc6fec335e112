#ifndef KNESTLAYOUTCHECK_H
#define KNESTLAYOUTCHECK_H

// The last look at a layout before it reaches the drawing or the result
// list: the placed outlines are intersected with each other and cut against
// the usable area of their sheet on integer paths, whatever strategy made
// them. A layout whose outlines overlap, or reach out of the sheet, by more
// than a millionth of a part's area (the clipping grid's rounding along a
// contact stays far below that) is refused.

#include "knestdeepnest.h"
#include "knestsheet.h"

#include <QList>
#include <QPolygonF>
#include <QString>

namespace KNest {

// One outline of a layout: an outer ring and its holes, placed.
struct LayoutShape
{
    QPolygonF outer;
    QList<QPolygonF> holes;
};

// Empty when the shapes neither overlap each other nor leave the usable
// area; otherwise a short text naming the first fault. A shape that is not
// finite, or has no area, is a fault too.
QString layoutProblem(const QList<LayoutShape>& placed, const LayoutShape& usable);

// The placed parts of a sheet (a group by its members).
QString sheetLayoutProblem(const KNestSheet& sheet);

// The placements of a genetic outcome, each on the sheet its number names.
QString geneticLayoutProblem(const QList<DeepNest::KNestSheet>& sheets,
                             const QList<DeepNest::KNestPotision>& positions,
                             const QList<DeepNest::KNestComponment>& placed);

} // namespace KNest

#endif // KNESTLAYOUTCHECK_H

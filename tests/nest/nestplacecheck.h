#ifndef NESTPLACECHECK_H
#define NESTPLACECHECK_H

// Independent check of a filled sheet: placed outlines do not overlap beyond
// the clipping grid's rounding and lie in the usable area (exact CGAL areas),
// and the real parts keep their gaps (Boost.Geometry distances).

#include "nest/knestsheet.h"

#include <QString>
#include <QStringList>

namespace NestTest {

struct SheetCheck
{
    double worstOverlap = 0.0;  // largest overlap area of two placed outlines
    double worstOutside = 0.0;  // largest area of a placed outline outside the usable area
    double minPartGap = 1e300;  // smallest distance between two real parts
    double minBorderGap = 1e300; // smallest distance of a real part to the sheet edge or an obstacle
    int parts = 0;
    QStringList problems;
};

// partGap / borderGap: the gaps the real parts must keep (-1: not checked).
SheetCheck checkSheet(const KNestSheet& sheet, double partGap, double borderGap);

} // namespace NestTest

#endif // NESTPLACECHECK_H

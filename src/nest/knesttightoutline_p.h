#ifndef KNESTTIGHTOUTLINE_P_H
#define KNESTTIGHTOUTLINE_P_H

// For tests and benchmarks: the tight outline with its vertex test scanning
// every point of the input at every move, the plain form the box index
// prunes. Both give the same outline.

#include "knesttightoutline.h"

namespace KNest {
QList<KCutPath> tightOutlineScan(const KCutPath& contour, bool hole, double stepFactor, bool plainScan);
}

#endif // KNESTTIGHTOUTLINE_P_H

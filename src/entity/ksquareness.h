#ifndef KSQUARENESS_H
#define KSQUARENESS_H

// Squareness correction of a machine whose X and Y axes are not at right
// angles, from a cut test piece A, B, D, C (AB along X, AC along Y) whose
// sides AB, AC and diagonals L1 = AD, L2 = BC the operator measured.

#include <QTransform>

struct KSquarenessCorrection
{
    QTransform transform; // maps the drawing onto what the machine must be told
    bool valid = false;   // false: the identity, and the job must not be cut
                          // while the correction is switched on
};

// correctionType set corrects the Y axis, clear the X axis. Measurements
// that do not close into triangles (with a margin of 0.01 mm), that are not
// numbers, or a matrix that cannot be inverted give the identity with valid
// false and the operator warning "垂直校正设置错误" (or "垂直校正设置错误，无法切割").
KSquarenessCorrection verticalCorrection(bool correctionType, double ab, double ac, double l1, double l2);
// The transform of verticalCorrection alone.
QTransform verticalCorrectionTransform(bool correctionType, double ab, double ac, double l1, double l2);

#endif // KSQUARENESS_H

#ifndef KPATHGENERATORS_H
#define KPATHGENERATORS_H

// Geometry made from parameters: the unrolled curve of a plane cut through a
// round tube, the unrolled intersection of two round tubes, and the focus
// test pattern. Each refuses parameters it cannot make finite geometry from
// and then says why in reason.

#include "entity/kentity.h"

#include <QPointF>
#include <QString>
#include <QVector>

// Points of the plane section of a tube of radius R cut at angle degrees:
// 3601 points, phi = i / 10 degrees, x = cos(phi) R / tan(angle), y = phi R.
// Empty (with the reason) for a radius that is not positive and finite, an
// angle whose tangent is 0 or not finite, or points beyond the drawing range.
QVector<QPointF> sectionPathPoints(double radius, double angleDegrees, QString *reason);

// Points of the unrolled intersection of a tube of radius r1 with a tube of
// radius r2 joining at angle degrees with its axis offset by offset: 3601
// points, closed. Empty (with the reason) when |r2| + |offset| exceeds r1,
// for radii that are not positive, a tangent of 0 and values not finite.
QVector<QPointF> crossTubePathPoints(double r1, double r2, double angleDegrees, double offset, QString *reason);

struct KFocusTestParams
{
    QPointF origin;
    double start = 0;       // focus of the first line
    double end = 0;         // focus of the last line
    double spacing = 0;     // focus step
    double lineLength = 0;
    double lineSpacing = 0;
    double borderWidth = 0;
};

// Largest number of lines of a focus test pattern.
constexpr int focusTestMaxLines = 10000;

// The focus test pattern: N = ceil(|end - start| / spacing) + 2, lines from
// the top down each followed by its label ("%.2lf", layer 2), the border
// strip last (layer 3). Empty (with the reason) for a focus step that is not
// a positive number, values that are not finite, or more lines than
// focusTestMaxLines.
KEntityList focusTestPattern(const KFocusTestParams &p, QString *reason);

// The PC-interpolated path of the entity's cut path (speed lineSpeed of
// layer 1, cutAcc, cutLowFreq) as one polyline on layer 2, followed by its
// speed curves (speedCurvePolylines). Empty when nothing was interpolated.
KEntityList interpolationCurves(const KEntityHandle &entity);

#endif // KPATHGENERATORS_H

#pragma once
// Curve functions over the control points of a power or frequency curve, and
// the drawn shape and value of a curve by its interpolation type
// (0 step, 1 linear, 2 smooth).

#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <memory>

#include "nxspline.h"

class AbstractCurseFunc
{
public:
    virtual ~AbstractCurseFunc();
    virtual void setPoints(const QList<QPointF> &points) = 0;
    virtual void sample(int count, double firstX, double lastX, QList<QPointF> &out) const = 0;
    virtual double value(double x) const = 0;
};

// Natural cubic spline through the control points plus one knot 1e-5 to the
// right of the first and of the last point. Control points closer than that in
// x (or out of order) are merged into the earlier one, so the fit never sees a
// knot pair it cannot divide by; with fewer than two usable points the function
// is the constant of the first point (0 without points).
class NxSplineFunc : public AbstractCurseFunc
{
public:
    static constexpr double knotGap = 1e-5;
    // Largest sample count taken; larger requests are cut to it.
    static constexpr int maxSamples = 100000;

    NxSplineFunc() = default;
    ~NxSplineFunc() override;

    void setPoints(const QList<QPointF> &points) override;
    void sample(int count, double firstX, double lastX, QList<QPointF> &out) const override;
    double value(double x) const override;

    // Index of the control-point pair holding x (see the definition).
    static int findSegment(const QList<QPointF> &points, double x);

    const QList<QPointF> &points() const { return m_points; }

private:
    // The spline between control points i and i + 1, kept within their y
    // values; where the fit is not a finite number, the straight line.
    double splineBetween(int i, double x) const;

    std::shared_ptr<nx::spline> m_spline;
    QList<QPointF> m_points; // the control points after merging
};

// The drawn shape of a curve in curve coordinates, spanning x 0 to 1 with
// flat ends: type 0 holds each y until the next x, type 1 joins the points,
// type 2 takes the samples of the curve function (sampleCount is bounded by
// the function; none given: empty). Empty with fewer than two points, a point
// that is not a finite number, or any other type. The function is released.
QPolygonF curseToPolygon(int sampleCount, const QList<QPointF> &points, std::shared_ptr<AbstractCurseFunc> func,
                         int type);
// The curve's value at x: types 0 and 1 from the first pair of neighbouring
// points whose x range holds x (a pair of equal x gives its first y), any
// other type from the curve function. -1 when x lies outside the points' x
// range, is not a number, no pair holds it, a point is not a finite number or
// a function is needed and none is given.
double curseValueAt(double x, const QList<QPointF> &points, std::shared_ptr<AbstractCurseFunc> func, int type);

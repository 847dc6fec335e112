#pragma once

// Part families for the nesting benchmarks, drawn as test data: rectangles,
// L shapes, gears, jigsaw-like interlocking pieces and plates with holes.
// Every shape is a closed polyline entity (holes as circles); the same index
// always gives the same part.

#include "entity/kentities.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>

#include <cmath>

namespace NestFamilies {

enum Family { Rectangles = 0, LShapes = 1, Gears = 2, Jigsaw = 3, Holed = 4, FamilyCount = 5 };

struct FamilyPart
{
    QString name;
    KEntityHandle outer;
    KEntityList holes;
};

inline KEntityHandle closedPolyline(const QVector<QPointF> &points)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points)
        v.append(KBulgeVertex(p.x(), p.y(), 0));
    if (!v.isEmpty())
        v.append(v.first());
    return makeEntity<KEntityPolyline>(v);
}

inline QVector<QPointF> rectangle(double w, double h)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)};
}

inline QVector<QPointF> lShape(double w, double h, double t)
{
    return {QPointF(0, 0), QPointF(w, 0), QPointF(w, t), QPointF(t, t), QPointF(t, h), QPointF(0, h)};
}

// teeth teeth between radii r (root) and R (tip).
inline QVector<QPointF> gear(int teeth, double r, double R)
{
    QVector<QPointF> pts;
    const double step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        pts.append(QPointF(R + r * std::cos(a), R + r * std::sin(a)));
        pts.append(QPointF(R + R * std::cos(a + step * 0.25), R + R * std::sin(a + step * 0.25)));
        pts.append(QPointF(R + R * std::cos(a + step * 0.5), R + R * std::sin(a + step * 0.5)));
        pts.append(QPointF(R + r * std::cos(a + step * 0.75), R + r * std::sin(a + step * 0.75)));
    }
    return pts;
}

// A square of side s with a tab (dir +1) or notch (dir -1) in each side's
// middle, the four sides given by the bits of kind.
inline QVector<QPointF> jigsaw(double s, int kind)
{
    const double a = s * 0.35, b = s * 0.65, d = s * 0.2;
    auto dir = [&](int side) { return ((kind >> side) & 1) ? 1.0 : -1.0; };
    QVector<QPointF> p;
    // bottom (outward is -y)
    p << QPointF(0, 0) << QPointF(a, 0) << QPointF(a, -d * dir(0)) << QPointF(b, -d * dir(0)) << QPointF(b, 0);
    // right (outward +x)
    p << QPointF(s, 0) << QPointF(s, a) << QPointF(s + d * dir(1), a) << QPointF(s + d * dir(1), b) << QPointF(s, b);
    // top (outward +y)
    p << QPointF(s, s) << QPointF(b, s) << QPointF(b, s + d * dir(2)) << QPointF(a, s + d * dir(2)) << QPointF(a, s);
    // left (outward -x)
    p << QPointF(0, s) << QPointF(0, b) << QPointF(-d * dir(3), b) << QPointF(-d * dir(3), a) << QPointF(0, a);
    return p;
}

// Part i of a family (i from 0): sizes vary with i.
inline FamilyPart familyPart(int family, int i)
{
    FamilyPart out;
    const double k = 1.0 + 0.15 * (i % 7);
    switch (family) {
    case Rectangles:
        out.outer = closedPolyline(rectangle(60 * k, 25 + 5 * (i % 4)));
        break;
    case LShapes:
        out.outer = closedPolyline(lShape(70 * k, 50 * k, 18));
        break;
    case Gears:
        out.outer = closedPolyline(gear(8 + i % 6, 22 * k, 28 * k));
        break;
    case Jigsaw:
        out.outer = closedPolyline(jigsaw(40 * k, i % 16));
        break;
    default: {
        const double w = 80 * k, h = 50;
        out.outer = closedPolyline(rectangle(w, h));
        out.holes.append(makeEntity<KEntityCircle>(w * 0.3, h * 0.5, 12.0, 0.0, true));
        out.holes.append(makeEntity<KEntityCircle>(w * 0.7, h * 0.5, 8.0, 0.0, true));
        break;
    }
    }
    static const char *const names[] = {"rect", "ell", "gear", "jig", "holed"};
    out.name = QString::fromLatin1(names[family % FamilyCount]) + QString::number(i);
    return out;
}

} // namespace NestFamilies

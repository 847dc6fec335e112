#ifndef KCRAFTGEOMETRY_P_H
#define KCRAFTGEOMETRY_P_H

// Small geometry shared by the cut-path craft sources.

#include "geometry/kedge.h"

#include <QPointF>

#include <cmath>
#include <vector>

namespace KCraftGeometry {

inline double edgesLength(const std::vector<KEdge> &edges)
{
    double sum = 0.0;
    for (const KEdge &e : edges)
        sum += e.length();
    return sum;
}

// Unit vector at angle phi (radians, counter-clockwise from x).
inline QPointF unit(double phi)
{
    return QPointF(std::cos(phi), std::sin(phi));
}

} // namespace KCraftGeometry

#endif // KCRAFTGEOMETRY_P_H

/*
 * Converts between Qt rectangles, entity extents and index boxes, with every box built by the
 * four-number entityBox.
 */
#include "kentityindex.h"

#include <algorithm>
#include <cmath>

KEntityBox entityBox(double minX, double minY, double maxX, double maxY)
{
    // Sorting each axis accepts corners in either order: (5, 0, 2, 3) gives minimum (2, 0) and
    // maximum (5, 3).
    return KEntityBox(KIndexPoint(std::min(minX, maxX), std::min(minY, maxY)),
                      KIndexPoint(std::max(minX, maxX), std::max(minY, maxY)));
}

KEntityBox entityBox(const QRectF &rect)
{
    // A negative width puts right() below left(); the call sorts them.
    return entityBox(rect.left(), rect.top(), rect.right(), rect.bottom());
}

KEntityBox entityExtentsBox(const KEntity &entity)
{
    return entityBox(entity.minX, entity.minY, entity.maxX, entity.maxY);
}

QRectF boxRect(const KEntityBox &box)
{
    const double x0 = box.min_corner().get<0>();
    const double y0 = box.min_corner().get<1>();
    return QRectF(x0, y0, box.max_corner().get<0>() - x0, box.max_corner().get<1>() - y0);
}

bool isFiniteBox(const KEntityBox &box)
{
    return std::isfinite(box.min_corner().get<0>()) && std::isfinite(box.min_corner().get<1>())
           && std::isfinite(box.max_corner().get<0>()) && std::isfinite(box.max_corner().get<1>());
}

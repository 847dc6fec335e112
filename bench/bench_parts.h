#pragma once

// The mixed part outlines the canvas benchmarks draw: closed polylines with
// arcs, circles, lines and arcs in turn, on a grid of 30 units.

#include "entity/kentities.h"

inline KEntityHandle makeBenchPart(int i, int columns)
{
    const double x = (i % columns) * 30.0;
    const double y = (i / columns) * 30.0;
    KEntityHandle e;
    switch (i % 4) {
    case 0:
        e = makeEntity<KEntityPolyline>(QList<KBulgeVertex>{{x, y, 0},
                                                            {x + 15, y, 0.4},
                                                            {x + 18, y + 6, 0},
                                                            {x + 18, y + 12, 0},
                                                            {x + 6, y + 15, -0.3},
                                                            {x, y + 10, 0},
                                                            {x, y, 0}});
        break;
    case 1:
        e = makeEntity<KEntityCircle>(x + 8, y + 8, 4.0 + (i % 5), 0.0, false);
        break;
    case 2:
        e = makeEntity<KEntityLine>(x, y, x + 20.0, y + 9.0);
        break;
    default:
        e = makeEntity<KEntityArc>(x + 8, y + 8, 8.0, 0.3, 2.6);
        break;
    }
    e->setLayer(1 + i % 5, false);
    e->order = i + 1;
    return e;
}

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

// A nested sheet of columns x rows parts: 40 x 20 mm plates, 2 mm apart,
// each with a 10 mm hole in its middle, numbered plate then hole. The lead
// benchmarks put their own craft on it.
inline KEntityList makeBenchPlatesAndHoles(int columns, int rows)
{
    KEntityList sheet;
    int order = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double x = c * 42.0, y = r * 22.0;
            KEntityHandle plate = makeEntity<KEntityPolyline>(
                QList<KBulgeVertex>{{x, y}, {x + 40, y}, {x + 40, y + 20}, {x, y + 20}, {x, y}});
            KEntityHandle hole = makeEntity<KEntityCircle>(x + 20, y + 10, 5.0, 0.0, true);
            hole->setState(KEntity::NegativeState, true);
            hole->edgeChain.setFlag(KEdgeChain::Negative, true);
            for (const KEntityHandle &e : {plate, hole}) {
                e->order = ++order;
                sheet.append(e);
            }
        }
    }
    return sheet;
}

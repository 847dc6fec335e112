#ifndef KGDATAIMPORT_H
#define KGDATAIMPORT_H

// The track of a G-data file ("*.g"): a header line, then one straight move
// per line, "G01 X<x> Y<y>" (any run of blanks between the words). The
// track becomes one polyline through the points in file order.

#include "geometry/offset/kbulgepolyline.h"

#include <QList>
#include <QString>

class QIODevice;

struct KGDataTrack
{
    QString header;
    QList<KBulgeVertex> vertices;
    // Lines that are no move: not beginning with "G01 X", an X (or a Y) that
    // is no number, not finite or beyond the drawing range. They add no
    // vertex. Blank lines are passed over without being counted.
    int skippedLines = 0;
};

// Reads the track from an open text device. A move without a readable Y
// keeps the previous y (0 before the first move).
KGDataTrack readGDataTrack(QIODevice &device);

#endif // KGDATAIMPORT_H

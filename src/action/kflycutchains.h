#ifndef KFLYCUTCHAINS_H
#define KFLYCUTCHAINS_H

// Chains of the line fly-cut: straight edges gathered by direction into
// columns and cut in a serpentine order, column after column. Each chain is
// a group of line entities (fly-cut kind 2, FlyCutGroupState) whose path the
// group builds with its links when it is cut. Used by the line fly-cut and
// by the common-edge command.

#include "entity/kentity.h"

#include <QList>

// A line, or a polyline of at most 10 vertices whose bulges are all exactly 0.
bool isStraightEdged(const KEntityHandle &entity);

// The straight edges of the entities as fly-cut chains of kind 2: edges are
// grouped by direction (most edges first), each group is turned parallel to
// the y axis and swept in columns of width columnTolerance from the side
// rectFlyCutStartType chooses; a jump in x greater than cornerJoin between
// two columns starts a new chain. The start side and direction toggle from
// one direction group to the next. A columnTolerance that is negative or not
// finite is refused: the result is empty.
KEntityList chainStraightEdges(const KEntityList &entities, double cornerJoin, double columnTolerance);

// One direction group (angle key in 1e-4 degree, lines of that direction):
// the lines turned about the top-left corner of their extents so they run
// along y, swept by sweepLineColumns, and turned back.
QList<KEntityList> chainParallelLines(int angleKey, const KEntityList &lines, bool &side, bool &direction,
                                      double cornerJoin, double columnTolerance);

// Lines parallel to the y axis in columns: side set takes the columns from
// the least x, clear from the greatest; direction set cuts a column from
// greater to smaller y, clear the other way, toggled after every column.
// Every line goes into exactly one column; a line whose extents are not
// finite is left out. A negative or non-finite columnTolerance is taken as 0.
QList<KEntityList> sweepLineColumns(const KEntityList &lines, bool side, bool &direction, double cornerJoin,
                                    double columnTolerance);

#endif // KFLYCUTCHAINS_H

#pragma once

// The drawing unit a DXF file declares in its header ($INSUNITS) and the
// scale that brings its coordinates to millimetres, the unit of every
// drawing here. A file that declares no unit, or declares "unitless" or a
// code this program does not know, is taken as it stands (millimetres).

#include "entity/kentity.h"

#include <QPointF>
#include <QString>

namespace KDrawingUnits {

// The header variable that names the unit.
constexpr const char *headerVariable = "$INSUNITS";

// Millimetres per drawing unit of a unit code: 25.4 for inches, 1000 for
// metres ...; 1 for unitless (0), millimetres (4) and unknown codes.
double millimetresPerUnit(int code);
// The unit's name as the program shows it ("英寸", "米" ...); empty for
// unitless and unknown codes.
QString unitName(int code);
// True when the code changes the size of the drawing.
bool scales(int code);
// The line the run log and the status bar show for a drawing read with a
// unit that scales it ("图纸单位为英寸，已按 25.4 倍换算为毫米"); empty when
// the drawing is taken as it stands.
QString scaleNote(int code);

// The entity scaled by factor about centre, in steps the entity kinds take
// (each at most their largest factor). Null when a coordinate of the result
// is not finite or lies beyond limit: such an entity cannot be held.
KEntityHandle scaledToMillimetres(const KEntityHandle &entity, const QPointF &centre, double factor, double limit);

} // namespace KDrawingUnits

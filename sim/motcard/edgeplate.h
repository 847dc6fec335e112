// The sheet on the table as the height controller's edge search senses it: a
// rectangle in machine coordinates (mm, y up) with its lower-left corner at
// (x, y), turned counter-clockwise about that corner by angle degrees. The
// capacitance under the nozzle holds while the nozzle is over the sheet and
// drops when it passes an edge; that drop ends a search.
//
// Set by the machine description ("hc.plate.x=...", see motcard.h), by
// MOTCARD_SIM_PLATE="x,y,width,height[,angle]" for a whole program run, or
// by the test controls (hcsim_set_value "plate.x" ...). Without one, an edge
// search ends after its delay wherever the head is.
#pragma once

#include <string>

namespace motcard {

struct EdgePlate {
    bool defined = false;
    double x = 0;
    double y = 0;
    double width = 3000;
    double height = 1500;
    double angle = 0; // degrees, counter-clockwise

    // true for a point over the sheet (its border included)
    bool covers(double px, double py) const;
    // One field by name ("x", "y", "width", "height", "angle"); the plate is
    // then defined. False for an unknown name, a value that is no number or
    // a size that is not positive.
    bool set(const std::string &name, double value);
    // "x,y,width,height[,angle]"; false (and nothing changed) for anything else.
    bool parse(const std::string &text);
};

} // namespace motcard

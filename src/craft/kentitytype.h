#ifndef KENTITYTYPE_H
#define KENTITYTYPE_H

// The kind code of a drawing entity, as KEntity::type() returns it and the job
// file stores it under "t". Code 12 is not used.
enum KEntityType : int {
    POINT = 0,
    LINE = 1,
    POLYLINE = 2,
    SPLINE = 3,
    ARC = 4,
    CIRCLE = 5,
    ELLIPSE = 6,
    GROUP = 7,
    IMAGE = 8,
    TEXT = 9,
    BARCODE = 10,
    HATCH = 11,
    COMPONMENT = 13
};

#endif // KENTITYTYPE_H

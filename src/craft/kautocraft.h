#ifndef KAUTOCRAFT_H
#define KAUTOCRAFT_H

// Automatic cooling points and micro-joints along one entity's contour,
// recorded as edge craft in its craft map together with the entity-wide
// record ("co" for cooling points, "mj" for micro-joints).
//
// Fractions of the contour are measured from the start of the first edge of
// the edge chain (not from the cut's start point).

#include "kcraftmap.h"
#include "kedgechain.h"

struct AutoCoolPointSettings
{
    bool coolLeadIn = false;  // also cool at the start of the cut
    bool coolCorners = false; // cool sharp corners
    double cornerAngle = 90;  // degrees: corners of at most this angle
};

struct AutoMicroJointSettings
{
    bool byCount = true;   // a fixed number of joints, else at a fixed interval
    double count = 4;      // joints when byCount
    double interval = 50;  // mm from the end of one joint to the end of the next
    double width = 2;      // mm of each joint (the uncut gap)
    LeadCraftInfo lead;    // the lead back into the cut after each joint
    bool avoid = false;    // joints may be dropped near sharp corners
    double avoidAngle = 0; // degrees
    double avoidLength = 0; // mm
};

// Replaces every cooling point of the map (micro-joints stay).
void applyAutoCoolPoints(KCraftMap &map, const KEdgeChain &chain, const AutoCoolPointSettings &settings);
// Replaces every micro-joint of the map (cooling points stay). Settings that
// leave no room (count below 1 or not a number, interval not above 0, joint
// wider than the spacing, a contour of length 0) leave no joint and no
// "mj"; so do settings that would put the joints less than a micron apart or
// more than 100000 of them on the contour.
void applyAutoMicroJoints(KCraftMap &map, const KEdgeChain &chain, const AutoMicroJointSettings &settings);

#endif // KAUTOCRAFT_H

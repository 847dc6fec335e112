#ifndef KANGLES_P_H
#define KANGLES_P_H

// Turn shifting shared by the angle helpers. A handful of whole turns is
// added or removed one at a time, exactly as a plain loop would; a larger
// distance is first closed in one jump so that a far-off angle cannot keep
// the loop running.

#include <cmath>

namespace KAngles {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int kStepLimit = 64;

// Adds whole turns to a while a < lo; the result lies in [lo, lo + 2pi).
// a and lo must be finite.
inline double raiseTo(double a, double lo)
{
    if (lo - a > kStepLimit * kTwoPi) {
        const double r = std::fmod(lo - a, kTwoPi);
        return r == 0.0 ? lo : lo + (kTwoPi - r);
    }
    while (a < lo)
        a += kTwoPi;
    return a;
}

// Removes whole turns from a while a > hi; the result lies in (hi - 2pi, hi].
inline double lowerTo(double a, double hi)
{
    if (a - hi > kStepLimit * kTwoPi) {
        const double r = std::fmod(a - hi, kTwoPi);
        return r == 0.0 ? hi : hi - (kTwoPi - r);
    }
    while (a > hi)
        a -= kTwoPi;
    return a;
}

// Removes whole turns from a while a >= limit; the result lies in [limit - 2pi, limit).
inline double lowerBelow(double a, double limit)
{
    if (a - limit > kStepLimit * kTwoPi)
        return limit - kTwoPi + std::fmod(a - limit, kTwoPi);
    while (a >= limit)
        a -= kTwoPi;
    return a;
}

} // namespace KAngles

#endif // KANGLES_P_H

/*
 * Start calls only set up a move (mode, goal, top speed, ramps); step() then advances position and
 * speed one time slice at a time until the mode falls back to Idle. The homing field travels
 * beside the mode: it marks a move whose arrival must redefine zero, so ordinary starts, stop(),
 * kill() and limit touches clear it. status() computes its word afresh from this state on each
 * call.
 */
#include "motors.h"

#include <algorithm>
#include <cmath>

namespace motcard {

namespace {

double approach(double v, double target, double maxDelta)
{
    // Stepping by at most maxDelta and clamping at the target prevents overshoot: from 900 towards
    // 1000 with maxDelta 1 gives 901, and from 999.5 gives exactly 1000.
    if (v < target)
        return std::min(target, v + maxDelta);
    return std::max(target, v - maxDelta);
}

} // namespace

int Motor::status() const
{
    int bits = alarmBits;
    if (onPosLimit())
        bits |= PosLimitBit;
    if (onNegLimit())
        bits |= NegLimitBit;
    if (homed)
        bits |= HomedBit;
    // While the drive homes over the bus, the closed-loop bit is withheld although loopClosed
    // stays true.
    if (loopClosed && homing != Homing::Bus)
        bits |= ClosedLoopBit;
    if (enabled)
        bits |= EnabledBit;
    if (inPosition())
        bits |= InPositionBit;
    if (followingError != 0.0)
        bits |= FollowingErrorBit;
    if (hasOrigin && std::fabs(pos - origin) <= originWindow)
        bits |= OriginBit;
    return bits;
}

void Motor::startTarget(double targetCounts, double speed, double accel)
{
    // The negated comparisons also turn away NaN. A refused start changes nothing, so a motion
    // already under way carries on.
    if (!canMove() || !(speed > 0) || !(accel > 0) || !std::isfinite(targetCounts))
        return;
    mode = Mode::Target;
    target = targetCounts;
    vmax = speed;
    acc = dec = accel;
    homing = Homing::None;
}

void Motor::startContinuous(int dir, double speed, double accel)
{
    if (!canMove() || !(speed > 0) || !(accel > 0))
        return;
    mode = Mode::Continuous;
    // A dir of 0 counts as positive.
    direction = dir >= 0 ? 1 : -1;
    vmax = speed;
    acc = dec = accel;
    homing = Homing::None;
}

void Motor::startHome(double speed, double accel)
{
    if (!canMove() || !(speed > 0) || !(accel > 0))
        return;
    homed = false;
    double goal;
    if (busHome) {
        // the drive searches its origin switch (or stays where it is without one)
        goal = hasOrigin ? origin : pos;
        homing = Homing::Bus;
    } else {
        // the next index pulse in the positive direction
        const double pitch = std::max(1.0, std::fabs(indexPitch));
        // Picks the pulse strictly ahead: with offset 0 and pitch 10000, position 12345 gives
        // 20000, and standing exactly on 10000 also gives 20000.
        goal = indexOffset + (std::floor((pos - indexOffset) / pitch) + 1.0) * pitch;
        homing = Homing::Index;
    }
    mode = Mode::Target;
    target = goal;
    vmax = speed;
    acc = dec = accel;
    // Already at the goal, as in bus homing without an origin switch, so homing completes here
    // without waiting for a step.
    if (std::fabs(goal - pos) < 1e-9) {
        mode = Mode::Idle;
        vel = 0;
        homing = Homing::None;
        zeroHere();
    }
}

void Motor::stop(double decel)
{
    // Cleared before the Idle check and the ramp, so that coming to rest is not taken by step()
    // for a finished homing.
    if (homing != Homing::None)
        homing = Homing::None;
    if (mode == Mode::Idle)
        return;
    if (decel > 0)
        dec = decel;
    if (!(dec > 0))
        dec = 1e6;
    mode = Mode::Stopping;
}

void Motor::kill()
{
    enabled = false;
    loopClosed = false;
    mode = Mode::Idle;
    vel = 0;
    homing = Homing::None;
    killedSinceFault = true;
}

void Motor::enable()
{
    enabled = true;
    loopClosed = true;
}

void Motor::clearFaults()
{
    alarmBits = 0;
    followingError = 0;
    enable();
}

void Motor::zeroHere()
{
    // Everything is shifted by the old position, so pos may be reset only after these
    // subtractions. With pos 20000, a limit at 50000 becomes 30000.
    origin -= pos;
    indexOffset -= pos;
    if (hasPosLimit)
        posLimit -= pos;
    if (hasNegLimit)
        negLimit -= pos;
    target -= pos;
    pos = 0;
    homed = true;
}

void Motor::touchLimit(int side)
{
    vel = 0;
    mode = Mode::Idle;
    homing = Homing::None;
    ++limitEvents;
    if (side > 0)
        ++pltc;
    else
        ++nltc;
}

void Motor::step(double dt)
{
    // velocity changes linearly within a step, so the position takes the mean
    const double v0 = vel;
    switch (mode) {
    case Mode::Idle:
    case Mode::Program:
        return;
    case Mode::Target: {
        const double d = target - pos;
        const double s = d >= 0 ? 1.0 : -1.0;
        // The highest speed from which acc can still brake within the remaining distance: 500
        // counts at 1000 counts/s^2 allow 1000 counts/s, even if vmax is larger.
        const double vdes = s * std::min(vmax, std::sqrt(2.0 * acc * std::fabs(d)));
        vel = approach(vel, vdes, acc * dt);
        const double next = pos + (v0 + vel) * 0.5 * dt;
        // Reaching or passing the target within this step snaps to it, so no rounding error
        // remains.
        if ((target - next) * s <= 0 || std::fabs(target - next) < 1e-6) {
            pos = target;
            vel = 0;
            mode = Mode::Idle;
        } else {
            pos = next;
        }
        break;
    }
    case Mode::Continuous:
        vel = approach(vel, direction * vmax, acc * dt);
        pos += (v0 + vel) * 0.5 * dt;
        break;
    case Mode::Stopping:
        vel = approach(vel, 0.0, dec * dt);
        pos += (v0 + vel) * 0.5 * dt;
        if (vel == 0)
            mode = Mode::Idle;
        break;
    }
    // v0 is tested because arrival may already have zeroed vel. The sign test lets a motor
    // standing on a limit drive away from it.
    if (hasPosLimit && pos >= posLimit && v0 > 0) {
        pos = posLimit;
        touchLimit(1);
    } else if (hasNegLimit && pos <= negLimit && v0 < 0) {
        pos = negLimit;
        touchLimit(-1);
    }
    // Must follow the limit check: touchLimit() clears homing, so a homing run cut short by a
    // limit does not set a new zero.
    if (mode == Mode::Idle && homing != Homing::None) {
        // reached the index pulse (or the drive's origin): the new zero
        homing = Homing::None;
        zeroHere();
    }
}

} // namespace motcard

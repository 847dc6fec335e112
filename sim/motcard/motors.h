// One motor of the card: its configuration (counts per mm, limit switches,
// origin switch, index pulses, bus homing), its drive (enable, closed loop,
// alarms, drive status), its trajectory (jogs with ramps, stops, homing) and
// its limit-event counters. Positions are in counts, speeds in counts/s.
#pragma once

#include <cmath>

namespace motcard {

enum StatusBit : int {
    PosLimitBit = 1 << 0,
    NegLimitBit = 1 << 1,
    HomedBit = 1 << 2,
    ClosedLoopBit = 1 << 3,
    InPositionBit = 1 << 4,
    EnabledBit = 1 << 5,
    FollowingErrorBit = 1 << 8, // also the double-drive alarm
    AlarmBit = 1 << 10,
    OriginBit = 1 << 12,
};

constexpr int kMotors = 12;

struct Motor {
    enum class Mode { Idle, Target, Continuous, Stopping, Program };
    enum class Homing { None, Index, Bus };

    // configuration (counts)
    double countsPerMm = 1000.0;
    bool hasPosLimit = false;
    bool hasNegLimit = false;
    double posLimit = 0.0;
    double negLimit = 0.0;
    bool hasOrigin = false;
    double origin = 0.0;
    double originWindow = 50.0;  // half width of the origin switch
    double indexPitch = 10000.0; // counts between two index pulses
    double indexOffset = 0.0;    // position of one index pulse
    bool busHome = false;        // the drive homes itself over the field bus
    double speedLimit = 0.0;     // counts per ms the drive can follow (0: 3 m/s)

    // drive state
    bool enabled = false;
    bool loopClosed = false;
    bool homed = false;
    Homing homing = Homing::None;
    int alarmBits = 0;             // injected alarm bits, cleared by a fault clear
    bool neverInPosition = false;  // injected: the in-position bit never comes
    double followingError = 0.0;   // injected: actual lags the command by this many counts
    bool killedSinceFault = false; // a faulted drive is reset by a kill and a new enable

    // motion
    Mode mode = Mode::Idle;
    double pos = 0.0; // commanded trajectory; the actual position adds the following error
    double vel = 0.0;
    double target = 0.0;
    int direction = 1;
    double vmax = 0.0;
    double acc = 0.0;
    double dec = 0.0;
    int pltc = 0;
    int nltc = 0;
    int limitEvents = 0; // limit touches, for the program buffers' run check
    double analog = 0.0;

    int status() const;
    bool moving() const { return mode != Mode::Idle; }
    bool inPosition() const { return !moving() && vel == 0.0 && !neverInPosition; }
    double actual() const { return pos - (moving() ? followingError : 0.0); }
    double speedLimitPerMs() const { return speedLimit > 0.0 ? speedLimit : 3.0 * std::fabs(countsPerMm); }
    bool onPosLimit() const { return hasPosLimit && pos >= posLimit; }
    bool onNegLimit() const { return hasNegLimit && pos <= negLimit; }

    // A drive that is off (or has no closed loop) does not start.
    bool canMove() const { return enabled && loopClosed; }
    void startTarget(double targetCounts, double speed, double accel);
    void startContinuous(int dir, double speed, double accel);
    void startHome(double speed, double accel);
    // decel <= 0 keeps the last deceleration
    void stop(double decel);
    void kill();
    void enable();
    void clearFaults();
    // The current position becomes zero (origin, limits and index move with it)
    // and the motor counts as homed.
    void zeroHere();
    // One time step (seconds); limit touches stop the motor and count.
    void step(double dt);
    // A limit reached by whoever moves the motor: stop, count, record.
    void touchLimit(int side);
};

} // namespace motcard

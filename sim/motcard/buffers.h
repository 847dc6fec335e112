// The card's two motion buffers. Each has its coordinate system (up to three
// motors with counts per unit), a queue of parsed program lines, and runs them
// on the card's clock: moves with a trapezoidal speed profile and a look-ahead
// over the following moves of the same block, dwells, laser switching (also at
// a fly-cut switch point inside a move) and stored settings. A limit touch, a
// drive that drops its enable or its closed loop while the buffer runs stops
// it and marks the run abnormal until the buffer is closed.
#pragma once

#include "motors.h"
#include "program.h"
#include "traces.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace motcard {

// What the buffers share with the rest of the card.
struct Machine {
    Motor motors[kMotors + 1];
    bool laser[2] = {false, false};
    int laserOwner[2] = {0, 0}; // buffer that switched the head on
    double nowMs = 0.0;
    std::map<long, double> vars;
    BufferTrace *traces[3] = {nullptr, nullptr, nullptr}; // of buffers 1 and 2
    double var(long n) const
    {
        auto it = vars.find(n);
        return it == vars.end() ? 0.0 : it->second;
    }
};

struct Profile {
    double length = 0, v0 = 0, vp = 0, v1 = 0, acc = 1, total = 0;
    double t1 = 0, t2 = 0, d1 = 0, d2 = 0;
    bool firstDecel = false;
    bool uniform = false; // one constant acceleration from v0 to v1
    double uniformAcc = 0;
    void make(double length, double v0, double v1, double vmax, double acc);
    void fixedTime(double length, double seconds);
    double distance(double t) const;
    double speed(double t) const;
};

class ProgramBuffer {
public:
    explicit ProgramBuffer(int index = 1) : m_index(index) {}

    int index() const { return m_index; }
    bool isOpen() const { return m_open; }
    bool abnormal() const { return m_abnormal; }
    bool busy() const;
    bool moving() const { return m_segment.active; }

    // coordinate system: axis k (0 X, 1 Y, 2 Z) on motor (0: none)
    int motor[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    size_t capacity = 40000;

    void open(Machine &m);
    // aborts: queue cleared, motors decelerate, this buffer's lasers off
    void close(Machine &m);
    void run() { m_started = true; }
    // stops where it is; the queue stays
    void halt(Machine &m);
    // the card's own stop when its host has gone quiet: an open buffer stops
    // where it is with its run marked abnormal (until it closes), and the
    // heads it switched on go off
    void hostLost(Machine &m);
    // false when the lines do not fit
    bool enqueue(std::vector<Instruction> &lines);
    // false when a target, arc centre offset or switch point of a move
    // does not fit the card's 32-bit counts on this coordinate system
    bool inCountRange(const Instruction &ins) const;
    size_t queued() const { return m_queue.size() + (m_segment.active || m_dwellLeft > 0 ? 1 : 0); }
    std::string state() const; // the "PR" answer

    // runs the buffer for ms of card time
    void advance(double ms, Machine &m);
    // hands the motors their positions; marks the run abnormal on a fault
    void syncMotors(Machine &m, double dtMs);

    Pt position() const { return {m_pos[0], m_pos[1]}; }
    BufferTrace trace;
    CurveTables tables;
    // the last value of each setting code (G06 -> "G06D100.000000", ...)
    std::map<int, std::string> settings;

    // text of a trace kind: "laser1", "laser2", "motion", "lines", "dwells", "settings"
    std::string traceText(const std::string &kind, const Machine &m) const;
    // queued lines' memory stays bounded by the capacity; the count of
    // executed lines since the buffer opened
    int executedCount() const { return m_executed; }

private:
    struct Segment {
        bool active = false;
        bool arc = false;
        double s[3] = {0, 0, 0}, e[3] = {0, 0, 0};
        double c[2] = {0, 0};
        double r0 = 0, r1 = 0, a0 = 0, sweep = 0;
        double dir[3] = {0, 0, 0}; // unit direction (lines), per mm of path
        Profile prof;
        double t = 0;       // seconds into the profile
        double traced = 0;  // path length already in the trace
        double switchAt = -1;
        bool switched = false;
        Instruction ins;
    };
    struct Geometry {
        double length = 0;
        double sweep = 0; // arcs: signed angle, 0 for straight moves
        double in[2] = {0, 0}, out[2] = {0, 0};
        double end[3] = {0, 0, 0};
    };

    void geometry(const Instruction &ins, const double start[3], Geometry *g) const;
    void startMove(Instruction &&ins, Machine &m);
    double plannedExitSpeed(const Geometry &g, double vmax, double acc) const;
    void pointAt(const Segment &sg, double dist, double out[3]) const;
    void traceTo(double dist, Machine &m);
    void finishMove(Machine &m);
    void execute(Instruction &ins, Machine &m);
    void switchLaser(const LaserSwitch &sw, Machine &m);
    void stopRun(Machine &m, bool abnormal);
    void syncFromMotors(const Machine &m);

    int m_index;
    bool m_open = false;
    bool m_started = false;
    bool m_abnormal = false;
    bool m_synced = false;
    bool m_moved = false; // moved since the motors were last given their positions
    int m_executed = 0;
    std::deque<Instruction> m_queue;
    Segment m_segment;
    double m_dwellLeft = 0; // ms
    std::string m_dwellLine;
    double m_pos[3] = {0, 0, 0};
    double m_vel[3] = {0, 0, 0}; // mm/s along each axis
    double m_exitSpeed = 0;      // speed at the end of the last move
    double m_exitDir[2] = {0, 0};
    double m_speed = 100.0;      // G06
    double m_lineAcc = 1000.0;   // G07
    double m_arcAcc = 1000.0;
    int m_lastLimitEvents[3] = {0, 0, 0};
};

} // namespace motcard

/*
 * Runs queued program lines as motion in simulated time. advance() takes instructions from the
 * queue: moves go through startMove(), which works out the path, a speed profile and an exit speed
 * planned from the lines behind it, and finishMove() ends them, while the rest goes to execute().
 * syncMotors() belongs after advance(), since it carries the new position to the motors and turns
 * limits or drives that cannot move into an abnormal stop. Motors, lasers with their owners and
 * the clock live in the shared Machine, while path, laser lines and dwells are recorded in the
 * buffer's trace.
 */
#include "buffers.h"

#include "textparse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace motcard {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kJunctionDeviation = 0.01; // mm
constexpr double kTraceTolerance = 1e-4;    // chord error of sampled arcs, mm
constexpr int kLookAhead = 32;              // moves planned ahead
constexpr double kDefaultRapid = 200.0;     // mm/s when the motor has no jog speed

// Takes the XY directions before and after a corner and returns the speed allowed through it.
// Straight on has no limit, a reversal needs a full stop, and both are caught before the division.
// A right angle at 1000 mm/s^2 gives sqrt(1000 * 0.01 * 0.7071 / 0.2929), about 4.9 mm/s. A
// vertical move has a zero direction, so it counts as a right angle.
double junctionSpeed(const double out[2], const double in[2], double acc)
{
    const double cosT = out[0] * in[0] + out[1] * in[1];
    if (cosT >= 0.999999)
        return std::numeric_limits<double>::infinity();
    if (cosT <= -0.999999)
        return 0.0;
    // the junction deviation rule: half the angle between the reversed
    // incoming and the outgoing direction
    const double sinHalf = std::sqrt(std::max(0.0, (1.0 + cosT) * 0.5));
    return std::sqrt(acc * kJunctionDeviation * sinHalf / (1.0 - sinHalf));
}

} // namespace

// ---------------------------------------------------------------- profile

void Profile::make(double len, double va, double vb, double vmax, double a)
{
    *this = Profile();
    length = len;
    acc = a > 0 ? a : 1000.0;
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(len > 0))
        return;
    vmax = vmax > 0 ? vmax : 1.0;
    va = std::max(0.0, va);
    // The exit speed cannot exceed what full acceleration reaches over the length: from rest at
    // 1000 mm/s^2 over 5 mm that is sqrt(2 * 1000 * 5) = 100 mm/s.
    vb = std::min(std::max(0.0, vb), std::sqrt(va * va + 2.0 * acc * len));
    vb = std::min(vb, vmax);
    v0 = va;
    v1 = vb;
    // Peak of a ramp up followed directly by a ramp down, cut at vmax. For 5 mm from rest to rest
    // at 1000 mm/s^2 the peak would be 70.7 mm/s. With vmax 50 the ramps take 1.25 mm each, 2.5 mm
    // remain at constant speed, and the move lasts 0.15 s.
    vp = std::min(vmax, std::sqrt((2.0 * acc * len + va * va + vb * vb) * 0.5));
    vp = std::max(vp, vb);
    // An entry above the peak makes the first phase a slowdown; distance() and speed() take the
    // sign from this flag.
    firstDecel = va > vp;
    d1 = std::fabs(vp * vp - va * va) / (2.0 * acc);
    const double d3 = (vp * vp - vb * vb) / (2.0 * acc);
    d2 = len - d1 - d3;
    // Entering 1 mm at 100 mm/s with exit 0 and acc 1000 would need 5 mm to stop, so d2 is
    // negative. The uniform branch then takes 2 * 1 / 100 = 0.02 s at -5000 mm/s^2, exceeding acc
    // but ending exactly at the length.
    if (d2 < -1e-12 || vp <= 0) {
        // cannot follow the ramps (entry faster than the move allows): one
        // constant acceleration from v0 to v1
        uniform = true;
        // Two zero end speeds would make the time below a division by zero, so an exit speed is
        // supplied.
        if (va + vb <= 0) {
            vb = std::sqrt(acc * len);
            v1 = vb;
        }
        total = 2.0 * len / (va + vb);
        uniformAcc = (vb - va) / total;
        return;
    }
    // Removes the tiny negative rest that the tolerance above lets through, so t2 cannot be
    // negative.
    d2 = std::max(0.0, d2);
    t1 = std::fabs(vp - va) / acc;
    t2 = d2 / vp;
    total = t1 + t2 + (vp - vb) / acc;
}

// Constant speed over a given time, ignoring speed and acceleration limits. The time must be above
// zero because it divides the length.
void Profile::fixedTime(double len, double seconds)
{
    *this = Profile();
    length = len;
    uniform = true;
    total = seconds;
    v0 = v1 = vp = len / seconds;
}

double Profile::distance(double t) const
{
    // Tested before t <= 0 so that a profile without duration counts as finished at once and gives
    // its full length.
    if (t >= total)
        return length;
    if (t <= 0)
        return 0;
    if (uniform)
        return std::min(length, v0 * t + 0.5 * uniformAcc * t * t);
    if (t < t1) {
        const double a = firstDecel ? -acc : acc;
        return v0 * t + 0.5 * a * t * t;
    }
    if (t < t1 + t2)
        return d1 + vp * (t - t1);
    const double u = t - t1 - t2;
    // The cap keeps rounding in the last ramp from running past the end of the move.
    return std::min(length, d1 + d2 + vp * u - 0.5 * acc * u * u);
}

double Profile::speed(double t) const
{
    if (t >= total || t < 0)
        return t >= total ? v1 : v0;
    if (uniform)
        return v0 + uniformAcc * t;
    if (t < t1)
        return v0 + (firstDecel ? -acc : acc) * t;
    if (t < t1 + t2)
        return vp;
    return std::max(0.0, vp - acc * (t - t1 - t2));
}

// ---------------------------------------------------------------- buffer

bool ProgramBuffer::busy() const
{
    // A closed buffer with queued lines is busy because advance() runs them without a start. An
    // open one is busy with its queue only once started; a running move or dwell counts in both
    // cases.
    return m_segment.active || m_dwellLeft > 0 || ((m_started || !m_open) && !m_queue.empty());
}

void ProgramBuffer::open(Machine &m)
{
    // Ends a move still in progress before the queue and counters are reset. Clearing m_synced
    // makes the next move start from the motors' positions rather than from the old program
    // position.
    stopRun(m, false);
    m_queue.clear();
    m_open = true;
    m_started = false;
    m_abnormal = false;
    m_executed = 0;
    m_synced = false;
}

void ProgramBuffer::close(Machine &m)
{
    if (m_segment.active) {
        // Records the path up to the present point before the move is dropped; otherwise the last
        // stretch would be missing from the trace.
        traceTo(m_segment.prof.distance(m_segment.t), m);
        m_segment.active = false;
    }
    for (int k = 0; k < 3; ++k) {
        if (motor[k] < 1 || motor[k] > kMotors)
            continue;
        Motor &mo = m.motors[motor[k]];
        if (mo.mode == Motor::Mode::Program) {
            // the motors run down on their own ramps
            mo.mode = Motor::Mode::Stopping;
            // The ramp is converted from mm/s^2 to counts/s^2 with the axis scale. A motor already
            // at rest becomes idle at once.
            mo.dec = m_lineAcc * std::fabs(scale[k]);
            if (mo.vel == 0)
                mo.mode = Motor::Mode::Idle;
        }
    }
    for (int h = 0; h < 2; ++h) {
        // A lit head belongs to the buffer recorded as its owner. With owner 0 it falls to the
        // buffer of the same number, so head 1 is switched off by buffer 1 and is left alone by
        // the others.
        if (m.laser[h] && (m.laserOwner[h] == m_index || (m.laserOwner[h] == 0 && h + 1 == m_index))) {
            m.laser[h] = false;
            m.laserOwner[h] = 0;
            trace.laserOff(h + 1, position());
        }
    }
    m_queue.clear();
    m_dwellLeft = 0;
    m_open = false;
    m_started = false;
    m_abnormal = false;
    m_synced = false;
    m_exitSpeed = 0;
}

// Puts the unfinished move back at the front of the queue. The point reached must be worked out
// before stopRun(), which ends the segment. Other queued lines stay behind it, while a dwell in
// progress is dropped.
void ProgramBuffer::halt(Machine &m)
{
    // the interrupted move goes on from where it stopped at the next run
    bool resume = false;
    Instruction rest;
    if (m_segment.active) {
        rest = m_segment.ins;
        double p[3];
        pointAt(m_segment, m_segment.prof.distance(m_segment.t), p);
        if (rest.kind == Instruction::ArcCw || rest.kind == Instruction::ArcCcw) {
            rest.i = m_segment.c[0] - p[0];
            rest.j = m_segment.c[1] - p[1];
        }
        // A switch already made at its point must not be repeated when the rest of the move runs.
        if (rest.laser.atPoint && m_segment.switched)
            rest.laser = LaserSwitch();
        resume = true;
    }
    stopRun(m, false);
    if (resume)
        m_queue.push_front(std::move(rest));
}

void ProgramBuffer::hostLost(Machine &m)
{
    // Only an open buffer is stopped and marked abnormal; a closed one keeps its immediate
    // commands going. Its lasers go off in either case.
    if (m_open)
        stopRun(m, true);
    for (int h = 0; h < 2; ++h) {
        if (m.laser[h] && (m.laserOwner[h] == m_index || (m.laserOwner[h] == 0 && h + 1 == m_index))) {
            m.laser[h] = false;
            m.laserOwner[h] = 0;
            trace.laserOff(h + 1, position());
        }
    }
}

// Freezes the program where it is: the path is recorded, m_pos takes the point reached, and motors
// under program control stop without a ramp, unlike in close(). The queue is kept. An abnormal
// stop also sets the flag that blocks advance(), which open() and close() clear.
void ProgramBuffer::stopRun(Machine &m, bool abnormalRun)
{
    if (m_segment.active) {
        const double d = m_segment.prof.distance(m_segment.t);
        traceTo(d, m);
        pointAt(m_segment, d, m_pos);
        m_segment.active = false;
    }
    m_dwellLeft = 0;
    m_started = false;
    m_exitSpeed = 0;
    for (double &v : m_vel)
        v = 0;
    if (abnormalRun)
        m_abnormal = true;
    for (int k = 0; k < 3; ++k) {
        if (motor[k] >= 1 && motor[k] <= kMotors && m.motors[motor[k]].mode == Motor::Mode::Program) {
            m.motors[motor[k]].mode = Motor::Mode::Idle;
            m.motors[motor[k]].vel = 0;
        }
    }
}

bool ProgramBuffer::enqueue(std::vector<Instruction> &lines)
{
    // All lines are taken or none: a refusal leaves the caller's vector untouched, while success
    // moves the contents out of it. Filling the queue exactly to capacity is allowed.
    if (m_queue.size() + lines.size() > capacity)
        return false;
    for (Instruction &l : lines)
        m_queue.push_back(std::move(l));
    return true;
}

// Checks that programmed coordinates, arc offsets and the laser switch point, converted to counts
// and cut to whole numbers, stay within 2147483647 either way. At 1000 counts/mm, 2147483.647 mm
// passes and 2147483.648 does not.
bool ProgramBuffer::inCountRange(const Instruction &ins) const
{
    if (!ins.isMove())
        return true;
    auto fits = [this](int k, double v) {
        const double counts = std::trunc(v * scale[k]);
        return std::fabs(counts) <= 2147483647.0;
    };
    for (int k = 0; k < 3; ++k) {
        if (ins.has[k] && !fits(k, ins.p[k]))
            return false;
    }
    if ((ins.kind == Instruction::ArcCw || ins.kind == Instruction::ArcCcw) && (!fits(0, ins.i) || !fits(1, ins.j)))
        return false;
    if (ins.laser.atPoint && (!fits(0, ins.laser.x) || !fits(1, ins.laser.y)))
        return false;
    return true;
}

std::string ProgramBuffer::state() const
{
    if (!m_open)
        return "0,I,0,0";
    const char *st = "I";
    if (!m_abnormal) {
        if (m_started && busy())
            st = "R";
        else if (!m_started && !m_queue.empty())
            st = "S";
    }
    // The last field tells an abnormal stop (2) from a run in progress (1) and everything else
    // (0). An abnormal buffer still shows "I", so the letter alone does not reveal it.
    const int look = m_abnormal ? 2 : (st[0] == 'R' ? 1 : 0);
    return format("%d,%s,%d,%d", int(queued()), st, m_executed, look);
}

// The inverse of the conversion in syncMotors(). An axis without a valid motor or with scale 0
// keeps its previous coordinate, which also avoids dividing by zero.
void ProgramBuffer::syncFromMotors(const Machine &m)
{
    for (int k = 0; k < 3; ++k) {
        if (motor[k] >= 1 && motor[k] <= kMotors && scale[k] != 0)
            m_pos[k] = m.motors[motor[k]].pos / scale[k];
    }
}

// Works from a given start and changes no buffer state, so the planner can try it on moves still
// in the queue. Axes not named keep their start value. An arc whose start lies on its centre is
// treated as a straight line.
void ProgramBuffer::geometry(const Instruction &ins, const double start[3], Geometry *g) const
{
    for (int k = 0; k < 3; ++k)
        g->end[k] = ins.has[k] ? ins.p[k] : start[k];
    if (ins.kind == Instruction::ArcCw || ins.kind == Instruction::ArcCcw) {
        const double cx = start[0] + ins.i, cy = start[1] + ins.j;
        const double r0 = std::hypot(start[0] - cx, start[1] - cy);
        const double r1 = std::hypot(g->end[0] - cx, g->end[1] - cy);
        if (r0 > 1e-9) {
            const double a0 = std::atan2(start[1] - cy, start[0] - cx);
            const double a1 = r1 > 1e-12 ? std::atan2(g->end[1] - cy, g->end[0] - cx) : a0;
            double sweep = a1 - a0;
            // Equal start and end mean a full circle, not an empty move. Otherwise the loops bring
            // the sweep to the commanded direction: counterclockwise from 350 to 10 degrees turns
            // -340 into +20, and clockwise from 10 to 350 turns +340 into -20.
            const bool closed = std::hypot(g->end[0] - start[0], g->end[1] - start[1]) < 1e-9;
            if (ins.kind == Instruction::ArcCw) {
                while (sweep >= 0)
                    sweep -= 2 * kPi;
                while (sweep < -2 * kPi)
                    sweep += 2 * kPi;
                if (closed)
                    sweep = -2 * kPi;
            } else {
                while (sweep <= 0)
                    sweep += 2 * kPi;
                while (sweep > 2 * kPi)
                    sweep -= 2 * kPi;
                if (closed)
                    sweep = 2 * kPi;
            }
            const double rm = 0.5 * (r0 + r1);
            // When start and end radius differ the path is a spiral; its length is approximated
            // from the mean radius and the change in radius. With both at 10 mm a quarter turn
            // gives 15.7 mm.
            g->length = std::hypot(rm * sweep, r1 - r0);
            g->sweep = sweep;
            const double sgn = sweep < 0 ? -1.0 : 1.0;
            const double a1e = a0 + sweep;
            // The tangent is the radius direction turned by 90 degrees, with the sign of the
            // sweep. Counterclockwise at angle 0 it is (0, 1).
            g->in[0] = -std::sin(a0) * sgn;
            g->in[1] = std::cos(a0) * sgn;
            g->out[0] = -std::sin(a1e) * sgn;
            g->out[1] = std::cos(a1e) * sgn;
            return;
        }
    }
    const double dx = g->end[0] - start[0], dy = g->end[1] - start[1], dz = g->end[2] - start[2];
    g->length = std::hypot(std::hypot(dx, dy), dz);
    const double xy = std::hypot(dx, dy);
    // Z counts in the length but not in the direction, since corners are judged in the XY plane. A
    // purely vertical move leaves both directions zero.
    if (xy > 0) {
        g->in[0] = g->out[0] = dx / xy;
        g->in[1] = g->out[1] = dy / xy;
    } else {
        g->in[0] = g->in[1] = g->out[0] = g->out[1] = 0;
    }
}

// The fastest speed at which the move that ends in g can leave, so that every
// following move of the block (as far as it is queued and planned) can still
// take its corners and stop at the block's end.
double ProgramBuffer::plannedExitSpeed(const Geometry &g, double vmax, double acc) const
{
    struct Ahead {
        double length, vmax, acc, junction;
    };
    Ahead ahead[kLookAhead];
    int n = 0;
    double pt[3] = {g.end[0], g.end[1], g.end[2]};
    double out[2] = {g.out[0], g.out[1]};
    double speed = m_speed, lineAcc = m_lineAcc, arcAcc = m_arcAcc;
    for (const Instruction &ins : m_queue) {
        if (n == kLookAhead)
            break;
        bool endHere = false;
        switch (ins.kind) {
        // Queued speed and acceleration lines apply only to the moves behind them, so they change
        // local copies and not the buffer's active values.
        case Instruction::Speed:
            speed = ins.d;
            continue;
        case Instruction::Accel:
            lineAcc = ins.v[0];
            arcAcc = ins.v[1];
            continue;
        case Instruction::Setting:
            continue;
        case Instruction::Laser:
            if (ins.laser.delayMs > 0)
                endHere = true;
            break;
        case Instruction::Line:
        case Instruction::ArcCw:
        case Instruction::ArcCcw: {
            Geometry next;
            geometry(ins, pt, &next);
            // A move without length is left out of the plan, and the point and direction before it
            // stay valid for the next one.
            if (next.length <= 1e-12)
                break;
            const double a = ins.kind == Instruction::Line ? lineAcc : arcAcc;
            ahead[n++] = {next.length, speed, a, junctionSpeed(out, next.in, a)};
            for (int k = 0; k < 3; ++k)
                pt[k] = next.end[k];
            out[0] = next.out[0];
            out[1] = next.out[1];
            // A delayed switch at the end of a move brings a dwell, so the planned stretch must
            // come to rest there.
            if (ins.laser.head && ins.laser.delayMs > 0 && !ins.laser.atPoint)
                endHere = true;
            break;
        }
        default: // dwells, rapid moves and micro-steps end the block
            endHere = true;
            break;
        }
        if (endHere)
            break;
    }
    double v = 0; // speed at the end of the planned stretch
    // Works backwards from rest, limiting the entry of each planned move by its corner, its speed
    // and its braking distance. With one straight 2 mm move ahead at 1000 mm/s^2 and speed 100,
    // the present move may leave at sqrt(2 * 1000 * 2) = 63.2 mm/s. With nothing ahead the result
    // is 0. A stretch cut off at the look-ahead limit is also planned to end at rest.
    for (int k = n - 1; k >= 0; --k)
        v = std::min({ahead[k].junction, ahead[k].vmax, std::sqrt(v * v + 2.0 * ahead[k].acc * ahead[k].length)});
    (void)acc;
    return std::min(v, vmax);
}

void ProgramBuffer::startMove(Instruction &&ins, Machine &m)
{
    // The first move after an idle spell starts where the motors really are, since they may have
    // been jogged. Later moves continue from m_pos.
    if (!m_synced) {
        syncFromMotors(m);
        m_synced = true;
    }
    Geometry g;
    geometry(ins, m_pos, &g);
    Segment &sg = m_segment;
    sg = Segment();
    for (int k = 0; k < 3; ++k) {
        sg.s[k] = m_pos[k];
        sg.e[k] = g.end[k];
    }
    const bool arcKind = ins.kind == Instruction::ArcCw || ins.kind == Instruction::ArcCcw;
    if (arcKind) {
        sg.c[0] = m_pos[0] + ins.i;
        sg.c[1] = m_pos[1] + ins.j;
        sg.r0 = std::hypot(m_pos[0] - sg.c[0], m_pos[1] - sg.c[1]);
        sg.r1 = std::hypot(g.end[0] - sg.c[0], g.end[1] - sg.c[1]);
        if (sg.r0 > 1e-9) {
            sg.arc = true;
            sg.a0 = std::atan2(m_pos[1] - sg.c[1], m_pos[0] - sg.c[0]);
            sg.sweep = g.sweep;
        }
    }
    if (g.length > 0)
        for (int k = 0; k < 3; ++k)
            sg.dir[k] = (g.end[k] - m_pos[k]) / g.length;

    trace.extend({m_pos[0], m_pos[1]}, m.laser[0] && m.laserOwner[0] == m_index,
                 m.laser[1] && m.laserOwner[1] == m_index);
    // Neither the speed the last move left with nor the corner limit may be exceeded on entry.
    const double entry = std::min(m_exitSpeed, junctionSpeed(m_exitDir, g.in, m_lineAcc));
    switch (ins.kind) {
    case Instruction::Micro:
        // A micro-step takes 1 ms whatever its length, so 0.05 mm runs at 50 mm/s.
        sg.prof.fixedTime(g.length, 0.001);
        break;
    case Instruction::Rapid: {
        double rapid = 0;
        for (int k = 0; k < 3; ++k) {
            if (!ins.has[k] || motor[k] < 1 || motor[k] > kMotors)
                continue;
            // A rapid move runs at the lowest jog speed among the axes it names: with X at 300 and
            // Y at 200 it uses 200 mm/s. It starts and ends at rest.
            const double jog = m.var(motor[k] * 100L + 24);
            if (jog > 0 && (rapid == 0 || jog < rapid))
                rapid = jog;
        }
        sg.prof.make(g.length, 0, 0, rapid > 0 ? rapid : kDefaultRapid, m_lineAcc);
        break;
    }
    default: {
        const double a = arcKind ? m_arcAcc : m_lineAcc;
        double exit = 0;
        if (!(ins.laser.head && ins.laser.delayMs > 0 && !ins.laser.atPoint))
            exit = plannedExitSpeed(g, m_speed, a);
        sg.prof.make(g.length, std::min(entry, m_speed), exit, m_speed, a);
        break;
    }
    }
    if (ins.laser.head && ins.laser.atPoint) {
        // where the path comes closest to the switch point
        if (sg.arc) {
            // The angle to the switch point is measured from the start in the direction of travel,
            // then wrapped to one turn. For a half circle of 31.4 mm with the point a quarter turn
            // in, the switch comes at 15.7 mm. A point beyond the sweep is moved to the end.
            double ang = std::atan2(ins.laser.y - sg.c[1], ins.laser.x - sg.c[0]) - sg.a0;
            const double span = std::fabs(sg.sweep);
            if (sg.sweep < 0)
                ang = -ang;
            while (ang < 0)
                ang += 2 * kPi;
            while (ang >= 2 * kPi)
                ang -= 2 * kPi;
            sg.switchAt = span > 0 ? std::min(ang, span) / span * g.length : 0;
        } else if (g.length > 0) {
            // Projects the switch point onto the line and clamps it to the move: from (0,0) to
            // (10,0), a point at (4,1) switches after 4 mm.
            const double along = (ins.laser.x - m_pos[0]) * sg.dir[0] + (ins.laser.y - m_pos[1]) * sg.dir[1];
            sg.switchAt = std::min(std::max(along, 0.0), g.length);
        } else {
            sg.switchAt = 0;
        }
    }
    // A drive follows at most its speed limit: a line that asks an axis for
    // more (a planner fault) trips the run as a following error does, and
    // the drive reports the excess as its following error.
    bool tooFast = false;
    for (int k = 0; k < 3; ++k) {
        if (motor[k] < 1 || motor[k] > kMotors)
            continue;
        Motor &mo = m.motors[motor[k]];
        // Peak speed per axis in counts/ms: 100 mm/s with direction share 0.6 and 1000 counts/mm
        // asks for 60. On an arc the full path speed is taken, because the tangent can line up
        // with an axis.
        const double asked = sg.prof.vp * (sg.arc ? 1.0 : std::fabs(sg.dir[k])) * std::fabs(scale[k]) / 1000.0;
        const double limit = mo.speedLimitPerMs();
        if (asked > limit * (1.0 + 1e-9)) {
            mo.followingError = std::max(mo.followingError, asked - limit);
            tooFast = true;
        }
    }
    if (tooFast) {
        // Clearing the segment first leaves stopRun() no move to trace, so m_pos stays at the
        // start point.
        sg = Segment();
        stopRun(m, true);
        return;
    }
    // Moved only now, because the kind, axes and laser data were still read above.
    sg.ins = std::move(ins);
    sg.active = true;
    m_moved = true;
    m_exitDir[0] = g.out[0];
    m_exitDir[1] = g.out[1];
}

void ProgramBuffer::pointAt(const Segment &sg, double dist, double out[3]) const
{
    const double len = sg.prof.length;
    // The end is returned from the stored coordinates rather than computed, so rounding does not
    // build up from move to move.
    if (dist >= len || len <= 0) {
        for (int k = 0; k < 3; ++k)
            out[k] = sg.e[k];
        return;
    }
    const double u = dist / len;
    if (sg.arc) {
        const double ang = sg.a0 + sg.sweep * u;
        const double r = sg.r0 + (sg.r1 - sg.r0) * u;
        out[0] = sg.c[0] + r * std::cos(ang);
        out[1] = sg.c[1] + r * std::sin(ang);
        out[2] = sg.s[2];
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = sg.s[k] + (sg.e[k] - sg.s[k]) * u;
}

// Extends the recorded path from the last traced distance to dist, using the laser state of this
// moment. It must therefore run before a laser is switched. A distance already covered adds
// nothing.
void ProgramBuffer::traceTo(double dist, Machine &m)
{
    Segment &sg = m_segment;
    const bool on1 = m.laser[0] && m.laserOwner[0] == m_index;
    const bool on2 = m.laser[1] && m.laserOwner[1] == m_index;
    if (dist <= sg.traced)
        return;
    int steps = 1;
    if (sg.arc) {
        const double r = std::max(sg.r0, sg.r1);
        // The angle whose chord strays from the arc by the tolerance. At radius 10 mm it is about
        // 0.00894 rad, so a quarter turn is drawn with 176 chords.
        const double step = r > kTraceTolerance ? 2.0 * std::acos(1.0 - kTraceTolerance / r) : kPi / 4;
        const double span = std::fabs(sg.sweep) * (dist - sg.traced) / sg.prof.length;
        steps = int(std::min(100000.0, std::ceil(span / std::max(step, 1e-9))));
        steps = std::max(1, steps);
    }
    double p[3];
    for (int i = 1; i <= steps; ++i) {
        const double d = i == steps ? dist : sg.traced + (dist - sg.traced) * i / steps;
        pointAt(sg, d, p);
        trace.extend({p[0], p[1]}, on1, on2);
    }
    sg.traced = dist;
}

void ProgramBuffer::switchLaser(const LaserSwitch &sw, Machine &m)
{
    const int h = sw.head - 1;
    if (h < 0 || h > 1)
        return;
    if (sw.on) {
        // Switching on a head that is already lit changes nothing, so the buffer that lit it
        // remains its owner.
        if (!m.laser[h]) {
            m.laser[h] = true;
            m.laserOwner[h] = m_index;
            trace.laserOn(sw.head, position());
        }
        return;
    }
    if (!m.laser[h])
        return;
    const int owner = m.laserOwner[h];
    m.laser[h] = false;
    m.laserOwner[h] = 0;
    // The end of a laser line belongs in the trace of the buffer that began it. If another buffer
    // lit the head, the switch-off is recorded there.
    if (owner == m_index || owner == 0)
        trace.laserOff(sw.head, position());
    else if (owner >= 1 && owner <= 2 && m.traces[owner])
        m.traces[owner]->laserOffHere(sw.head);
}

void ProgramBuffer::finishMove(Machine &m)
{
    Segment &sg = m_segment;
    // The order matters: the path is drawn with the old laser state, m_pos moves to the end, and
    // only then is the laser switched, so the switch is recorded at the end point.
    traceTo(sg.prof.length, m);
    for (int k = 0; k < 3; ++k)
        m_pos[k] = sg.e[k];
    m_exitSpeed = sg.prof.v1;
    sg.active = false;
    const LaserSwitch &sw = sg.ins.laser;
    // A point switch that has not happened during the move is made up for here; one already made
    // is not repeated.
    if (sw.head && !(sw.atPoint && sg.switched))
        switchLaser(sw, m);
    ++m_executed;
    trace.executed(sg.ins.text);
    if (sw.head && sw.delayMs > 0 && !sw.atPoint) {
        m_dwellLeft = sw.delayMs;
        // The move has just been counted, so its delay carries no line text; with one, advance()
        // would count it a second time.
        m_dwellLine.clear();
        trace.dwells.push_back({m.nowMs, format("%.3f", sw.delayMs)});
        m_exitSpeed = 0;
    }
}

void ProgramBuffer::execute(Instruction &ins, Machine &m)
{
    switch (ins.kind) {
    case Instruction::Dwell:
        m_exitSpeed = 0;
        if (ins.d > 0) {
            m_dwellLeft = ins.d;
            m_dwellLine = ins.text;
            trace.dwells.push_back({m.nowMs, format("%.3f", ins.d)});
            // A line that waits is not counted yet; advance() does so when the dwell has run out.
            return;
        }
        break;
    case Instruction::Speed:
        m_speed = ins.d;
        settings[ins.code] = ins.text;
        trace.settings.push_back({m.nowMs, ins.text});
        break;
    case Instruction::Accel:
        m_lineAcc = ins.v[0];
        m_arcAcc = ins.v[1];
        settings[ins.code] = ins.text;
        trace.settings.push_back({m.nowMs, ins.text});
        break;
    case Instruction::Setting:
        settings[ins.code] = ins.text;
        trace.settings.push_back({m.nowMs, ins.text});
        break;
    case Instruction::Laser:
        switchLaser(ins.laser, m);
        if (ins.laser.delayMs > 0) {
            m_exitSpeed = 0;
            m_dwellLeft = ins.laser.delayMs;
            m_dwellLine = ins.text;
            trace.dwells.push_back({m.nowMs, format("%.3f", ins.laser.delayMs)});
            return;
        }
        break;
    default:
        break;
    }
    ++m_executed;
    trace.executed(ins.text);
}

// Spends the given time on as many steps as fit, so one call can finish a move, sit out a dwell
// and begin the next move. The loop ends when time or runnable lines are used up or the run turns
// abnormal.
void ProgramBuffer::advance(double ms, Machine &m)
{
    const double startMs = m.nowMs;
    double left = std::max(0.0, ms) / 1000.0; // seconds
    const double total = left;
    while (!m_abnormal) {
        // The clock follows the time already spent, so events within one call get their own times:
        // after 4 of 10 ms, a dwell is logged at start + 4.
        m.nowMs = startMs + (total - left) * 1000.0;
        if (m_dwellLeft > 0) {
            // The dwell counts in milliseconds and left in seconds, hence the two conversions.
            const double take = std::min(left * 1000.0, m_dwellLeft);
            m_dwellLeft -= take;
            left = std::max(0.0, left - take / 1000.0);
            if (m_dwellLeft > 1e-9)
                break;
            m_dwellLeft = 0;
            if (!m_dwellLine.empty()) {
                ++m_executed;
                trace.executed(m_dwellLine);
                m_dwellLine.clear();
            }
            continue;
        }
        if (m_segment.active) {
            m_moved = true;
            Segment &sg = m_segment;
            const double remaining = sg.prof.total - sg.t;
            const double now = left >= remaining ? sg.prof.total : sg.t + left;
            const double d = sg.prof.distance(now);
            if (sg.switchAt >= 0 && !sg.switched && d >= sg.switchAt) {
                // The path up to the switch point is drawn with the old laser state first. m_pos
                // is then set to that point for the length of the call, because the switch is
                // recorded at the buffer's position, and put back afterwards.
                traceTo(sg.switchAt, m);
                double p[3];
                pointAt(sg, sg.switchAt, p);
                const double keep[3] = {m_pos[0], m_pos[1], m_pos[2]};
                for (int k = 0; k < 3; ++k)
                    m_pos[k] = p[k];
                switchLaser(sg.ins.laser, m);
                for (int k = 0; k < 3; ++k)
                    m_pos[k] = keep[k];
                sg.switched = true;
            }
            if (left >= remaining) {
                // The unused time passes to the next instruction, so a move ending inside a step
                // costs no pause.
                left -= remaining;
                sg.t = sg.prof.total;
                finishMove(m);
                continue;
            }
            sg.t = now;
            left = 0;
            break;
        }
        // Lines in an open buffer wait for the start, while a closed buffer runs them as they
        // arrive.
        if ((!m_started && m_open) || m_queue.empty())
            break;
        Instruction ins = std::move(m_queue.front());
        m_queue.pop_front();
        if (ins.isMove()) {
            startMove(std::move(ins), m);
            continue;
        }
        execute(ins, m);
    }
    m.nowMs = startMs + ms;
    if (m_segment.active) {
        const Segment &sg = m_segment;
        pointAt(sg, sg.prof.distance(sg.t), m_pos);
        const double v = sg.prof.speed(sg.t);
        if (sg.arc) {
            const double u = sg.prof.length > 0 ? sg.prof.distance(sg.t) / sg.prof.length : 0;
            const double ang = sg.a0 + sg.sweep * u;
            const double sgn = sg.sweep < 0 ? -1.0 : 1.0;
            m_vel[0] = -std::sin(ang) * sgn * v;
            m_vel[1] = std::cos(ang) * sgn * v;
            m_vel[2] = 0;
        } else {
            for (int k = 0; k < 3; ++k)
                m_vel[k] = sg.dir[k] * v;
        }
    } else {
        for (double &v : m_vel)
            v = 0;
        // Once the buffer is idle the motors may move without it, so the next move must read their
        // positions again.
        if (!busy())
            m_synced = false;
    }
}

void ProgramBuffer::syncMotors(Machine &m, double dtMs)
{
    (void)dtMs;
    bool fault = false;
    const bool running = busy();
    for (int k = 0; k < 3; ++k) {
        if (motor[k] < 1 || motor[k] > kMotors)
            continue;
        Motor &mo = m.motors[motor[k]];
        // The event count is compared with the last one seen, so a limit event stops a run once
        // and an event that came while idle does not stop a later one.
        if (mo.limitEvents != m_lastLimitEvents[k]) {
            m_lastLimitEvents[k] = mo.limitEvents;
            if (running)
                fault = true;
        }
        // a closed buffer runs immediate commands: only its moves need the drives
        if (running && !mo.canMove() && (m_open || m_segment.active))
            fault = true;
        // m_moved also covers a move that ended during the last advance(); without it the motors
        // would miss its final position.
        if ((m_segment.active || m_moved) && !fault) {
            const double target = m_pos[k] * scale[k];
            // The comparison with the present position lets an axis resting on its limit move
            // away: at limit 100000, a target of 99000 passes while 101000 is held at the limit
            // and ends the run.
            if (mo.hasPosLimit && target >= mo.posLimit && target > mo.pos) {
                mo.pos = mo.posLimit;
                mo.touchLimit(1);
                // Takes in the event just caused here, so the next call does not see it as a new
                // one.
                m_lastLimitEvents[k] = mo.limitEvents;
                fault = true;
            } else if (mo.hasNegLimit && target <= mo.negLimit && target < mo.pos) {
                mo.pos = mo.negLimit;
                mo.touchLimit(-1);
                m_lastLimitEvents[k] = mo.limitEvents;
                fault = true;
            } else {
                mo.pos = target;
                mo.mode = m_segment.active ? Motor::Mode::Program : Motor::Mode::Idle;
                mo.vel = m_segment.active ? m_vel[k] * scale[k] : 0.0;
            }
        } else if (mo.mode == Motor::Mode::Program) {
            mo.mode = Motor::Mode::Idle;
            mo.vel = 0;
        }
    }
    m_moved = false;
    // The stop waits until the loop is done, so all three axes have been looked at before
    // stopRun() idles the motors still under program control.
    if (fault)
        stopRun(m, true);
}

std::string ProgramBuffer::traceText(const std::string &kind, const Machine &m) const
{
    Pt now = position();
    const bool moving = m_segment.active;
    if (moving) {
        double p[3];
        pointAt(m_segment, m_segment.prof.distance(m_segment.t), p);
        now = {p[0], p[1]};
    }
    if (kind == "laser1" || kind == "laser2") {
        const int h = kind == "laser1" ? 0 : 1;
        // A laser line is extended to the present point only while this buffer still owns the lit
        // head and a move is under way.
        const bool open = trace.laserOpen[h] && m.laser[h] && m.laserOwner[h] == m_index;
        return polylinesText(trace.laser[h], open && moving ? &now : nullptr);
    }
    if (kind == "motion")
        return polylinesText({trace.motion}, moving ? &now : nullptr);
    if (kind == "lines") {
        std::string out;
        for (size_t i = 0; i < trace.lines.size(); ++i) {
            if (i)
                out += '\n';
            out += trace.lines[i];
        }
        return out;
    }
    if (kind == "dwells")
        return timedText(trace.dwells);
    if (kind == "settings")
        return timedText(trace.settings);
    if (kind == "truncated")
        return trace.truncated ? "1" : "0";
    // An unknown kind gives the same empty text as a trace with nothing in it.
    return std::string();
}

} // namespace motcard

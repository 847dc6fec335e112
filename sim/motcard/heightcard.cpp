/*
 * Simulates a height controller on its own millisecond clock. Text enters through exchange, which
 * answers a few special forms itself and hands numbered commands to command. A motion command sets
 * the status flags at once, drops the old plan and queues timed closures that later move the head
 * and raise the finished flags. Nothing queued happens until step or fireDue runs, so callers must
 * pass time through step to see a motion end. The replies and the screen are built from the same
 * member state when asked for, and the test controls change that state directly.
 */
#include "heightcard.h"

#include "textparse.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace motcard {

namespace {

// Both tables follow the order of the Delay enum: setDelay turns a position in the names into an
// index of m_delays, and the constructor copies the milliseconds across by position. A new delay
// needs an entry at the same place in the enum and in both tables.
const char *const kDelayNames[] = {"follow", "lift", "home", "move", "leapfrog", "edge",
                                   "calibration", "store", "jog", "reset", "stop", "keys"};
const double kDefaultDelays[] = {300, 300, 1000, 200, 400, 800, 1500, 100, 50, 0, 20, 0};

// The record in thousandths (lengths, speeds) and plain integers, in the
// controller's order.
const long kDefaultSettings[HeightCard::SettingCount] = {
    5000,   // first pierce height
    20000,  // return-to-middle coordinate
    10000,  // docking position
    60000,  // maximum travel
    1,      // piercing mode
    500,    // first pierce delay
    50000,  // first pierce speed
    0,      // third stage enabled
    2000,   // third pierce height
    300,    // third pierce delay
    0,      // second stage enabled
    3000,   // second pierce height
    300,    // second pierce delay
    150000, // empty-run speed
    5000,   // jog low
    20000,  // jog middle
    50000,  // jog high
    1,      // soft limits
    2000,   // following-error limit
    100,    // following-error delay
    0,      // cut hit alarm delay
    0,      // alarms stay while stopped
    10,     // follow level
    1000,   // follow height
    0,      // right-angle follow
    0,      // right-angle height
    30000,  // third pierce speed
    40000,  // second pierce speed
    0,      // punch hit alarm delay
    0,      // jump hit alarm delay
};

// Zero-based positions in the settings record, matching the order of kDefaultSettings. For example
// kJogMid = 15 picks the sixteenth entry, 20000 by default.
constexpr int kDock = 2;
constexpr int kMaxRange = 3;
constexpr int kFirstHeight = 0;
constexpr int kThirdHeight = 8;
constexpr int kSecondHeight = 11;
constexpr int kJumpSpeed = 13;
constexpr int kJogMid = 15;
constexpr int kFollowHeight = 23;

// Upper bound on the event log, so a long run cannot grow it without end. Once it is full the
// oldest lines stay and new ones are dropped.
constexpr size_t kMaxEvents = 100000;

// "code;a;b;" with every part a decimal integer; false for anything else
bool parseCommand(const std::string &text, int *code, std::vector<long> *args)
{
    // The empty test must come first, because back() on an empty string is undefined.
    if (text.empty() || text.back() != ';')
        return false;
    std::vector<long> numbers;
    size_t pos = 0;
    while (pos < text.size()) {
        long v = 0;
        // readInt moves pos past the digits, so the next character has to be the separator.
        // "17;1000;150000;" gives the numbers 17, 1000 and 150000, while "17;;" is refused at the
        // empty part.
        if (!readInt(text, pos, &v) || pos >= text.size() || text[pos] != ';')
            return false;
        numbers.push_back(v);
        ++pos;
    }
    // The outputs are written only after this last check, so a refused text leaves code and args
    // untouched.
    if (numbers.empty() || numbers[0] < 0 || numbers[0] > 99)
        return false;
    *code = int(numbers[0]);
    args->assign(numbers.begin() + 1, numbers.end());
    return true;
}

} // namespace

// Goes through reset so that a new card and a reset card start from the same state.
HeightCard::HeightCard()
{
    reset();
}

// Assigns a fresh object over this one, which also wipes the event log, pending steps, changed
// delays, faults, the sheet outline and the present and attached flags. The temporary has to come
// from the int constructor: the default one calls reset and would recurse without end.
void HeightCard::reset()
{
    *this = HeightCard(0);
}

// The parameter only tells this constructor from the default one. Members not set here take the
// initial values given in the class.
HeightCard::HeightCard(int)
{
    std::copy(std::begin(kDefaultDelays), std::end(kDefaultDelays), m_delays);
    m_settings.assign(std::begin(kDefaultSettings), std::end(kDefaultSettings));
    m_alarms.assign(AlarmCount, 0);
    // The head starts at the docking position, 10000 by default, which agrees with m_docking
    // starting at 1. The settings must be filled before this line reads them.
    m_height = double(m_settings[kDock]);
    m_edgeAtX = m_edgeAtY = std::numeric_limits<double>::quiet_NaN();
}

// Prefixes the text with the card time in whole milliseconds, so an event at 1300 ms reads "1300
// docked 10000".
void HeightCard::note(const std::string &text)
{
    if (m_events.size() < kMaxEvents)
        m_events.push_back(format("%.0f ", m_now) + text);
}

std::string HeightCard::events() const
{
    std::string out;
    for (size_t i = 0; i < m_events.size(); ++i) {
        if (i)
            out += '\n';
        out += m_events[i];
    }
    return out;
}

// Keeps the head between the top, 0, and the maximum travel in the current settings. With the
// default limit of 60000 a request for 75000 ends at 60000 and one for -500 at 0. A smaller limit
// sent later takes effect at the next call, not at once.
void HeightCard::setHeight(double thousandths)
{
    m_height = std::max(0.0, std::min(thousandths, double(m_settings[kMaxRange])));
}

// ---------------------------------------------------------------- clock

void HeightCard::plan(double ms, std::function<void()> fire)
{
    m_plan.push_back({std::max(0.0, ms), std::move(fire)});
}

void HeightCard::clearPlan()
{
    m_plan.clear();
}

// Stores an absolute card time instead of a chained delay, so these steps run independently of the
// plan and of each other, and clearPlan does not cancel them.
void HeightCard::later(double ms, std::function<void()> fire)
{
    m_side.push_back({m_now + std::max(0.0, ms), std::move(fire)});
}

// Runs whatever is due and rescans after each step, because a fired step may queue, clear or
// replace others. Steps with zero delay thus chain within one call. A due plan step goes before a
// due side step.
void HeightCard::fireDue()
{
    for (bool fired = true; fired;) {
        fired = false;
        // The small tolerance absorbs rounding left over from subtracting time slices; without it
        // a step could miss its moment by a tiny remainder.
        if (!m_plan.empty() && m_plan.front().left <= 1e-9) {
            // the step may start a new plan of its own
            std::function<void()> fire = std::move(m_plan.front().fire);
            // The closure is moved out and its entry removed before the call. It may itself call
            // clearPlan, which would otherwise destroy the function while it is running.
            m_plan.pop_front();
            fire();
            fired = true;
            continue;
        }
        for (size_t i = 0; i < m_side.size(); ++i) {
            if (m_side[i].due <= m_now + 1e-9) {
                std::function<void()> fire = std::move(m_side[i].fire);
                // Erasing shifts the later entries, and the call may add new ones, so the scan is
                // left and begun again from the first entry.
                m_side.erase(m_side.begin() + long(i));
                fire();
                fired = true;
                break;
            }
        }
    }
}

// Advances the clock in slices that end exactly where the next step is due, so each step sees the
// right time and head position. With the default delays, step(1500) after a home command runs 1000
// ms to the top, 300 ms to docking and then skips the remaining 200 ms.
void HeightCard::step(double ms)
{
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(ms > 0))
        return;
    double left = ms;
    // Fires steps that are already due, such as ones planned with a zero delay, before any time is
    // used up. This also means that dt below is greater than zero and the loop moves forward.
    fireDue();
    while (left > 0) {
        // With nothing pending and no jog there is nothing to divide the time for, so the rest is
        // added in one go.
        if (!busy()) {
            m_now += left;
            break;
        }
        double dt = left;
        if (!m_plan.empty())
            dt = std::min(dt, m_plan.front().left);
        for (const SideStep &s : m_side)
            dt = std::min(dt, std::max(0.0, s.due - m_now));
        if (m_jogDir >= 0) {
            // A setting of 20000 gives 20 thousandths per ms, so a 10 ms slice moves the head by
            // 200. setHeight stops it at either end, but the jog itself goes on until a command
            // ends it.
            const double v = double(m_settings[kJogMid]) / 1000.0; // thousandths per ms
            setHeight(m_height + (m_jogDir == 1 ? v : -v) * dt);
        }
        m_now += dt;
        left -= dt;
        // Only the front step counts down; those behind it wait with their full delay.
        if (!m_plan.empty())
            m_plan.front().left -= dt;
        fireDue();
    }
}

// ---------------------------------------------------------------- operations

// The head goes up to the docking height after the lift delay and reports
// docking finished; after an edge search it stays where an overtravel left it.
void HeightCard::planDocking(bool unlessOvertravel)
{
    plan(m_delays[Lift], [this, unlessOvertravel] {
        if (unlessOvertravel && m_overtravel)
            return;
        setHeight(double(m_settings[kDock]));
        m_docking = 1;
        m_runState = 0;
        note(format("docked %.0f", m_height));
    });
}

// Clears the flags of following and of an edge search together. Dropping m_edgeRunning also makes
// nozzleAt ignore the sheet's edge from then on.
void HeightCard::leaveFollow()
{
    m_inPlace = 0;
    m_keepFollow = 0;
    m_edgeRunning = 0;
}

// The head goes down and follows at the gap; the search then waits for the
// capacitance to drop at the sheet's edge. Without a sheet outline the edge
// comes after the "edge" delay wherever the head is.
void HeightCard::startEdgeSearch(long gap, const std::string &event)
{
    // The old plan goes first so that a leftover step cannot move the head or change the flags
    // during the search.
    clearPlan();
    m_jogDir = -1;
    leaveFollow();
    m_edgeRunning = 1;
    m_edgeFinish = 0;
    m_docking = 0;
    m_runState = 8;
    m_edgeAtX = m_edgeAtY = std::numeric_limits<double>::quiet_NaN();
    note(event);
    if (!m_plate.defined) {
        // Splits the edge delay into settling and waiting. The defaults give 300 ms and then 500
        // ms, 800 in total. If the edge delay is set to 200, the head settles at 200 ms and the
        // second step follows with no delay.
        const double settle = std::min(m_delays[Follow], m_delays[Edge]);
        plan(settle, [this, gap] { settleForEdge(gap); });
        plan(m_delays[Edge] - settle, [this] {
            if (m_edgeRunning)
                edgeSensed();
        });
        return;
    }
    // With an outline only the settling is timed: the end comes from nozzleAt. The position is
    // tested when the step fires, so the nozzle may still move onto the sheet during the delay.
    plan(m_delays[Follow], [this, gap] {
        if (m_noSheet || !m_plate.covers(m_nozzleX, m_nozzleY)) {
            // nothing under the nozzle: the head never settles
            note(format("edge no sheet %.3f %.3f", m_nozzleX, m_nozzleY));
            return;
        }
        settleForEdge(gap);
    });
}

void HeightCard::settleForEdge(long gap)
{
    if (m_noSheet)
        return;
    // Heights grow downwards, so the gap is subtracted from the sheet's position: 40000 - 1000
    // puts the head at 39000.
    setHeight(m_sheet - double(gap));
    m_inPlace = 1;
    m_runState = 6;
    note(format("edge in place %ld", gap));
}

// Ends the search from either the timed step or nozzleAt. The running flag is cleared so that
// further nozzle positions off the sheet do not trigger it again.
void HeightCard::edgeSensed()
{
    clearPlan();
    m_edgeRunning = 0;
    m_inPlace = 0;
    m_keepFollow = 0;
    m_edgeAtX = m_nozzleX;
    m_edgeAtY = m_nozzleY;
    // In this case no edge is reported as found and no docking is planned: the head stays where it
    // is, and the overtravel flag stays latched until an alarm reset or a card reset.
    if (m_edgeOvertravel) {
        m_overtravel = 1;
        m_runState = 0;
        note("edge overtravel");
        return;
    }
    m_edgeFinish = 1;
    m_runState = 7;
    note(m_plate.defined ? format("edge found %.3f %.3f", m_nozzleX, m_nozzleY) : std::string("edge found"));
    planDocking(true);
}

void HeightCard::nozzleAt(double x, double y)
{
    m_nozzleX = x;
    m_nozzleY = y;
    // Bit 0 of m_inPlace shows that the head has settled. Until then a nozzle off the sheet does
    // not count as crossing the edge.
    if (m_edgeRunning && (m_inPlace & 1) && m_plate.defined && !m_plate.covers(x, y))
        edgeSensed();
}

// The run state becomes 6 at once, but the head moves and the in-place bits appear only after the
// follow delay. The speed goes into the event log and has no effect on the timing.
void HeightCard::startFollow(long height, long speed)
{
    clearPlan();
    m_jogDir = -1;
    leaveFollow();
    m_runState = 6;
    m_docking = 0;
    m_followTarget = height;
    note(format("follow %ld %ld", height, speed));
    if (m_noSheet)
        return; // no sheet under the nozzle: the head never settles
    plan(m_delays[Follow], [this, height] {
        setHeight(m_sheet - double(height));
        // Bit 0 means in place; the others tell which pierce heights in the settings equal the
        // target. With the defaults a height of 3000 gives 1 | 4 = 5. Equal pierce heights set
        // several bits together. The settings are read on arrival, so a record sent during the
        // descent counts.
        int bits = 1;
        if (height == m_settings[kFirstHeight])
            bits |= 2;
        if (height == m_settings[kSecondHeight])
            bits |= 4;
        if (height == m_settings[kThirdHeight])
            bits |= 8;
        m_inPlace = bits;
        m_keepFollow = 1;
        note(format("in place %ld", height));
    });
}

// The status is 16 while it runs and ends as 1, or as 0 without a sheet. Both endings set
// m_capCal, so the confirming keys are needed after a failure too. Clearing the key history keeps
// earlier presses out of that confirmation.
void HeightCard::startCalibration()
{
    clearPlan();
    m_jogDir = -1;
    leaveFollow();
    m_runState = 3;
    m_capCal = 0;
    m_calStatus = 16;
    m_keySequence.clear();
    note("calibration");
    plan(m_delays[Calibration], [this] {
        m_runState = 0;
        m_capCal = 1;
        m_calStatus = m_noSheet ? 0 : 1;
        note(m_noSheet ? "calibration failed" : "calibration finished");
    });
}

void HeightCard::key(long code, long state)
{
    // Presses and releases are both counted and logged, though only a press, state 0, leads to an
    // action.
    ++m_keyCount;
    note(format("key %ld %ld", code, state));
    if (state != 0)
        return; // a key acts when it goes down
    auto act = [this, code] {
        if (m_capCal && code == 25) {
            // confirmations after a calibration release the controller
            m_keySequence.push_back(code);
            if (m_keySequence.size() >= 2) {
                m_capCal = 0;
                m_keySequence.clear();
                note("calibration released");
            }
            return;
        }
        m_keySequence.push_back(code);
        // Keeps the last three keys, so 5, 1, 2, 25 still ends as 1, 2, 25 and starts a
        // calibration.
        if (m_keySequence.size() > 3)
            m_keySequence.erase(m_keySequence.begin());
        if (m_keySequence == std::vector<long>{1, 2, 25}) {
            startCalibration();
            return;
        }
        bool unused = true;
        // These keys go through command, so they replace the plan and set the flags just as the
        // same command sent as text. The reply and the understood flag are of no use here.
        switch (code) {
        case 12: command(17, {m_settings[kFollowHeight], m_settings[kJumpSpeed]}, &unused); break;
        case 13: command(3, {}, &unused); break;
        case 18: command(4, {}, &unused); break;
        case 19: command(0, {}, &unused); break;
        default: break;
        }
    };
    later(m_delays[Keys], act);
    // With the default key delay of 0 the key acts before the exchange returns; a longer delay
    // leaves it for step.
    fireDue();
}

// A case that accepts its arguments returns directly. Breaking out of the switch means refusal:
// understood becomes false and the reply is empty. On success the flag is not written, so the
// caller must set it to true beforehand.
std::string HeightCard::command(int code, const std::vector<long> &args, bool *understood)
{
    // Accepts the call if the number of arguments is one of those listed. It must be tested before
    // a case reads args, because the indexes are not checked.
    auto argc = [&](std::initializer_list<size_t> counts) {
        for (size_t c : counts) {
            if (args.size() == c)
                return true;
        }
        *understood = false;
        return false;
    };
    switch (code) {
    case 0: // home: up to the top, then down to the docking position
        if (!argc({0}))
            break;
        clearPlan();
        m_jogDir = -1;
        leaveFollow();
        m_runState = 5;
        m_returnZero = 0;
        m_docking = 0;
        note("home");
        // The homed flag rises at the top, before the docking step that follows. With the defaults
        // that is 1000 ms after the command, and docking ends at 1300 ms.
        plan(m_delays[Home], [this] {
            setHeight(0);
            m_returnZero = 1;
            note("return zero finished");
        });
        planDocking();
        return "OK";
    case 1:
        if (!argc({0}))
            break;
        startCalibration();
        return "OK";
    case 3: // leave following and lift to the docking position
        if (!argc({0, 1}))
            break;
        clearPlan();
        m_jogDir = -1;
        leaveFollow();
        m_runState = 7;
        m_docking = 0;
        note(args.empty() ? std::string("lift") : format("lift %ld", args[0]));
        planDocking();
        return "OK";
    case 4: // stop
        if (!argc({0}))
            break;
        clearPlan();
        m_jogDir = -1;
        leaveFollow();
        note("stop");
        // The motion ends at once because the plan is already gone; only the return to run state 0
        // waits for the stop delay. The head keeps its current position.
        plan(m_delays[Stop], [this] { m_runState = 0; });
        return "OK";
    case 5:
        if (!argc({0}))
            break;
        return statusReply();
    case 6:
        if (!argc({0}))
            break;
        return settingsReply();
    case 7:
    case 8: {
        // The record is replaced as a whole, and the exact count keeps the fixed indexes used
        // elsewhere valid. Code 8 also counts a permanent store, as a side step, so a motion
        // command sent meanwhile does not cancel it.
        if (!argc({size_t(SettingCount)}))
            break;
        m_settings = args;
        m_menuUpdate = 1;
        note(format("settings %d", code));
        if (code == 8) {
            later(m_delays[Store], [this] {
                ++m_stored;
                note("settings stored");
            });
        }
        return "OK";
    }
    case 9: // jog: 1 down, 0 up
        if (!argc({1}) || (args[0] != 0 && args[0] != 1)) {
            *understood = false;
            break;
        }
        clearPlan();
        leaveFollow();
        m_jogDir = -1;
        m_runState = args[0] == 1 ? 8 : 7;
        note(format("jog %ld", args[0]));
        // The head moves only once this step sets the direction; until then m_jogDir stays -1
        // although the run state already shows the jog.
        plan(m_delays[Jog], [this, dir = int(args[0])] { m_jogDir = dir; });
        return "OK";
    case 10:
        if (!argc({0}))
            break;
        clearPlan();
        m_jogDir = -1;
        m_runState = 0;
        note(format("jog stop %.0f", m_height));
        return "OK";
    case 11: { // relative move
        if (!argc({2}))
            break;
        clearPlan();
        m_jogDir = -1;
        leaveFollow();
        m_moveFinish = 0;
        const long d = args[0];
        // A positive distance lowers the head and gives state 8, a negative one lifts it and gives
        // 7. Zero leaves the state alone until the step ends in 0.
        m_runState = d > 0 ? 8 : d < 0 ? 7 : m_runState;
        note(format("move %ld %ld", d, args[1]));
        plan(m_delays[Move], [this, d] {
            // The target is worked out from the height at firing time and clamped: from 10000 a
            // move of -15000 ends at 0.
            setHeight(m_height + double(d));
            m_moveFinish = 1;
            m_runState = 0;
            note(format("moved %.0f", m_height));
        });
        return "OK";
    }
    case 13:
    case 18: { // piercing jump, 18 ending in following
        if (!argc({code == 13 ? size_t(2) : size_t(4)}) || args[0] < 0) {
            *understood = false;
            break;
        }
        clearPlan();
        m_jogDir = -1;
        leaveFollow();
        m_leapSafe = 0;
        m_leapFinish = 0;
        m_runState = 7;
        const long up = args[1];
        note(code == 13 ? format("leapfrog %ld %ld", args[0], up)
                        : format("leapfrog %ld %ld follow %ld %ld", args[0], up, args[2], args[3]));
        // The jump takes two equal halves, 200 ms each by default: the lift and the safe flag come
        // after the first, the finish after the second. Code 18 then adds the follow delay, so the
        // head is in place after 700 ms.
        plan(m_delays[Leapfrog] / 2, [this, up] {
            setHeight(m_height - double(up));
            m_leapSafe = 1;
        });
        // args is captured by value because the caller's vector is gone by the time the step
        // fires.
        plan(m_delays[Leapfrog] / 2, [this, code, args] {
            m_leapFinish = 1;
            m_runState = 0;
            note("leapfrog finished");
            if (code == 18) {
                startFollow(args[2], args[3]);
                m_leapFinish = 1;
            }
        });
        return "OK";
    }
    case 14: // edge search
        if (!argc({0, 2}))
            break;
        if (args.empty())
            startEdgeSearch(m_settings[kFollowHeight], "edge");
        else
            startEdgeSearch(args[0], format("edge %ld %ld", args[0], args[1]));
        return "OK";
    case 15: // reset the latched alarms; what runs goes on
        if (!argc({0}))
            break;
        note("reset alarms");
        // Goes beside the plan so a running motion is not disturbed. The bits set through
        // "status_alarms" are separate and stay as they are.
        later(m_delays[Reset], [this] {
            m_alarms.assign(AlarmCount, 0);
            m_overtravel = 0;
        });
        fireDue();
        return "OK";
    case 17:
        if (!argc({2}))
            break;
        startFollow(args[0], args[1]);
        return "OK";
    case 19:
        // The count is tested first and || stops there, so args is not indexed when it is too
        // short.
        if (!argc({2}) || args[0] < 0 || args[0] > 26 || (args[1] != 0 && args[1] != 1)) {
            *understood = false;
            break;
        }
        key(args[0], args[1]);
        return "OK";
    case 20:
        if (!argc({1}) || args[0] < 0 || args[0] > 2) {
            *understood = false;
            break;
        }
        return screenChunk(int(args[0]));
    case 22:
        if (!argc({0}))
            break;
        return alarmReply();
    case 26:
        if (!argc({0}))
            break;
        return "VXC-SIM 1.0.0";
    default:
        break;
    }
    *understood = false;
    return std::string();
}

// The forms without a closing semicolon are matched before parseCommand, which would refuse them.
std::string HeightCard::exchange(const std::string &raw, bool *understood)
{
    *understood = true;
    std::string text = raw;
    if (startsWith(text, "^PRT_"))
        text = text.substr(5);
    if (text == "21")
        return format("%ld", m_settings[kJumpSpeed]);
    if (text.size() > 1 && text[0] == '#') {
        // the controller's own motor: "#<n>ms" state word, "#<n>JC" close loop
        size_t pos = 1;
        long n = 0;
        if (readInt(text, pos, &n) && n >= 1 && n <= 32) {
            const std::string rest = text.substr(pos);
            if (rest == "ms") {
                // A motor that is on and idle answers 32 + 8 + 16 = 56, and 40 while a plan or jog
                // runs. Side steps do not count as motion here, unlike in busy.
                int word = m_motorOff ? 0 : 32 + 8;
                if (m_plan.empty() && m_jogDir < 0)
                    word |= 16;
                return format("%d", word);
            }
            if (rest == "JC") {
                m_motorOff = false;
                note("close loop");
                return "OK";
            }
        }
    }
    if (text == "i8011")
        return format("%d.0000", m_posCounter);
    if (text == "i8021")
        return format("%d.0000", m_negCounter);
    int code = 0;
    std::vector<long> args;
    if (!parseCommand(text, &code, &args)) {
        *understood = false;
        return std::string();
    }
    return command(code, args, understood);
}

bool HeightCard::takeSilence()
{
    // Zero means answering normally. A positive count is used up by one per call, so 2 silences
    // two exchanges; a negative value stays silent until it is changed.
    if (m_silent == 0)
        return false;
    if (m_silent > 0)
        --m_silent;
    return true;
}

// ---------------------------------------------------------------- replies

std::string HeightCard::statusReply() const
{
    // Each bit fills one status value: 5 is binary 101 and raises the servo and upper limit
    // values. The array order is the order on the wire, so positions must not shift.
    const int a = m_statusAlarms;
    const long values[StatusCount] = {
        m_linkFlag,
        long(std::lround(m_height)),
        (a >> 0) & 1,                       // servo
        (a >> 1) & 1,                       // encoder
        (a >> 2) & 1,                       // upper limit
        (a >> 3) & 1,                       // lower limit
        (a >> 4) & 1,                       // system error: collision
        (a >> 5) & 1,                       // coordinate
        ((a >> 6) & 1) | m_overtravel,      // over-travel
        (a >> 7) & 1,                       // capacitance small
        m_edgeRunning,
        m_edgeFinish,
        m_inPlace,
        m_docking,
        m_menuUpdate,
        m_keepFollow,
        m_runState,
        0, // motor calibration
        m_capCal,
        0, // automatic tuning
        0, // zoom wait
        m_moveFinish,
        m_returnZero,
        m_leapSafe,
        m_leapFinish,
        m_noSheet ? 0 : 2000 + long(std::max(0.0, m_sheet - m_height) / 10), // capacitance
        0,
        m_calStatus == 1 ? 1800 : 0,
        m_calStatus,
        0, 0, 0, 0, 0, 0,
    };
    // The count can be altered by a fault: a smaller one cuts the reply short and a larger one
    // pads it with zeros, without reading past the array.
    std::string out;
    for (int i = 0; i < m_statusCount; ++i)
        out += format("%ld;", i < StatusCount ? values[i] : 0L);
    return out;
}

std::string HeightCard::settingsReply() const
{
    std::string out;
    for (int i = 0; i < m_settingCount; ++i)
        out += format("%ld;", i < SettingCount ? m_settings[size_t(i)] : 0L);
    return out;
}

std::string HeightCard::alarmReply() const
{
    std::string out;
    for (int i = 0; i < m_alarmCount; ++i)
        out += format("%d;", i < AlarmCount ? m_alarms[size_t(i)] : 0);
    return out;
}

// A picture of the controller's state: a frame, the height as a bar, one
// block per run state and a lamp while the head is in place.
void HeightCard::render(unsigned char *screen) const
{
    std::fill(screen, screen + ScreenBytes, 0);
    auto lit = [screen](int r, int c) {
        if (r < 0 || r >= 64 || c < 0 || c >= 192)
            return;
        // The screen is three blocks of 64 columns, 512 bytes each, in which a byte holds eight
        // rows of one column with the lowest bit on top. Row 10, column 70 is byte 512 + 64 + 6 =
        // 582, bit 2.
        screen[512 * (c / 64) + 64 * (r / 8) + (c % 64)] |= static_cast<unsigned char>(1u << (r % 8));
    };
    for (int c = 0; c < 192; ++c) {
        lit(0, c);
        lit(63, c);
    }
    for (int r = 0; r < 64; ++r) {
        lit(r, 0);
        lit(r, 191);
    }
    // The lower bound of 1 avoids dividing by zero when the travel setting is 0. At 10000 of 60000
    // the bar is 31 columns long, and a full bar of 187 stays inside the frame.
    const double range = std::max(1.0, double(m_settings[kMaxRange]));
    const int bar = int(std::lround(187.0 * std::min(1.0, m_height / range)));
    for (int r = 8; r < 16; ++r) {
        for (int c = 2; c < 2 + bar; ++c)
            lit(r, c);
    }
    // Each block is 4 columns wide with a gap of 2, so state 6 draws six. The limit of 20 blocks
    // ends at column 119.
    for (int s = 0; s < m_runState && s < 20; ++s) {
        for (int r = 24; r < 28; ++r) {
            for (int c = 2 + 6 * s; c < 6 + 6 * s; ++c)
                lit(r, c);
        }
    }
    if (m_inPlace & 1) {
        for (int r = 40; r < 48; ++r) {
            for (int c = 2; c < 10; ++c)
                lit(r, c);
        }
    }
}

// Sends one of the three blocks, so n must be 0 to 2, as command checks. The reply is longer than
// 512 bytes when some are escaped.
std::string HeightCard::screenChunk(int n) const
{
    unsigned char screen[ScreenBytes];
    render(screen);
    std::string out;
    for (int i = 512 * n; i < 512 * n + 512; ++i) {
        // Pixels are inverted on the wire: a dark byte goes out as 0xFF. A fully lit byte becomes
        // 0x00 and is sent as 0x55 0x01, and 0xAA becomes 0x55 and is sent as 0x55 0x56.
        const unsigned char wire = static_cast<unsigned char>(~screen[i]);
        // no zero byte on the wire: 0x55 escapes a value sent as value + 1
        if (wire == 0x00 || wire == 0x55) {
            out += char(0x55);
            out += char(wire + 1);
        } else {
            out += char(wire);
        }
    }
    return out;
}

std::string HeightCard::screenBits() const
{
    unsigned char screen[ScreenBytes];
    render(screen);
    std::string bits;
    bits.reserve(192 * 64);
    // Reads pixels back with the same byte and bit layout that render writes, so the two must
    // change together.
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 192; ++c)
            bits += ((screen[512 * (c / 64) + 64 * (r / 8) + (c % 64)] >> (r % 8)) & 1) ? '1' : '0';
    }
    return bits;
}

// ---------------------------------------------------------------- test controls

bool HeightCard::setDelay(const std::string &name, double ms)
{
    if (!std::isfinite(ms) || ms < 0 || ms > 3600000)
        return false;
    for (int i = 0; i < DelayCount; ++i) {
        if (name == kDelayNames[i]) {
            m_delays[i] = ms;
            return true;
        }
    }
    return false;
}

bool HeightCard::setFault(const std::string &name, int value)
{
    if (name == "status_count" || name == "setting_count" || name == "alarm_count") {
        if (value < 0 || value > 100)
            return false;
        int &count = name == "status_count" ? m_statusCount : name == "setting_count" ? m_settingCount : m_alarmCount;
        // Zero restores the normal length instead of asking for an empty reply.
        count = value == 0 ? (name == "status_count" ? StatusCount : name == "setting_count" ? SettingCount : AlarmCount)
                           : value;
    } else if (name == "link_flag") {
        m_linkFlag = value;
    } else if (name == "alarms") {
        // latched until "15;"
        for (int i = 0; i < AlarmCount; ++i) {
            // Bits are only added: 5 latches alarms 0 and 2, and a later 0 clears neither.
            if ((value >> i) & 1)
                m_alarms[size_t(i)] = 1;
        }
    } else if (name == "status_alarms") {
        if (value < 0 || value > 255)
            return false;
        m_statusAlarms = value;
    } else if (name == "limit_positive") {
        if (value < 0)
            return false;
        // The value is added to the counter, so repeated calls accumulate.
        m_posCounter += value;
    } else if (name == "limit_negative") {
        if (value < 0)
            return false;
        m_negCounter += value;
    } else if (name == "silent") {
        m_silent = value;
    } else if (name == "no_sheet") {
        m_noSheet = value != 0;
    } else if (name == "motor_off") {
        m_motorOff = value != 0;
    } else if (name == "edge_overtravel") {
        m_edgeOvertravel = value != 0;
    } else {
        return false;
    }
    return true;
}

bool HeightCard::setValue(const std::string &name, double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e6)
        return false;
    if (name == "height") {
        // Values arrive in millimetres and are kept in thousandths, so 12.5 becomes 12500. Setting
        // the height leaves the plan running, and a pending step may still move the head.
        setHeight(v * 1000.0);
    } else if (name == "sheet") {
        m_sheet = std::max(0.0, v * 1000.0);
    } else if (name == "homed") {
        m_returnZero = v != 0;
    } else if (name == "plate") {
        // The bare name can only remove the outline, with 0; the outline's own values are set
        // through the "plate." names.
        if (v != 0)
            return false;
        m_plate = EdgePlate();
    } else if (startsWith(name, "plate.")) {
        return m_plate.set(name.substr(6), v);
    } else {
        return false;
    }
    return true;
}

double HeightCard::value(const std::string &name) const
{
    if (name == "present")
        return m_present;
    if (name == "attached")
        return m_attached;
    if (name == "height")
        return m_height / 1000.0;
    if (name == "sheet")
        return m_sheet / 1000.0;
    if (name == "run_state")
        return m_runState;
    if (name == "in_place")
        return m_inPlace;
    if (name == "following")
        return m_runState == 6;
    if (name == "follow_target")
        return double(m_followTarget) / 1000.0;
    if (name == "homed")
        return m_returnZero;
    if (name == "docked")
        return m_docking;
    if (name == "calibrated")
        return m_capCal;
    if (name == "stored")
        return double(m_stored);
    if (name == "keys")
        return double(m_keyCount);
    if (name == "jogging")
        return m_jogDir >= 0;
    if (name == "positive_counter")
        return m_posCounter;
    if (name == "negative_counter")
        return m_negCounter;
    if (name == "alarms") {
        // Packs the latched list back into the bit form that the "alarms" fault takes, alarm 0 in
        // the lowest bit.
        int bits = 0;
        for (int i = 0; i < AlarmCount; ++i)
            bits |= m_alarms[size_t(i)] ? 1 << i : 0;
        return bits;
    }
    if (name == "busy")
        return busy();
    if (name == "plate")
        return m_plate.defined;
    if (name == "edge_running")
        return m_edgeRunning;
    if (name == "edge_x")
        return m_edgeAtX;
    if (name == "edge_y")
        return m_edgeAtY;
    return std::numeric_limits<double>::quiet_NaN();
}

// Accepts a smaller set of names than the test controls do. An unlisted name, such as a fault,
// returns false and changes nothing.
bool HeightCard::applyEntry(const std::string &key, double value)
{
    if (key == "attached") {
        m_attached = value != 0;
        return true;
    }
    if (startsWith(key, "delay."))
        return setDelay(key.substr(6), value);
    if (key == "height" || key == "homed" || key == "sheet" || startsWith(key, "plate."))
        return setValue(key, value);
    return false;
}

} // namespace motcard

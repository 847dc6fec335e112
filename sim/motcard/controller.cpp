/*
 * Simulates a motion card that is driven by command texts. A text passes through exchange, where
 * injected link faults are applied and the model is brought up to the present, then through
 * execute to executeBody, which picks a handler by the first characters. Nothing runs in the
 * background: entry points that need current state call catchUp, which turns elapsed wall time
 * into card time and steps motors, buffers and height controller. m_machine is the state the
 * buffers share; m_motors points into it and it points back at the buffers' traces. reset rebuilds
 * all of this in a fixed order and then applies a text of key=value entries.
 */
#include "controller.h"

#include "textparse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace motcard {

namespace {

// The version query's answer: KEY:value pairs separated by blanks, the form the
// program's About record reads (ROM, SN, HW, MCC and FPGA versions).
const char *const kVersion = "ROM:1.2.0 SN:SIM0001 HW:SIM-12 MCC:1.2 FPGA:1.0";

// The names that calls() knows. A listed entry that was never counted gives 0 and an unlisted one
// gives -1, so a misspelt name can be told from an unused entry.
const char *const kEntryPoints[] = {
    "mcc_config", "mcc_open", "mcc_close", "mcc_get_response", "mcc_send_line",
    "mcc_data_download", "mcc_data_upload", "mcc_get_version", "mcc_buffer_open",
    "mcc_buffer_close", "mcc_buffer_getcmdcnt", "mcc_gpin_read", "mcc_gpout_read",
    "mcc_gpout_write", "mcc_l32exin_read", "mcc_l32exout_read", "mcc_l32exout_write",
    "mcc_h24exin_read", "mcc_h24exout_read", "mcc_h24exout_write", "mcc_file_download",
    "mcc_file_upload", "mcc_do_cpwm", "mcc_gm_load_corfile",
};

// The machine the card simulates when nobody describes another: the one a
// plain run of the program homes and cuts on with its default settings. X on
// motor 1 and the gantry Y on motors 2 and 3 have their origin switches (40 mm
// cams) and limit switches on the positive side, where the default homing
// searches, a few millimetres from where the axes stand at power-on; the
// travel runs from there towards negative over the default cut range (X 1500,
// Y 3000 mm), which the homing re-anchors on the negative side of the zero.
// Z (motor 4) has its limits and its origin likewise. Every drive is on.
const char *const kDefaultMachine =
    "motor1.origin=21;motor1.originwindow=20;motor1.poslimit=45;motor1.neglimit=-1540;motor1.enabled=1;"
    "motor2.origin=22;motor2.originwindow=20;motor2.poslimit=46;motor2.neglimit=-3040;motor2.enabled=1;"
    "motor3.origin=22;motor3.originwindow=20;motor3.poslimit=46;motor3.neglimit=-3040;motor3.enabled=1;"
    "motor4.origin=16;motor4.originwindow=15;motor4.poslimit=35;motor4.neglimit=-120;motor4.enabled=1";

constexpr double kDefaultWatchdogMs = 2000; // the card halts when its host is quiet this long
constexpr double kMaxStepMs = 1.0;         // the model's time step while anything moves
constexpr double kLongestSpanMs = 3600000; // a catch-up beyond this only moves the clock

// An unset variable and one set to nothing both come back as empty text, so callers only test
// empty().
std::string environmentText(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Replaces path by text through a temporary file beside it, so that a reader
// never sees half a record.
void writeTextFile(const std::string &path, const std::string &text)
{
    // The temporary file lies in the same directory as the target, so the rename stays within one
    // file system.
    const std::string part = path + ".part";
    {
        // The enclosing block ends the stream's life before the rename, so the file is closed and
        // complete when it takes its final name.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "motcard: cannot write %s\n", part.c_str());
            return;
        }
        out << text;
        // join leaves the last line without a newline, so it is added here; an empty record stays
        // a file of zero bytes.
        if (!text.empty())
            out << '\n';
        // Buffered text is forced out now so that a write error such as a full disk shows in
        // good(); an error in the stream's destructor would go unnoticed.
        out.flush();
        if (!out.good()) {
            std::fprintf(stderr, "motcard: cannot write %s\n", part.c_str());
            out.close();
            std::remove(part.c_str());
            return;
        }
    }
    // On POSIX systems the rename replaces an existing file in one step. When it fails, the
    // earlier record stays and the temporary file is dropped.
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "motcard: cannot replace %s\n", path.c_str());
        std::remove(part.c_str());
    }
}

} // namespace

Controller::Controller()
{
    // Must be set before reset, which copies it into m_watchdogMs.
    m_watchdogDefaultMs = kDefaultWatchdogMs;
    // A null description selects the built-in machine; an empty text would give a bare card.
    reset(nullptr);
}

// Writes the records at destruction too, so a run that never closes card 1 still leaves its files.
Controller::~Controller()
{
    writeRecordFiles();
}

Controller &controller()
{
    // Built on the first call; the language makes concurrent first callers wait until the
    // initialisation is done. The comma expression below gives the void call a value, so that it
    // can serve as an initialiser.
    static Controller c;
    // Every caller passes this guard, so none sees the model before the
    // environment has been applied.
    static const bool configured = (c.applyEnvironment(), true);
    (void)configured;
    return c;
}

// A value that is refused is reported on stderr and the remaining variables are still read. A
// later reset drops the machine entries and the scripted answers taken from here, while the record
// file names and the watchdog default survive, because reset does not touch them.
void Controller::applyEnvironment()
{
    // Changes to the built-in machine for a user's own run (the entries of
    // the test control's reset); a description that begins with "bare=1"
    // starts from a bare card instead.
    const std::string machine = environmentText("MOTCARD_SIM_MACHINE");
    // Has to come before the other settings: a leading "bare=1" runs reset, which would wipe
    // height controller entries and scripted answers applied earlier.
    if (!machine.empty() && applyEntries(machine, true) != 0)
        std::fprintf(stderr, "motcard: the machine description has entries that are not understood\n");
    m_commandLogFile = environmentText("MOTCARD_SIM_COMMAND_LOG");
    // A user's own run with the height controller: "card2" stand-alone,
    // "card1" behind the motion card (motor 5 unless "card1:<motor>").
    const std::string height = environmentText("MOTCARD_SIM_HEIGHT");
    if (height == "card2") {
        applyMachineEntry("card2=1");
    } else if (startsWith(height, "card1")) {
        applyMachineEntry("hc.attached=1");
        // "card1:7" has 7 characters, so the text from index 6 on, "7", becomes the motor. Plain
        // "card1" leaves the motor number as it is.
        if (height.size() > 6 && height[5] == ':')
            applyMachineEntry("hc.motor=" + height.substr(6));
    } else if (!height.empty()) {
        std::fprintf(stderr, "motcard: MOTCARD_SIM_HEIGHT is card1, card1:<motor> or card2, not %s\n",
                     height.c_str());
    }
    // The sheet the edge search senses: "x,y,width,height[,angle]".
    const std::string plate = environmentText("MOTCARD_SIM_PLATE");
    if (!plate.empty() && !m_height.plate().parse(plate))
        std::fprintf(stderr, "motcard: MOTCARD_SIM_PLATE is x,y,width,height[,angle] in mm and degrees, not %s\n",
                     plate.c_str());
    m_unknownLogFile = environmentText("MOTCARD_SIM_UNKNOWN_LOG");
    m_laserTraceFile = environmentText("MOTCARD_SIM_LASER_TRACE");
    m_laserTracesPrefix = environmentText("MOTCARD_SIM_LASER_TRACES");
    // The link watchdog's time in ms; 0 switches it off.
    const std::string watchdog = environmentText("MOTCARD_SIM_WATCHDOG_MS");
    if (!watchdog.empty()) {
        double ms = 0;
        if (parseNumber(watchdog, &ms) && ms >= 0 && ms <= 3600000) {
            // Both values are set: the first is what a later reset returns to, the second takes
            // effect now.
            m_watchdogDefaultMs = ms;
            m_watchdogMs = ms;
        } else {
            std::fprintf(stderr, "motcard: MOTCARD_SIM_WATCHDOG_MS is a time in ms (0: off), not %s\n",
                         watchdog.c_str());
        }
    }
    const std::string script = environmentText("MOTCARD_SIM_SCRIPT");
    if (script.empty())
        return;
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "motcard: cannot read the answer script %s\n", script.c_str());
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Scripts with CRLF line ends would otherwise give answers that end in a carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Each line is a command, a tab and its answer. Only the first tab separates, so an answer
        // may hold further tabs or be empty; lines without a tab or without a command are skipped,
        // and a repeated command keeps its last answer.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        m_scripts[line.substr(0, tab)] = line.substr(tab + 1);
    }
}

// An empty file name means that the record is not wanted. Each call rewrites the files whole from
// what is in memory, so entries removed by clearLog or reset since the last call are gone from the
// files as well.
void Controller::writeRecordFiles() const
{
    if (!m_commandLogFile.empty())
        writeTextFile(m_commandLogFile, join(m_log));
    if (!m_unknownLogFile.empty())
        writeTextFile(m_unknownLogFile, join(m_unknown));
    if (!m_laserTraceFile.empty())
        writeTextFile(m_laserTraceFile, m_buffers[1].traceText("laser1", m_machine));
    if (!m_laserTracesPrefix.empty()) {
        // One file per buffer and head: the prefix "out_" gives out_b1h1.txt, out_b1h2.txt,
        // out_b2h1.txt and out_b2h2.txt.
        for (int b = 1; b <= 2; ++b)
            for (int h = 1; h <= 2; ++h)
                writeTextFile(m_laserTracesPrefix + "b" + std::to_string(b) + "h" + std::to_string(h) + ".txt",
                              m_buffers[b].traceText(h == 1 ? "laser1" : "laser2", m_machine));
    }
}

// Puts the whole model back to power-on, with both cards closed and only card 1 reachable, then
// applies the description. Returns 0, or -1 when an entry was not understood; the entries that
// were understood stay in force.
int Controller::reset(const char *machine)
{
    for (Card &c : m_cards)
        c = Card();
    m_cards[1].reachable = true;
    m_height.reset();
    m_heightMotor = 5;
    // Replacing the machine also nulls its trace pointers and clears its variables, so the
    // assignments to them below must follow this line.
    m_machine = Machine();
    // The simulated machine is set up for PC interpolation, which the
    // program uses by default: its servo variable i10 is 1000 (a machine
    // description can set it lower to show the card refusing).
    m_machine.vars[10] = 1000;
    m_motors = m_machine.motors;
    // Slot 0 is only a filler that lets the index equal the card's buffer number 1 or 2.
    for (int b = 0; b < 3; ++b)
        m_buffers[b] = ProgramBuffer(b);
    // The buffers are assigned in place, so these addresses stay valid until the next reset of the
    // machine nulls them.
    m_machine.traces[1] = &m_buffers[1].trace;
    m_machine.traces[2] = &m_buffers[2].trace;
    // Only the default is set here; applyEntries copies it to the buffers once the description has
    // had its chance to change it.
    m_capacity = 40000;
    m_varTexts.clear();
    m_mVars.clear();
    m_words.clear();
    m_scripts.clear();
    m_calls.clear();
    m_log.clear();
    m_unknown.clear();
    m_analogTrace.clear();
    m_pulseTrace.clear();
    m_light = Light();
    m_samples.clear();
    m_gathering = false;
    m_uploadData.clear();
    m_faults = LinkFaults();
    m_armed.clear();
    m_scale = 1.0;
    m_simMs = 0.0;
    // Anchoring at the present keeps the wall time before the reset out of the first catchUp.
    m_wallAnchor = wallMs();
    m_watchdogMs = m_watchdogDefaultMs;
    m_quietMs = 0.0;
    m_watchdogFired = false;

    // No description: the built-in machine. A test's own description
    // describes its whole machine, from a bare card.
    return applyEntries(machine ? std::string(machine) : std::string(kDefaultMachine), false);
}

// Takes entries separated by semicolons or newlines and ignores empty ones. A bad entry makes the
// result -1 but does not stop the ones after it. mayStartBare is true only for the environment's
// description; reset passes false, so it cannot call itself through here without end.
int Controller::applyEntries(const std::string &text, bool mayStartBare)
{
    int result = 0;
    bool first = true;
    size_t start = 0;
    // With the last entry end equals size(), start becomes size() + 1 and the loop ends. An empty
    // text makes one pass, which finds an empty entry.
    while (start <= text.size()) {
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = trim(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty())
            continue;
        // Accepted as the first entry even where it has no effect: "bare=0" keeps the machine as
        // it is, and in a description given to reset the card is bare already. With mayStartBare,
        // reset("") comes back here with an empty text and returns at once.
        if (entry == "bare=1" || entry == "bare=0") {
            // only as the first entry: it decides what the others change
            if (!first)
                result = -1;
            else if (entry == "bare=1" && mayStartBare)
                reset("");
            first = false;
            continue;
        }
        first = false;
        if (!applyMachineEntry(entry))
            result = -1;
    }
    // Done after the loop so that the place of buffer.capacity among the entries does not matter.
    // It also replaces a capacity set through setFault.
    for (int b = 1; b <= 2; ++b)
        m_buffers[b].capacity = m_capacity;
    return result;
}

// Applies one "key=value" entry; the value has to be a number, with a magnitude of at most 1e9.
// False means that the key is unknown or its value is not allowed.
bool Controller::applyMachineEntry(const std::string &entry)
{
    size_t eq = entry.find('=');
    if (eq == std::string::npos)
        return false;
    std::string key = trim(entry.substr(0, eq));
    double value = 0;
    if (!parseNumber(entry.substr(eq + 1), &value) || std::fabs(value) > 1e9)
        return false;
    // "i10=500" sets variable 10 to 500. The number must reach the end of the key, so "i10x" is
    // refused.
    if (key.size() > 1 && (key[0] == 'i' || key[0] == 'I')) {
        size_t pos = 1;
        long n = 0;
        if (!readInt(key, pos, &n) || pos != key.size() || n < 0)
            return false;
        m_machine.vars[n] = value;
        return true;
    }
    if (key == "card2") {
        // The height controller is either stand-alone on card 2 or behind card 1. This entry ends
        // the attached form, and hc.attached=1 makes card 2 unreachable in turn.
        m_cards[2].reachable = value != 0;
        m_height.setPresent(value != 0);
        m_height.setAttached(false);
        return true;
    }
    if (key == "hc.attached") {
        // behind card 1: its texts arrive there with the "^PRT_" prefix
        m_height.setPresent(value != 0);
        m_height.setAttached(value != 0);
        if (value != 0)
            m_cards[2].reachable = false;
        return true;
    }
    if (key == "hc.motor") {
        if (value < 1 || value > kMotors)
            return false;
        m_heightMotor = int(value);
        return true;
    }
    // Comes after hc.attached and hc.motor, which are kept by this class; tested earlier, the
    // prefix would hand those two to the height controller.
    if (startsWith(key, "hc."))
        return m_height.applyEntry(key.substr(3), value);
    if (key == "buffer.capacity") {
        if (value < 0 || value > 10000000)
            return false;
        m_capacity = size_t(value);
        return true;
    }
    if (startsWith(key, "motor")) {
        // 5 is the length of "motor". In "motor3.origin" the number 3 is read from there, the dot
        // must follow, and the field is "origin".
        size_t pos = 5;
        long n = 0;
        if (!readInt(key, pos, &n) || n < 1 || n > kMotors || pos >= key.size() || key[pos] != '.')
            return false;
        std::string field = key.substr(pos + 1);
        Motor &m = m_motors[n];
        // The fields below are given in mm and converted with the counts per mm in force at that
        // moment, so "counts" has to precede them. At 1000 counts per mm poslimit=45 is stored as
        // 45000, and a later counts entry leaves it at 45000. A value that fails its condition,
        // such as counts=0, falls through to the final else and is refused.
        if (field == "counts" && value != 0) {
            m.countsPerMm = value;
        } else if (field == "poslimit") {
            m.hasPosLimit = true;
            m.posLimit = value * m.countsPerMm;
        } else if (field == "neglimit") {
            m.hasNegLimit = true;
            m.negLimit = value * m.countsPerMm;
        } else if (field == "origin") {
            m.hasOrigin = true;
            m.origin = value * m.countsPerMm;
        } else if (field == "originwindow" && value >= 0) {
            // Counts per mm may be negative for an axis that counts backwards. Positions keep that
            // sign, while widths, pitches and speeds use the magnitude so that they stay positive.
            m.originWindow = value * std::fabs(m.countsPerMm);
        } else if (field == "index" && value > 0) {
            m.indexPitch = value * std::fabs(m.countsPerMm);
        } else if (field == "indexoffset") {
            m.indexOffset = value * m.countsPerMm;
        } else if (field == "speedlimit" && value > 0 && std::isfinite(value)) {
            // At 1000 counts per mm, 500 mm/s is 500000 counts per second, stored as 500 counts
            // per ms.
            m.speedLimit = value * std::fabs(m.countsPerMm) / 1000.0; // mm/s to counts per ms
        } else if (field == "bushome") {
            m.busHome = value != 0;
        } else if (field == "position") {
            m.pos = value * m.countsPerMm;
        } else if (field == "enabled") {
            if (value != 0)
                m.enable();
        } else {
            return false;
        }
        return true;
    }
    return false;
}

// Puts newlines between the lines only; an empty list gives an empty text.
std::string Controller::join(const std::vector<std::string> &lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// ---------------------------------------------------------------- clock

double Controller::wallMs() const
{
    using namespace std::chrono;
    // The steady clock is not moved by changes of the system time. Its origin is arbitrary, so
    // only differences between two readings mean anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Controller::setClock(double scale)
{
    // The time up to now must be counted at the old scale before the new one replaces it. A scale
    // that is zero, negative or not finite stops the clock, after which card time moves only
    // through advance.
    catchUp();
    m_scale = std::isfinite(scale) && scale > 0 ? std::min(scale, 1e6) : 0.0;
}

void Controller::advance(double ms)
{
    // Wall time so far is counted first, then the requested span is added. It goes through step
    // and not stepWatched, so time moved by hand does not count as silence of the host.
    catchUp();
    if (std::isfinite(ms) && ms > 0)
        step(ms);
}

double Controller::timeMs()
{
    catchUp();
    return m_simMs;
}

// Brings the card up to the present. Silence grows by the smaller of wall and card time: at scale
// 10, 100 ms of wall time are 1000 ms on the card but only 100 ms of silence, so a fast clock does
// not trip the watchdog early; at scale 0.5 both are 50 ms.
void Controller::catchUp()
{
    const double wall = wallMs();
    const double wallDt = wall - m_wallAnchor;
    const double dt = wallDt * m_scale;
    // The anchor moves even at scale 0, so time spent with the clock stopped is not made up later.
    m_wallAnchor = wall;
    if (dt > 0)
        stepWatched(dt, std::min(dt, wallDt));
}

// Advances the card by cardMs, of which quietMs count as silence, and stops the run at the point
// inside the span where the silence reaches the limit. Without this split one late catch-up would
// carry the buffers past the place where the watchdog stops them.
void Controller::stepWatched(double cardMs, double quietMs)
{
    const bool armed = m_watchdogMs > 0 && m_cards[1].open && !m_watchdogFired;
    // A limit of 0, a closed card 1 or a watchdog that has already fired leaves plain stepping;
    // the silence is still added up.
    if (!armed || quietMs <= 0 || m_quietMs + quietMs < m_watchdogMs) {
        step(cardMs);
        m_quietMs += std::max(0.0, quietMs);
        return;
    }
    // the card time at which the silence reaches the limit
    const double fireAt = std::min(cardMs, std::max(0.0, (m_watchdogMs - m_quietMs) / quietMs * cardMs));
    // With a limit of 2000 ms, 1900 ms already quiet and a span of 1000 card ms that holds 200
    // quiet ms, the point is (2000 - 1900) / 200 * 1000 = 500. The card runs 500 ms, the host
    // counts as lost, and the remaining 500 ms pass with the buffers stopped.
    step(fireAt);
    hostLost();
    step(cardMs - fireAt);
    m_quietMs += quietMs;
}

// Restarts the silence and arms the watchdog again; what hostLost stopped is not resumed. Callers
// run catchUp first, so that the silence before their exchange is still held against the limit.
void Controller::linkAlive()
{
    m_quietMs = 0.0;
    m_watchdogFired = false;
}

// What the card does on its own when no exchange has reached it for the
// watchdog's time: its buffers halt with the run marked abnormal, the laser
// heads and the analog outputs go off.
void Controller::hostLost()
{
    // Keeps the watchdog from firing again until linkAlive clears the flag.
    m_watchdogFired = true;
    m_machine.nowMs = m_simMs;
    for (int b = 1; b <= 2; ++b)
        m_buffers[b].hostLost(m_machine);
    // Switches off both heads whoever owns them, in addition to what the buffers did for their
    // own.
    for (int h = 0; h < 2; ++h) {
        m_machine.laser[h] = false;
        m_machine.laserOwner[h] = 0;
    }
    for (int i = 1; i <= kMotors; ++i) {
        // Only an output that was not zero changes, so only such a change goes into the trace, for
        // example as "3 0.000000" for motor 3.
        if (m_motors[i].analog != 0) {
            m_motors[i].analog = 0;
            m_analogTrace.push_back({m_simMs, format("%d %.6f", i, 0.0)});
        }
    }
}

// Tells step whether it needs fine time steps. Gathering counts because samples are taken per
// step, and armed faults count because they are only checked in the stepped branch.
bool Controller::active() const
{
    if (m_gathering || m_buffers[1].busy() || m_buffers[2].busy() || !m_armed.empty())
        return true;
    for (int i = 1; i <= kMotors; ++i) {
        if (m_motors[i].moving())
            return true;
    }
    return false;
}

void Controller::step(double dtMs)
{
    // At most one hour is modelled per call. The rest is added to the clock at the end: of a two
    // hour span the first hour is stepped and the second only moves m_simMs.
    double left = std::min(dtMs, kLongestSpanMs);
    while (left > 0) {
        tellNozzle();
        // With nothing active the whole remainder passes in one piece and only the height
        // controller is stepped. The test is repeated on each round, so a long span is cut short
        // as soon as the last movement ends.
        if (!active()) {
            m_height.step(left);
            m_simMs += left;
            break;
        }
        // A span of 2.5 ms becomes steps of 1, 1 and 0.5 ms.
        const double h = std::min(kMaxStepMs, left);
        // Order within a step: motors first, then each buffer, whose syncMotors hands its
        // positions to the motors. Armed faults, the nozzle place and the samples come last so
        // that they see this step's result.
        for (int i = 1; i <= kMotors; ++i)
            m_motors[i].step(h / 1000.0);
        for (int b = 1; b <= 2; ++b) {
            // Both buffers see the card time at the start of the step, since m_simMs only moves on
            // at its end.
            m_machine.nowMs = m_simMs;
            m_buffers[b].advance(h, m_machine);
            m_buffers[b].syncMotors(m_machine, h);
        }
        if (!m_armed.empty())
            fireArmedFaults();
        tellNozzle();
        m_height.step(h);
        // Bounds the memory: once the text reaches 8 MiB no more samples are added, though
        // gathering itself stays on.
        if (m_gathering && m_samples.size() < 8 * 1024 * 1024) {
            const ProgramBuffer &cs = m_buffers[1];
            const Motor &x = m_motors[cs.motor[0] ? cs.motor[0] : 1];
            const Motor &y = m_motors[cs.motor[1] ? cs.motor[1] : 2];
            m_samples += format("XC%ld,XA%ld,YC%ld,YA%ld\n", reportedCounts(x.pos), reportedCounts(x.actual()),
                                reportedCounts(y.pos), reportedCounts(y.actual()));
        }
        left -= h;
        m_simMs += h;
    }
    if (dtMs > kLongestSpanMs)
        m_simMs += dtMs - kLongestSpanMs;
    // Leaves the shared time at the end of the span, for whatever uses the machine before the next
    // step.
    m_machine.nowMs = m_simMs;
}

// The head's place over the table: the X and Y motors of coordinate system 1.
void Controller::tellNozzle()
{
    const ProgramBuffer &cs = m_buffers[1];
    // An axis without a motor in the coordinate system falls back to motor 1 for X and motor 2 for
    // Y.
    const Motor &x = m_motors[cs.motor[0] ? cs.motor[0] : 1];
    const Motor &y = m_motors[cs.motor[1] ? cs.motor[1] : 2];
    // A motor with 0 counts per mm would divide by zero; the height controller then gets no new
    // place.
    if (x.countsPerMm != 0 && y.countsPerMm != 0)
        m_height.nozzleAt(x.actual() / x.countsPerMm, y.actual() / y.countsPerMm);
}

// Applies each armed fault once, when its buffer is open and has executed at least the given
// number of lines. Since step calls this, a fault lands on a step boundary, up to 1 ms after its
// line.
void Controller::fireArmedFaults()
{
    for (size_t i = 0; i < m_armed.size();) {
        const ArmedFault &f = m_armed[i];
        const ProgramBuffer &b = m_buffers[f.buffer];
        if (b.isOpen() && b.executedCount() >= f.line) {
            applyMotorFault(m_motors[f.motor], f.motor, m_machine.vars, f.name, f.value);
            // f refers into the vector and is invalid after this line, so the fault is applied
            // before. The index stays put because the next entry moves into this place.
            m_armed.erase(m_armed.begin() + long(i));
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------- link

void Controller::config(int card, int timeoutMs, const char *address)
{
    if (card < 1 || card > 2)
        return;
    m_cards[card].timeoutMs = timeoutMs;
    m_cards[card].address = address ? address : "";
}

int Controller::open(int card)
{
    if (card < 1 || card > 2 || !m_cards[card].reachable)
        return -1;
    if (card == 1) {
        // Must run before the card is marked open: the watchdog is armed only on an open card, so
        // the time spent closed cannot fire it, and linkAlive then clears the silence that had
        // built up.
        catchUp();
        linkAlive();
    }
    m_cards[card].open = true;
    return 0;
}

void Controller::close(int card)
{
    if (card < 1 || card > 2)
        return;
    // Open buffers are aborted at the present card time. The record files are written further down
    // even when the card was not open.
    if (card == 1 && m_cards[1].open) {
        catchUp();
        for (int b = 1; b <= 2; ++b) {
            if (m_buffers[b].isOpen())
                m_buffers[b].close(m_machine);
        }
    }
    m_cards[card].open = false;
    if (card == 1)
        writeRecordFiles();
}

void Controller::setReachable(int card, bool reachable)
{
    // The open flag is left alone. exchange tests both, so a card that was open answers again once
    // it is reachable.
    if (card >= 1 && card <= 2)
        m_cards[card].reachable = reachable;
}

// Returns 0 when the card answered, even with "ERR"; -1 without a link, -2 for an injected failure
// and -3 when the height controller stays silent. The first two are decided before linkAlive and
// the log, so such an exchange is neither recorded nor counted as a sign of life.
int Controller::exchange(int card, const std::string &command, std::string *answer)
{
    answer->clear();
    if (card < 1 || card > 2 || !m_cards[card].open || !m_cards[card].reachable)
        return -1;
    if (m_faults.takeFailure(command))
        return -2;
    // disconnect_after=2 lets two exchanges through while the counter falls to 0; the third finds
    // 0, makes the card unreachable and sets -1, which disarms the fault.
    if (m_faults.disconnectAfter == 0) {
        m_cards[card].reachable = false;
        m_faults.disconnectAfter = -1;
        return -1;
    }
    if (m_faults.disconnectAfter > 0)
        --m_faults.disconnectAfter;
    catchUp();
    // Only traffic to the motion card holds off its watchdog; exchanges with card 2 do not.
    if (card == 1)
        linkAlive();
    if (card == 2) {
        // Tested before the log entry and the exchange, so a silenced command leaves no trace and
        // has no effect.
        if (m_height.takeSilence())
            return -3;
        m_log.push_back("2:" + command);
        bool understood = true;
        *answer = m_height.exchange(command, &understood);
        if (!understood) {
            m_unknown.push_back("2:" + command);
            *answer = "ERR";
        }
        return 0;
    }
    if (m_height.present() && m_height.attached() && startsWith(command, "^PRT_")) {
        // passed on to the height controller behind the card
        if (m_height.takeSilence())
            return -3;
        m_log.push_back(command);
        bool understood = true;
        *answer = m_height.exchange(command, &understood);
        if (!understood) {
            m_unknown.push_back(command);
            *answer = "ERR";
        }
        return 0;
    }
    m_log.push_back(command);
    bool understood = true;
    // The command runs even when a scripted answer exists: its effects on the model are real and
    // only the answer is replaced. A scripted command is also kept out of the unknown list.
    std::string result = execute(command, &understood);
    auto it = m_scripts.find(command);
    if (it != m_scripts.end()) {
        *answer = it->second;
    } else {
        if (!understood)
            m_unknown.push_back(command);
        *answer = result;
    }
    // Here silence comes after execution: the command has taken effect and the caller gets 0 with
    // an empty answer, unlike the -3 of the height controller.
    if (m_faults.takeSilence())
        answer->clear();
    return 0;
}

// Executes a command directly, past the link state, injected link failures, scripted answers, the
// log and the watchdog. Commands that change the card still change it.
std::string Controller::query(const std::string &command)
{
    catchUp();
    bool understood = true;
    return execute(command, &understood);
}

int Controller::dataUpload(int card, int block, const std::string **data)
{
    if (card != 1 || !m_cards[1].open || !m_cards[1].reachable || block != 4)
        return -1;
    catchUp();
    linkAlive();
    // The caller receives a pointer, so it is given a copy that further gathering does not alter.
    // The contents hold until the next upload or reset.
    m_uploadData = m_samples;
    *data = &m_uploadData;
    return 0;
}

int Controller::fileDownload(int card, const char *path)
{
    // The motion card, or the stand-alone height controller on card 2.
    if ((card != 1 && card != 2) || !m_cards[card].open || !path || m_faults.badFile)
        return -1;
    if (card == 1) {
        catchUp();
        linkAlive();
    }
    // The file's contents are not kept; the call only tells whether the file could be read.
    std::ifstream in(localPath(path), std::ios::binary);
    if (!in.good())
        return -1;
    // Opening a directory succeeds on some systems and only reading it fails, hence the test byte.
    // An empty file sets end-of-file and not bad(), so it counts as readable.
    char c;
    in.get(c);
    return in.bad() ? -1 : 0;
}

int Controller::fileUpload(int card, const char *path, int selector)
{
    if (card != 1 || !m_cards[1].open || !path)
        return -1;
    catchUp();
    linkAlive();
    std::string text;
    switch (selector) {
    case 1: // configuration: the variables that were set
        for (const auto &v : m_machine.vars)
            text += format("i%ld=%.4f\n", v.first, v.second);
        break;
    case 5: // the last program of buffer 1
        for (const std::string &l : m_buffers[1].trace.lines)
            text += l + "\n";
        break;
    case 6:
        text = std::string(kVersion) + "\ndebug log empty\n";
        break;
    case 7: { // the last commands the card received
        // At most the last 100 entries: with 250 logged commands the text starts at index 150.
        size_t from = m_log.size() > 100 ? m_log.size() - 100 : 0;
        for (size_t i = from; i < m_log.size(); ++i)
            text += m_log[i] + "\n";
        break;
    }
    default:
        return -1;
    }
    // Opened only after the selector was accepted, so an unknown one does not truncate an existing
    // file.
    std::ofstream out(localPath(path), std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return out.good() ? 0 : -1;
}

void Controller::countCall(const char *entry)
{
    ++m_calls[entry];
}

int Controller::calls(const std::string &entry) const
{
    bool known = false;
    for (const char *e : kEntryPoints)
        known = known || entry == e;
    if (!known)
        return -1;
    auto it = m_calls.find(entry);
    return it == m_calls.end() ? 0 : it->second;
}

bool Controller::heightLimitTouch(bool positive, int count)
{
    if (count < 0 || !m_height.setFault(positive ? "limit_positive" : "limit_negative", count))
        return false;
    if (m_height.attached()) {
        // The variable's number is made by joining digits: a positive touch with motor 5 gives
        // "801" and "5", so 8015 grows by count. Only an attached controller is mirrored in the
        // card's variables.
        const long n = std::atol(((positive ? "801" : "802") + std::to_string(m_heightMotor)).c_str());
        m_machine.vars[n] = m_machine.var(n) + count;
    }
    return true;
}

void Controller::clearLog()
{
    m_log.clear();
    m_unknown.clear();
    m_calls.clear();
}

void Controller::failCommand(const std::string &command, int count)
{
    // A count of 0 withdraws the failure; any other count replaces the earlier one and is not
    // added to it.
    if (count == 0)
        m_faults.failCommands.erase(command);
    else
        m_faults.failCommands[command] = count;
}

void Controller::scriptAnswer(const std::string &command, const char *answer)
{
    // Null removes the script, while an empty text is itself a scripted answer.
    if (answer)
        m_scripts[command] = answer;
    else
        m_scripts.erase(command);
}

int Controller::setFault(const std::string &name, int value)
{
    if (name == "latency") {
        m_faults.latencyMs = std::max(0, std::min(value, 60000));
    } else if (name == "bad_file") {
        m_faults.badFile = value != 0;
    } else if (name == "silent") {
        m_faults.silentCount = value;
    } else if (name == "disconnect_after") {
        m_faults.disconnectAfter = value < 0 ? -1 : value;
    } else if (name == "table_err") {
        m_faults.tableErrors = value;
    } else if (name == "watchdog") {
        // The time so far is judged by the old limit, then the new one starts with fresh silence.
        // A negative value returns to the default, 0 switches the watchdog off and an hour is the
        // most.
        catchUp();
        m_watchdogMs = value < 0 ? m_watchdogDefaultMs : std::min(double(value), 3600000.0);
        linkAlive();
    } else if (name == "buffer_capacity") {
        // A negative value goes back to the capacity of the machine description, which m_capacity
        // keeps.
        const size_t c = value < 0 ? m_capacity : size_t(value);
        m_buffers[1].capacity = m_buffers[2].capacity = c;
    } else {
        return -1;
    }
    return 0;
}

int Controller::motorFault(int motor, const std::string &name, double value)
{
    if (motor < 1 || motor > kMotors)
        return -1;
    // The motors are brought up to the present first, so that the fault strikes where they are
    // now.
    catchUp();
    return applyMotorFault(m_motors[motor], motor, m_machine.vars, name, value) ? 0 : -1;
}

int Controller::armMotorFault(int buffer, int line, int motor, const std::string &name, double value)
{
    if (buffer < 1 || buffer > 2 || line < 0 || motor < 1 || motor > kMotors || !std::isfinite(value))
        return -1;
    // the name is checked on a copy now, so that a bad one is refused at once
    Motor probe;
    std::map<long, double> vars;
    if (!applyMotorFault(probe, motor, vars, name, value))
        return -1;
    // Lines executed up to now are counted before the fault is armed. If the buffer has already
    // passed the line, the fault fires in the next step.
    catchUp();
    m_armed.push_back({buffer, line, motor, name, value});
    return 0;
}

std::string Controller::trace(int buffer, const std::string &kind)
{
    catchUp();
    // The analog and pulse traces belong to the whole card, so the buffer number is not looked at
    // for them.
    if (kind == "analog")
        return timedText(m_analogTrace);
    if (kind == "pulse")
        return timedText(m_pulseTrace);
    if (buffer < 1 || buffer > 2)
        return std::string();
    return m_buffers[buffer].traceText(kind, m_machine);
}

void Controller::clearTraces()
{
    catchUp();
    for (int b = 1; b <= 2; ++b) {
        m_buffers[b].trace.clear();
        // The new trace would otherwise lack the switch-on of a head that is still burning, and
        // its cut would be missing until the head is next switched on.
        for (int h = 0; h < 2; ++h) {
            // a head that is on keeps drawing from where it is
            if (m_machine.laser[h] && m_machine.laserOwner[h] == b)
                m_buffers[b].trace.laserOn(h + 1, m_buffers[b].position());
        }
    }
    m_analogTrace.clear();
    m_pulseTrace.clear();
}

// ---------------------------------------------------------------- commands

std::string Controller::execute(const std::string &raw, bool *understood)
{
    // "@M1<" and "@M2<" choose the buffer, and a text without a prefix goes to buffer 1. An answer
    // of "ERR" can also come back with understood set, when a handler knew the text but refused
    // it.
    std::string text = trim(raw);
    int buffer = 1;
    if (startsWith(text, "@M1<")) {
        text = text.substr(4);
    } else if (startsWith(text, "@M2<")) {
        buffer = 2;
        text = text.substr(4);
    }
    bool ok = true;
    std::string answer = executeBody(text, buffer, &ok);
    *understood = ok;
    return ok ? answer : "ERR";
}

std::string Controller::executeBody(const std::string &text, int buffer, bool *ok)
{
    if (text.empty()) {
        *ok = false;
        return {};
    }
    const char c = text[0];
    // The cast is needed because isdigit is undefined for negative char values. The digit test
    // lets words that merely begin with i, M or G go on to keyword.
    const bool digitNext = text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1]));
    if (c == '$')
        return packet(text, buffer, ok);
    if (c == '#')
        return axisCommand(text, ok);
    if ((c == 'i' || c == 'I') && digitNext)
        return variableCommand(text, ok);
    if (c == '*')
        return ioCommand(text, ok);
    if (c == 'M' && digitNext)
        return mCommand(text, buffer, ok);
    // Must be tested before the general G branch, which would parse a table text as a program
    // line.
    if (startsWith(text, "G20"))
        return tableText(text, buffer, ok);
    if (c == 'G' && digitNext)
        return programLines({text}, buffer, ok);
    return keyword(text, buffer, ok);
}

// "$" + lines each ended by "|"
std::string Controller::packet(const std::string &text, int buffer, bool *ok)
{
    const std::string body = text.substr(1);
    // The closing "|" is required, and it also guarantees that find below succeeds for each line.
    // "$G01X10|G04P5|" gives the two lines "G01X10" and "G04P5".
    if (body.empty() || body.back() != '|') {
        *ok = false;
        return {};
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < body.size()) {
        const size_t end = body.find('|', start);
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    return programLines(lines, buffer, ok);
}

// Takes the lines all together or not at all: all are parsed, then all are checked for range, and
// only then are they queued. Clearing ok means the text was not understood, which exchange records
// as unknown; a plain "ERR" with ok still set means it was understood but refused.
std::string Controller::programLines(const std::vector<std::string> &lines, int buffer, bool *ok)
{
    std::vector<Instruction> parsed(lines.size());
    std::string why;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!parseProgramLine(lines[i], &parsed[i], &why)) {
            *ok = false;
            return {};
        }
    }
    ProgramBuffer &b = m_buffers[buffer];
    for (const Instruction &ins : parsed) {
        if (!b.inCountRange(ins))
            return "ERR"; // understood, but a target the card cannot count: nothing is taken
    }
    if (!b.enqueue(parsed))
        return "ERR"; // understood, but the buffer is full
    // lines run at once on a running buffer (and directly on a closed one)
    m_machine.nowMs = m_simMs;
    // A span of 0 ms lets the buffer take up its new lines without moving the clock.
    b.advance(0, m_machine);
    b.syncMotors(m_machine, 0);
    return "OK";
}

std::string Controller::tableText(const std::string &text, int buffer, bool *ok)
{
    std::string why;
    if (!m_buffers[buffer].tables.accept(text, &why)) {
        *ok = false;
        return {};
    }
    // The table has already been accepted at this point; the injected error changes only the
    // answer.
    if (m_faults.takeTableError())
        return "table err";
    return "OK";
}

std::string Controller::keyword(const std::string &text, int buffer, bool *ok)
{
    ProgramBuffer &b = m_buffers[buffer];
    if (text == "ver")
        return kVersion;
    if (text == "a") {
        // every drive enabled, as "#<n>ja" for each motor; what moves keeps moving
        for (int i = 1; i <= kMotors; ++i) {
            // The result for a single motor is not passed on; the answer is "OK" in any case.
            bool motorOk = true;
            axisCommand(format("#%dja", i), &motorOk);
        }
        return "OK";
    }
    if (text == "laser")
        return format("%d,%d", int(m_machine.laser[0]), int(m_machine.laser[1]));
    if (text == "PR")
        return b.state();
    if (text == "RS") {
        // On a closed buffer the command does nothing and still answers "OK".
        if (b.isOpen()) {
            b.run();
            m_machine.nowMs = m_simMs;
            b.advance(0, m_machine);
            b.syncMotors(m_machine, 0);
        }
        return "OK";
    }
    if (text == "R") {
        b.halt(m_machine);
        return "OK";
    }
    if (text == "open buffer" || text == "open buffer2") {
        // The buffer is named by the text itself, so an "@M2<" prefix has no influence on open and
        // close.
        m_buffers[text == "open buffer" ? 1 : 2].open(m_machine);
        return "OK";
    }
    if (text == "close buffer" || text == "close buffer2") {
        m_buffers[text == "close buffer" ? 1 : 2].close(m_machine);
        return "OK";
    }
    if (text == "RLS" || text == "RLE" || text == "BSM1")
        return "OK";
    if (text == "save") // keeps the variables over a power cycle: nothing to do here
        return "OK";
    if (text == "gatgat") {
        // Each start discards the previous samples. endgat keeps them, so they can still be
        // fetched with dataUpload.
        m_samples.clear();
        m_gathering = true;
        return "OK";
    }
    if (text == "endgat") {
        m_gathering = false;
        return "OK";
    }
    if (text == "CSP1" || text == "CSP2") {
        const int k = text == "CSP1" ? 1 : 2;
        const ProgramBuffer &cs = m_buffers[k];
        long v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            // An axis without a motor is reported as 0.
            if (cs.motor[k] >= 1 && cs.motor[k] <= kMotors)
                v[k] = reportedCounts(m_motors[cs.motor[k]].actual());
        }
        return format("[CS%d]X:%ld Y:%ld Z:%ld", k, v[0], v[1], v[2]);
    }
    if (startsWith(text, "SPWM ") || startsWith(text, "SPWM2 ")) {
        const std::string word = text.substr(text.find(' ') + 1);
        bool good = word == "CLOSE" || word == "OPEN" || word == "MODE";
        if (!good) {
            // "<mode>,<duty>"
            size_t p = 0;
            long mode = 0;
            double duty = 0;
            // The comma operator steps over the separator between the two reads, and the test for
            // the end refuses trailing text: "1,50" passes, "1,50x" and "1;50" do not.
            good = readInt(word, p, &mode) && p < word.size() && word[p] == ',' && (++p, readNumber(word, p, &duty))
                   && p == word.size() && duty >= 0;
        }
        if (!good)
            return *ok = false, std::string();
        m_pulseTrace.push_back({m_simMs, text});
        return "OK";
    }
    if (text == "epwm open" || text == "epwm close") {
        m_light.open = text == "epwm open";
        return "OK";
    }
    if (startsWith(text, "epwm ")) {
        // "epwm <frequency>,<duty>": a positive frequency and a duty of 0..100
        const std::string word = text.substr(5);
        size_t p = 0;
        double frequency = 0, duty = 0;
        const bool good = readNumber(word, p, &frequency) && p < word.size() && word[p] == ','
                          && (++p, readNumber(word, p, &duty)) && p == word.size() && std::isfinite(frequency)
                          && frequency > 0 && std::isfinite(duty) && duty >= 0 && duty <= 100;
        if (!good)
            return *ok = false, std::string();
        m_light.frequency = frequency;
        m_light.duty = duty;
        return "OK";
    }
    if (startsWith(text, "CSD"))
        return coordinateDefinition(text, ok);
    if (startsWith(text, "SCPT "))
        return moveTime(text, ok);
    *ok = false;
    return {};
}

// CSD<k>X<num>[/<den>]#<motor>Y...#<motor>Z...#<motor>
std::string Controller::coordinateDefinition(const std::string &text, bool *ok)
{
    size_t p = 3;
    long k = 0;
    if (!readInt(text, p, &k) || k < 1 || k > 2)
        return *ok = false, std::string();
    // Works on copies of the current definition. Axes the text does not name keep their motor and
    // scale, and a mistake further on leaves the coordinate system untouched.
    int motor[3];
    double scale[3];
    for (int i = 0; i < 3; ++i) {
        motor[i] = m_buffers[k].motor[i];
        scale[i] = m_buffers[k].scale[i];
    }
    const char axes[] = "XYZ";
    bool seen[3] = {false, false, false};
    while (p < text.size()) {
        // strchr also finds the terminating zero of the string, so a zero character in the text
        // would give a valid pointer; the test of *a refuses it.
        const char *a = std::strchr(axes, text[p]);
        if (!a || !*a)
            return *ok = false, std::string();
        const int idx = int(a - axes);
        if (seen[idx])
            return *ok = false, std::string();
        seen[idx] = true;
        ++p;
        long num = 0, den = 1, m = 0;
        if (!readInt(text, p, &num))
            return *ok = false, std::string();
        if (p < text.size() && text[p] == '/') {
            ++p;
            if (!readInt(text, p, &den) || den == 0)
                return *ok = false, std::string();
        }
        if (p >= text.size() || text[p] != '#')
            return *ok = false, std::string();
        ++p;
        if (!readInt(text, p, &m) || m < 0 || m > kMotors)
            return *ok = false, std::string();
        // A driven axis with 0 counts per unit could not be positioned. With motor 0 the number
        // has no meaning and the scale becomes 1.
        if (m != 0 && num == 0)
            return *ok = false, std::string();
        motor[idx] = int(m);
        // "X10000/3#1" puts X on motor 1 with 3333.33 counts per unit; without a denominator den
        // stays 1.
        scale[idx] = m == 0 ? 1.0 : double(num) / double(den);
    }
    // A definition that names no axis, such as "CSD1", is refused.
    if (!seen[0] && !seen[1] && !seen[2])
        return *ok = false, std::string();
    for (int i = 0; i < 3; ++i) {
        m_buffers[k].motor[i] = motor[i];
        m_buffers[k].scale[i] = scale[i];
    }
    return "OK";
}

// "SCPT len,speed,acc,va,vb": the time of a trapezoidal move
std::string Controller::moveTime(const std::string &text, bool *ok)
{
    double v[5];
    size_t p = 5;
    for (int i = 0; i < 5; ++i) {
        skipBlanks(text, p);
        if (!readNumber(text, p, &v[i]))
            return *ok = false, std::string();
        skipBlanks(text, p);
        if (i < 4) {
            if (p >= text.size() || text[p] != ',')
                return *ok = false, std::string();
            ++p;
        }
    }
    if (p != text.size())
        return *ok = false, std::string();
    const double len = std::fabs(v[0]), speed = v[1], acc = v[2];
    double va = std::min(std::fabs(v[3]), speed), vb = std::min(std::fabs(v[4]), speed);
    double ms = 0;
    // A length of zero, or a speed or acceleration that is not positive, gives "0.000ms" and also
    // avoids the divisions by zero.
    if (len > 0 && speed > 0 && acc > 0) {
        // The peak solves len = (peak² - va²) / 2acc + (peak² - vb²) / 2acc, capped at the speed.
        // "SCPT 100,100,1000,0,0" allows 316, so the peak is 100: 5 each to speed up and slow
        // down, 90 at full speed, 0.1 + 0.1 + 0.9 s, giving "1100.000ms". With a length of 4 the
        // peak is only 63.2 and nothing is left to cruise.
        double peak = std::min(speed, std::sqrt((2.0 * acc * len + va * va + vb * vb) / 2.0));
        // When the length is too short to get from va to vb, the peak falls below the higher of
        // the two: va 100, vb 0, length 1 and acceleration 1000 give 77.5. Lowering the end speeds
        // to the peak keeps the times from turning negative.
        va = std::min(va, peak);
        vb = std::min(vb, peak);
        double dAcc = (peak * peak - va * va) / (2.0 * acc);
        double dDec = (peak * peak - vb * vb) / (2.0 * acc);
        double cruise = std::max(0.0, len - dAcc - dDec) / peak;
        ms = ((peak - va) / acc + (peak - vb) / acc + cruise) * 1000.0;
    }
    return format("%.3fms", ms);
}

} // namespace motcard

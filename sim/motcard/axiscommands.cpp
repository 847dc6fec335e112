// Motor commands "#<n>...", card variables "i<N>" and the M-variable queries
// and writes. Speeds come from the motor's variables: jog speed i<n>24 (mm/s),
// acceleration times i<n>21 + i<n>22 (ms to the jog speed), home speed i<n>25,
// stop deceleration i<n>15 (counts/ms^2).
#include "controller.h"

#include "textparse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace motcard {

namespace {

constexpr double kDefaultJogSpeedMm = 100.0; // mm/s when the card has no jog speed
constexpr double kDefaultAccMm = 1000.0;     // mm/s^2 when nothing gives one
constexpr double kMaxSpeedMm = 1e6;          // beyond: taken as this
constexpr double kMaxAccMm = 1e9;

} // namespace

// The result is in counts/s: i<n>24 = 50 on a motor with 1000 counts/mm gives 50000. A zero or
// negative variable selects the default speed. The index is not checked here, so n must already be
// a valid motor number.
double Controller::jogSpeed(int n) const
{
    const double v = std::min(variable(n * 100L + 24), kMaxSpeedMm);
    return (v > 0 ? v : kDefaultJogSpeedMm) * std::fabs(m_motors[n].countsPerMm);
}

// An acceleration given with the command wins over the variables. Otherwise the two times are
// added and the jog speed is divided by them: 50000 counts/s with 100 + 100 ms gives 50000 / 0.2 =
// 250000 counts/s^2.
double Controller::jogAccel(int n, double accMm) const
{
    const double cpm = std::fabs(m_motors[n].countsPerMm);
    if (accMm > 0)
        return std::min(accMm, kMaxAccMm) * cpm;
    const double ms = variable(n * 100L + 21) + variable(n * 100L + 22);
    if (ms > 0)
        return jogSpeed(n) / (ms / 1000.0);
    return kDefaultAccMm * cpm;
}

// The fallback is returned as it is, because jogSpeed() has already converted to counts/s.
double Controller::homeSpeed(int n) const
{
    const double v = std::min(variable(n * 100L + 25), kMaxSpeedMm);
    return v > 0 ? v * std::fabs(m_motors[n].countsPerMm) : jogSpeed(n);
}

std::string Controller::motorInfo(int n) const
{
    const Motor &m = m_motors[n];
    return format("MSTS:%d PCMD:%ld PACT:%ld VCMD:%.4f VACT:%.4f PLTC:%d NLTC:%d", m.status(), reportedCounts(m.pos),
                  reportedCounts(m.actual()), reportedSpeed(m.vel), reportedSpeed(m.vel), m.pltc, m.nltc);
}

// "#<n><tail>", letters of the tail in either case.
std::string Controller::axisCommand(const std::string &text, bool *ok)
{
    // Parsing starts behind the '#'. A sign is refused before readInt() sees it, and the range
    // test protects the m_motors index used below. "#3J+" gives motor 3 and the tail "j+".
    size_t pos = 1;
    long n = 0;
    if (text.size() < 2 || text[1] == '-' || text[1] == '+' || !readInt(text, pos, &n) || n < 1 || n > kMotors) {
        *ok = false;
        return {};
    }
    Motor &m = m_motors[n];
    const int motor = int(n);
    const std::string tail = lower(text.substr(pos));
    const double stopDecel = variable(n * 100L + 15) * 1e6; // counts/ms^2 -> counts/s^2
    // While a program buffer drives the motor, homing, jogs and stops are still checked for syntax
    // and answered "OK", but they leave the motor alone. Kill and enable act regardless of this
    // flag.
    const bool programOwned = m.mode == Motor::Mode::Program;

    // optional "A<acc>FF<freq>" after a jog
    auto jogParams = [&](size_t p, double *acc) -> bool {
        *acc = 0;
        // With nothing after the jog, acc stays 0, which makes jogAccel() use the motor's
        // acceleration times.
        if (p == tail.size())
            return true;
        double a = 0, ff = 0;
        if (tail[p] != 'a')
            return false;
        ++p;
        if (!readNumber(tail, p, &a) || a < 0)
            return false;
        if (p < tail.size()) {
            if (tail.compare(p, 2, "ff") != 0)
                return false;
            p += 2;
            if (!readNumber(tail, p, &ff) || ff < 0)
                return false;
        }
        *acc = a;
        return p == tail.size();
    };
    // a drive with a drive fault comes back only after a kill
    auto enableDrive = [&]() {
        const long statusVar = n * 100L + 2;
        // Value 6 marks the drive fault. Without a kill since then the request returns with the
        // drive unchanged; after one, the status is cleared before enabling.
        if (variable(statusVar) == 6) {
            if (!m.killedSinceFault)
                return;
            m_machine.vars[statusVar] = 0;
        }
        m.enable();
    };

    if (tail == "mi")
        return motorInfo(motor);
    if (tail == "ms")
        return format("%d", m.status());
    if (tail == "p")
        return format("%ld", reportedCounts(m.actual()));
    if (tail == "k") {
        m.kill();
        return "OK";
    }
    if (tail == "hm") {
        if (!programOwned)
            m.startHome(homeSpeed(motor), jogAccel(motor, 0));
        return "OK";
    }
    if (tail == "hmz") {
        if (!programOwned)
            m.zeroHere();
        return "OK";
    }
    // Sets the scale as a fraction: "#1->1000/3J" gives 333.33 counts per mm. The 'j' must be the
    // last character. A zero numerator is refused because the speeds and accelerations derived
    // from the scale would all become 0.
    if (startsWith(tail, "->")) {
        size_t p = 2;
        long num = 0, den = 1;
        if (!readInt(tail, p, &num))
            return *ok = false, std::string();
        if (p < tail.size() && tail[p] == '/') {
            ++p;
            if (!readInt(tail, p, &den) || den == 0)
                return *ok = false, std::string();
        }
        if (p + 1 != tail.size() || tail[p] != 'j' || num == 0 || std::labs(num) > 1000000000L)
            return *ok = false, std::string();
        m.countsPerMm = double(num) / double(den);
        return "OK";
    }
    // A whole speed in mm/s whose sign picks the direction; 0 stops on the i<n>15 ramp. Syntax is
    // checked before ownership, so a malformed command is refused even while a program runs.
    if (startsWith(tail, "f=")) {
        size_t p = 2;
        long speed = 0;
        if (!readInt(tail, p, &speed) || p != tail.size())
            return *ok = false, std::string();
        if (programOwned)
            return "OK";
        if (speed == 0)
            m.stop(stopDecel);
        else
            m.startContinuous(speed > 0 ? 1 : -1, std::min(double(std::labs(speed)), kMaxSpeedMm) * std::fabs(m.countsPerMm),
                              jogAccel(motor, 0));
        return "OK";
    }
    if (tail.size() > 1 && tail[0] == 'd') {
        size_t p = 1;
        double v = 0;
        if (!readNumber(tail, p, &v) || p != tail.size())
            return *ok = false, std::string();
        // The value is kept on the motor and also logged with the simulated time, so the sequence
        // of outputs can be read back.
        m.analog = v;
        m_analogTrace.push_back({m_simMs, format("%d %.6f", motor, v)});
        return "OK";
    }
    if (tail.empty() || tail[0] != 'j')
        return *ok = false, std::string();

    // The offsets passed to the parsers below still count in tail, not in jog: index 0 is the 'j',
    // index 1 the sign or mode letter, and numbers start at 2.
    const std::string jog = tail.substr(1);
    if (jog.empty() || jog == "s" || jog == "/") {
        if (jog == "/")
            enableDrive();
        if (!programOwned)
            m.stop(stopDecel);
        return "OK";
    }
    // "jc" clears the alarm bits and the following error first. The enable after it still obeys
    // the kill rule for a drive fault.
    if (jog == "a" || jog == "c") {
        if (jog == "c")
            m.alarmBits = 0, m.followingError = 0;
        enableDrive();
        return "OK";
    }
    if (jog[0] == 's') {
        size_t p = 2;
        long mode = 0;
        if (!readInt(tail, p, &mode) || p != tail.size())
            return *ok = false, std::string();
        if (!programOwned)
            m.stop(stopDecel);
        return "OK";
    }
    if (jog[0] == '+' || jog[0] == '-') {
        double acc = 0;
        if (!jogParams(2, &acc))
            return *ok = false, std::string();
        if (!programOwned)
            m.startContinuous(jog[0] == '+' ? 1 : -1, jogSpeed(motor), jogAccel(motor, acc));
        return "OK";
    }
    // ':' is relative to the present position and '=' is absolute, both in counts. At position
    // 5000, "j:-200" goes to 4800 and "j=-200" to -200. The 1e15 bound stays within the range
    // where a double holds whole counts exactly.
    if (jog[0] == ':' || jog[0] == '=') {
        size_t p = 2;
        double v = 0, acc = 0;
        if (!readNumber(tail, p, &v) || !jogParams(p, &acc) || std::fabs(v) > 1e15)
            return *ok = false, std::string();
        if (!programOwned) {
            const double target = jog[0] == ':' ? m.pos + v : v;
            m.startTarget(target, jogSpeed(motor), jogAccel(motor, acc));
        }
        return "OK";
    }
    *ok = false;
    return {};
}

// "i<N>" reads, "i<N>=<value>" (spaces around '=' allowed) writes.
std::string Controller::variableCommand(const std::string &text, bool *ok)
{
    size_t pos = 1;
    long n = 0;
    if (!readInt(text, pos, &n) || n < 0)
        return *ok = false, std::string();
    std::string rest = trim(text.substr(pos));
    if (rest.empty()) {
        // A stored text takes precedence over the number, so a parameter reference reads back as
        // it was written.
        auto t = m_varTexts.find(n);
        if (t != m_varTexts.end())
            return t->second;
        return format("%.4f", variable(n));
    }
    if (rest[0] != '=')
        return *ok = false, std::string();
    std::string value = trim(rest.substr(1));
    double v = 0;
    if (parseNumber(value, &v)) {
        m_machine.vars[n] = v;
        // Without this erase, an older reference text would go on hiding the new number from
        // reads.
        m_varTexts.erase(n);
        return "OK";
    }
    // drive parameter references such as "Pn605"
    if (value.size() > 2 && value.compare(0, 2, "Pn") == 0) {
        size_t p = 2;
        long pn = 0;
        if (readInt(value, p, &pn) && p == value.size()) {
            // The numeric side becomes 0 so that no earlier value stays in force behind the
            // reference.
            m_machine.vars[n] = 0;
            m_varTexts[n] = value;
            return "OK";
        }
    }
    return *ok = false, std::string();
}

// "M<n> = <v>" flashing-output writes, "M<motor>05/06/13/15" motor queries,
// "M1".."M4" laser program lines.
std::string Controller::mCommand(const std::string &text, int buffer, bool *ok)
{
    size_t pos = 1;
    long n = 0;
    readInt(text, pos, &n);
    std::string rest = trim(text.substr(pos));
    if (!rest.empty() && rest[0] == '=') {
        std::string value = trim(rest.substr(1));
        // "<0|1>C" (steady), "<0|1>T<on>,<off>,<count>" (flash), or a plain number
        double v = 0;
        // Accepted values look like "5", "1C" or "1T10,20,3". The text itself is stored, not the
        // parsed number.
        bool good = parseNumber(value, &v);
        if (!good && !value.empty() && (value[0] == '0' || value[0] == '1')) {
            if (value.size() == 2 && value[1] == 'C') {
                good = true;
            } else if (value.size() > 2 && value[1] == 'T') {
                size_t p = 2;
                long a = 0, b = 0, c = 0;
                // The bounds test stands before each value[p++], so the comma is read only when
                // the text has not ended. All three numbers must be present, non-negative and
                // followed by nothing.
                good = readInt(value, p, &a) && p < value.size() && value[p++] == ',' && readInt(value, p, &b)
                       && p < value.size() && value[p++] == ',' && readInt(value, p, &c) && p == value.size()
                       && a >= 0 && b >= 0 && c >= 0;
            }
        }
        if (!good)
            return *ok = false, std::string();
        m_mVars[int(n)] = value;
        return "OK";
    }
    // The number splits into motor and query: M305 is motor 3, query 5. Requiring at least 100
    // keeps index 0 out, and an unknown query falls through to the refusal at the end.
    if (rest.empty() && n >= 100 && n / 100 <= kMotors) {
        const Motor &m = m_motors[n / 100];
        switch (n % 100) {
        case 5:
            return m.inPosition() ? "1" : "0";
        case 6:
            // Answers 1 only for motion the motor makes by itself; a motor carried by a program
            // buffer reads 0 here.
            return m.moving() && m.mode != Motor::Mode::Program ? "1" : "0";
        case 13:
            return m.homed ? "1" : "0";
        case 15:
            return m.onNegLimit() ? "1" : "0";
        default:
            break;
        }
    }
    // Reached only without '=': "M1 = 1" was handled above as an output write, while a bare "M1"
    // goes to the buffer as a one-line program.
    if (n >= 1 && n <= 4)
        return programLines({text}, buffer, ok);
    return *ok = false, std::string();
}

} // namespace motcard

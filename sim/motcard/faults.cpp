/*
 * Counts down injected link faults and writes motor faults straight into a motor's state. A link
 * check that reports a fault also uses up a positive count, so asking twice for one exchange would
 * spend two.
 */
#include "faults.h"

#include "motors.h"

#include <cmath>

namespace motcard {

namespace {

// A negative count never runs out; a count of 2 gives true, true, false.
bool take(int &count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

} // namespace

bool LinkFaults::takeFailure(const std::string &command)
{
    // A failure from the general count leaves the command's own count untouched.
    if (take(failCount))
        return true;
    auto it = failCommands.find(command);
    if (it == failCommands.end())
        return false;
    // The last counted failure removes the entry but still returns true below.
    if (it->second > 0 && --it->second == 0)
        failCommands.erase(it);
    return true;
}

bool LinkFaults::takeSilence()
{
    return take(silentCount);
}

bool LinkFaults::takeTableError()
{
    return take(tableErrors);
}

bool applyMotorFault(Motor &m, int motorNumber, std::map<long, double> &vars, const std::string &name,
                     double value)
{
    if (!std::isfinite(value))
        return false;
    if (name == "disable") {
        m.enabled = false;
        m.loopClosed = false;
    } else if (name == "loop_open") {
        m.loopClosed = false;
    } else if (name == "alarm") {
        // The upper bound keeps the conversion to int in range.
        if (value < 0 || value > 0x7fffffff)
            return false;
        m.alarmBits = int(value);
    } else if (name == "drive_status") {
        // Motor 3 stores its status in variable 302; only 6 also stops and disables the motor.
        vars[motorNumber * 100L + 2] = value;
        if (value == 6) {
            m.enabled = false;
            m.loopClosed = false;
            m.killedSinceFault = false;
            m.mode = Motor::Mode::Idle;
            m.vel = 0;
        }
    } else if (name == "never_in_position") {
        m.neverInPosition = value != 0;
    } else if (name == "following_error") {
        m.followingError = value;
    } else if (name == "limit_touch") {
        // Zero names no direction, so it is refused.
        if (value == 0)
            return false;
        m.touchLimit(value > 0 ? 1 : -1);
    } else {
        return false;
    }
    return true;
}

} // namespace motcard

// Faults a test injects into the simulated card: link faults per exchange and
// motor faults, applied at once or armed to fire when a buffer has executed a
// given number of lines.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace motcard {

struct Motor;

struct LinkFaults {
    int failCount = 0;                     // next exchanges fail (< 0: all)
    std::map<std::string, int> failCommands;
    int silentCount = 0;                   // next exchanges succeed with an empty answer (< 0: all)
    int latencyMs = 0;                     // each exchange takes this long
    int disconnectAfter = -1;              // the card drops off the link after this many exchanges
    bool badFile = false;                  // file downloads fail
    int tableErrors = 0;                   // next table texts answer with an error (< 0: all)

    // true when the exchange of command fails now (and counts it)
    bool takeFailure(const std::string &command);
    // true when the exchange answers nothing (and counts it)
    bool takeSilence();
    bool takeTableError();
};

struct ArmedFault {
    int buffer = 1;
    int line = 0; // fires once the buffer has executed this many lines since it opened
    int motor = 1;
    std::string name;
    double value = 0;
};

// Applies a motor fault by name; false for an unknown name or value.
//   "disable"            the drive drops its enable and closed loop
//   "loop_open"          the closed loop opens (enable stays)
//   "alarm"              alarm bits (value, e.g. 1024 or 256; 0 clears them)
//   "drive_status"       the drive status variable (i<n>02); 6 is a drive fault
//                        that disables the drive until a kill and a new enable
//   "never_in_position"  non-zero: the in-position bit never comes
//   "following_error"    the actual position lags the command by value counts
//   "limit_touch"        value > 0 positive, < 0 negative limit touched now
bool applyMotorFault(Motor &m, int motorNumber, std::map<long, double> &vars, const std::string &name,
                     double value);

} // namespace motcard

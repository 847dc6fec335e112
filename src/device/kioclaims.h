#pragma once

// The stored input and output numbers of the owners that the configuration
// pages assign (the custom outputs, the heartbeat output, the input actions
// and the alarm inputs), claimed in the IO registry by the rule a picker
// follows when it first comes up with its owner's number: a free number is
// claimed under the owner's name, a number the owner holds already stays
// its own, and a number another owner holds leaves this owner without one.
// Start-up runs it once the platform setup is loaded and the interface
// language installed (and a configuration import once more), so the
// registry holds the machine's assignments from the start whether or not
// the configuration tool has been opened; the pickers, when they come up
// later, find their numbers already theirs. GUI thread only.
namespace KIOClaims {

void claimStored();

} // namespace KIOClaims

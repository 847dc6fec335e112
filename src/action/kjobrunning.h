#pragma once
// Whether a cutting job drives the axes now. The cutter lies above the
// editing side: the cutter registers itself here when it is made (at
// start-up); without one no job runs.

#include <functional>

namespace KJobRunning {

using Probe = std::function<bool()>;
void setProbe(Probe probe);
bool now();

} // namespace KJobRunning

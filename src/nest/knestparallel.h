#pragma once

// Runs n work items on the process-wide thread pool with the calling thread
// taking part: the caller claims items itself while it waits, so a caller
// that is itself a pool task never waits on tasks queued behind it (nested
// parallel levels on one bounded pool cannot deadlock). Returns when every
// item has finished. Helper tasks that start after all items were claimed
// end at once; they hold only shared state, never the caller's frame.

#include <functional>

namespace KNest {

void runParallel(int n, const std::function<void(int)> &work);

} // namespace KNest

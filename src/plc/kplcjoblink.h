#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct KProcessParameterData;

// What the hook actions need of the cutting job. The cutter sits above this
// library, so start-up (and a test) hands these over once; a member left
// empty reads as "no job" (or, for the cut-unit lookups, the job's cut-path
// queue of the motion library).
namespace KPlcJobLink {

struct Link
{
    // The cutter's isRunning.
    std::function<bool()> isRunning;
    // The job's stop-request flag; null while there is no job thread.
    std::function<const std::atomic<bool> *()> stopFlag;
    // The process parameters the running job took at its start; null when
    // no job holds any (the live parameters are read then).
    std::function<const KProcessParameterData *()> params;
    // The cutter's stop-aware wait (throws "等待时停止" in a job on a stop).
    std::function<void(double ms)> interruptSleep;
    // The cutter's wait until the height controller has the head in place.
    std::function<void()> waitHeightIdle;
    // Asks the running job to end; the reason has been logged already.
    std::function<void(const QString &reason)> stopJob;
    // The layer of the current cut unit; throws a text when the lookup fails.
    std::function<int(const std::atomic<bool> *stop)> currentLayer;
    // Whether the cut-path queue has a unit at its cursor.
    std::function<bool()> hasCurrentUnit;
};

void setLink(const Link &link);
// The link in force (never null).
std::shared_ptr<const Link> link();

} // namespace KPlcJobLink

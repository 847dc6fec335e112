/*
 * Holds one replaceable probe function and answers false while none is set.
 */
#include "kjobrunning.h"

namespace {

KJobRunning::Probe &probe()
{
    static KJobRunning::Probe p;
    return p;
}

} // namespace

void KJobRunning::setProbe(Probe p) { probe() = std::move(p); }

bool KJobRunning::now()
{
    const Probe &p = probe();
    return p && p();
}

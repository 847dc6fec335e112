/*
 * Passes progress calls to a single static sink built on first use; each callback is tested
 * separately, so a sink may fill only some.
 */
#include "kdocumentprogress.h"

namespace KDocumentProgress {

namespace {
Sink &sinkRef()
{
    static Sink sink;
    return sink;
}
} // namespace

void setSink(const Sink &sink)
{
    sinkRef() = sink;
}

void start(double total)
{
    if (sinkRef().start)
        sinkRef().start(total);
}

void update(double current)
{
    if (sinkRef().update)
        sinkRef().update(current);
}

void end()
{
    if (sinkRef().end)
        sinkRef().end();
}

} // namespace KDocumentProgress

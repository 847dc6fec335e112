#pragma once

// Progress of long document operations (DXF import and export). The document
// sits below the drawing view, so the view installs the sink that turns these
// calls into its progress signals; without a sink they do nothing.

#include <functional>

namespace KDocumentProgress {

struct Sink
{
    std::function<void(double total)> start;
    std::function<void(double current)> update;
    std::function<void()> end;
};

// Replaces the process-wide sink (GUI thread).
void setSink(const Sink &sink);

void start(double total);
void update(double current);
void end();

} // namespace KDocumentProgress

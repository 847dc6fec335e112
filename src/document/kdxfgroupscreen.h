#pragma once

// Screening of a DXF group stream before dxflib reads it. dxflib sizes its
// vertex, knot and control-point arrays from the count groups of the file
// (LWPOLYLINE 90, SPLINE 72/73/74, LEADER 76) and fills them before the
// values arrive, and it never gets past a line longer than its line buffer.
// The screen lowers every such count to the number of values the entity
// really holds (a valid file keeps its counts) and shortens over-long lines,
// so memory stays bounded by the file size and the read always ends.

#include <QByteArray>

#include <string>

struct KDxfGroupScreen
{
    // Longest line handed to dxflib (its buffer holds 1024 characters).
    static constexpr int maxLineLength = 1000;

    bool hasSection = false; // a "0 / SECTION" pair was seen
    bool hasEntity = false;  // a "0 / <entity kind>" pair of a kind dxflib reads
    bool hasEof = false;     // a "0 / EOF" pair ends the stream
    bool sectionOpenAtEof = false; // a SECTION was still open at that pair
    bool changed = false;    // content differs from the input
    std::string content;     // the screened stream when changed

    // Whether the stream was written to its end: it reaches "0 / EOF" with
    // every section closed. A file cut short anywhere fails this.
    bool complete() const { return hasEof && !sectionOpenAtEof; }

    static KDxfGroupScreen screen(const QByteArray &input);
};

#pragma once

// Screening of a DXF group stream before dxflib reads it. dxflib sizes its
// vertex, knot and control-point arrays from the count groups of the file
// (LWPOLYLINE 90, SPLINE 72/73/74, LEADER 76) and fills them before the
// values arrive, and it never gets past a line longer than its line buffer.
// The screen lowers every such count to the number of values the entity
// really holds (a valid file keeps its counts) and shortens over-long lines,
// so memory stays bounded by the file size and the read always ends.

#include <QByteArray>

#include <streambuf>
#include <string>

struct KDxfGroupScreen
{
    // Longest line handed to dxflib (its buffer holds 1024 characters).
    static constexpr int maxLineLength = 1000;

    bool hasSection = false; // a "0 / SECTION" pair was seen
    bool hasEntity = false;  // a "0 / <entity kind>" pair of a kind dxflib reads
    bool hasEof = false;     // a "0 / EOF" pair ends the stream
    bool sectionOpenAtEof = false; // a SECTION was still open at that pair
    // A BLOCK not closed by ENDBLK before the next BLOCK, the end of its
    // section or the end of the stream (a BLOCK met among the entities of
    // the drawing is one too): the reader would file everything after it
    // under that block.
    bool unclosedBlock = false;
    // Text values (TEXT and MTEXT groups 1 and 3) longer than maxLineLength,
    // handed to the reader cut to that length.
    int cutTexts = 0;
    bool changed = false;    // content differs from the input
    std::string content;     // the screened stream when changed

    // Whether the stream was written to its end: it reaches "0 / EOF" with
    // every section closed. A file cut short anywhere fails this.
    bool complete() const { return hasEof && !sectionOpenAtEof; }

    static KDxfGroupScreen screen(const QByteArray &input);
};

// The same screening while dxflib reads: a stream buffer that hands the
// reader a run of whole entities (from one group 0 to the next) at a time,
// screened as above, straight from the input bytes where nothing changes.
// The flags of screen() cover what was read; after finish() the whole input.
class KDxfScreenedStream : public std::streambuf
{
public:
    explicit KDxfScreenedStream(const QByteArray &input);
    // Screens whatever the reader left unread; the flags of the whole input.
    const KDxfGroupScreen &finish();
    const KDxfGroupScreen &screen() const { return m_result; }

protected:
    int_type underflow() override;

private:
    // About this many bytes of whole entities per run.
    static constexpr int kChunkBytes = 64 * 1024;
    bool nextChunk();

    QByteArray m_input;
    const char *m_data = nullptr;
    int m_size = 0;
    int m_at = 0;
    KDxfGroupScreen m_result; // its content stays empty
    std::string m_kind;       // the entity kind the next run continues
    int m_kindClass = 0;      // what the groups of that kind are screened for
    bool m_inSection = false;
    bool m_inBlock = false;
    std::string m_chunk;      // a run that was changed
};

#include "kdxfgroupscreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct Line
{
    const char *begin;
    int length; // without the line break
};

std::string trimmed(const Line &line)
{
    const char *b = line.begin;
    const char *e = line.begin + line.length;
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\r'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r'))
        --e;
    return std::string(b, size_t(e - b));
}

long groupCode(const Line &line)
{
    // dxflib reads the code with strtol: whatever is not a number is group 0.
    // What strtol reads of the line's first 31 characters, worked out here
    // for the codes of up to nine digits every file is made of.
    constexpr int kept = 31;
    const char *p = line.begin;
    const char *const end = line.begin + std::min(line.length, kept);
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    long value = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits == 9) {
            char buffer[kept + 1];
            const int n = std::min(line.length, kept);
            std::memcpy(buffer, line.begin, size_t(n));
            buffer[n] = 0;
            return std::strtol(buffer, nullptr, 10);
        }
        value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

long long countValue(const Line &line)
{
    const std::string text = trimmed(line);
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool isEntityKind(const std::string &kind)
{
    // The kinds most drawings are made of first.
    static const char *const kinds[] = {"LINE", "ARC", "CIRCLE", "LWPOLYLINE", "SPLINE", "POLYLINE", "VERTEX",
                                        "POINT", "XLINE", "RAY", "ELLIPSE", "INSERT", "TEXT", "MTEXT",
                                        "SOLID", "TRACE", "3DFACE", "DIMENSION", "LEADER", "HATCH", "IMAGE",
                                        "ATTRIB", "ARCALIGNEDTEXT", "BLOCK"};
    for (const char *k : kinds) {
        if (kind == k)
            return true;
    }
    return false;
}

// The kinds whose groups the screen looks into; every other kind is Plain.
// Worked out once per entity, not once per group.
enum KindClass { Plain, LwPolyline, Spline, Leader, Hatch, Text };

int kindClassOf(const std::string &kind)
{
    // By the first letter, so that the common kinds cost one compare at most.
    switch (kind.empty() ? '\0' : kind[0]) {
    case 'L':
        return kind == "LWPOLYLINE" ? LwPolyline : kind == "LEADER" ? Leader : Plain;
    case 'S':
        return kind == "SPLINE" ? Spline : Plain;
    case 'H':
        return kind == "HATCH" ? Hatch : Plain;
    case 'T':
        return kind == "TEXT" ? Text : Plain;
    case 'M':
        return kind == "MTEXT" ? Text : Plain;
    default:
        return Plain;
    }
}

// The markers of the stream's structure; every other group 0 value is an entity or table kind.
enum Marker { NoMarker, Section, EndSection, Block, EndBlock, EndOfFile };

int markerOf(const std::string &kind)
{
    switch (kind.empty() ? '\0' : kind[0]) {
    case 'S':
        return kind == "SECTION" ? Section : NoMarker;
    case 'E':
        return kind == "ENDSEC" ? EndSection : kind == "ENDBLK" ? EndBlock : kind == "EOF" ? EndOfFile : NoMarker;
    case 'B':
        return kind == "BLOCK" ? Block : NoMarker;
    default:
        return NoMarker;
    }
}

// Count group -> the group that repeats once per counted value, per entity kind.
int countedGroup(int kindClass, long code)
{
    if (kindClass == LwPolyline && code == 90)
        return 10;
    if (kindClass == Spline) {
        if (code == 72)
            return 40;
        if (code == 73)
            return 10;
        if (code == 74)
            return 11;
    }
    if (kindClass == Leader && code == 76)
        return 10;
    return -1;
}

// Other groups that may size arrays (hatch loops and edges); bounded by the
// number of groups of their entity.
bool isLooseCount(long code)
{
    return code == 91 || code == 93 || code == 94 || code == 95 || code == 96 || code == 97 || code == 98;
}

} // namespace

KDxfGroupScreen KDxfGroupScreen::screen(const QByteArray &input)
{
    // The whole input through the reading screen: one set of rules for both.
    KDxfScreenedStream stream(input);
    std::string screened;
    screened.reserve(size_t(input.size()) + 16);
    char buffer[64 * 1024];
    for (std::streamsize n; (n = stream.sgetn(buffer, sizeof(buffer))) > 0;)
        screened.append(buffer, size_t(n));
    KDxfGroupScreen result = stream.finish();
    if (result.changed)
        result.content = std::move(screened);
    return result;
}

// ---- screening while reading -------------------------------------------------------

KDxfScreenedStream::KDxfScreenedStream(const QByteArray &input)
    : m_input(input)
{
    const char *data = m_input.constData();
    const int size = m_input.size();
    if (size > 0 && std::memchr(data, '\n', size_t(size)) == nullptr && std::memchr(data, '\r', size_t(size))) {
        // Line breaks of a single carriage return: read as new lines.
        m_input.replace('\r', '\n');
        m_result.changed = true;
    }
    m_data = m_input.constData();
    m_size = m_input.size();
}

KDxfScreenedStream::int_type KDxfScreenedStream::underflow()
{
    while (gptr() == egptr()) {
        if (!nextChunk())
            return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
}

const KDxfGroupScreen &KDxfScreenedStream::finish()
{
    while (nextChunk()) {
    }
    setg(nullptr, nullptr, nullptr);
    return m_result;
}

bool KDxfScreenedStream::nextChunk()
{
    if (m_at >= m_size)
        return false;
    const char *data = m_data;
    const int size = m_size;
    const int start = m_at;
    bool longLine = false;
    std::vector<std::pair<int, long long>> replaced; // byte offset of a value line -> new count

    auto lineAt = [&](int at, Line *line) {
        const char *end = static_cast<const char *>(std::memchr(data + at, '\n', size_t(size - at)));
        const int length = end ? int(end - (data + at)) : size - at;
        *line = Line{data + at, length};
        longLine = longLine || length > KDxfGroupScreen::maxLineLength;
        return at + length + 1;
    };
    // The counts of the entity being read, checked when it ends.
    long long entityPairs = 0;
    std::vector<std::pair<Line, int>> counts;
    std::vector<Line> looseCounts;
    long long seen10 = 0, seen11 = 0, seen40 = 0;
    auto seen = [&](int group) { return group == 10 ? seen10 : group == 11 ? seen11 : seen40; };
    auto closeEntity = [&]() {
        for (const auto &count : counts) {
            const long long declared = countValue(count.first);
            const long long actual = seen(count.second);
            if (declared < 0 || declared > actual)
                replaced.emplace_back(int(count.first.begin - data), actual);
        }
        for (const Line &line : looseCounts) {
            if (countValue(line) > entityPairs)
                replaced.emplace_back(int(line.begin - data), entityPairs);
        }
        counts.clear();
        looseCounts.clear();
        seen10 = seen11 = seen40 = 0;
    };

    // Whole entities (group 0 to the next group 0), about a chunk's worth.
    int at = start;
    bool first = true;
    Line codeLine, valueLine;
    while (at < size) {
        // Most groups (code and value) fit in 32 bytes: both line breaks
        // from one look at them, else line by line.
        int valueAt, after = -1;
#if defined(__SSE2__)
        if (at + 32 <= size) {
            const __m128i newline = _mm_set1_epi8('\n');
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 16));
            unsigned breaks = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(low, newline)))
                              | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(high, newline))) << 16;
            if (breaks != 0) {
                const int codeLength = __builtin_ctz(breaks);
                codeLine = Line{data + at, codeLength};
                valueAt = at + codeLength + 1;
                breaks &= breaks - 1;
                if (breaks != 0) {
                    const int end = __builtin_ctz(breaks);
                    valueLine = Line{data + valueAt, end - codeLength - 1};
                    after = at + end + 1;
                }
            } else {
                valueAt = lineAt(at, &codeLine);
            }
        } else {
            valueAt = lineAt(at, &codeLine);
        }
#else
        valueAt = lineAt(at, &codeLine);
#endif
        const long code = groupCode(codeLine);
        if (code == 0 && !first && at - start >= kChunkBytes)
            break;
        first = false;
        if (valueAt >= size) {
            at = size; // a code without its value ends the stream
            break;
        }
        at = after >= 0 ? after : lineAt(valueAt, &valueLine);
        if (valueLine.length > KDxfGroupScreen::maxLineLength && (code == 1 || code == 3)
            && m_kindClass == Text)
            ++m_result.cutTexts;
        if (code == 0) {
            closeEntity();
            m_kind = trimmed(valueLine);
            m_kindClass = kindClassOf(m_kind);
            entityPairs = 0;
            const int marker = markerOf(m_kind);
            if (marker == Section) {
                m_result.hasSection = true;
                m_inSection = true;
            } else if (marker == EndSection) {
                m_inSection = false;
                m_result.unclosedBlock = m_result.unclosedBlock || m_inBlock;
                m_inBlock = false;
            } else if (marker == Block) {
                m_result.unclosedBlock = m_result.unclosedBlock || m_inBlock;
                m_inBlock = true;
            } else if (marker == EndBlock) {
                m_inBlock = false;
            } else if (marker == EndOfFile && !m_result.hasEof) {
                m_result.hasEof = true;
                m_result.sectionOpenAtEof = m_inSection;
                m_result.unclosedBlock = m_result.unclosedBlock || m_inBlock;
            } else if (!m_result.hasEntity && isEntityKind(m_kind))
                m_result.hasEntity = true;
        } else {
            const int counted = countedGroup(m_kindClass, code);
            if (counted >= 0)
                counts.emplace_back(valueLine, counted);
            else if (m_kindClass == Hatch && isLooseCount(code))
                looseCounts.push_back(valueLine);
            seen10 += code == 10;
            seen11 += code == 11;
            seen40 += code == 40;
        }
        ++entityPairs;
    }
    closeEntity();
    m_at = std::min(at, size);

    char *begin = const_cast<char *>(data + start);
    if (replaced.empty() && !longLine) {
        // Unchanged: read straight from the input.
        setg(begin, begin, const_cast<char *>(data + m_at));
        return true;
    }
    m_result.changed = true;
    std::sort(replaced.begin(), replaced.end());
    m_chunk.clear();
    m_chunk.reserve(size_t(m_at - start) + 16);
    size_t next = 0;
    for (int p = start; p < m_at;) {
        Line line;
        const int after = lineAt(p, &line);
        while (next < replaced.size() && replaced[next].first < p)
            ++next;
        if (next < replaced.size() && replaced[next].first == p)
            m_chunk += std::to_string(replaced[next].second);
        else
            m_chunk.append(line.begin, size_t(std::min(line.length, int(KDxfGroupScreen::maxLineLength))));
        m_chunk += '\n';
        p = after;
    }
    setg(&m_chunk[0], &m_chunk[0], &m_chunk[0] + m_chunk.size());
    return true;
}

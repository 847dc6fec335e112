#include "kdxfgroupscreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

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
    char buffer[32];
    const int n = std::min(line.length, int(sizeof(buffer)) - 1);
    std::memcpy(buffer, line.begin, size_t(n));
    buffer[n] = 0;
    return std::strtol(buffer, nullptr, 10);
}

long long countValue(const Line &line)
{
    const std::string text = trimmed(line);
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool isEntityKind(const std::string &kind)
{
    static const char *const kinds[] = {"POINT", "LINE", "XLINE", "RAY", "POLYLINE", "LWPOLYLINE", "VERTEX",
                                        "SPLINE", "ARC", "CIRCLE", "ELLIPSE", "INSERT", "TEXT", "MTEXT",
                                        "SOLID", "TRACE", "3DFACE", "DIMENSION", "LEADER", "HATCH", "IMAGE",
                                        "ATTRIB", "ARCALIGNEDTEXT", "BLOCK"};
    for (const char *k : kinds) {
        if (kind == k)
            return true;
    }
    return false;
}

// Count group -> the group that repeats once per counted value, per entity kind.
int countedGroup(const std::string &kind, long code)
{
    if (kind == "LWPOLYLINE" && code == 90)
        return 10;
    if (kind == "SPLINE") {
        if (code == 72)
            return 40;
        if (code == 73)
            return 10;
        if (code == 74)
            return 11;
    }
    if (kind == "LEADER" && code == 76)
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
    const char *data = input.constData();
    const int size = input.size();
    if (size > 0 && std::memchr(data, '\n', size_t(size)) == nullptr && std::memchr(data, '\r', size_t(size))) {
        // Line breaks of a single carriage return: read as new lines.
        QByteArray unixBreaks = input;
        unixBreaks.replace('\r', '\n');
        KDxfGroupScreen result = screen(unixBreaks);
        if (!result.changed) {
            result.changed = true;
            result.content = unixBreaks.toStdString();
        }
        return result;
    }

    KDxfGroupScreen result;
    std::map<int, long long> replaced; // byte offset of a value line -> new count
    std::string kind;
    long long entityPairs = 0;
    std::vector<std::pair<Line, int>> counts; // (value line, counted group)
    std::vector<Line> looseCounts;
    long long seen10 = 0, seen11 = 0, seen40 = 0; // occurrences in the entity
    auto seen = [&](int group) { return group == 10 ? seen10 : group == 11 ? seen11 : seen40; };
    bool longLine = false;

    auto closeEntity = [&]() {
        for (const auto &count : counts) {
            const long long declared = countValue(count.first);
            const long long actual = seen(count.second);
            if (declared < 0 || declared > actual)
                replaced[int(count.first.begin - data)] = actual;
        }
        for (const Line &line : looseCounts) {
            if (countValue(line) > entityPairs)
                replaced[int(line.begin - data)] = entityPairs;
        }
        counts.clear();
        looseCounts.clear();
        seen10 = seen11 = seen40 = 0;
    };

    // Walk the lines two by two: group code, value.
    int at = 0;
    auto nextLine = [&](Line *line) {
        if (at >= size)
            return false;
        const char *end = static_cast<const char *>(std::memchr(data + at, '\n', size_t(size - at)));
        const int length = end ? int(end - (data + at)) : size - at;
        *line = Line{data + at, length};
        longLine = longLine || length > maxLineLength;
        at += length + 1;
        return true;
    };
    Line codeLine, valueLine;
    bool inSection = false;
    while (nextLine(&codeLine)) {
        if (!nextLine(&valueLine))
            break;
        const long code = groupCode(codeLine);
        if (code == 0) {
            closeEntity();
            kind = trimmed(valueLine);
            entityPairs = 0;
            if (kind == "SECTION") {
                result.hasSection = true;
                inSection = true;
            } else if (kind == "ENDSEC") {
                inSection = false;
            } else if (kind == "EOF" && !result.hasEof) {
                result.hasEof = true;
                result.sectionOpenAtEof = inSection;
            } else if (isEntityKind(kind))
                result.hasEntity = true;
        } else {
            const int counted = countedGroup(kind, code);
            if (counted >= 0)
                counts.emplace_back(valueLine, counted);
            else if (kind == "HATCH" && isLooseCount(code))
                looseCounts.push_back(valueLine);
            seen10 += code == 10;
            seen11 += code == 11;
            seen40 += code == 40;
        }
        ++entityPairs;
    }
    closeEntity();

    if (replaced.empty() && !longLine)
        return result;

    result.changed = true;
    result.content.reserve(size_t(size) + 16);
    at = 0;
    Line line;
    while (nextLine(&line)) {
        const auto r = replaced.find(int(line.begin - data));
        if (r != replaced.end())
            result.content += std::to_string(r->second);
        else
            result.content.append(line.begin, size_t(std::min(line.length, int(maxLineLength))));
        result.content += '\n';
    }
    return result;
}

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
    KDxfGroupScreen result;
    const char *data = input.constData();
    const int size = input.size();
    const char separator = (std::memchr(data, '\n', size_t(size)) == nullptr && std::memchr(data, '\r', size_t(size)))
                               ? '\r'
                               : '\n';
    if (separator == '\r')
        result.changed = true;

    std::vector<Line> lines;
    lines.reserve(size_t(size / 8 + 1));
    int start = 0;
    for (int i = 0; i < size; ++i) {
        if (data[i] == separator) {
            lines.push_back(Line{data + start, i - start});
            start = i + 1;
        }
    }
    if (start < size)
        lines.push_back(Line{data + start, size - start});

    std::map<size_t, long long> replaced; // value line -> new count
    std::string kind;
    size_t entityFirstPair = 0;
    std::vector<std::pair<size_t, int>> counts; // (value line, counted group)
    std::vector<size_t> looseCounts;
    long long seen10 = 0, seen11 = 0, seen40 = 0; // occurrences in the entity
    auto seen = [&](int group) { return group == 10 ? seen10 : group == 11 ? seen11 : seen40; };

    auto closeEntity = [&](size_t pairIndex) {
        for (const auto &count : counts) {
            const long long declared = countValue(lines[count.first]);
            const long long actual = seen(count.second);
            if (declared < 0 || declared > actual)
                replaced[count.first] = actual;
        }
        const long long pairs = (long long)(pairIndex - entityFirstPair);
        for (size_t line : looseCounts) {
            if (countValue(lines[line]) > pairs)
                replaced[line] = pairs;
        }
        counts.clear();
        looseCounts.clear();
        seen10 = seen11 = seen40 = 0;
    };

    const size_t pairCount = lines.size() / 2;
    for (size_t p = 0; p < pairCount; ++p) {
        const Line &codeLine = lines[2 * p];
        const Line &valueLine = lines[2 * p + 1];
        const long code = groupCode(codeLine);
        if (code == 0) {
            closeEntity(p);
            kind = trimmed(valueLine);
            entityFirstPair = p;
            if (kind == "SECTION")
                result.hasSection = true;
            else if (isEntityKind(kind))
                result.hasEntity = true;
            continue;
        }
        const int counted = countedGroup(kind, code);
        if (counted >= 0)
            counts.emplace_back(2 * p + 1, counted);
        else if (kind == "HATCH" && isLooseCount(code))
            looseCounts.push_back(2 * p + 1);
        seen10 += code == 10;
        seen11 += code == 11;
        seen40 += code == 40;
    }
    closeEntity(pairCount);

    bool longLine = false;
    for (const Line &line : lines) {
        if (line.length > maxLineLength) {
            longLine = true;
            break;
        }
    }
    if (replaced.empty() && !longLine && !result.changed)
        return result;

    result.changed = true;
    result.content.reserve(size_t(size) + 16);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto r = replaced.find(i);
        if (r != replaced.end())
            result.content += std::to_string(r->second);
        else
            result.content.append(lines[i].begin, size_t(std::min(lines[i].length, int(maxLineLength))));
        result.content += '\n';
    }
    return result;
}

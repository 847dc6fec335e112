/*
 * Small text helpers, scanners and output conversions. The scanners share a cursor convention: pos
 * is the place to read from, and it moves only on success, so a caller can try another reading at
 * the same place after a failure. The remaining functions bring values into a form fit for passing
 * on, by clamping numbers, building short strings or converting a path's encoding.
 */
#include "textparse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <iconv.h>

namespace motcard {

// Text made only of white space gives an empty string, as the second loop stops at b.
std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(const std::string &s, const char *prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

void skipBlanks(const std::string &s, size_t &pos)
{
    // Skips spaces only; tabs and line ends stay and stop the scan.
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
}

bool readNumber(const std::string &s, size_t &pos, double *value)
{
    // sign, digits, optional fraction, optional exponent: scanned by hand so
    // that letters after the number (the next word) are never taken in
    size_t p = pos;
    if (p < s.size() && (s[p] == '-' || s[p] == '+'))
        ++p;
    size_t digits = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])))
        ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])))
            ++p, ++digits;
    }
    // At least one digit is required on either side of the point: ".5" and "5." pass, "." and "-"
    // do not.
    if (digits == 0)
        return false;
    if (p + 1 < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '-' || s[q] == '+'))
            ++q;
        // The exponent counts only if a digit follows; otherwise p stays before the e, which is
        // left for the caller as the next letter.
        if (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
            while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q])))
                ++q;
            p = q;
        }
    }
    const std::string text = s.substr(pos, p - pos);
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Also refuses numbers too large for a double, such as 1e999, which strtod turns into
    // infinity.
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    pos = p;
    *value = v;
    return true;
}

bool readInt(const std::string &s, size_t &pos, long *value)
{
    size_t p = pos;
    bool neg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
        neg = s[p] == '-';
        ++p;
    }
    if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p])))
        return false;
    long v = 0;
    int n = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        // Fifteen digits fit easily in a 64-bit long, so the sum below cannot overflow there.
        if (++n > 15)
            return false;
        v = v * 10 + (s[p] - '0');
        ++p;
    }
    pos = p;
    *value = neg ? -v : v;
    return true;
}

bool parseNumber(const std::string &s, double *value)
{
    size_t pos = 0;
    const std::string t = trim(s);
    // The whole trimmed text must be the number, so "12x" fails. *value may have been written even
    // then, so the result has to be checked first.
    return readNumber(t, pos, value) && pos == t.size();
}

long reportedCounts(double counts)
{
    // NaN is the one value unequal to itself. It and the range ends are dealt with before lround,
    // whose result is unspecified for values that do not fit.
    if (!(counts == counts))
        return 0;
    if (counts >= 2147483647.0)
        return 2147483647L;
    if (counts <= -2147483648.0)
        return -2147483648L;
    return std::lround(counts);
}

double reportedSpeed(double speed)
{
    if (!(speed == speed))
        return 0;
    // Infinities end up at the bounds too.
    return std::max(-1e12, std::min(1e12, speed));
}

std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // Longer output is cut to 511 characters plus the terminating zero.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Returns the input bytes unchanged if the converter is unavailable or the text is not valid
// GB18030; gbPath must not be null.
std::string localPath(const char *gbPath)
{
    std::string in(gbPath);
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out(in.size() * 4 + 4, '\0');
    char *src = &in[0];
    size_t srcLeft = in.size();
    char *dst = &out[0];
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return in;
    // iconv lowers dstLeft by what it wrote, so this trims the buffer to the converted length.
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace motcard

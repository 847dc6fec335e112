/*
 * Turns text into checked data in two independent ways. A program line is split into letter/number
 * words, and its code then decides which letters are allowed and which Instruction fields they
 * fill. A curve table text is instead scanned from left to right and appended to the table of its
 * layer, which may take several texts to complete. Both report refusal by returning false with a
 * reason in why, and both build their result in a local copy that is stored only once the whole
 * text has passed.
 */
#include "program.h"

#include "textparse.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace motcard {

namespace {

// The letter is stored in upper case, so "x5" and "X5" are the same word and the letter lists
// below need capitals only.
struct Word {
    char letter;
    double value;
};

// Letter/number words after the code; blanks between words are allowed.
// "G21T3,5" carries its second number after a comma (taken as word ',').
bool readWords(const std::string &s, size_t pos, std::vector<Word> *words, std::string *why)
{
    while (pos < s.size()) {
        if (s[pos] == ' ') {
            ++pos;
            continue;
        }
        char letter = s[pos];
        if (letter != ',' && !std::isalpha(static_cast<unsigned char>(letter))) {
            *why = "unexpected character";
            return false;
        }
        ++pos;
        // Blanks may also stand between a letter and its number, so "X 10" reads like "X10".
        skipBlanks(s, pos);
        double v = 0;
        // readNumber moves pos past the number only, which leaves it at the next letter: in
        // "X10Y5" it stops at Y.
        if (!readNumber(s, pos, &v)) {
            *why = std::string("no number after ") + letter;
            return false;
        }
        words->push_back({char(std::toupper(static_cast<unsigned char>(letter))), v});
    }
    return true;
}

// Returns false so that callers can set the reason and leave in one statement; why must not be
// null.
bool fail(std::string *why, const char *text)
{
    *why = text;
    return false;
}

// Takes the words of letters into slots; repeated or foreign letters fail.
bool takeWords(const std::vector<Word> &words, size_t from, size_t to, const char *letters, double *values,
               bool *given, std::string *why)
{
    const size_t n = std::strlen(letters);
    for (size_t k = 0; k < n; ++k)
        given[k] = false;
    for (size_t w = from; w < to; ++w) {
        const char *at = std::strchr(letters, words[w].letter);
        // strchr also finds the terminating zero of letters, which would give a slot one past the
        // end, hence the separate test.
        if (!at || words[w].letter == '\0')
            return fail(why, "word not allowed here");
        const size_t k = size_t(at - letters);
        if (given[k])
            return fail(why, "repeated word");
        given[k] = true;
        values[k] = words[w].value;
    }
    return true;
}

// The laser suffix "M<h>[D<ms>][S1[X..Y..]]" at words[from..].
bool takeSuffix(const std::vector<Word> &words, size_t from, LaserSwitch *sw, std::string *why)
{
    // Without a suffix the switch keeps its defaults, and head 0 means no laser action.
    if (from >= words.size())
        return true;
    const double m = words[from].value;
    // The code arrives as a double here, so comparing with each whole value also refuses fractions
    // such as M1.5.
    if (m != 1 && m != 2 && m != 3 && m != 4)
        return fail(why, "laser code out of range");
    // Codes 1 and 2 address head 1, 3 and 4 head 2; the odd code of each pair switches on.
    // "M2D0S1" therefore gives head 1, off, no delay, synced.
    sw->head = m <= 2 ? 1 : 2;
    sw->on = m == 1 || m == 3;
    double vals[4] = {0, 0, 0, 0};
    bool given[4];
    // Starts after the M word itself. M is not in the list, so a second M in the same suffix is
    // refused.
    if (!takeWords(words, from + 1, words.size(), "DSXY", vals, given, why))
        return false;
    if (given[0] && vals[0] < 0)
        return fail(why, "negative laser delay");
    if (given[1] && vals[1] != 1)
        return fail(why, "S takes 1");
    // A fly-cut point is all or nothing: X or Y alone, or both without S1, is refused.
    if ((given[2] || given[3]) && !(given[1] && given[2] && given[3]))
        return fail(why, "switch point needs S1, X and Y");
    sw->delayMs = vals[0];
    sw->synced = given[1];
    sw->atPoint = given[2];
    sw->x = vals[2];
    sw->y = vals[3];
    return true;
}

} // namespace

// On failure *out is left untouched and *why holds the reason; only a fully checked instruction is
// copied out. The code letter must be a capital, unlike the letters of the words after it.
bool parseProgramLine(const std::string &line, Instruction *out, std::string *why)
{
    Instruction ins;
    ins.text = line;
    if (line.size() < 2 || (line[0] != 'G' && line[0] != 'M'))
        return fail(why, "not a program line");
    size_t pos = 1;
    int code = 0, digits = 0;
    // Up to three digits are taken so that a code that is too long shows up as such: "G100" stops
    // with digits at 3 and is refused, while "G1" and "G01" both give code 1.
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])) && digits < 3) {
        code = code * 10 + (line[pos++] - '0');
        ++digits;
    }
    if (digits == 0 || digits > 2)
        return fail(why, "bad code");
    ins.code = code;
    std::vector<Word> words;
    if (!readWords(line, pos, &words, why))
        return false;
    for (const Word &w : words) {
        // squares and products of the motion stay finite below this
        if (std::fabs(w.value) > 1e100)
            return fail(why, "number out of range");
    }

    if (line[0] == 'M') {
        if (code < 1 || code > 4)
            return fail(why, "unknown laser code");
        ins.kind = Instruction::Laser;
        ins.laser.head = code <= 2 ? 1 : 2;
        ins.laser.on = code == 1 || code == 3;
        double vals[4] = {0, 0, 0, 0};
        bool given[4];
        if (!takeWords(words, 0, words.size(), "DSXY", vals, given, why))
            return false;
        if (vals[0] < 0)
            return fail(why, "negative laser delay");
        if (given[1] && vals[1] != 1)
            return fail(why, "S takes 1");
        if ((given[2] || given[3]) && !(given[2] && given[3]))
            return fail(why, "switch point needs X and Y");
        ins.laser.delayMs = vals[0];
        ins.laser.synced = given[1];
        ins.d = vals[0];
        *out = ins;
        return true;
    }

    // a laser suffix starts at the first M word of a move
    size_t suffixAt = words.size();
    // The split lets a move and its suffix use the same letters. In "G01X10Y0M1D0S1X5Y0" the first
    // X and Y are the end point and the second pair the switch point, with no repeated word.
    for (size_t w = 0; w < words.size(); ++w) {
        if (words[w].letter == 'M') {
            suffixAt = w;
            break;
        }
    }
    // Checks the words before the M against the letters of the move, then hands the rest to
    // takeSuffix, which fills ins.laser.
    auto moveWords = [&](const char *letters, double *vals, bool *given) {
        return takeWords(words, 0, suffixAt, letters, vals, given, why) && takeSuffix(words, suffixAt, &ins.laser, why);
    };
    // For codes that are not moves: an M word anywhere in the line is refused.
    auto plainWords = [&](const char *letters, double *vals, bool *given) {
        if (suffixAt != words.size())
            return fail(why, "no laser suffix on a setting");
        return takeWords(words, 0, words.size(), letters, vals, given, why);
    };

    // Nine slots suit the longest list, that of G26. Shorter lists leave the remaining given flags
    // false, which the tests and copy loops below rely on.
    double vals[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool given[9] = {false, false, false, false, false, false, false, false, false};
    switch (code) {
    case 0:
    case 1:
    case 30: {
        // Only G00 accepts Z. For G01 and G30 slot 2 is never filled, so has[2] stays false.
        if (!moveWords(code == 0 ? "XYZ" : "XY", vals, given))
            return false;
        if (!given[0] && !given[1] && !given[2])
            return fail(why, "a move names no axis");
        ins.kind = code == 0 ? Instruction::Rapid : code == 1 ? Instruction::Line : Instruction::Micro;
        for (int k = 0; k < 3; ++k) {
            ins.has[k] = given[k];
            ins.p[k] = vals[k];
        }
        break;
    }
    case 2:
    case 3:
        if (!moveWords("XYIJ", vals, given))
            return false;
        if (!given[0] || !given[1] || !given[2] || !given[3])
            return fail(why, "an arc needs X, Y, I and J");
        ins.kind = code == 2 ? Instruction::ArcCw : Instruction::ArcCcw;
        ins.has[0] = ins.has[1] = true;
        ins.p[0] = vals[0];
        ins.p[1] = vals[1];
        ins.i = vals[2];
        ins.j = vals[3];
        break;
    case 4:
        if (!plainWords("D", vals, given))
            return false;
        // Zero is a valid dwell, whereas the speed and acceleration codes below demand values
        // above zero.
        if (!given[0] || vals[0] < 0)
            return fail(why, "a dwell needs D >= 0");
        ins.kind = Instruction::Dwell;
        ins.d = vals[0];
        break;
    case 6:
        if (!plainWords("D", vals, given))
            return false;
        if (!given[0] || !(vals[0] > 0))
            return fail(why, "a speed needs D > 0");
        ins.kind = Instruction::Speed;
        ins.d = vals[0];
        break;
    case 7:
        if (!plainWords("XY", vals, given))
            return false;
        if (!given[0] || !given[1] || !(vals[0] > 0) || !(vals[1] > 0))
            return fail(why, "accelerations need X > 0 and Y > 0");
        ins.kind = Instruction::Accel;
        ins.v[0] = vals[0];
        ins.v[1] = vals[1];
        break;
    case 8:
        if (!plainWords("XYIZ", vals, given))
            return false;
        if (!given[0] && !given[1] && !given[2] && !given[3])
            return fail(why, "blending names no value");
        ins.kind = Instruction::Setting;
        break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 22:
        if (!plainWords("XY", vals, given))
            return false;
        if (!given[0] || !given[1])
            return fail(why, "the setting needs X and Y");
        if (vals[0] < 0 || vals[1] < 0)
            return fail(why, "negative setting");
        ins.kind = Instruction::Setting;
        break;
    case 21:
        if (!plainWords("T,", vals, given))
            return false;
        // Comparing with floor admits whole numbers only. "G21T3,5" stores 3 in v[0] and 5 in
        // v[1]; the part after the comma may be left out.
        if (!given[0] || vals[0] < 0 || vals[0] != std::floor(vals[0]) || (given[1] && (vals[1] < 0 || vals[1] != std::floor(vals[1]))))
            return fail(why, "table selection needs whole T numbers");
        ins.kind = Instruction::Setting;
        break;
    case 26: {
        if (!plainWords("XYZUVWABC", vals, given))
            return false;
        int n = 0;
        for (int k = 0; k < 9; ++k)
            n += given[k];
        // Six words must be exactly X, Y, Z, U, V and W. Counting alone would let a mix such as X,
        // Y, Z, U, V, A through.
        const bool six = n == 6 && given[0] && given[1] && given[2] && given[3] && given[4] && given[5];
        if (!six && n != 9)
            return fail(why, "pulse output needs X to W (and A to C)");
        ins.kind = Instruction::Setting;
        break;
    }
    default:
        return fail(why, "unknown code");
    }
    // Only settings are copied here, since the other kinds have filled their own fields. An absent
    // word reads as 0 in v, and no flag tells it from a given 0.
    for (int k = 0; k < 9; ++k) {
        if (given[k] && ins.kind == Instruction::Setting)
            ins.v[k] = vals[k];
    }
    *out = ins;
    return true;
}

// ---------------------------------------------------------------- tables

void CurveTables::clear()
{
    m_power.clear();
    m_frequency.clear();
}

// Scans without skipping blanks, so a blank anywhere in the text makes it fail. Several texts may
// build one table: with N4, one can bring D0 and D1 and the next D2 and D3, each repeating the
// header.
bool CurveTables::accept(const std::string &text, std::string *why)
{
    if (!startsWith(text, "G20T") || text.empty() || text.back() != '>')
        return fail(why, "a table text is G20T...>");
    const std::string s = text.substr(0, text.size() - 1);
    size_t p = 4;
    long layer = 0;
    if (!readInt(s, p, &layer) || layer < 0 || layer > 1000)
        return fail(why, "bad layer");
    if (p >= s.size() || s[p] != 'F')
        return fail(why, "no F");
    ++p;
    bool freqTable = false;
    double headerFreq = 0;
    // p may equal s.size() here, which compare accepts; the number branch then fails cleanly on
    // the empty rest.
    if (s.compare(p, 3, "VAR") == 0) {
        freqTable = true;
        p += 3;
    } else if (!readNumber(s, p, &headerFreq) || headerFreq < 0) {
        return fail(why, "bad frequency");
    }
    if (p >= s.size() || s[p] != 'N')
        return fail(why, "no N");
    ++p;
    long n = 0;
    if (!readInt(s, p, &n) || n < 1 || n > 100000)
        return fail(why, "bad point count");
    std::map<int, CurveTable> &tables = freqTable ? m_frequency : m_power;
    // Entries are added to a copy, so a bad entry further on cannot leave half a text in the
    // stored table.
    CurveTable next = tables[int(layer)];
    // A different point count, or a table that is already full, starts the layer afresh; otherwise
    // this text continues the unfinished one.
    if (next.points != int(n) || next.complete()) {
        // a new table of that layer
        next = CurveTable();
        next.points = int(n);
    }
    // Every text carries the header, so the frequency of the last accepted one counts.
    next.frequency = headerFreq;
    const char valueLetter = freqTable ? 'F' : 'P';
    int entries = 0;
    while (p < s.size()) {
        long j = 0;
        double v = 0, value = 0;
        if (s[p] != 'D')
            return fail(why, "entry without D");
        ++p;
        // The index must equal the number of entries held so far, which rules out gaps, repeats
        // and more than n points. After D0 and D1 only D2 is accepted.
        if (!readInt(s, p, &j) || j != long(next.speed.size()) || j >= n)
            return fail(why, "entry out of order");
        if (p >= s.size() || s[p] != 'V')
            return fail(why, "entry without V");
        ++p;
        if (!readNumber(s, p, &v))
            return fail(why, "bad V");
        if (p >= s.size() || s[p] != valueLetter)
            return fail(why, "entry without its value");
        ++p;
        if (!readNumber(s, p, &value))
            return fail(why, "bad value");
        next.speed.push_back(v);
        next.value.push_back(value);
        ++entries;
    }
    if (entries == 0)
        return fail(why, "a table text without entries");
    tables[int(layer)] = next;
    return true;
}

} // namespace motcard

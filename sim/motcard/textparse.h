// Reading the card's command texts: numbers in the printf forms the program
// writes, trimmed words and a formatter for the answers.
#pragma once

#include <string>

namespace motcard {

std::string trim(const std::string &s);
std::string lower(std::string s);
bool startsWith(const std::string &s, const char *prefix);

// A finite decimal number at s[pos] (integers, signs, fixed decimals,
// exponents); advances pos. False for none, for "inf"/"nan"/hex forms and for
// values that overflow to infinity.
bool readNumber(const std::string &s, size_t &pos, double *value);
// A signed decimal integer of at most 15 digits at s[pos]; advances pos.
bool readInt(const std::string &s, size_t &pos, long *value);
// The whole text (blanks around allowed) is one number.
bool parseNumber(const std::string &s, double *value);
// Skips blanks at s[pos].
void skipBlanks(const std::string &s, size_t &pos);

// A position or speed as the card reports it: counts within the card's 32-bit
// counters (NaN as 0), speeds within +-1e12.
long reportedCounts(double counts);
double reportedSpeed(double speed);

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The program hands file paths over in GB18030; the file system here is UTF-8.
std::string localPath(const char *gbPath);

} // namespace motcard

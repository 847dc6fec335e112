#pragma once
// Text helpers shared by the build-time property generators (the settings
// and the process-parameter tables).

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace vxgen {

inline std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Strips blanks and carriage returns at both ends.
inline std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

inline bool isIdentifier(const std::string &s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// "lineSpeed" -> "setLineSpeed" (with prefix "set").
inline std::string prefixed(const std::string &prefix, const std::string &name)
{
    std::string s = name;
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return prefix + s;
}

// Whether name ends in suffix and the rest is another property of names.
template <typename Names>
bool collidesWithGenerated(const std::string &name, const std::string &suffix, const Names &names)
{
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
           && names.count(name.substr(0, name.size() - suffix.size()));
}

// Writes a generated file; a failed write stops the build.
inline void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
        std::cerr << path << ": error: cannot be written\n";
        std::exit(1);
    }
}

} // namespace vxgen

// Build-time generator of the settings object's property code.
//
// Reads every property table (src/settings/properties/*.tsv) and writes
// kusersetting_generated.h / kusersetting_generated.cpp: the class
// KUserSettingBase with one field, accessor, setter and change signal per
// property, the Q_PROPERTY lines, the GetAt/SetAt slots of the indexed lists,
// the per-class JSON load/write functions and the static property table.
//
// Row format (one TAB between fields; '#' lines and empty lines are ignored):
//   index  name  kind  default  stored  flags
// flags: - or a comma list of trunc, indexed, hash, nosave and min=VALUE (a
// double property's smallest value; the setter raises smaller values to it).
//
// Usage: vx_settings_gen <output-dir> <table.tsv>...
// Any malformed row, or an index or name that appears twice, stops the build
// with "file:line: error: ...".

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vxgentext.h"

namespace {

using vxgen::isIdentifier;
using vxgen::split;
using vxgen::trim;
using vxgen::writeFile;

enum class Kind { Bool, Int, Double, String, Point, DoubleList, IntList, BoolList, StringList };
enum class Stored { User, Platform, Split, File, No };

enum Flag : unsigned { Trunc = 1, Indexed = 2, Hash = 4, NoSave = 8 };

struct Row
{
    std::string file;
    int line = 0;
    int index = 0;
    std::string name;
    Kind kind = Kind::Bool;
    Stored stored = Stored::No;
    unsigned flags = 0;
    std::string minimum;     // C++ expression of the smallest value a double takes ("" for none)
    std::string cppDefault;  // C++ expression of the default value
    std::string jsonDefault; // JSON text of the default value
};

struct Failure
{
    std::string message;
};

[[noreturn]] void fail(const std::string &msg) { throw Failure{msg}; }

// The tables may carry the typographic minus sign (U+2212); it means '-'.
std::string normaliseMinus(const std::string &s)
{
    static const std::string minus = "\xE2\x88\x92";
    std::string out = s;
    size_t p;
    while ((p = out.find(minus)) != std::string::npos)
        out.replace(p, minus.size(), "-");
    return out;
}

const char *kindEnum(Kind k)
{
    switch (k) {
    case Kind::Bool: return "KSettingKind::Bool";
    case Kind::Int: return "KSettingKind::Int";
    case Kind::Double: return "KSettingKind::Double";
    case Kind::String: return "KSettingKind::String";
    case Kind::Point: return "KSettingKind::Point";
    case Kind::DoubleList: return "KSettingKind::DoubleList";
    case Kind::IntList: return "KSettingKind::IntList";
    case Kind::BoolList: return "KSettingKind::BoolList";
    case Kind::StringList: return "KSettingKind::StringList";
    }
    return "?";
}

const char *storedEnum(Stored s)
{
    switch (s) {
    case Stored::User: return "KSettingStored::User";
    case Stored::Platform: return "KSettingStored::Platform";
    case Stored::Split: return "KSettingStored::Split";
    case Stored::File: return "KSettingStored::File";
    case Stored::No: return "KSettingStored::No";
    }
    return "?";
}

// C++ type held by the field.
std::string cppType(Kind k)
{
    switch (k) {
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Double: return "double";
    case Kind::String: return "QString";
    case Kind::Point: return "QPointF";
    case Kind::DoubleList: return "QList<double>";
    case Kind::IntList: return "QList<int>";
    case Kind::BoolList: return "QList<bool>";
    case Kind::StringList: return "QStringList";
    }
    return "?";
}

bool passByValue(Kind k) { return k == Kind::Bool || k == Kind::Int || k == Kind::Double; }

std::string paramType(Kind k) { return passByValue(k) ? cppType(k) + " " : "const " + cppType(k) + " &"; }

bool isList(Kind k)
{
    return k == Kind::DoubleList || k == Kind::IntList || k == Kind::BoolList || k == Kind::StringList;
}

Kind elementKind(Kind k)
{
    switch (k) {
    case Kind::DoubleList: return Kind::Double;
    case Kind::IntList: return Kind::Int;
    case Kind::BoolList: return Kind::Bool;
    case Kind::StringList: return Kind::String;
    default: return k;
    }
}

std::string setterName(const std::string &name) { return vxgen::prefixed("set", name); }

// ---- default values --------------------------------------------------------

struct Value
{
    std::string cpp;
    std::string json;
};

Value parseBool(const std::string &t)
{
    if (t == "true" || t == "false")
        return {t, t};
    fail("bool default must be true or false, not '" + t + "'");
}

Value parseInt(const std::string &raw)
{
    const std::string t = normaliseMinus(raw);
    if (t.empty())
        fail("empty int default");
    long long v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size())
        fail("int default must be an integer, not '" + raw + "'");
    if (v < -2147483648LL || v > 2147483647LL)
        fail("int default out of range: '" + raw + "'");
    const std::string s = std::to_string(v);
    // INT_MIN cannot be written as a literal of type int.
    return {v == -2147483648LL ? "(-2147483647 - 1)" : s, s};
}

std::string formatDouble(double d)
{
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
    (void)ec;
    return std::string(buf, p);
}

Value parseDouble(const std::string &raw)
{
    std::string t = normaliseMinus(raw);
    if (t.empty())
        fail("empty double default");
    // Plain decimal literal only: digits, one optional '.', optional exponent.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        fail("double default must be a number, not '" + raw + "'");
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t exp = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++exp;
        }
        if (exp == 0)
            fail("double default has an empty exponent: '" + raw + "'");
    }
    if (i != t.size())
        fail("double default must be a plain number, not '" + raw + "'");
    errno = 0;
    const double d = std::strtod(t.c_str(), nullptr);
    if (errno == ERANGE)
        fail("double default out of range: '" + raw + "'");
    std::string s = formatDouble(d);
    std::string cpp = s;
    if (cpp.find_first_of(".e") == std::string::npos)
        cpp += ".0";
    return {cpp, s};
}

// Parses a C++-style double-quoted literal into its UTF-8 text.
std::string parseQuoted(const std::string &t)
{
    if (t.size() < 2 || t.front() != '"' || t.back() != '"')
        fail("string default must be a double-quoted literal, not '" + t + "'");
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        char c = t[i];
        if (c == '"')
            fail("unescaped '\"' inside string default " + t);
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= t.size())
            fail("string default ends with a lone backslash: " + t);
        char e = t[++i];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: fail(std::string("unknown escape '\\") + e + "' in string default " + t);
        }
    }
    return out;
}

std::string cppStringLiteral(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '?': out += "\\?"; break; // never form a trigraph
        default: out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonStringLiteral(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

Value parseString(const std::string &t)
{
    const std::string text = parseQuoted(t);
    if (text.empty())
        return {"QString()", "\"\""};
    return {"QString::fromUtf8(" + cppStringLiteral(text) + ")", jsonStringLiteral(text)};
}

Value parseScalar(Kind k, const std::string &t)
{
    switch (k) {
    case Kind::Bool: return parseBool(t);
    case Kind::Int: return parseInt(t);
    case Kind::Double: return parseDouble(t);
    case Kind::String: return parseString(t);
    default: fail("internal: not a scalar kind");
    }
}

Value zeroValue(Kind k)
{
    switch (k) {
    case Kind::Bool: return {"false", "false"};
    case Kind::Int: return {"0", "0"};
    case Kind::Double: return {"0.0", "0"};
    case Kind::String: return {"QString()", "\"\""};
    case Kind::Point: return {"QPointF(0.0, 0.0)", "[0,0]"};
    default: return {cppType(k) + "()", "[]"};
    }
}

// Splits "a,b,c" at commas outside double quotes.
std::vector<std::string> splitElements(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted && c == '\\' && i + 1 < s.size()) {
            cur += c;
            cur += s[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (quoted)
        fail("unterminated string in list default");
    out.push_back(trim(cur));
    return out;
}

Value parseList(Kind k, const std::string &t)
{
    const Kind ek = elementKind(k);
    std::vector<Value> elems;
    const size_t star = t.find('*');
    if (!t.empty() && t.front() == '[') {
        if (t.back() != ']')
            fail("list default '" + t + "' lacks the closing ']'");
        const std::string inner = trim(t.substr(1, t.size() - 2));
        if (!inner.empty())
            for (const std::string &e : splitElements(inner))
                elems.push_back(parseScalar(ek, e));
    } else if (star != std::string::npos && (t.front() != '"')) {
        const std::string count = t.substr(0, star);
        int n = 0;
        auto [p, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
        if (ec != std::errc() || p != count.data() + count.size() || n < 0 || n > 100000)
            fail("list default '" + t + "': the count before '*' must be a non-negative integer");
        const Value v = parseScalar(ek, t.substr(star + 1));
        elems.assign(static_cast<size_t>(n), v);
    } else {
        fail("list default must be N*value, [a,b,...] or -, not '" + t + "'");
    }
    std::string cpp = cppType(k) + "{";
    std::string json = "[";
    for (size_t i = 0; i < elems.size(); ++i) {
        if (i) {
            cpp += ", ";
            json += ",";
        }
        cpp += elems[i].cpp;
        json += elems[i].json;
    }
    return {cpp + "}", json + "]"};
}

Value parsePoint(const std::string &t)
{
    const std::vector<std::string> xy = split(t, ',');
    if (xy.size() != 2)
        fail("point default must be x,y, not '" + t + "'");
    const Value x = parseDouble(trim(xy[0]));
    const Value y = parseDouble(trim(xy[1]));
    return {"QPointF(" + x.cpp + ", " + y.cpp + ")", "[" + x.json + "," + y.json + "]"};
}

Value parseDefault(Kind k, const std::string &t)
{
    if (t == "-")
        return zeroValue(k);
    if (k == Kind::Point)
        return parsePoint(t);
    if (isList(k))
        return parseList(k, t);
    return parseScalar(k, t);
}

// ---- rows -------------------------------------------------------------------

Kind parseKind(const std::string &s)
{
    static const std::map<std::string, Kind> kinds = {
        {"bool", Kind::Bool},        {"int", Kind::Int},         {"double", Kind::Double},
        {"string", Kind::String},    {"point", Kind::Point},     {"doublelist", Kind::DoubleList},
        {"intlist", Kind::IntList},  {"boollist", Kind::BoolList}, {"stringlist", Kind::StringList}};
    auto it = kinds.find(s);
    if (it == kinds.end())
        fail("unknown kind '" + s + "' (bool int double string point doublelist intlist boollist stringlist)");
    return it->second;
}

Stored parseStored(const std::string &s)
{
    static const std::map<std::string, Stored> classes = {{"user", Stored::User},
                                                          {"platform", Stored::Platform},
                                                          {"split", Stored::Split},
                                                          {"file", Stored::File},
                                                          {"no", Stored::No}};
    auto it = classes.find(s);
    if (it == classes.end())
        fail("unknown stored class '" + s + "' (user platform split file no)");
    return it->second;
}

unsigned parseFlags(const std::string &s, std::string *minimum)
{
    if (s == "-")
        return 0;
    unsigned flags = 0;
    for (const std::string &raw : split(s, ',')) {
        const std::string f = trim(raw);
        if (f.rfind("min=", 0) == 0) {
            // min=VALUE: a double property's setter raises smaller values
            // (and NaN) to VALUE.
            const std::string v = f.substr(4);
            double parsed = 0.0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size())
                fail("flag min= needs a number, not '" + v + "'");
            *minimum = v;
            continue;
        }
        if (f == "trunc")
            flags |= Trunc;
        else if (f == "indexed")
            flags |= Indexed;
        else if (f == "hash")
            flags |= Hash;
        else if (f == "nosave")
            flags |= NoSave;
        else
            fail("unknown flag '" + f + "' (trunc indexed hash nosave min=VALUE, or -)");
    }
    return flags;
}

void checkCombination(const Row &r)
{
    if ((r.flags & Trunc) && r.kind != Kind::Int)
        fail("flag trunc applies to int properties only");
    if (!r.minimum.empty() && r.kind != Kind::Double)
        fail("flag min= applies to double properties only");
    if ((r.flags & Indexed) && r.kind != Kind::DoubleList)
        fail("flag indexed applies to doublelist properties only");
    if ((r.flags & Hash) && r.kind != Kind::String)
        fail("flag hash applies to string properties only");
    if ((r.flags & Hash) && r.stored != Stored::User && r.stored != Stored::Platform)
        fail("a hash property must be stored as user or platform");
    if (r.kind == Kind::BoolList && r.stored != Stored::No)
        fail("boollist properties are never stored (stored must be no)");
    if ((r.kind == Kind::StringList) != (r.stored == Stored::File))
        fail("stringlist properties, and only they, are stored as file");
}

Row parseRow(const std::string &file, int lineNo, const std::string &line)
{
    Row r;
    r.file = file;
    r.line = lineNo;
    const std::vector<std::string> f = split(line, '\t');
    if (f.size() != 6)
        fail("expected 6 TAB-separated fields (index name kind default stored flags), found "
             + std::to_string(f.size()));
    for (size_t i = 0; i < f.size(); ++i)
        if (trim(f[i]).empty())
            fail("field " + std::to_string(i + 1) + " is empty (write - for none)");

    const std::string idx = trim(f[0]);
    auto [p, ec] = std::from_chars(idx.data(), idx.data() + idx.size(), r.index);
    if (ec != std::errc() || p != idx.data() + idx.size() || r.index < 0)
        fail("index must be a non-negative integer, not '" + idx + "'");

    r.name = trim(f[1]);
    if (!isIdentifier(r.name))
        fail("name '" + r.name + "' is not a C++ identifier");
    r.kind = parseKind(trim(f[2]));
    r.stored = parseStored(trim(f[4]));
    r.flags = parseFlags(trim(f[5]), &r.minimum);
    checkCombination(r);
    const Value v = parseDefault(r.kind, trim(f[3]));
    r.cppDefault = v.cpp;
    r.jsonDefault = v.json;
    return r;
}

std::vector<Row> readTables(const std::vector<std::string> &files)
{
    std::vector<Row> rows;
    std::vector<std::string> errors;
    for (const std::string &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            errors.push_back(file + ": error: cannot be read");
            continue;
        }
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
                line.erase(0, 3);
            if (trim(line).empty() || trim(line)[0] == '#')
                continue;
            try {
                rows.push_back(parseRow(file, lineNo, line));
            } catch (const Failure &e) {
                errors.push_back(file + ":" + std::to_string(lineNo) + ": error: " + e.message);
            }
        }
    }

    std::map<int, const Row *> byIndex;
    std::map<std::string, const Row *> byName;
    for (const Row &r : rows) {
        const std::string where = r.file + ":" + std::to_string(r.line);
        auto i = byIndex.find(r.index);
        if (i != byIndex.end())
            errors.push_back(where + ": error: index " + std::to_string(r.index) + " of '" + r.name
                             + "' is already taken by '" + i->second->name + "' at " + i->second->file
                             + ":" + std::to_string(i->second->line));
        else
            byIndex[r.index] = &r;
        auto n = byName.find(r.name);
        if (n != byName.end())
            errors.push_back(where + ": error: property '" + r.name + "' already defined at "
                             + n->second->file + ":" + std::to_string(n->second->line));
        else
            byName[r.name] = &r;
    }
    // Generated member names must not collide with another property's.
    for (const Row &r : rows)
        for (const char *suffix : {"Changed", "GetAt", "SetAt"}) {
            const std::string s = suffix;
            if (vxgen::collidesWithGenerated(r.name, s, byName))
                errors.push_back(r.file + ":" + std::to_string(r.line) + ": error: property '" + r.name
                                 + "' collides with a generated member of '"
                                 + r.name.substr(0, r.name.size() - s.size()) + "'");
        }

    if (!errors.empty()) {
        for (const std::string &e : errors)
            std::cerr << e << "\n";
        std::cerr << "settings property tables: " << errors.size() << " error(s)\n";
        std::exit(1);
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.index < b.index; });
    return rows;
}

// ---- code emission ------------------------------------------------------------

bool published(const Row &r) { return !(r.flags & Hash); }

std::string jsonReader(const Row &r, Kind k)
{
    switch (k) {
    case Kind::Bool: return "KSettingKinds::readBool";
    case Kind::Int: return (r.flags & Trunc) ? "KSettingKinds::readIntTrunc" : "KSettingKinds::readInt";
    case Kind::Double: return "KSettingKinds::readDouble";
    case Kind::String: return "KSettingKinds::readString";
    case Kind::Point: return "KSettingKinds::readPoint";
    default: return "?";
    }
}

void emitLoad(std::ostream &o, const Row &r)
{
    const std::string key = "QStringLiteral(\"" + r.name + "\")";
    o << "    {\n        const auto it = obj.constFind(" << key << ");\n";
    o << "        if (it != obj.constEnd()) {\n";
    switch (r.kind) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::Double:
    case Kind::Point:
        o << "            " << setterName(r.name) << "(" << jsonReader(r, r.kind) << "(it.value()));\n";
        break;
    case Kind::String:
        if (r.flags & Hash) {
            o << "            QString text;\n";
            o << "            if (acceptHashValue(\"" << r.name << "\", it.value(), &text))\n";
            o << "                m_" << r.name << " = text;\n";
        } else {
            // Strings load without comparing and without a change signal.
            o << "            m_" << r.name << " = KSettingKinds::readString(it.value());\n";
        }
        break;
    case Kind::DoubleList:
    case Kind::IntList: {
        // Element-wise into the existing list; one change signal per element written.
        o << "            const QJsonArray a = it.value().toArray();\n";
        o << "            const int n = std::min(int(a.size()), int(m_" << r.name << ".size()));\n";
        o << "            for (int i = 0; i < n; ++i) {\n";
        o << "                m_" << r.name << "[i] = " << jsonReader(r, elementKind(r.kind)) << "(a.at(i));\n";
        o << "                emit " << r.name << "Changed();\n";
        o << "            }\n";
        break;
    }
    default:
        break;
    }
    o << "        }\n    }\n";
}

void emitWrite(std::ostream &o, const Row &r)
{
    o << "    obj.insert(QStringLiteral(\"" << r.name << "\"), KSettingKinds::toJson(m_" << r.name << "));\n";
}

std::string header(const std::vector<Row> &rows)
{
    std::ostringstream o;
    o << "#pragma once\n"
         "// Generated by vx_settings_gen from src/settings/properties/*.tsv. Do not edit.\n\n"
         "#include <QJsonObject>\n#include <QList>\n#include <QObject>\n#include <QPointF>\n"
         "#include <QString>\n#include <QStringList>\n#include <QVector>\n\n"
         "#include \"kusersettingkinds.h\"\n\n"
         "// Fields, accessors, setters, change signals and JSON passes of every settings\n"
         "// property. KUserSetting (kusersetting.h) is the class the program uses.\n"
         "class KUserSettingBase : public QObject\n{\n    Q_OBJECT\n";
    for (const Row &r : rows)
        if (published(r))
            o << "    Q_PROPERTY(" << cppType(r.kind) << " " << r.name << " READ " << r.name << " WRITE "
              << setterName(r.name) << " NOTIFY " << r.name << "Changed)\n";
    o << "\npublic:\n"
         "    explicit KUserSettingBase(QObject *parent = nullptr);\n"
         "    ~KUserSettingBase() override;\n\n"
         "    // Every property of the table, in declaration order.\n"
         "    static const QVector<KSettingProperty> &propertyTable();\n\n";
    for (const Row &r : rows) {
        if (!published(r))
            continue;
        o << "    " << (passByValue(r.kind) ? cppType(r.kind) : "const " + cppType(r.kind) + " &") << " "
          << r.name << "() const { return m_" << r.name << "; }\n";
        o << "    void " << setterName(r.name) << "(" << paramType(r.kind) << "value);\n";
    }
    o << "\npublic slots:\n";
    for (const Row &r : rows)
        if (r.flags & Indexed) {
            o << "    double " << r.name << "GetAt(int idx) const;\n";
            o << "    bool " << r.name << "SetAt(int idx, double value);\n";
        }
    o << "\nsignals:\n";
    for (const Row &r : rows)
        o << "    void " << r.name << "Changed();\n";
    o << "\nprotected:\n"
         "    // Secret properties: C++ access for the owning class only.\n";
    for (const Row &r : rows) {
        if (published(r))
            continue;
        o << "    const " << cppType(r.kind) << " &" << r.name << "() const { return m_" << r.name << "; }\n";
        o << "    void " << setterName(r.name) << "(" << paramType(r.kind) << "value);\n";
    }
    o << "\n"
         "    // One pass per storage class over the keys present in obj (load) or\n"
         "    // over every key of the class (write).\n"
         "    void loadUserKeys(const QJsonObject &obj);\n"
         "    void loadPlatformKeys(const QJsonObject &obj);\n"
         "    void loadSplitKeys(const QJsonObject &obj);\n"
         "    void loadHashKeys(const QJsonObject &obj);\n"
         "    void writeUserKeys(QJsonObject &obj) const;\n"
         "    void writePlatformKeys(QJsonObject &obj) const;\n"
         "    void writeSplitKeys(QJsonObject &obj) const;\n"
         "    void writeHashKeys(QJsonObject &obj) const;\n"
         "    // Keys of the hash properties.\n"
         "    static QStringList hashKeys();\n\n"
         "    // Decides whether a stored value of a hash property is taken (defined\n"
         "    // by the owning class); on true *text receives the value.\n"
         "    static bool acceptHashValue(const char *key, const QJsonValue &value, QString *text);\n\n"
         "private:\n";
    for (const Row &r : rows)
        o << "    " << cppType(r.kind) << " m_" << r.name << "{};\n";
    o << "};\n";
    return o.str();
}

std::string source(const std::vector<Row> &rows)
{
    std::ostringstream o;
    o << "// Generated by vx_settings_gen from src/settings/properties/*.tsv. Do not edit.\n\n"
         "#include \"kusersetting_generated.h\"\n\n#include <QJsonArray>\n\n#include <algorithm>\n\n";

    o << "KUserSettingBase::KUserSettingBase(QObject *parent)\n    : QObject(parent)\n{\n"
         "    // Defaults through the setter convention; nothing is connected yet.\n";
    for (const Row &r : rows)
        o << "    " << setterName(r.name) << "(" << r.cppDefault << ");\n";
    o << "}\n\nKUserSettingBase::~KUserSettingBase() = default;\n\n";

    o << "const QVector<KSettingProperty> &KUserSettingBase::propertyTable()\n{\n"
         "    static const QVector<KSettingProperty> table = {\n";
    for (const Row &r : rows) {
        std::string flags;
        auto add = [&](unsigned f, const char *n) {
            if (r.flags & f)
                flags += std::string(flags.empty() ? "" : " | ") + "KSettingProperty::" + n;
        };
        add(Trunc, "Trunc");
        add(Indexed, "Indexed");
        add(Hash, "Hash");
        add(NoSave, "NoSave");
        if (flags.empty())
            flags = "0u";
        o << "        {" << r.index << ", \"" << r.name << "\", " << kindEnum(r.kind) << ", "
          << storedEnum(r.stored) << ", " << flags << ", " << cppStringLiteral(r.jsonDefault) << "},\n";
    }
    o << "    };\n    return table;\n}\n\n";

    for (const Row &r : rows) {
        o << "void KUserSettingBase::" << setterName(r.name) << "(" << paramType(r.kind) << "value)\n{\n";
        if (!r.minimum.empty())
            o << "    if (!(value >= " << r.minimum << "))\n        value = " << r.minimum << ";\n";
        o << "    if (KSettingKinds::same(m_" << r.name << ", value))\n        return;\n"
          << "    m_" << r.name << " = value;\n    emit " << r.name << "Changed();\n}\n\n";
        if (r.flags & Indexed) {
            o << "double KUserSettingBase::" << r.name << "GetAt(int idx) const\n{\n"
              << "    if (idx < 0 || idx >= m_" << r.name << ".size())\n        return 0.0;\n"
              << "    return m_" << r.name << ".at(idx);\n}\n\n";
            o << "bool KUserSettingBase::" << r.name << "SetAt(int idx, double value)\n{\n"
              << "    if (idx < 0 || idx >= m_" << r.name << ".size())\n        return false;\n"
              << "    m_" << r.name << "[idx] = value;\n    emit " << r.name << "Changed();\n"
              << "    return true;\n}\n\n";
        }
    }

    // One generated function per key class: its signature, then one block per
    // row of that class.
    auto pass = [&](const char *signature, auto pred, auto emitRow) {
        o << "void KUserSettingBase::" << signature << "\n{\n";
        bool any = false;
        for (const Row &r : rows)
            if (pred(r)) {
                emitRow(o, r);
                any = true;
            }
        if (!any)
            o << "    Q_UNUSED(obj)\n";
        o << "}\n\n";
    };
    auto loadPass = [&](const std::string &fn, auto pred) {
        pass((fn + "(const QJsonObject &obj)").c_str(), pred, emitLoad);
    };
    auto writePass = [&](const std::string &fn, auto pred) {
        pass((fn + "(QJsonObject &obj) const").c_str(), pred, emitWrite);
    };
    auto plain = [](Stored s) {
        return [s](const Row &r) { return r.stored == s && !(r.flags & Hash); };
    };
    auto hashed = [](const Row &r) { return (r.flags & Hash) != 0; };
    loadPass("loadUserKeys", plain(Stored::User));
    loadPass("loadPlatformKeys", plain(Stored::Platform));
    loadPass("loadSplitKeys", plain(Stored::Split));
    loadPass("loadHashKeys", hashed);
    writePass("writeUserKeys", plain(Stored::User));
    writePass("writePlatformKeys", plain(Stored::Platform));
    writePass("writeSplitKeys", plain(Stored::Split));
    writePass("writeHashKeys", hashed);

    o << "QStringList KUserSettingBase::hashKeys()\n{\n    return QStringList{";
    bool first = true;
    for (const Row &r : rows)
        if (r.flags & Hash) {
            o << (first ? "" : ", ") << "QStringLiteral(\"" << r.name << "\")";
            first = false;
        }
    o << "};\n}\n";
    return o.str();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: vx_settings_gen <output-dir> <table.tsv>...\n";
        return 2;
    }
    const std::string outDir = argv[1];
    std::vector<std::string> files(argv + 2, argv + argc);
    std::sort(files.begin(), files.end());
    const std::vector<Row> rows = readTables(files);
    writeFile(outDir + "/kusersetting_generated.h", header(rows));
    writeFile(outDir + "/kusersetting_generated.cpp", source(rows));
    return 0;
}

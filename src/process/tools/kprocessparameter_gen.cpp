// Build-time generator of the process-parameter property code.
//
// Reads the property table (src/process/properties/processparameter.tsv) and
// writes kprocessparameter_generated.h / .cpp: the plain value record
// KProcessParameterData (the cutting job's snapshot) and the class
// KProcessParameterBase with one accessor, setter and change signal per
// property, the Q_PROPERTY lines, the GetAt/SetAt slots, the layer copy, the
// JSON form of the whole object and of one layer, and the property table.
//
// Row format (one TAB between fields; '#' lines and empty lines are ignored):
//   name  kind  default  min  max  flags
//
// Usage: vx_process_gen <output-dir> <table.tsv>
// A malformed row, a name that appears twice or a default outside its own
// range stops the build with "file:line: error: ...".

#include <cctype>
#include <cerrno>
#include <cmath>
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

enum class Kind { Bools, Doubles, Ints, Strings, Int, String, Names };

enum Flag : unsigned { Entry = 1, NoSetter = 2, JsonTrunc = 4, JsonWhole = 8, StoreTrunc = 16, StoreWhole = 32 };

struct Row
{
    int line = 0;
    std::string name;
    Kind kind = Kind::Bools;
    std::string def;        // default as written in the table
    std::string min = "-";  // bound as written
    std::string max = "-";
    unsigned flags = 0;
};

struct Failure
{
    std::string message;
};

[[noreturn]] void fail(const std::string &msg) { throw Failure{msg}; }

bool isLayerList(Kind k) { return k == Kind::Bools || k == Kind::Doubles || k == Kind::Ints || k == Kind::Strings; }
bool isNumber(Kind k) { return k == Kind::Doubles || k == Kind::Ints || k == Kind::Int; }
bool isText(Kind k) { return k == Kind::Strings || k == Kind::String || k == Kind::Names; }

// Element type of a list, or the type of a single value.
std::string elemType(Kind k)
{
    switch (k) {
    case Kind::Bools: return "bool";
    case Kind::Doubles: return "double";
    case Kind::Ints:
    case Kind::Int: return "int";
    case Kind::Strings:
    case Kind::String: return "QString";
    case Kind::Names: return "QString";
    }
    return "?";
}

std::string fieldType(Kind k)
{
    switch (k) {
    case Kind::Bools: return "QList<bool>";
    case Kind::Doubles: return "QList<double>";
    case Kind::Ints: return "QList<int>";
    case Kind::Strings:
    case Kind::Names: return "QStringList";
    case Kind::Int: return "int";
    case Kind::String: return "QString";
    }
    return "?";
}

bool byValue(Kind k) { return k == Kind::Int; }
std::string paramType(Kind k) { return byValue(k) ? fieldType(k) + " " : "const " + fieldType(k) + " &"; }
std::string elemParam(Kind k) { return k == Kind::Strings ? "const QString &" : elemType(k) + " "; }

std::string setterName(const Row &r) { return vxgen::prefixed((r.flags & NoSetter) ? "write" : "set", r.name); }

const char *kindEnum(Kind k)
{
    switch (k) {
    case Kind::Bools: return "KProcessProperty::Bools";
    case Kind::Doubles: return "KProcessProperty::Doubles";
    case Kind::Ints: return "KProcessProperty::Ints";
    case Kind::Strings: return "KProcessProperty::Strings";
    case Kind::Int: return "KProcessProperty::Int";
    case Kind::String: return "KProcessProperty::String";
    case Kind::Names: return "KProcessProperty::Names";
    }
    return "?";
}

double parseNumber(const std::string &t, const std::string &what)
{
    if (t.empty())
        fail("empty " + what);
    char *end = nullptr;
    errno = 0;
    const double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d))
        fail(what + " must be a finite number, not '" + t + "'");
    return d;
}

std::string quotedText(const std::string &t)
{
    if (t.size() < 2 || t.front() != '"' || t.back() != '"')
        fail("text default must be a double-quoted literal, not '" + t + "'");
    const std::string inner = t.substr(1, t.size() - 2);
    for (char c : inner)
        if (c == '"' || c == '\\')
            fail("text default may not hold '\"' or '\\': " + t);
    return inner;
}

std::string cppText(const std::string &text)
{
    return text.empty() ? "QString()" : "QString::fromUtf8(\"" + text + "\")";
}

// C++ expression of one element's default.
std::string elemDefault(const Row &r)
{
    switch (r.kind) {
    case Kind::Bools:
        if (r.def != "true" && r.def != "false")
            fail("bool default must be true or false, not '" + r.def + "'");
        return r.def;
    case Kind::Doubles: {
        parseNumber(r.def, "double default");
        std::string s = r.def;
        if (s.find_first_of(".eE") == std::string::npos)
            s += ".0";
        return s;
    }
    case Kind::Ints:
    case Kind::Int: {
        const double d = parseNumber(r.def, "int default");
        if (d != std::floor(d) || std::fabs(d) > 2147483647.0)
            fail("int default must be a whole 32-bit number, not '" + r.def + "'");
        return r.def;
    }
    case Kind::Strings:
    case Kind::String: return cppText(quotedText(r.def));
    case Kind::Names: break;
    }
    return "?";
}

std::vector<std::string> namesDefault(const Row &r)
{
    const std::string &t = r.def;
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        fail("names default must be [\"a\",\"b\",...], not '" + t + "'");
    std::vector<std::string> out;
    const std::string inner = trim(t.substr(1, t.size() - 2));
    if (inner.empty())
        return out;
    for (const std::string &e : split(inner, ','))
        out.push_back(quotedText(trim(e)));
    return out;
}

std::string boundExpr(const std::string &b, bool upper)
{
    if (b == "-")
        return upper ? "1e300" : "-1e300";
    return b;
}

unsigned parseFlags(const std::string &s)
{
    if (s == "-")
        return 0;
    static const std::map<std::string, unsigned> names = {{"entry", Entry},          {"nosetter", NoSetter},
                                                          {"json-trunc", JsonTrunc}, {"json-whole", JsonWhole},
                                                          {"store-trunc", StoreTrunc}, {"store-whole", StoreWhole}};
    unsigned flags = 0;
    for (const std::string &raw : split(s, ',')) {
        auto it = names.find(trim(raw));
        if (it == names.end())
            fail("unknown flag '" + trim(raw) + "' (entry nosetter json-trunc json-whole store-trunc store-whole)");
        flags |= it->second;
    }
    return flags;
}

Row parseRow(int lineNo, const std::string &line)
{
    static const std::map<std::string, Kind> kinds = {{"bools", Kind::Bools},   {"doubles", Kind::Doubles},
                                                      {"ints", Kind::Ints},     {"strings", Kind::Strings},
                                                      {"int", Kind::Int},       {"string", Kind::String},
                                                      {"names", Kind::Names}};
    const std::vector<std::string> f = split(line, '\t');
    if (f.size() != 6)
        fail("expected 6 TAB-separated fields (name kind default min max flags), found " + std::to_string(f.size()));
    Row r;
    r.line = lineNo;
    r.name = trim(f[0]);
    if (!isIdentifier(r.name))
        fail("name '" + r.name + "' is not a C++ identifier");
    auto k = kinds.find(trim(f[1]));
    if (k == kinds.end())
        fail("unknown kind '" + trim(f[1]) + "' (bools doubles ints strings int string names)");
    r.kind = k->second;
    r.def = trim(f[2]);
    r.min = trim(f[3]);
    r.max = trim(f[4]);
    r.flags = parseFlags(trim(f[5]));

    if ((r.flags & (Entry | NoSetter)) && !isLayerList(r.kind))
        fail("entry and nosetter apply to per-layer lists only");
    if ((r.flags & (JsonTrunc | JsonWhole | StoreTrunc | StoreWhole)) && r.kind != Kind::Ints)
        fail("the int reading flags apply to ints lists only");
    if (r.kind == Kind::Ints && !(r.flags & (JsonTrunc | JsonWhole)))
        fail("an ints list names its JSON reading: json-trunc or json-whole");
    if (r.kind == Kind::Ints && !(r.flags & (StoreTrunc | StoreWhole)))
        fail("an ints list names its store-file reading: store-trunc or store-whole");
    if (isNumber(r.kind)) {
        if (r.min == "-" || r.max == "-")
            fail("a number names both bounds");
        const double lo = parseNumber(r.min, "min"), hi = parseNumber(r.max, "max");
        if (lo > hi)
            fail("min is above max");
        const double d = parseNumber(r.def, "default");
        if (d < lo || d > hi)
            fail("the default " + r.def + " lies outside its own range");
    } else if (isText(r.kind)) {
        if (r.min != "-" || r.max == "-")
            fail("a text names its longest length under max and no min");
        parseNumber(r.max, "max");
    } else if (r.min != "-" || r.max != "-") {
        fail("a bool has no bounds");
    }
    if (r.kind == Kind::Names)
        namesDefault(r);
    else
        elemDefault(r);
    return r;
}

std::vector<Row> readTable(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file << ": error: cannot be read\n";
        std::exit(1);
    }
    std::vector<Row> rows;
    std::vector<std::string> errors;
    std::set<std::string> names;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trim(line).empty() || trim(line)[0] == '#')
            continue;
        try {
            Row r = parseRow(lineNo, line);
            if (!names.insert(r.name).second)
                fail("property '" + r.name + "' is already defined");
            rows.push_back(r);
        } catch (const Failure &e) {
            errors.push_back(file + ":" + std::to_string(lineNo) + ": error: " + e.message);
        }
    }
    for (const Row &r : rows)
        for (const char *suffix : {"Changed", "GetAt", "SetAt"}) {
            const std::string s = suffix;
            if (vxgen::collidesWithGenerated(r.name, s, names))
                errors.push_back(file + ":" + std::to_string(r.line) + ": error: property '" + r.name
                                 + "' collides with a generated member");
        }
    if (!errors.empty()) {
        for (const std::string &e : errors)
            std::cerr << e << "\n";
        std::exit(1);
    }
    return rows;
}

// ---- emission -------------------------------------------------------------------

// Expression that checks one element (or single value) v of the row.
std::string acceptExpr(const Row &r, const std::string &v)
{
    switch (r.kind) {
    case Kind::Bools: return "KProcessKinds::acceptBool(" + v + ")";
    case Kind::Doubles: return "KProcessKinds::acceptDouble(" + v + ", " + r.min + ", " + r.max + ")";
    case Kind::Ints:
    case Kind::Int: return "KProcessKinds::acceptInt(" + v + ", " + r.min + ", " + r.max + ")";
    case Kind::Strings:
    case Kind::String:
    case Kind::Names: return "KProcessKinds::acceptText(" + v + ", " + r.max + ")";
    }
    return "?";
}

// Whole-value check used by the setter.
std::string acceptValueExpr(const Row &r)
{
    if (isLayerList(r.kind))
        return "KProcessKinds::acceptList(value, [](" + elemParam(r.kind) + "v) { return " + acceptExpr(r, "v")
               + "; })";
    if (r.kind == Kind::Names)
        return "value.size() <= KProcessKinds::maxNames && std::all_of(value.cbegin(), value.cend(), [](const "
               "QString &v) { return "
               + acceptExpr(r, "v") + "; })";
    return acceptExpr(r, "value");
}

// Statements reading JSON value `src` into `out` (declared by the caller) of an
// element of the row; `ok` must end true for the value to be taken.
std::string readElement(const Row &r, bool store, const std::string &src)
{
    switch (r.kind) {
    case Kind::Bools: return "out = KProcessKinds::readBool(" + src + ");";
    case Kind::Doubles: return "out = KProcessKinds::readDouble(" + src + ");";
    case Kind::Strings: return "out = KProcessKinds::readString(" + src + ");";
    case Kind::Ints: {
        const bool trunc = store ? (r.flags & StoreTrunc) : (r.flags & JsonTrunc);
        return std::string("ok = KProcessKinds::") + (trunc ? "readIntTrunc" : "readIntWhole") + "(" + src
               + ", &out);";
    }
    default: return "";
    }
}

void emitHeader(std::ostream &o, const std::vector<Row> &rows)
{
    o << "#pragma once\n// Generated by vx_process_gen from src/process/properties/processparameter.tsv. Do not "
         "edit.\n\n#include <QJsonObject>\n#include <QList>\n#include <QMutex>\n#include <QObject>\n#include "
         "<QString>\n#include <QStringList>\n#include <QVector>\n\n#include \"kprocessparameterkinds.h\"\n\n";
    o << "// Every process-parameter value as a plain record: what a cutting job reads\n"
         "// for the whole of its run (KProcessParameter::snapshot).\n"
         "struct KProcessParameterData\n{\n";
    for (const Row &r : rows)
        o << "    " << fieldType(r.kind) << " " << r.name << "{};\n";
    o << "};\n\n";

    o << "// Properties, setters, entry slots, layer copy and JSON forms of the process\n"
         "// parameters. KProcessParameter (kprocessparameter.h) is the class the program uses.\n"
         "class KProcessParameterBase : public QObject\n{\n    Q_OBJECT\n";
    for (const Row &r : rows)
        o << "    Q_PROPERTY(" << fieldType(r.kind) << " " << r.name << " READ " << r.name << " WRITE "
          << setterName(r) << " NOTIFY " << r.name << "Changed)\n";
    o << "\npublic:\n    explicit KProcessParameterBase(QObject *parent = nullptr);\n"
         "    ~KProcessParameterBase() override;\n\n"
         "    // Every property, in declaration order.\n"
         "    static const QVector<KProcessProperty> &propertyTable();\n"
         "    // The material names a new object offers.\n"
         "    static QStringList defaultTypeNames();\n\n"
         "    // A copy of every value, taken under the write lock (any thread).\n"
         "    KProcessParameterData snapshot() const;\n\n"
         "    // Whole object as JSON: one array per property.\n"
         "    QJsonObject toJson() const;\n"
         "    // One layer's carried values as single JSON values; empty outside 0 to 19.\n"
         "    QJsonObject layerToJson(int layerIndex) const;\n\n";
    o << "    // Direct reading (GUI thread, or a thread that holds no job snapshot).\n";
    for (const Row &r : rows) {
        o << "    " << (byValue(r.kind) ? fieldType(r.kind) : "const " + fieldType(r.kind) + " &") << " " << r.name
          << "() const { return m_d." << r.name << "; }\n";
        if (!(r.flags & NoSetter))
            o << "    void " << setterName(r) << "(" << paramType(r.kind) << "value);\n";
    }
    o << "\npublic slots:\n";
    for (const Row &r : rows)
        if (r.flags & Entry) {
            o << "    " << elemType(r.kind) << " " << r.name << "GetAt(int idx) const;\n";
            o << "    bool " << r.name << "SetAt(int idx, " << elemParam(r.kind) << "value);\n";
        }
    o << "\nsignals:\n";
    for (const Row &r : rows)
        o << "    void " << r.name << "Changed();\n";
    o << "    // Values that a write, a JSON load or a store file offered and that were not\n"
         "    // taken (not finite, out of range, too long, wrong length): \"key\" or \"key[i]\".\n"
         "    void valuesRefused(const QStringList &keys);\n";
    o << "\nprotected:\n"
         "    // The JSON passes behind KProcessParameter::fromJson / layerFromJson: refused\n"
         "    // keys are appended to *refused.\n"
         "    void loadJson(const QJsonObject &obj, QStringList *refused);\n"
         "    void loadLayerJson(const QJsonObject &obj, int layerIndex, QStringList *refused);\n"
         "    // Entry a of every carried list into entry toB, through the setters.\n"
         "    void copyLayer(int a, int toB);\n"
         "    // Logs the refused keys and emits valuesRefused (nothing when empty).\n"
         "    void reportRefused(const QStringList &keys);\n"
         "    // True on the thread that owns the object; other threads' writes are posted there.\n"
         "    bool onOwnerThread() const;\n\n"
         "private:\n";
    for (const Row &r : rows)
        if (r.flags & NoSetter)
            o << "    void " << setterName(r) << "(" << paramType(r.kind) << "value);\n";
    o << "    mutable QMutex m_lock;\n    KProcessParameterData m_d;\n};\n";
}

void emitSetter(std::ostream &o, const Row &r)
{
    o << "void KProcessParameterBase::" << setterName(r) << "(" << paramType(r.kind) << "value)\n{\n"
      << "    if (!onOwnerThread()) {\n"
      << "        " << fieldType(r.kind) << " copy = value;\n"
      << "        QMetaObject::invokeMethod(this, [this, copy] { " << setterName(r)
      << "(copy); }, Qt::QueuedConnection);\n        return;\n    }\n"
      << "    if (!(" << acceptValueExpr(r) << ")) {\n"
      << "        reportRefused(QStringList{QStringLiteral(\"" << r.name << "\")});\n        return;\n    }\n"
      << "    if (m_d." << r.name << " == value)\n        return;\n"
      << "    {\n        QMutexLocker lock(&m_lock);\n        m_d." << r.name << " = value;\n    }\n"
      << "    emit " << r.name << "Changed();\n}\n\n";
}

void emitEntrySlots(std::ostream &o, const Row &r)
{
    const std::string zero = r.kind == Kind::Bools ? "false" : r.kind == Kind::Doubles ? "0.0"
                             : r.kind == Kind::Ints ? "0" : "QString()";
    o << elemType(r.kind) << " KProcessParameterBase::" << r.name << "GetAt(int idx) const\n{\n"
      << "    if (idx < 0 || idx >= m_d." << r.name << ".size())\n        return " << zero << ";\n"
      << "    return m_d." << r.name << ".at(idx);\n}\n\n";
    o << "bool KProcessParameterBase::" << r.name << "SetAt(int idx, " << elemParam(r.kind) << "value)\n{\n"
      << "    if (idx < 0 || idx >= m_d." << r.name << ".size())\n        return false;\n"
      << "    if (!(" << acceptExpr(r, "value") << ")) {\n"
      << "        reportRefused(QStringList{QStringLiteral(\"" << r.name << "[%1]\").arg(idx)});\n"
      << "        return false;\n    }\n"
      << "    if (!onOwnerThread()) {\n"
      << "        " << elemType(r.kind) << " copy = value;\n"
      << "        QMetaObject::invokeMethod(this, [this, idx, copy] { " << r.name
      << "SetAt(idx, copy); }, Qt::QueuedConnection);\n        return true;\n    }\n"
      << "    {\n        QMutexLocker lock(&m_lock);\n        m_d." << r.name << "[idx] = value;\n    }\n"
      << "    emit " << r.name << "Changed();\n    return true;\n}\n\n";
}

std::string toJsonValue(const Row &r, const std::string &v)
{
    return r.kind == Kind::Doubles ? "QJsonValue(" + v + ")" : "QJsonValue(" + v + ")";
}

void emitSource(std::ostream &o, const std::vector<Row> &rows)
{
    o << "// Generated by vx_process_gen from src/process/properties/processparameter.tsv. Do not edit.\n\n"
         "#include \"kprocessparameter_generated.h\"\n\n#include <QJsonArray>\n#include <QMutexLocker>\n"
         "#include <QThread>\n\n#include <algorithm>\n\n";

    o << "KProcessParameterBase::KProcessParameterBase(QObject *parent)\n    : QObject(parent)\n{\n";
    for (const Row &r : rows) {
        if (isLayerList(r.kind))
            o << "    m_d." << r.name << " = KProcessKinds::filled<" << elemType(r.kind) << ">(" << elemDefault(r)
              << ");\n";
        else if (r.kind == Kind::Names)
            o << "    m_d." << r.name << " = defaultTypeNames();\n";
        else
            o << "    m_d." << r.name << " = " << elemDefault(r) << ";\n";
    }
    o << "}\n\nKProcessParameterBase::~KProcessParameterBase() = default;\n\n";

    o << "QStringList KProcessParameterBase::defaultTypeNames()\n{\n    return QStringList{";
    for (const Row &r : rows)
        if (r.kind == Kind::Names) {
            bool first = true;
            for (const std::string &n : namesDefault(r)) {
                o << (first ? "" : ", ") << cppText(n);
                first = false;
            }
        }
    o << "};\n}\n\n";

    o << "const QVector<KProcessProperty> &KProcessParameterBase::propertyTable()\n{\n"
         "    static const QVector<KProcessProperty> table = {\n";
    for (const Row &r : rows)
        o << "        {\"" << r.name << "\", " << kindEnum(r.kind) << ", " << boundExpr(r.min, false) << ", "
          << boundExpr(r.max, true) << ", " << r.flags << "u},\n";
    o << "    };\n    return table;\n}\n\n";

    o << "KProcessParameterData KProcessParameterBase::snapshot() const\n{\n"
         "    QMutexLocker lock(&m_lock);\n    return m_d;\n}\n\n";

    o << "bool KProcessParameterBase::onOwnerThread() const { return QThread::currentThread() == thread(); }\n\n";

    for (const Row &r : rows) {
        emitSetter(o, r);
        if (r.flags & Entry)
            emitEntrySlots(o, r);
    }

    // toJson: every property, single values as empty arrays.
    o << "QJsonObject KProcessParameterBase::toJson() const\n{\n    QJsonObject obj;\n";
    for (const Row &r : rows) {
        o << "    {\n        QJsonArray a;\n";
        if (isLayerList(r.kind) || r.kind == Kind::Names)
            o << "        for (const auto &v : m_d." << r.name << ")\n            a.append(" << toJsonValue(r, "v")
              << ");\n";
        o << "        obj.insert(QStringLiteral(\"" << r.name << "\"), a);\n    }\n";
    }
    o << "    return obj;\n}\n\n";

    // loadJson: present per-layer lists element by element, one signal per element written.
    o << "void KProcessParameterBase::loadJson(const QJsonObject &obj, QStringList *refused)\n{\n";
    for (const Row &r : rows) {
        if (r.kind == Kind::Names) {
            o << "    {\n        const auto it = obj.constFind(QStringLiteral(\"" << r.name << "\"));\n"
              << "        if (it != obj.constEnd() && it.value().isArray()) {\n"
              << "            const QStringList merged = KProcessKinds::mergeNames(defaultTypeNames(), m_d." << r.name
              << ", it.value(), " << r.max << ", QStringLiteral(\"" << r.name << "\"), refused);\n"
              << "            if (merged != m_d." << r.name << ") {\n"
              << "                {\n                    QMutexLocker lock(&m_lock);\n                    m_d." << r.name
              << " = merged;\n                }\n                emit " << r.name << "Changed();\n            }\n"
              << "        }\n    }\n";
            continue;
        }
        if (!isLayerList(r.kind))
            continue;
        o << "    {\n        const auto it = obj.constFind(QStringLiteral(\"" << r.name << "\"));\n"
          << "        if (it != obj.constEnd() && it.value().isArray()) {\n"
          << "            const QJsonArray a = it.value().toArray();\n"
          << "            const int n = std::min(int(a.size()), int(m_d." << r.name << ".size()));\n"
          << "            if (a.size() > n)\n"
          << "                refused->append(QStringLiteral(\"" << r.name << "[%1..]\").arg(n));\n"
          << "            for (int i = 0; i < n; ++i) {\n"
          << "                " << elemType(r.kind) << " out{};\n                bool ok = true;\n"
          << "                " << readElement(r, false, "a.at(i)") << "\n"
          << "                if (!ok || !(" << acceptExpr(r, "out") << ")) {\n"
          << "                    refused->append(QStringLiteral(\"" << r.name << "[%1]\").arg(i));\n"
          << "                    continue;\n                }\n"
          << "                {\n                    QMutexLocker lock(&m_lock);\n                    m_d." << r.name
          << "[i] = out;\n                }\n                emit " << r.name << "Changed();\n            }\n"
          << "        }\n    }\n";
    }
    o << "}\n\n";

    // Layer form: the carried lists only.
    o << "QJsonObject KProcessParameterBase::layerToJson(int layerIndex) const\n{\n    QJsonObject obj;\n"
         "    if (layerIndex < 0 || layerIndex >= KProcessKinds::layerCount)\n        return obj;\n";
    for (const Row &r : rows)
        if (isLayerList(r.kind) && !(r.flags & NoSetter))
            o << "    obj.insert(QStringLiteral(\"" << r.name << "\"), "
              << toJsonValue(r, "m_d." + r.name + ".value(layerIndex)") << ");\n";
    o << "    return obj;\n}\n\n";

    o << "void KProcessParameterBase::loadLayerJson(const QJsonObject &obj, int layerIndex, QStringList *refused)\n{\n"
         "    if (layerIndex < 0 || layerIndex >= KProcessKinds::layerCount)\n        return;\n";
    for (const Row &r : rows) {
        if (!isLayerList(r.kind) || (r.flags & NoSetter))
            continue;
        o << "    {\n        const auto it = obj.constFind(QStringLiteral(\"" << r.name << "\"));\n"
          << "        if (it != obj.constEnd()) {\n"
          << "            " << elemType(r.kind) << " out{};\n            bool ok = true;\n"
          << "            " << readElement(r, true, "it.value()") << "\n"
          << "            if (!ok || !(" << acceptExpr(r, "out") << ")) {\n"
          << "                refused->append(QStringLiteral(\"" << r.name << "\"));\n"
          << "            } else {\n"
          << "                " << fieldType(r.kind) << " copy = m_d." << r.name << ";\n"
          << "                copy[layerIndex] = out;\n                " << setterName(r) << "(copy);\n"
          << "            }\n        }\n    }\n";
    }
    o << "}\n\n";

    o << "void KProcessParameterBase::copyLayer(int a, int toB)\n{\n"
         "    if (a < 0 || toB < 0 || a >= KProcessKinds::layerCount || toB >= KProcessKinds::layerCount || a == toB)\n"
         "        return;\n";
    for (const Row &r : rows)
        if (isLayerList(r.kind) && !(r.flags & NoSetter))
            o << "    {\n        " << fieldType(r.kind) << " copy = m_d." << r.name << ";\n        copy[toB] = copy.at(a);\n"
              << "        " << setterName(r) << "(copy);\n    }\n";
    o << "}\n";
}

std::string render(void (*fn)(std::ostream &, const std::vector<Row> &), const std::vector<Row> &rows)
{
    std::ostringstream o;
    fn(o, rows);
    return o.str();
}


} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: vx_process_gen <output-dir> <table.tsv>\n";
        return 2;
    }
    const std::vector<Row> rows = readTable(argv[2]);
    std::string header, source;
    try {
        header = render(emitHeader, rows);
        source = render(emitSource, rows);
    } catch (const Failure &e) {
        std::cerr << argv[2] << ": error: " << e.message << "\n";
        return 1;
    }
    writeFile(std::string(argv[1]) + "/kprocessparameter_generated.h", header);
    writeFile(std::string(argv[1]) + "/kprocessparameter_generated.cpp", source);
    return 0;
}

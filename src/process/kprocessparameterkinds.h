#pragma once
// Value rules shared by the generated process-parameter code: the JSON element
// readers, the range checks and the table of properties.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>

struct KProcessProperty
{
    enum Kind { Bools, Doubles, Ints, Strings, Int, String, Names };
    enum Flag : unsigned {
        Entry = 1,      // <name>GetAt / <name>SetAt slots
        NoSetter = 2,   // no setter, not copied between layers, not in the store file
        JsonTrunc = 4,  // JSON number truncated toward zero
        JsonWhole = 8,  // only a whole JSON number is taken
        StoreTrunc = 16,
        StoreWhole = 32,
    };
    const char *name;
    Kind kind;
    double min; // numbers: accepted range (inclusive)
    double max; // numbers: accepted range; texts: longest accepted text
    unsigned flags;

    bool isLayerList() const { return kind == Bools || kind == Doubles || kind == Ints || kind == Strings; }
    // Copied by copyParamTo and carried by the store file.
    bool isCarried() const { return isLayerList() && !(flags & NoSetter); }
};

namespace KProcessKinds {

// Number of layers every per-layer list holds.
constexpr int layerCount = 20;
// Most material names kept in the material list.
constexpr int maxNames = 1000;

template <typename T>
QList<T> filled(T value)
{
    QList<T> list;
    list.reserve(layerCount);
    for (int i = 0; i < layerCount; ++i)
        list.append(value);
    return list;
}

inline bool acceptDouble(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }
inline bool acceptInt(int v, double lo, double hi) { return v >= lo && v <= hi; }
inline bool acceptBool(bool) { return true; }
inline bool acceptText(const QString &s, double maxLength) { return s.size() <= maxLength; }

template <typename T, typename Pred>
bool acceptList(const QList<T> &list, Pred pred)
{
    if (list.size() != layerCount)
        return false;
    for (const T &v : list)
        if (!pred(v))
            return false;
    return true;
}

// JSON element readers. A value of another JSON type reads as false, 0 or the
// empty string. The int readers return false when the number cannot be held
// (not finite or beyond the 32-bit range); the entry is then left alone.
inline bool readBool(const QJsonValue &v) { return v.isBool() ? v.toBool() : false; }
inline double readDouble(const QJsonValue &v) { return v.isDouble() ? v.toDouble() : 0.0; }
inline QString readString(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }
bool readIntTrunc(const QJsonValue &v, int *out);
bool readIntWhole(const QJsonValue &v, int *out);
// A whole JSON number as int; anything else (a fraction, another type, a
// number beyond the 32-bit range) reads as 0.
inline int readWholeOrZero(const QJsonValue &v)
{
    int out = 0;
    return readIntWhole(v, &out) ? out : 0;
}

// The material list after a JSON load: the defaults first, then the names
// already held, then the names of the array, each name once; empty names, names
// longer than maxLength and elements that are not strings are left out (and
// named in *refused).
QStringList mergeNames(const QStringList &defaults, const QStringList &current, const QJsonValue &array,
                       double maxLength, const QString &key, QStringList *refused);

} // namespace KProcessKinds

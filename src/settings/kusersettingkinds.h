#pragma once
// Value kinds of the settings object: how each kind is compared by its setter,
// read from a JSON value and written to one. The generated property code calls
// these helpers; nothing here knows a property by name.

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

enum class KSettingKind { Bool, Int, Double, String, Point, DoubleList, IntList, BoolList, StringList };
enum class KSettingStored { User, Platform, Split, File, No };

// One row of the property table, as the generator emitted it.
struct KSettingProperty
{
    enum Flag : unsigned {
        Trunc = 1u << 0,   // int read by cutting the fraction toward zero
        Indexed = 1u << 1, // list with GetAt/SetAt slots
        Hash = 1u << 2,    // password hash: not published to the meta-object system
        NoSave = 1u << 3,  // reserved
    };
    int index;
    const char *name;
    KSettingKind kind;
    KSettingStored stored;
    unsigned flags;
    const char *defaultJson; // the default as JSON text ("true", "3", "[0,0]", "\"white\"")
};

namespace KSettingKinds {

// ---- equality of the setter convention ---------------------------------
inline bool same(bool a, bool b) { return a == b; }
inline bool same(int a, int b) { return a == b; }
// NaN is never equal to anything, so setting NaN always counts as a change.
inline bool same(double a, double b) { return a == b; }
inline bool same(const QString &a, const QString &b) { return a == b; }

// Coordinates are equal when, if either is exactly 0, they differ by at most
// 1e-12; otherwise when the difference scaled by 1e12 is within the smaller magnitude.
inline bool sameCoordinate(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}
inline bool same(const QPointF &a, const QPointF &b)
{
    return sameCoordinate(a.x(), b.x()) && sameCoordinate(a.y(), b.y());
}
template <typename T>
inline bool same(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i)))
            return false;
    return true;
}
inline bool same(const QStringList &a, const QStringList &b)
{
    return same(static_cast<const QList<QString> &>(a), static_cast<const QList<QString> &>(b));
}

// ---- reading a JSON value -------------------------------------------------
// A JSON bool gives its value; anything else false.
inline bool readBool(const QJsonValue &v) { return v.isBool() ? v.toBool() : false; }

// A JSON number with an integral value inside the int range gives it; anything else 0.
inline int readInt(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d))
        return 0;
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}

// A JSON number cut toward zero (2.7 -> 2, -1.5 -> -1); a non-number or a value
// outside the int range gives 0.
inline int readIntTrunc(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d) || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}

inline double readDouble(const QJsonValue &v) { return v.isDouble() ? v.toDouble() : 0.0; }
inline QString readString(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }

// [x, y]: each element read like a double, a missing element gives 0.0.
inline QPointF readPoint(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return QPointF(readDouble(a.at(0)), readDouble(a.at(1)));
}

// ---- writing a JSON value -------------------------------------------------
inline QJsonValue toJson(bool v) { return QJsonValue(v); }
inline QJsonValue toJson(int v) { return QJsonValue(v); }
inline QJsonValue toJson(double v) { return QJsonValue(v); }
inline QJsonValue toJson(const QString &v) { return QJsonValue(v); }
inline QJsonValue toJson(const QPointF &v) { return QJsonArray{v.x(), v.y()}; }
inline QJsonValue toJson(const QList<double> &v)
{
    QJsonArray a;
    for (double d : v)
        a.append(d);
    return a;
}
inline QJsonValue toJson(const QList<int> &v)
{
    QJsonArray a;
    for (int i : v)
        a.append(i);
    return a;
}

} // namespace KSettingKinds

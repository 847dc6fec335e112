/*
 * Turns JSON values into integers and name lists without converting a number that an int cannot
 * hold. Both readers tell by their return value whether the caller may use *out, while mergeNames
 * passes three sources through one add step that keeps order, uniqueness and the size limit.
 */
#include "kprocessparameterkinds.h"

#include <QJsonArray>
#include <QSet>

namespace KProcessKinds {

namespace {

// The limits are exclusive and one past each end of int, so for whole numbers both extremes pass
// and the later cast stays defined.
bool holdsInt(double d) { return std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0; }

} // namespace

bool readIntTrunc(const QJsonValue &v, int *out)
{
    if (!v.isDouble()) {
        *out = 0;
        return true;
    }
    // Truncating before the range check lets 2147483647.9 through as 2147483647; on failure *out
    // keeps its old value.
    const double d = std::trunc(v.toDouble());
    if (!holdsInt(d))
        return false;
    *out = static_cast<int>(d);
    return true;
}

bool readIntWhole(const QJsonValue &v, int *out)
{
    *out = 0;
    if (!v.isDouble())
        return true;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return false;
    if (d != std::floor(d))
        return true; // a fraction reads as 0
    if (!holdsInt(d))
        return false;
    *out = static_cast<int>(d);
    return true;
}

QStringList mergeNames(const QStringList &defaults, const QStringList &current, const QJsonValue &array,
                       double maxLength, const QString &key, QStringList *refused)
{
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString &name) {
        if (name.isEmpty() || seen.contains(name) || out.size() >= maxNames)
            return;
        seen.insert(name);
        out.append(name);
    };
    for (const QString &n : defaults)
        add(n);
    for (const QString &n : current)
        if (acceptText(n, maxLength))
            add(n);
    const QJsonArray a = array.toArray();
    for (int i = 0; i < a.size(); ++i) {
        const QJsonValue e = a.at(i);
        // A name already kept passes even when the list is full; add then drops it unreported.
        if (!e.isString() || !acceptText(e.toString(), maxLength) || (out.size() >= maxNames && !seen.contains(e.toString()))) {
            if (refused)
                refused->append(QStringLiteral("%1[%2]").arg(key).arg(i));
            continue;
        }
        add(e.toString());
    }
    return out;
}

} // namespace KProcessKinds

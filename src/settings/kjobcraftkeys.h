#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVector>

class KUserSetting;

// The craft defaults that travel with every job file: the lead, start-point,
// lead-check, release-angle/rounding, ring-cut, micro-joint and compensation
// settings of KUserSetting. Each one is carried under its own property name.
//
// `preLeadCheck` and `releaseOrReverseTol` are part of this set although the
// settings document never stores them: the job file is the only place they
// are kept.
//
// The job-settings record of a job file holds these keys together with
// further settings of other groups; this class only moves the craft defaults.
class KJobCraftKeys
{
public:
    enum class Kind { Bool, Int, Double };

    struct Key
    {
        const char *name;
        Kind kind;
    };

    // The craft defaults in declaration order of the settings object
    // (also the order in which they are written and read).
    static const QVector<Key> &keys();
    static QStringList names();
    static bool contains(const QString &name);

    // Sets every craft-default key of `record` to the current value of its
    // property: a JSON boolean for the switches, a JSON number otherwise
    // (integral for the int settings). Keys already in the record are
    // overwritten; other keys of the record are left alone.
    static void writeTo(QJsonObject &record, const KUserSetting &setting);
    static void writeTo(QJsonObject &record);   // from KUserSetting::instance()

    // Applies every craft-default key of `record` to the settings through the
    // ordinary setters (stored and signalled only when the value differs).
    // A key that is missing, holds another JSON type, or (for an int setting)
    // holds a number that is not whole reads as false, 0 or 0.0 and is applied
    // like any other value: the record is the complete set of craft defaults
    // of the job.
    static void readFrom(const QJsonObject &record, KUserSetting &setting);
    static void readFrom(const QJsonObject &record);   // into KUserSetting::instance()
};

/*
 * Copies a fixed table of settings between a KUserSetting object and a JSON record by way of Qt's
 * property system. The table names each property and its JSON kind, and both directions walk it in
 * the same order. Writing reads a property and converts it with writeValue(), while reading
 * converts the JSON with readValue() and calls the property's setter. The overloads without a
 * setting work on the singleton.
 */
#include "kjobcraftkeys.h"

#include "kusersetting.h"
#include "kusersettingkinds.h"

#include <QJsonValue>
#include <QMetaProperty>
#include <QtDebug>

namespace {

using Kind = KJobCraftKeys::Kind;

// Each name serves both as the Qt property name and as the JSON key, so it must match the property
// exactly. Renaming an entry also changes the key looked up in records that already exist. The
// kind fixes the JSON type that is written and the one accepted on reading.
const QVector<KJobCraftKeys::Key> kKeys = {
    // leads, start point and lead check
    {"setLeadOnlyClosed", Kind::Bool},
    {"setLeadOnlyNegative", Kind::Bool},
    {"setLeadOnlyPositive", Kind::Bool},
    {"preLeadCheck", Kind::Bool},
    {"leadInType", Kind::Int},
    {"leadInAngle", Kind::Double},
    {"leadInLength", Kind::Double},
    {"leadInRadius", Kind::Double},
    {"referenceInType", Kind::Int},
    {"referenceInAngle", Kind::Double},
    {"referenceInLength", Kind::Double},
    {"referenceInRadius", Kind::Double},
    {"referenceInNoLaser", Kind::Bool},
    {"leadOutType", Kind::Int},
    {"leadOutAngle", Kind::Double},
    {"leadOutLength", Kind::Double},
    {"leadOutRadius", Kind::Double},
    {"leadOutNoLaser", Kind::Bool},
    {"startPointType", Kind::Int},
    {"startPointRatio", Kind::Double},
    {"leadwireChangePos", Kind::Bool},
    {"leadwireChangeSize", Kind::Bool},
    // release angle and rounding
    {"releaseOrReverseAngle", Kind::Double},
    {"releaseOrReverseTol", Kind::Double},
    {"autoReleaseOrReverseMinAngle", Kind::Double},
    {"autoReleaseOrReverseMaxAngle", Kind::Double},
    {"startNotAutoReleaseOrReverse", Kind::Bool},
    // ring cut, micro-joints and kerf compensation
    {"ringCutNoLaser", Kind::Bool},
    {"ringCutLength", Kind::Double},
    {"ringCutMaxAngle", Kind::Double},
    {"microJointByCountOrInterval", Kind::Bool},
    {"microJointCount", Kind::Int},
    {"microJointInterval", Kind::Double},
    {"microJointLength", Kind::Double},
    {"expandOrReduceType", Kind::Int},
    {"compensateType", Kind::Int},
    {"compensateExpand", Kind::Double},
    {"compensateReduce", Kind::Double},
    {"isCompensateRound", Kind::Bool},
    {"isGenNewCompensate", Kind::Bool},
};

// An unknown name is logged and gives an invalid property, which both callers skip. One mismatch
// thus costs one key and not the whole transfer.
QMetaProperty findProperty(const QMetaObject *mo, const char *name)
{
    const int idx = mo->indexOfProperty(name);
    if (idx < 0) {
        qCritical("KJobCraftKeys: settings object has no property %s", name);
        return QMetaProperty();
    }
    return mo->property(idx);
}

// Reading rules of the job record: anything that is not of the key's JSON
// type gives the zero value; an int key needs a whole number in range.
QVariant readValue(const QJsonValue &v, Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return QVariant(KSettingKinds::readBool(v));
    case Kind::Int:
        return QVariant(KSettingKinds::readInt(v));
    case Kind::Double:
        return QVariant(KSettingKinds::readDouble(v));
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler can
    // warn when a new Kind is not handled.
    return QVariant();
}

QJsonValue writeValue(const QVariant &v, Kind kind)
{
    // The table's kind decides the JSON type, whatever type the property returned in the variant.
    switch (kind) {
    case Kind::Bool:
        return QJsonValue(v.toBool());
    case Kind::Int:
        return QJsonValue(v.toInt());
    case Kind::Double:
        return QJsonValue(v.toDouble());
    }
    return QJsonValue();
}

} // namespace

const QVector<KJobCraftKeys::Key> &KJobCraftKeys::keys()
{
    return kKeys;
}

QStringList KJobCraftKeys::names()
{
    QStringList out;
    out.reserve(kKeys.size());
    for (const Key &k : kKeys)
        out << QString::fromLatin1(k.name);
    return out;
}

bool KJobCraftKeys::contains(const QString &name)
{
    // Compares case-sensitively and scans the whole table in the worst case, 40 entries.
    for (const Key &k : kKeys)
        if (name == QLatin1String(k.name))
            return true;
    return false;
}

void KJobCraftKeys::writeTo(QJsonObject &record, const KUserSetting &setting)
{
    const QMetaObject *mo = setting.metaObject();
    for (const Key &k : kKeys) {
        const QMetaProperty p = findProperty(mo, k.name);
        if (!p.isValid())
            continue;
        record.insert(QString::fromLatin1(k.name), writeValue(p.read(&setting), k.kind));
    }
}

void KJobCraftKeys::writeTo(QJsonObject &record)
{
    writeTo(record, *KUserSetting::instance());
}

void KJobCraftKeys::readFrom(const QJsonObject &record, KUserSetting &setting)
{
    const QMetaObject *mo = setting.metaObject();
    // Settings change one at a time in table order, so code that reacts to the first change can
    // still see old values of later keys. An empty record does not leave the settings alone:
    // leadInLength, for example, becomes 0.0.
    for (const Key &k : kKeys) {
        const QMetaProperty p = findProperty(mo, k.name);
        if (!p.isValid())
            continue;
        // The property's own setter compares and signals only on a change.
        p.write(&setting, readValue(record.value(QLatin1String(k.name)), k.kind));
    }
}

void KJobCraftKeys::readFrom(const QJsonObject &record)
{
    readFrom(record, *KUserSetting::instance());
}

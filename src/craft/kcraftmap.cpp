/*
 * Stores craft records in a string-keyed map of QVariants and carries them to and from JSON. Apart
 * from the cooling-point switch, the typed getters share one template that falls back to a default
 * record, and the setters share one that registers the record types before storing. Edge craft is
 * changed on a copy of the whole edge record, which has to be stored again to take effect. One
 * table of keys drives both JSON directions, so a record kind listed there is both saved and
 * loaded.
 */
#include "kcraftmap.h"

#include <QDebug>

#include <cmath>

#include "log/kstatictables.h"

#include <QJsonValue>

namespace KCraftKey {
// These strings are also the member names in the saved JSON, so changing one makes the data of
// existing job files go unread.
const QString startPoint = QStringLiteral("sp");
const QString leadIn = QStringLiteral("li");
const QString leadOut = QStringLiteral("lo");
const QString compensate = QStringLiteral("cs");
const QString ringCut = QStringLiteral("rc");
const QString overCut = QStringLiteral("oc");
const QString edges = QStringLiteral("edgeInfo");
const QString microJoint = QStringLiteral("mj");
const QString coolPoint = QStringLiteral("co");
const QString invalidLead = QStringLiteral("invLead");
const QString innerArcLimit = QStringLiteral("pclead");
const QString breakUp = QStringLiteral("breakup");
} // namespace KCraftKey

namespace {

const QString &keyStartPoint = KCraftKey::startPoint;
const QString &keyLeadIn = KCraftKey::leadIn;
const QString &keyLeadOut = KCraftKey::leadOut;
const QString &keyCompensate = KCraftKey::compensate;
const QString &keyRingCut = KCraftKey::ringCut;
const QString &keyOverCut = KCraftKey::overCut;
const QString &keyEdges = KCraftKey::edges;
const QString &keyMicroJoint = KCraftKey::microJoint;
const QString &keyCoolPoint = KCraftKey::coolPoint;
const QString &keyInvalidLead = KCraftKey::invalidLead;
const QString &keyBreakUp = KCraftKey::breakUp;

// The default record also comes back for a stored value of another type, so a caller cannot tell
// absent from default by the result; map.contains() tells them apart.
template <typename T>
T readRecord(const KCraftMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || !it->canConvert<T>())
        return T();
    return it->value<T>();
}

// Registering on every write means no caller has to do it before its first setter.
template <typename T>
void writeRecord(KCraftMap &map, const QString &key, const T &record)
{
    registerCraftRecordTypes();
    map.insert(key, QVariant::fromValue(record));
}

// One key of the job file's "craft" object and how its record is written and read.
struct StoredKey
{
    // Points at the key instead of copying it, so the string must live as long as the table.
    const QString *name;
    QJsonObject (*write)(const KCraftMap &map, const QString &key);
    void (*read)(KCraftMap &map, const QString &key, const QJsonObject &obj);
};

// Goes through the typed read, so an entry holding some other type is written as a default record.
template <typename T>
QJsonObject writeStored(const KCraftMap &map, const QString &key)
{
    return readRecord<T>(map, key).toJson();
}

template <typename T>
void readStored(KCraftMap &map, const QString &key, const QJsonObject &obj)
{
    writeRecord(map, key, T::fromJson(obj));
}

// Keeps the address of name: pass one of the key constants, since a temporary string would leave
// the table with a dangling pointer.
template <typename T>
StoredKey stored(const QString &name)
{
    return {&name, &writeStored<T>, &readStored<T>};
}

// In the order they are written and read.
const StoredKey storedKeys[] = {
    stored<StartPointCraftInfo>(keyStartPoint), stored<LeadCraftInfo>(keyLeadIn),
    stored<LeadCraftInfo>(keyLeadOut),          stored<CompensateCraftInfo>(keyCompensate),
    stored<RingCutCraftInfo>(keyRingCut),       stored<OverCutCraftInfo>(keyOverCut),
    stored<CraftEdges>(keyEdges),               stored<MicroJointCraftInfo>(keyMicroJoint),
    stored<InvaildLeadCraftInfo>(keyInvalidLead), stored<BreakUpInfo>(keyBreakUp),
};

// Shared by both clearing functions. emptyOwnKind strips its kind of craft from an entry in place
// and returns true when nothing of the other kind remains. For example, if edge 0 has only cooling
// points and edge 2 has both kinds, clearing cooling points drops entry 0 and keeps entry 2 with
// its micro-joints.
template <typename Fn>
void clearEdgeCraft(KCraftMap &map, const QString &switchKey, Fn emptyOwnKind)
{
    // The switch goes first, so it is removed even when the map has no edge craft.
    map.remove(switchKey);
    if (!map.contains(keyEdges))
        return;
    CraftEdges edges = craftEdges(map);
    // Keys are gathered here and removed after the loop, because removing an entry while iterating
    // would invalidate the iterator.
    QList<qint32> emptied;
    bool otherKindLeft = false;
    for (auto it = edges.edges.begin(); it != edges.edges.end(); ++it) {
        if (emptyOwnKind(it.value()))
            emptied.append(it.key());
        else
            otherKindLeft = true;
    }
    for (qint32 key : emptied)
        edges.edges.remove(key);
    // With no entry left, the key itself is removed rather than an empty record stored, so
    // contains() stays a true test for edge craft.
    if (!otherKindLeft)
        map.remove(keyEdges);
    else
        setCraftEdges(map, edges);
}

} // namespace

// ---- typed reads -------------------------------------------------------------

StartPointCraftInfo craftStartPoint(const KCraftMap &map) { return readRecord<StartPointCraftInfo>(map, keyStartPoint); }
LeadCraftInfo craftLeadIn(const KCraftMap &map) { return readRecord<LeadCraftInfo>(map, keyLeadIn); }
LeadCraftInfo craftLeadOut(const KCraftMap &map) { return readRecord<LeadCraftInfo>(map, keyLeadOut); }
CompensateCraftInfo craftCompensate(const KCraftMap &map) { return readRecord<CompensateCraftInfo>(map, keyCompensate); }
RingCutCraftInfo craftRingCut(const KCraftMap &map) { return readRecord<RingCutCraftInfo>(map, keyRingCut); }
OverCutCraftInfo craftOverCut(const KCraftMap &map) { return readRecord<OverCutCraftInfo>(map, keyOverCut); }
CraftEdges craftEdges(const KCraftMap &map) { return readRecord<CraftEdges>(map, keyEdges); }
MicroJointCraftInfo craftMicroJoint(const KCraftMap &map) { return readRecord<MicroJointCraftInfo>(map, keyMicroJoint); }
BreakUpInfo craftBreakUp(const KCraftMap &map) { return readRecord<BreakUpInfo>(map, keyBreakUp); }

// Tests the exact stored type instead of asking for a conversion, so a number or a string under
// the key reads as false, even a 1.
bool craftCoolPoint(const KCraftMap &map)
{
    const auto it = map.constFind(keyCoolPoint);
    if (it == map.constEnd())
        return false;
    if (it->userType() == qMetaTypeId<coolPointCraftInfo>())
        return it->value<coolPointCraftInfo>().autoLiCo;
    if (it->userType() == QMetaType::Bool)
        return it->toBool();
    return false;
}

QList<qint32> craftInvalidLeads(const KCraftMap &map)
{
    return readRecord<InvaildLeadCraftInfo>(map, keyInvalidLead).invLead;
}

// ---- typed writes ------------------------------------------------------------

void setCraftStartPoint(KCraftMap &map, const StartPointCraftInfo &r) { writeRecord(map, keyStartPoint, r); }
void setCraftLeadIn(KCraftMap &map, const LeadCraftInfo &r) { writeRecord(map, keyLeadIn, r); }
void setCraftLeadOut(KCraftMap &map, const LeadCraftInfo &r) { writeRecord(map, keyLeadOut, r); }
void setCraftCompensate(KCraftMap &map, const CompensateCraftInfo &r) { writeRecord(map, keyCompensate, r); }
void setCraftRingCut(KCraftMap &map, const RingCutCraftInfo &r) { writeRecord(map, keyRingCut, r); }
void setCraftOverCut(KCraftMap &map, const OverCutCraftInfo &r) { writeRecord(map, keyOverCut, r); }
void setCraftEdges(KCraftMap &map, const CraftEdges &r) { writeRecord(map, keyEdges, r); }
void setCraftMicroJoint(KCraftMap &map, const MicroJointCraftInfo &r) { writeRecord(map, keyMicroJoint, r); }
void setCraftCoolPoint(KCraftMap &map, const coolPointCraftInfo &r) { writeRecord(map, keyCoolPoint, r); }
// Wraps the flag in a record, so both overloads store the same type; the plain bool accepted by
// craftCoolPoint comes from other writers of the map.
void setCraftCoolPoint(KCraftMap &map, bool atLeadIn) { writeRecord(map, keyCoolPoint, coolPointCraftInfo(atLeadIn)); }
void setCraftInvalidLead(KCraftMap &map, const InvaildLeadCraftInfo &r) { writeRecord(map, keyInvalidLead, r); }
void setCraftBreakUp(KCraftMap &map, const BreakUpInfo &r) { writeRecord(map, keyBreakUp, r); }

// ---- edge craft --------------------------------------------------------------

void addCraftCoolPoint(KCraftMap &map, int edgeIndex, double position)
{
    // A position that is no number would break the order of the edge's
    // points and take the place of another one.
    if (!std::isfinite(position)) {
        qWarning().noquote() << QStringLiteral("冷却点位置无效, 已忽略:") << position;
        return;
    }
    // This is a copy: without the setCraftEdges call below the new point would be lost.
    CraftEdges edges = craftEdges(map);
    // The index is not checked against the contour, so a negative or too large one gets an entry
    // as well.
    edges.edges[edgeIndex].cpts.insert(position);
    setCraftEdges(map, edges);
}

void addCraftMicroJoint(KCraftMap &map, int edgeIndex, double position, const EdgeMicroJoint &joint)
{
    // Infinities are refused along with NaN, and the map is left untouched.
    if (!std::isfinite(position)) {
        qWarning().noquote() << QStringLiteral("微连位置无效, 已忽略:") << position;
        return;
    }
    CraftEdges edges = craftEdges(map);
    edges.edges[edgeIndex].mjs.insert(position, joint);
    setCraftEdges(map, edges);
}

// Appends without looking for duplicates: adding 3 twice gives 3, 3. Only the index list is
// carried over into the new record.
void addCraftInvalidLead(KCraftMap &map, int index)
{
    InvaildLeadCraftInfo leads;
    leads.invLead = craftInvalidLeads(map);
    leads.invLead.append(index);
    setCraftInvalidLead(map, leads);
}

void clearCraftCoolPoints(KCraftMap &map)
{
    // The points are cleared before the answer is given, and the answer depends on the
    // micro-joints alone.
    clearEdgeCraft(map, keyCoolPoint, [](EdgeCraftInfo &e) {
        e.cpts.clear();
        return e.mjs.isEmpty();
    });
}

void clearCraftMicroJoints(KCraftMap &map)
{
    clearEdgeCraft(map, keyMicroJoint, [](EdgeCraftInfo &e) {
        e.mjs.clear();
        return e.cpts.empty();
    });
}

// ---- whole map ---------------------------------------------------------------

KCraftMap craftItems(const KCraftMap &map)
{
    // Values are copied as stored, without conversion, so a plain bool under "co" and the
    // valueless "pclead" marker both survive. Looking up the iterator, not the value, is what lets
    // an entry with an invalid QVariant count as present.
    KCraftMap items;
    for (const QString &key : VxStatic::craftKeys) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            items.insert(key, it.value());
    }
    return items;
}

// A key missing from the map is left out of the object instead of being written as a default,
// which lets the reader tell the two apart.
QJsonObject craftMapToJson(const KCraftMap &map)
{
    QJsonObject obj;
    for (const StoredKey &k : storedKeys) {
        if (map.contains(*k.name))
            obj.insert(*k.name, k.write(map, *k.name));
    }
    return obj;
}

// Merges into map: a key that obj lacks keeps its present entry, so start from an empty map to get
// just what the file holds.
void craftMapFromJson(KCraftMap &map, const QJsonObject &obj)
{
    for (const StoredKey &k : storedKeys) {
        // A key whose value is not a JSON object still replaces the entry, because toObject() then
        // yields an empty object for the record to be read from.
        const auto it = obj.constFind(*k.name);
        if (it != obj.constEnd())
            k.read(map, *k.name, it->toObject());
    }
}

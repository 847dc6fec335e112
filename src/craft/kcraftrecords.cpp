/*
 * Turns the craft records into JSON objects and back, and makes those kept in QVariants known to
 * the meta-type system. Reading goes through a few typed readers that replace an unusable value
 * with zero, false or an empty container, so one damaged field leaves its neighbours intact. The
 * edge records nest in both directions: CraftEdges calls EdgeCraftInfo, which calls
 * EdgeMicroJoint, which calls LeadCraftInfo. Keys and value forms written by a toJson() must stay
 * in step with what its fromJson() accepts.
 */
#include "kcraftrecords.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

// A number field: the JSON number, anything else 0.
double readNumber(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Converting a double outside the integer's range is undefined in C++, so callers test here before
// they cast. Both limits are exact as doubles, and isfinite turns away infinity and NaN.
bool inInt32Range(double d)
{
    return std::isfinite(d) && d >= double(std::numeric_limits<qint32>::min())
           && d <= double(std::numeric_limits<qint32>::max());
}

// A whole number in the signed 32-bit range, anything else 0.
qint32 wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // 7.0 gives 7, while 7.5 fails the trunc comparison and 3000000000 fails the range test, so
    // both give 0.
    return std::trunc(d) == d && inInt32Range(d) ? qint32(d) : 0;
}

qint32 readWhole(const QJsonObject &obj, const char *key)
{
    return wholeNumber(obj.value(QLatin1String(key)));
}

// A number truncated toward zero; a value outside the 32-bit range reads as 0.
qint32 readTruncated(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    // Truncation comes before the range test, so 2147483647.5 still fits and gives 2147483647.
    const double d = std::trunc(v.toDouble());
    return inInt32Range(d) ? qint32(d) : 0;
}

// A flag: JSON true or a number other than 0.
bool readFlag(const QJsonObject &obj, const char *key)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    // Numbers must be accepted because some flags, such as i of LeadCraftInfo and v of
    // StartPointCraftInfo, are written as 0 or 1 rather than as JSON booleans.
    if (v.isDouble())
        return v.toDouble() != 0.0;
    return false;
}

// A nested object (or array); anything else reads as an empty one.
QJsonObject readObject(const QJsonObject &obj, const char *key)
{
    return obj.value(QLatin1String(key)).toObject();
}

QJsonArray readArray(const QJsonObject &obj, const char *key)
{
    return obj.value(QLatin1String(key)).toArray();
}

} // namespace

// ---- LeadCraftInfo ----------------------------------------------------------

QJsonObject LeadCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("t"), int(t));
    obj.insert(QStringLiteral("ot"), int(ot));
    obj.insert(QStringLiteral("a"), a);
    obj.insert(QStringLiteral("oa"), oa);
    obj.insert(QStringLiteral("ll"), ll);
    obj.insert(QStringLiteral("al"), al);
    obj.insert(QStringLiteral("n"), bool(n));
    obj.insert(QStringLiteral("i"), int(i));
    return obj;
}

LeadCraftInfo LeadCraftInfo::fromJson(const QJsonObject &obj)
{
    LeadCraftInfo r;
    // The mask keeps the value inside the two-bit field: 5 is stored as 1, and -1 as 3.
    r.t = quint8(readWhole(obj, "t") & 3);
    r.ot = quint8(readWhole(obj, "ot") & 3);
    r.a = readNumber(obj, "a");
    r.oa = readNumber(obj, "oa");
    r.ll = readNumber(obj, "ll");
    r.al = readNumber(obj, "al");
    r.n = readFlag(obj, "n") ? 1 : 0;
    r.i = readFlag(obj, "i") ? 1 : 0;
    return r;
}

// The unused bits stay out of the comparison. Doubles are compared exactly, without a tolerance,
// so a record holding NaN does not equal itself.
bool LeadCraftInfo::operator==(const LeadCraftInfo &o) const
{
    return t == o.t && ot == o.ot && n == o.n && i == o.i && a == o.a && oa == o.oa && ll == o.ll
           && al == o.al;
}

// ---- StartPointCraftInfo -----------------------------------------------------

QJsonObject StartPointCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("idx"), idx);
    obj.insert(QStringLiteral("p"), p);
    obj.insert(QStringLiteral("v"), int(v));
    obj.insert(QStringLiteral("va"), va);
    return obj;
}

StartPointCraftInfo StartPointCraftInfo::fromJson(const QJsonObject &obj)
{
    StartPointCraftInfo r;
    // A fractional index is cut, so 2.9 names edge 2, where readWhole would give 0. Negative
    // indices pass through, since no contour is known here to check them against.
    r.idx = readTruncated(obj, "idx");
    r.p = readNumber(obj, "p");
    r.v = readFlag(obj, "v") ? 1 : 0;
    r.va = readNumber(obj, "va");
    return r;
}

bool StartPointCraftInfo::operator==(const StartPointCraftInfo &o) const
{
    return v == o.v && idx == o.idx && p == o.p && va == o.va;
}

// ---- small records -----------------------------------------------------------

QJsonObject CompensateCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("l"), l);
    obj.insert(QStringLiteral("r"), r);
    return obj;
}

CompensateCraftInfo CompensateCraftInfo::fromJson(const QJsonObject &obj)
{
    CompensateCraftInfo c;
    c.l = readNumber(obj, "l");
    c.r = readFlag(obj, "r");
    return c;
}

QJsonObject MicroJointCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("aa"), aa);
    obj.insert(QStringLiteral("al"), al);
    return obj;
}

MicroJointCraftInfo MicroJointCraftInfo::fromJson(const QJsonObject &obj)
{
    MicroJointCraftInfo m;
    m.aa = readNumber(obj, "aa");
    m.al = readNumber(obj, "al");
    return m;
}

QJsonObject OverCutCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("l"), l);
    obj.insert(QStringLiteral("b"), b);
    return obj;
}

OverCutCraftInfo OverCutCraftInfo::fromJson(const QJsonObject &obj)
{
    OverCutCraftInfo o;
    o.l = readNumber(obj, "l");
    o.b = readFlag(obj, "b");
    return o;
}

QJsonObject RingCutCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("n"), n);
    obj.insert(QStringLiteral("l"), l);
    obj.insert(QStringLiteral("a"), a);
    return obj;
}

RingCutCraftInfo RingCutCraftInfo::fromJson(const QJsonObject &obj)
{
    RingCutCraftInfo r;
    r.n = readFlag(obj, "n");
    r.l = readNumber(obj, "l");
    r.a = readNumber(obj, "a");
    return r;
}

QJsonObject BreakUpInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("isP"), isP);
    obj.insert(QStringLiteral("xc"), xc);
    obj.insert(QStringLiteral("yc"), yc);
    obj.insert(QStringLiteral("sp"), sp);
    return obj;
}

BreakUpInfo BreakUpInfo::fromJson(const QJsonObject &obj)
{
    BreakUpInfo b;
    b.isP = readFlag(obj, "isP");
    // The counts are doubles but must be whole, so 2.5 or a missing count gives 0, not the default
    // 1.
    b.xc = double(readWhole(obj, "xc"));
    b.yc = double(readWhole(obj, "yc"));
    b.sp = readNumber(obj, "sp");
    return b;
}

QJsonObject coolPointCraftInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("autoLiCo"), autoLiCo);
    return obj;
}

coolPointCraftInfo coolPointCraftInfo::fromJson(const QJsonObject &obj)
{
    return coolPointCraftInfo(readFlag(obj, "autoLiCo"));
}

QJsonObject InvaildLeadCraftInfo::toJson() const
{
    QJsonArray arr;
    for (qint32 v : invLead)
        arr.append(v);
    QJsonObject obj;
    obj.insert(QStringLiteral("invLead"), arr);
    return obj;
}

InvaildLeadCraftInfo InvaildLeadCraftInfo::fromJson(const QJsonObject &obj)
{
    InvaildLeadCraftInfo r;
    const QJsonArray arr = readArray(obj, "invLead");
    r.invLead.reserve(arr.size());
    // An entry that is not a whole number is kept as 0 instead of being skipped, so the list keeps
    // its length: -1, 2.5, 3 reads as -1, 0, 3.
    for (const QJsonValue &v : arr)
        r.invLead.append(wholeNumber(v));
    return r;
}

// ---- edge craft --------------------------------------------------------------

QJsonObject EdgeMicroJoint::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("ld"), ld.toJson());
    obj.insert(QStringLiteral("l"), l);
    obj.insert(QStringLiteral("a"), a);
    return obj;
}

EdgeMicroJoint EdgeMicroJoint::fromJson(const QJsonObject &obj)
{
    EdgeMicroJoint j;
    j.ld = LeadCraftInfo::fromJson(readObject(obj, "ld"));
    j.l = readNumber(obj, "l");
    j.a = readFlag(obj, "a");
    return j;
}

QJsonObject EdgeCraftInfo::toJson() const
{
    QJsonArray joints;
    // QMap iterates by ascending key, so joints are written in order of position. The position
    // becomes a field of each item because a JSON object could hold it as a key only in string
    // form.
    for (auto it = mjs.cbegin(); it != mjs.cend(); ++it) {
        QJsonObject item;
        item.insert(QStringLiteral("pos"), it.key());
        item.insert(QStringLiteral("d"), it.value().toJson());
        joints.append(item);
    }
    QJsonArray points;
    for (double pos : cpts) {
        QJsonObject item;
        item.insert(QStringLiteral("pos"), pos);
        points.append(item);
    }
    QJsonObject obj;
    obj.insert(QStringLiteral("idx"), idx);
    obj.insert(QStringLiteral("mjs"), joints);
    obj.insert(QStringLiteral("cpts"), points);
    return obj;
}

EdgeCraftInfo EdgeCraftInfo::fromJson(const QJsonObject &obj)
{
    EdgeCraftInfo e;
    e.idx = readTruncated(obj, "idx");
    for (const QJsonValue &v : readArray(obj, "mjs")) {
        const QJsonObject item = v.toObject();
        // QMap::insert replaces the value of an existing key, so of two joints at the same
        // position the later one stays. Positions that are not numbers read as 0 and meet there.
        e.mjs.insert(readNumber(item, "pos"), EdgeMicroJoint::fromJson(readObject(item, "d")));
    }
    for (const QJsonValue &v : readArray(obj, "cpts")) {
        const QJsonObject item = v.toObject();
        e.cpts.insert(readNumber(item, "pos"));
    }
    return e;
}

QJsonObject CraftEdges::toJson() const
{
    QJsonArray arr;
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        QJsonObject item;
        // The map key is written beside the record, whose own idx goes inside "d". Nothing here
        // makes the two agree.
        item.insert(QStringLiteral("idx"), it.key());
        item.insert(QStringLiteral("d"), it.value().toJson());
        arr.append(item);
    }
    QJsonObject obj;
    obj.insert(QStringLiteral("arr"), arr);
    return obj;
}

CraftEdges CraftEdges::fromJson(const QJsonObject &obj)
{
    CraftEdges c;
    for (const QJsonValue &v : readArray(obj, "arr")) {
        const QJsonObject item = v.toObject();
        const qint32 key = readWhole(item, "idx");
        // The first entry for an edge wins, unlike the joints within an edge: with keys 2, 5, 2
        // the third entry is passed over unread. A key that is not a whole number counts as edge
        // 0.
        if (!c.edges.contains(key))
            c.edges.insert(key, EdgeCraftInfo::fromJson(readObject(item, "d")));
    }
    return c;
}

QJsonObject EdgePosition::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("idx"), idx);
    obj.insert(QStringLiteral("p"), p);
    return obj;
}

EdgePosition EdgePosition::fromJson(const QJsonObject &obj)
{
    EdgePosition e;
    e.idx = readTruncated(obj, "idx");
    e.p = readNumber(obj, "p");
    return e;
}

// ---- registration ------------------------------------------------------------

namespace {
// The comparator makes QVariants holding a T compare through its operator==, so T needs that
// operator as well as a Q_DECLARE_METATYPE.
template <typename T>
void registerRecord(const char *name)
{
    qRegisterMetaType<T>(name);
    QMetaType::registerEqualsComparator<T>();
}
} // namespace

void registerCraftRecordTypes()
{
    // A thread that arrives during the first run waits until registration is finished. Running it
    // once matters because Qt accepts one equality comparator per type and warns about a second.
    static std::once_flag once;
    std::call_once(once, [] {
        // The list matches the Q_DECLARE_METATYPE lines of the header. EdgeCraftInfo and
        // EdgeMicroJoint are not in it because they travel inside CraftEdges, whose comparison
        // reaches them through their own operators. A new record kept directly in a QVariant needs
        // an entry in both places.
        registerRecord<BreakUpInfo>("BreakUpInfo");
        registerRecord<CompensateCraftInfo>("CompensateCraftInfo");
        registerRecord<CraftEdges>("CraftEdges");
        registerRecord<InvaildLeadCraftInfo>("InvaildLeadCraftInfo");
        registerRecord<LeadCraftInfo>("LeadCraftInfo");
        registerRecord<MicroJointCraftInfo>("MicroJointCraftInfo");
        registerRecord<OverCutCraftInfo>("OverCutCraftInfo");
        registerRecord<RingCutCraftInfo>("RingCutCraftInfo");
        registerRecord<StartPointCraftInfo>("StartPointCraftInfo");
        registerRecord<coolPointCraftInfo>("coolPointCraftInfo");
    });
}

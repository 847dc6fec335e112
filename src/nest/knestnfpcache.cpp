/*
 * Answers no-fit polygon requests from a table keyed by text and computes what is missing. Outer
 * entries are kept as if a's reference point lay at the origin, so moving a part needs no new
 * entry; the public calls shift the result to where a lies. A miss is derived from a turned
 * relative or from group members where possible, and only then from the exact engine. Entries lie
 * in shards with a mutex each, names and twin records under the index mutex; no method holds two
 * of these locks at once, and none is held during computation.
 */
#include "knestnfpcache.h"

#include "knestgeometry.h"
#include "knestnfp.h"

#include <QMutexLocker>

#include <cmath>

using namespace KNest;

namespace {

// The name part of an item key: everything before its last "_".
QString keyNameOf(const KNestAbstractPart& item)
{
    const QString key = item.cacheKey();
    const int i = key.lastIndexOf(QLatin1Char('_'));
    return i < 0 ? key : key.left(i);
}

// The last "_" is the divider, so names may contain others: "a_b_90" gives "a_b" and 90. Without
// "_" the whole piece is the name; an unreadable angle becomes 0, but the name is still cut.
void splitItemKey(const QString& piece, QString& name, double& angle)
{
    const int i = piece.lastIndexOf(QLatin1Char('_'));
    if (i < 0) {
        name = piece;
        angle = 0.0;
        return;
    }
    name = piece.left(i);
    bool ok = false;
    angle = piece.mid(i + 1).toDouble(&ok);
    if (!ok || !std::isfinite(angle))
        angle = 0.0;
}

double keyAngleOf(const KNestAbstractPart& item)
{
    QString name;
    double angle = 0.0;
    splitItemKey(item.cacheKey(), name, angle);
    return angle;
}

// A relative turn as a key holds it, in [0, 360): -90 and 270 are one turn
// and must name one entry.
double relativeKeyAngle(double angle)
{
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative angle plus 360
    // rounds to 360 itself, which the return maps to 0.
    double a = std::fmod(angle, 360.0);
    if (a < 0.0)
        a += 360.0;
    a = keyAngle(a);
    // (+ 0.0 turns a negative zero into "0.0000", not "-0.0000")
    return a >= 360.0 ? 0.0 : a + 0.0;
}

// Compares the printed text, so 0.00004 counts as unturned while 360 does not.
bool isUnturned(double angle)
{
    return QString::asprintf("%.4lf", angle) == QLatin1String("0.0000");
}

// The build shape turned to a key's angle about its own reference point,
// which stays where it is.
KNestOutline shapeAt(const KNestItemBase& base, double angle)
{
    if (isUnturned(angle))
        return base.outline;
    return rotatedOutline(base.outline, base.reference, angle);
}

// Half the perimeter of the bounding box; only the ratio of two such sizes is used.
double outlineSize(const KNestOutline& o)
{
    const QRectF r = o.outer.boundingRect();
    return r.height() + r.width();
}

} // namespace

KNestNfpCache& KNestNfpCache::instance()
{
    static KNestNfpCache cache;
    return cache;
}

// A key has to reach the same shard on each call, since a shard's mutex guards only its own
// entries.
KNestNfpCache::Shard& KNestNfpCache::shardOf(const QString& key)
{
    return m_shards[qHash(key) % ShardCount];
}

// Names handed out by keyName are forgotten too, so a different shape may receive one of them
// afterwards.
void KNestNfpCache::clear()
{
    for (Shard& shard : m_shards) {
        QMutexLocker lock(&shard.mutex);
        shard.entries.clear();
    }
    QMutexLocker lock(&m_indexMutex);
    m_twins.clear();
    m_names.clear();
    m_statLookups = 0;
    m_statHits = 0;
    m_statTwins = 0;
    m_statComputed = 0;
}

// Gives each fingerprint under a name its own key name, so that different shapes never share
// entries. If "plate" is taken by one shape, the next one becomes "plate#2"; asking again with a
// known fingerprint returns the name it already has.
QString KNestNfpCache::keyName(const QString& name, quint64 fingerprint, KNestBaseHandle* base)
{
    QMutexLocker lock(&m_indexMutex);
    QList<Shape>& shapes = m_names[name];
    for (const Shape& s : shapes)
        if (s.fingerprint == fingerprint) {
            // The caller's handle is replaced by the first one registered, so equal shapes share
            // one build shape.
            if (base && s.base)
                *base = s.base;
            return s.name;
        }
    const KNestBaseHandle b = base ? *base : KNestBaseHandle();
    QString unique = name;
    if (!shapes.isEmpty()) {
        // A name that another shape holds: the first free "name#n".
        for (int n = shapes.size() + 1;; ++n) {
            unique = name + QLatin1Char('#') + QString::number(n);
            if (!m_names.contains(unique))
                break;
        }
        // The new name is registered in its own right as well: a different shape that really is
        // called "plate#2" then gets "plate#2#2".
        m_names[unique].append(Shape{fingerprint, unique, b});
    }
    // Indexed afresh rather than through shapes, because the insertion above may have invalidated
    // that reference.
    m_names[name].append(Shape{fingerprint, unique, b});
    return unique;
}

// On a miss, out is left untouched.
bool KNestNfpCache::lookup(const QString& key, NfpEntry& out)
{
    ++m_statLookups;
    Shard& shard = shardOf(key);
    QMutexLocker lock(&shard.mutex);
    auto it = shard.entries.constFind(key);
    if (it == shard.entries.constEnd())
        return false;
    ++m_statHits;
    out = it.value();
    return true;
}

void KNestNfpCache::indexKey(const QString& key)
{
    QString na, nb;
    double a = 0, b = 0;
    if (!parseOuterKey(key, na, a, nb, b))
        return;
    const double c = std::fmod(a, 360.0), d = std::fmod(b, 360.0);
    QMutexLocker lock(&m_indexMutex);
    // Filed under the ordered pair of names and sorted by angle difference: a at 90 and b at 30 go
    // under 60, next to any other pair with the same relative turn.
    m_twins[qMakePair(na, nb)].insert(c - d, TwinRecord{c, d, key});
}

void KNestNfpCache::store(const QString& key, const NfpEntry& entry)
{
    bool fresh = false;
    {
        Shard& shard = shardOf(key);
        QMutexLocker lock(&shard.mutex);
        fresh = !shard.entries.contains(key);
        shard.entries.insert(key, entry);
    }
    // Indexed only on first insertion, so storing a key again adds no second twin record, and only
    // after the shard's lock is released.
    if (fresh)
        indexKey(key);
}

bool KNestNfpCache::contains(const QString& key)
{
    Shard& shard = shardOf(key);
    QMutexLocker lock(&shard.mutex);
    return shard.entries.contains(key);
}

// Reads or creates: an absent key gets an empty entry, which later lookups report as a hit.
NfpEntry KNestNfpCache::value(const QString& key)
{
    bool fresh = false;
    NfpEntry out;
    {
        Shard& shard = shardOf(key);
        QMutexLocker lock(&shard.mutex);
        auto it = shard.entries.find(key);
        if (it == shard.entries.end()) {
            shard.entries.insert(key, NfpEntry());
            fresh = true;
        } else {
            out = it.value();
        }
    }
    if (fresh)
        indexKey(key);
    return out;
}

void KNestNfpCache::insert(const QString& key, const NfpEntry& entry)
{
    store(key, entry);
}

// One request can count several lookups, because turned pairs and groups look up further keys on a
// miss.
KNestNfpCache::Statistics KNestNfpCache::statistics()
{
    Statistics st;
    st.lookups = m_statLookups;
    st.hits = m_statHits;
    st.twins = m_statTwins;
    st.computed = m_statComputed;
    return st;
}

// Inner keys fail here and so stay out of the twin index, as does any key with a space inside a
// name. On failure the output arguments keep their values.
bool KNestNfpCache::parseOuterKey(const QString& key, QString& nameA, double& angleA, QString& nameB, double& angleB)
{
    const QStringList pieces = key.split(QLatin1Char(' '));
    if (pieces.size() != 3 || pieces[1] != QLatin1String("outerNfp"))
        return false;
    splitItemKey(pieces[0], nameA, angleA);
    splitItemKey(pieces[2], nameB, angleB);
    return true;
}

// Finds a stored pair that is the wanted one turned as a whole. With a at 0 and b at 30 stored, a
// request for 90 and 120 has the same difference of -30 and gets delta 90.
NfpTwin KNestNfpCache::findRotationTwin(const KNestAbstractPart& a, const KNestAbstractPart& b)
{
    const double aa = std::fmod(a.angle(), 360.0);
    const double bb = std::fmod(b.angle(), 360.0);
    const QPair<QString, QString> names(keyNameOf(a), keyNameOf(b));
    NfpTwin twin;
    QMutexLocker lock(&m_indexMutex);
    auto group = m_twins.constFind(names);
    if (group == m_twins.constEnd())
        return twin;
    // Every key whose angle difference can pass the test lies in this range;
    // of those that pass, the first in key order wins.
    const double target = aa - bb;
    // The range is slightly wider than the 0.001 test below, so rounding at its ends cannot drop a
    // match.
    for (auto it = group->lowerBound(target - 0.0011); it != group->constEnd() && it.key() <= target + 0.0011; ++it) {
        const TwinRecord& r = it.value();
        if (std::fabs((aa - r.angleA) - (bb - r.angleB)) < 0.001 && (!twin.found || r.key < twin.key)) {
            twin.found = true;
            twin.delta = aa - r.angleA;
            twin.key = r.key;
        }
    }
    return twin;
}

NfpEntry KNestNfpCache::innerNfp(const KNestAbstractPart& sheet, const KNestAbstractPart& part)
{
    const QString key = QStringLiteral("%1 innerNfp %2").arg(sheet.cacheKey(), part.cacheKey());
    NfpEntry found;
    if (lookup(key, found))
        return found;
    // The positions of the part's reference point only depend on its shape
    // around that point: the build shape at the key's angle gives them.
    const KNestBaseHandle base = part.base();
    // Only the part's outer ring is passed on; its holes play no role. The result is stored as
    // computed, without the reference point shift of outer entries.
    const NfpEntry n = base ? sheet.outline().innerNfp(shapeAt(*base, keyAngleOf(part)).outer)
                            : sheet.outline().innerNfp(part.outline().outer);
    ++m_statComputed;
    store(key, n);
    return n;
}

NfpEntry KNestNfpCache::innerNfp(const KNestItem& sheet, const KNestItem& part)
{
    if (!sheet || !part)
        return NfpEntry();
    return innerNfp(*sheet, *part);
}

// Only the reference point of a enters the result; where b lies now has no influence.
NfpEntry KNestNfpCache::outerNfp(const KNestAbstractPart& a, const KNestAbstractPart& b)
{
    if (!a.base() || !b.base())
        return legacyOuterNfp(a, b);
    QString nameA, nameB;
    double angleA = 0.0, angleB = 0.0;
    splitItemKey(a.cacheKey(), nameA, angleA);
    splitItemKey(b.cacheKey(), nameB, angleB);
    return relativeOuterNfp(nameA, angleA, a.base(), nameB, angleB, b.base()).translated(a.referencePoint());
}

// Both base handles must be set, as they are dereferenced unchecked. The result is relative to A's
// reference point at the origin.
NfpEntry KNestNfpCache::relativeOuterNfp(const QString& nameA, double angleA, const KNestBaseHandle& baseA,
                                         const QString& nameB, double angleB, const KNestBaseHandle& baseB)
{
    const QString key = QStringLiteral("%1 outerNfp %2").arg(itemKeyText(nameA, angleA), itemKeyText(nameB, angleB));
    NfpEntry found;
    if (lookup(key, found))
        return found;

    if (!isUnturned(angleA)) {
        // Both turned by A's angle: the pair with A unturned, at the same
        // relative turn (angles taken modulo 360), turned by A's angle.
        const double turnA = std::fmod(angleA, 360.0);
        // For A at 90 and B at 30 this gives 300: the root pair is 0 and 300, and turning it by 90
        // brings B to 390, that is 30. The root has A at 0, so this branch is not entered again
        // for it.
        const double relative = relativeKeyAngle(std::fmod(angleB, 360.0) - turnA);
        const NfpEntry root = relativeOuterNfp(nameA, 0.0, baseA, nameB, relative, baseB);
        const NfpEntry result = root.rotated(QPointF(0, 0), turnA);
        ++m_statTwins;
        store(key, result);
        return result;
    }

    // An empty group, a null member or a member without a base rules out the union; the group's
    // own outline is used instead.
    bool membersBuilt = !baseA->members.isEmpty();
    for (const KNestItem& m : baseA->members)
        membersBuilt = membersBuilt && m && m->base();
    if (membersBuilt) {
        // A group: the union of the polygons of its first and last members,
        // where they lie in the group as built.
        auto memberNfp = [&](const KNestItem& m) {
            QString name;
            double angle = 0.0;
            splitItemKey(m->cacheKey(), name, angle);
            // The recursion handles the member's own angle. Its result is relative to the member,
            // so it is shifted by the member's offset in the group: references (25, 5) and (10, 0)
            // give (15, 5). This holds because A is unturned here.
            return relativeOuterNfp(name, angle, m->base(), nameB, angleB, baseB)
                .translated(m->referencePoint() - baseA->reference);
        };
        const NfpEntry c = uniteNfpEntries(memberNfp(baseA->members.first()), memberNfp(baseA->members.last()));
        store(key, c);
        return c;
    }

    const KNestOutline& oa = baseA->outline;
    const KNestOutline ob = shapeAt(*baseB, angleB);
    const QPair<KNestOutline, KNestOutline> s = simplifyPairForNfp(oa, ob);
    NfpEntry n = KNest::outerNfp(s.first, s.second);
    // Simplifying can move B's reference point, and the engine's positions refer to the simplified
    // one. The first difference corrects that; subtracting A's reference then puts A at the
    // origin. Turning B left baseB->reference in place, so it is valid at any angle.
    n = n.translated(baseB->reference - referencePoint(s.second.outer) - baseA->reference);
    ++m_statComputed;
    store(key, n);
    return n;
}

// Serves pairs in which a part has no base, working from the outlines where they lie. Results are
// absolute, so each store takes ra off again.
NfpEntry KNestNfpCache::legacyOuterNfp(const KNestAbstractPart& a, const KNestAbstractPart& b)
{
    const QString key = QStringLiteral("%1 outerNfp %2").arg(a.cacheKey(), b.cacheKey());
    const QPointF ra = a.referencePoint();
    NfpEntry found;
    if (lookup(key, found))
        return found.translated(ra);

    const NfpTwin twin = findRotationTwin(a, b);
    if (twin.found) {
        NfpEntry t;
        // The twin's entry may have been cleared since it was indexed, or be an empty one made by
        // value(); both cases go on to a full computation.
        if (lookup(twin.key, t) && !t.polygon.isEmpty()) {
            // Stored entries have a's reference point at the origin, so turning about (0, 0) turns
            // about that point; ra is added only afterwards.
            const NfpEntry result = t.rotated(QPointF(0, 0), twin.delta).translated(ra);
            ++m_statTwins;
            store(key, result.translated(-ra));
            return result;
        }
    }

    if (a.type() == PartGroup) {
        const KNestPartGroup* g = dynamic_cast<const KNestPartGroup*>(&a);
        if (g && !g->memberList().isEmpty()) {
            // outerNfp already returns absolute positions, so unlike in relativeOuterNfp the
            // members need no offset before they are united.
            const NfpEntry n1 = outerNfp(*g->memberList().first(), b);
            const NfpEntry n2 = outerNfp(*g->memberList().last(), b);
            const NfpEntry c = uniteNfpEntries(n1, n2);
            store(key, c.translated(-ra));
            return c;
        }
    }

    const QPair<KNestOutline, KNestOutline> s = simplifyPairForNfp(a.outline(), b.outline());
    NfpEntry n = KNest::outerNfp(s.first, s.second);
    n = n.translated(b.referencePoint() - referencePoint(s.second.outer));
    ++m_statComputed;
    store(key, n.translated(-ra));
    return n;
}

NfpEntry KNestNfpCache::outerNfp(const KNestItem& a, const KNestItem& b)
{
    if (!a || !b)
        return NfpEntry();
    return outerNfp(*a, *b);
}

// The larger outline gets level 3, the smaller one 3, 2 or 1 depending on its relative size: sizes
// 100 and 20 give 3 and 2, 100 and 5 give 3 and 1. The pair keeps the order a, b whichever is
// larger.
QPair<KNestOutline, KNestOutline> simplifyPairForNfp(const KNestOutline& a, const KNestOutline& b)
{
    const double sa = outlineSize(a), sb = outlineSize(b);
    const bool aLarger = sa > sb;
    const double larger = aLarger ? sa : sb;
    const double smaller = aLarger ? sb : sa;
    const int smallLevel = smaller > 0.3 * larger ? 3 : smaller > 0.1 * larger ? 2 : 1;
    const KNestOutline la = simplifiedOutline(a, aLarger ? 3 : smallLevel);
    const KNestOutline lb = simplifiedOutline(b, aLarger ? smallLevel : 3);
    return qMakePair(la, lb);
}

#ifndef KNESTNFPCACHE_H
#define KNESTNFPCACHE_H

// The process-wide cache of no-fit polygons. Outer NFPs are stored relative
// to the fixed item's reference point, so one entry serves every position;
// an NFP of the same two parts turned by one common angle is derived from a
// cached one. The map is split into shards by key, each with its own mutex,
// held only for single lookups and stores; NFPs are computed outside them,
// so the many threads of a job rarely wait for one another. The index of
// names and turns has a mutex of its own.
//
// Keys are text: "<sheet key> innerNfp <part key>" and
// "<fixed key> outerNfp <moving key>", with item keys "name_angle" (angle at
// four decimals). Parts built under one name with different shapes in one
// run get distinct key names ("name#2", ...), so they never share an NFP.
//
// Many threads fill the cache at once, and copies of one item that share a
// key differ in their last bits (placed elsewhere, turned along another
// path). So that a run's result depends on its input alone, the value of a
// key is computed from the key and the items' build shapes only (their
// base records), never from the copy that asked: the shapes are turned to
// the key's angles, and a pair whose fixed item is turned is always derived
// from the pair with the fixed item unturned, by the same rotation. Two
// threads that miss the same key then compute the same polygon.

#include "knestoutline.h"
#include "knestpart.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

#include <atomic>
#include <cfloat>

struct NfpTwin
{
    bool found = false;
    double delta = DBL_MAX;
    QString key;
};

class KNestNfpCache
{
public:
    static KNestNfpCache& instance();

    void clear();
    KNest::NfpEntry innerNfp(const KNest::KNestAbstractPart& sheet, const KNest::KNestAbstractPart& part);
    KNest::NfpEntry innerNfp(const KNest::KNestItem& sheet, const KNest::KNestItem& part);
    KNest::NfpEntry outerNfp(const KNest::KNestAbstractPart& a, const KNest::KNestAbstractPart& b);
    KNest::NfpEntry outerNfp(const KNest::KNestItem& a, const KNest::KNestItem& b);
    NfpTwin findRotationTwin(const KNest::KNestAbstractPart& a, const KNest::KNestAbstractPart& b);
    static bool parseOuterKey(const QString& key, QString& nameA, double& angleA, QString& nameB, double& angleB);
    bool contains(const QString& key);
    KNest::NfpEntry value(const QString& key);
    void insert(const QString& key, const KNest::NfpEntry& entry);

    // The name a part's keys carry: the part's own name, or that name with
    // "#n" when another shape already holds it in this run.
    // With base, the first build shape registered for that name and shape
    // replaces *base, so every part of one key computes from one record.
    QString keyName(const QString& name, quint64 fingerprint, KNest::KNestBaseHandle* base = nullptr);

    // Lookups since the last clear, and how many found their key.
    struct Statistics
    {
        qint64 lookups = 0;
        qint64 hits = 0;
        qint64 twins = 0;
        qint64 computed = 0;
    };
    Statistics statistics();

private:
    KNestNfpCache() = default;
    struct TwinRecord
    {
        double angleA;
        double angleB;
        QString key;
    };
    struct Shape
    {
        quint64 fingerprint;
        QString name;
        KNest::KNestBaseHandle base;
    };
    // The outer NFP of key "nameA_angleA outerNfp nameB_angleB" from the
    // build shapes, relative to the fixed item's reference point.
    KNest::NfpEntry relativeOuterNfp(const QString& nameA, double angleA, const KNest::KNestBaseHandle& baseA,
                                     const QString& nameB, double angleB, const KNest::KNestBaseHandle& baseB);
    KNest::NfpEntry legacyOuterNfp(const KNest::KNestAbstractPart& a, const KNest::KNestAbstractPart& b);
    void indexKey(const QString& key);
    bool lookup(const QString& key, KNest::NfpEntry& out);
    void store(const QString& key, const KNest::NfpEntry& entry);

    struct Shard
    {
        QMutex mutex;
        QHash<QString, KNest::NfpEntry> entries;
    };
    static constexpr int ShardCount = 32;
    Shard& shardOf(const QString& key);
    Shard m_shards[ShardCount];
    QMutex m_indexMutex;
    // Outer keys by their two names, ordered by the difference of their
    // angles (modulo 360): a twin search is one range lookup.
    QHash<QPair<QString, QString>, QMultiMap<double, TwinRecord>> m_twins;
    QHash<QString, QList<Shape>> m_names;
    std::atomic<qint64> m_statLookups{0};
    std::atomic<qint64> m_statHits{0};
    std::atomic<qint64> m_statTwins{0};
    std::atomic<qint64> m_statComputed{0};
};

// The two outlines simplified for an outer NFP by their relative size.
QPair<KNestOutline, KNestOutline> simplifyPairForNfp(const KNestOutline& a, const KNestOutline& b);

#endif // KNESTNFPCACHE_H

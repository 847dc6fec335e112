#pragma once

// The unit of cut work of a job (one continuous piece of cut path with what
// the job needs to run it), the pierce point of concentrated piercing, and
// the mutex-guarded list the cut-path queue publishes them through.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QMutex>
#include <QMutexLocker>

#include <deque>
#include <limits>
#include <memory>
#include <vector>

struct CutUnit
{
    CutUnit() = default;
    // Takes over the path; cutLength 0, length the sum of the edge lengths,
    // isFrogJump true, no source entity, not a whole circle, valid.
    CutUnit(KCutPath path, int layer, int orderNumber, bool isEntityEnd, KEntityHandle entity, double stopTime,
            double laserOffDelay);

    KCutPath path;
    int layer = 0;
    double cutLength = 0.0;
    double length = 0.0;
    int orderNumber = 0;
    bool isEntityEnd = false;
    bool isFrogJump = true;
    KEntityHandle entity;
    KEntityHandle sourceEntity;
    double stopTime = 0.0;
    double laserOffDelay = 0.0;
    bool isWholeCircle = false;
    bool isValid = false;
    // A unit cut forwards and then back along its path: the way back is
    // under way, and cutLength counts along it.
    bool backPassUnderWay = false;

    // The one process-wide empty unit that reads without a unit return; its
    // isValid is false whenever it is handed out.
    static CutUnit &emptyUnit();
};

struct PiercePoint
{
    double x = std::numeric_limits<double>::max();
    double y = std::numeric_limits<double>::max();
    int layer = -1;

    bool isNull() const { return layer == -1 && x == std::numeric_limits<double>::max(); }
    static PiercePoint null() { return PiercePoint(); }
};

// A list guarded by its own mutex. Items are held individually, so appending
// never moves an existing item and a reference to a unit stays valid until
// the list is cleared.
template <typename T>
class KLockedList
{
public:
    int size() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_items.size());
    }
    bool isValidIndex(int i) const
    {
        QMutexLocker lock(&m_mutex);
        return i >= 0 && i < int(m_items.size());
    }
    // A pointer to item i, or null outside the list.
    T *find(int i) const
    {
        QMutexLocker lock(&m_mutex);
        if (i < 0 || i >= int(m_items.size()))
            return nullptr;
        return m_items[size_t(i)].get();
    }
    void append(const std::vector<T> &items)
    {
        QMutexLocker lock(&m_mutex);
        for (const T &t : items)
            m_items.push_back(std::make_unique<T>(t));
    }
    void append(const T &item)
    {
        QMutexLocker lock(&m_mutex);
        m_items.push_back(std::make_unique<T>(item));
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_items.clear();
    }
    void replace(int i, const T &item)
    {
        QMutexLocker lock(&m_mutex);
        if (i >= 0 && i < int(m_items.size()))
            *m_items[size_t(i)] = item;
    }
    // Runs f on every item under the lock.
    template <typename F>
    void forEach(F f)
    {
        QMutexLocker lock(&m_mutex);
        for (auto &p : m_items)
            f(*p);
    }

private:
    mutable QMutex m_mutex;
    std::deque<std::unique_ptr<T>> m_items;
};

// The unit at i, or the empty unit (marked invalid) outside the list.
inline CutUnit &lockedUnitAt(const KLockedList<CutUnit> &list, int i)
{
    if (CutUnit *u = list.find(i))
        return *u;
    CutUnit &e = CutUnit::emptyUnit();
    e.isValid = false;
    return e;
}

// A copy of the pierce point at i, or the null pierce point outside the list.
inline PiercePoint lockedPiercePointAt(const KLockedList<PiercePoint> &list, int i)
{
    if (PiercePoint *p = list.find(i))
        return *p;
    return PiercePoint::null();
}

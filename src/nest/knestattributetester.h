#pragma once

// The part attribute tester: how one part is best laid out on one sheet.
// Candidates are the part alone and in two groups with copies of itself,
// each at a set of angles; every candidate fills its own copy of the sheet
// (in parallel) and the candidates are ranked: most parts placed first, then
// the least used height.

#include "knestsheet.h"

#include <QList>
#include <QRectF>

#include <functional>

namespace KNest {

struct PartAttribute
{
    int groupMode = 0; // 0 alone, 3 paired with its half turn, 100 four quarter turns
    double angle = 0.0;
    int alternate = 1;
};

// True when the flag (owned by another thread) is set.
inline bool stopRequested(const bool *stop)
{
    return stop && __atomic_load_n(stop, __ATOMIC_RELAXED);
}

class PartAttributeTrial
{
public:
    PartAttributeTrial(const PartAttribute &attribute, const KNestItem &part, const KNestItem &sheet);

    void setProgressCallback(std::function<void(KNestSheet *, double)> callback);
    void run(const bool *stop);

    const PartAttribute &attribute() const { return m_attribute; }
    KNestItem preparedPart() const { return m_prepared; }
    KNestItem sheet() const { return m_sheet; }

private:
    PartAttribute m_attribute;
    KNestItem m_prepared;
    KNestItem m_sheet;
    std::function<void(KNestSheet *, double)> m_progress;
};

struct PartAttributeResult
{
    PartAttribute attribute;
    int placedCount = 0;
    QRectF usedRect;
    KNestItem sheet;
};

class KNestAttributeTester
{
public:
    using Callback = std::function<void(const PartAttribute &, KNestSheet *, double)>;

    KNestAttributeTester(const KNestItem &part, const KNestItem &sheet, int directions);

    void setCallback(Callback callback);
    void buildAttributes();
    // Tests every candidate (returns when all are done) and ranks the results;
    // a stop ends the running trials after their current search.
    void startTest(const bool *stop);

    const QList<PartAttribute> &candidates() const { return m_candidates; }
    const QList<PartAttributeResult> &results() const { return m_results; }

    // Base angles (360 / n whole degrees apart) and the item's four
    // characteristic angles, each "%.4lf" text once; with fold, angles of 180
    // and above are taken modulo 180. Ordered by their texts. Angles that are
    // not finite are left out.
    static QList<double> candidateAngles(const KNestItem &item, bool fold, int n);
    QList<PartAttribute> candidateAttributes() const;

    // Ranking of two results (placed count, then used height).
    static bool ranksBefore(const PartAttributeResult &a, const PartAttributeResult &b);

private:
    Callback m_callback;
    QList<PartAttribute> m_candidates;
    QList<PartAttributeResult> m_results;
    KNestItem m_part;
    KNestItem m_sheet;
};

// The part in the attribute's form (group built, turned about its centre);
// null when the form cannot be built.
KNestItem preparedForm(const KNestItem &part, const PartAttribute &attribute);

} // namespace KNest

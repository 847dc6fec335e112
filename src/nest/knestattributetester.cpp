#include "knestattributetester.h"

#include "knestparallel.h"

#include <QMap>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace KNest {

namespace {

QPointF outerCentre(const KNestItem &item)
{
    return item->outline().outer.boundingRect().center();
}

} // namespace

KNestItem preparedForm(const KNestItem &part, const PartAttribute &attribute)
{
    if (!part)
        return KNestItem();
    KNestItem form;
    try {
        if (attribute.groupMode == 0)
            form = part->clone();
        else
            form = KNestItem(new KNestPartGroup(part->clone(), attribute.groupMode));
    } catch (const QString &) {
        return KNestItem();
    }
    if (!form || form->outline().outer.isEmpty() || !std::isfinite(attribute.angle))
        return form;
    // Turned by the angle as the no-fit-polygon keys hold it (four
    // decimals): a form turned by a finer angle would differ from the shape
    // its keys stand for by up to 1e-6 of its size, enough to let touching
    // copies overlap.
    return form->rotated(outerCentre(form), keyAngle(attribute.angle));
}

// ---- trial ---------------------------------------------------------------------------

PartAttributeTrial::PartAttributeTrial(const PartAttribute &attribute, const KNestItem &part, const KNestItem &sheet)
    : m_attribute(attribute)
    , m_prepared(preparedForm(part, attribute))
    , m_sheet(sheet ? sheet->clone() : KNestItem())
{
}

void PartAttributeTrial::setProgressCallback(std::function<void(KNestSheet *, double)> callback)
{
    m_progress = std::move(callback);
}

void PartAttributeTrial::run(const bool *stop)
{
    if (!m_prepared || !m_sheet || m_sheet->type() != Sheet || m_prepared->outline().outer.isEmpty())
        return;
    auto *sheet = static_cast<KNestSheet *>(m_sheet.data());
    const KNestItem first = m_prepared->clone();
    const KNestItem second =
        m_attribute.alternate == 1 ? m_prepared->rotated(outerCentre(m_prepared), 180.0) : m_prepared->clone();
    const double sheetHeight = sheet->outline().outer.boundingRect().height();
    for (int round = 0; !stopRequested(stop); ++round) {
        const QList<PlacementInfo> placed = sheet->findPlacements(round % 2 == 0 ? first : second, stop);
        if (placed.isEmpty())
            break;
        sheet->appendPlacements(placed);
        if (m_progress) {
            const double h = sheet->placements().last().bounds.height();
            // A part touching the top edge can reach past it by the
            // clipping grid's rounding: the ratio stays at most 1.
            m_progress(sheet, sheetHeight > 0.0 ? std::min(1.0, h / sheetHeight) : 1.0);
        }
    }
    if (m_progress)
        m_progress(sheet, 1.0);
}

// ---- tester --------------------------------------------------------------------------

// The number of base directions is fixed at 4; the third argument is taken
// for the callers' sake and changes nothing.
KNestAttributeTester::KNestAttributeTester(const KNestItem &part, const KNestItem &sheet, int)
    : m_part(part ? part->clone() : KNestItem())
    , m_sheet(sheet ? sheet->clone() : KNestItem())
{
}

void KNestAttributeTester::setCallback(Callback callback)
{
    m_callback = std::move(callback);
}

QList<double> KNestAttributeTester::candidateAngles(const KNestItem &item, bool fold, int n)
{
    QList<double> angles;
    n = std::max(1, n);
    const int step = 360 / n;
    for (int i = 0; i < n; ++i)
        angles.append(double(i * step));
    if (item) {
        angles.append(item->concavityAngle());
        angles.append(item->longestHullEdgeAngle());
        angles.append(item->minAreaRectAngle());
        angles.append(item->selfRowAngle());
    }
    QMap<QString, double> byText;
    for (double a : angles)
        if (std::isfinite(a))
            byText.insert(QString::asprintf("%.4lf", a), a);
    if (fold) {
        QMap<QString, double> folded;
        for (double a : byText) {
            const double f = a >= 180.0 ? std::fmod(a, 180.0) : a;
            folded.insert(QString::asprintf("%.4lf", f), f);
        }
        byText = folded;
    }
    return byText.values();
}

QList<PartAttribute> KNestAttributeTester::candidateAttributes() const
{
    QList<PartAttribute> out;
    if (!m_part || !m_sheet)
        return out;
    for (double a : candidateAngles(m_part, false, 4))
        out.append(PartAttribute{0, a, 1});
    for (int mode : {3, 100}) {
        KNestItem group;
        try {
            group = KNestItem(new KNestPartGroup(m_part->clone(), mode));
        } catch (const QString &) {
            continue;
        }
        for (double a : candidateAngles(group, true, 4))
            out.append(PartAttribute{mode, a, 1});
    }
    return out;
}

void KNestAttributeTester::buildAttributes()
{
    m_candidates = candidateAttributes();
    m_results.clear();
    for (const PartAttribute &a : m_candidates) {
        PartAttributeResult r;
        r.attribute = a;
        m_results.append(r);
    }
}

bool KNestAttributeTester::ranksBefore(const PartAttributeResult &a, const PartAttributeResult &b)
{
    if (a.placedCount != b.placedCount)
        return a.placedCount > b.placedCount;
    return a.usedRect.height() < b.usedRect.height();
}

void KNestAttributeTester::startTest(const bool *stop)
{
    const int n = m_results.size();
    // The test's progress is the mean of the candidates' fill ratios, a
    // finished candidate counting 1, both while a trial fills its sheet and
    // when it ends: a count of finished candidates alone would fall behind
    // the mean while others are half done, and the shown progress would step
    // back. A candidate's ratio only ever grows, so the mean never falls.
    QVector<double> progress(n, 0.0);
    QMutex mutex;
    const double total = n;
    const auto mean = [&] {
        double sum = 0.0;
        for (double p : progress)
            sum += p;
        return sum / total;
    };
    runParallel(n, [&](int i) {
        PartAttributeResult &result = m_results[i];
        if (stopRequested(stop))
            return;
        PartAttributeTrial trial(result.attribute, m_part, m_sheet);
        trial.setProgressCallback([&, i](KNestSheet *sheet, double ratio) {
            QMutexLocker lock(&mutex);
            if (ratio > progress[i])
                progress[i] = std::min(1.0, ratio);
            if (m_callback)
                m_callback(result.attribute, sheet, mean());
        });
        trial.run(stop);
        const KNestItem sheetItem = trial.sheet();
        if (sheetItem && sheetItem->type() == Sheet) {
            auto *sheet = static_cast<KNestSheet *>(sheetItem.data());
            result.placedCount = sheet->placedCount();
            if (!sheet->placements().isEmpty())
                result.usedRect = sheet->placements().last().bounds;
        }
        result.sheet = sheetItem;
        QMutexLocker lock(&mutex);
        progress[i] = 1.0;
        if (m_callback)
            m_callback(result.attribute, sheetItem ? static_cast<KNestSheet *>(sheetItem.data()) : nullptr, mean());
    });
    // Stable, so results equal in both keys keep candidate order and the
    // same input always ranks the same way.
    std::stable_sort(m_results.begin(), m_results.end(), ranksBefore);
}

} // namespace KNest

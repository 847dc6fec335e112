#include "knestexecutor.h"

#include "knestattributetester.h"
#include "knestgeometry.h"
#include "knestnfpcache.h"
#include "knestparallel.h"

#include "entity/kentityconvert.h"

#include <QMutex>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <exception>

namespace KNest {

namespace {

struct PartAndInfo
{
    KNestItem part;
    int count = 0;
    PartAttribute attribute;
    KNestItem prepared;
    // The plain part at each of its allowed angles, made when a sheet first
    // takes no more of the chosen form.
    QList<KNestItem> plainForms;
    bool plainFormsMade = false;
    // The plain part as drawn and a quarter turn, for a last single copy.
    QList<KNestItem> quarterForms;
    // The plain part at the quarter turns, for the gaps between rows.
    QList<KNestItem> gapForms;
    bool gapFormsMade = false;
};

// The plain part at every allowed angle but the chosen form's own.
QList<KNestItem> plainFormsOf(const PartAndInfo &item)
{
    QList<KNestItem> out;
    for (double a : KNestAttributeTester::candidateAngles(item.part, false, 4)) {
        if (item.attribute.groupMode == 0 && keyAngle(a) == keyAngle(item.attribute.angle))
            continue;
        const KNestItem form = preparedForm(item.part, PartAttribute{0, a, 1});
        if (form && !form->outline().outer.isEmpty())
            out.append(form);
    }
    return out;
}

double outerArea(const KNestItem &item)
{
    if (!item)
        return 0.0;
    const double a = std::fabs(item->outline().outer.area());
    return std::isfinite(a) ? a : 0.0;
}

// The virtual sheet of a part's attribute test: ten times its size.
KNestItem virtualSheet(const KNestItem &part)
{
    const QRectF r = part->outline().outer.boundingRect();
    const double w = r.width();
    const double h = r.height();
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return KNestItem();
    const KEntityHandle e = toPolylineEntity(rectCutPath(QRectF(0, 0, 10 * w, 10 * h)));
    try {
        return KNestItem(new KNestSheet(part->name() + QStringLiteral("_sh"), e, {}, 0.0));
    } catch (const QString &) {
        return KNestItem();
    }
}

// A single copy's position a is better than b when it leaves the layout
// shorter; of equal lengths the earlier form's keeps its place (the part as
// drawn at the sheet's own lowest, leftmost position comes first).
bool betterSingle(const PlacementInfo &a, const PlacementInfo &b)
{
    return a.bounds.bottom() < b.bounds.bottom() - 1e-6;
}

// Rounding allowance when comparing how far placements reach.
constexpr double gapTolerance = 1e-6;

// The plain part at the quarter turns, for the gaps rows leave.
const QList<KNestItem> &gapForms(PartAndInfo &item)
{
    if (!item.gapFormsMade) {
        item.gapFormsMade = true;
        for (double a : {0.0, 90.0, 180.0, 270.0})
            if (const KNestItem form = preparedForm(item.part, PartAttribute{0, a, 1}))
                if (!form->outline().outer.isEmpty())
                    item.gapForms.append(form);
    }
    return item.gapForms;
}

// The lowest (then leftmost) single position among the forms (of at most
// `wanted` copies each) that reaches no higher than top; not valid when
// there is none.
PlacementInfo gapFiller(KNestSheet &sheet, const QList<KNestItem> &forms, double top, int wanted, const bool *stop)
{
    PlacementInfo best;
    QRectF bestBox;
    for (const KNestItem &f : forms) {
        if (stopRequested(stop))
            break;
        // A group form holds several copies: no more than are still wanted.
        if (!f || f->partCount() > wanted)
            continue;
        const PlacementInfo r = sheet.findBestPlacement(f, stop);
        if (!r.valid || !r.part || r.bounds.bottom() > top + gapTolerance)
            continue;
        const QRectF box = r.part->outline().outer.boundingRect();
        if (!best.valid || box.top() < bestBox.top() - gapTolerance ||
            (box.top() <= bestBox.top() + gapTolerance && box.left() < bestBox.left() - gapTolerance)) {
            best = r;
            bestBox = box;
        }
    }
    return best;
}

// Parts placed on the sheets, the sheets used, and how far the last used
// sheet's layout reaches: a is better than b when it places more parts, on
// fewer sheets, reaching less far.
bool layoutBetter(const QList<KNestSheet *> &a, const QList<KNestSheet *> &b)
{
    const auto tally = [](const QList<KNestSheet *> &list, int &placed, int &used, double &reach) {
        placed = 0;
        used = 0;
        reach = -HUGE_VAL;
        for (const KNestSheet *s : list) {
            if (s->placements().isEmpty())
                continue;
            placed += s->placedCount();
            ++used;
            reach = s->placements().last().bounds.bottom() - s->outline().outer.boundingRect().top();
        }
    };
    int pa, ua, pb, ub;
    double ra, rb;
    tally(a, pa, ua, ra);
    tally(b, pb, ub, rb);
    if (pa != pb)
        return pa > pb;
    if (ua != ub)
        return ua < ub;
    return ra < rb - gapTolerance;
}

} // namespace

KNestExec_LineNest::KNestExec_LineNest(const QList<KNestPartPair> &parts, const QList<KNestPartPair> &sheets)
    : m_parts(parts)
{
    for (const KNestPartPair &s : sheets) {
        if (!s.first)
            continue;
        for (int i = 0; i < s.second; ++i)
            m_sheets.append(s.first->clone());
    }
}

void KNestExec_LineNest::setCallback(Callback callback)
{
    m_callback = std::move(callback);
}

void KNestExec_LineNest::run(Callback callback, const bool *stop)
{
    setCallback(std::move(callback));
    run(stop);
}

void KNestExec_LineNest::run(const bool *stop)
{
    KNestNfpCache::instance().clear();
    NestCallbackInfo info;
    QList<KNestSheet *> sheetList;
    for (const KNestItem &s : m_sheets)
        if (s && s->type() == Sheet)
            sheetList.append(static_cast<KNestSheet *>(s.data()));
    info.sheets = &sheetList;
    info.sheetCount = sheetList.size();
    for (const KNestPartPair &p : m_parts)
        info.totalParts += std::max(0, p.second);

    // Largest first; stable so that equal areas keep the caller's order and a
    // job always runs the same way.
    std::stable_sort(m_parts.begin(), m_parts.end(), [](const KNestPartPair &a, const KNestPartPair &b) {
        return outerArea(a.first) > outerArea(b.first);
    });

    QList<PartAndInfo> items;
    for (const KNestPartPair &p : m_parts) {
        PartAndInfo item;
        item.part = p.first;
        item.count = p.second;
        items.append(item);
    }

    const Callback callback = m_callback;
    // Attribute phase.
    QMutex mutex;
    int finished = 0;
    const int itemCount = items.size();
    runParallel(itemCount, [&](int i) {
        PartAndInfo &item = items[i];
        if (!item.part || stopRequested(stop))
            return;
        const KNestItem sheet = virtualSheet(item.part);
        if (sheet) {
            KNestAttributeTester tester(item.part, sheet, 4);
            tester.buildAttributes();
            tester.startTest(stop);
            if (stopRequested(stop))
                return;
            if (!tester.results().isEmpty() && tester.results().first().placedCount > 0)
                item.attribute = tester.results().first().attribute;
        }
        if (stopRequested(stop))
            return;
        item.prepared = preparedForm(item.part, item.attribute);
        QMutexLocker lock(&mutex);
        ++finished;
        info.state = 1;
        info.progress = double(finished) / itemCount * 0.5;
        if (callback)
            callback(info);
    });
    m_chosen.clear();
    for (const PartAndInfo &item : items)
        m_chosen.append(item.attribute);
    if (stopRequested(stop))
        return;

    // Placing phase: the sheets in turn, every part on each sheet until
    // it takes no more. Returns true when a stop cut it short.
    const auto placeAll = [&](const QList<KNestSheet *> &list, QList<PartAndInfo> &its, bool fillGaps, bool lastRows,
                              bool singleAsDrawn, bool reporting) -> bool {
        for (int s = 0; s < list.size(); ++s) {
            KNestSheet *sheet = list.at(s);
            sheet->rowSelectMode = 2;
            bool stopped = stopRequested(stop);
            for (PartAndInfo &item : its) {
                if (stopped)
                    break;
                if (item.count <= 0 || !item.prepared)
                    continue;
                // Only the pass that shows its progress reports, row by row;
                // it never takes placements back.
                const auto report = [&](int n) {
                    if (!reporting)
                        return;
                    info.state = 2;
                    info.currentSheet = sheet;
                    info.placedParts += n;
                    info.progress = info.totalParts > 0
                                        ? std::min(1.0, double(info.placedParts) / info.totalParts * 0.5 + 0.5)
                                        : 1.0;
                    if (callback)
                        callback(info);
                };
                // Searches alternate between a form and its half turn until the
                // sheet takes no more of it.
                const auto fill = [&](const KNestItem &first, bool fillGaps) {
                    const KNestItem second = first->rotated(first->center(), 180.0);
                    for (int round = 0; item.count > 0; ++round) {
                        const QList<PlacementInfo> placed =
                            sheet->findPlacementsLimited(round % 2 == 0 ? first : second, item.count, stop);
                        if (stopRequested(stop))
                            stopped = true;
                        // Placements of a search that a stop cut short are still
                        // whole, valid placements.
                        if (placed.isEmpty())
                            break;
                        // Where the next row would lengthen the layout, a gap the
                        // rows left (the end of a row, a step between rows) may
                        // still take one copy turned another way without
                        // lengthening it: that copy goes first.
                        if (fillGaps && !stopped && !sheet->placements().isEmpty()) {
                            const double top = sheet->placements().last().bounds.bottom();
                            const double rowTop = placed.last().bounds.bottom();
                            if (rowTop > top + gapTolerance) {
                                int inRow = 0;
                                for (const PlacementInfo &p : placed)
                                    if (p.part)
                                        inRow += p.part->partCount();
                                // With lastRows, in the last row of the part a
                                // copy that reaches less far than the row does
                                // is better even where it lengthens the layout.
                                const double limit = lastRows && inRow >= item.count ? rowTop - 2 * gapTolerance : top;
                                // The row's own forms first: of equally low
                                // positions a copy in the chosen form is kept.
                                const PlacementInfo gap = gapFiller(
                                    *sheet, QList<KNestItem>{first, second} + gapForms(item), limit, item.count, stop);
                                if (stopRequested(stop))
                                    stopped = true;
                                if (gap.valid) {
                                    sheet->appendPlacement(gap);
                                    report(gap.part->partCount());
                                    item.count -= gap.part->partCount();
                                    --round;
                                    continue;
                                }
                            }
                        }
                        sheet->appendPlacements(placed);
                        int n = 0;
                        for (const PlacementInfo &p : placed)
                            if (p.part)
                                n += p.part->partCount();
                        report(n);
                        item.count -= n;
                        if (stopped)
                            break;
                    }
                };
                // The last copy of a part goes where it lengthens the layout the
                // least, in whichever allowed form puts it there: the form chosen
                // for rows of copies says nothing about one copy alone.
                if (item.count == 1 && !stopped) {
                    if (item.quarterForms.isEmpty())
                        for (double a : {0.0, 90.0})
                            if (const KNestItem form = preparedForm(item.part, PartAttribute{0, a, 1}))
                                item.quarterForms.append(form);
                    PlacementInfo best;
                    // One layout keeps a lone copy as drawn where it fits
                    // (at the sheet's lowest, leftmost position), the way a
                    // plain bottom-left fill lays one copy of many parts.
                    if (singleAsDrawn && !item.quarterForms.isEmpty())
                        best = sheet->findBestPlacement(item.quarterForms.first(), stop);
                    for (const KNestItem &form : item.quarterForms) {
                        if (best.valid && singleAsDrawn)
                            break;
                        for (const KNestItem &f : {form, form->rotated(form->center(), 180.0)}) {
                            const PlacementInfo r = sheet->findBestPlacement(f, stop);
                            if (!r.valid)
                                continue;
                            if (!best.valid || betterSingle(r, best))
                                best = r;
                        }
                    }
                    if (stopRequested(stop))
                        stopped = true;
                    if (best.valid) {
                        sheet->appendPlacement(best);
                        report(1);
                        item.count -= 1;
                    }
                    continue;
                }
                const auto placeRows = [&](bool fillGaps) {
                    fill(item.prepared, fillGaps);
                    // The chosen form was chosen on a roomy test sheet: where
                    // this sheet takes no more of it (a group wider than the
                    // sheet, a turn that does not fit), the plain part at its
                    // other allowed angles may still fit before the part gives
                    // up on the sheet.
                    if (item.count > 0 && !stopped && !item.plainFormsMade) {
                        item.plainForms = plainFormsOf(item);
                        item.plainFormsMade = true;
                    }
                    for (const KNestItem &form : item.plainForms) {
                        if (item.count <= 0 || stopped)
                            break;
                        fill(form, false);
                    }
                };
                const int wanted = item.count;
                const int before = sheet->placements().size();
                const double topBefore = before > 0 ? sheet->placements().last().bounds.bottom() : -HUGE_VAL;
                const auto reach = [&] {
                    return sheet->placements().size() > before ? sheet->placements().last().bounds.bottom() : topBefore;
                };
                // Rows alone first. Where they lengthen the layout, the rows
                // again with the gaps they leave filled by single copies; the
                // layout that holds more copies, or reaches less far, is kept.
                placeRows(false);
                const int placedRows = wanted - item.count;
                const double reachRows = reach();
                if (fillGaps && !stopped && placedRows > 0 && reachRows > topBefore + gapTolerance) {
                    const QList<PlacementInfo> rows = sheet->takeLastPlacements(sheet->placements().size() - before);
                    item.count = wanted;
                    placeRows(true);
                    const int placedGaps = wanted - item.count;
                    const bool gapsBetter =
                        placedGaps > placedRows || (placedGaps == placedRows && reach() < reachRows - gapTolerance);
                    if (!gapsBetter) {
                        sheet->takeLastPlacements(sheet->placements().size() - before);
                        sheet->appendPlacements(rows);
                        item.count = wanted - placedRows;
                    }
                }
            }
            if (stopped)
                return true;
            if (!reporting)
                continue;
            info.state = 3;
            info.currentSheet = sheet;
            info.sheetNumber = s + 1;
            if (callback)
                callback(info);
        }
        return false;
    };
    // Three layouts at once, each on its own sheets: rows alone (the one
    // whose progress is shown), and on fresh copies of the sheets the rows
    // with the gaps between them filled where that serves a part better,
    // once keeping every row (and a lone copy as drawn where it fits) and
    // once letting the last copies of a part take the gaps instead of a last
    // short row. The layout that holds more
    // parts, on fewer sheets, reaching less far on its last sheet, is kept.
    QVector<QList<KNestItem>> copies(3);
    QVector<QList<KNestSheet *>> lists(3);
    QVector<QList<PartAndInfo>> passItems(3, items);
    lists[0] = sheetList;
    for (int k = 1; k < 3; ++k) {
        for (const KNestItem &s : m_sheets) {
            KNestItem c = s && s->type() == Sheet ? s->clone() : s;
            copies[k].append(c);
            if (c && c->type() == Sheet)
                lists[k].append(static_cast<KNestSheet *>(c.data()));
        }
    }
    QVector<char> cut(3, 0);
    // The shown layout's callback may end the job by throwing (a stop while
    // paused in single steps): that leaves run() as it would without the
    // other layouts, once they have ended.
    std::exception_ptr thrown;
    runParallel(3, [&](int k) {
        try {
            cut[k] = placeAll(lists[k], passItems[k], k > 0, k == 2, k == 1, k == 0) ? 1 : 0;
        } catch (...) {
            cut[k] = 1;
            if (k == 0)
                thrown = std::current_exception();
        }
    });
    if (thrown)
        std::rethrow_exception(thrown);
    if (cut[0] || stopRequested(stop))
        return;
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (!cut[k] && layoutBetter(lists[k], lists[best]))
            best = k;
    if (best > 0)
        m_sheets = copies[best];
}

} // namespace KNest

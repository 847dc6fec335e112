/*
 * Fills sheets with copies of parts and puts the outcome into the drawing as a command. Both fills
 * follow the same path: refuse when another is running, read selection and settings, build part
 * and sheet items, run the placing on the global thread pool, check the layout, then push the new
 * entities. The rectangle fill stays in its function and pumps events until the pool work ends.
 * The contour fill returns at once and finishes in a watcher's signal handler. They share m_busy,
 * which must be cleared on each way out, and a stop flag raised once the progress window is gone.
 */
#include "knestdispatch.h"

#include "knestattributetester.h"
#include "knestexecutor.h"
#include "knestgeometry.h"
#include "knestlayoutcheck.h"
#include "knestmodel.h"
#include "knestnfpcache.h"
#include "knestpart.h"
#include "knestsheet.h"

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentityconvert.h"
#include "geometry/kcutpath.h"
#include "settings/klongcommand.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <cmath>

using namespace KNest;

namespace {

void logInfo(const QString &text)
{
    logNestInfo(text);
}

// The placing code reads the flag through a plain const bool pointer, so the write is made atomic
// here instead of in the type. Relaxed order is enough: the flag carries no other data, and
// results are read only after the future has finished.
void setStop(bool *stop)
{
    __atomic_store_n(stop, true, __ATOMIC_RELAXED);
}

// Takes a ratio and sends a percentage, matching the range of 100 given to startProgress: 0.25 is
// sent as 25. Without a view the value is dropped.
void showProgress(double ratio)
{
    if (KDrawingView *view = KDrawingView::instance())
        emit view->notifyUpdateProgress(ratio * 100);
}

// The progress window of a fill, with its cancel button shown.
void openProgress()
{
    KActionDispatch *d = KActionDispatch::instance();
    d->startProgress(100);
    d->setIsEnableActionProgress(false);
}

// The parts and sheets of a fill: two parts keep the spacing apart, a part
// keeps the border from the sheet's edge.
double partSpacingOf(double spacing)
{
    // Each part carries half the gap, so two neighbours add up to all of it: spacing 4 gives 2 +
    // 2.
    return spacing / 2;
}

double sheetSpacingOf(double spacing, double border)
{
    // The part already brings half the spacing to the edge, so the sheet adds just the rest.
    // Spacing 4 and border 10 give 8 here, and 8 + 2 = 10. A border below half the spacing gives a
    // negative value: spacing 6 and border 1 give -2, and -2 + 3 = 1.
    return border - spacing / 2;
}

QString tooManyText()
{
    return KNestDispatch::tr("布满数量过多，最多%1个图形").arg(qint64(KNestDispatch::maxCopies));
}

} // namespace

KNestDispatch::KNestDispatch(QObject *parent)
    : QObject(parent)
{
}

KNestDispatch::~KNestDispatch() = default;

void KNestDispatch::fullOfPlace()
{
    fullOfPlace(true);
}

// With isRotate an attribute tester tries arrangements of the part and its first result is taken;
// without it, copies go on one by one until the sheet refuses the next.
void KNestDispatch::fullOfPlace(bool isRotate)
{
    // The m_busy test matters even on one thread: the wait loop below processes events, so this
    // slot can be called again before the first call has returned.
    if (KLongCommand::refused("fullOfPlace") || m_busy)
        return;
    // Must stay behind the busy test, or a second call would empty the cache under a running fill.
    KNestNfpCache::instance().clear();
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return;
    const KEntityList selected = doc->selectedEntities();
    if (selected.isEmpty())
        return;
    // A single text entity refuses the whole selection, before any conversion is tried.
    for (const KEntityHandle &e : selected) {
        if (e && e->type() == TEXT) {
            KActionDispatch::instance()->errorPopupInformation(tr("布满不支持TEXT类型,请转换为曲线"));
            return;
        }
    }
    const NestEelement row = KNestModel::makeNestElementFromEntities(selected, QStringLiteral("1"), 100, false);
    if (!row.isValid || !row.entity) {
        logInfo(tr("布满图形不合法"));
        return;
    }
    KUserSetting *set = KUserSetting::instance();
    // Settings are read once, ahead of the event loop, so changing them during a fill does not
    // affect it.
    const double w = set->fullOfPlaceWidth();
    const double h = set->fullOfPlaceHeight();
    const double spacing = set->fullOfPlaceSpacing();
    const double border = set->fullOfPlaceBorder();
    const bool deleteSelf = set->fullOfPlaceIsDelSelf();
    const int layer = selected.first()->layer();

    // The edges run head to tail, (0,0), (0,h), (w,h), (w,0) and back to (0,0), so the outline
    // closes.
    KCutPath rect;
    rect.append(KEdge::makeLine(QPointF(0, 0), QPointF(0, h)));
    rect.append(KEdge::makeLine(QPointF(0, h), QPointF(w, h)));
    rect.append(KEdge::makeLine(QPointF(w, h), QPointF(w, 0)));
    rect.append(KEdge::makeLine(QPointF(w, 0), QPointF(0, 0)));

    KNestItem sheet, part;
    std::unique_ptr<KNestAttributeTester> tester;
    // Problems while building the items arrive as thrown QString texts; m_busy is not yet set and
    // no window is open, so returning from the handler needs no cleanup.
    try {
        sheet = KNestItem(new KNestSheet(QStringLiteral("s"), toPolylineEntity(rect), {},
                                         sheetSpacingOf(spacing, border)));
        part = KNestPartBasic::create(QStringLiteral("1"), row.entity, row.innerEntities, partSpacingOf(spacing), false);
        // The area test is written as a negation so that NaN is refused along with zero, which
        // also guards the division. A 1000 x 1000 sheet with a part of area 4 gives 250000, above
        // maxCopies, and is refused; a part of area 100 gives 10000 and passes.
        if (!part)
            throw tr("布满图形不合法");
        // A sheet that would take more copies than one edit can hold.
        if (!(part->area() > 0) || sheet->area() / part->area() > maxCopies)
            throw tooManyText();
        // Whether tester is set later decides which branch the pool work takes.
        if (isRotate) {
            tester.reset(new KNestAttributeTester(part, sheet, 4));
            tester->buildAttributes();
        }
    } catch (const QString &text) {
        logInfo(tr("布满失败：") + text);
        return;
    }

    // The pool work sees only the items built above; the drawing, the
    // progress window and the undo stack stay on this thread.
    std::atomic<double> progress{0.0};
    // The pool work captures these locals by reference, so the function must not return before the
    // future has finished.
    bool stop = false;
    QString failure;
    KNestItem result;
    if (tester)
        tester->setCallback([&progress](const PartAttribute &, KNestSheet *, double p) {
            if (std::isfinite(p))
                progress.store(p);
        });
    m_busy = true;
    openProgress();
    // Exceptions are turned into text inside the task, so the code after the wait still runs and
    // closes the window and clears m_busy.
    QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [&]() {
        try {
            if (tester) {
                tester->startTest(&stop);
                if (!tester->results().isEmpty())
                    result = tester->results().first().sheet;
            } else {
                auto *s = static_cast<KNestSheet *>(sheet.data());
                const double height = s->outline().outer.boundingRect().height();
                while (!stopRequested(&stop) && s->placePart(part, &stop)) {
                    // Progress is how far the layout reaches up the sheet: bounds 250 high on a
                    // sheet of 1000 give 0.25.
                    if (height > 0 && !s->placements().isEmpty())
                        progress.store(s->placements().last().bounds.height() / height);
                }
                result = sheet;
            }
        } catch (const QString &text) {
            failure = text;
        } catch (...) {
            failure = tr("内部错误");
        }
    });
    KActionDispatch *dispatch = KActionDispatch::instance();
    bool cancelled = false;
    // Below any real ratio, so the first pass of the loop shows even a progress of 0.
    double shown = -1.0;
    while (!future.isFinished()) {
        KLongCommand::processEvents();
        // A window that is no longer showing counts as cancel. The loop still goes on until the
        // worker has noticed the flag and returned.
        if (!cancelled && !dispatch->isProcessDialogShow()) {
            cancelled = true;
            setStop(&stop);
        }
        const double p = progress.load();
        if (p != shown) {
            shown = p;
            showProgress(p);
        }
        QThread::msleep(5);
    }
    // result and failure are plain variables; they may be read only from here on.
    future.waitForFinished();
    dispatch->endProgress();
    m_busy = false;
    // Tested first, so a cancelled fill is dropped whole, even if copies were already placed.
    if (cancelled) {
        logInfo(tr("布满已取消"));
        return;
    }
    if (!failure.isEmpty() || !result || result->type() != KNestItemType::Sheet) {
        logInfo(tr("布满失败：") + failure);
        return;
    }
    const auto *filled = static_cast<const KNestSheet *>(result.data());
    // The finished layout is checked as a whole before the drawing is touched; one problem
    // discards all of it.
    const QString problem = sheetLayoutProblem(*filled);
    if (!problem.isEmpty()) {
        logInfo(tr("布满失败：") + tr("排样结果重叠或超出板材，未应用：") + problem);
        return;
    }
    const KEntityList made = filled->toEntities(layer, false, 3);
    const int count = filled->placedCount();
    logInfo(tr("共布满%1个").arg(count));
    // When nothing fits the part stays, even when it was to go.
    const KEntityList old = deleteSelf && count > 0 ? selected : KEntityList();
    // The fill and the cut order it brings are one step to undo.
    dispatch->beginMacro(QStringLiteral("test_newSimplifyEnt"));
    dispatch->push(new KModifyEntityCommand(old, made, QStringLiteral("test_newSimplifyEnt")));
    dispatch->sortCurrentSortType();
    dispatch->endMacro();
}

// Each selected closed contour becomes a sheet and the valid rows of the part list become the
// parts. The function only starts the work; the finished handler below applies it.
void KNestDispatch::fullof_custom()
{
    if (KLongCommand::refused("fullof_custom") || m_busy)
        return;
    KUserSetting *set = KUserSetting::instance();
    const double spacing = set->fullOfPlaceSpacing();
    const double border = set->fullOfPlaceBorder();
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return;
    KEntityList kept;
    for (const KEntityHandle &e : doc->selectedEntities())
        if (e && e->testState(KEntity::ClosedState))
            kept.append(e);
    if (kept.isEmpty()) {
        logInfo(tr("排样：数据为空，无法测试"));
        return;
    }
    QList<KNestPartPair> sheets;
    try {
        // Quantity 1 per contour: the executor clones a sheet once per unit and fills the clones.
        // One contour that cannot become a sheet ends the fill.
        for (int i = 0; i < kept.size(); ++i)
            sheets.append(KNestPartPair(KNestItem(new KNestSheet(QString::asprintf("%d", i), kept[i], {},
                                                                 sheetSpacingOf(spacing, border))),
                                        1));
    } catch (const QString &text) {
        logInfo(tr("布满失败：") + text);
        return;
    }
    KNestModel *model = KNestModel::instance(KNestModel::Componment);
    const QList<NestEelement> rows = model ? model->elements() : QList<NestEelement>();
    QList<KNestPartPair> parts;
    // Summed as a double because the total of several large row counts could overflow an int.
    double copies = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const NestEelement &row = rows[i];
        if (!row.isValid || !row.entity || row.allCount <= 0)
            continue;
        KNestItem p = KNestPartBasic::create(QString::asprintf("sheet_%d", i), row.entity, row.innerEntities,
                                             partSpacingOf(spacing), false);
        if (!p)
            continue;
        parts.append(KNestPartPair(p, row.allCount));
        copies += row.allCount;
    }
    if (parts.isEmpty()) {
        logInfo(tr("排样：数据为空，无法测试"));
        return;
    }
    if (copies > maxCopies) {
        logInfo(tr("布满失败：") + tooManyText());
        return;
    }

    // Shared by the timer, the finished handler and the pool work, so it outlives this function.
    // cancelled is used on the GUI side only; failure and filled are written by the pool work and
    // read after it has finished.
    struct State
    {
        std::atomic<double> progress{0.0};
        bool stop = false;
        bool cancelled = false;
        QString failure;
        QList<KNestItem> filled;
    };
    const QSharedPointer<State> state = QSharedPointer<State>::create();
    // Compared only: the document the fill started on must still be the current one.
    const KDocument *document = doc;
    m_busy = true;
    openProgress();
    // The timer is the watcher's child, so deleting the watcher removes both. The signals are
    // connected before setFuture, so a quick finish cannot be missed.
    auto *watcher = new QFutureWatcher<void>(this);
    auto *timer = new QTimer(watcher);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, watcher, [state]() {
        if (!state->cancelled && !KActionDispatch::instance()->isProcessDialogShow()) {
            state->cancelled = true;
            setStop(&state->stop);
        }
        showProgress(state->progress.load());
    });
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, timer, state, document, kept]() {
        timer->stop();
        watcher->deleteLater();
        KActionDispatch *dispatch = KActionDispatch::instance();
        // Catches a cancel made since the last timer tick. It has to come before endProgress,
        // after which a missing window would no longer mean cancel.
        if (!state->cancelled && !dispatch->isProcessDialogShow())
            state->cancelled = true;
        dispatch->endProgress();
        m_busy = false;
        if (state->cancelled) {
            logInfo(tr("布满已取消"));
            return;
        }
        if (!state->failure.isEmpty()) {
            logInfo(tr("布满失败：") + state->failure);
            return;
        }
        if (document != KDocument::currentDocument()) {
            logInfo(tr("布满失败：") + tr("图纸已关闭或切换"));
            return;
        }
        // All sheets are checked before any is converted, so a problem on one leaves the drawing
        // unchanged.
        for (const KNestItem &item : state->filled) {
            if (!item || item->type() != KNestItemType::Sheet)
                continue;
            const QString problem = sheetLayoutProblem(*static_cast<const KNestSheet *>(item.data()));
            if (!problem.isEmpty()) {
                logInfo(tr("布满失败：") + tr("排样结果重叠或超出板材，未应用：") + item->name() + QStringLiteral(" ")
                        + problem);
                return;
            }
        }
        KEntityList made;
        for (const KNestItem &item : state->filled)
            if (item && item->type() == KNestItemType::Sheet)
                made += item->toEntities(2, false, 3);
        // The contours go in the same argument as the entities fullOfPlace replaces, with made as
        // their successors.
        dispatch->push(new KModifyEntityCommand(kept, made, QStringLiteral("test_fullof_custom")));
    });
    timer->start();
    // Only the executor runs on the pool.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [state, parts, sheets]() {
        try {
            KNestExec_LineNest exec(parts, sheets);
            exec.run(
                [state](const KNestAbstractExecutor::NestCallbackInfo &info) {
                    // State 1 is the executor's attribute phase, which is not shown. Placing
                    // reports from 0.5 upwards: 30 of 120 parts give 30 / 120 * 0.5 + 0.5 = 0.625.
                    if (info.state == 1)
                        return;
                    logNestInfo(QStringLiteral("进度%1 %2/%3").arg(info.progress).arg(info.placedParts).arg(info.totalParts));
                    if (std::isfinite(info.progress))
                        state->progress.store(info.progress);
                },
                &state->stop);
            // Also reached after a stop, since run then simply returns; the finished handler
            // ignores these sheets when cancelled is set.
            state->filled = exec.sheets();
        } catch (const QString &text) {
            state->failure = text;
        } catch (...) {
            state->failure = KNestDispatch::tr("内部错误");
        }
    }));
}

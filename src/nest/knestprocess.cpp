/*
 * Runs one nesting job at a time on a worker thread and reports it through notifying properties.
 * startCompute() prepares the flags on the caller's thread, run() wraps nestJob(), and nestJob()
 * reads the settings and rows, feeds the executor and books the sheets that pass the layout check.
 * While the executor works it calls nestProgressCallback(), which publishes progress, picture and
 * time and may hold the job in a pause. Other threads reach the worker through atomics and one
 * mutex for the image list. A stop or an invalid sheet leaves the job as a thrown QString, before
 * any result is booked.
 */
#include "knestprocess.h"

#include "knestgeometry.h"
#include "knestlayoutcheck.h"
#include "knestmanager.h"
#include "knestmodel.h"
#include "knestpreview.h"

#include "entity/kentityconvert.h"
#include "entity/kentitylist.h"

#include <QMetaObject>

#include <cmath>

using namespace KNest;

namespace {

void logInfo(const QString &text)
{
    qInfo().noquote() << text;
}

// Every placed part by name, a group counted by its members.
QMap<QString, int> placedPartCounts(const KNestSheet &sheet)
{
    QMap<QString, int> counts;
    for (const PlacementInfo &p : sheet.placements()) {
        if (!p.part)
            continue;
        if (p.part->type() == PartGroup) {
            // The cast relies on the type test just above. A group holding two single copies of
            // one part adds 2 under that part's name, and the group's own name gets no entry.
            for (const KNestItem &m : static_cast<const KNestPartGroup *>(p.part.data())->members())
                if (m)
                    counts[m->name()] += m->partCount();
        } else {
            counts[p.part->name()] += p.part->partCount();
        }
    }
    return counts;
}

} // namespace

KNestProcess::KNestProcess(QObject *parent)
    : QThread(parent)
{
}

KNestProcess::~KNestProcess()
{
    // The order matters: the stop flag comes first, then the pause is cleared, so that a worker
    // waiting in the pause loop leaves it and wait() can return. The atomics are written directly
    // because the setters would emit signals from a destructor.
    __atomic_store_n(&m_stopFlag, true, __ATOMIC_RELAXED);
    m_isPaused.store(false);
    // The qualified call asks whether the thread itself still runs; the class's own isRunning()
    // hides it and tells only of the job. Qt does not allow a QThread to be destroyed while it
    // runs.
    if (QThread::isRunning())
        wait();
    m_isRunning.store(false);
}

KNestProcess *KNestProcess::instance()
{
    // Built on the first call, and the object then belongs to the thread that made this call,
    // which is where its queued slots are delivered.
    static KNestProcess process;
    return &process;
}

void KNestProcess::setIsRunning(bool v)
{
    // exchange() hands back the old value, so the signal goes out only on a real change, even when
    // two threads set the flag at once.
    if (m_isRunning.exchange(v) != v)
        emit isRunningChanged();
}

QStringList KNestProcess::nestImages() const
{
    QMutexLocker lock(&m_imageLock);
    return m_nestImages;
}

void KNestProcess::setNestImages(const QStringList &v)
{
    {
        QMutexLocker lock(&m_imageLock);
        if (m_nestImages == v)
            return;
        m_nestImages = v;
    }
    // Emitted after the lock is released: a directly connected slot that reads nestImages() would
    // otherwise wait for a mutex its own thread holds.
    emit nestImagesChanged();
}

void KNestProcess::setProgress(double v)
{
    const double old = m_progress.exchange(v);
    // NaN compares unequal to itself, so without the second test a repeated NaN would signal a
    // change each time.
    if (old != v && !(std::isnan(old) && std::isnan(v)))
        emit progressChanged();
}

void KNestProcess::setIsSingleStepMode(bool v)
{
    if (m_isSingleStepMode.exchange(v) != v)
        emit isSingleStepModeChanged();
}

void KNestProcess::setIsPaused(bool v)
{
    if (m_isPaused.exchange(v) != v)
        emit isPausedChanged();
}

void KNestProcess::setNestTimeMs(double v)
{
    if (m_nestTimeMs.exchange(v) != v)
        emit nestTimeMsChanged();
}

void KNestProcess::startCompute()
{
    // Both tests are needed: the job flag is already false while run() emits jobFinished, but the
    // thread has not ended yet, so a start from a directly connected slot is ignored.
    if (QThread::isRunning() || m_isRunning.load())
        return;
    // Set here, on the caller's thread, so that a second start before the
    // thread is up starts nothing and QML sees the job at once.
    __atomic_store_n(&m_stopFlag, false, __ATOMIC_RELAXED);
    setProgress(0);
    setIsRunning(true);
    start(QThread::InheritPriority);
}

void KNestProcess::setStoped(bool value)
{
    // A request only: it takes effect when the executor or the pause loop next reads the flag.
    // startCompute() clears it, so a stop sent between jobs does not carry over.
    __atomic_store_n(&m_stopFlag, value, __ATOMIC_RELAXED);
}

void KNestProcess::getStoped()
{
}

void KNestProcess::nextStep()
{
    // Releases the worker from the pause loop. With single-step mode still on, the next callback
    // past the progress-only state pauses again, which makes one call one step.
    if (m_isPaused.load())
        setIsPaused(false);
}

void KNestProcess::run()
{
    setIsRunning(true);
    // QThread accepts a priority only while the thread is running, so it is raised here and not
    // before start().
    setPriority(QThread::TimeCriticalPriority);
    try {
        nestJob();
    } catch (const QString &text) {
        logInfo(text);
    } catch (const std::exception &e) {
        logInfo(QString::fromLocal8Bit(e.what()));
    }
    // A job abandoned during a pause still has the pause flag set; cleared here, it does not show
    // an idle process as paused.
    setIsPaused(false);
    __atomic_store_n(&m_stopFlag, true, __ATOMIC_RELAXED);
    setIsRunning(false);
    // Comes after isRunning has turned false, so a receiver already reads the process as idle.
    emit jobFinished();
}

QList<NestEelement> KNestProcess::resultRows(KNestExec_LineNest &executor)
{
    QList<NestEelement> rows;
    for (const KNestItem &item : executor.sheets()) {
        if (!item || item->type() != Sheet)
            continue;
        const auto *sheet = static_cast<const KNestSheet *>(item.data());
        if (sheet->placements().isEmpty())
            continue;
        // A layout whose parts overlap or leave the sheet never becomes a
        // result: its parts stay to be nested.
        const QString problem = sheetLayoutProblem(*sheet);
        if (!problem.isEmpty()) {
            logInfo(tr("排样结果重叠或超出板材，未应用：") + sheet->name() + QStringLiteral(" ") + problem);
            continue;
        }
        NestEelement row;
        row.resultType = 1;
        row.isValid = true;
        row.resultSheetEntities = sheet->sheetEntities(false, 0);
        // Layer -2 is handed to the parts as it is. Only -1 draws numbers from the process-wide
        // layer counter, so reading a result does not move that counter.
        row.resultPartEntities = sheet->placedPartEntities(-2, false, 0);
        row.elementImage = imageToDigitString(70, 70, sheet->previewImage(70, 70, false));
        row.usageRatio = sheet->usageRatio();
        row.allCount = sheet->placedCount();
        row.partCounts = placedPartCounts(*sheet);
        row.sheetKey = sheet->name();
        const QRectF r = entitysBoundingRect(row.resultSheetEntities);
        row.sizeInfo = QString::asprintf("%.2f x %.2f", r.width(), r.height());
        rows.append(row);
    }
    return rows;
}

void KNestProcess::nestJob()
{
    KNestManager *manager = KNestManager::instance();
    KNestModel *partModel = KNestModel::instance(KNestModel::Componment);
    KNestModel *sheetModel = KNestModel::instance(KNestModel::Board);
    KNestModel *resultModel = KNestModel::instance(KNestModel::Result);
    if (manager->isNestCleanResult()) {
        // On the lists' thread, before the rows are read below.
        QMetaObject::invokeMethod(manager, [manager] { manager->cleanNestResult(); },
                                  Qt::BlockingQueuedConnection);
    }
    m_clock.start();
    m_lastTick = 0;
    setNestTimeMs(0);
    setNestImages(QStringList());
    // The spacings and selection modes are read once, so changing them during a job has no effect
    // until the next one.
    const double p = manager->partSpacing();
    const double s = manager->sheetSpacing();
    const int partSelect = manager->partSelectType();
    const int sheetSelect = manager->sheetSelectType();

    const QList<NestEelement> partRows = partModel->snapshot();
    if (partRows.isEmpty()) {
        logInfo(tr("排样：数据为空，无法测试"));
        return;
    }
    if (!std::isfinite(p) || !std::isfinite(s)) {
        logInfo(tr("排样：间距无效"));
        return;
    }
    QList<KNestPartPair> partPairs;
    for (const NestEelement &row : partRows) {
        if (partSelect == 1 && !row.isSelected)
            continue;
        const int count = row.remainingCount();
        if (count == 0)
            continue;
        const KNestItem part = KNestPartBasic::create(row.key(), row.entity, row.innerEntities, p / 2, true);
        if (part)
            partPairs.append(qMakePair(part, count));
    }
    // Each part is created with a margin of p / 2, so the sheet needs only the rest. With s = 10
    // and p = 4 the part brings 2 and the sheet is offset by 8, together 10. The value is negative
    // when p is more than twice s.
    const double sheetGap = s - p / 2;
    QList<KNestPartPair> sheetPairs;
    QList<NestEelement> sheetRows;
    if (sheetSelect == 2) {
        const double w = manager->normalSheetWidth();
        const double h = manager->normalSheetHeight();
        // Sizes that are zero, negative or not finite add no sheet, and the check for empty lists
        // below then ends the job.
        if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
            const KEntityHandle e = toPolylineEntity(rectCutPath(QRectF(0, 0, w, h)));
            sheetPairs.append(qMakePair(KNestItem(new KNestSheet(QStringLiteral("tmp_sheet"), e, {}, sheetGap)), 20));
        }
    } else {
        sheetRows = sheetModel->snapshot();
        if (sheetRows.isEmpty()) {
            logInfo(tr("排样：数据为空，无法测试"));
            return;
        }
        for (const NestEelement &row : sheetRows) {
            if (sheetSelect == 1 && !row.isSelected)
                continue;
            const int count = row.remainingCount();
            if (count == 0)
                continue;
            // The constructor throws when the spacing consumes or splits a sheet. Nothing here
            // catches it, so one such row ends the job through the handler in run().
            sheetPairs.append(qMakePair(KNestItem(new KNestSheet(row.key(), row.entity, row.innerEntities, sheetGap)),
                                        count));
        }
    }
    if (partPairs.isEmpty() || sheetPairs.isEmpty()) {
        logInfo(tr("板材或零件为空，请检查数量是否正常"));
        return;
    }

    setProgress(0);
    KNestExec_LineNest executor(partPairs, sheetPairs);
    // The callback may throw to abandon the job. The exception passes this call, so nothing below
    // runs and neither counts nor rows change.
    executor.run([this](const KNestAbstractExecutor::NestCallbackInfo &info) { nestProgressCallback(info); },
                 &m_stopFlag);
    logInfo(QString::number(m_clock.elapsed()));

    // The rows are checked before the counts are booked, so a sheet turned down by resultRows()
    // uses up neither its parts nor itself.
    const QList<NestEelement> rows = resultRows(executor);
    for (const NestEelement &row : rows) {
        for (auto it = row.partCounts.cbegin(); it != row.partCounts.cend(); ++it)
            partModel->addNestedCountById(NestEelement::idOfKey(it.key()), it.value());
        sheetModel->addNestedCountById(NestEelement::idOfKey(row.sheetKey), 1);
    }
    for (const NestEelement &row : rows) {
        if (QThread::currentThread() == resultModel->thread())
            resultModel->addElement(row);
        else
            emit resultModel->notifyAddElement(row);
    }
}

void KNestProcess::nestProgressCallback(const KNestAbstractExecutor::NestCallbackInfo &info)
{
    setProgress(info.progress);
    if (info.state == 1)
        return;
    logInfo(tr("进度") + QStringLiteral(" %1 %2/%3").arg(info.progress).arg(info.placedParts).arg(info.totalParts));
    KNestManager *manager = KNestManager::instance();
    // A picture of 500 x 500 pixels is a string of up to 250000 characters, so it is made only
    // when pictures are wanted or each step is looked at.
    if (info.state == 2 && info.currentSheet && (manager->isShowImage() || isSingleStepMode())) {
        const QImage image = info.currentSheet->previewImage(500, 500, manager->isShowCollsionBorder());
        setNestImages(QStringList{imageToDigitString(500, 500, image)});
    }
    const qint64 now = m_clock.elapsed();
    // Adds the time since the last tick, and the tick is reset after the pause, so waiting is not
    // counted. Callbacks at 100 ms and 5200 ms with a pause ending at 5100 ms give 100 + 100 = 200
    // ms.
    setNestTimeMs(nestTimeMs() + double(now - m_lastTick));
    if (isSingleStepMode()) {
        setIsPaused(true);
        QElapsedTimer paused;
        paused.start();
        for (;;) {
            // Looked at before the pause flag, so a stop sent during the pause abandons the job
            // although the pause still stands.
            if (stopRequested(&m_stopFlag))
                throw tr("排样：继续时停止");
            if (!isPaused())
                break;
            if (paused.elapsed() > pauseLimitMs)
                throw tr("排样：继续时停止");
            QThread::msleep(pausePollMs);
        }
    }
    m_lastTick = m_clock.elapsed();
}

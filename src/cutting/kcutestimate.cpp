/*
 * Turns a list of cut entities into seconds, metres and pierce counts by planning each distinct
 * shape and counting the samples the planner returns. The thread's run gathers entities and
 * settings, estimate feeds them to a private path queue, and publish writes the totals out.
 * estimate walks the queue twice: the first walk times the cut units and records a line for each
 * move between their starts, the second times those lines as axis jogs. Both walks share
 * walkCutUnits, which plans on the thread pool but adds up in unit order, so whatever depends on
 * the previous unit belongs in its in-order step.
 */
#include "kcutestimate.h"

#include "kcutter.h"
#include "kcutterreportsheet.h"
#include "kcuttingmanager.h"
#include "entity/kcutpathinterpolation.h"
#include "entity/kentityline.h"
#include "motion/kcutpathquene.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QHash>
#include <QLineF>
#include <QMutexLocker>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The card starts the Y jog of an empty move this long before the X jog ends.
constexpr double kJogOverlapSeconds = 0.11;
// Laser switching and settling of every cut unit.
constexpr double kUnitSeconds = 0.15;

// A layer beyond the list's end, or a value that is not finite, counts as 0, so one bad parameter
// cannot turn the totals into NaN.
double layerValue(const QList<double> &list, int layer)
{
    const double v = list.value(layer, 0.0);
    return std::isfinite(v) ? v : 0.0;
}

// Points are summed over all curves of the plan; the callers turn each into 0.001 s.
int sampleCount(const KInterpCurse &curse)
{
    int n = 0;
    for (const QVector<QPointF> &c : curse.curves)
        n += c.size();
    return n;
}

bool isQuickFlyCut(const KEntityHandle &e)
{
    return e && e->testState(KEntity::FlyCutGroupState) && e->flyCutKind() == 4;
}

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Builds the key of a unit from numbers rounded to a fixed grid; a number
// off the grid's range (or not finite) makes the unit keyless.
class KeyWriter
{
public:
    // Every number takes eight bytes, so neighbouring fields cannot run into each other. The bytes
    // are in native order, which is enough for keys that live only during one walk.
    void put(qint64 v) { m_key.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void put(double v, double scale)
    {
        const double q = v * scale;
        // Written as a negated comparison so that NaN fails it too. The bound stays below the
        // largest qint64, about 9.2e18, so llround cannot overflow.
        if (!(std::fabs(q) < 4e18)) {
            m_valid = false;
            return;
        }
        // Rounding lets copies that differ only by floating-point noise share a key: at a scale of
        // 1e6, both 5.0 and 5.0000000001 become 5000000.
        put(qint64(std::llround(q)));
    }
    // An empty key tells walkCutUnits to plan the unit by itself, so a number that does not fit
    // costs time but never gives a wrong match.
    QByteArray key() const { return m_valid ? m_key : QByteArray(); }

private:
    QByteArray m_key;
    // Once false it stays false, whatever is put afterwards.
    bool m_valid = true;
};

// Lengths to a nanometre, angles to a nanoradian.
constexpr double kLengthGrid = 1e6;
constexpr double kAngleGrid = 1e9;

// The shape of a unit's path seen from its start point, with what its
// estimate reads besides: the layer (speed, dwells) and the fly-cut kind.
// Copies of one part moved across the sheet share it.
QByteArray shapeKey(const CutUnit &unit)
{
    // Everything estimateCutUnit reads that affects its result has to be in this key. If that
    // function starts to use another property of the unit, add it here, or differing units will
    // share one estimate.
    const KCutPath &path = unit.path;
    if (path.isEmpty())
        return QByteArray();
    KeyWriter w;
    w.put(qint64(unit.layer));
    w.put(qint64(isQuickFlyCut(unit.entity) || isQuickFlyCut(unit.sourceEntity)));
    // Subtracting the start makes the key independent of position: a line from (10, 20) to (15,
    // 20) and one from (110, 20) to (115, 20) both give 0, 0, 5, 0.
    const QPointF o = path.first().startPoint();
    for (const KEdge &e : path) {
        w.put(qint64(e.flags()));
        if (e.isArc()) {
            w.put(e.centre().x() - o.x(), kLengthGrid);
            w.put(e.centre().y() - o.y(), kLengthGrid);
            w.put(e.radius(), kLengthGrid);
            w.put(e.startAngle(), kAngleGrid);
            w.put(e.sweep(), kAngleGrid);
        } else {
            w.put(e.x1() - o.x(), kLengthGrid);
            w.put(e.y1() - o.y(), kLengthGrid);
            w.put(e.x2() - o.x(), kLengthGrid);
            w.put(e.y2() - o.y(), kLengthGrid);
        }
    }
    return w.key();
}

// An empty move takes the time of its longer axis leg: its key is the two
// leg lengths.
QByteArray jogKey(const CutUnit &unit)
{
    if (unit.path.isEmpty())
        return QByteArray();
    // Only the first edge counts, as in estimateNullMove. Direction is dropped: (0, 0) to (30,
    // -40) and (5, 5) to (-25, 45) both have legs of 30 and 40.
    const QPointF a = unit.path.first().startPoint(), b = unit.path.first().endPoint();
    KeyWriter w;
    w.put(std::fabs(b.x() - a.x()), kLengthGrid);
    w.put(std::fabs(b.y() - a.y()), kLengthGrid);
    return w.key();
}

} // namespace

GetEstimateTime::Options GetEstimateTime::Options::fromSettings()
{
    const KUserSetting *s = KUserSetting::instance();
    Options o;
    o.cutAcc = s->cutAcc();
    o.cutLowFreq = s->cutLowFreq();
    o.jogSpeedX = s->jogSpeedX();
    o.jogAccX = s->jogAccX();
    o.jogLowFreqX = s->jogLowFreqX();
    o.jogSpeedY = s->jogSpeedY();
    o.jogAccY = s->jogAccY();
    o.jogLowFreqY = s->jogLowFreqY();
    KCutter *cutter = KCutter::instance();
    // An unset property reads as false. The flag does not alter the planning; publish uses it to
    // decide whether the pierce count is shown.
    o.isDoPunch = cutter->property("isDoPunch").toBool();
    o.cutType = cutter->cutType();
    // A fixed start, so that the same drawing always gives the same estimate.
    const QPointF zero = s->currentRelativeZero();
    o.startPosition = finitePoint(zero) ? zero : QPointF(0, 0);
    return o;
}

GetEstimateTime *GetEstimateTime::instance()
{
    // Created on the first call, which C++ makes safe between threads, and destroyed at program
    // exit.
    static GetEstimateTime thread;
    return &thread;
}

GetEstimateTime::GetEstimateTime(QObject *parent)
    : QThread(parent)
{
}

GetEstimateTime::~GetEstimateTime()
{
    // A QThread must not be destroyed while it runs, so this blocks until run has returned.
    wait();
}

void GetEstimateTime::setShouldStopRun(bool value)
{
    // exchange hands back the old value in one atomic step, so the signal is sent only for a real
    // change.
    if (m_shouldStopRun.exchange(value) != value)
        emit shouldStopRunChanged();
}

ExpectParam GetEstimateTime::estimateCutUnit(const CutUnit &unit, const KCutPath &path, bool isPunch,
                                             const KProcessParameterData &params, const Options &options,
                                             QPointF *startPosition, const std::atomic<bool> *stop)
{
    ExpectParam r;
    if (path.isEmpty())
        return r;
    const QPointF p = path.first().startPoint();
    // Null when units are estimated side by side, because the previous start is not known there;
    // estimate then fills in the length in its in-order step.
    if (startPosition) {
        const QPointF from = *startPosition;
        const double d = QLineF(from, p).length();
        r.emptyMoveLength = std::isfinite(d) ? d : 0.0;
        // A start that is not finite leaves the old position, so the next move is still measured
        // from a real point.
        if (finitePoint(p))
            *startPosition = p;
    }
    const int layer = unit.layer;
    double pierceMs = 0.0;
    // The level picks one of three dwell lists; any other level, and a layer without an entry,
    // gives no dwell.
    switch (params.punchLevel.value(layer, 0)) {
    case 1:
        pierceMs = layerValue(params.stopTime1, layer);
        break;
    case 2:
        pierceMs = layerValue(params.stopTime2, layer);
        break;
    case 3:
        pierceMs = layerValue(params.stopTime3, layer);
        break;
    default:
        break;
    }
    const bool quick = isQuickFlyCut(unit.entity) || isQuickFlyCut(unit.sourceEntity);
    const KInterpCurse curse = interpolateCutPath(true, path, stop, layerValue(params.lineSpeed, layer),
                                                  options.cutAcc, quick, options.cutLowFreq);
    const int n = sampleCount(curse);
    r.pierceCount = isPunch ? 1 : 0;
    // Samples are 1 ms each and the layer delays are in ms. With 2000 samples, a stopTime of 100
    // and a laserOffDelay of 50 this is 2.0 + 0.15 + 0.1 + 0.05 = 2.3 s.
    r.cutSeconds = n * 0.001 + kUnitSeconds + layerValue(params.stopTime, layer) * 0.001
                   + layerValue(params.laserOffDelay, layer) * 0.001;
    // The second walk supplies this time through estimateNullMove; a value here would be counted
    // twice.
    r.emptyMoveSeconds = 0.0;
    r.pierceSeconds = isPunch ? pierceMs * 0.001 : 0.0;
    return r;
}

ExpectParam GetEstimateTime::estimateNullMove(const KCutPath &path, const Options &options,
                                              const std::atomic<bool> *stop)
{
    ExpectParam r;
    if (path.isEmpty())
        return r;
    const QPointF a = path.first().startPoint(), b = path.first().endPoint();
    if (!finitePoint(a) || !finitePoint(b))
        return r;
    // Splits the move into a pure X leg and a pure Y leg, so each can be planned with its own axis
    // speed, acceleration and filter setting.
    const QPointF corner(b.x(), a.y());
    const KInterpCurse legX = interpolateCutPath(false, KCutPath{KEdge::makeLine(a, corner)}, stop,
                                                 options.jogSpeedX, options.jogAccX, false, options.jogLowFreqX);
    const KInterpCurse legY = interpolateCutPath(false, KCutPath{KEdge::makeLine(corner, b)}, stop,
                                                 options.jogSpeedY, options.jogAccY, false, options.jogLowFreqY);
    // Legs of 800 and 500 samples give 0.8 - 0.11 = 0.69 s; if the longer leg has 60 samples the
    // result is -0.05, which the next step raises to 0.
    const double t = std::max(sampleCount(legX), sampleCount(legY)) * 0.001 - kJogOverlapSeconds;
    // A short move is over within the overlap: it costs nothing, never less.
    r.emptyMoveSeconds = std::max(0.0, t);
    return r;
}

QString GetEstimateTime::timeText(double seconds)
{
    double t = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    // Beyond a century of cutting the minutes no longer fit the text's integer.
    t = std::min(t, 3.0e9);
    // 125.5 s gives m = 2 and a rest of 5.5, shown as 2分5.50秒.
    const int m = int(t / 60.0);
    return QString::asprintf("%d", m) + QStringLiteral("分") + QString::asprintf("%.2f", t - 60.0 * m) + QStringLiteral("秒");
}

void GetEstimateTime::walkCutUnits(KCutPathQuene &queue, const Estimator &estimator, const InOrder &inOrder,
                                   const KeyOf &keyOf, const std::atomic<bool> *stop, ExpectParam *totals,
                                   int *units, int *counter, const Progress &progress)
{
    // Units are read from the queue in order, a batch at a time; the units
    // whose key was not estimated yet are planned on the pool side by side,
    // the others take the estimate of their key; then all are counted one
    // after another in order, as if each had been planned on its own.
    constexpr int kBatch = 256;
    // Carries estimates from batch to batch within this walk. It must not be shared between walks,
    // since shape keys and jog keys describe different things.
    QHash<QByteArray, ExpectParam> known;
    int i = 0;
    for (bool end = false; !end;) {
        std::vector<CutUnit *> batch;
        batch.reserve(kBatch);
        while (int(batch.size()) < kBatch) {
            queue.setUnitCursor(i);
            // May wait for the unit and may throw a QString, which estimate catches. The batch
            // keeps pointers to the units, so the queue must leave them in place until the batch
            // has been counted.
            CutUnit &unit = queue.unitAt(i, stop);
            if (!unit.isValid) {
                // The units gathered so far are still processed; with exactly 256 units a second,
                // empty batch ends the loop.
                end = true;
                break;
            }
            batch.push_back(&unit);
            ++i;
        }
        // Sized before the pool starts, so each task writes to its own slot without a lock.
        std::vector<ExpectParam> records(batch.size());
        std::vector<QByteArray> keys(batch.size());
        std::vector<int> plan;
        plan.reserve(batch.size());
        QHash<QByteArray, int> firstOfKey;
        std::vector<std::pair<int, int>> copies; // (unit, unit planned for its key)
        // Sorts the batch into known, repeated and new units. With keys A, B, A and an empty one,
        // and B known from before, units 0 and 3 are planned, unit 1 takes the stored record and
        // unit 2 is copied from unit 0.
        for (size_t k = 0; k < batch.size(); ++k) {
            if (keyOf)
                keys[k] = keyOf(*batch[k]);
            const QByteArray &key = keys[k];
            if (!key.isEmpty()) {
                const auto hit = known.constFind(key);
                if (hit != known.constEnd()) {
                    records[k] = hit.value();
                    continue;
                }
                const auto first = firstOfKey.constFind(key);
                if (first != firstOfKey.constEnd()) {
                    copies.emplace_back(int(k), first.value());
                    continue;
                }
                firstOfKey.insert(key, int(k));
            }
            plan.push_back(int(k));
        }
        // Returns only when every task is done, which the copying below relies on. The estimator
        // runs on several threads at once, so it may only read what it shares.
        QtConcurrent::blockingMap(plan, [&](int k) { records[size_t(k)] = estimator(*batch[size_t(k)], batch[size_t(k)]->path); });
        for (const auto &c : copies)
            records[size_t(c.first)] = records[size_t(c.second)];
        // Stored before inOrder runs, so the table holds only what a key determines and not the
        // empty-move length of one particular unit.
        for (auto it = firstOfKey.constBegin(); it != firstOfKey.constEnd(); ++it)
            known.insert(it.key(), records[size_t(it.value())]);
        for (size_t k = 0; k < batch.size(); ++k) {
            if (inOrder)
                inOrder(*batch[k], records[k]);
            *totals += records[k];
            ++*units;
            ++*counter;
            if (progress)
                progress(*counter);
            // Checked after the unit has been added, so totals and counters agree with each other
            // when the walk is cut short.
            if (stop && stop->load())
                return;
        }
    }
}

GetEstimateTime::Result GetEstimateTime::estimate(const QList<KEntityHandle> &working,
                                                  const QList<KEntityHandle> &sources,
                                                  const KProcessParameterData &params, const Options &options,
                                                  const std::atomic<bool> *stop, const Progress &progress)
{
    Result result;
    KCutPathQuene queue;
    QPointF start = finitePoint(options.startPosition) ? options.startPosition : QPointF(0, 0);
    QList<KEntityHandle> moves;
    int counter = 0;
    try {
        queue.setCutData(working, sources);
        queue.startCompute(options.cutType);
        walkCutUnits(
            queue,
            [&](const CutUnit &unit, const KCutPath &path) {
                // Piercing is always estimated, since publish decides whether to show the count.
                // The null start position keeps the parallel calls from sharing a variable.
                return estimateCutUnit(unit, path, true, params, options, nullptr, stop);
            },
            [&](const CutUnit &unit, ExpectParam &record) {
                // The empty move before the unit, from where the last one started.
                if (unit.path.isEmpty())
                    return;
                // Starting at (0, 0), units that begin at (30, 40) and (30, 100) get lengths of 50
                // and 60.
                const QPointF from = start;
                const QPointF p = unit.path.first().startPoint();
                const double d = QLineF(from, p).length();
                record.emptyMoveLength = std::isfinite(d) ? d : 0.0;
                if (finitePoint(p))
                    start = p;
                // Ends at start rather than p: when p is not finite start is unchanged, and the
                // move becomes a line of zero length instead of one with broken coordinates.
                moves << makeEntity<KEntityLine>(from.x(), from.y(), start.x(), start.y());
            },
            shapeKey, stop, &result.totals, &result.cutUnits, &counter, progress);
        // The queue is used again for the moves, so the cut units are dropped first; batch
        // pointers from the first walk are no longer needed.
        queue.reset();
        if (!moves.isEmpty() && !(stop && stop->load())) {
            queue.setCutData(moves, moves);
            queue.startCompute(options.cutType);
            walkCutUnits(
                queue, [&](const CutUnit &, const KCutPath &path) { return estimateNullMove(path, options, stop); },
                InOrder(), jogKey, stop, &result.totals, &result.emptyMoves, &counter, progress);
        }
    } catch (const QString &text) {
        // Totals counted before the throw stay in the result, so callers have to look at completed
        // before using them.
        result.completed = false;
        result.message = text;
    }
    // Reached after a caught QString as well, so the queue is cleared on both paths.
    queue.reset();
    return result;
}

void GetEstimateTime::publish(const Result &result, bool isDoPunch)
{
    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    const ExpectParam &t = result.totals;
    const double total = t.cutSeconds + t.emptyMoveSeconds;
    // Lengths are in mm, so 12345 becomes 12.345m.
    sheet->setNullMoveLength(QString::asprintf("%.3fm", t.emptyMoveLength * 0.001));
    sheet->setDoPunchTimes(QString::number(isDoPunch ? t.pierceCount : 0));
    sheet->setDefWorkTime(timeText(total));
    sheet->setDefCutTime(timeText(t.cutSeconds));
    sheet->setDefNullMoveTime(timeText(t.emptyMoveSeconds));
    sheet->setDefDoPunchTime(timeText(t.pierceSeconds));
    sheet->setWorkTotalTime(total);
    KUserSetting::instance()->setCalcCutTargetTime(total);
}

GetEstimateTime::Result GetEstimateTime::lastResult() const
{
    // run writes the result on the estimate thread; the copy is made while the lock is held.
    QMutexLocker lock(&m_resultMutex);
    return m_lastResult;
}

void GetEstimateTime::run()
{
    KCutterReportSheet *sheet = KCutterReportSheet::instance();
    KCuttingManager *manager = KCuttingManager::instance();
    const QList<KEntityHandle> sources = manager->collectCutEntities();
    QList<KEntityHandle> working = sources;
    manager->rotateByPlacement(working);
    const Options options = Options::fromSettings();
    const Result r = estimate(working, sources, KProcessParameter::instance()->snapshot(), options,
                              &sheet->stopProduceFlag(),
                              [sheet](int counter) { sheet->setCurrentProgress(sheet->getProgressBarValue(counter)); });
    // An aborted estimate is only logged: the report sheet's results and lastResult keep their
    // earlier values.
    if (!r.completed) {
        qWarning().noquote() << tr("加工时间估算中止：") + r.message;
        return;
    }
    publish(r, options.isDoPunch);
    // Taken only for the assignment, so readers of lastResult do not wait during the estimate or
    // while the sheet is filled.
    QMutexLocker lock(&m_resultMutex);
    m_lastResult = r;
}

/*
 * Divides the platform into a grid of zones, lets the user drag the inner grid lines, and switches
 * on the output mapped to the zone the head is in. Two ascending boundary lists in table
 * coordinates and a map of output numbers hold the grid; painting, mouse handling and zone lookup
 * share them. Head positions enter through doSetOutputNumber, which sets pins through
 * KMotionManager when the output changes, with the switch-off optionally delayed on a pool thread.
 * A generation number per output voids outdated delayed switch-offs, and a count of pending ones
 * lets shutdown wait for them.
 */
#include "ksplitzoneview.h"

#include "kiomanager.h"

#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The owner text that goes with outputs registered or replaced at KIOManager; rebuildMap and
// setOutput must use the same one.
QString zoneOwner() { return QCoreApplication::translate("KSplitZoneView", "分区域输出"); }

// Whether a home-direction type homes towards the positive end; types
// past the table home towards the negative end like type 1.
bool dirPosOfType(int type)
{
    // Types 0, 2 and 3 home to the positive end; 1, 4 and 5, and numbers outside the table,
    // negative ones included, give false.
    static const bool table[6] = {true, false, true, true, false, false};
    return type >= 0 && type < 6 ? table[type] : false;
}

// Returns the first span whose ends, cut to whole numbers, enclose v, so the list must be
// ascending. With 0, 333.3, 666.6 a value of 333 fits both spans and gets 0, while 333.2 is past
// the cut end 333 and gets 1. NaN fails both comparisons and gives -1.
int findSpan(const QList<qreal> &values, double v)
{
    for (int r = 0; r + 1 < values.size(); ++r) {
        if (std::trunc(values.at(r)) <= v && v <= std::trunc(values.at(r + 1)))
            return r;
    }
    return -1;
}

// Equal neighbours pass and so does an empty list; decode checks the length separately.
bool ascendingFinite(const QList<qreal> &v)
{
    for (int i = 0; i < v.size(); ++i) {
        if (!std::isfinite(v.at(i)) || (i > 0 && v.at(i) < v.at(i - 1)))
            return false;
    }
    return true;
}

} // namespace

KSplitZoneView::KSplitZoneView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Gives the object a complete grid from the start, so painting and lookups find filled lists
    // before any setup is decoded.
    setRowColumn(5, 2);
}

// The delayed switch-offs run on pool threads and use this object, so destruction first waits for
// them.
KSplitZoneView::~KSplitZoneView() { waitForPendingSwitchOffs(); }

KSplitZoneView *KSplitZoneView::instance()
{
    // Built on the first call and destroyed at program exit, where the destructor may still wait
    // for pending tasks.
    static KSplitZoneView view;
    return &view;
}

void KSplitZoneView::init(KSplitZoneView *view)
{
    // Connects to later changes and copies no current value into the view. Passing the view as
    // context ends the connections when it is destroyed.
    if (!view)
        return;
    KUserSetting *settings = KUserSetting::instance();
    KDeviceConfig *device = KDeviceConfig::instance();
    connect(settings, &KUserSetting::xAxisReturnHomeToLimitDirTypeChanged, view, [view, settings] {
        // The direction has to be stored before recalculate, because boundaries takes its sign
        // from it.
        view->setXAxisDirPos(dirPosOfType(settings->xAxisReturnHomeToLimitDirType()));
        view->recalculate();
    });
    connect(settings, &KUserSetting::yAxisReturnHomeToLimitDirTypeChanged, view, [view, settings] {
        view->setYAxisDirPos(dirPosOfType(settings->yAxisReturnHomeToLimitDirType()));
        view->recalculate();
    });
    auto width = [view, device] {
        // The left range counts unless it is 0, then the right one: left -600 gives 600, left 0
        // with right 900 gives 900. When both are 0 the setter refuses the value and the former
        // width stays.
        view->setPlatformWidth(std::abs(device->cutRangeLeft() != 0 ? device->cutRangeLeft() : device->cutRangeRight()));
        view->recalculate();
    };
    auto height = [view, device] {
        view->setPlatformHeight(
            std::abs(device->cutRangeBottom() != 0 ? device->cutRangeBottom() : device->cutRangeTop()));
        view->recalculate();
    };
    connect(device, &KDeviceConfig::cutRangeLeftChanged, view, width);
    connect(device, &KDeviceConfig::cutRangeRightChanged, view, width);
    connect(device, &KDeviceConfig::cutRangeTopChanged, view, height);
    connect(device, &KDeviceConfig::cutRangeBottomChanged, view, height);
}

void KSplitZoneView::recalculate()
{
    // Running setRowColumn with unchanged counts spaces the lines evenly again for the new extent
    // or direction. Dragged positions are lost, the mapped outputs stay.
    setRowColumn(m_rowCount, m_columnCount);
    update();
}

// ---- properties ----------------------------------------------------------------------

#define VX_SETTER(Name, member, Type, signal)                                                                          \
    void KSplitZoneView::Name(Type v)                                                                                  \
    {                                                                                                                  \
        if (member == v)                                                                                               \
            return;                                                                                                    \
        member = v;                                                                                                    \
        emit signal();                                                                                                 \
    }
// These setters store the value before the signal goes out and stay silent when nothing changes.
// The count setters don't touch the lists or the map; setRowColumn and decode bring those in line.
VX_SETTER(setRowCountValue, m_rowCount, int, rowCountChanged)
VX_SETTER(setColumnCountValue, m_columnCount, int, columnCountChanged)
VX_SETTER(setXAxisDirPos, m_xAxisDirPos, bool, xAxisDirPosChanged)
VX_SETTER(setYAxisDirPos, m_yAxisDirPos, bool, yAxisDirPosChanged)
VX_SETTER(setCurrentState, m_currentState, const QString &, currentStateChanged)
VX_SETTER(setCurrentRowIndex, m_currentRowIndex, int, currentRowIndexChanged)
VX_SETTER(setCurrentColumnIndex, m_currentColumnIndex, int, currentColumnIndexChanged)
VX_SETTER(setCurrentCursor, m_currentCursor, int, currentCursorChanged)
#undef VX_SETTER

void KSplitZoneView::setRowValues(const QList<qreal> &v)
{
    if (m_rowValues == v)
        return;
    m_rowValues = v;
    emit rowValuesChanged();
}

void KSplitZoneView::setColumnValues(const QList<qreal> &v)
{
    if (m_columnValues == v)
        return;
    m_columnValues = v;
    emit columnValuesChanged();
}

// Extents and the margin must be positive numbers; anything else is refused.
void KSplitZoneView::setPlatformWidth(double v)
{
    if (!std::isfinite(v) || v <= 0 || m_platformWidth == v)
        return;
    // Changes the extent alone; the boundaries keep their old positions until recalculate runs.
    m_platformWidth = v;
    emit platformWidthChanged();
}

void KSplitZoneView::setPlatformHeight(double v)
{
    if (!std::isfinite(v) || v <= 0 || m_platformHeight == v)
        return;
    m_platformHeight = v;
    emit platformHeightChanged();
}

void KSplitZoneView::setMarginFactor(double v)
{
    if (!std::isfinite(v) || v <= 0 || m_marginFactor == v)
        return;
    m_marginFactor = v;
    emit marginFactorChanged();
}

// ---- geometry ---------------------------------------------------------------------------

double KSplitZoneView::getPixelPerMm() const
{
    // Takes the smaller of the two scales so that the whole platform fits. An 800 x 600 item with
    // a 1000 x 500 platform has the ratio 1.33 against 2, so the width decides: 0.8 pixels per
    // unit. The test on h avoids a division by zero.
    const double w = width(), h = height();
    if (h > 0 && w / h > m_platformWidth / m_platformHeight)
        return h / m_platformHeight;
    return w / m_platformWidth;
}

KSplitZoneView::Transform KSplitZoneView::transform() const
{
    Transform t;
    // With the scale 0.8 and a margin factor of 0.9, s is 0.72. The 1000 x 500 platform then takes
    // 720 x 360 pixels of an 800 x 600 item, leaving e = 40 and f = 120 on either side.
    t.s = getPixelPerMm() * m_marginFactor;
    t.e = (width() - t.s * m_platformWidth) * 0.5;
    t.f = (height() - t.s * m_platformHeight) * 0.5;
    // The origin sits at the right edge when x homes to the positive end and at the top when y
    // does, else at the left and the bottom. Table coordinates then run negative from it, matching
    // boundaries.
    t.x0 = m_xAxisDirPos ? width() - t.e : t.e;
    t.y0 = m_yAxisDirPos ? t.f : height() - t.f;
    return t;
}

QPointF KSplitZoneView::worldToScreen(QPointF pt) const
{
    const Transform t = transform();
    // The y term is subtracted because item coordinates grow downwards and table coordinates
    // upwards. screenToWorld is the exact inverse and must change along with this.
    return {t.x0 + t.s * pt.x(), t.y0 - t.s * pt.y()};
}

QPointF KSplitZoneView::screenToWorld(QPointF pt) const
{
    const Transform t = transform();
    // An item without size has no scale. NaN then matches no zone and no line, and setRowValue and
    // setColumnValue refuse it.
    if (t.s <= 0)
        return {qQNaN(), qQNaN()};
    return {(pt.x() - t.x0) / t.s, (t.y0 - pt.y()) / t.s};
}

// Returns count + 1 evenly spaced values; count must be at least 1, which both callers check. Five
// rows over 1000 give 0, 200 up to 1000, or with dirPos -1000, -800 up to 0.
QList<qreal> KSplitZoneView::boundaries(int count, double extent, bool dirPos) const
{
    QList<qreal> values;
    double v = 0;
    const double step = extent / count;
    for (int i = 0; i <= count; ++i) {
        // Prepending the negated values keeps the list ascending, which findSpan and the clamping
        // in setRowValue rely on.
        if (dirPos)
            values.prepend(-v);
        else
            values.append(v);
        v += step;
    }
    return values;
}

QPair<int, int> KSplitZoneView::zoneAt(double x, double y) const
{
    // Rows are looked up by y and columns by x, both in table coordinates.
    const int r = findSpan(m_rowValues, y);
    const int c = findSpan(m_columnValues, x);
    // The boundary lists can be set separately from the map, so the indexes are checked against
    // the map too before a caller uses them.
    if (r < 0 || c < 0 || r >= m_outputMap.size() || c >= m_outputMap.at(r).size())
        return {-1, -1};
    return {r, c};
}

int KSplitZoneView::queryRowPosition(QPointF p, double tol) const
{
    // Starts at 1 and stops before the last value, because the outer edges are the platform's
    // border and can't be dragged. The comparison is strict, so a tolerance of 0 finds nothing.
    for (int i = 1; i + 1 < m_rowValues.size(); ++i)
        if (std::abs(p.y() - m_rowValues.at(i)) < tol)
            return i;
    return -1;
}

int KSplitZoneView::queryColumnPosition(QPointF p, double tol) const
{
    for (int i = 1; i + 1 < m_columnValues.size(); ++i)
        if (std::abs(p.x() - m_columnValues.at(i)) < tol)
            return i;
    return -1;
}

// ---- the grid --------------------------------------------------------------------------

void KSplitZoneView::rebuildMap(const QList<QList<int>> &old, int rows, int columns)
{
    // Releases the registrations of the old cells first, then registers the cells that still
    // exist. Going from 5 x 2 to 3 x 3 keeps rows 0 to 2 in columns 0 and 1, gives column 2 the
    // value -1, and leaves the dropped cells' outputs unregistered.
    KIOManager *io = KIOManager::instance();
    for (const QList<int> &row : old)
        for (int out : row)
            io->cancelOutput(out);
    QList<QList<int>> map;
    for (int r = 0; r < rows; ++r) {
        QList<int> row;
        for (int c = 0; c < columns; ++c) {
            int out = -1;
            if (r < old.size() && c < old.at(r).size()) {
                out = old.at(r).at(c);
                io->registOutput(out, zoneOwner());
            }
            row << out;
        }
        map << row;
    }
    // Assigned last because old may refer to m_outputMap itself, as in the call from setRowColumn.
    m_outputMap = map;
}

void KSplitZoneView::setRowColumn(int rowCount, int columnCount)
{
    // A refused size returns before anything is touched, so the previous grid stays whole.
    if (rowCount < 1 || columnCount < 1 || rowCount > MaxCount || columnCount > MaxCount) {
        qWarning("split zones: a grid of %d x %d is refused", rowCount, columnCount);
        return;
    }
    // Ends a running drag, whose line index could lie outside the new grid.
    setCurrentState(QStringLiteral("none"));
    setCurrentRowIndex(0);
    setRowCountValue(rowCount);
    setColumnCountValue(columnCount);
    // Needs the extent and direction already set. The signal goes out even if the values come out
    // the same.
    m_rowValues = boundaries(rowCount, m_platformHeight, m_yAxisDirPos);
    emit rowValuesChanged();
    m_columnValues = boundaries(columnCount, m_platformWidth, m_xAxisDirPos);
    emit columnValuesChanged();
    rebuildMap(m_outputMap, rowCount, columnCount);
}

void KSplitZoneView::setRowValue(int index, double value)
{
    // Accepts inner lines alone, the same range that queryRowPosition returns.
    if (index < 1 || index > m_rowValues.size() - 2 || !std::isfinite(value))
        return;
    // Keeps the line at least 2 units from its neighbours, so dragging can't swap lines or close a
    // zone. Between 200 and 600, a value of 100 becomes 202 and 700 becomes 598.
    m_rowValues[index] = std::min(m_rowValues.at(index + 1) - 2, std::max(m_rowValues.at(index - 1) + 2, value));
    emit rowValuesChanged();
}

void KSplitZoneView::setColumnValue(int index, double value)
{
    if (index < 1 || index > m_columnValues.size() - 2 || !std::isfinite(value))
        return;
    m_columnValues[index] =
        std::min(m_columnValues.at(index + 1) - 2, std::max(m_columnValues.at(index - 1) + 2, value));
    emit columnValuesChanged();
}

// ---- mouse ------------------------------------------------------------------------------

void KSplitZoneView::handleMouse(QPointF pt, bool isPress)
{
    // The state decides what an event means: in "none" it looks for a line under the pointer, in
    // "verChanged" or "horChanged" it moves the line picked up before.
    if (m_currentState == QLatin1String("none")) {
        const QPointF w = screenToWorld(pt);
        const double ppm = getPixelPerMm();
        // Turns a reach of 5 pixels into table units: at 0.8 pixels per unit it is 6.25.
        const double tol = ppm > 0 ? 5 / ppm : 0;
        const int row = queryRowPosition(w, tol);
        const int column = queryColumnPosition(w, tol);
        if (row < 0 && column < 0) {
            setCurrentCursor(0);
            return;
        }
        // Where a row line and a column line cross, the row line wins.
        if (row >= 0) {
            setCurrentCursor(5);
            // The press merely picks the line up; the next event with the button held moves it.
            if (isPress) {
                setCurrentRowIndex(row);
                setCurrentState(QStringLiteral("verChanged"));
            }
        } else {
            setCurrentCursor(6);
            if (isPress) {
                setCurrentColumnIndex(column);
                setCurrentState(QStringLiteral("horChanged"));
            }
        }
    } else if (!isPress) {
        // A move without the button ends the drag as well, so a missed release doesn't leave a
        // line stuck to the pointer.
        setCurrentState(QStringLiteral("none"));
    } else if (m_currentState == QLatin1String("verChanged")) {
        setRowValue(m_currentRowIndex, screenToWorld(pt).y());
    } else if (m_currentState == QLatin1String("horChanged")) {
        setColumnValue(m_currentColumnIndex, screenToWorld(pt).x());
    } else {
        // A state text set from outside that matches none of the known ones falls back to "none".
        setCurrentState(QStringLiteral("none"));
    }
    update();
}

void KSplitZoneView::mouseMove(QPointF pt, bool isPress) { handleMouse(pt, isPress); }
void KSplitZoneView::mousePress(QPointF pt) { handleMouse(pt, true); }
void KSplitZoneView::mouseDoubleClick(QPointF) {}
void KSplitZoneView::mouseRelease(QPointF pt) { handleMouse(pt, false); }

// ---- zone outputs -------------------------------------------------------------------------

int KSplitZoneView::setOutput(double viewX, double viewY, int outputNum)
{
    // Takes item coordinates, unlike doSetOutputNumber, which takes platform coordinates. Returns
    // 1 on success and -1 outside the grid.
    const QPointF w = screenToWorld(QPointF(viewX, viewY));
    const QPair<int, int> z = zoneAt(w.x(), w.y());
    if (z.first < 0) {
        qInfo().noquote() << QCoreApplication::translate("KSplitZoneView", "设置分区输出失败");
        return -1;
    }
    // Read before the cell is overwritten, since KIOManager needs the number being replaced.
    const int old = m_outputMap.at(z.first).at(z.second);
    m_outputMap[z.first][z.second] = outputNum;
    KIOManager::instance()->replaceOutput(old, outputNum, zoneOwner());
    update();
    return 1;
}

// 0 means switching off at once. Fractions are dropped, so 0.5 also gives 0, and the cap of one
// hour keeps the conversion to int in range.
int KSplitZoneView::delayMs() const
{
    if (!KUserSetting::instance()->isDelaySplitZoneOutput())
        return 0;
    const double ms = KUserSetting::instance()->delaySplitZoneOutputTimeMs();
    if (!std::isfinite(ms) || ms <= 0)
        return 0;
    return int(std::min(ms, 3600.0 * 1000));
}

void KSplitZoneView::switchOn(int output)
{
    if (output < 0)
        return;
    {
        // The number goes up before the pin goes on, so a waiting switch-off that compares from
        // here on finds a different number and leaves the pin alone.
        QMutexLocker lock(&m_generationMutex);
        ++m_generation[output];
    }
    KMotionManager::instance()->setAllOutputPinStateByInt(output, 1);
}

void KSplitZoneView::switchOff(int output)
{
    // Cells without an output hold -1, and callers pass them on unchecked.
    if (output < 0)
        return;
    const int delay = delayMs();
    if (delay == 0) {
        KMotionManager::instance()->setAllOutputPinStateByInt(output, 0);
        return;
    }
    quint64 generation;
    {
        // Remembers which switch-on this switch-off belongs to. If it notes 3 and the head returns
        // before the delay ends, switchOn makes it 4 and the task does nothing.
        QMutexLocker lock(&m_generationMutex);
        generation = m_generation.value(output);
    }
    // Counted before the task is queued, so waitForPendingSwitchOffs also sees tasks that have not
    // started yet.
    ++m_pending;
    QThreadPool::globalInstance()->start([this, output, generation, delay] {
        QElapsedTimer t;
        t.start();
        // Sleeps in slices of at most 20 ms so that a shutdown cuts the delay short; the
        // switch-off below still takes place. The lower bound of 1 matters when the time runs out
        // between the two readings, as a negative rest would become a huge unsigned sleep.
        while (t.elapsed() < delay && !m_shuttingDown.load())
            QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, delay - t.elapsed())));
        bool current;
        {
            QMutexLocker lock(&m_generationMutex);
            current = m_generation.value(output) == generation;
        }
        // switched on again meanwhile: the head is back in its zone
        if (current)
            KMotionManager::instance()->setAllOutputPinStateByInt(output, 0);
        // Has to stay the last use of this object in the task, because the destructor goes on once
        // the count reaches 0.
        --m_pending;
    });
}

int KSplitZoneView::doSetOutputNumber(double platformX, double platformY)
{
    // After the shutdown has switched the zones off, a late head position
    // (the card is still polled) switches nothing on again.
    if (m_shuttingDown.load())
        return -1;
    const QPair<int, int> z = zoneAt(platformX, platformY);
    if (z.first < 0) {
        // Leaving the grid switches the last output off, subject to the delay.
        if (m_activeOutput != -1)
            switchOff(m_activeOutput);
        m_activeOutput = -1;
        return -1;
    }
    const int pin = m_outputMap.at(z.first).at(z.second);
    // Neighbouring zones that share an output don't switch it off and on as the head crosses
    // between them.
    if (pin == m_activeOutput)
        return 1;
    // With a delay set, the old output runs on for that time while the new one is already on.
    if (m_activeOutput != -1)
        switchOff(m_activeOutput);
    // A zone without an output passes -1, which switchOn ignores; the call still returns 1 because
    // the head is inside the grid.
    switchOn(pin);
    m_activeOutput = pin;
    return 1;
}

void KSplitZoneView::closeAllOutputNumber()
{
    // Goes through switchOff, so the configured delay applies here, unlike in deInit.
    for (const QList<int> &row : m_outputMap)
        for (int out : row)
            switchOff(out);
    // Forgetting the active output makes the next head position inside a mapped zone switch its
    // output on again.
    m_activeOutput = -1;
}

void KSplitZoneView::waitForPendingSwitchOffs()
{
    // Set before waiting: it wakes the sleeping tasks early and stops doSetOutputNumber from
    // starting new ones.
    m_shuttingDown.store(true);
    QElapsedTimer t;
    t.start();
    // The limit of 5 seconds keeps a task stuck in a busy pool from blocking the exit for good.
    while (m_pending.load() > 0 && t.elapsed() < 5000)
        QThread::msleep(5);
}

// The shutdown: the delayed switch-offs end at once, and every zone output
// goes off, the one under the head included, so the extraction does not run
// on after the program.
void KSplitZoneView::deInit()
{
    // A second call, or one after the wait has already run, does nothing.
    if (m_shuttingDown.load())
        return;
    waitForPendingSwitchOffs();
    // Sets the pins directly, since switchOff could queue another delayed task. Coming after the
    // wait, it covers outputs that no pending task belonged to.
    for (const QList<int> &row : m_outputMap)
        for (int out : row)
            if (out >= 0)
                KMotionManager::instance()->setAllOutputPinStateByInt(out, 0);
    m_activeOutput = -1;
}

// ---- stored form ----------------------------------------------------------------------------

bool KSplitZoneView::accepts(const QJsonObject &json)
{
    // A missing, non-numeric or fractional count reads as 0 and is refused.
    const int rows = json.value(QStringLiteral("rowCount")).toInt();
    const int columns = json.value(QStringLiteral("columnCount")).toInt();
    return rows >= 1 && columns >= 1 && rows <= MaxCount && columns <= MaxCount;
}

void KSplitZoneView::decode(const QJsonObject &json)
{
    const int rows = json.value(QStringLiteral("rowCount")).toInt();
    const int columns = json.value(QStringLiteral("columnCount")).toInt();
    QList<qreal> rowValues, columnValues;
    // A non-number becomes NaN rather than 0, so ascendingFinite rejects the list instead of
    // taking a false line position.
    for (const QJsonValue &v : json.value(QStringLiteral("rowValues")).toArray())
        rowValues << (v.isDouble() ? v.toDouble() : qQNaN());
    for (const QJsonValue &v : json.value(QStringLiteral("columnValues")).toArray())
        columnValues << (v.isDouble() ? v.toDouble() : qQNaN());
    QList<QList<int>> map;
    for (const QJsonValue &r : json.value(QStringLiteral("outputMaps")).toArray()) {
        // An entry that isn't a whole number counts as a cell without output.
        QList<int> row;
        for (const QJsonValue &v : r.toArray())
            row << v.toInt(-1);
        map << row;
    }

    // The outputs of the replaced grid are released while their numbers are still known. The
    // cleared map also keeps the fallback to the default grid from carrying them over.
    KIOManager *io = KIOManager::instance();
    for (const QList<int> &row : m_outputMap)
        for (int out : row)
            io->cancelOutput(out);
    m_outputMap.clear();

    const bool countsOk = accepts(json);
    // n zones need n + 1 boundaries, so 5 rows come with 6 row values.
    const bool valuesOk = countsOk && rowValues.size() == rows + 1 && columnValues.size() == columns + 1
                          && ascendingFinite(rowValues) && ascendingFinite(columnValues);
    bool mapOk = countsOk && map.size() == rows;
    for (const QList<int> &row : map)
        mapOk = mapOk && row.size() == columns;
    if (!countsOk) {
        // Nothing usable: the default grid, no outputs mapped.
        qWarning("platform setup: split zones of %d x %d refused, the grid is rebuilt", rows, columns);
        setRowColumn(5, 2);
        update();
        return;
    }
    if (!valuesOk || !mapOk)
        qWarning("platform setup: split-zone lists do not fit %d x %d, the grid is rebuilt", rows, columns);
    setRowCountValue(rows);
    setColumnCountValue(columns);
    // One bad list replaces both with even spacing, whereas a map that doesn't fit leaves good
    // boundaries in place.
    m_rowValues = valuesOk ? rowValues : boundaries(rows, m_platformHeight, m_yAxisDirPos);
    m_columnValues = valuesOk ? columnValues : boundaries(columns, m_platformWidth, m_xAxisDirPos);
    emit rowValuesChanged();
    emit columnValuesChanged();
    // Registers the loaded outputs. A map of the wrong shape keeps the cells that fit, and the
    // others become -1.
    rebuildMap(map, rows, columns);
    update();
}

// Writes the keys that decode reads, with -1 for cells without output, so the two must change
// together.
QJsonObject KSplitZoneView::encode() const
{
    QJsonArray rows, columns, maps;
    for (qreal v : m_rowValues)
        rows.append(v);
    for (qreal v : m_columnValues)
        columns.append(v);
    for (const QList<int> &r : m_outputMap) {
        QJsonArray row;
        for (int v : r)
            row.append(v);
        maps.append(row);
    }
    return {{QStringLiteral("rowCount"), m_rowCount},   {QStringLiteral("columnCount"), m_columnCount},
            {QStringLiteral("rowValues"), rows},         {QStringLiteral("columnValues"), columns},
            {QStringLiteral("outputMaps"), maps}};
}

// ---- painting --------------------------------------------------------------------------------

void KSplitZoneView::paint(QPainter *painter)
{
    const Transform t = transform();
    // Written as a negation so that a NaN scale is caught as well as 0.
    if (!(t.s > 0) || !std::isfinite(t.s))
        return;
    painter->save();
    painter->setBrush(Qt::white);
    // One pixel less in each direction keeps the right and bottom border inside the item.
    painter->drawRect(QRectF(0, 0, width() - 1, height() - 1));
    painter->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::transparent);
    painter->drawRect(QRectF(t.e, t.f, t.s * m_platformWidth, t.s * m_platformHeight));
    painter->setBrush(Qt::blue);
    // Marks the table origin, the corner from which the coordinates count.
    painter->drawEllipse(QPointF(t.x0, t.y0), 5, 5);
    painter->setBrush(Qt::NoBrush);

    // Lines in table coordinates; texts upright at their item points.
    auto line = [&](QPointF a, QPointF b, const QPen &pen) {
        painter->setPen(pen);
        painter->drawLine(worldToScreen(a), worldToScreen(b));
    };
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    const QPen thin(Qt::black, 1);
    // With the origin at the positive end the table lies on the negative side, so the lines run
    // from 0 towards -width or -height.
    const double w = m_xAxisDirPos ? -m_platformWidth : m_platformWidth;
    const double h = m_yAxisDirPos ? -m_platformHeight : m_platformHeight;
    for (int i = 0; i < m_rowValues.size(); ++i) {
        const double v = m_rowValues.at(i);
        const bool dragged = m_currentState == QLatin1String("verChanged") && i == m_currentRowIndex;
        line(QPointF(0, v), QPointF(w, v), dragged ? QPen(Qt::blue, 2) : thin);
        // Resets the pen so that the number beside a dragged line isn't drawn in its blue.
        painter->setPen(thin);
        const QPointF at = worldToScreen(QPointF(0, v));
        painter->drawText(QPointF(t.x0 + 5, at.y() + 10), QString::asprintf("%.2f", v));
    }
    for (int i = 0; i < m_columnValues.size(); ++i) {
        const double u = m_columnValues.at(i);
        const bool dragged = m_currentState == QLatin1String("horChanged") && i == m_currentColumnIndex;
        line(QPointF(u, 0), QPointF(u, h), dragged ? QPen(Qt::blue, 2) : thin);
        painter->setPen(thin);
        const QPointF at = worldToScreen(QPointF(u, 0));
        painter->drawText(QPointF(at.x() + 5, t.y0 + 5 + 12), QString::asprintf("%.2f", u));
    }
    painter->setPen(QPen(Qt::blue, 2));
    // Bounded by the map and by the boundary lists, because a cell needs the line after it and the
    // lists can be set to another length.
    for (int r = 0; r < m_outputMap.size() && r + 1 < m_rowValues.size(); ++r) {
        for (int c = 0; c < m_outputMap.at(r).size() && c + 1 < m_columnValues.size(); ++c) {
            const int out = m_outputMap.at(r).at(c);
            const QString label = out < 0 ? QCoreApplication::translate("KSplitZoneView", "无")
                                          : QString::asprintf("%d", out);
            const QPointF centre = worldToScreen(QPointF((m_columnValues.at(c) + m_columnValues.at(c + 1)) / 2,
                                                         (m_rowValues.at(r) + m_rowValues.at(r + 1)) / 2));
            // drawText starts at the left end of the baseline. Moving left by 6 pixels per
            // character roughly centres the 12-pixel text: "12" starts 12 pixels left of the
            // middle.
            painter->drawText(QPointF(centre.x() - label.size() * 6, centre.y() + 6), label);
        }
    }
    painter->restore();
}

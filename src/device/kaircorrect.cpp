/*
 * Holds the pressure-to-voltage table of one gas as a list model, converts a pressure into an
 * output voltage, and edits, tests, loads and saves the table. The points lie in two parallel
 * lists, m_bars and m_das, which the editing methods change together between the model's begin and
 * end calls. After an edit the count and the highest pressure are refreshed, because barToAd()
 * clamps to that pressure. The test run works on a pool thread with a copy of the voltages and is
 * controlled by the atomic m_isTestRunning. Import and export go through decode() and encode().
 */
#include "kaircorrect.h"

#include "kairdevice.h"
#include "kmessageservice.h"
#include "ksavefile.h"
#include "kusersetting.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>
#include <QtConcurrent>

#include <cmath>
#include <limits>

namespace {

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

// numeric_limits<double>::min() is the smallest positive normal double, not the most negative one,
// so the highest pressure of an empty table is just above zero.
KAirCorrect::KAirCorrect(int airType, QObject *parent)
    : QAbstractListModel(parent), m_airType(airType), m_maxBar(std::numeric_limits<double>::min())
{
}

KAirCorrect::~KAirCorrect() = default;

// The first call builds all three tables, whatever the index. They are static objects, so a caller
// must not delete them.
KAirCorrect *KAirCorrect::instance(int index)
{
    static KAirCorrect normalAir(0);
    static KAirCorrect oxygen(1);
    static KAirCorrect nitrogen(2);
    switch (index) {
    case 0: return &normalAir;
    case 1: return &oxygen;
    case 2: return &nitrogen;
    default: return nullptr;
    }
}

int KAirCorrect::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_das.size();
}

QVariant KAirCorrect::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_das.size())
        return QVariant();
    if (role == DaRole)
        return m_das.at(row);
    // The two lists can be set separately as properties, so a row with a voltage need not have a
    // pressure yet.
    if (role == BarRole && row < m_bars.size())
        return m_bars.at(row);
    return QVariant();
}

QHash<int, QByteArray> KAirCorrect::roleNames() const
{
    return {{DaRole, "da"}, {BarRole, "bar"}};
}

double KAirCorrect::fullScale() const
{
    return KUserSetting::instance()->maxAirDa();
}

double KAirCorrect::gasMaxPressure() const
{
    KUserSetting *s = KUserSetting::instance();
    switch (m_airType) {
    case 1: return s->oxygenMaxValue();
    case 2: return s->nitrogenMaxValue();
    // An air type other than 1 or 2 is treated as normal air.
    default: return s->normalAirMaxValue();
    }
}

// ---------------------------------------------------------------- conversion

double KAirCorrect::barToAd(double bar)
{
    // Without a usable full scale there is nothing to scale to, and the output stays at 0. The
    // result otherwise lies between 0 and this value.
    const double full = fullScale();
    if (!std::isfinite(full) || full <= 0.0)
        return 0.0;
    // NaN must go before the clamping below, where it would slip through std::min. Infinity is
    // left in, since the clamp turns it into the maximum pressure.
    if (std::isnan(bar) || bar < 0.0)
        bar = 0.0;
    double result = 0.0;
    if (m_enableCorrect) {
        // Pressures above the table take the voltage at its highest pressure. With points (2 bar,
        // 3 V) and (6 bar, 7 V), 9 bar becomes 6 bar and gives 7 V, 4 bar gives 3 + 2/4 * 4 = 5 V,
        // and 1 bar lies in no segment and gives 0.
        const double p = std::min(bar, m_maxBar);
        const int n = std::min(m_bars.size(), m_das.size());
        // Segments join neighbours in list order and the first one that contains the pressure
        // wins, so the points need not be sorted. A table of one point has no segment and gives 0.
        for (int i = 0; i + 1 < n; ++i) {
            const double lo = std::min(m_bars[i], m_bars[i + 1]);
            const double hi = std::max(m_bars[i], m_bars[i + 1]);
            // The voltages are ordered apart from the pressures, so within a segment the voltage
            // never falls as the pressure rises, even if the points were entered the other way
            // round.
            const double dlo = std::min(m_das[i], m_das[i + 1]);
            const double dhi = std::max(m_das[i], m_das[i + 1]);
            if (!(lo <= p && p <= hi))
                continue;
            // Two points at one pressure: the lower voltage, never a division by zero.
            result = hi > lo ? dlo + (p - lo) / (hi - lo) * (dhi - dlo) : dlo;
            break;
        }
    } else {
        const double m = gasMaxPressure();
        // Straight proportion of the gas maximum: with a maximum of 25 bar and a full scale of 10
        // V, 5 bar gives 2 V and 40 bar is held at 10 V.
        if (std::isfinite(m) && m > 0.0)
            result = std::min(bar, m) / m * full;
    }
    if (!std::isfinite(result) || result < 0.0)
        return 0.0;
    return std::min(result, full);
}

// ---------------------------------------------------------------- editing

void KAirCorrect::updateMaxDaBar()
{
    // Has to run after each change to m_bars, or barToAd() clamps to an outdated pressure. Entries
    // of zero or below leave the tiny positive start value in place.
    double m = std::numeric_limits<double>::min();
    for (double b : qAsConst(m_bars)) {
        if (std::isfinite(b) && b > m)
            m = b;
    }
    setMaxBar(m);
    // A fixed value, not derived from the points; barToAd() scales by fullScale() instead.
    setMaxDa(10.0);
}

void KAirCorrect::add()
{
    const int row = m_das.size();
    beginInsertRows(QModelIndex(), row, row);
    m_das.append(0.0);
    m_bars.append(0.0);
    endInsertRows();
    setCurrentIndex(row);
    setCount(m_bars.size());
    updateMaxDaBar();
}

// The index must be valid in both lists; callers check it. They also refresh the highest pressure,
// which is not done here.
void KAirCorrect::removeRowAt(int idx)
{
    beginRemoveRows(QModelIndex(), idx, idx);
    m_das.removeAt(idx);
    m_bars.removeAt(idx);
    endRemoveRows();
    setCount(m_bars.size());
    // Keeps the selection on a row: removing the last of three rows while it is selected moves the
    // index from 2 to 1, and an emptied table leaves it at 0.
    if (m_currentIndex >= m_count)
        setCurrentIndex(std::max(0, m_count - 1));
}

void KAirCorrect::erease(int idx)
{
    if (idx < 0 || idx >= m_count || idx >= m_das.size())
        return;
    removeRowAt(idx);
    updateMaxDaBar();
}

void KAirCorrect::setDa(int idx, double da)
{
    if (idx < 0 || idx >= m_das.size())
        return;
    // A NaN or infinite entry is stored as 0, so it reaches neither the interpolation nor the
    // saved file.
    m_das[idx] = finiteOr(da, 0.0);
    emit dataChanged(index(idx), index(idx));
    updateMaxDaBar();
}

void KAirCorrect::setBar(int idx, double bar)
{
    if (idx < 0 || idx >= m_bars.size())
        return;
    m_bars[idx] = finiteOr(bar, 0.0);
    emit dataChanged(index(idx), index(idx));
    updateMaxDaBar();
}

void KAirCorrect::resizeItem(int size)
{
    // A size out of range is ignored, not clamped to the nearest allowed one.
    if (size < 0 || size > m_maxSize)
        return;
    const int n = m_das.size();
    if (size < n) {
        // The row range is inclusive: going from 5 points to 3 announces rows 3 to 4. Points are
        // dropped from the end, and growing adds zero points there.
        beginRemoveRows(QModelIndex(), size, n - 1);
        while (m_das.size() > size) {
            m_das.removeLast();
            m_bars.removeLast();
        }
        endRemoveRows();
    } else if (size > n) {
        beginInsertRows(QModelIndex(), n, size - 1);
        while (m_das.size() < size) {
            m_das.append(0.0);
            m_bars.append(0.0);
        }
        endInsertRows();
    }
    setCount(m_bars.size());
    if (m_currentIndex >= m_count)
        setCurrentIndex(std::max(0, m_count - 1));
    updateMaxDaBar();
}

void KAirCorrect::equSetDAs()
{
    const int n = m_das.size();
    if (n == 0)
        return;
    double full = fullScale();
    if (!std::isfinite(full) || full < 0.0)
        full = 0.0;
    // Spreads the voltages evenly from 0 to full scale: 5 points at 10 V get 0, 2.5, 5, 7.5 and
    // 10. A single point gets 0, which avoids dividing by zero. The pressures are left as they
    // are.
    const double step = n > 1 ? full / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i)
        m_das[i] = std::min(full, i * step);
    emit dataChanged(index(0), index(n - 1));
    updateMaxDaBar();
}

// ---------------------------------------------------------------- test run

void KAirCorrect::daRunTestOut()
{
    // A second call during a run only asks it to stop; the worker closes the gas itself.
    if (m_isTestRunning) {
        setIsTestRunning(false);
        return;
    }
    setIsTestRunning(true);
    // The worker walks its own copy, so editing the table during the run does not disturb the
    // loop.
    const QList<double> das = m_das;
    QtConcurrent::run([this, das] {
        KAirDevice *device = KAirDevice::instance();
        device->switchAir(m_airType, false);
        for (int i = 0; i < das.size(); ++i) {
            device->airOnByVoltage(das[i], false);
            // Leaves the loop, not the function, because the valve is already open and the closing
            // steps below must still run.
            if (!m_isTestRunning)
                break;
            // Handed to the thread this object lives in, since the model's index and its signal
            // belong there and not to the worker.
            QMetaObject::invokeMethod(this, [this, i] { setCurrentIndex(i); });
            const double hold = finiteOr(m_testRunTime, 0.0);
            // At most a minute a point; the stop request is seen every 20 ms.
            const int ms = int(std::min(std::max(hold, 0.0), 60000.0));
            // Sleeps in slices, the last one shortened: a hold of 50 ms is slept as 20, 20 and 10.
            for (int waited = 0; waited < ms && m_isTestRunning; waited += 20)
                QThread::msleep(std::min(20, ms - waited));
            qInfo().noquote() << QStringLiteral("ad依次输出：") << das[i];
        }
        // Reached both after the last point and after a stop. In a run that ends by itself the
        // flag drops only once the gas has been told to close.
        device->setAirPreValue(0.0);
        device->setAirPre(true);
        device->airOff(false);
        setIsTestRunning(false);
    });
}

// ---------------------------------------------------------------- JSON form

QJsonObject KAirCorrect::encode() const
{
    QJsonArray arr;
    // Should the lists differ in length, only the complete pairs are written.
    const int n = std::min(m_das.size(), m_bars.size());
    for (int i = 0; i < n; ++i)
        arr.append(QJsonObject{{QStringLiteral("bar"), m_bars[i]}, {QStringLiteral("da"), m_das[i]}});
    return QJsonObject{{QStringLiteral("airArr"), arr},
                       {QStringLiteral("enableCorrect"), m_enableCorrect},
                       {QStringLiteral("testRunTime"), m_testRunTime},
                       {QStringLiteral("testAirBar"), m_testAirBar}};
}

void KAirCorrect::decode(const QJsonObject &obj)
{
    // Replaces the whole table, so an object without "airArr" leaves it empty. The other settings
    // keep their present value when their key is absent or of the wrong type.
    while (!m_das.isEmpty()) {
        removeRowAt(m_das.size() - 1);
        updateMaxDaBar();
    }
    QList<double> bars, das;
    const QJsonArray arr = obj.value(QStringLiteral("airArr")).toArray();
    // The table holds at most maxSize points; further points of a file are dropped.
    for (int i = 0; i < arr.size() && i < m_maxSize; ++i) {
        // An entry that is no object reads as an empty one and becomes the point 0/0, which keeps
        // both lists equally long.
        const QJsonObject p = arr.at(i).toObject();
        bars << finiteOr(p.value(QStringLiteral("bar")).toDouble(0.0), 0.0);
        das << finiteOr(p.value(QStringLiteral("da")).toDouble(0.0), 0.0);
    }
    // An empty insertion would announce rows 0 to -1, which the model does not allow.
    if (!bars.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, bars.size() - 1);
        setBars(bars);
        setDas(das);
        endInsertRows();
    }
    if (obj.contains(QStringLiteral("testRunTime")))
        setTestRunTime(finiteOr(obj.value(QStringLiteral("testRunTime")).toDouble(m_testRunTime), m_testRunTime));
    if (obj.contains(QStringLiteral("enableCorrect")))
        setEnableCorrect(obj.value(QStringLiteral("enableCorrect")).toBool(m_enableCorrect));
    if (obj.contains(QStringLiteral("testAirBar")))
        setTestAirBar(finiteOr(obj.value(QStringLiteral("testAirBar")).toDouble(m_testAirBar), m_testAirBar));
    setCount(m_bars.size());
    updateMaxDaBar();
}

bool KAirCorrect::importFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("无法打开文件：%1").arg(path);
        return false;
    }
    // A correction file is a few hundred bytes; anything past 1 MiB is not one.
    const QByteArray bytes = f.read(1 << 20);
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    // Data left after the read means the file is over the limit. All tests come before decode(),
    // which clears the table first.
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || !f.atEnd()) {
        if (error)
            *error = tr("不是气体矫正参数文件：%1").arg(path);
        return false;
    }
    decode(doc.object());
    return true;
}

bool KAirCorrect::exportFile(const QString &path, QString *error) const
{
    const QByteArray bytes = QJsonDocument(encode()).toJson(QJsonDocument::Indented);
    return VxSaveFile::write(path, bytes, error);
}

void KAirCorrect::openFile()
{
    const QString path =
        QFileDialog::getOpenFileName(nullptr, tr("导入气体矫正参数"), QString(), QStringLiteral("Varnex AirCorrect (*.vxac)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!importFile(path, &error))
        KMessageService::warning(tr("导入气体矫正参数"), error);
}

void KAirCorrect::saveFile()
{
    const QString path =
        QFileDialog::getSaveFileName(nullptr, tr("导出气体矫正参数"), QString(), QStringLiteral("Varnex AirCorrect (*.vxac)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportFile(path, &error))
        KMessageService::warning(tr("导出气体矫正参数"), tr("气体矫正参数导出失败：%1 %2").arg(path, error));
}

// ---------------------------------------------------------------- properties

#define VX_SETTER(Name, member, Type, signal)                                                                 \
    void KAirCorrect::Name(Type v)                                                                             \
    {                                                                                                          \
        if (member == v)                                                                                       \
            return;                                                                                            \
        member = v;                                                                                            \
        emit signal();                                                                                         \
    }

// These setters emit only on a real change. setDas() and setBars() replace a list without row
// signals, a new count or a new highest pressure, so the caller has to supply them, as decode()
// does.
VX_SETTER(setAirType, m_airType, int, airTypeChanged)
VX_SETTER(setMaxSize, m_maxSize, int, maxSizeChanged)
VX_SETTER(setEnableCorrect, m_enableCorrect, bool, enableCorrectChanged)
VX_SETTER(setCurrentIndex, m_currentIndex, int, currentIndexChanged)
VX_SETTER(setDas, m_das, const QList<double> &, dasChanged)
VX_SETTER(setBars, m_bars, const QList<double> &, barsChanged)
VX_SETTER(setCount, m_count, int, countChanged)
VX_SETTER(setMaxDa, m_maxDa, double, maxDaChanged)
VX_SETTER(setMaxBar, m_maxBar, double, maxBarChanged)
VX_SETTER(setTestRunTime, m_testRunTime, double, testRunTimeChanged)
VX_SETTER(setTestAirBar, m_testAirBar, double, testAirBarChanged)
#undef VX_SETTER

void KAirCorrect::setIsTestRunning(bool v)
{
    // Comparing and writing in one atomic step means that when a stop request and the end of the
    // worker both clear the flag, the signal is sent once.
    if (m_isTestRunning.exchange(v) != v)
        emit isTestRunningChanged();
}

/*
 * Opens, closes and regulates process gas through the motion card's digital outputs and its DA
 * channels. A call on the facade becomes a task that takes the device lock, raises the processing
 * flag and hands the current gas implementation to a body, either on the gas queue or on the
 * caller's thread. The board implementation then tests the alarm inputs, turns bar into volts
 * through a correction table and writes the outputs. An implementation must have been made current
 * with switchInterface first, since without one the bodies are skipped. Gas type and pressure are
 * stored ahead of time and used by the next opening.
 */
#include "kairdevice.h"

#include "kaircorrect.h"
#include "kdevicejournal.h"
#include "kmotionmanager.h"
#include "ksavefile.h"
#include "kusersetting.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>

// ---------------------------------------------------------------- the card's gas

namespace {

// The settings of one gas with an adjustable pressure: its output, its alarm input with the level
// that means alarm, its DA channel and its log texts. The texts point to string literals, so
// copies of the struct stay valid.
struct Regulated
{
    int valve, alarm;
    bool alarmHigh;
    int da;
    const char *failure;
    const char *voltageLine;
};

// Reads the settings anew on each call, so a changed pin assignment applies from the next
// operation on. A number other than 1 or 2 ends up as normal air.
Regulated regulatedGas(int gas)
{
    KUserSetting *s = KUserSetting::instance();
    switch (gas) {
    case 1:
        return {s->ioOxygenOn(), s->ioOxygenWarning(), s->ioOxygenWarningAlwaysHigh(), s->daOxygenNum(),
                "氧气报警，开气失败", "氧气当前电压："};
    case 2:
        return {s->ioNitrogenOn(), s->ioNitrogenWarning(), s->ioNitrogenWarningAlwaysHigh(), s->daNitrogenNum(),
                "氮气报警，开气失败", "氮气当前电压："};
    default:
        return {s->ioNormalAirOn(), s->ioNormalAirWarning(), s->ioNormalAirWarningAlwaysHigh(),
                s->daNormalAirNum(), "空气报警，开气失败", "空气当前电压："};
    }
}

struct OnOff
{
    int valve, alarm;
    bool alarmHigh;
    const char *failure;
};

// Takes the gas type number itself, unlike the 0 to 2 of the regulated gases: 4 is oxygen, 5 is
// nitrogen, and the 3 that dispatch passes reaches the default, air.
OnOff highPressureGas(int gas)
{
    KUserSetting *s = KUserSetting::instance();
    switch (gas) {
    case 4:
        return {s->ioHighpreOxygenOn(), s->ioHighpreOxygenWarning(), s->ioHighpreOxygenWarningAlwaysHigh(),
                "高压氧气报警，开气失败"};
    case 5:
        return {s->ioHighpreNitrogenOn(), s->ioHighpreNitrogenWarning(), s->ioHighpreNitrogenWarningAlwaysHigh(),
                "高压氮气报警，开气失败"};
    default:
        return {s->ioHighpreNormalAirOn(), s->ioHighpreNormalAirWarning(),
                s->ioHighpreNormalAirWarningAlwaysHigh(), "高压空气报警，开气失败"};
    }
}

// A negative number stands for an output that is not configured and is skipped, so callers can
// pass settings on without testing them.
void output(int number, bool on)
{
    if (number >= 0)
        KMotionManager::instance()->setAllOutputPinStateByInt(number, on ? 1 : 0);
}

// DA channel 1..4; any other channel is not used.
void analog(int channel, double volts)
{
    if (channel < 1 || channel > 4)
        return;
    // Channel 2 with 3.5 V gives the text "#2D3.500000", as %lf prints six decimals.
    KMotionManager::instance()->getResponse(QString::asprintf("#%dD%lf", channel, volts));
}

// The upper limit for daRange. An unusable setting (NaN, infinite, zero or negative) becomes 0,
// which clamps each voltage to 0, and sendVoltage then sends nothing.
double fullScale()
{
    const double full = KUserSetting::instance()->maxAirDa();
    return std::isfinite(full) && full > 0.0 ? full : 0.0;
}

} // namespace

bool Air_Board::alarmStands(int input, bool alwaysHigh)
{
    // No input configured means no alarm.
    if (input < 0)
        return false;
    const QString text = KMotionManager::instance()->inputAllState();
    // The state text holds one character per input, and an input beyond its end reads as low. With
    // "0100", input 1 is high: that is an alarm when alwaysHigh is true and none when it is false.
    // If the text is empty, an alarm that stands at low level is therefore reported as standing.
    const bool high = input < text.size() && text.at(input) == QLatin1Char('1');
    return high == alwaysHigh;
}

// Only selects the gas for the next opening; no output changes here. A number outside 0 to 7 keeps
// the former selection, and the false result keeps the facade from publishing it.
bool Air_Board::switchAir(int type)
{
    if (type < 0 || type > 7) {
        qInfo().noquote() << QStringLiteral("换气错误");
        return false;
    }
    m_type = type;
    return true;
}

// Opens air, oxygen or nitrogen with a DA voltage already limited by dispatch.
bool Air_Board::regulated(int gas, double voltage)
{
    KUserSetting *s = KUserSetting::instance();
    const Regulated g = regulatedGas(gas);
    // The gas's own alarm, the low pressure alarm and the common air alarm are tested before the
    // first output is written, so a refusal leaves the outputs as they were.
    if (alarmStands(g.alarm, g.alarmHigh) || alarmStands(s->ioLowpreWarning(), s->ioLowpreWarningAlwaysHigh())
        || alarmStands(s->ioAirWarning(), s->ioAirWarningAlwaysHigh())) {
        qWarning().noquote() << QString::fromUtf8(g.failure);
        return false;
    }
    if (g.valve != -1) {
        if (gas == 0)
            qInfo().noquote() << QStringLiteral("执行IO开气");
        output(g.valve, true);
    }
    // The voltage goes out before the low pressure and common outputs are switched on, so the DA
    // channel already has its new value when they open.
    sendVoltage(gas, voltage);
    output(s->ioLowpreOn(), true);
    output(s->ioAirOn(), true);
    // Remembered so that setAirPre can adjust this gas while it is open; airOff sets it back to
    // -1.
    m_openRegulated = gas;
    return true;
}

void Air_Board::sendVoltage(int gas, double voltage)
{
    // Zero is not sent, so the channel keeps the voltage it had. The clearing of the channels is
    // done in airOff, which writes its own zero command.
    if (voltage > 0.0) {
        const Regulated g = regulatedGas(gas);
        qInfo().noquote() << QString::fromUtf8(g.voltageLine) << voltage;
        analog(g.da, voltage);
    }
}

// These gases are only switched on or off: there is no DA channel and no voltage. As in regulated,
// the alarms are tested before the first output is written.
bool Air_Board::highPressure(int gas)
{
    KUserSetting *s = KUserSetting::instance();
    const OnOff g = highPressureGas(gas);
    if (alarmStands(g.alarm, g.alarmHigh) || alarmStands(s->ioHighpreWarning(), s->ioHighpreWarningAlwaysHigh())
        || alarmStands(s->ioAirWarning(), s->ioAirWarningAlwaysHigh())) {
        qWarning().noquote() << QString::fromUtf8(g.failure);
        return false;
    }
    output(g.valve, true);
    output(s->ioHighpreOn(), true);
    output(s->ioAirOn(), true);
    return true;
}

namespace {
// Only finite voltages within the DA range reach the card.
double daRange(double v)
{
    // The finite test has to come first: std::min compares with <, which is false for NaN, so a
    // NaN would pass through it. With a full scale of 10, 12 becomes 10 and -1 becomes 0; infinity
    // becomes 0 as well, not 10.
    if (!std::isfinite(v) || v < 0.0)
        v = 0.0;
    return std::min(v, fullScale());
}
} // namespace

void Air_Board::setAirPre(double bar)
{
    // Kept for the next airOn in any case. If a regulated gas is open, the voltage follows at
    // once, taken from the table of the gas that is open and not from m_type, which may already
    // name another gas.
    m_airPre = bar;
    if (m_openRegulated >= 0)
        sendVoltage(m_openRegulated, daRange(KAirCorrect::instance(m_openRegulated)->barToAd(bar)));
}

// Maps the eight gas types to the two ways of opening. Types 0 and 7 share the normal air table
// and outputs, types 3 and 6 share high pressure air.
bool Air_Board::dispatch(double voltage, bool fromTable)
{
    // Evaluated only for the regulated types, so a high pressure gas ignores both the stored
    // pressure and the given voltage. For type 7 from airOn it converts m_airPre with table 0.
    auto volts = [&](int table) { return daRange(fromTable ? KAirCorrect::instance(table)->barToAd(m_airPre) : voltage); };
    switch (m_type) {
    case 0:
    case 7: return regulated(0, volts(0));
    case 1: return regulated(1, volts(1));
    case 2: return regulated(2, volts(2));
    case 3:
    case 6: return highPressure(3);
    case 4: return highPressure(4);
    case 5: return highPressure(5);
    default: return false;
    }
}

bool Air_Board::airOn()
{
    // The 0.0 is a filler: with fromTable set, the voltage comes from the stored pressure.
    return dispatch(0.0, true);
}

bool Air_Board::airOnByVoltage(double voltage)
{
    qInfo().noquote() << QStringLiteral("开气电压:") << voltage;
    // Refused here because daRange would turn NaN or infinity into 0, and the valves would then
    // open without a voltage being sent. A finite value out of range is clamped instead.
    if (!std::isfinite(voltage)) {
        qWarning().noquote() << QStringLiteral("开气电压无效，开气失败");
        return false;
    }
    return dispatch(voltage, false);
}

// Does not depend on the selected type: the outputs of all gases are switched off, so a gas opened
// before a change of type is closed too.
bool Air_Board::airOff()
{
    KUserSetting *s = KUserSetting::instance();
    // The gas valves go first, then the low and high pressure outputs, and the common air output
    // last.
    for (int number : {s->ioNormalAirOn(), s->ioOxygenOn(), s->ioNitrogenOn(), s->ioHighpreNormalAirOn(),
                       s->ioHighpreOxygenOn(), s->ioHighpreNitrogenOn(), s->ioLowpreOn(), s->ioHighpreOn(),
                       s->ioAirOn()})
        output(number, false);
    if (s->isAirOffToClearAirPre()) {
        QList<int> cleared;
        // Gases may share a DA channel, and each channel is cleared once. Nitrogen and air on 1
        // with oxygen on 2 gives "#1D0" and "#2D0". Channels outside 1 to 4 are skipped.
        for (int channel : {s->daNitrogenNum(), s->daNormalAirNum(), s->daOxygenNum()}) {
            if (channel < 1 || channel > 4 || cleared.contains(channel))
                continue;
            cleared << channel;
            KMotionManager::instance()->getResponse(QString::asprintf("#%dD0", channel));
        }
    }
    // From here on setAirPre only stores the pressure until a regulated gas is opened again.
    m_openRegulated = -1;
    return true;
}

// ---------------------------------------------------------------- ordered queue

KOrderedQueue::~KOrderedQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void KOrderedQueue::post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { run(); });
        m_threadId = m_thread.get_id();
    }
    m_tasks.push_back(std::move(task));
    ++m_posted;
    m_cv.notify_all();
}

bool KOrderedQueue::onQueueThread() const
{
    return std::this_thread::get_id() == m_threadId;
}

bool KOrderedQueue::drain(int timeoutMs)
{
    if (onQueueThread())
        return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Tasks run in posting order, so a count is enough: with 5 posted and 3 done, this waits for
    // two more and ignores whatever is posted later.
    const quint64 target = m_posted;
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done >= target; });
}

void KOrderedQueue::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // quit with nothing left
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // The task runs without the lock, so it can post further tasks itself.
        lock.unlock();
        task();
        lock.lock();
        ++m_done;
        m_cv.notify_all();
    }
}

// ---------------------------------------------------------------- facade

KAirDevice::KAirDevice(QObject *parent)
    : QObject(parent)
{
    // Each switch builds a new board, so type, pressure and open gas of the former object are not
    // carried over.
    m_registry.insert(QStringLiteral("Board"), [] { return QSharedPointer<AirInterFace>(new Air_Board); });
    // The position in this array is the gas type number that dispatch switches on, so the order is
    // fixed: the second name is type 1, oxygen, and the last is type 7.
    const char *names[] = {"空气", "氧气", "氮气", "高压空气", "高压氧气", "高压氮气", "高压气", "低压气"};
    for (int t = 0; t < 8; ++t) {
        m_nameToType.insert(QString::fromUtf8(names[t]), t);
        m_typeToName.insert(t, QString::fromUtf8(names[t]));
    }
}

KAirDevice::~KAirDevice() = default;

KAirDevice *KAirDevice::instance()
{
    static KAirDevice device;
    return &device;
}

QSharedPointer<AirInterFace> KAirDevice::switchInterface(const QString &name)
{
    auto factory = m_registry.constFind(name);
    if (factory == m_registry.constEnd())
        return {};
    QSharedPointer<AirInterFace> created = (*factory)();
    // The lock covers only the exchange of the pointer. An operation in progress holds its own
    // shared pointer, so the replaced implementation lives until that operation ends.
    QMutexLocker locker(&m_interfaceLock);
    m_current = created;
    return created;
}

QSharedPointer<AirInterFace> KAirDevice::currentInterface() const
{
    QMutexLocker locker(&m_interfaceLock);
    return m_current;
}

// The common path of the gas operations. With isAync the call returns before the body has run, and
// the outcome shows only in the properties.
void KAirDevice::run(KAirQueue::Kind kind, bool isAync, std::function<void(AirInterFace *)> body)
{
    auto task = [this, body] {
        // QMutex is not recursive by default, so neither a body nor a slot connected directly to
        // the signals sent from here may start a synchronous gas operation on the same thread: it
        // would wait for itself.
        QMutexLocker locker(&m_deviceLock);
        setIsProcessing(true);
        const QSharedPointer<AirInterFace> air = currentInterface();
        if (air)
            body(air.data());
        setIsProcessing(false);
    };
    if (isAync) {
        // A refused operation is logged and lost, and the caller gets no result. This cannot
        // happen to a closing, which the queue takes even when full.
        if (!m_queue.post(kind, task))
            qWarning().noquote() << QStringLiteral("气体操作过多，已忽略");
        return;
    }
    // On the caller's thread, in the same order as the queued operations: a
    // closing goes ahead of what still waits, anything else after it.
    if (kind == KAirQueue::Close)
        m_queue.dropPendingSwitches();
    else
        waitQueued(nullptr);
    // Runs even if the wait above timed out; the device lock still keeps it from overlapping the
    // operation in progress.
    task();
}

bool KAirDevice::waitQueued(const std::atomic<bool> *stop)
{
    // Gas operations are a few card exchanges with their own time-outs; the
    // queue holds at most KAirQueue::kMaxPending of them.
    const bool drained = m_queue.drain(kWaitMs, stop);
    // A wait ended by the stop flag is intended and is not logged as a time-out. The flag pointer
    // may be null.
    if (!drained && !(stop && stop->load()))
        qWarning().noquote() << QStringLiteral("等待气体操作超时");
    return drained;
}

void KAirDevice::setAirPre(bool isAync)
{
    // The pressure of the call, so that pressures set one after the other
    // reach the gas in that order.
    const double bar = m_airPre.load();
    KDeviceJournal::record(QStringLiteral("gas pressure %1").arg(bar));
    run(KAirQueue::Pressure, isAync, [bar](AirInterFace *air) { air->setAirPre(bar); });
}

void KAirDevice::airOn(bool isAync)
{
    KDeviceJournal::record(QStringLiteral("gas on"));
    // The board opens with the pressure last handed over by setAirPre; a change of the airPre
    // property alone does not reach it.
    run(KAirQueue::Open, isAync, [this](AirInterFace *air) {
        const bool on = air->airOn();
        if (!on)
            qWarning().noquote() << QStringLiteral("开气失败：气体报警");
        setIsAirOn(on);
    });
}

void KAirDevice::airOnByVoltage(double voltage, bool isAync)
{
    run(KAirQueue::Open, isAync, [this, voltage](AirInterFace *air) {
        const bool on = air->airOnByVoltage(voltage);
        if (!on)
            qWarning().noquote() << QStringLiteral("开气失败");
        setIsAirOn(on);
    });
}

void KAirDevice::airOff(bool isAync)
{
    KDeviceJournal::record(QStringLiteral("gas off"));
    run(KAirQueue::Close, isAync, [this](AirInterFace *air) { setIsAirOn(!air->airOff()); });
}

bool KAirDevice::waitAir()
{
    // The temporary flag lives until the return expression has been evaluated, so the reference is
    // valid for the whole call.
    return waitAir(std::atomic<bool>{false});
}

bool KAirDevice::waitAir(const std::atomic<bool> &stop)
{
    const bool drained = waitQueued(&stop);
    // The interface's own wait, as a gas operation under the device lock.
    bool result = false;
    QMutexLocker locker(&m_deviceLock);
    setIsProcessing(true);
    if (const QSharedPointer<AirInterFace> air = currentInterface())
        result = air->waitAir();
    setIsProcessing(false);
    // Both the drain and the interface's own wait must succeed; with no current interface the
    // result stays false.
    return drained && result;
}

void KAirDevice::switchAir(int airType, bool isAync)
{
    KDeviceJournal::record(QStringLiteral("gas type %1").arg(airType));
    run(KAirQueue::Other, isAync, [this, airType](AirInterFace *air) {
        // The property follows only when the interface accepted the type, so both keep the same
        // selection after a refused number.
        if (air->switchAir(airType))
            setCurrentAirType(airType);
    });
}

void KAirDevice::switchAirByName(QString airType, bool isAync)
{
    switchAir(airStringToType(airType), isAync);
}

int KAirDevice::airStringToType(QString airType) const
{
    // An unknown name gives 0, normal air, and cannot be told from a real match; the reverse
    // lookup gives an empty string for an unknown number.
    return m_nameToType.value(airType, 0);
}

QString KAirDevice::airTypeToString(int airType) const
{
    return m_typeToName.value(airType);
}

// ---------------------------------------------------------------- set file

void KAirDevice::loadAirCorrects(const QString &path)
{
    QFile f(path.isEmpty() ? QStringLiteral("AirCorrects.vxacs") : path);
    // A missing, unreadable or malformed file is not reported: tables and type stay as they are,
    // and the type is still handed to the interface below.
    if (f.open(QIODevice::ReadOnly)) {
        QJsonParseError pe;
        // Reads at most 4 << 20 = 4194304 bytes.
        const QJsonDocument doc = QJsonDocument::fromJson(f.read(4 << 20), &pe);
        if (pe.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonObject obj = doc.object();
            const QJsonArray corrects = obj.value(QStringLiteral("corrects")).toArray();
            // The array position is the table number, as written by saveAirCorrects. A file with
            // fewer than three entries leaves the remaining tables unchanged.
            for (int k = 0; k < 3 && k < corrects.size(); ++k)
                KAirCorrect::instance(k)->decode(corrects.at(k).toObject());
            if (obj.contains(QStringLiteral("currentAirType"))) {
                // A value that is not an integer falls back to the present type, and one outside 0
                // to 7 is dropped.
                const int t = obj.value(QStringLiteral("currentAirType")).toInt(m_currentAirType);
                if (t >= 0 && t <= 7)
                    setCurrentAirType(t);
            }
        }
    }
    // Setting the property does not reach the gas implementation, so the type is passed on here.
    // It is synchronous, so later openings use it, but it has an effect only if an interface is
    // already current.
    switchAir(m_currentAirType, false);
}

bool KAirDevice::saveAirCorrects(const QString &path)
{
    QJsonArray corrects;
    for (int k = 0; k < 3; ++k)
        corrects.append(KAirCorrect::instance(k)->encode());
    const QJsonObject obj{{QStringLiteral("corrects"), corrects},
                          {QStringLiteral("currentAirType"), int(m_currentAirType)}};
    const QString name = path.isEmpty() ? QStringLiteral("AirCorrects.vxacs") : path;
    QString error;
    if (!VxSaveFile::write(name, QJsonDocument(obj).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << QStringLiteral("气体矫正参数保存失败：") << name << error;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- properties

void KAirDevice::setAirPreValue(double bar)
{
    // exchange stores and returns the old value in one step, so when two threads set the same new
    // value only one signals it. The gas sees the value only with the next setAirPre.
    if (m_airPre.exchange(bar) == bar)
        return;
    emit airPreChanged();
}

void KAirDevice::setIsAirOn(bool on)
{
    if (m_isAirOn.exchange(on) != on)
        emit isAirOnChanged();
}

void KAirDevice::setIsProcessing(bool processing)
{
    if (m_isProcessing.exchange(processing) != processing)
        emit isProcessingChanged();
}

void KAirDevice::setCurrentAirType(int type)
{
    // Changes the published value only; switchAir is the call that also selects the gas on the
    // interface.
    if (m_currentAirType.exchange(type) == type)
        return;
    emit currentAirTypeChanged();
}

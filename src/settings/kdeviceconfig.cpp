/*
 * Keeps the machine's per-motor lists and single values consistent while they are changed from
 * setters, indexed slots or JSON, and signals the changes. Whole-list setters and single-entry
 * slots pass through two shared templates, the plain values through macro-generated setters.
 * Loading reuses those setters for plain values but writes list entries directly, with its own
 * zero check. Two rules hold on each of these paths: a list keeps the length the constructor gave
 * it, and neither a count denominator nor a circle count becomes 0. A flat X ratio can be set
 * aside, saved with the rest and later put back through the normal ratio setter.
 */
#include "kdeviceconfig.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {

// An index outside the list gives T(), that is 0 or false, instead of tripping the bounds check of
// at(). For the flag lists the caller cannot tell this from a stored false.
template <typename T>
T entryAt(const QList<T> &list, int idx)
{
    return (idx >= 0 && idx < list.size()) ? list.at(idx) : T();
}

// A JSON count element: a number with an integral value gives it, anything else 0.
int jsonCount(const QJsonValue &v)
{
    // 2.5, a string and an absent key all come out as 0. The denominator paths rely on that, as
    // they treat 0 as unusable.
    return v.toInt(0);
}

// A double cut toward zero, when it is a finite value that fits an int.
bool truncToInt(double v, int *out)
{
    if (!std::isfinite(v))
        return false;
    // Cutting comes before the range test, so 2147483647.9 still passes as 2147483647. Both int
    // limits are exact in a double, and the test must precede the cast because converting an
    // out-of-range double to int is undefined.
    const double t = std::trunc(v);
    if (t < double(std::numeric_limits<int>::min()) || t > double(std::numeric_limits<int>::max()))
        return false;
    *out = int(t);
    return true;
}

// Whole-list and single-entry setters of the per-motor lists: one change
// signal when the list is replaced by a different one, one for every entry
// written (changed or not); an entry outside the list is refused, and so is a
// whole list that has not one entry per motor number.
template <typename T>
void replaceList(KDeviceConfig *self, QList<T> &list, const QList<T> &value, void (KDeviceConfig::*changed)())
{
    // Writing back the current list ends here without a signal, so a change handler that sets the
    // same list again does not loop.
    if (list == value)
        return;
    // Checking the length here lets the rest of the class use one index for all five lists: a list
    // of 12 or 14 entries never gets in.
    if (value.size() != KDeviceConfig::MotorCount) {
        qWarning() << "deviceConfig: a list of" << value.size() << "entries is refused, it must hold"
                   << KDeviceConfig::MotorCount << "(one per motor number); the old values are kept";
        return;
    }
    // Assigned before the signal, so directly connected slots already read the new list.
    list = value;
    emit(self->*changed)();
}

template <typename T>
bool writeEntry(KDeviceConfig *self, QList<T> &list, int idx, T value, void (KDeviceConfig::*changed)())
{
    // False means only that the index was outside the list; writing an equal value still returns
    // true and signals.
    if (idx < 0 || idx >= list.size())
        return false;
    list[idx] = value;
    emit(self->*changed)();
    return true;
}

// The element type picks the JSON type: int entries become numbers and bool entries become true or
// false, which is what toBool in fromJson needs to read them back.
template <typename T>
QJsonArray toArray(const QList<T> &list)
{
    QJsonArray a;
    for (const T &v : list)
        a.append(v);
    return a;
}

} // namespace

KDeviceConfig *KDeviceConfig::instance()
{
    // Built by the first caller, with initialization guarded by the language against concurrent
    // first calls. The object is static, so callers must not delete the returned pointer.
    static KDeviceConfig config;
    return &config;
}

KDeviceConfig::KDeviceConfig(QObject *parent)
    : QObject(parent)
{
    // Gives the lists their fixed length; later code replaces entries but never appends or removes
    // any. A new motor starts at the ratio 1000/1 with its three direction flags off.
    for (int i = 0; i < MotorCount; ++i) {
        m_countNumerator.append(1000);
        m_countDenominator.append(1);
        m_jogReverse.append(false);
        m_moterEncoderReverse.append(false);
        m_moterVirtualEncoderReverse.append(false);
    }
}

KDeviceConfig::~KDeviceConfig() = default;

void KDeviceConfig::setCountNumerator(const QList<int> &value)
{
    replaceList(this, m_countNumerator, value, &KDeviceConfig::countNumeratorChanged);
}

void KDeviceConfig::setCountDenominator(const QList<int> &value)
{
    // One 0 rejects the whole list, unlike fromJson, which skips just the bad entry. The check
    // runs before the length check in replaceList, so a short list holding a 0 is reported for the
    // 0.
    if (m_countDenominator != value && value.contains(0)) {
        qWarning() << "deviceConfig: a count denominator of 0 is refused, the old values are kept";
        return;
    }
    replaceList(this, m_countDenominator, value, &KDeviceConfig::countDenominatorChanged);
}

void KDeviceConfig::setJogReverse(const QList<bool> &value)
{
    replaceList(this, m_jogReverse, value, &KDeviceConfig::jogReverseChanged);
}

void KDeviceConfig::setMoterEncoderReverse(const QList<bool> &value)
{
    replaceList(this, m_moterEncoderReverse, value, &KDeviceConfig::moterEncoderReverseChanged);
}

void KDeviceConfig::setMoterVirtualEncoderReverse(const QList<bool> &value)
{
    replaceList(this, m_moterVirtualEncoderReverse, value, &KDeviceConfig::moterVirtualEncoderReverseChanged);
}

// Makes a setter that stores and signals only on a real difference, compared exactly and without
// tolerance. Setting 3000 over 3000 does nothing; 3000.001 is stored and signalled.
#define VX_SCALAR_SETTER(Setter, member, signal, Type) \
    void KDeviceConfig::Setter(Type value)             \
    {                                                  \
        if (member == value)                           \
            return;                                    \
        member = value;                                \
        emit signal();                                 \
    }

// A rotary axis divides its counts by the circle count: 0 or a value that is
// not finite is refused and the old value kept.
#define VX_CIRCLE_SETTER(Setter, member, signal)                                                   \
    void KDeviceConfig::Setter(double value)                                                     \
    {                                                                                            \
        if (!std::isfinite(value) || value == 0) {                                               \
            qWarning() << "deviceConfig: a circle count of" << value << "is refused, the old value" \
                       << member << "is kept";                                                   \
            return;                                                                              \
        }                                                                                        \
        if (member == value)                                                                     \
            return;                                                                              \
        member = value;                                                                          \
        emit signal();                                                                           \
    }

// These two refuse before comparing, so the members stay finite and non-zero from their initial
// 200000 on. Only 0 and non-finite values are refused; a negative count is accepted.
VX_CIRCLE_SETTER(setWAxisCircleCount, m_wAxisCircleCount, wAxisCircleCountChanged)
VX_CIRCLE_SETTER(setWPlatformAxisCircleCount, m_wPlatformAxisCircleCount, wPlatformAxisCircleCountChanged)
VX_SCALAR_SETTER(setCutRangeLeft, m_cutRangeLeft, cutRangeLeftChanged, double)
VX_SCALAR_SETTER(setCutRangeTop, m_cutRangeTop, cutRangeTopChanged, double)
VX_SCALAR_SETTER(setCutRangeRight, m_cutRangeRight, cutRangeRightChanged, double)
VX_SCALAR_SETTER(setCutRangeBottom, m_cutRangeBottom, cutRangeBottomChanged, double)
VX_SCALAR_SETTER(setSecureHeight, m_secureHeight, secureHeightChanged, double)
VX_SCALAR_SETTER(setZNegSoftwareLimit, m_zNegSoftwareLimit, zNegSoftwareLimitChanged, double)
VX_SCALAR_SETTER(setZPosSoftwareLimit, m_zPosSoftwareLimit, zPosSoftwareLimitChanged, double)
VX_SCALAR_SETTER(setEnableHeightController, m_enableHeightController, enableHeightControllerChanged, bool)
VX_SCALAR_SETTER(setEnableVision, m_enableVision, enableVisionChanged, bool)
VX_SCALAR_SETTER(setEnableDoublePlatform, m_enableDoublePlatform, enableDoublePlatformChanged, bool)
VX_SCALAR_SETTER(setCutRangeLeft2, m_cutRangeLeft2, cutRangeLeft2Changed, double)
VX_SCALAR_SETTER(setCutRangeTop2, m_cutRangeTop2, cutRangeTop2Changed, double)
VX_SCALAR_SETTER(setCutRangeRight2, m_cutRangeRight2, cutRangeRight2Changed, double)
VX_SCALAR_SETTER(setCutRangeBottom2, m_cutRangeBottom2, cutRangeBottom2Changed, double)
VX_SCALAR_SETTER(setMaxPower, m_maxPower, maxPowerChanged, double)

#undef VX_SCALAR_SETTER

// ---- indexed access ---------------------------------------------------------

int KDeviceConfig::countNumeratorGetAt(int idx) const { return entryAt(m_countNumerator, idx); }
// Stored denominators are never 0, so a 0 from here means idx is outside the list. Check for it
// before dividing.
int KDeviceConfig::countDenominatorGetAt(int idx) const { return entryAt(m_countDenominator, idx); }
bool KDeviceConfig::jogReverseGetAt(int idx) const { return entryAt(m_jogReverse, idx); }
bool KDeviceConfig::moterEncoderReverseGetAt(int idx) const { return entryAt(m_moterEncoderReverse, idx); }
bool KDeviceConfig::moterVirtualEncoderReverseGetAt(int idx) const
{
    return entryAt(m_moterVirtualEncoderReverse, idx);
}

bool KDeviceConfig::countNumeratorSetAt(int idx, int value)
{
    return writeEntry(this, m_countNumerator, idx, value, &KDeviceConfig::countNumeratorChanged);
}

bool KDeviceConfig::countDenominatorSetAt(int idx, int value)
{
    // The index is tested too so that the warning names only real motors. A 0 for an index outside
    // the list falls through to writeEntry, which returns false silently.
    if (value == 0 && idx >= 0 && idx < m_countDenominator.size()) {
        qWarning() << "deviceConfig: a count denominator of 0 is refused for motor" << idx;
        return false;
    }
    return writeEntry(this, m_countDenominator, idx, value, &KDeviceConfig::countDenominatorChanged);
}

bool KDeviceConfig::jogReverseSetAt(int idx, bool value)
{
    return writeEntry(this, m_jogReverse, idx, value, &KDeviceConfig::jogReverseChanged);
}

bool KDeviceConfig::moterEncoderReverseSetAt(int idx, bool value)
{
    return writeEntry(this, m_moterEncoderReverse, idx, value, &KDeviceConfig::moterEncoderReverseChanged);
}

bool KDeviceConfig::moterVirtualEncoderReverseSetAt(int idx, bool value)
{
    return writeEntry(this, m_moterVirtualEncoderReverse, idx, value, &KDeviceConfig::moterVirtualEncoderReverseChanged);
}

void KDeviceConfig::setCountPerUnit(int axisNum, double num, double denum)
{
    if (axisNum < 0 || axisNum >= m_countNumerator.size() || axisNum >= m_countDenominator.size())
        return;
    int n = 0;
    int d = 0;
    // Both numbers are converted before either list is touched, so a bad denominator cannot leave
    // a new numerator behind. For example 1000.9 and 2.7 give 1000 and 2.
    if (!truncToInt(num, &n) || !truncToInt(denum, &d)) {
        qWarning() << "deviceConfig: counts per unit" << num << "/" << denum << "refused for motor" << axisNum;
        return;
    }
    // Tested after the cut, because a non-zero input can still end as 0: a denum of 0.9 becomes 0
    // and is refused.
    if (d == 0) {
        qWarning() << "deviceConfig: a count denominator of 0 is refused for motor" << axisNum
                   << ", the old ratio is kept";
        return;
    }
    // The two halves are written and signalled one after the other. When both change, a slot
    // directly connected to countNumeratorChanged still reads the old denominator; the pair is
    // complete only at countDenominatorChanged.
    if (m_countNumerator.at(axisNum) != n) {
        m_countNumerator[axisNum] = n;
        emit countNumeratorChanged();
    }
    if (m_countDenominator.at(axisNum) != d) {
        m_countDenominator[axisNum] = d;
        emit countDenominatorChanged();
    }
}

// ---- JSON -------------------------------------------------------------------

QJsonObject KDeviceConfig::toJson() const
{
    // The key strings must match those in fromJson exactly, since a key it does not look for is
    // silently ignored on loading.
    QJsonObject o;
    o.insert(QStringLiteral("countNumerator"), toArray(m_countNumerator));
    o.insert(QStringLiteral("countDenominator"), toArray(m_countDenominator));
    o.insert(QStringLiteral("jogReverse"), toArray(m_jogReverse));
    o.insert(QStringLiteral("moterEncoderReverse"), toArray(m_moterEncoderReverse));
    o.insert(QStringLiteral("moterVirtualEncoderReverse"), toArray(m_moterVirtualEncoderReverse));
    o.insert(QStringLiteral("wAxisCircleCount"), m_wAxisCircleCount);
    o.insert(QStringLiteral("wPlatformAxisCircleCount"), m_wPlatformAxisCircleCount);
    o.insert(QStringLiteral("cutRangeLeft"), m_cutRangeLeft);
    o.insert(QStringLiteral("cutRangeTop"), m_cutRangeTop);
    o.insert(QStringLiteral("cutRangeRight"), m_cutRangeRight);
    o.insert(QStringLiteral("cutRangeBottom"), m_cutRangeBottom);
    o.insert(QStringLiteral("secureHeight"), m_secureHeight);
    o.insert(QStringLiteral("zNegSoftwareLimit"), m_zNegSoftwareLimit);
    o.insert(QStringLiteral("zPosSoftwareLimit"), m_zPosSoftwareLimit);
    o.insert(QStringLiteral("enableHeightController"), m_enableHeightController);
    o.insert(QStringLiteral("enableVision"), m_enableVision);
    o.insert(QStringLiteral("enableDoublePlatform"), m_enableDoublePlatform);
    o.insert(QStringLiteral("cutRangeLeft2"), m_cutRangeLeft2);
    o.insert(QStringLiteral("cutRangeTop2"), m_cutRangeTop2);
    o.insert(QStringLiteral("cutRangeRight2"), m_cutRangeRight2);
    o.insert(QStringLiteral("cutRangeBottom2"), m_cutRangeBottom2);
    o.insert(QStringLiteral("maxPower"), m_maxPower);
    // Saving the kept ratio lets it survive a restart in tube mode; the lists above then hold the
    // replacement ratio, not this one. With nothing kept the key is left out.
    if (m_flatMotor >= 0) {
        o.insert(QStringLiteral("flatXAxisCount"),
                 QJsonObject{{QStringLiteral("motor"), m_flatMotor},
                             {QStringLiteral("countNumerator"), m_flatNumerator},
                             {QStringLiteral("countDenominator"), m_flatDenominator}});
    }
    return o;
}

// Call this before the motor's ratio is replaced. It copies whatever the lists hold now and
// overwrites a ratio kept earlier, so a second call after the replacement would lose the flat one.
// No signal is emitted.
bool KDeviceConfig::storeFlatXCount(int motor)
{
    if (motor < 0 || motor >= m_countNumerator.size() || motor >= m_countDenominator.size())
        return false;
    m_flatMotor = motor;
    m_flatNumerator = m_countNumerator.at(motor);
    m_flatDenominator = m_countDenominator.at(motor);
    return true;
}

// With 1000/1 kept and 2000/3 in the lists, this writes 1000/1 back through setCountPerUnit, which
// signals just the halves that differ. The result is true even when the lists already held that
// ratio.
bool KDeviceConfig::restoreFlatXCount()
{
    if (m_flatMotor < 0)
        return false;
    const int motor = m_flatMotor;
    // Cleared before the ratio is written, so slots run by its signals already see hasFlatXCount()
    // as false, and a ratio such a slot stores is not wiped afterwards.
    m_flatMotor = -1;
    setCountPerUnit(motor, m_flatNumerator, m_flatDenominator);
    return true;
}

void KDeviceConfig::fromJson(const QJsonObject &json)
{
    // Lists: element i of the array goes into entry i while i is an entry of
    // the list; one change signal per element written, changed or not.
    const auto loadCounts = [&json](const char *key, QList<int> &list, void (KDeviceConfig::*signal)(),
                                    KDeviceConfig *self, bool refuseZero) {
        const QString k = QLatin1String(key);
        if (!json.contains(k))
            return;
        // A value that is not an array turns into an empty one, so the loop does not run and the
        // old entries stay.
        const QJsonArray a = json.value(k).toArray();
        // Both bounds are needed: an array of 3 changes entries 0 to 2 and leaves the others,
        // while elements beyond the list's end are ignored.
        for (int i = 0; i < a.size() && i < list.size(); ++i) {
            const int v = jsonCount(a.at(i));
            // Only this entry is skipped: [5, 0, 4] writes entries 0 and 2 and keeps the old entry
            // 1. Numerators are loaded with refuseZero off, so an unreadable one is stored as 0.
            if (refuseZero && v == 0) {
                qWarning() << "deviceConfig: entry" << i << "of" << k << "is not a usable count denominator,"
                           << "the old value" << list.at(i) << "is kept";
                continue;
            }
            // The signal follows each write, so a directly connected slot can see a list whose
            // later entries are still the old ones.
            list[i] = v;
            emit(self->*signal)();
        }
    };
    const auto loadFlags = [&json](const char *key, QList<bool> &list, void (KDeviceConfig::*signal)(),
                                   KDeviceConfig *self) {
        const QString k = QLatin1String(key);
        if (!json.contains(k))
            return;
        const QJsonArray a = json.value(k).toArray();
        for (int i = 0; i < a.size() && i < list.size(); ++i) {
            // Only a JSON true sets the flag; a number such as 1 or the string "true" counts as
            // false.
            list[i] = a.at(i).toBool(false);
            emit(self->*signal)();
        }
    };
    // The contains test keeps an absent key from being read as 0.0 and overwriting the value. A
    // key that is present but not a number does give 0.0, which the plain setters store and the
    // circle count setters refuse.
    const auto number = [&json](const char *key, void (KDeviceConfig::*setter)(double), KDeviceConfig *self) {
        const QString k = QLatin1String(key);
        if (json.contains(k))
            (self->*setter)(json.value(k).toDouble(0.0));
    };
    const auto flag = [&json](const char *key, void (KDeviceConfig::*setter)(bool), KDeviceConfig *self) {
        const QString k = QLatin1String(key);
        if (json.contains(k))
            (self->*setter)(json.value(k).toBool(false));
    };

    // Numerators load before denominators, so while this call runs a motor can pair a new
    // numerator with its old denominator. The lambdas capture only json, hence this is passed in.
    loadCounts("countNumerator", m_countNumerator, &KDeviceConfig::countNumeratorChanged, this, false);
    loadCounts("countDenominator", m_countDenominator, &KDeviceConfig::countDenominatorChanged, this, true);
    loadFlags("jogReverse", m_jogReverse, &KDeviceConfig::jogReverseChanged, this);
    loadFlags("moterEncoderReverse", m_moterEncoderReverse, &KDeviceConfig::moterEncoderReverseChanged, this);
    loadFlags("moterVirtualEncoderReverse", m_moterVirtualEncoderReverse,
              &KDeviceConfig::moterVirtualEncoderReverseChanged, this);
    number("wAxisCircleCount", &KDeviceConfig::setWAxisCircleCount, this);
    number("wPlatformAxisCircleCount", &KDeviceConfig::setWPlatformAxisCircleCount, this);
    number("cutRangeLeft", &KDeviceConfig::setCutRangeLeft, this);
    number("cutRangeTop", &KDeviceConfig::setCutRangeTop, this);
    number("cutRangeRight", &KDeviceConfig::setCutRangeRight, this);
    number("cutRangeBottom", &KDeviceConfig::setCutRangeBottom, this);
    number("secureHeight", &KDeviceConfig::setSecureHeight, this);
    number("zNegSoftwareLimit", &KDeviceConfig::setZNegSoftwareLimit, this);
    number("zPosSoftwareLimit", &KDeviceConfig::setZPosSoftwareLimit, this);
    flag("enableHeightController", &KDeviceConfig::setEnableHeightController, this);
    flag("enableVision", &KDeviceConfig::setEnableVision, this);
    flag("enableDoublePlatform", &KDeviceConfig::setEnableDoublePlatform, this);
    number("cutRangeLeft2", &KDeviceConfig::setCutRangeLeft2, this);
    number("cutRangeTop2", &KDeviceConfig::setCutRangeTop2, this);
    number("cutRangeRight2", &KDeviceConfig::setCutRangeRight2, this);
    number("cutRangeBottom2", &KDeviceConfig::setCutRangeBottom2, this);
    number("maxPower", &KDeviceConfig::setMaxPower, this);

    const auto flat = json.constFind(QStringLiteral("flatXAxisCount"));
    if (flat != json.constEnd()) {
        const QJsonObject f = flat.value().toObject();
        // The default is -1 and not 0 because 0 is a valid motor number; a missing motor, or a
        // flatXAxisCount that is no object, is then refused below.
        const int motor = f.value(QStringLiteral("motor")).toInt(-1);
        const int num = jsonCount(f.value(QStringLiteral("countNumerator")));
        const int den = jsonCount(f.value(QStringLiteral("countDenominator")));
        // The three fields are taken together or not at all, and a refused set leaves an already
        // kept ratio in place. The checks guarantee that restoreFlatXCount later gets a motor
        // inside the lists and a non-zero denominator.
        if (motor >= 0 && motor < MotorCount && den != 0) {
            m_flatMotor = motor;
            m_flatNumerator = num;
            m_flatDenominator = den;
        } else {
            qWarning() << "deviceConfig: the kept flat X ratio is not usable and is not taken";
        }
    }
}

/*
 * Carries a chosen set of user settings into and out of the "extends" record of a job. One table
 * of names and kinds drives both directions: writing reads each setting through Qt's property
 * system and converts it to its JSON type, while reading checks that type first and then writes
 * the property. Reading compares the machine kind before it touches a setting, so a record for the
 * other kind changes nothing. Platform positions must also lie within the travel given by the
 * device configuration.
 */
#include "kjobextends.h"

#include "settings/kdeviceconfig.h"
#include "settings/kjobcraftkeys.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QJsonValue>
#include <QMetaProperty>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

using Kind = KJobExtendsKey::Kind;

// These two names are constants because jobExtendsFromJson treats them apart from the table: the
// first decides whether the record is taken, the second may be skipped.
const QString keyIsCutCube = QStringLiteral("isCutCube");
const QString keyCsType = QStringLiteral("csType");

// A name here must match a property of KUserSetting, since settingProperty looks it up by this
// text; the list order is also the order in which settings are applied.
QVector<KJobExtendsKey> buildKeys()
{
    QVector<KJobExtendsKey> keys = {
        {keyIsCutCube, Kind::Bool},
        {QStringLiteral("cubeHalfType"), Kind::Bool},
        {QStringLiteral("cubeRadius"), Kind::Double},
        {QStringLiteral("platformALoadPoint"), Kind::Double},
        {QStringLiteral("platformAWorkPoint"), Kind::Double},
        {QStringLiteral("platformAUnLoadPoint"), Kind::Double},
        {QStringLiteral("platformBLoadPoint"), Kind::Double},
        {QStringLiteral("platformBWorkPoint"), Kind::Double},
        {QStringLiteral("platformBUnLoadPoint"), Kind::Double},
    };
    // The craft dialog settings, in the settings object's own order.
    for (const KJobCraftKeys::Key &k : KJobCraftKeys::keys()) {
        // The two enums are separate types, so the kind is mapped by name; anything that is
        // neither Bool nor Int becomes Double.
        const Kind kind = k.kind == KJobCraftKeys::Kind::Bool  ? Kind::Bool
                          : k.kind == KJobCraftKeys::Kind::Int ? Kind::Int
                                                               : Kind::Double;
        keys.append({QString::fromLatin1(k.name), kind});
    }
    keys += {
        {QStringLiteral("mutiCircle"), Kind::Int},
        {QStringLiteral("isCoolLeadin"), Kind::Bool},
        {QStringLiteral("isCoolAngle"), Kind::Bool},
        {QStringLiteral("coolAngle"), Kind::Double},
        {QStringLiteral("overCutValue"), Kind::Double},
        {keyCsType, Kind::Int},
    };
    return keys;
}

// An unknown name is logged and gives an invalid QMetaProperty, so callers must test isValid() and
// pass over that key.
QMetaProperty settingProperty(const QString &name)
{
    const QMetaObject *mo = KUserSetting::instance()->metaObject();
    const int index = mo->indexOfProperty(name.toLatin1().constData());
    if (index < 0) {
        qCritical().noquote() << QStringLiteral("job settings record: no setting %1").arg(name);
        return QMetaProperty();
    }
    return mo->property(index);
}

QJsonValue writeValue(const QVariant &v, Kind kind)
{
    switch (kind) {
    case Kind::Bool: return QJsonValue(v.toBool());
    case Kind::Int: return QJsonValue(v.toInt());
    case Kind::Double: return QJsonValue(v.toDouble());
    }
    return QJsonValue();
}

// The value of a present key when it has the key's type; an invalid QVariant otherwise.
QVariant readValue(const QJsonValue &v, Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return v.isBool() ? QVariant(v.toBool()) : QVariant();
    case Kind::Int: {
        if (!v.isDouble())
            return QVariant();
        const double d = v.toDouble();
        // JSON has one number type, so a whole number is told by its value: 3.0 is taken as 3,
        // while 3.5 and 2147483648 are refused. The range test must come before the int cast,
        // which is undefined for a double that does not fit.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0)
            return QVariant();
        return QVariant(int(d));
    }
    case Kind::Double: {
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return QVariant();
        return QVariant(v.toDouble());
    }
    }
    return QVariant();
}

// The travel of the feeding axis of a platform position, or false for keys
// that are not platform positions: platform A moves along the y range of the
// first cutting range, platform B along that of the second.
bool platformTravel(const QString &name, double *low, double *high)
{
    if (!name.startsWith(QLatin1String("platform")))
        return false;
    const KDeviceConfig *config = KDeviceConfig::instance();
    const bool second = name.startsWith(QLatin1String("platformB"));
    // The bottom of a range may be the larger number, so the ends are sorted: bottom 0 and top
    // -1500 give low -1500 and high 0.
    const double a = second ? config->cutRangeBottom2() : config->cutRangeBottom();
    const double b = second ? config->cutRangeTop2() : config->cutRangeTop();
    *low = std::min(a, b);
    *high = std::max(a, b);
    return true;
}

} // namespace

const QVector<KJobExtendsKey> &jobExtendsKeys()
{
    static const QVector<KJobExtendsKey> keys = buildKeys();
    return keys;
}

QString jobExtendsTubeMachineText()
{
    return QStringLiteral("打开文件是平板配置无法导入切管机");
}

QString jobExtendsFlatMachineText()
{
    return QStringLiteral("打开文件是切管配置无法导入平板机");
}

QJsonObject jobExtendsToJson()
{
    QJsonObject record;
    const KUserSetting *settings = KUserSetting::instance();
    for (const KJobExtendsKey &key : jobExtendsKeys()) {
        const QMetaProperty p = settingProperty(key.name);
        // A key skipped here is absent from the record, and on reading an absent key leaves its
        // setting alone.
        if (p.isValid())
            record.insert(key.name, writeValue(p.read(settings), key.kind));
    }
    return record;
}

void jobExtendsFromJson(bool silent, const QJsonObject &record)
{
    if (silent || record.isEmpty())
        return;
    KUserSetting *settings = KUserSetting::instance();
    const QJsonValue kindValue = record.value(keyIsCutCube);
    // A record without a boolean "isCutCube" counts as a flat-sheet job, so a tube machine refuses
    // it and a flat-sheet machine goes on.
    const bool jobIsTube = kindValue.isBool() && kindValue.toBool();
    if (jobIsTube != settings->isCutCube()) {
        KMessageService::warning(QStringLiteral("Varnex"),
                                 settings->isCutCube() ? jobExtendsTubeMachineText() : jobExtendsFlatMachineText(),
                                 KMessageService::Ok);
        return;
    }

    const bool takeCoordinateSystem = settings->openFileAutoFitChangeZeroPosition();
    for (const KJobExtendsKey &key : jobExtendsKeys()) {
        // The machine kind was compared above and is never written from a job.
        if (key.name == keyIsCutCube || (key.name == keyCsType && !takeCoordinateSystem))
            continue;
        const auto it = record.constFind(key.name);
        if (it == record.constEnd())
            continue;
        const QVariant value = readValue(it.value(), key.kind);
        if (!value.isValid()) {
            qWarning().noquote() << QStringLiteral("作业文件设置 %1 的值无效，未采用").arg(key.name);
            continue;
        }
        const QMetaProperty p = settingProperty(key.name);
        if (!p.isValid())
            continue;
        double low = 0.0;
        double high = 0.0;
        if (platformTravel(key.name, &low, &high)) {
            const double position = value.toDouble();
            // Taken before the write below, so the log line can show the old position beside the
            // new one.
            const double current = p.read(settings).toDouble();
            // Both ends are allowed: with travel 0 to 1500, a position of 1500 passes and 1500.5
            // is refused. A refusal skips this key alone and the loop goes on.
            if (position < low || position > high) {
                qWarning().noquote() << QStringLiteral("作业文件中的平台位置 %1 = %2 超出行程 [%3, %4]，未采用")
                                            .arg(key.name)
                                            .arg(position)
                                            .arg(low)
                                            .arg(high);
                continue;
            }
            if (position != current)
                qInfo().noquote() << QStringLiteral("作业文件修改平台位置 %1：%2 → %3")
                                         .arg(key.name)
                                         .arg(current)
                                         .arg(position);
        }
        // The setter stores and signals only when the value differs.
        p.write(settings, value);
    }
}

/*
 * Carries the cutter's persistent values between a JSON file, this struct and the cut-time record.
 * At start the path is read, then applyTo; when saving it is takeFrom, then write. Only five of
 * the eight values travel to and from the record: cutType, laserDelayType and isDoPunch are left
 * to the caller. A damaged file is caught before the first value is taken, so a failed read never
 * leaves a half-filled struct.
 */
#include "kcutterstore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include "kcuttime.h"
#include "settings/ksavefile.h"

namespace {
void takeInt(const QJsonObject &o, const char *key, int &value)
{
    const auto it = o.constFind(QLatin1String(key));
    if (it == o.constEnd())
        return;
    // Only whole numbers are taken; anything else keeps the value.
    const QJsonValue v = *it;
    if (!v.isDouble())
        return;
    const double d = v.toDouble();
    // The range test comes first because casting a double outside the integer's range is
    // undefined. 3.0 is taken; 2.5 is refused since the cast gives 2, and 3e9 is refused as too
    // large for an int.
    if (!(d >= double(INT_MIN) && d <= double(INT_MAX)) || d != double(qint64(d)))
        return;
    value = int(d);
}

// Unlike takeInt, a key of the wrong type does not keep the old value: the text "true" also turns
// the flag off.
void takeBool(const QJsonObject &o, const char *key, bool &value)
{
    const auto it = o.constFind(QLatin1String(key));
    if (it != o.constEnd())
        value = it->toBool(); // a number is not a flag: it reads as false
}
} // namespace

KCutterStore::ReadResult KCutterStore::read(const QString &path, QString *warning)
{
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    QString problem;
    QJsonObject o;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be read: %1").arg(file.errorString());
    } else {
        // A cutter file is a few hundred bytes; a huge one is not ours.
        const QByteArray data = file.read(1 << 20);
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
        // The size is tested before the parse error, since a file cut off at 1 MiB would normally
        // fail to parse too and the message would name the wrong cause.
        if (!file.atEnd())
            problem = QStringLiteral("is too large");
        else if (err.error != QJsonParseError::NoError)
            problem = QStringLiteral("is not JSON (%1 at %2)").arg(err.errorString()).arg(err.offset);
        else if (!doc.isObject())
            problem = QStringLiteral("does not hold a JSON object");
        else
            o = doc.object();
        file.close();
    }
    if (!problem.isEmpty()) {
        const QString kept = path + QStringLiteral(".damaged");
        // QFile::copy does not overwrite, so an earlier copy has to go first. Only the latest
        // damaged file is kept.
        QFile::remove(kept);
        const bool copied = QFile::copy(path, kept);
        const QString text = QStringLiteral("%1 %2; the defaults stay%3")
                                 .arg(path, problem,
                                      copied ? QStringLiteral(", the file is kept as %1").arg(kept)
                                             : QStringLiteral(", and it could not be kept aside"));
        qWarning().noquote() << text;
        if (warning)
            *warning = text;
        return ReadResult::Damaged;
    }
    // The order of the keys as the cutter takes them.
    takeInt(o, "cutType", cutType);
    takeInt(o, "laserDelayType", laserDelayType);
    takeInt(o, "planCutCount", planCutCount);
    takeInt(o, "currentCutCount", currentCutCount);
    takeBool(o, "isDoPunch", isDoPunch);
    takeInt(o, "cutFinashPlanType", cutFinashPlanType);
    takeBool(o, "isOutofCutTimeAutoPause", isOutofCutTimeAutoPause);
    takeInt(o, "outofCutTimeAutoPauseType", outofCutTimeAutoPauseType);
    return ReadResult::Read;
}

bool KCutterStore::write(const QString &path) const
{
    QJsonObject o;
    // The key names must match those in read: one renamed here alone would count as missing at the
    // next start, without any warning.
    o.insert(QStringLiteral("cutType"), cutType);
    o.insert(QStringLiteral("laserDelayType"), laserDelayType);
    o.insert(QStringLiteral("planCutCount"), planCutCount);
    o.insert(QStringLiteral("currentCutCount"), currentCutCount);
    o.insert(QStringLiteral("cutFinashPlanType"), cutFinashPlanType);
    o.insert(QStringLiteral("isOutofCutTimeAutoPause"), isOutofCutTimeAutoPause);
    o.insert(QStringLiteral("outofCutTimeAutoPauseType"), outofCutTimeAutoPauseType);
    o.insert(QStringLiteral("isDoPunch"), isDoPunch);
    QString error;
    if (!VxSaveFile::write(path, QJsonDocument(o).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << QStringLiteral("切割记录保存失败：") + path + QLatin1Char(' ') + error;
        return false;
    }
    return true;
}

// The results of the setters are ignored, so one refused value does not hold back the others.
void KCutterStore::applyTo(KCutTime &t) const
{
    // The setters refuse values outside their ranges; those keep the record's own.
    t.setPlanCutCount(planCutCount);
    t.setCurrentCutCount(currentCutCount);
    t.setCutFinashPlanType(cutFinashPlanType);
    t.setIsOutofCutTimeAutoPause(isOutofCutTimeAutoPause);
    t.setOutofCutTimeAutoPauseType(outofCutTimeAutoPauseType);
}

// The three values not taken here keep what the struct already holds, so set them before calling
// write or stale ones are saved.
void KCutterStore::takeFrom(const KCutTime &t)
{
    planCutCount = t.planCutCount();
    currentCutCount = t.currentCutCount();
    cutFinashPlanType = t.cutFinashPlanType();
    isOutofCutTimeAutoPause = t.isOutofCutTimeAutoPause();
    outofCutTimeAutoPauseType = t.outofCutTimeAutoPauseType();
}

/*
 * Reads and writes a job file: one CBOR map holding the entity records, process parameters, curves
 * and settings. Reading decodes the file and builds the entities before it clears the document, so
 * a refused file or a cancelled read leaves the drawing as it was; parameters, curves and settings
 * follow once the entities are in. Writing collects the same four parts and hands the bytes to
 * VxSaveFile. Settings pass through replaceable hooks, which a KJobExtendsScope connects to the
 * user settings for as long as it lives.
 */
#include "kjobfile.h"
#include "kimportcancel.h"

#include "kdocument.h"
#include "kjobentityrecord.h"
#include "kjobextends.h"

#include "process/kcursemanager.h"
#include "process/kprocessparameter.h"
#include "settings/ksavefile.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QCborStreamReader>
#include <QCborValue>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QtDebug>

#include <algorithm>
#include <vector>

namespace {

const QString keyEnts = QStringLiteral("ents");
const QString keyProcessParameter = QStringLiteral("processParameter");
const QString keyCursePoints = QStringLiteral("cursePoints");
const QString keyExtends = QStringLiteral("extends");

// This is 1073741824 bytes; a file of exactly this size still passes the check.
constexpr qint64 kMaxJobFileBytes = qint64(1) << 30;

void openFailed(const QString &path, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("打开文件失败");
    qWarning().noquote() << QStringLiteral("%1: %2").arg(path, reason);
}

// The job object of a file's bytes: exactly one complete CBOR map and
// nothing after it. False (with the reason) for anything else.
bool decodeJob(const QByteArray &bytes, QJsonObject *job, QString *reason)
{
    QCborStreamReader reader(bytes);
    // fromCbor reads one item and leaves the reader just behind it, which is what lets the offset
    // check below find trailing bytes.
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        *reason = reader.lastError().toString();
        return false;
    }
    if (!value.isMap()) {
        *reason = QStringLiteral("not a job file (no CBOR map)");
        return false;
    }
    if (reader.currentOffset() != bytes.size()) {
        *reason = QStringLiteral("data after the job at byte %1").arg(reader.currentOffset());
        return false;
    }
    *job = value.toMap().toJsonObject();
    return true;
}

} // namespace

void reportProgressStart(double total)
{
    // Each callback is tested on its own, so a reporter may set some of the three and leave the
    // others empty.
    if (jobProgressReporter().start)
        jobProgressReporter().start(total);
}

void reportProgressUpdate(double value)
{
    if (jobProgressReporter().update)
        jobProgressReporter().update(value);
}

void reportProgressEnd()
{
    if (jobProgressReporter().end)
        jobProgressReporter().end();
}

// ---- hooks -----------------------------------------------------------------------------

KJobExtendsReadHook &jobExtendsReadHook()
{
    static KJobExtendsReadHook hook = [](const QJsonObject &) {};
    return hook;
}

KJobExtendsWriteHook &jobExtendsWriteHook()
{
    static KJobExtendsWriteHook hook = [] { return QJsonObject(); };
    return hook;
}

KJobOpenedHook &jobOpenedHook()
{
    static KJobOpenedHook hook;
    return hook;
}

// The hook keeps its own copy of silent, independent of readJobFile's argument; a preview that
// makes a scope must pass true to both, or the job's settings are applied.
KJobExtendsScope::KJobExtendsScope(bool silent)
{
    jobExtendsReadHook() = [silent](const QJsonObject &record) { jobExtendsFromJson(silent, record); };
    jobExtendsWriteHook() = [] { return jobExtendsToJson(); };
}

// Puts back the do-nothing hooks, not the ones in place before, so two scopes must not overlap:
// the first to end stops settings for both.
KJobExtendsScope::~KJobExtendsScope()
{
    jobExtendsReadHook() = [](const QJsonObject &) {};
    jobExtendsWriteHook() = [] { return QJsonObject(); };
}

KJobProgressReporter &jobProgressReporter()
{
    static KJobProgressReporter reporter;
    return reporter;
}

// ---- reading ----------------------------------------------------------------------------

bool KDocument::readJobFile(const QString &path, bool silent, bool importParameters)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        openFailed(path, file.errorString());
        return false;
    }
    // A job of a million entities takes some 50 MB; a file many times that
    // size is no job this program wrote, and reading it whole would exhaust memory.
    if (file.size() > kMaxJobFileBytes) {
        openFailed(path, QStringLiteral("file of %1 bytes is larger than a job file can be").arg(file.size()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll cannot report an error itself and may return a shortened array, so the file's state
    // is asked before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        openFailed(path, file.errorString());
        return false;
    }
    file.close();

    QJsonObject job;
    QString reason;
    if (!decodeJob(bytes, &job, &reason)) {
        openFailed(path, reason);
        return false;
    }

    // The entities are built first and replace the drawing in one step.
    KEntityList loaded;
    if (job.contains(keyEnts)) {
        const QJsonArray records = job.value(keyEnts).toArray();
        if (!silent)
            reportProgressStart(records.size());
        loaded.reserve(records.size());
        // Called for its side effect: the count goes back to 0, so refusals left from an earlier
        // read are not reported for this job.
        takeInvalidEntityRecords();
        int index = 0;
        for (const QJsonValue &record : records) {
            // The document has not been touched yet, so leaving here keeps the old drawing.
            if (KImportCancel::requested())
                return false; // a preview that is no longer wanted
            KEntityHandle entity = entityFromJson(record.toObject(), QFileInfo(path).absolutePath());
            if (entity && !entity->hasRefusedGeometry() && isFiniteBox(entityExtentsBox(*entity))) {
                loaded.append(entity);
            } else if (entity) {
                qWarning("job file %s: entity %d of kind %d with non-finite geometry skipped",
                         qUtf8Printable(path), index, int(entity->type()));
            }
            if (!silent)
                reportProgressUpdate(index);
            // Refused records are counted too, so the warning above gives the position in the
            // file, starting at 0.
            ++index;
        }
        if (!silent)
            reportProgressEnd();
        if (const int invalid = takeInvalidEntityRecords())
            qWarning().noquote() << QCoreApplication::translate("KDocument", "%1 个图元的数值无效，未导入").arg(invalid);
    }

    // The checks that can refuse the file are behind this point. A job without "ents" also gets
    // here, with loaded empty.
    clear(false);
    qint32 number = 0;
    for (const KEntityHandle &entity : loaded) {
        // Orders follow the file without gaps: if the second of three records is refused, the
        // others get 1 and 2.
        entity->order = ++number;
        // An entity whose record brought "co" keeps its value; otherwise a copy of the map is
        // changed and put back through setCraftMap.
        if (!entity->craft.contains(QStringLiteral("co"))) {
            KCraftMap map = entity->craft;
            setCraftCoolPoint(map, false);
            entity->setCraftMap(map);
        }
        entity->setState(KEntity::CutPathDirtyState, true);
    }
    // A preview or scratch read never marks the drawing changed.
    addEntities(loaded, !silent);

    // Parameters and curves check their own values and report what they refuse.
    if (importParameters && job.contains(keyProcessParameter))
        KProcessParameter::instance()->fromJson(job.value(keyProcessParameter).toObject());
    // Records past the last layer are ignored by the curve manager.
    if (importParameters && !silent && job.contains(keyCursePoints))
        KCurseManager::instance()->decode(job.value(keyCursePoints).toArray());

    // Called whatever silent and importParameters say; the installed hook decides what to do with
    // the record.
    const KJobExtendsReadHook &extendsHook = jobExtendsReadHook();
    if (job.contains(keyExtends) && extendsHook)
        extendsHook(job.value(keyExtends).toObject());
    // Runs last, so the hook finds the entities, parameters and settings already handled.
    if (const KJobOpenedHook &opened = jobOpenedHook())
        opened(this);
    return true;
}

// ---- writing -----------------------------------------------------------------------------

bool KDocument::writeJobFile(const QString &path)
{
    KEntityList list = entities();
    reportProgressStart(list.size());
    reportProgressUpdate(0);
    std::sort(list.begin(), list.end(),
              [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
    QJsonArray records;
    qint32 number = 0;
    for (const KEntityHandle &entity : list) {
        // This renumbers the document's own entities, not copies: orders 2, 5 and 9 become 1, 2
        // and 3, and stay so even if the write below fails.
        entity->order = ++number;
        records.append(entityToJson(entity));
        reportProgressUpdate(number - 1);
    }
    reportProgressEnd();

    QJsonObject job;
    job.insert(keyEnts, records);
    job.insert(keyProcessParameter, KProcessParameter::instance()->toJson());
    QJsonArray curves;
    KCurseManager::instance()->encode(curves);
    job.insert(keyCursePoints, curves);
    const KJobExtendsWriteHook &extendsHook = jobExtendsWriteHook();
    // Without a hook the record is an empty object, which jobExtendsFromJson ignores when the job
    // is read.
    job.insert(keyExtends, extendsHook ? extendsHook() : QJsonObject());

    const QByteArray bytes = QCborValue::fromJsonValue(job).toCbor();
    QString error;
    if (!VxSaveFile::write(path, bytes, &error)) {
        qWarning().noquote() << QStringLiteral("保存文件失败");
        qWarning().noquote() << QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    return true;
}

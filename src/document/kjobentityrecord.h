#pragma once

// The job-file record of one entity: {"t": kind code, "d": the kind's data,
// plus the base keys of KEntity::toJson}. Groups and hatches carry the
// records of their parts inside their own "d".

#include "entity/kentity.h"

#include <QJsonObject>

// The record of one entity (a null handle gives an empty object).
QJsonObject entityToJson(const KEntityHandle &entity);
// A new entity from a record, not added to any document; a null handle when
// the record yields none (an unknown or unbuilt kind, no spline element, or
// geometry that is not finite). An image's picture path is resolved with
// jobImagePath from jobFolder.
// A geometric record (point, line, polyline, spline, arc, circle, ellipse)
// whose numbers are missing, cut short, not numbers or not finite yields
// none, and is counted.
KEntityHandle entityFromJson(const QJsonObject &record, const QString &jobFolder = QString());
// The number of geometric records refused for their numbers since the last
// call (group and hatch parts included); the count starts again at 0.
int takeInvalidEntityRecords();

// The picture file an image record names, for a job read from jobFolder: a
// relative path is taken from the job's folder; the result must be an
// existing local file that reads as an image. Anything else (a URL, a network
// or device path, a missing file, a file of another kind) gives an empty
// string, and the image entity is then kept without its picture.
QString jobImagePath(const QString &stored, const QString &jobFolder);

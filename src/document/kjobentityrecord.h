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
// geometry that is not finite).
KEntityHandle entityFromJson(const QJsonObject &record);

/*
 * Converts a template between JSON and a QVariant, registering its type first in both directions.
 */
#include "kvisionrecordbridge.h"

#include "entity/kvisionmodelinfo.h"

QVariant visionRecordFromJson(const QJsonObject &json)
{
    registerVisionModelInfoType();
    return QVariant::fromValue(VisionModelInfo::fromJson(json));
}

bool visionRecordToJson(const QVariant &entry, QJsonObject *json)
{
    registerVisionModelInfoType();
    // The exact type is required because canConvert alone also accepts convertible types; json
    // stays untouched on failure.
    if (!json || !entry.canConvert<VisionModelInfo>() || entry.userType() != qMetaTypeId<VisionModelInfo>())
        return false;
    *json = entry.value<VisionModelInfo>().toJson();
    return true;
}

#pragma once
// The template an entity carries under "vision" in its user extension, moved
// to and from its JSON form, so that the commands which hand it to the camera
// view need not see the entity side's record type.

#include <QJsonObject>
#include <QVariant>

// The extension entry for a template given in JSON form.
QVariant visionRecordFromJson(const QJsonObject &json);
// The JSON form of an extension entry; false when it holds no template.
bool visionRecordToJson(const QVariant &entry, QJsonObject *json);

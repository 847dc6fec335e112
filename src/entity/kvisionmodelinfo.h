#ifndef KVISIONMODELINFO_H
#define KVISIONMODELINFO_H

// The vision record an entity carries in its user extension under "vision":
// which model the camera looks for at this entity and how. Registered as a
// meta-type under its own name so that the extension map can hold it.

#include <QJsonObject>
#include <QMetaType>
#include <QPointF>
#include <QString>

struct VisionModelInfo
{
    int typeIndex = 0;
    QString currentName;
    double diameter = 0.0;
    double crossSize = 0.0;
    double lineWidth = 0.0;
    double tolerance = 0.0;
    double exposure = 0.0;
    double gamma = 0.0;
    double rangeW = 0.0;
    double rangeH = 0.0;
    bool isTreePointLocate = false; // three-point locating
    QPointF pt1;
    QPointF pt2;
    QPointF pt3;

    // One key per field, the points as "pt1_x", "pt1_y", ... "pt3_y".
    QJsonObject toJson() const;
    // A missing or mistyped key reads as 0, an empty name or false.
    static VisionModelInfo fromJson(const QJsonObject &obj);

    bool operator==(const VisionModelInfo &o) const;
    bool operator!=(const VisionModelInfo &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(VisionModelInfo)

// Registers VisionModelInfo (with equality) once; later calls do nothing.
void registerVisionModelInfoType();

#endif // KVISIONMODELINFO_H

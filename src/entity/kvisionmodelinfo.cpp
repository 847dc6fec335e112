/*
 * Converts a vision record to and from a flat JSON object, compares two records and makes the type
 * known to Qt's meta-type system. Writer and reader share nothing but the key strings, so a key
 * changed on one side alone silently reads back as its default. A new field has to be added to
 * toJson, fromJson and operator== together.
 */
#include "kvisionmodelinfo.h"

#include <QJsonValue>

#include <mutex>

namespace {
double number(const QJsonObject &obj, const char *key)
{
    // A missing key gives an undefined value, which is not a double and so ends as 0.0 like text
    // or a boolean does.
    const QJsonValue v = obj.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}
} // namespace

QJsonObject VisionModelInfo::toJson() const
{
    QJsonObject obj;
    obj.insert(QStringLiteral("typeIndex"), typeIndex);
    obj.insert(QStringLiteral("currentName"), currentName);
    obj.insert(QStringLiteral("diameter"), diameter);
    obj.insert(QStringLiteral("crossSize"), crossSize);
    obj.insert(QStringLiteral("lineWidth"), lineWidth);
    obj.insert(QStringLiteral("tolerance"), tolerance);
    obj.insert(QStringLiteral("exposure"), exposure);
    obj.insert(QStringLiteral("gamma"), gamma);
    obj.insert(QStringLiteral("rangeW"), rangeW);
    obj.insert(QStringLiteral("rangeH"), rangeH);
    obj.insert(QStringLiteral("isTreePointLocate"), isTreePointLocate);
    obj.insert(QStringLiteral("pt1_x"), pt1.x());
    obj.insert(QStringLiteral("pt1_y"), pt1.y());
    obj.insert(QStringLiteral("pt2_x"), pt2.x());
    obj.insert(QStringLiteral("pt2_y"), pt2.y());
    obj.insert(QStringLiteral("pt3_x"), pt3.x());
    obj.insert(QStringLiteral("pt3_y"), pt3.y());
    return obj;
}

VisionModelInfo VisionModelInfo::fromJson(const QJsonObject &obj)
{
    VisionModelInfo v;
    // Qt's toInt also falls back to the default for a number with a fraction, so 1.5 reads as 0.
    v.typeIndex = obj.value(QLatin1String("typeIndex")).toInt(0);
    v.currentName = obj.value(QLatin1String("currentName")).toString();
    v.diameter = number(obj, "diameter");
    v.crossSize = number(obj, "crossSize");
    v.lineWidth = number(obj, "lineWidth");
    v.tolerance = number(obj, "tolerance");
    v.exposure = number(obj, "exposure");
    v.gamma = number(obj, "gamma");
    v.rangeW = number(obj, "rangeW");
    v.rangeH = number(obj, "rangeH");
    v.isTreePointLocate = obj.value(QLatin1String("isTreePointLocate")).toBool(false);
    v.pt1 = QPointF(number(obj, "pt1_x"), number(obj, "pt1_y"));
    v.pt2 = QPointF(number(obj, "pt2_x"), number(obj, "pt2_y"));
    v.pt3 = QPointF(number(obj, "pt3_x"), number(obj, "pt3_y"));
    return v;
}

bool VisionModelInfo::operator==(const VisionModelInfo &o) const
{
    // The plain doubles must match exactly, so a record holding a NaN differs even from itself.
    // The points use QPointF's own comparison, which tolerates tiny differences.
    return typeIndex == o.typeIndex && currentName == o.currentName && diameter == o.diameter
           && crossSize == o.crossSize && lineWidth == o.lineWidth && tolerance == o.tolerance
           && exposure == o.exposure && gamma == o.gamma && rangeW == o.rangeW && rangeH == o.rangeH
           && isTreePointLocate == o.isTreePointLocate && pt1 == o.pt1 && pt2 == o.pt2 && pt3 == o.pt3;
}

void registerVisionModelInfoType()
{
    static std::once_flag once;
    // Qt takes an equality comparator only once per type, and the flag keeps a second call, also
    // from another thread, from registering it again.
    std::call_once(once, [] {
        qRegisterMetaType<VisionModelInfo>("VisionModelInfo");
        QMetaType::registerEqualsComparator<VisionModelInfo>();
    });
}

/*
 * Turns the unit code of a DXF file into a millimetre factor, a display name and a log note, and
 * scales entities by such a factor. The lookups go through one range check, so a code outside the
 * table gives factor 1 and an empty name. Scaling first predicts the resulting box and refuses
 * what would leave the range, then applies the factor in bounded steps and checks the real box
 * again.
 */
#include "kdrawingunits.h"

#include <QCoreApplication>

#include <cmath>

namespace {

struct Unit
{
    double millimetres;
    const char *name;
};

// Indexed by the unit code of the DXF header.
const Unit kUnits[] = {
    {1.0, ""},                          // 0 unitless
    {25.4, "英寸"},                     // 1
    {304.8, "英尺"},                    // 2
    {1609344.0, "英里"},                // 3
    {1.0, "毫米"},                      // 4
    {10.0, "厘米"},                     // 5
    {1000.0, "米"},                     // 6
    {1e6, "千米"},                      // 7
    {25.4e-6, "微英寸"},                // 8
    {0.0254, "密耳"},                   // 9
    {914.4, "码"},                      // 10
    {1e-7, "埃"},                       // 11
    {1e-6, "纳米"},                     // 12
    {1e-3, "微米"},                     // 13
    {100.0, "分米"},                    // 14
    {1e4, "十米"},                      // 15
    {1e5, "百米"},                      // 16
    {1e12, "吉米"},                     // 17
    {1.495978707e14, "天文单位"},       // 18
    {9.4607304725808e18, "光年"},       // 19
    {3.0856775814913673e19, "秒差距"},  // 20
    {1200.0 / 3937.0 * 1000.0, "美制测量英尺"},    // 21
    {100.0 / 3937.0 * 1000.0, "美制测量英寸"},     // 22
    {3600.0 / 3937.0 * 1000.0, "美制测量码"},      // 23
    {6336000.0 / 3937.0 * 1000.0, "美制测量英里"}, // 24
};
constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));

bool known(int code)
{
    return code >= 0 && code < kUnitCount;
}

// The largest factor one scaling step of an entity takes.
constexpr double kStepFactor = 1e6;

// The box must be finite and within limit on each side; exactly at the limit is still accepted.
bool holds(const KEntityHandle &e, double limit)
{
    const double values[] = {e->minX, e->minY, e->maxX, e->maxY};
    for (double v : values)
        if (!std::isfinite(v) || std::abs(v) > limit)
            return false;
    return true;
}

} // namespace

namespace KDrawingUnits {

double millimetresPerUnit(int code)
{
    return known(code) ? kUnits[code].millimetres : 1.0;
}

QString unitName(int code)
{
    return known(code) ? QCoreApplication::translate("KDrawingUnits", kUnits[code].name) : QString();
}

bool scales(int code)
{
    // An exact comparison is enough, since the factors are table constants: codes 0 and 4 hold the
    // literal 1.0.
    return millimetresPerUnit(code) != 1.0;
}

QString scaleNote(int code)
{
    if (!scales(code))
        return QString();
    return QCoreApplication::translate("KDrawingUnits", "图纸单位为%1，已按 %2 倍换算为毫米")
        .arg(unitName(code))
        .arg(millimetresPerUnit(code), 0, 'g', 12);
}

KEntityHandle scaledToMillimetres(const KEntityHandle &entity, const QPointF &centre, double factor, double limit)
{
    if (entity.isNull() || !std::isfinite(factor) || factor <= 0.0)
        return KEntityHandle();
    // The box the result will have: an entity that would leave the range is
    // refused before it is built (the kinds would give an empty one).
    const double corners[] = {(entity->minX - centre.x()) * factor + centre.x(),
                              (entity->maxX - centre.x()) * factor + centre.x(),
                              (entity->minY - centre.y()) * factor + centre.y(),
                              (entity->maxY - centre.y()) * factor + centre.y()};
    for (double v : corners)
        if (!std::isfinite(v) || std::abs(v) > limit)
            return KEntityHandle();
    KEntityHandle e = entity;
    // What remains of the factor. For light years, 9.46e18 takes three steps of 1e6 and leaves
    // about 9.46 for the last scaling; a kilometre factor of exactly 1e6 needs no step and is
    // applied at once.
    double left = factor;
    // Large factors go in steps; every step keeps the centre where it is.
    while (left > kStepFactor) {
        e = e->scaled(centre, kStepFactor, kStepFactor);
        left /= kStepFactor;
        if (!holds(e, limit))
            return KEntityHandle();
    }
    if (left != 1.0)
        e = e->scaled(centre, left, left);
    // The check is repeated on the built entity, because its real box may differ from the
    // predicted one, by rounding for example.
    return holds(e, limit) ? e : KEntityHandle();
}

} // namespace KDrawingUnits

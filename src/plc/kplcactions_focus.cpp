// Spot and focus actions: the spot ones only log (not supported on this
// machine); the focus ones move the Z axis of the cutting head to a position,
// by a distance, or to the current layer's focus of a stage, waiting for the
// move or ("（并行）") not, and the wait that completes the parallel ones.

#include "kplcactions_p.h"

#include "motion/kmotionmanager.h"
#include "process/kprocessparameter.h"

#include <cmath>

namespace KPlcActions {
namespace detail {

namespace {

// A position that is no number moves nothing; the line says so.
bool finiteTarget(const QString &name, double target)
{
    if (std::isfinite(target))
        return true;
    logPlcAction(QStringLiteral("%1：焦点位置无效，未移动").arg(name));
    return false;
}

void absoluteMove(const QString &name, double v, bool wait)
{
    if (!finiteTarget(name, v))
        return;
    moveFocus(v, wait);
    logValue(name, v);
}

// The distance is added to the position the axis has once the moves sent
// before have ended, not to a position polled while it still travelled.
void relativeMove(const QString &name, double v, bool wait)
{
    if (!finiteTarget(name, v))
        return;
    const double target = focusPositionNow() + v;
    if (!finiteTarget(name, target))
        return;
    moveFocus(target, wait);
    logValue(name, v);
}

struct Stage
{
    const char *name;
    QList<double> KProcessParameterData::*focus;
};

} // namespace

void registerFocus(const Register &reg)
{
    addPlaceholder(reg, QStringLiteral("设置切割光斑直径"), QStringLiteral("设置切割光斑直径（暂不支持）"));
    addPlaceholder(reg, QStringLiteral("设置一级光斑直径"), QStringLiteral("设置一级光斑直径（暂不支持）"));
    addPlaceholder(reg, QStringLiteral("设置二级光斑直径"), QStringLiteral("设置二级光斑直径（暂不支持）"));
    addPlaceholder(reg, QStringLiteral("设置三级光斑直径"), QStringLiteral("设置三级光斑直径（暂不支持）"));
    addPlaceholder(reg, QStringLiteral("改变光斑到"), QStringLiteral("改变光斑到（暂不支持）"), 1.5, true);
    addPlaceholder(reg, QStringLiteral("调整光斑（相对）"), QStringLiteral("调整光斑（暂不支持）"), 1.5, true);
    addPlaceholder(reg, QStringLiteral("等待光斑动作完成"), QStringLiteral("等待光斑动作完成（暂不支持）"));

    using P = KProcessParameterData;
    const Stage stages[] = {
        {"切割", &P::focusHeight},
        {"一级", &P::focusHeight1},
        {"二级", &P::focusHeight2},
        {"三级", &P::focusHeight3},
    };
    auto stageActions = [&](bool wait) {
        for (const Stage &s : stages) {
            const QString name = QStringLiteral("设置%1焦点位置%2")
                                     .arg(QString::fromUtf8(s.name), wait ? QString() : QStringLiteral("（并行）"));
            const LayerRead read = listRead(s.focus);
            add(reg, name, false, 0.0, [name, read, wait](double) {
                runLayerParamAction(name, read, [name, wait](double v) {
                    if (finiteTarget(name, v))
                        moveFocus(v, wait);
                });
            });
        }
    };

    const QString to = QStringLiteral("改变焦点到");
    const QString by = QStringLiteral("调整焦点（相对）");
    add(reg, to, true, 0.0, [to](double v) { absoluteMove(to, v, true); });
    add(reg, by, true, 0.0, [by](double v) { relativeMove(by, v, true); });
    stageActions(true);

    const QString toParallel = QStringLiteral("改变焦点到（并行）");
    const QString byParallel = QStringLiteral("调整焦点（相对）（并行）");
    add(reg, toParallel, true, 0.0, [toParallel](double v) { absoluteMove(toParallel, v, false); });
    add(reg, byParallel, true, 0.0, [byParallel](double v) { relativeMove(byParallel, v, false); });
    stageActions(false);

    const QString wait = QStringLiteral("等待焦点动作完成（并行）");
    add(reg, wait, false, 0.0, [wait](double) {
        waitFocusAxis(KMotionManager::instance()->getZAxisNum());
        logPlcAction(wait);
    });
}

} // namespace detail
} // namespace KPlcActions

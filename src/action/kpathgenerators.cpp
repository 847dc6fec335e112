/*
 * Builds geometry from numbers: two unrolled tube curves as point lists, a focus test pattern as
 * entities, and the interpolated path of an existing entity. The first three refuse unusable input
 * by returning an empty list and, if the caller passed a pointer, a reason text.
 * interpolationCurves instead reads speed, acceleration and frequency from the shared settings, so
 * its result changes with them, and it gives no reason when empty.
 */
#include "kpathgenerators.h"

#include "entity/kentities.h"
#include "entity/kentitycomposite.h"
#include "entity/kentityconvert.h"
#include "entity/kcutpathinterpolation.h"
#include "kflycutcircles.h"
#include "process/kprocessparameter.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Beyond this the entities refuse their defining values.
constexpr double kRange = 1e12;

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The comparisons are negated so that NaN, which fails every comparison, is refused too.
bool usablePoints(const QVector<QPointF> &points)
{
    for (const QPointF &p : points)
        if (!(std::fabs(p.x()) <= kRange) || !(std::fabs(p.y()) <= kRange))
            return false;
    return true;
}

QVector<QPointF> refused(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return QVector<QPointF>();
}

// Messages are looked up in the KActionDispatch context, so their translations belong there.
QString tr(const char *text) { return QCoreApplication::translate("KActionDispatch", text); }

} // namespace

QVector<QPointF> sectionPathPoints(double radius, double angleDegrees, QString *reason)
{
    if (!finite({radius, angleDegrees}) || !(radius > 0))
        return refused(reason, tr("管径或角度不是有效的数值"));
    const double t = std::tan(angleDegrees * M_PI / 180.0);
    // At 180 degrees the computed tangent is a tiny rounding remainder rather than 0, hence the
    // threshold. At 90 degrees it is huge but finite, which passes and gives x close to 0.
    if (!std::isfinite(t) || std::fabs(t) < 1e-9)
        return refused(reason, tr("相贯角度的正切为0, 无法生成"));
    QVector<QPointF> points;
    points.reserve(3601);
    for (int i = 0; i <= 3600; ++i) {
        const double phi = i / 10.0 * M_PI / 180.0;
        points.append(QPointF(std::cos(phi) * radius / t, phi * radius));
    }
    if (!usablePoints(points))
        return refused(reason, tr("生成的路径超出范围"));
    return points;
}

QVector<QPointF> crossTubePathPoints(double r1, double r2, double angleDegrees, double offset, QString *reason)
{
    if (!finite({r1, r2, angleDegrees, offset}) || !(r1 > 0) || !(r2 > 0))
        return refused(reason, tr("管径、角度或偏移不是有效的数值"));
    // This bound keeps |e| within r1 below. With r1 50, r2 30 and offset 20, e runs from -10 to
    // 50.
    if (std::fabs(r2) + std::fabs(offset) > r1)
        return refused(reason, tr("待切管半径2与偏移之和大于待切管半径1, 无法生成"));
    const double theta = angleDegrees * M_PI / 180.0;
    const double t = std::tan(theta);
    if (!std::isfinite(t) || std::fabs(t) < 1e-9)
        return refused(reason, tr("相贯角度的正切为0, 无法生成"));
    QVector<QPointF> points;
    points.reserve(3601);
    for (int i = 0; i <= 3600; ++i) {
        const double phi = i / 10.0 * M_PI / 180.0;
        const double e = r2 * std::cos(phi) + offset;
        // |e| <= r1 holds; rounding must not push the root below 0
        const double root = std::sqrt(std::max(0.0, r1 * r1 - e * e));
        const double x = (r1 - root + std::cos(theta) * r2 * std::sin(phi)) / t + std::sin(theta) * r2 * std::sin(phi);
        // Arc length along the tube of radius r1: e 25 on r1 50 gives 50 * asin(0.5), about 26.18.
        // The clamp keeps rounding from pushing the argument outside the domain of asin.
        const double y = r1 * std::asin(std::max(-1.0, std::min(1.0, e / r1)));
        points.append(QPointF(x, y));
    }
    if (!usablePoints(points))
        return refused(reason, tr("生成的路径超出范围"));
    return points;
}

KEntityList focusTestPattern(const KFocusTestParams &p, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return KEntityList();
    };
    if (!finite({p.origin.x(), p.origin.y(), p.start, p.end, p.spacing, p.lineLength, p.lineSpacing, p.borderWidth}))
        return refuse(tr("焦点测试参数不是有效的数值"));
    if (!(p.spacing > 0))
        return refuse(tr("焦点间距必须大于0"));
    // The count stays a double until it has passed the limit, because converting an oversized
    // value to int is undefined.
    const double steps = std::ceil(std::fabs(p.end - p.start) / p.spacing);
    if (!(steps + 2 <= focusTestMaxLines))
        return refuse(tr("焦点测试的线段过多"));
    // The loop below draws n - 1 lines. From -2 to 2 by 0.5, steps is 8, n is 10 and 9 lines carry
    // -2 to 2. By 0.3, steps rounds up to 14 and the last label is 2.20, past the end.
    const int n = int(steps) + 2;
    const double x0 = p.origin.x(), y0 = p.origin.y();
    const double top = y0 + n * p.lineSpacing;
    if (!finite({top, x0 + 1.5 * p.lineLength, x0 + 0.5 * p.lineLength + p.borderWidth})
        || std::fabs(top) > kRange || std::fabs(x0) + std::fabs(1.5 * p.lineLength) + std::fabs(p.borderWidth) > kRange)
        return refuse(tr("生成的图形超出范围"));
    const double height = p.lineSpacing < 4.5 ? p.lineSpacing * 0.5 : 4.5;
    KEntityList out;
    int h = 0;
    for (int k = n - 1; k >= 1; --k, ++h) {
        const double y = y0 + k * p.lineSpacing;
        out.append(makeEntity<KEntityLine>(x0, y, x0 + p.lineLength, y));
        // h counts down the page from 0, so the top line has the start focus. Equal start and end
        // give a single line, where the sign of the step does not matter.
        const double focus = p.end - p.start > 0 ? p.start + h * p.spacing : p.start - h * p.spacing;
        const KEntityHandle label = makeEntity<KEntityText>(QString::asprintf("%.2lf", focus),
                                                            QStringLiteral("微软雅黑"), 3, x0 + 1.5 * p.lineLength, y,
                                                            height, 1.0, height * 0.1);
        label->setLayer(2, true);
        out.append(label);
    }
    const double xb = x0 + 0.5 * p.lineLength;
    // The strip begins at half the line length and reaches one line spacing beyond the lowest and
    // highest lines. Its four edges run end to end and close at the starting corner.
    KCutPath border;
    border.append(KEdge::makeLine(QPointF(xb, y0), QPointF(xb, top)));
    border.append(KEdge::makeLine(QPointF(xb, top), QPointF(xb + p.borderWidth, top)));
    border.append(KEdge::makeLine(QPointF(xb + p.borderWidth, top), QPointF(xb + p.borderWidth, y0)));
    border.append(KEdge::makeLine(QPointF(xb + p.borderWidth, y0), QPointF(xb, y0)));
    const KEntityHandle frame = cutPathToFlatEntity(border);
    frame->setLayer(3, true);
    out.append(frame);
    return out;
}

KEntityList interpolationCurves(const KEntityHandle &entity)
{
    KEntityList out;
    if (!entity)
        return out;
    KUserSetting *s = KUserSetting::instance();
    // The speed is entry 1 of the list, or 0 when the list has fewer than two entries.
    const KInterpCurse curse = interpolateCutPath(true, entity->cutPath(), nullptr, (KProcessParameter::instance()->lineSpeed().size() > 1 ? KProcessParameter::instance()->lineSpeed().at(1) : 0.0), s->cutAcc(),
                                                  false, s->cutLowFreq());
    if (curse.curves.isEmpty())
        return out;
    // Joining the runs links the end of one to the start of the next by a straight segment. The
    // speed curves below get the runs separately, so no step is measured across such a link.
    QVector<QPointF> all;
    for (const QVector<QPointF> &run : curse.curves)
        all += run;
    QList<KBulgeVertex> vertices;
    for (const QPointF &q : all)
        vertices.append(KBulgeVertex(q.x(), q.y(), 0.0));
    const KEntityHandle path = makeEntity<KEntityPolyline>(vertices);
    path->setLayer(2, true);
    out.append(path);
    out.append(speedCurvePolylines(QList<QVector<QPointF>>(curse.curves.begin(), curse.curves.end())));
    return out;
}


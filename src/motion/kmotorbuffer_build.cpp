// How a cut unit's path becomes card program lines: native moves for fly-cut
// groups and whole circles, polylines of G01 lines when the card
// interpolates, micro-steps G30 when the PC interpolates.

#include "kmotorbuffer.h"

#include "entity/kcutpathinterpolation.h"
#include "entity/kentity.h"
#include "geometry/kcurvehelpers.h"
#include "geometry/kgeometrytypes.h"
#include "kusersetting.h"

#include <boost/geometry.hpp>

#include <QDebug>

#include <cfloat>
#include <cmath>

namespace {

constexpr double kChordTolerance = 0.001;
constexpr double kThinTolerance = 0.001;

bool hasState(const KEntityHandle &e, quint32 bit)
{
    return e && e->testState(bit);
}

bool nearlySame(const QPointF &a, const QPointF &b)
{
    auto same = [](double u, double v) {
        return u == v || std::fabs(u - v) <= DBL_EPSILON * std::max({1.0, std::fabs(u), std::fabs(v)});
    };
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

// Douglas-Peucker thinning of one point group; a group of fewer than three
// points stays, two coinciding points become one.
QVector<QPointF> thinned(const QVector<QPointF> &pts)
{
    QVector<QPointF> out;
    if (pts.size() < 3) {
        out = pts;
    } else {
        KGeoLinestring line, simple;
        line.reserve(size_t(pts.size()));
        for (const QPointF &p : pts)
            line.emplace_back(p.x(), p.y());
        boost::geometry::simplify(line, simple, kThinTolerance);
        out.reserve(int(simple.size()));
        for (const KGeoPoint &p : simple)
            out.append(QPointF(p.get<0>(), p.get<1>()));
        if (out.isEmpty())
            out = {pts.first(), pts.last()};
    }
    if (out.size() == 2 && nearlySame(out[0], out[1]))
        out.removeLast();
    return out;
}

void appendEdgePoints(QVector<QPointF> &group, const KEdge &e)
{
    if (e.isArc()) {
        const QPolygonF arc = arcToPolygon(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(),
                                           e.startAngle() + e.sweep(), kChordTolerance);
        for (const QPointF &p : arc)
            group.append(p);
    } else {
        group.append(e.startPoint());
        group.append(e.endPoint());
    }
}

// Every number of every edge is finite (else the path is refused before
// anything is sampled or written).
void requireFinitePath(const KCutPath &path)
{
    for (const KEdge &e : path) {
        const QPointF a = e.startPoint(), b = e.endPoint();
        bool ok = std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y())
                  && std::isfinite(e.length());
        if (e.isArc())
            ok = ok && std::isfinite(e.radius()) && std::isfinite(e.startAngle()) && std::isfinite(e.sweep());
        if (!ok)
            throw QStringLiteral("电机缓冲区：无效数值");
    }
}

} // namespace

void KMotorBuffer::appendEdge(const KEdge &e, bool nextNoLaser)
{
    if (e.isArc()) {
        const QPointF s = e.startPoint();
        const QPointF end = e.endPoint();
        appendArcTo(e.sweep() < 0, e.centre().x() - s.x(), e.centre().y() - s.y(), end.x(), end.y(), nextNoLaser, 0);
    } else {
        appendLineTo(e.x2(), e.y2(), nextNoLaser, 0);
    }
}

// ---------------------------------------------------------------- choosers

void KMotorBuffer::buildCutPathProgram(const KCutPath &path, bool isCut, const CutUnit &unit)
{
    requireFinitePath(path);
    if (hasState(unit.sourceEntity, KEntity::FlyCutGroupState)) {
        buildFlyCutGroupProgram(path, isCut, unit);
        return;
    }
    if (!KUserSetting::instance()->upperInterpolartion()) {
        buildCutPathProgram_downner(path, isCut, unit);
        return;
    }
    checkUpperInterpolation();
    buildCutPathProgram_upper(path, isCut, unit);
}

void KMotorBuffer::buildCutPathProgramParall(const KCutPath &path, bool isCut,
                                             const KCutPathComputerHandle &cutComputor, const CutUnit &unit)
{
    requireFinitePath(path);
    if (!m_circleUseUpperInterp && unit.isWholeCircle && !hasState(unit.sourceEntity, KEntity::CubeThroughState)) {
        buildWholeCircleProgram(path, isCut, unit);
        return;
    }
    if (KUserSetting::instance()->upperInterpolartion()) {
        checkUpperInterpolation();
        if (cutComputor)
            buildCutPathProgram_upperAndParall(cutComputor, isCut, unit);
        else
            buildCutPathProgram_upper(path, isCut, unit); // no computer: interpolate here
        return;
    }
    buildCutPathProgram_downner(path, isCut, unit);
}

// ---------------------------------------------------------------- native moves

void KMotorBuffer::buildFlyCutGroupProgram(const KCutPath &path, bool isCut, const CutUnit &unit)
{
    requireFinitePath(path);
    if (isCut) {
        appendLaserOn();
        appendSetDelayTime(unit.stopTime);
    }
    const double coolDelay = KUserSetting::instance()->coolPointDelayTime();
    for (auto it = path.begin(); it != path.end(); ++it) {
        const auto next = std::next(it);
        const bool gapNext = next != path.end() && next->hasFlag(KEdge::Link);
        if (it->length() != 0.0) {
            appendEdge(*it, isCut ? gapNext : true);
        } else if (it->hasFlag(KEdge::CoolPoint)) {
            appendM2();
            appendSetDelayTime(m_useDelay ? coolDelay : 0);
            if (isCut)
                appendLaserOn();
        }
    }
    appendM2();
    appendDisableForwardLook();
}

void KMotorBuffer::buildWholeCircleProgram(const KCutPath &path, bool isCut, const CutUnit &unit)
{
    requireFinitePath(path);
    if (isCut) {
        appendLaserOn();
        appendSetDelayTime(unit.stopTime);
    }
    for (const KEdge &e : path)
        appendEdge(e, !isCut);
    appendM2(unit.laserOffDelay);
    appendDisableForwardLook();
}

// ---------------------------------------------------------------- card interpolation

void KMotorBuffer::buildCutPathProgram_downner(const KCutPath &path, bool isCut, const CutUnit &unit)
{
    requireFinitePath(path);
    // Runs of edges with the same gap flag.
    QVector<QVector<KEdge>> runs;
    QList<bool> flags;
    bool previousGap = false;
    for (const KEdge &e : path) {
        const bool gap = e.hasFlag(KEdge::Link);
        if (runs.isEmpty() || gap != previousGap) {
            runs.append(QVector<KEdge>());
            flags.append(isCut ? gap : true);
        }
        runs.last().append(e);
        previousGap = gap;
    }
    flags.append(flags.isEmpty() ? true : flags.last());

    // Run 0: the laser state of the first run.
    if (flags.first()) {
        appendLaserOff();
    } else {
        appendLaserOn();
        appendSetDelayTime(unit.stopTime);
    }

    const KUserSetting *s = KUserSetting::instance();
    const double coolDelay = s->coolPointDelayTime();
    for (int k = 0; k < runs.size(); ++k) {
        const bool nextNoLaser = flags.at(k + 1);
        // Point groups; an empty group marks a cooling pause.
        QVector<QVector<QPointF>> groups;
        QVector<QPointF> current;
        for (const KEdge &e : runs.at(k)) {
            const bool cool = e.hasFlag(KEdge::CoolPoint);
            if (e.length() == 0.0 && !cool)
                continue;
            if (cool) {
                if (!current.isEmpty())
                    groups.append(current);
                groups.append(QVector<QPointF>());
                current.clear();
            }
            appendEdgePoints(current, e);
        }
        if (!current.isEmpty())
            groups.append(current);

        for (const QVector<QPointF> &g : groups) {
            if (g.isEmpty()) {
                appendM2();
                if (m_useDelay && coolDelay >= 0.01)
                    appendSetDelayTime(coolDelay);
                if (isCut)
                    appendLaserOn();
                continue;
            }
            const QVector<QPointF> pts = thinned(g);
            for (int i = 0; i + 1 < pts.size(); ++i)
                appendLineTo(pts[i].x(), pts[i].y());
            appendLineTo(pts.last().x(), pts.last().y(), nextNoLaser, 0);
        }
    }
    appendM2(unit.laserOffDelay);
    appendDisableForwardLook();
}

// ---------------------------------------------------------------- PC interpolation

namespace {

// The framing of an interpolation result: an empty segment in front and one
// at the end (no segment at all: one point P twice), and a laser-off flag
// after the last one. Missing flags count as laser off.
void frame(QVector<QVector<QPointF>> &segments, QList<bool> &flags, const QPointF &p)
{
    if (segments.isEmpty()) {
        segments = {QVector<QPointF>(), QVector<QPointF>{p}, QVector<QPointF>{p}};
    } else {
        segments.prepend(QVector<QPointF>());
        segments.append(QVector<QPointF>());
    }
    while (flags.size() < segments.size() - 2)
        flags.append(true);
    flags.append(true);
}

QPointF unitStartPoint(const KCutPath &path, const CutUnit &unit)
{
    if (unit.sourceEntity)
        return unit.sourceEntity->startPoint();
    return path.isEmpty() ? QPointF() : path.startPoint();
}

} // namespace

void KMotorBuffer::writeInterpolatedSegments(const QVector<QVector<QPointF>> &framed, const QList<bool> &flags,
                                             bool isCut, const CutUnit &unit, bool lookAhead)
{
    const double coolDelay = KUserSetting::instance()->coolPointDelayTime();
    const int last = framed.size() - 1;
    for (int i = 0; i <= last; ++i) {
        const QVector<QPointF> &seg = framed.at(i);
        const bool flag = flags.value(i, true);
        if (i == 0) {
            if (flag) {
                appendM2();
            } else {
                appendLaserOn();
                if (!lookAhead || (unit.stopTime != 0 && m_useDelay))
                    appendSetDelayTime(unit.stopTime);
            }
        } else if (i == last) {
            appendM2(unit.laserOffDelay);
            if (lookAhead) {
                appendSetDelayTime(unit.laserOffDelay);
            } else {
                appendSetDelayTime(0);
                appendDisableForwardLook();
            }
        } else if (seg.size() == 2 && seg[0].x() == seg[1].x() && seg[0].y() == seg[1].y()) {
            appendM2();
            appendSetDelayTime(m_useDelay ? coolDelay : 0);
            if (isCut)
                appendLaserOn();
        } else if (!seg.isEmpty()) {
            for (int k = 0; k + 1 < seg.size(); ++k)
                appendMicroStepTo(seg[k].x(), seg[k].y());
            appendMicroStepTo(seg.last().x(), seg.last().y(), flag, 0);
        }
    }
}

void KMotorBuffer::buildCutPathProgram_upper(const KCutPath &path, bool isCut, const CutUnit &unit)
{
    requireFinitePath(path);
    requireOpen();
    const bool quick = hasState(unit.sourceEntity, KEntity::FlyCutGroupState) && unit.sourceEntity->flyCutKind() == 4;
    KInterpCurse curse = interpolateCutPath(isCut, path, nullptr, m_lastSpeed, m_lastLineAcc, quick,
                                            KUserSetting::instance()->cutLowFreq());
    m_switchPoints = curse.laserSwitchPoints;
    QVector<QVector<QPointF>> framed = std::move(curse.curves);
    QList<bool> flags = std::move(curse.laserOff);
    frame(framed, flags, unitStartPoint(path, unit));

    const QVector<QPointF> &first = framed.at(1);
    if (!first.isEmpty())
        appendRaw(QString::asprintf("G00X%fY%f", first.first().x(), first.first().y()));
    writeInterpolatedSegments(framed, flags, isCut, unit, false);
    appendDisableForwardLook();
}

void KMotorBuffer::buildCutPathProgram_upperAndParall(const KCutPathComputerHandle &cutComputor, bool isCut,
                                                      const CutUnit &unit)
{
    requireOpen();
    if (!cutComputor)
        throw QStringLiteral("计算前瞻时线程停止");
    if (m_foucsDebug_cutModel == 16) {
        m_flyCutTagged = false;
        m_flyCutKind = 4;
    } else {
        m_flyCutTagged = hasState(unit.sourceEntity, KEntity::FlyCutGroupState);
        m_flyCutKind = unit.sourceEntity ? unit.sourceEntity->flyCutKind() : 0;
    }
    cutComputor->waitComputed();
    m_switchPoints = cutComputor->laserSwitchPoints();
    QVector<QVector<QPointF>> framed = cutComputor->pieces();
    QList<bool> flags = cutComputor->laserOffFlags();
    frame(framed, flags, unitStartPoint(unit.path, unit));

    if (m_isFirstForwardLookingSegment) {
        const KUserSetting *s = KUserSetting::instance();
        appendRaw(QString::asprintf("G15X%fY%f", s->jogLowFreqX(), s->jogLowFreqY()));
        appendRaw(QString::asprintf("G14X%fY%f", s->jogAccX(), s->jogAccY()));
        setIsFirstForwardLookingSegment(false);
    }
    writeInterpolatedSegments(framed, flags, isCut, unit, true);
}

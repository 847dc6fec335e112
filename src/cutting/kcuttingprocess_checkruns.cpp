// The runs that check a job before it is cut: the border run walks the job
// rectangle, the track run traces every unit with the laser off, and the
// simulation animates the job in the cutter view without touching the machine.
#include "kcuttingprocess.h"

#include "action/kactiondispatch.h"

#include "document/kdocument.h"
#include "geometry/kcurvehelpers.h"
#include "kcutter.h"
#include "kcutterview.h"
#include "kcuttingmanager.h"
#include "motion/kcutpathquene.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotorbuffer.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>
#include <QTransform>

#include <cmath>

namespace {

// Both texts are UTF-8 bytes that become a QString at the throw. The code here reports failure by
// throwing QString, so a text thrown as another type would slip past the handlers that catch const
// QString & and keep it as the message.
const char *const kBorderOutOfRange = "走边框超过切割范围";
const char *const kSimulationStopped = "模拟时停止";

// Corners of the job rectangle (machine coordinates, y up) in clockwise
// order from the bottom-left one.
QList<QPointF> clockwiseCorners(const QRectF &r)
{
    return {QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()),
            QPointF(r.right(), r.top())};
}

// Rejects NaN as well as infinity. Several callers rely on this, because a missing coordinate is
// passed around as NaN and would otherwise slip through ordinary comparisons.
bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Only runs the hook when one is set, so the check also works where no view has registered. The
// caller still has to throw: this call warns but stops nothing.
void warnSoftLimit()
{
    const auto &hook = KViewDispatch::instance()->hooks().warnSoftLimit;
    if (hook)
        hook();
}

} // namespace

// Projects p onto each of the four sides and keeps the closest result; p may lie inside or
// outside. Sides are numbered 0 bottom, 1 right, 2 top, 3 left with y up, since QRectF::top() is
// the smaller y. borderWalk indexes its corner table with this number, so the order of the sides
// must not change alone.
QPointF KCuttingProcess::nearestPointOnRectBorder(const QPointF &p, const QRectF &rect, int *side)
{
    const QPointF tl = rect.topLeft(), tr = rect.topRight(), bl = rect.bottomLeft(), br = rect.bottomRight();
    const QPointF ends[4][2] = {{tl, tr}, {tr, br}, {bl, br}, {tl, bl}};
    QPointF best;
    double bestDistance = 0.0;
    int bestSide = -1;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = ends[i][0], b = ends[i][1];
        const QPointF d = b - a;
        const double len2 = d.x() * d.x() + d.y() * d.y();
        QPointF q = a;
        // A side of no length, as in a rectangle around a straight line or a point, would divide
        // by zero; its start point is used instead.
        if (len2 >= 1e-12) {
            // Clamping t to 0..1 keeps the projection on the side. For the side (0,0)-(100,0) and
            // p = (120,20), t is 1.2 before the clamp and the result is the corner (100,0).
            const double t = std::max(0.0, std::min(1.0, QPointF::dotProduct(p - a, d) / len2));
            q = a + t * d;
        }
        const double dist = QLineF(p, q).length();
        // The first side is taken unconditionally, so the reported side is never -1. At equal
        // distance the lower number stays, which decides the side when the nearest point is a
        // corner.
        if (bestSide < 0 || dist < bestDistance) {
            best = q;
            bestDistance = dist;
            bestSide = i;
        }
    }
    if (side)
        *side = bestSide;
    return best;
}

// The types are laid out like a numeric keypad turned upside down: 1 to 3 along the top edge (y1,
// the larger y), 7 to 9 along the bottom. 5 and unknown values give the centre. Expects a
// normalized rectangle, otherwise top and bottom swap.
QPointF KCuttingProcess::borderDockingPoint(const QRectF &r, int dockedType)
{
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    switch (dockedType) {
    case 1: return QPointF(x0, y1);
    case 2: return QPointF(cx, y1);
    case 3: return QPointF(x1, y1);
    case 4: return QPointF(x0, cy);
    case 6: return QPointF(x1, cy);
    case 7: return QPointF(x0, y0);
    case 8: return QPointF(cx, y0);
    case 9: return QPointF(x1, y0);
    default: return QPointF(cx, cy);
    }
}

// Builds the list of points for the border run without moving anything, so the same list can be
// range-checked first. Closed walks start and end on the same point. Type 5 ignores reverse and
// placeAngle, edge middles ignore placeAngle, and a type outside 1..9 gives an empty list.
QList<QPointF> KCuttingProcess::borderWalk(const QRectF &rect, int dockedType, const QPointF &head, bool reverse,
                                           double placeAngle)
{
    const QRectF r = rect.normalized();
    const QList<QPointF> corners = clockwiseCorners(r);
    QList<QPointF> walk;
    if (dockedType == 5) {
        // From the border point nearest the head once around, clockwise.
        int side = 0;
        const QPointF c = nearestPointOnRectBorder(head, r, &side);
        // The corner that follows c clockwise: along the bottom side the walk
        // goes left, along the right side down, along the top right, along
        // the left up.
        static const int nextCorner[4] = {0, 3, 2, 1};
        // Six points in all. With the rectangle (0,0)-(100,50) and the head at (120,20), c is
        // (100,20) on side 1, so the walk is (100,20), (100,0), (0,0), (0,50), (100,50), (100,20).
        walk << c;
        for (int k = 0; k < 4; ++k)
            walk << corners[(nextCorner[side] + k) % 4];
        walk << c;
        return walk;
    }
    if (dockedType == 2 || dockedType == 4 || dockedType == 6 || dockedType == 8) {
        // Clockwise from the middle of an edge, back to it.
        const QPointF d = borderDockingPoint(r, dockedType);
        // Index in corners of the first corner clockwise from the docking point: from the top
        // middle (2) the top-right corner, from the left middle (4) the top-left, from the right
        // middle (6) the bottom-right, from the bottom middle (8) the bottom-left.
        const int first = dockedType == 2 ? 2 : dockedType == 4 ? 1 : dockedType == 6 ? 3 : 0;
        QList<QPointF> around;
        for (int k = 0; k < 4; ++k)
            around << corners[(first + k) % 4];
        // Only the corners are reversed; the docking point stays at both ends, so the walk remains
        // closed.
        if (reverse)
            std::reverse(around.begin(), around.end());
        walk << d << around << d;
        return walk;
    }
    if (dockedType < 1 || dockedType > 9)
        return walk;
    // Corner docking: the rectangle, turned with the sheet when the sheet's
    // angle was measured, from the corner nearest the head.
    QList<QPointF> path = corners;
    if (placeAngle != 0.0 && std::isfinite(placeAngle)) {
        // QTransform applies the last call first: the point is shifted so that the bottom-left
        // corner is the origin, turned, then shifted back. That corner therefore stays put. With a
        // quarter turn of the rectangle (0,0)-(100,50), the corner (100,0) goes to (0,100).
        QTransform t;
        t.translate(r.left(), r.top());
        t.rotateRadians(placeAngle);
        t.translate(-r.left(), -r.top());
        for (QPointF &p : path)
            p = t.map(p);
    }
    // Searched among the turned corners, not the original ones. On a tie the earlier corner wins.
    int start = 0;
    for (int i = 1; i < path.size(); ++i) {
        if (QLineF(head, path[i]).length() < QLineF(head, path[start]).length())
            start = i;
    }
    // Adding 4 - k instead of k steps backwards without a negative index. From start 1 the
    // reversed order is 1, 0, 3, 2; the line after the loop closes the walk at 1 again.
    for (int k = 0; k < 4; ++k)
        walk << path[(start + (reverse ? 4 - k : k)) % 4];
    walk << path[start];
    return walk;
}

// Throws on the first point outside the cutting range and returns silently otherwise. It must run
// before any motion is queued, because it is the throw that keeps the head from setting off. With
// the software limit switched off nothing is checked.
void KCuttingProcess::checkBorderInCutRange(const QRectF &rect, const QList<QPointF> &walk) const
{
    KUserSetting *s = KUserSetting::instance();
    if (!s->softwareLimitation())
        return;
    KCuttingManager *cm = KCuttingManager::instance();
    // The rectangle itself, and every point the head is sent to: the walked
    // corners may be those of the turned sheet, and the run ends at the
    // relative zero point.
    QList<QPointF> points{rect.topLeft(), rect.bottomRight(), s->currentRelativeZero()};
    points << walk;
    for (const QPointF &p : points) {
        if (!cm->isInCutRange(p)) {
            warnSoftLimit();
            throw QString::fromUtf8(kBorderOutOfRange);
        }
    }
}

// Gathers the extents of the entities, checks the whole route, then queues the moves and ends at
// the relative zero point. With no document, no entities or no usable extents it returns before
// any move, including the one back to zero.
void KCuttingProcess::runBorder()
{
    KUserSetting *s = KUserSetting::instance();
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return;
    const KEntityList entities = s->onlyCutSelected() ? doc->selectedEntities() : doc->entities();
    if (entities.isEmpty())
        return;
    QElapsedTimer clock;
    clock.start();
    // QRectF::united drops empty rectangles (a point, a straight line along
    // an axis), so the extents are gathered by hand.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const KEntityHandle &e : entities) {
        if (!e)
            continue;
        // Normalizing first matters because the extents below take left and top as the minimum,
        // which a rectangle of negative width or height would break.
        const QRectF r = (e->type() == GROUP ? e->extentsRect() : e->boundingRect()).normalized();
        if (!finitePoint(r.topLeft()) || !finitePoint(r.bottomRight()))
            continue;
        // The first usable entity sets the extents outright. Were the initial zeros compared too,
        // a single part at x 200..300 would give a border starting at x 0.
        x0 = any ? std::min(x0, r.left()) : r.left();
        y0 = any ? std::min(y0, r.top()) : r.top();
        x1 = any ? std::max(x1, r.right()) : r.right();
        y1 = any ? std::max(y1, r.bottom()) : r.bottom();
        any = true;
    }
    qWarning().noquote() << QStringLiteral("走边框计算时间：") << clock.elapsed() / 1000.0 << "s";
    if (!any)
        return;
    const QRectF rect(QPointF(x0, y0), QPointF(x1, y1));

    KMotorBuffer *b = KMotorBuffer::instance();
    KMotionManager *mm = KMotionManager::instance();
    const int type = s->dockedType();
    // Only corner docking follows the turned sheet; for edge middles and the free start the angle
    // is forced to 0.
    const bool turned = s->isPlaceInit() != 0.0 && (type == 1 || type == 3 || type == 7 || type == 9);
    const double angle = turned ? s->placeAngle() : 0.0;
    // Called after the range check in both branches, so a refused run leaves the speeds as they
    // were. X and Y share the border speed, cut to a whole number; Z and W keep their jog speeds.
    auto speeds = [&] {
        applyCutMotionPresets();
        const int v = int(s->runBorderSpeed());
        mm->setJogSpeed(v, v, int(s->jogSpeedZ()), int(s->jogSpeedW()));
    };

    QList<QPointF> walk;
    // The free start needs no docking move: the walk begins at the border point nearest the
    // current head position, so the list that is checked is also the list that is run.
    if (type == 5) {
        const QPointF head(mm->currentX(), mm->currentY());
        walk = borderWalk(rect, type, head, false, 0.0);
        checkBorderInCutRange(rect, walk);
        speeds();
    } else {
        const QPointF d = borderDockingPoint(rect, type);
        // The walk over the same corners whatever the head's position; the
        // check comes before the docking move.
        checkBorderInCutRange(rect, borderWalk(rect, type, d, s->runBorderIsReverse(), angle) << d);
        speeds();
        b->moveToXY(d.x(), d.y(), stopRequested);
        // The start corner is chosen anew from the position read after the docking move. It can
        // differ from the one in the checked list, but the set of corners is the same, so the
        // check still covers it.
        const QPointF head(mm->currentX(), mm->currentY());
        walk = borderWalk(rect, type, head, s->runBorderIsReverse(), angle);
    }
    for (const QPointF &p : walk)
        b->moveToXY(p.x(), p.y(), stopRequested);
    const QPointF zero = s->currentRelativeZero();
    b->moveToXY(zero.x(), zero.y(), stopRequested);
}

// Prepares the cut data, traces it and optionally returns. Preparation has to succeed first, since
// the pass walks the units it yields; failure is thrown to the caller before the buffer or the
// tips are touched.
void KCuttingProcess::runTrackJob()
{
    KUserSetting *s = KUserSetting::instance();
    KCutter *cutter = KCutter::instance();
    if (!KCuttingManager::instance()->prepareCutData())
        throw QStringLiteral("初始化切割数据失败");
    s->setVisibleJogTips(true);
    KMotorBuffer::instance()->setIsFirstForwardLookingSegment(true);
    cutter->computeCuttingProgress();
    runTrackPass();
    cutter->computeCuttingProgress();
    if (s->cutAfterAutoReturned())
        returnToPoint();
    s->setVisibleJogTips(false);
    s->setLockCraft(false);
}

void KCuttingProcess::runTrackPass()
{
    applyCutMotionPresets();
    KCutter *cutter = KCutter::instance();
    cutter->setIsRunTrack(true);
    // Read once and captured by value, so changing the setting during the run does not mix two
    // ways of moving between units.
    const bool follow = KUserSetting::instance()->isRunTrackFollowOn();
    try {
        forEachCutUnit(m_mode, [this, follow](CutUnit &u, const KCutPath &path, bool, bool leapfrog) {
            trackUnitStage(u, path, leapfrog, follow);
        });
        // Comes after the last unit and inside the try, so a failure here resets the track flag
        // too.
        endParameterStage();
    } catch (...) {
        cutter->setIsRunTrack(false);
        throw;
    }
    // The flag changes how later moves land and wait: it is the run's only.
    cutter->setIsRunTrack(false);
}

// Handles one unit: travel to its start, then follow its path. An empty path returns at once,
// which also guards the later path.first().
void KCuttingProcess::trackUnitStage(CutUnit &u, const KCutPath &path, bool leapfrog, bool follow)
{
    if (path.isEmpty())
        return;
    KUserSetting *s = KUserSetting::instance();
    const double speed = layerValue(m_params.lineSpeed, u.layer, 100.0);
    KCutPathComputerHandle computer;
    // Without this setting the computer handle stays null and is passed on as such.
    if (s->upperInterpolartion()) {
        bool flyQuick = false;
        if (u.sourceEntity) {
            const quint32 st = u.sourceEntity->state;
            // True only when bit 26 is set and the three bits 27 to 29 hold exactly 4. A state of
            // 0x24000000 qualifies; 0x20000000 lacks bit 26 and does not.
            flyQuick = (st & (1u << 26)) && ((st >> 27) & 7u) == 4u;
        }
        computer.reset(new KCutPathComputer(false, path, &stopRequested, speed, s->cutAcc(), flyQuick));
    }
    // The leapfrog flag is passed on only when following is on; otherwise the travel move is made
    // without it.
    emptyMoveTo(u.layer, path.first().startPoint(), follow ? leapfrog : false, follow);
    // Set after the travel move, so the layer's line speed is in force when the unit's own path
    // starts.
    KMotorBuffer::instance()->setSpeed(speed);
    KCuttingManager::instance()->runUnitMotion(u, path, &stopRequested, false, false, computer);
    // Counts the unit as fully done. It is reached only when the motion call returns, so a throw
    // leaves the length unchanged.
    u.cutLength = u.length;
}

// ---------------------------------------------------------------- simulation

double KCuttingProcess::simulationStep(int layer) const
{
    return layerValue(m_params.lineSpeed, layer, 100.0) * 20.0 * 0.001;
}

// Samples the polyline at equal distances along its length, carrying the remainder across corners.
// For (0,0), (3,0), (3,4) and step 2 it gives (2,0), (3,1), (3,3). The start is left out, and the
// end appears only if a step lands on it, so callers append it themselves.
QList<QPointF> KCuttingProcess::simulationPoints(const QPolygonF &polyline, double step)
{
    QList<QPointF> out;
    if (polyline.isEmpty())
        return out;
    double total = 0.0;
    for (int i = 1; i < polyline.size(); ++i)
        total += QLineF(polyline[i - 1], polyline[i]).length();
    // An infinite or NaN coordinate makes the length unusable, and the result is empty.
    if (!std::isfinite(total))
        return out;
    // A step that is no positive number, or one that would give an endless
    // animation, shows only the end.
    if (!(step > 0.0) || !std::isfinite(step) || total < step || total / step > 1e7) {
        out << polyline.last();
        return out;
    }
    double next = step;
    double done = 0.0;
    for (int i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1], b = polyline[i];
        const double len = QLineF(a, b).length();
        // Skips segments of no length, which arise where edges meet and would divide by zero. The
        // 1e-9 keeps a point that rounding pushes just past the end of a segment; the clamp on t
        // then holds it on the segment.
        while (len > 0.0 && next <= done + len + 1e-9 && next <= total + 1e-9) {
            const double t = std::min(1.0, (next - done) / len);
            out << a + t * (b - a);
            next += step;
        }
        done += len;
    }
    return out;
}

// Flattens the path into one polyline and feeds it to the cutter view point by point, sleeping
// between points. It blocks the calling thread for the length of the animation and leaves by a
// thrown text when a stop is requested.
void KCuttingProcess::simulateCutPath(const KCutPath &path, double step)
{
    KCutterView *view = KCutterView::instance();
    // The floor of 0.001 keeps a zero or tiny setting from splitting arcs into a huge number of
    // points.
    const double tolerance = std::max(KUserSetting::instance()->splineToPolylineTol(), 0.001);
    QPolygonF line;
    for (const KEdge &e : path) {
        if (e.isArc()) {
            line << arcToPolygon(e.centre().x(), e.centre().y(), e.radius(), e.startAngle(), e.endAngle(),
                                 tolerance);
        } else {
            // Both ends are added, so a joint between edges appears twice. simulationPoints skips
            // the resulting segment of no length.
            line << e.startPoint() << e.endPoint();
        }
    }
    if (line.isEmpty())
        return;
    for (const QPointF &p : simulationPoints(line, step)) {
        emit view->notifyAppendCuttedPath(p, true, true);
        // The trace is cleared before the throw because simulateJob only records the text and does
        // not clear the view on that path.
        if (stopRequested.load()) {
            emit view->notifyClearCuttedPath();
            emit view->notifyUpdate();
            throw QString::fromUtf8(kSimulationStopped);
        }
        QThread::msleep(20);
    }
    // The sampled points may stop up to one step short, so the true end is added.
    emit view->notifyAppendCuttedPath(line.last(), true, true);
}

// Animates the travel between units in the same way as a cut, but passes false as the last flag
// where simulateCutPath passes true.
void KCuttingProcess::simulateEmptyMove(const QPointF &from, const QPointF &to, double step)
{
    KCutterView *view = KCutterView::instance();
    emit view->notifyAppendCuttedPath(QPointF(from.x() + 1e-6, from.y()), true, false);
    for (const QPointF &p : simulationPoints(QPolygonF(QVector<QPointF>{from, to}), step)) {
        emit view->notifyAppendCuttedPath(p, true, false);
        QThread::msleep(20);
        if (stopRequested.load()) {
            emit view->notifyClearCuttedPath();
            emit view->notifyUpdate();
            throw QString::fromUtf8(kSimulationStopped);
        }
    }
    emit view->notifyAppendCuttedPath(to, true, false);
}

// Plays one unit: travel, clear, cut, clear. previous is shared by all units of the run and
// carries the end of the last path to the start of the next travel; a unit with an empty path
// leaves it alone, so the next travel starts from the last unit that was drawn.
void KCuttingProcess::simulateUnitStage(CutUnit &u, const KCutPath &path, QPointF &previous)
{
    if (path.isEmpty())
        return;
    KCutterView *view = KCutterView::instance();
    const double step = simulationStep(u.layer);
    // The travel uses the same step as the cut, so both are shown at the layer's line speed.
    simulateEmptyMove(previous, path.first().startPoint(), step);
    emit view->notifyClearCuttedPath();
    simulateCutPath(path, step);
    emit view->notifyClearCuttedPath();
    previous = path.last().endPoint();
    // An entity can consist of several units, so it is marked done only with its last one.
    if (u.isEntityEnd) {
        if (u.sourceEntity)
            u.sourceEntity->setState(KEntity::CutDoneState, true);
        if (u.entity)
            u.entity->setState(KEntity::CutDoneState, true);
        if (KDrawingView *v = KDrawingView::instance())
            emit v->notifyUpdate();
    }
}

// Runs the units through the same iteration as the track run, but hands them to the view instead
// of the motor buffer. A thrown text, including the one for a stop, ends here as the job's
// message; other exceptions pass through.
void KCuttingProcess::simulateJob()
{
    KUserSetting *s = KUserSetting::instance();
    KCuttingManager *cm = KCuttingManager::instance();
    if (!cm->hasCutEnabledEntities()) {
        qInfo().noquote() << tr("没有加工数据");
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = tr("没有加工数据");
        return;
    }
    try {
        if (!cm->prepareCutData())
            throw QStringLiteral("初始化切割数据失败");
        s->setVisibleJogTips(true);
        QThread::msleep(100);
        QPointF previous = KMotionManager::instance()->realCurrentXY();
        // A position that is not finite would make the first travel impossible to sample, so the
        // animation then starts at the origin.
        if (!finitePoint(previous))
            previous = QPointF(0, 0);
        forEachCutUnit(m_mode, [this, &previous](CutUnit &u, const KCutPath &path, bool, bool) {
            simulateUnitStage(u, path, previous);
        });
        emit KCutterView::instance()->notifyClearCuttedPath();
        emit KCutterView::instance()->notifyUpdate();
        s->setVisibleJogTips(false);
        s->setLockCraft(false);
    } catch (const QString &text) {
        qInfo().noquote() << text;
        // The message is guarded by the mutex wherever it is written here; a new writer has to
        // take the same lock.
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = text;
    }
    // Reached after success and after a caught text alike, so paths queued by an interrupted
    // simulation do not stay behind.
    KCutPathQuene::instance()->reset();
}

// ---------------------------------------------------------------- return moves

void KCuttingProcess::applyManualMovePresets()
{
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *mm = KMotionManager::instance();
    mm->getResponse(QString::asprintf("G15X%fY%f", s->jogLowFreqX(), s->jogLowFreqY()));
    mm->getResponse(QString::asprintf("G14X%fY%f", s->jogAccX(), s->jogAccY()));
    mm->setJogSpeed(int(s->jogSpeedX()), int(s->jogSpeedY()), int(s->jogSpeedZ()), int(s->jogSpeedW()));
    mm->setAxisJogAcc(mm->getXAxisNum() & 0xff, s->jogSpeedX(), s->jogAcc());
    mm->setAxisJogAcc(mm->getYAxisNum() & 0xff, s->jogSpeedY(), s->jogAcc());
    mm->setAxisJogAcc(mm->getZAxisNum() & 0xff, s->jogSpeedZ(), s->jogAcc());
    mm->setAxisJogAcc(mm->getWAxisNum() & 0xff, s->jogSpeedW(), s->jogAcc());
}

namespace {

// One buffered X/Y move of a return job; a thrown text is logged and kept as
// the job's message. The buffer is closed in every case.
template <typename Target>
QString returnMove(std::atomic<bool> &stop, const Target &target, const std::function<void()> &presets)
{
    KUserSetting *s = KUserSetting::instance();
    KMotorBuffer *b = KMotorBuffer::instance();
    QString message;
    try {
        b->setCoordinateSystem(false);
        // The buffer is opened and started before the presets and the target are evaluated, so a
        // target that refuses by throwing still goes through the close at the end.
        b->openBuffer();
        b->bufferRun();
        presets();
        const QPointF p = target();
        s->setVisibleJogTips(true);
        b->moveToXY(p.x(), p.y(), stop);
        // Waits for the queued move before the tips are hidden and the buffer is closed.
        b->waitExcute(stop);
        s->setVisibleJogTips(false);
        s->setLockCraft(false);
    } catch (const QString &text) {
        message = text;
    } catch (...) {
        message = QCoreApplication::translate("KCuttingProcess", "切割过程中存在未处理异常，请联系官方人员，已退出");
    }
    // Repeated after the handlers because the call inside the try is skipped when something
    // throws.
    s->setVisibleJogTips(false);
    if (!message.isEmpty())
        qInfo().noquote() << message;
    // Closing has its own handler: a text thrown here is only logged, so it neither replaces the
    // message of the move nor keeps the caller from receiving it.
    try {
        b->closeBuffer();
    } catch (const QString &text) {
        qWarning().noquote() << text;
    }
    return message;
}

} // namespace

// Returns to the stored point of the current tag type. The refusal is thrown inside the target
// callback, which returnMove runs within its try, so it becomes the job's message and no move is
// queued.
void KCuttingProcess::returnToTagPoint()
{
    const QString message = returnMove(
        stopRequested,
        [] {
            KUserSetting *s = KUserSetting::instance();
            const int p = s->paramTagType();
            // A tag type with no stored point yields NaN, which finitePoint rejects below. A
            // default of 0 would instead send the head to the origin.
            const QPointF target(s->tagPointX().value(p, std::nan("")), s->tagPointY().value(p, std::nan("")));
            if (!finitePoint(target)
                || (s->softwareLimitation() && !KCuttingManager::instance()->isInCutRange(target))) {
                emit KActionDispatch::instance()->notifyWarningSoftLimit();
                throw tr("返回点 超出切割范围，无法返回！");
            }
            return target;
        },
        [this] { applyManualMovePresets(); });
    if (!message.isEmpty()) {
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = message;
    }
    // Runs after a failed return too, since the head may have stopped anywhere on the way.
    reflushCutView();
}

void KCuttingProcess::returnToZeroPoint()
{
    const QString message = returnMove(
        stopRequested,
        [] {
            const QPointF zero = KUserSetting::instance()->currentRelativeZero();
            if (!finitePoint(zero))
                throw tr("返回点 超出切割范围，无法返回！");
            return zero;
        },
        [this] { applyManualMovePresets(); });
    if (!message.isEmpty()) {
        QMutexLocker lock(&m_messageMutex);
        m_lastMessage = message;
    }
    KCutter *cutter = KCutter::instance();
    // The permission is handed over once: the setting is switched on and the cutter's flag
    // cleared, so a later return does not grant it again by itself.
    if (cutter->canBreakPoint()) {
        KUserSetting::instance()->setIsAllowBreakPointCut(true);
        cutter->setCanBreakPoint(false);
    }
}

// ---------------------------------------------------------------- view and scripts

void KCuttingProcess::reflushCutView()
{
    KDrawingView *view = KDrawingView::instance();
    if (!view)
        return;
    KMotionManager *mm = KMotionManager::instance();
    const QPointF head(mm->currentX(), mm->currentY());
    const double scale = view->factor();
    if (!finitePoint(head) || !(scale > 0.0) || !std::isfinite(scale))
        return;
    const QPointF o = view->offset();
    // Turns the widget's corners into drawing coordinates, with y flipped. For an 800 by 600 view,
    // offset (100,500) and scale 2, x runs from -50 to 350 and y from 250 down to -50;
    // normalized() puts the y values in order for contains() and united().
    const QRectF visible = QRectF(QPointF((0 - o.x()) / scale, (o.y() - 0) / scale),
                                  QPointF((view->width() - o.x()) / scale, (o.y() - view->height()) / scale))
                               .normalized();
    if (visible.contains(head))
        return;
    // A box of 50 on each side of the head is joined with what is already visible, so the view
    // widens to include the head and keeps its former content.
    const QRectF around(head.x() - 50, head.y() - 50, 100, 100);
    const QRectF target = around.united(visible);
    // Queued to the application object's thread, because widgets may only be touched from the GUI
    // thread. The call returns before the view has changed.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [view, target] { view->fitRect(target, 1.2); },
                              Qt::QueuedConnection);
}

// Queues one move for a script. A thrown text, such as one from an interrupted move, is logged and
// swallowed, so the script receives no sign that the move was cut short.
void KCuttingProcess::sMoveTo(double x, double y)
{
    try {
        KMotorBuffer::instance()->moveToXY(x, y, stopRequested);
    } catch (const QString &) {
        qInfo().noquote() << QStringLiteral("脚本sMoveTo中断");
    }
}

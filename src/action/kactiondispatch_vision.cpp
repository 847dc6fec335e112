// The editing-side commands of camera vision and sheet edge finding: mark
// points and vision groups (undoable state changes on this dispatcher's own
// document), the positioning figure, the templates bound to mark entities,
// the edge-finding commands that set the sheet angle and corner, and the
// two prompts that worker threads raise through blocking signals.

#include "kactiondispatch.h"
#include "kvisionrecordbridge.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "motion/kmotionmanager.h"
#include "view/kundocommand.h"
#include "vision/kmarkmodel.h"
#include "vision/kvisionview.h"

#include <QDebug>
#include <QJsonObject>
#include <QLineF>

#include <cmath>

namespace {

// QLineF::angle works in degrees, while the angle settings written below receive the value
// multiplied by this factor.
constexpr double kDegToRad = 0.017453292519943295;
// Half the length of the lines drawn through a found sheet edge.
constexpr double kEdgeDrawHalfLength = 2000.0;

KDrawingView *mainView() { return KDrawingView::instance(); }

bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Points closer than this give no usable edge direction: the operator's
// positioning error alone turns the angle by degrees.
double edgePointDistance(const QPointF &a, const QPointF &b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

// The camera view's recognition record in the JSON form the entity side keeps.
QJsonObject viewRecordJson(const VisionModelInfo &v)
{
    // viewRecordFromJson reads these same keys back. A key renamed on one side only raises no
    // error: the field just comes back with the reader's fallback value.
    QJsonObject o;
    o.insert(QStringLiteral("typeIndex"), v.typeIndex);
    o.insert(QStringLiteral("currentName"), v.currentName);
    o.insert(QStringLiteral("diameter"), v.diameter);
    o.insert(QStringLiteral("crossSize"), v.crossSize);
    o.insert(QStringLiteral("lineWidth"), v.lineWidth);
    o.insert(QStringLiteral("tolerance"), v.tolerance);
    o.insert(QStringLiteral("exposure"), v.exposure);
    o.insert(QStringLiteral("gamma"), v.gamma);
    o.insert(QStringLiteral("rangeW"), v.rangeW);
    o.insert(QStringLiteral("rangeH"), v.rangeH);
    o.insert(QStringLiteral("isTreePointLocate"), v.isTreePointLocate);
    // The array counts from 0 and the keys from 1, so treePoint[0] is stored as pt1_x and pt1_y,
    // and treePoint[2] as pt3_x and pt3_y.
    for (int i = 0; i < 3; ++i) {
        o.insert(QStringLiteral("pt%1_x").arg(i + 1), v.treePoint[i].x());
        o.insert(QStringLiteral("pt%1_y").arg(i + 1), v.treePoint[i].y());
    }
    return o;
}

// Starts from a default-constructed record, so a numeric field whose key is missing or not a
// number keeps that default. The type index falls back to 0, the name to an empty string, the
// locate flag to false and the three points to (0, 0).
VisionModelInfo viewRecordFromJson(const QJsonObject &o)
{
    VisionModelInfo v;
    v.typeIndex = o.value(QLatin1String("typeIndex")).toInt(0);
    v.currentName = o.value(QLatin1String("currentName")).toString();
    v.diameter = o.value(QLatin1String("diameter")).toDouble(v.diameter);
    v.crossSize = o.value(QLatin1String("crossSize")).toDouble(v.crossSize);
    v.lineWidth = o.value(QLatin1String("lineWidth")).toDouble(v.lineWidth);
    v.tolerance = o.value(QLatin1String("tolerance")).toDouble(v.tolerance);
    v.exposure = o.value(QLatin1String("exposure")).toDouble(v.exposure);
    v.gamma = o.value(QLatin1String("gamma")).toDouble(v.gamma);
    v.rangeW = o.value(QLatin1String("rangeW")).toDouble(v.rangeW);
    v.rangeH = o.value(QLatin1String("rangeH")).toDouble(v.rangeH);
    v.isTreePointLocate = o.value(QLatin1String("isTreePointLocate")).toBool(false);
    for (int i = 0; i < 3; ++i)
        v.treePoint[i] = QPointF(o.value(QStringLiteral("pt%1_x").arg(i + 1)).toDouble(0),
                                 o.value(QStringLiteral("pt%1_y").arg(i + 1)).toDouble(0));
    return v;
}

} // namespace

// Why two measured points of one sheet edge give no edge; empty when they do.
QString KActionDispatch::edgePointsProblem(const QPointF &p1, const QPointF &p2)
{
    if (!finitePoint(p1) || !finitePoint(p2))
        return tr("寻边点坐标无效,不允许寻边!");
    // Written as a negated comparison so that a distance equal to the minimum is accepted, and
    // anything that does not compare as large enough is refused.
    if (!(edgePointDistance(p1, p2) >= minEdgePointDistance))
        return tr("寻边两点距离过近,无法计算板材角度!");
    return QString();
}

// ---- mark points and vision groups ------------------------------------------------------------

void KActionDispatch::setMarker(bool value)
{
    if (editRefused("setMarker", true))
        return;
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    QList<quint32> oldStates, newStates;
    // The three lists run in parallel: entry i of both state lists belongs to entity i of the
    // selection. The old word has to be read before setState and the new one after it, or the undo
    // step would hold the same state twice.
    for (const KEntityHandle &e : selected) {
        oldStates.append(e->state);
        e->setState(KEntity::MarkerState, value);
        newStates.append(e->state);
        doc->markVisionGroupUsed(e);
    }
    // Pushed through pushOnOwnDocument, which sets the step's document to this dispatcher's own,
    // so the marks are undone in the drawing they were set in.
    pushOnOwnDocument(new KEntityStateChangedCommand(selected, oldStates, newStates, QStringLiteral("setMarker")));
}

void KActionDispatch::selectVisionGroup(int index)
{
    // 0 takes the entities out of their group; the state word holds 8 bits and
    // the list of used groups maxVisionGroup entries.
    const int groups = std::min(KUserSetting::instance()->maxVisionGroup(), 256);
    // Valid indexes run from 0 to groups - 1. With a setting of 300, groups is capped at 256 and
    // the highest index accepted is 255, the largest that fits the 8-bit field.
    if (index < 0 || index >= groups) {
        // The std::max keeps the upper bound in the message from going negative when the setting
        // allows no groups.
        const QString reason = tr("分组序号超出范围(1-%1)").arg(std::max(groups - 1, 0));
        qInfo().noquote() << QStringLiteral("selectVisionGroup(%1): %2").arg(index).arg(reason);
        emit mainView()->notifyDrawInfo(reason);
        return;
    }
    if (editRefused("selectVisionGroup", true))
        return;
    KDocument *doc = document();
    const KEntityList selected = doc->selectedEntities();
    QList<quint32> oldStates, newStates;
    for (const KEntityHandle &e : selected) {
        // Deselecting comes before the old state is recorded, so the old and new words differ only
        // in the group bits and neither carries the selection. The loop walks a local copy of the
        // selection, which clearing the flag does not shorten.
        e->setState(KEntity::SelectedState, false);
        oldStates.append(e->state);
        // Clears the group field first and then puts the index into it, leaving the other state
        // bits alone. Without the clearing, moving from group 1 to group 2 would combine the bits
        // into group 3.
        e->state = (e->state & ~quint32(KEntity::VisionGroupMask))
                   | ((quint32(index) & 0xFFu) << KEntity::VisionGroupShift);
        newStates.append(e->state);
        doc->markVisionGroupUsed(e);
    }
    pushOnOwnDocument(
        new KEntityStateChangedCommand(selected, oldStates, newStates, QStringLiteral("selectVisionGroup")));
    emit mainView()->notifyUpdate();
}

void KActionDispatch::updateVisionGroupHasValue()
{
    if (KDocument *doc = document())
        doc->updateVisionGroupHasValue();
}

// ---- templates bound to mark entities --------------------------------------------------------

void KActionDispatch::bindEntityVisionModel()
{
    KDocument *doc = document();
    const KEntityList selected = doc ? doc->selectedEntities() : KEntityList();
    if (selected.isEmpty()) {
        qInfo().noquote() << QStringLiteral("未选择图形,绑定操作返回!");
        return;
    }
    // The view's record is read and converted once, ahead of the loop, so all selected entities
    // are bound to the same template.
    const QVariant entry = visionRecordFromJson(viewRecordJson(KVisionView::instance()->getVisionModel()));
    for (const KEntityHandle &e : selected) {
        // The extension map is read, changed and written back whole, which keeps entries under
        // other keys. The binding is written straight to the entity and no undo step is pushed.
        QVariantMap ext = e->userExtension();
        ext.insert(QStringLiteral("vision"), entry);
        e->setUserExtension(ext);
    }
    emit mainView()->notifyDrawInfo(tr("绑定成功"));
}

void KActionDispatch::getEntityVisionModel()
{
    KDocument *doc = document();
    const KEntityList selected = doc ? doc->selectedEntities() : KEntityList();
    // The camera view takes one record at a time, so the command does nothing unless exactly one
    // entity is selected.
    if (selected.size() != 1)
        return;
    QJsonObject json;
    // The way back of bindEntityVisionModel. An entity without the entry yields an invalid
    // QVariant here, and when the conversion reports failure the view keeps its present template.
    if (visionRecordToJson(selected.first()->userExtension().value(QStringLiteral("vision")), &json)) {
        KVisionView::instance()->setVisionModel(viewRecordFromJson(json));
        emit mainView()->notifyDrawInfo(tr("获取绑定成功"));
    } else {
        emit mainView()->notifyDrawInfo(tr("获取绑定失败，并没有绑定模板"));
    }
}

QString KActionDispatch::markOncePoint(int index)
{
    // Each dispatcher measures into its own mark list: the slave dispatcher uses the slave model,
    // any other the main one.
    KMarkModel *marks = this == slaveInstance() ? KMarkModel::slaveInstance() : KMarkModel::instance();
    MarkModelNode node;
    // A group's header row is no mark: storing a point for it would change
    // the mark of group 0 that carries the header's number.
    if (!marks->row(index, &node) || node.isGroup)
        return tr("识别失败，请输入正确序号");
    KVisionView *view = KVisionView::instance();
    // The bound template is only borrowed for this one recognition. The view's own is pushed first
    // and popped straight after getResult, before the result is tested, so a failed recognition
    // restores it too. A mark with no usable binding is looked for with the template the view
    // already has.
    view->pushVisionModel();
    QJsonObject json;
    if (node.entity && visionRecordToJson(node.entity->userExtension().value(QStringLiteral("vision")), &json))
        view->setVisionModel(viewRecordFromJson(json));
    QPointF found;
    const bool ok = view->getResult(found);
    view->popVisionModel();
    if (!ok)
        return tr("识别失败");
    KMotionManager *motion = KMotionManager::instance();
    // The found point is relative to the camera, so the axis position and the camera's offset are
    // added. Found (0.5, -0.2) with the axes at (100, 50) and an offset of (30, 0) gives (130.5,
    // 49.8).
    const QPointF real(found.x() + motion->currentX() + view->offsetX(), found.y() + motion->currentY() + view->offsetY());
    marks->setRealPoint(node.group, node.order, real);
    return tr("识别成功，实际点为(%1, %2)").arg(real.x(), 0, 'f', 3).arg(real.y(), 0, 'f', 3);
}

void KActionDispatch::cancleEntityVisionModel()
{
    if (KDocument *doc = document()) {
        for (const KEntityHandle &e : doc->selectedEntities()) {
            QVariantMap ext = e->userExtension();
            // QMap::remove returns how many entries went, so the extension is written back only to
            // entities that had a binding.
            if (ext.remove(QStringLiteral("vision")))
                e->setUserExtension(ext);
        }
    }
    emit mainView()->notifyDrawInfo(tr("取消绑定成功"));
}

// ---- work origin from a mark under the camera ---------------------------------------------------

void KActionDispatch::setZeroForCameraInMark()
{
    KDocument *doc = document();
    if (!doc || doc->selectedEntities().size() != 1)
        return;
    KUserSetting *s = KUserSetting::instance();
    const int k = s->csType();
    const QList<double> xs = s->relativeZerosX(), ys = s->relativeZerosY();
    // The coordinate system number indexes both zero lists, so it must lie within the shorter of
    // them.
    if (k < 0 || k >= xs.size() || k >= ys.size())
        return;
    // First goes to the stored zero of the current coordinate system. The mark's position and the
    // current zero used below have to be read after this step, since both sides of the final sum
    // must refer to the same zero.
    setRelativeZero(QPointF(xs.at(k), ys.at(k)));
    // The move replaces the entities by moved copies: take the selection anew.
    const KEntityList moved = document()->selectedEntities();
    if (moved.size() != 1)
        return;
    const KEntity &e = *moved.first();
    // The mark's position is taken as the centre of its bounding box, whatever shape the entity
    // has.
    const QPointF mark((e.minX + e.maxX) / 2.0, (e.minY + e.maxY) / 2.0);
    KVisionView *view = KVisionView::instance();
    KMotionManager *motion = KMotionManager::instance();
    const QPointF camera(motion->currentX() + view->offsetX(), motion->currentY() + view->offsetY());
    // Shifts the zero by the distance from the mark to the camera. With the zero at (10, 10), the
    // mark at (40, 20) and the camera at (45, 18), the shift is (5, -2) and the new zero (15, 8).
    setRelativeZeroDocked(s->currentRelativeZero() + (camera - mark));
}

// ---- positioning figure ------------------------------------------------------------------------

void KActionDispatch::genVisionLogOfKind(int kind, double x, double y, double length)
{
    // The finite tests are needed beside the limits because comparisons with NaN are false, so a
    // NaN would slip past the range checks alone.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(length) || length <= 0.0
        || std::fabs(x) > 1e9 || std::fabs(y) > 1e9 || length > 1e9) {
        const QString reason = tr("定位图形参数无效");
        qInfo().noquote() << QStringLiteral("genVisionLog(%1, %2, %3): %4").arg(x).arg(y).arg(length).arg(reason);
        emit mainView()->notifyDrawInfo(reason);
        return;
    }
    // The length is the full extent of the figure: 10 gives a cross with arms of 5, a circle of
    // radius 5 or a square with sides of 10, each centred on (x, y).
    const double a = length / 2.0;
    KEntityList made;
    switch (kind) {
    case 0:
        made.append(makeEntity<KEntityLine>(x - a, y, x + a, y));
        made.append(makeEntity<KEntityLine>(x, y - a, x, y + a));
        break;
    case 1:
        made.append(makeEntity<KEntityCircle>(x, y, a, 0.7853981633974483, false));
        break;
    case 2:
        // The first corner is repeated as the fifth vertex, which closes the square.
        made.append(makeEntity<KEntityPolyline>(QList<KBulgeVertex>{
            {x - a, y - a}, {x - a, y + a}, {x + a, y + a}, {x + a, y - a}, {x - a, y - a}}));
        break;
    default:
        break;
    }
    // An unknown kind leaves the list empty; it is tested first, so no edit check is made and no
    // empty undo step is pushed.
    if (!made.isEmpty() && !editRefused("genVisionLog", true))
        // On this dispatcher's own stack and document: its undo removes the
        // figure from the drawing it was added to.
        pushOnOwnDocument(new KModifyEntityCommand(KEntityList(), made, tr("编辑")));
    emit mainView()->notifyUpdate();
}

void KActionDispatch::genVisionLog(double x, double y, double length)
{
    // The figure kind the camera test cut is set up with (0 cross when the
    // view does not carry one).
    genVisionLogOfKind(KVisionView::instance()->property("cutLogType").toInt(), x, y, length);
}

// ---- edge finding ---------------------------------------------------------------------------------

void KActionDispatch::TwoPointFindEdge()
{
    KUserSetting *s = KUserSetting::instance();
    if (!s->enableFindEdge()) {
        messageBox(tr("未启用寻边功能,不允许寻边!"), tr("Varnex"), 0);
        return;
    }
    const QPointF p1 = s->findEdgeAxisX_pt1();
    const QPointF p2 = s->findEdgeAxisX_pt2();
    const QString problem = edgePointsProblem(p1, p2);
    if (!problem.isEmpty()) {
        qInfo().noquote() << QStringLiteral("TwoPointFindEdge: %1").arg(problem);
        messageBox(problem, tr("Varnex"), 0);
        return;
    }
    // QLineF measures counterclockwise for a y axis pointing down, so the sign is turned for this
    // drawing's angles. From (0, 0) to (100, 100) angle() is 315, giving -315, the same direction
    // as 45 degrees.
    double deg = -QLineF(p1, p2).angle();
    const int side = s->manualFindEdgeType();
    // For these two settings the measured edge is treated as perpendicular to the sheet's
    // reference direction: points (0, 0) and (0, -100) give -90, and the added 90 brings the angle
    // to 0.
    if (side == 2 || side == 3)
        deg += 90.0;
    s->setPlaceAngle(deg * kDegToRad);
}

void KActionDispatch::getSpaceAngleAndOrgin()
{
    KUserSetting *s = KUserSetting::instance();
    const QPointF x1 = s->findEdgeAxisX_pt1();
    const QPointF x2 = s->findEdgeAxisX_pt2();
    const QPointF y = s->findEdgeAxisY_pt1();
    QString problem = edgePointsProblem(x1, x2);
    if (problem.isEmpty() && !finitePoint(y))
        problem = tr("寻边点坐标无效,不允许寻边!");
    if (problem.isEmpty()) {
        // The corner is the foot of y on the first edge; y on (or next to)
        // that edge leaves the second edge without a direction.
        const QLineF edge(x1, x2);
        const QPointF d = (x2 - x1) / edge.length();
        const QPointF r = y - x1;
        // The cross product of the unit direction and r is the perpendicular distance of y from
        // the first edge. For x1 (0, 0), x2 (100, 0) and y (30, 40) it is |30 * 0 - 40 * 1| = 40.
        const double off = std::fabs(r.x() * d.y() - r.y() * d.x());
        if (!(off >= minEdgePointDistance))
            problem = tr("第二条边的点离第一条边过近,无法计算板材原点!");
    }
    if (!problem.isEmpty()) {
        qInfo().noquote() << QStringLiteral("getSpaceAngleAndOrgin: %1").arg(problem);
        messageBox(problem, tr("Varnex"), 0);
        return;
    }
    // Corner and angle are stored only once all three points have passed, so a refused measurement
    // leaves both earlier settings untouched.
    const KSheetCorner c = sheetCornerAndAngle(x1, x2, y);
    s->setPlaceOrginPoint(c.corner);
    s->setPlaceAngle(c.angle * kDegToRad);
}

void KActionDispatch::getFindEdgeAxisXForDraw(QPointF x_pt1, QPointF x_pt2)
{
    if (!finitePoint(x_pt1) || !finitePoint(x_pt2))
        return;
    const double len = edgePointDistance(x_pt1, x_pt2);
    // QPointF's == is a fuzzy comparison, so it also catches points that nearly coincide while len
    // is not exactly zero. Both ends then fall on one point.
    if (len == 0.0 || x_pt1 == x_pt2) {
        setDrawFindEdgeAxisX_pt1(x_pt1);
        setDrawFindEdgeAxisX_pt2(x_pt1);
        return;
    }
    const QPointF u = (x_pt2 - x_pt1) / len;
    // The line runs the half length both ways from x_pt1, not from the middle of the two points.
    // For (0, 0) and (3, 4), u is (0.6, 0.8) and the ends are (1200, 1600) and (-1200, -1600).
    setDrawFindEdgeAxisX_pt1(x_pt1 + kEdgeDrawHalfLength * u);
    setDrawFindEdgeAxisX_pt2(x_pt1 - kEdgeDrawHalfLength * u);
}

void KActionDispatch::getFindEdgeAxisYForDraw(QPointF x_pt1, QPointF x_pt2, QPointF y_pt)
{
    if (!finitePoint(x_pt1) || !finitePoint(x_pt2) || !finitePoint(y_pt))
        return;
    QPointF o(0, 0);
    const double len = edgePointDistance(x_pt1, x_pt2);
    if (len > 0.0 && !(x_pt1 == x_pt2)) {
        const QPointF d = (x_pt2 - x_pt1) / len;
        const QPointF r = y_pt - x_pt1;
        // Projects y_pt onto the first edge to get the corner. For x_pt1 (0, 0), x_pt2 (100, 0)
        // and y_pt (30, 40) the dot product is 30, so o is (30, 0). Without a usable first edge, o
        // stays at (0, 0).
        o = x_pt1 + (r.x() * d.x() + r.y() * d.y()) * d;
    }
    setDrawFindEdgeOrginPt(o);
    const double toO = edgePointDistance(y_pt, o);
    // A y_pt lying on the corner gives no direction for the second line, so it shrinks to a point;
    // the corner itself has already been set above.
    if (toO == 0.0 || y_pt == o) {
        setDrawFindEdgeAxisY_pt1(y_pt);
        setDrawFindEdgeAxisY_pt2(y_pt);
        return;
    }
    // Points from y_pt towards the corner, so the line crosses the first edge at a right angle. In
    // the example above v is (0, -1) and the ends are (30, -1960) and (30, 2040).
    const QPointF v = (o - y_pt) / toO;
    setDrawFindEdgeAxisY_pt1(y_pt + kEdgeDrawHalfLength * v);
    setDrawFindEdgeAxisY_pt2(y_pt - kEdgeDrawHalfLength * v);
}

void KActionDispatch::getSpaceAngleForDraw(QPointF x_pt1, QPointF o_pt)
{
    if (!finitePoint(x_pt1) || !finitePoint(o_pt))
        return;
    // The direction runs from the corner to x_pt1; swapping the two would turn the drawn angle by
    // 180 degrees. The sign is turned as in TwoPointFindEdge, and the result is in radians.
    setDrawFindEdgeSpaceAngle(-QLineF(o_pt, x_pt1).angle() * kDegToRad);
}

// ---- prompts raised by worker threads -----------------------------------------------------------

bool KActionDispatch::visionFailedWarning()
{
    // The return value is fixed and carries no answer from the dialog.
    emit notifyHandleVisionDialog();
    return true;
}

// Only an explicit Yes continues; any other result of the question counts as a refusal and returns
// false.
bool KActionDispatch::visionScaleFailedEnsureContinue()
{
    // The message service frames the box with isMessageBoxPopping.
    return KMessageService::question(QString(), tr("涨缩比错误，是否继续 "),
                                     KMessageService::Yes | KMessageService::No, KMessageService::No)
           == KMessageService::Yes;
}

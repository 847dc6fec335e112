// Commands whose work is not offered yet. Each is declared with its final
// signature so that the interface can call it by name; until then it logs
// once that it is not available and does nothing. Queries answer with a
// neutral value: an empty box, the point they were given, false or -1.

#include "kactiondispatch.h"

void KActionDispatch::polylineToGraph()
{
    notAvailable("polylineToGraph");
}

void KActionDispatch::allPolylineToGraph()
{
    notAvailable("allPolylineToGraph");
}

void KActionDispatch::mergePolyline()
{
    notAvailable("mergePolyline");
}

void KActionDispatch::mergeSelectedOrAllPolyline()
{
    notAvailable("mergeSelectedOrAllPolyline");
}

void KActionDispatch::convert2PointSelected()
{
    notAvailable("convert2PointSelected");
}

void KActionDispatch::splitPolyline()
{
    notAvailable("splitPolyline");
}

void KActionDispatch::splineToPolyline()
{
    notAvailable("splineToPolyline");
}

void KActionDispatch::splitIntersect()
{
    notAvailable("splitIntersect");
}

void KActionDispatch::convertTextToPolyline()
{
    notAvailable("convertTextToPolyline");
}

void KActionDispatch::nagativeSelected()
{
    notAvailable("nagativeSelected");
}

void KActionDispatch::positiveSelected()
{
    notAvailable("positiveSelected");
}

void KActionDispatch::FilterIsLikeShape()
{
    notAvailable("FilterIsLikeShape");
}

void KActionDispatch::dropOverlap()
{
    notAvailable("dropOverlap");
}

void KActionDispatch::dropTiny()
{
    notAvailable("dropTiny");
}

void KActionDispatch::autoOptim(bool autoFitCenter)
{
    Q_UNUSED(autoFitCenter)
    notAvailable("autoOptim");
}

void KActionDispatch::autoOptim() { autoOptim(true); }

void KActionDispatch::identityNegative()
{
    notAvailable("identityNegative");
}

void KActionDispatch::likeCircleToCircle()
{
    notAvailable("likeCircleToCircle");
}

void KActionDispatch::ringCutSelected(bool addOrClear)
{
    Q_UNUSED(addOrClear)
    notAvailable("ringCutSelected");
}

void KActionDispatch::compensateSelected(bool addOrClear)
{
    Q_UNUSED(addOrClear)
    notAvailable("compensateSelected");
}

void KActionDispatch::overCutSelected(bool isGap, bool isAdd)
{
    Q_UNUSED(isGap)
    Q_UNUSED(isAdd)
    notAvailable("overCutSelected");
}

void KActionDispatch::mutiCircleSelected(bool isMutiCircle)
{
    Q_UNUSED(isMutiCircle)
    notAvailable("mutiCircleSelected");
}

void KActionDispatch::batchChangeCraft()
{
    notAvailable("batchChangeCraft");
}

void KActionDispatch::testOffset()
{
    notAvailable("testOffset");
}

void KActionDispatch::testOffset2()
{
    notAvailable("testOffset2");
}

void KActionDispatch::autoCoolPointSelect(bool addOrClear)
{
    Q_UNUSED(addOrClear)
    notAvailable("autoCoolPointSelect");
}

void KActionDispatch::startPointCloseTo(QPointF p)
{
    Q_UNUSED(p)
    notAvailable("startPointCloseTo");
}

void KActionDispatch::setReleaseAngle(QPointF point)
{
    Q_UNUSED(point)
    notAvailable("setReleaseAngle");
}

void KActionDispatch::setReverseAngle(QPointF point)
{
    Q_UNUSED(point)
    notAvailable("setReverseAngle");
}

bool KActionDispatch::setStartPoint(QList<QPointF> pts)
{
    Q_UNUSED(pts)
    notAvailable("setStartPoint");
    return false;
}

bool KActionDispatch::appendCoolPoint(QPointF point)
{
    Q_UNUSED(point)
    notAvailable("appendCoolPoint");
    return false;
}

void KActionDispatch::setStartPoint()
{
    notAvailable("setStartPoint");
}

void KActionDispatch::microJointSelected(bool addOrClear)
{
    Q_UNUSED(addOrClear)
    notAvailable("microJointSelected");
}

void KActionDispatch::bombMicroJointSelect()
{
    notAvailable("bombMicroJointSelect");
}

void KActionDispatch::breakupSelected()
{
    notAvailable("breakupSelected");
}

void KActionDispatch::breakupAllSelected()
{
    notAvailable("breakupAllSelected");
}

void KActionDispatch::manualMicojoint(QPointF pt)
{
    Q_UNUSED(pt)
    notAvailable("manualMicojoint");
}

void KActionDispatch::microJointIntersect(bool isRow)
{
    Q_UNUSED(isRow)
    notAvailable("microJointIntersect");
}

void KActionDispatch::microJointIntersect(double len)
{
    Q_UNUSED(len)
    notAvailable("microJointIntersect");
}

void KActionDispatch::craftBreakUpSelected(bool isAdd)
{
    Q_UNUSED(isAdd)
    notAvailable("craftBreakUpSelected");
}

bool KActionDispatch::bridgeLink(QLineF line)
{
    Q_UNUSED(line)
    notAvailable("bridgeLink");
    return false;
}

void KActionDispatch::togetherSide()
{
    notAvailable("togetherSide");
}

void KActionDispatch::test_index()
{
    notAvailable("test_index");
}

void KActionDispatch::test_simpleCutPath()
{
    notAvailable("test_simpleCutPath");
}

void KActionDispatch::test_splineCtrlPoints()
{
    notAvailable("test_splineCtrlPoints");
}

void KActionDispatch::test_getLongestLine()
{
    notAvailable("test_getLongestLine");
}

void KActionDispatch::test_getRDP()
{
    notAvailable("test_getRDP");
}

void KActionDispatch::togSide()
{
    notAvailable("togSide");
}

void KActionDispatch::ctogSide()
{
    notAvailable("ctogSide");
}

void KActionDispatch::setMarker(bool value)
{
    Q_UNUSED(value)
    notAvailable("setMarker");
}

bool KActionDispatch::visionFailedWarning()
{
    notAvailable("visionFailedWarning");
    return false;
}

void KActionDispatch::TwoPointFindEdge()
{
    notAvailable("TwoPointFindEdge");
}

void KActionDispatch::getFindEdgeAxisXForDraw(QPointF x_pt1, QPointF x_pt2)
{
    Q_UNUSED(x_pt1)
    Q_UNUSED(x_pt2)
    notAvailable("getFindEdgeAxisXForDraw");
}

void KActionDispatch::getFindEdgeAxisYForDraw(QPointF x_pt1, QPointF x_pt2, QPointF y_pt)
{
    Q_UNUSED(x_pt1)
    Q_UNUSED(x_pt2)
    Q_UNUSED(y_pt)
    notAvailable("getFindEdgeAxisYForDraw");
}

void KActionDispatch::getSpaceAngleForDraw(QPointF x_pt1, QPointF o_pt)
{
    Q_UNUSED(x_pt1)
    Q_UNUSED(o_pt)
    notAvailable("getSpaceAngleForDraw");
}

void KActionDispatch::getSpaceAngleAndOrgin()
{
    notAvailable("getSpaceAngleAndOrgin");
}

void KActionDispatch::selectVisionGroup(int index)
{
    Q_UNUSED(index)
    notAvailable("selectVisionGroup");
}

void KActionDispatch::updateVisionGroupHasValue()
{
    notAvailable("updateVisionGroupHasValue");
}

void KActionDispatch::genVisionLog(double x, double y, double length)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(length)
    notAvailable("genVisionLog");
}

QString KActionDispatch::markOncePoint(int index)
{
    Q_UNUSED(index)
    notAvailable("markOncePoint");
    return QString();
}

void KActionDispatch::bindEntityVisionModel()
{
    notAvailable("bindEntityVisionModel");
}

void KActionDispatch::getEntityVisionModel()
{
    notAvailable("getEntityVisionModel");
}

void KActionDispatch::cancleEntityVisionModel()
{
    notAvailable("cancleEntityVisionModel");
}

bool KActionDispatch::visionScaleFailedEnsureContinue()
{
    notAvailable("visionScaleFailedEnsureContinue");
    return false;
}

void KActionDispatch::circleFlyCut()
{
    notAvailable("circleFlyCut");
}

void KActionDispatch::lineFlyCut()
{
    notAvailable("lineFlyCut");
}

void KActionDispatch::runwayFlyCut()
{
    notAvailable("runwayFlyCut");
}

void KActionDispatch::flyCut()
{
    notAvailable("flyCut");
}

int KActionDispatch::checkFlyCutType()
{
    notAvailable("checkFlyCutType");
    return -1;
}

void KActionDispatch::genFlycutCurse()
{
    notAvailable("genFlycutCurse");
}

void KActionDispatch::genInterpCurse()
{
    notAvailable("genInterpCurse");
}

void KActionDispatch::genCrossTubePath()
{
    notAvailable("genCrossTubePath");
}

void KActionDispatch::projectOnTube()
{
    notAvailable("projectOnTube");
}

void KActionDispatch::genSectionPath()
{
    notAvailable("genSectionPath");
}

void KActionDispatch::genFocusTestEntitys()
{
    notAvailable("genFocusTestEntitys");
}

void KActionDispatch::genBesizerJumpLine()
{
    notAvailable("genBesizerJumpLine");
}

void KActionDispatch::setZeroForCameraInMark()
{
    notAvailable("setZeroForCameraInMark");
}


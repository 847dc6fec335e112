// Commands whose work is not offered yet. Each is declared with its final
// signature so that the interface can call it by name; until then it logs
// once that it is not available and does nothing. Queries answer with a
// neutral value: an empty box, the point they were given, false or -1.

#include "kactiondispatch.h"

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

void KActionDispatch::setZeroForCameraInMark()
{
    notAvailable("setZeroForCameraInMark");
}


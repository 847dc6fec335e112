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

QString KActionDispatch::markOncePoint(int index)
{
    Q_UNUSED(index)
    notAvailable("markOncePoint");
    return QString();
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

// Commands whose work is not offered yet. Each is declared with its final
// signature so that the interface can call it by name; until then it logs
// once that it is not available and does nothing. Queries answer with a
// neutral value: an empty box, the point they were given, false or -1.

#include "kactiondispatch.h"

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

void KActionDispatch::setZeroForCameraInMark()
{
    notAvailable("setZeroForCameraInMark");
}


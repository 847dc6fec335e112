// Commands whose work is not offered yet. Each is declared with its final
// signature so that the interface can call it by name; until then it logs
// once that it is not available and does nothing. Queries answer with a
// neutral value: an empty box, the point they were given, false or -1.

#include "kactiondispatch.h"

void KActionDispatch::importPlatformConfig()
{
    notAvailable("importPlatformConfig");
}

void KActionDispatch::exportPlatformConfig()
{
    notAvailable("exportPlatformConfig");
}

void KActionDispatch::regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir, int rowDir)
{
    Q_UNUSED(cols)
    Q_UNUSED(rows)
    Q_UNUSED(colSpan)
    Q_UNUSED(rowSpan)
    Q_UNUSED(spanType)
    Q_UNUSED(colDir)
    Q_UNUSED(rowDir)
    notAvailable("regularArray");
}

void KActionDispatch::fullOfPlace()
{
    notAvailable("fullOfPlace");
}

void KActionDispatch::alignToLeft()
{
    notAvailable("alignToLeft");
}

void KActionDispatch::alignToRight()
{
    notAvailable("alignToRight");
}

void KActionDispatch::alignToTop()
{
    notAvailable("alignToTop");
}

void KActionDispatch::alignToBottom()
{
    notAvailable("alignToBottom");
}

void KActionDispatch::alignToVertical()
{
    notAvailable("alignToVertical");
}

void KActionDispatch::alignToHorizontal()
{
    notAvailable("alignToHorizontal");
}

void KActionDispatch::alignToCenter()
{
    notAvailable("alignToCenter");
}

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

void KActionDispatch::setRelativeZeroDocked(QPointF p)
{
    Q_UNUSED(p)
    notAvailable("setRelativeZeroDocked");
}

void KActionDispatch::setRelativeZero(QPointF p)
{
    Q_UNUSED(p)
    notAvailable("setRelativeZero");
}

void KActionDispatch::setRelativeDocked(int type)
{
    Q_UNUSED(type)
    notAvailable("setRelativeDocked");
}

bool KActionDispatch::clearMachineProgramCoord(bool isClearMachineCoord, bool isClearProgramCoord)
{
    Q_UNUSED(isClearMachineCoord)
    Q_UNUSED(isClearProgramCoord)
    notAvailable("clearMachineProgramCoord");
    return false;
}

void KActionDispatch::doublePlatformSelectCoord(QString filename, int csType)
{
    Q_UNUSED(filename)
    Q_UNUSED(csType)
    notAvailable("doublePlatformSelectCoord");
}

void KActionDispatch::doubleInterpSelectCoord(bool isChangeFile)
{
    Q_UNUSED(isChangeFile)
    notAvailable("doubleInterpSelectCoord");
}

void KActionDispatch::doubleInterpSelectCoord() { doubleInterpSelectCoord(true); }

void KActionDispatch::setZeroForCameraInMark()
{
    notAvailable("setZeroForCameraInMark");
}

void KActionDispatch::setDoubleInterpCoord(int csType, QString fileName)
{
    Q_UNUSED(csType)
    Q_UNUSED(fileName)
    notAvailable("setDoubleInterpCoord");
}

bool KActionDispatch::ensureToOpenCubeMode(bool isEnableCube)
{
    Q_UNUSED(isEnableCube)
    notAvailable("ensureToOpenCubeMode");
    return false;
}

bool KActionDispatch::softwareLimitWarning()
{
    notAvailable("softwareLimitWarning");
    return false;
}

void KActionDispatch::openCHCProcess()
{
    notAvailable("openCHCProcess");
}

void KActionDispatch::setSoftLimit(bool isLimit)
{
    Q_UNUSED(isLimit)
    notAvailable("setSoftLimit");
}

bool KActionDispatch::setVaildPSO(int layerIndex, bool enable)
{
    Q_UNUSED(layerIndex)
    Q_UNUSED(enable)
    notAvailable("setVaildPSO");
    return false;
}

void KActionDispatch::setMccConfig()
{
    notAvailable("setMccConfig");
}

void KActionDispatch::flashNetInfo()
{
    notAvailable("flashNetInfo");
}

void KActionDispatch::setHeightControllerNet(int index)
{
    Q_UNUSED(index)
    notAvailable("setHeightControllerNet");
}

void KActionDispatch::setMccBoardNet(int index)
{
    Q_UNUSED(index)
    notAvailable("setMccBoardNet");
}

double KActionDispatch::unitSpeedTranslate(double k, bool uiToCore, int bindNoUseds)
{
    Q_UNUSED(uiToCore)
    Q_UNUSED(bindNoUseds)
    notAvailable("unitSpeedTranslate");
    return k;
}

double KActionDispatch::unitSpeedTranslate(double k, bool uiToCore) { return unitSpeedTranslate(k, uiToCore, 0); }

double KActionDispatch::unitAirTranslate(double k, bool uiToCore, int bindNoUseds)
{
    Q_UNUSED(uiToCore)
    Q_UNUSED(bindNoUseds)
    notAvailable("unitAirTranslate");
    return k;
}

double KActionDispatch::unitAirTranslate(double k, bool uiToCore) { return unitAirTranslate(k, uiToCore, 0); }

double KActionDispatch::unitAccTranslate(double k, bool uiToCore, int bindNoUseds)
{
    Q_UNUSED(uiToCore)
    Q_UNUSED(bindNoUseds)
    notAvailable("unitAccTranslate");
    return k;
}

double KActionDispatch::unitAccTranslate(double k, bool uiToCore) { return unitAccTranslate(k, uiToCore, 0); }

double KActionDispatch::unitTimeTranslate(double k, bool uiToCore, int bindNoUseds)
{
    Q_UNUSED(uiToCore)
    Q_UNUSED(bindNoUseds)
    notAvailable("unitTimeTranslate");
    return k;
}

double KActionDispatch::unitTimeTranslate(double k, bool uiToCore) { return unitTimeTranslate(k, uiToCore, 0); }

void KActionDispatch::setCubeThrough(bool value)
{
    Q_UNUSED(value)
    notAvailable("setCubeThrough");
}

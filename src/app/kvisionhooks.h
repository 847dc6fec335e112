#pragma once
// What the cutting side uses of the camera, filled from the vision view: the
// camera offset and focus height, the outline drawn over the camera picture,
// the alignment of a vision group to its marks and the fitted projection.

#include <QList>
#include <QPointF>

class KDocument;

// Installs the camera hooks of the cutting process and the cutting manager's
// projection map (done once at start-up, after the vision view is set up).
void installVisionHooks();

// The centres of the extents of the document's mark entities of a vision
// group, in cut order.
QList<QPointF> visionGroupMarkCentres(const KDocument *doc, int group);

// Aligns the drawing to the marks of one vision group: the camera measures
// each mark, the fit and the expansion are checked and the alignment is put
// in force for the cut. Runs on the job thread; a failure throws its text
// (the job then ends): a recognition failure "视觉识别失败，请手动移动相机",
// a stop "视觉识别中断", a refused expansion "涨缩比错误,切割退出".
void alignVisionGroup(int group);

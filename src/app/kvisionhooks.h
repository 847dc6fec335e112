#pragma once
// What the cutting side uses of the camera, filled from the vision view: the
// camera offset and focus height, the outline drawn over the camera picture,
// the alignment of a vision group to its marks and the fitted projection.

#include "entity/kentity.h"

#include <QList>
#include <QPointF>

#include <atomic>

class KAutoCuttingProcess;
class KDocument;

// Installs the camera hooks of the cutting process and the cutting manager's
// projection map (done once at start-up, after the vision view is set up).
void installVisionHooks();

// The centres of the extents of the document's mark entities of a vision
// group, in cut order.
QList<QPointF> visionGroupMarkCentres(const KDocument *doc, int group);

// One mark of a vision group: its drawn centre (the centre of the entity's
// extents) and the entity.
struct VisionGroupMark
{
    QPointF drawn;
    KEntityHandle entity;
};
// The marks of a group in cut order; with selectedOnly only those whose
// entity is selected.
QList<VisionGroupMark> visionGroupMarks(const KDocument *doc, int group, bool selectedOnly);

// The two corners of the sheet from eight points measured on its edges: the
// crossing of the lines p0p1 and p2p3 and that of p4p5 and p6p7. Empty for
// any other number of points, parallel lines or points that are no numbers.
QList<QPointF> intersectMarkLines(const QList<QPointF> &p);

// Aligns the drawing to the marks of one vision group, mark by mark from the
// settings' currentMarkIndex on: the stage hooks around each mark, the mark's
// own template, the camera moved over it and brought into focus, the
// recognition; then the fit, the alignment put in force for the cut and the
// expansion check. Runs on a job thread (a stop seen on stop, when given,
// ends it); a failure throws its text and the next run starts again at the
// mark it failed on: a recognition failure "视觉识别失败，请手动移动相机"
// (the camera is then left for the operator to place by hand), a stop
// "视觉识别中断", a refused expansion "涨缩比错误,切割退出".
void alignVisionGroup(int group, const std::atomic<bool> *stop = nullptr);

// The vision groups of a zone run of the double-interpolation machine, on
// the zone's thread: group by group from the zone's current vision group on
// (those marked for cutting), the group's marks measured with the zone's own
// buffer and head, then the group cut through the zone's passes. Platform B
// (zones 2 and 3) keeps its place in currentVisionGroup2/currentMarkIndex2
// and its marks in the second mark list; zone 2 sees through the camera at
// offsetX2/offsetY2. A mark not found throws "视觉识别失败，请手动移动相机"
// and stops the production (the other zone ends as on a stop); the next run
// goes on at that mark.
void runZoneVisionGroups(KAutoCuttingProcess &a);
// The marks of one group for a zone run; the fit becomes a.alignTransform.
void alignZoneMarks(KAutoCuttingProcess &a, int group);

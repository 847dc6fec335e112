#pragma once

// Process-wide tables and shared run-time objects. They are built by static
// initialisation before main() and destroyed after it returns; nothing here
// may be used from another file's static initialiser. None of them has a lock
// of its own unless its comment says so.

#include "kautoresetevent.h"

#include <QColor>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace VxStatic {

// ---- Layer scheme ---------------------------------------------------------
// A drawing has 20 layers, 0..19; an entity keeps its layer in the low six
// bits of its flag word, so readers must stay inside 0..layerCount-1.
constexpr int layerCount = 20;

// Display colour of each layer (opaque 24-bit RGB). Layers 2 and 18 share a
// colour; a nearest-colour lookup must prefer the lower layer. Never written.
extern const QList<QColor> layerColors;
// Frozen flag per layer, all false at start (written by the editing dispatcher).
extern QList<bool> layerFrozen;
// Visible flag per layer, all true at start (written by the editing dispatcher).
extern QList<bool> layerVisible;

// ---- Craft key sets -------------------------------------------------------
// Keys of an entity's craft map that are craft items (a craft-item copy keeps
// exactly these).
extern const QStringList craftKeys;
// Keys copied from source to target when an entity's state is copied (every
// clone and every transform).
extern const QStringList copiedCraftKeys;

// ---- Synchronisation objects ----------------------------------------------
// Gantry events of the double-interpolation automatic mode: auto-reset, set at
// start, never closed. A run on gantry X1 takes gantryX1Ready, a run on X2
// gantryX2Ready; the run gives its own event back at its end (and the other
// one as well when it was stopped).
extern KAutoResetEvent gantryX1Ready;
extern KAutoResetEvent gantryX2Ready;
// The same two events under the names the zone runners use.
extern KAutoResetEvent &x1ZoneEvent;
extern KAutoResetEvent &x2ZoneEvent;

// Held by the cut-path queue's producer for one whole computation.
extern QMutex cutQueueMutex;
extern QMutex &cutUnitComputeLock; // the same mutex
// Held while the DXF text renderer draws a text layout into a path device.
extern QMutex textRenderMutex;
// The motion manager's three output locks, always taken in the order
// outputNumberMutex, outputPinMutex, outputWriteMutex:
extern QMutex outputWriteMutex;  // every write of the general output word
extern QMutex outputPinMutex;    // the single-pin read-modify-write
extern QMutex outputNumberMutex; // the numbered and named output updates
// Camera reconnection, exposure changes and the frame-grab loop.
extern QMutex visionCameraMutex;

// ---- Files (relative names, nothing opened at construction) ---------------
extern QFile qmlWarningFile; // "qmlWaring.txt", opened by the run log
extern QFile cmdLogFile;     // "cmdLogFile.txt", opened by the motion polling thread

// ---- Shared values --------------------------------------------------------
// Coordinate system the motion buffer is set to while cutting: "ry" normal,
// "wy" while a cube part is being cut.
extern QString bufferCoordinateMarker;
// Places where the laser is switched along the last interpolated cut path
// (start point of every run after the first); the motion buffer takes points
// from the front when it writes a positioned laser switch.
extern QPolygonF plannedPathPoints;
extern QPolygonF &laserSwitchPoints; // the same list
// Cached hull of the reference entity of the same-shape test.
extern QVector<QPointF> sameShapeHull;

// Job-file "extends" hooks, set by the document around each read and write.
extern std::function<void(const QJsonObject &)> jobExtendsReader;
extern std::function<QJsonObject()> jobExtendsWriter;

// ---- Curve-view colours ---------------------------------------------------
extern const QColor curveBackgroundColor;    // background of curve view and thumbnail
extern const QColor curveAxisColor;          // axes with arrowheads, pen width 2
extern const QColor curveGridColor;          // dashed grid, pen width 1
extern const QColor curvePowerColor;         // speed/power curve
extern const QColor curveFrequencyColor;     // speed/frequency curve
extern const QColor curveSelectedPointColor; // selected point marker fill (radius 3)

} // namespace VxStatic

#pragma once

// The quick DXF import path. A recording reader (KDwgRecorder, a dxflib
// callback object) stores every drawing record of a file as a neutral record
// in a record store, grouped by the block it belongs to, in drawing (world)
// coordinates: angles in radians, arcs counter-clockwise, the object
// coordinate system of each record applied in double precision, layer names
// decoded with the file's codec, colour numbers within 0..256. KDwgInteface
// reads a file into a store and turns the stored records into drawing
// entities, centred on a target point, with a layer per colour.
//
// Files are untrusted: the group stream goes through the same screen as the
// normal DXF import before dxflib sees it, non-finite numbers drop their
// record, block expansion has a cycle and depth guard and a copy cap.

#include "entity/kentity.h"
#include "geometry/offset/kbulgepolyline.h"
#include "ksplineconversion.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <vector>

// One drawing record as read, in world coordinates.
struct KDwgRecord
{
    enum Kind { Point, Line, Arc, Circle, Ellipse, LWPolyline, Polyline, Spline, Insert, Other };
    Kind kind = Other;
    QString layer;
    int colour = 256;      // 0..256; 256 takes the colour of the layer
    bool paperSpace = false;
    double extrusion[3] = {0.0, 0.0, 1.0};

    // Point: p1. Line: p1 -> p2. Arc, circle, ellipse: centre p1. Ellipse:
    // major-axis end relative to the centre p2. Insert: insertion point p1.
    QPointF p1, p2;
    double radius = 0.0;
    double start = 0.0, end = 0.0; // arc angles / ellipse parameters, radians
    bool counterClockwise = true;  // always true once recorded
    double ratio = 1.0;
    int flags = 0;                 // polyline: bit 0 closed
    QList<KBulgeVertex> vertices;
    // A polyline with arcs on a tilted plane: its vertices are in the plane's
    // own coordinates and plane carries them into the drawing, where its arcs
    // are elliptic.
    bool planeMapped = false;
    QTransform plane;
    KSplineRecord spline;
    QString blockName;
    double scaleX = 1.0, scaleY = 1.0, angle = 0.0; // insert, angle in radians
    int columns = 1, rows = 1;
    double columnSpacing = 0.0, rowSpacing = 0.0;
};

// A block definition and its records, in arrival order.
struct dx_ifaceBlock
{
    QString name;
    QPointF basePoint;
    int flags = 0;
    std::vector<KDwgRecord> records;
};

// The record store of one read.
struct dx_ifaceData
{
    QString version;                                   // $ACADVER of the header
    QStringList layers;                                // layer table, file order
    std::vector<std::unique_ptr<dx_ifaceBlock>> blocks; // block definitions, file order
    dx_ifaceBlock model;                               // the drawing itself
    int otherRecords = 0;                              // records of kinds the conversion skips
    int units = 0;                                     // $INSUNITS of the header (0: none declared)
    int invalidRecords = 0;                            // records dropped for their numbers while read
};

class KDwgInteface
{
public:
    // Caps for untrusted files.
    static constexpr int maxBlockDepth = 32;
    // Basic entities that block references may place in the drawing (a
    // group counts its members); each costs about a kilobyte once built.
    static constexpr qint64 maxCopies = 250000;
    static constexpr int maxSplineKnots = 100000;
    static constexpr double maxCoordinate = 1e12;
    // Steps of the walk through block references (every block member visited
    // and every copy placed, in the conversion and in the box that centres
    // it): past this the drawing is refused.
    static constexpr qint64 maxExpansionWork = 2000000;

    // Error codes of the failure line.
    enum Error {
        NoError = 0,
        FileError = 1,
        BadFormat = 2,
        ReaderFailed = 3,
        Unsupported = 4,
        TooLarge = 5,
        Truncated = 6,
        TooMuchWork = 7
    };

    // Reads one file (path in the local 8-bit encoding) into the store. A
    // ".dxf" (any case) goes through dxflib; on failure one line goes to the
    // standard output: "DXF file error: format <version> error <code>". A
    // ".dwg" cannot be read here and gives "DWG file error: format <version>
    // error 4"; any other extension "file extension can be dxf or dwg".
    // Records read before a failure stay in the store.
    bool readDrawing(const QByteArray &path, dx_ifaceData *store, int debugLevel);
    // The same on DXF content already in memory.
    bool readContent(const QByteArray &content, dx_ifaceData *store);
    int lastError() const { return m_error; }

    // The whole conversion: the model block's records moved so that the centre
    // of their box lands on target, block references expanded, scaled about
    // the target from the declared drawing unit to millimetres (an entity
    // that then lies beyond maxCoordinate is left out with a warning). A drawing
    // whose references need more than workCap steps, or place more than
    // maxCopies basic entities (a copied group counts its members), gives
    // nothing, with a warning, and refused() tells so.
    KEntityList toEntities(const QPointF &target);
    bool refused() const { return m_workExceeded || m_copiesCapped; }
    // Records dropped for numbers that give no drawing, while read and in the
    // last conversion; toEntities warns "N 个图元的数值无效，未导入".
    int invalidRecords() const { return (store ? store->invalidRecords : 0) + m_invalidConverted.size(); }
    qint64 workCap = maxExpansionWork;
    // One model record moved by (dx, dy); null when it yields nothing. A block
    // reference gives one group holding every copy of its grid, its members
    // on layer 1, the group on the default layer.
    KEntityHandle convertEntity(const KDwgRecord &record, double dx, double dy);
    // One record of a block definition, unmoved, on the layer of its colour;
    // a nested block reference gives a nested group whose members keep their
    // layers.
    KEntityHandle convertBlockEntity(const KDwgRecord &record);
    // The box of a record before any move; an empty box adds nothing.
    QRectF entityBounds(const KDwgRecord &record);
    // The layer number of a layer name: 1..16 in order of first use, 0 beyond.
    int layerIndexOf(const QString &name);
    // The layer a record's colour gives. An imported entity never lands on
    // the non-cut layer 0 this way: where the table or the name route says 0,
    // the default cut layer 1 is taken.
    int colourLayer(const KDwgRecord &record);

    // Index of the nearest of the 20 layer colours (sum of absolute
    // differences, first strictly nearer wins, 0 when none is below 765).
    static int nearestLayerColor(int r, int g, int b);

    QMap<QString, int> layerNumbers;
    dx_ifaceData *store = nullptr;

private:
    KEntityHandle convertOne(const KDwgRecord &record, double dx, double dy, bool inBlock);
    KEntityHandle expandInsert(const KDwgRecord &record, double dx, double dy, bool topLevel);
    QRectF insertBounds(const KDwgRecord &record);
    const dx_ifaceBlock *findBlock(const QString &name) const;

    bool spendWork(qint64 steps = 1);
    // Counts what the drawing's splines cost; false (with one warning) past
    // maxImportSplineWork.
    bool spendSplineWork(const KSplineRecord &spline);
    // A spline refused with a reason, told once per reason.
    void warnSpline(const QString &error);
    // Counts the basic entities a reference places (placed, its own count;
    // the top level's also make the drawing's total); false (with one
    // warning) once either passes maxCopies: the drawing is then refused.
    bool takeCopies(qint64 count, qint64 *placed, bool topLevel);

    QStringList m_expanding; // blocks being expanded or measured (cycle guard)
    QSet<const KDwgRecord *> m_invalidConverted;
    qint64 m_copies = 0;
    bool m_copiesCapped = false;
    qint64 m_work = 0;
    bool m_workExceeded = false;
    qint64 m_splineWork = 0;
    bool m_splineWorkWarned = false;
    QStringList m_splineWarnings;
    int m_error = NoError;
};

// The ACI colour table row (0..255) as 0..1 components.
void aciColour(int index, double rgb[3]);

#pragma once

// KDxfImport: the dxflib reader's callback object that turns one DXF file into
// drawing entities. Entities are filed by layer name (top level) or by block
// (inside BLOCK ... ENDBLK); block references are kept in place and expanded
// after the whole file has been read, so a reference may come before the
// definition it names. addToDocument() then hands every collected entity to a
// document, layer by layer in byte order of the layer names.
//
// A file is untrusted input: the group stream is screened before dxflib sees
// it (counts that would make dxflib allocate more than the entity holds, lines
// longer than its line buffer), every exception of the read is caught, block
// nesting, array copies and the entity total are capped, and broken numbers
// drop their entity. Each cap that cuts something off is reported once as a
// warning naming it.

#include "entity/kentity.h"
#include "geometry/offset/kbulgepolyline.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_entities.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTextDecoder>
#include <QTransform>

#include <memory>

#include "kpainterpath.h"
#include <QVector>

#include <array>
#include <functional>
#include <string>
#include <vector>

class KDocument;
class QTextCodec;

// The linear part (2x2, column-major a c / b d) and the shift that take the
// object coordinates of a 2-D DXF entity to drawing (world x, y) coordinates.
struct KDxfOcs
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0; // x' = a x + b y + ex, y' = c x + d y + ey
    double ex = 0.0, ey = 0.0;
    bool identity = true;

    // The arbitrary-axis map of the extrusion direction (nx, ny, nz) at the
    // given elevation; identity for (0, 0, 1) and for a zero vector.
    static KDxfOcs fromExtrusion(double nx, double ny, double nz, double elevation = 0.0);
    QPointF map(double x, double y) const { return QPointF(a * x + b * y + ex, c * x + d * y + ey); }
    bool mirrors() const { return a * d - b * c < 0.0; }
    // True when circles stay circles: a turn, a mirror or both. A tilted
    // plane shows its circles as ellipses.
    bool keepsCircles() const;
    QTransform transform() const { return QTransform(a, c, b, d, ex, ey); }
    // A polyline given in the plane's coordinates, in the drawing: mapped
    // vertices (bulges negated by a mirror) while circles stay circles, else
    // a spline whose arcs are the elliptic arcs they project to. Null for
    // fewer than two vertices.
    KEntityHandle mapPolyline(const QList<KBulgeVertex> &vertices) const;
    // The entity carried through the map (scale and rotation steps of the entity kinds).
    KEntityHandle apply(const KEntityHandle &entity) const;
};

// One element of a layer list or a block: an entity, or a block reference
// waiting for expansion (index into the importer's reference table).
struct KDxfItem
{
    KEntityHandle entity;
    int reference = -1;
    qint64 cost = 0; // edges of the entity's outline, as counted when it was filed
};

Q_DECLARE_TYPEINFO(KDxfItem, Q_MOVABLE_TYPE);

struct KDxfBlock
{
    QPointF basePoint;
    QVector<KDxfItem> items; // entities already moved so that the base point is at the origin
};

class KDxfImport : public DL_CreationAdapter
{
public:
    // Caps for untrusted files.
    static constexpr int maxBlockDepth = 32;
    static constexpr qint64 maxArrayCopies = 100000;
    // Each entity costs about a kilobyte once built.
    static constexpr qint64 maxEntities = 500000;
    static constexpr int maxSplineKnots = 100000;
    // Coordinates, radii and spacings beyond this magnitude drop their entity.
    static constexpr double maxCoordinate = 1e12;
    // Steps of the walk through block references (every block member and
    // array cell visited, every edge built where a reference places an
    // entity): a drawing whose references need more is refused, whatever
    // they import in the end.
    static constexpr qint64 maxExpansionWork = 2000000;
    // Work of one edge built by one placement step (a visit is 1): a line
    // three references deep costs its visit and three steps.
    static constexpr qint64 placementWork = 1;

    // The entity cap of this import (maxEntities unless lowered).
    qint64 entityCap = maxEntities;
    // The work bound of the reference walk (maxExpansionWork unless lowered).
    qint64 workCap = maxExpansionWork;

    KDxfImport();
    ~KDxfImport() override;
    // dxflib's base owns its extrusion through a raw pointer.
    KDxfImport(const KDxfImport &) = delete;
    KDxfImport &operator=(const KDxfImport &) = delete;

    // The codec of the file's texts ("UTF-8" when name is empty); replaces the
    // decoder of this import's text callbacks. Each import has its own, so
    // two imports never mix their codecs.
    void setCodec(const std::string &name);
    QTextDecoder *decoder();
    // A layer name of the file as text, decoded with the file's codec.
    QString layerName(const std::string &bytes) const;

    // Reads a whole DXF file given as bytes and expands its block
    // references. False (with the reason in *error) when dxflib failed or
    // threw, the content holds no DXF section or entity, the file ends
    // before its last section is closed or before "0 / EOF", a BLOCK is
    // not closed by ENDBLK (before the next BLOCK or the end of its section),
    // or the references need more work than workCap. What was collected before a
    // failure stays collected.
    bool readContent(const QByteArray &content, QString *error = nullptr);

    // Hands the collected entities over, in byte order of the layer names and
    // arrival order within a layer: layerIndex gives the layer of a name, add
    // receives each entity with its layer and order number set (1, 2, ...
    // across the whole import). Progress is reported unless silent.
    void addEntities(const std::function<int(const QString &)> &layerIndex,
                     const std::function<void(const KEntityHandle &)> &add, bool silent);
    // The same into a document (layerIndexForName, addEntities with change
    // marking). The entities are handed over: the importer holds none of
    // them afterwards.
    void addToDocument(KDocument *document, bool silent);

    // Warnings raised while reading or expanding (each also logged once).
    const QStringList &warnings() const { return m_warnings; }
    // Number of top-level entities collected so far (references expanded).
    int collectedCount();

    // ---- dxflib callbacks --------------------------------------------------
    void addBlock(const DL_BlockData &data) override;
    void endBlock() override;
    void addTextStyle(const DL_StyleData &data) override;
    void addPoint(const DL_PointData &data) override;
    void addLine(const DL_LineData &data) override;
    void addArc(const DL_ArcData &data) override;
    void addCircle(const DL_CircleData &data) override;
    void addEllipse(const DL_EllipseData &data) override;
    void addPolyline(const DL_PolylineData &data) override;
    void addVertex(const DL_VertexData &data) override;
    void addSpline(const DL_SplineData &data) override;
    void addControlPoint(const DL_ControlPointData &data) override;
    void addFitPoint(const DL_FitPointData &data) override;
    void addKnot(const DL_KnotData &data) override;
    void addInsert(const DL_InsertData &data) override;
    void addMTextChunk(const std::string &text) override;
    void addMText(const DL_MTextData &data) override;
    void addText(const DL_TextData &data) override;
    void endEntity() override;
    void endSequence() override;
    void endSection() override;
    // Header variables: the drawing unit ($INSUNITS).
    void setVariableInt(const std::string &key, int value, int code) override;

    // ---- collected state (read by tests) --------------------------------
    std::string currentBlock;
    QMap<std::string, KDxfBlock> blocks;
    QMap<std::string, QVector<KDxfItem>> layerEntities;
    bool closed = false;
    QList<KBulgeVertex> vertices;
    int degree = 0;
    QVector<QPointF> controlPoints;
    QVector<double> weights;
    QVector<QPointF> fitPoints;
    QVector<double> knots;
    QByteArray mtextBuffer;
    QMap<QString, DL_StyleData> textStyles;
    std::string codecName = "utf8";
    // The unit code the header declares (0 when none); the collected
    // entities are scaled from it to millimetres when references are expanded.
    int drawingUnits = 0;

private:
    struct Reference
    {
        DL_InsertData data;
        KDxfOcs ocs;
    };

    // The add rule: paper space dropped, filed under the current block (moved
    // by its base point) or under the layer of the current attributes.
    void addItem(KEntityHandle entity);
    void addReferenceItem(const Reference &reference);
    // The list of layerEntities under the layer of the current attributes ("0" for none).
    QVector<KDxfItem> &currentLayerItems();
    void warnOnce(const QString &key, const QString &text);
    KDxfOcs currentOcs(double elevation);
    void finishPolyline();
    void finishSpline();
    // The outlines of a rendered text as splines in one group, filed through
    // the add rule; a text without outline adds nothing.
    void addTextOutlines(const QList<KPainterPath> &paths);
    // The style of a style name (a missing one: font "txt", plain).
    DL_StyleData textStyle(const std::string &name) const;

    std::unique_ptr<QTextDecoder> m_decoder;
    QTextCodec *m_codec = nullptr;

    // Expansion of references after reading: one step per reference on the
    // way from an entity of a block to the drawing.
    struct ExpansionStep
    {
        const Reference *reference = nullptr;
        double dx = 0.0, dy = 0.0; // insertion point plus array offset
        QPointF shift;             // then moved by this (base point of the enclosing block)
        KEntityHandle apply(const KEntityHandle &entity) const;
    };
    void expandAll();
    // The walk of addEntities: add gets each handle (it may take it); with
    // take the result is let go afterwards.
    template <typename Add>
    void handOver(const std::function<int(const QString &)> &layerIndex, const Add &add, bool silent, bool take);
    // One step of the reference walk; false once the work bound is passed.
    bool spendWork(qint64 steps = 1);
    // What the drawing receives of one layer.
    using Entities = QVector<KEntityHandle>;
    void expandItems(const QVector<KDxfItem> &items, std::vector<ExpansionStep> &steps, Entities *out,
                     const QPointF &basePoint);
    void expandReference(const Reference &reference, std::vector<ExpansionStep> &steps, Entities *out,
                         const QPointF &shift);
    void emitEntity(const KEntityHandle &entity, const std::vector<ExpansionStep> &steps, Entities *out);
    bool countEntity();
    // Counts the edges of what the drawing receives; false past maxImportEdges.
    bool countEdges(qint64 edges);

    std::vector<Reference> m_references;
    QVector<KDxfItem> *m_layerItems = nullptr; // the list of m_layerItemsName in layerEntities
    std::string m_layerItemsName;
    struct LayerSlot
    {
        std::string name;
        QVector<KDxfItem> *items = nullptr; // the list of name in layerEntities
    };
    std::array<LayerSlot, 64> m_layerSlots;
    QList<std::string> m_expanding;
    QMap<std::string, Entities> m_layerResult;
    bool m_expandedDone = false;
    qint64 m_entityCount = 0;
    bool m_entityCapHit = false;
    qint64 m_work = 0;
    bool m_workExceeded = false;
    qint64 m_splineWork = 0;
    qint64 m_edgeCount = 0;
    bool m_inPolyline = false;
    KDxfOcs m_polylineOcs;
    bool m_polylineIsSequence = false;
    bool m_inSpline = false;
    int m_recognised = 0;
    int m_droppedBroken = 0;
    QStringList m_warnings;
    QStringList m_warnedKeys;
};

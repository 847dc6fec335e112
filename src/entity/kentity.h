#ifndef KENTITY_H
#define KENTITY_H

// KEntity: the base of every drawing entity of a job (points, lines,
// polylines, splines, arcs, circles, ellipses, groups, images, texts, barcodes,
// hatches, components). It carries what every kind shares: the 32-bit state
// word, the cut order number, the craft map, a free attribute map and four
// caches (edge chain, full cut path, bounding rectangle, drawing cache).
//
// An entity's geometry never changes after construction: every transform,
// reversal and clone returns a new entity through KEntityHandle, which takes
// the base state from copyPropertiesTo() or copyPropertiesTranslated(). Only
// the state word, the order number, the craft map and the attributes change in
// place. Reading the caches may rewrite them (they are mutable), so one entity
// is used by one thread at a time.

#include "craft/kcraftmap.h"
#include "craft/kedgechain.h"
#include "craft/kentitytype.h"
#include "geometry/kcutpath.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSharedPointer>
#include <QVariantMap>
#include <QLineF>
#include <QVector>

#include <array>
#include <memory>

class KEntity;
class KCutPathNode;
class KDrawingView;
class QPainter;

// Shared handle of an entity; two handles are equal when they hold the same entity.
using KEntityHandle = QSharedPointer<KEntity>;
using KEntityList = QList<KEntityHandle>;

// Screen polylines of an entity per detail level 0..4 (five entries in every member).
struct KEntityDrawCache
{
    static constexpr int levelCount = 5;

    // The polylines of each level, made on the first drawing through the
    // level cache: an entity is built on every transform and most are never
    // drawn that way, so an entity without them holds one null pointer
    // instead of the five levels in place.
    struct Levels
    {
        std::array<bool, levelCount> cutPathValid{};
        std::array<QList<KCutPath>, levelCount> cutPathPieces;
        std::array<QList<QPolygonF>, levelCount> cutPathPolygons;
        std::array<bool, levelCount> contourValid{};
        std::array<KCutPath, levelCount> contourPaths;
        std::array<QPolygonF, levelCount> contourPolygons;
    };
    Levels &levels()
    {
        if (!m_levels)
            m_levels = std::make_unique<Levels>();
        return *m_levels;
    }
    bool hasLevels() const { return m_levels != nullptr; }
    bool cutPathValidAt(int level) const { return m_levels && m_levels->cutPathValid.at(std::size_t(level)); }
    bool contourValidAt(int level) const { return m_levels && m_levels->contourValid.at(std::size_t(level)); }

    // What the drawing of one run puts over its polyline, noted at the
    // scale (and arrow switch) it was drawn with, in drawing order: arrows
    // (two strokes), frames of invalid leads, cooling-point marks. The
    // run's first edge flags choose its pen and start mark.
    struct Overlay
    {
        enum Kind : quint8 { Arrow, InvalidLead, CoolPoint };
        struct Mark
        {
            Kind kind;
            QLineF a; // arrow stroke; lead frame (x, y, width, height); mark point (p1)
            QLineF b; // second arrow stroke
        };
        bool valid = false;
        double factor = 0.0;
        bool arrows = false;
        quint16 flags = 0;
        QVector<Mark> marks;
    };
    // The paths and polylines of the last drawing sampled at one pixel
    // (the drawing without the level cache), kept for the tolerance and
    // short-edge merge they were made with: a view that keeps its zoom
    // draws them again as they are.
    struct Sampled
    {
        double tolerance = 0.0;
        bool valid = false;
        bool merged = false;
        QList<KCutPath> pieces;
        QList<QPolygonF> polygons;
        // Per run: what is drawn over its polyline at one scale.
        QList<Overlay> overlays;
    };
    Sampled sampledCutPath;
    // The compensated contour's sampling, drawn only for entities with a
    // compensation: made on its first drawing, none before.
    const Sampled *sampledContour() const { return m_sampledContour.get(); }
    Sampled &keptSampledContour()
    {
        if (!m_sampledContour)
            m_sampledContour = std::make_unique<Sampled>();
        return *m_sampledContour;
    }

    // Clears both valid flags of every level and the sampled drawings.
    void invalidate();

private:
    std::unique_ptr<Levels> m_levels;
    std::unique_ptr<Sampled> m_sampledContour;
};

// A cut path that is empty for nearly every entity (the scrap break-up grid):
// held behind one pointer, none while empty. Reads as a KCutPath.
class KSparseCutPath
{
public:
    KSparseCutPath() = default;
    KSparseCutPath(const KCutPath &path) { *this = path; }
    KSparseCutPath(const KSparseCutPath &o) { *this = o.path(); }
    KSparseCutPath(KSparseCutPath &&o) noexcept = default;
    KSparseCutPath &operator=(const KSparseCutPath &o)
    {
        if (this != &o)
            *this = o.path();
        return *this;
    }
    KSparseCutPath &operator=(KSparseCutPath &&o) noexcept = default;
    KSparseCutPath &operator=(const KCutPath &path)
    {
        if (path.isEmpty())
            m_path.reset();
        else if (m_path)
            *m_path = path;
        else
            m_path = std::make_unique<KCutPath>(path);
        return *this;
    }

    bool isEmpty() const { return !m_path || m_path->isEmpty(); }
    const KCutPath &path() const;
    operator const KCutPath &() const { return path(); }
    KEdge last() const { return path().last(); }
    KCutPath translated(double dx, double dy) const { return path().translated(dx, dy); }
    bool operator==(const KSparseCutPath &o) const { return path() == o.path(); }
    bool operator!=(const KSparseCutPath &o) const { return !(*this == o); }

private:
    std::unique_ptr<KCutPath> m_path;
};

class KEntity : public KEdgeChainSource
{
public:
    // Bits of the state word.
    enum StateBit : quint32 {
        LayerMask = 0x3Fu,               // bits 0-5: layer
        NegativeState = 1u << 6,         // inner contour (hole)
        MarkerState = 1u << 7,           // vision marker entity
        SelectedState = 1u << 8,
        CutDoneState = 1u << 9,
        ClosedState = 1u << 10,
        ClockwiseState = 1u << 11,       // runs clockwise in the y-up plane
        CutPathDirtyState = 1u << 12,
        BoundsDirtyState = 1u << 13,
        ManualOrderPendingState = 1u << 15,
        Bit16State = 1u << 16,           // carried by the property copies only
        CutEnabledState = 1u << 17,
        VisionGroupMask = 0xFFu << 18,   // bits 18-25
        FlyCutGroupState = 1u << 26,     // group whose chain is one fly-cut path
        FlyCutKindMask = 7u << 27,       // bits 27-29
        CubeThroughState = 1u << 30,
        FlyCutPatternState = 1u << 31
    };
    static constexpr int VisionGroupShift = 18;
    static constexpr int FlyCutKindShift = 27;

    // The layer rule, one for setLayer() and the job file: the state word
    // keeps the low six bits of the layer as given (0..63; a stored file gets
    // back what it held). A drawing has VxStatic::layerCount (20) layers, so
    // only the reads of the layer tables (colour, visible, frozen) go through
    // boundedLayer(), which brings a layer past the last one down to it.
    static int boundedLayer(int layer);

    // Constructor tag of the kinds: build everything but the edge chain. A
    // translated copy uses it and takes the source's chain moved instead.
    struct DeferredChainTag
    {
    };
    static constexpr DeferredChainTag DeferredChain{};

    virtual ~KEntity();

    KEntity(const KEntity &) = delete;
    KEntity &operator=(const KEntity &) = delete;

    // ---- virtual interface -------------------------------------------------
    KEntityType type() const override = 0;
    virtual KEntityHandle translated(double dx, double dy) const = 0;
    virtual KEntityHandle clone() const = 0;
    virtual KEntityHandle reversed() const = 0;
    virtual KEntityHandle scaled(const QPointF &centre, double sx, double sy) const = 0;
    virtual KEntityHandle rotated(const QPointF &centre, double degrees) const = 0;
    virtual KEntityHandle sheared(const QPointF &centre, double shx, double shy) const = 0;
    QVector<QPointF> toPoints(double tolerance) const override = 0;
    virtual QPointF nearestPoint(const QPointF &point) const = 0;
    QList<double> params() const override = 0;
    // Extra snap points; none by default.
    virtual QList<QPointF> innerPoints() const;
    // Paints the entity for a drawing view.
    virtual void draw(QPainter *painter, KDrawingView *view);
    // The kind's own properties for the job file; empty by default.
    virtual QJsonObject extraJson() const;
    // Layer bits := layer AND 63. Kinds with parts pass it on when recursive.
    virtual void setLayer(int layer, bool recursive);
    virtual void setCutEnabled(bool enabled);
    // Start point of the first edge and end point of the last edge of the cut
    // path; the far marker when the cut path is empty.
    virtual QPointF startPoint() const;
    virtual QPointF endPoint() const;

    // ---- state word ----------------------------------------------------------
    // The bits of the state word a drawing view's walk reads; a change of
    // them through setState or setStateWord is noted in the state journal
    // (kentitystatejournal.h). The cut-path and bounds dirty bits, cleared
    // by the caches themselves, are not among them.
    static constexpr quint32 DrawnStateBits = LayerMask | SelectedState | CutDoneState | ClosedState
                                              | ManualOrderPendingState | CutEnabledState;
    bool testState(quint32 bits) const { return (state & bits) != 0; }
    void setState(quint32 bits, bool on) { setStateWord(on ? (state | bits) : (state & ~bits)); }
    // Replaces the whole state word.
    void setStateWord(quint32 word)
    {
        const quint32 changed = word ^ state;
        state = word;
        if (changed & DrawnStateBits)
            noteDrawnStateChange();
    }
    int layer() const { return int(state & LayerMask); }
    bool isClosed() const { return testState(ClosedState); }
    bool isClockwise() const { return testState(ClockwiseState); }
    bool isNegative() const { return testState(NegativeState); }
    bool isCutEnabled() const { return testState(CutEnabledState); }
    int visionGroup() const { return int((state & VisionGroupMask) >> VisionGroupShift); }
    int flyCutKind() const { return int((state & FlyCutKindMask) >> FlyCutKindShift); }

    // Selected and not on a frozen layer.
    bool isSelected() const;
    bool isLayerVisible() const;
    // True when the kind's constructor refused its defining values (not
    // finite, or beyond 1e12) and built the entity empty; readers of stored
    // drawings leave such an entity out.
    bool hasRefusedGeometry() const { return m_refusedGeometry; }
    QColor displayColor() const;

    // ---- caches ----------------------------------------------------------------
    // Bounding rectangle of the cut path (Bezier control polygons flattened).
    QRectF boundingRect() const;
    // The full cut path with all craft, recomputed when marked dirty. The
    // recomputation works on the entity's own craft map (it consumes the
    // one-shot "pclead" marker and stores the applied leads back), so it
    // belongs to the thread that owns the entity; any other thread (a
    // cutting job) uses computeCutPath.
    const KCutPath &cutPath() const;
    // Builds the edge chain at KUserSetting::splineToPolylineTol (a no-op once built).
    void buildEdgeChain() const;

    // ---- cut paths and craft setters (kentitycraft.cpp) ------------------------------
    // The full cut path at the tolerance from a fresh edge chain and a copy
    // of the craft map; the entity is not changed. compensationFailed (when
    // given) tells whether the compensation asked for gave no contour.
    KCutPath computeCutPath(double tolerance, bool *compensationFailed = nullptr) const;
    // The plain contour of a fresh edge chain at the tolerance.
    KCutPath contour(double tolerance) const;
    // That contour offset by the map's compensation; no other craft.
    KCutPath compensatedContour(double tolerance) const;
    // A new circle or polyline entity of the compensated contour, carrying
    // the craft remapped onto it without "cs".
    KEntityHandle createCompensatedEntity(double tolerance, int layer) const;
    // The entity cut apart at its micro-joint gaps (flat polylines, no craft).
    KEntityList bombMicroJoints() const;
    // Scrap break-up lines inside a closed contour, by counts or by spacing.
    static KCutPath breakUpGrid(const KCutPath &contour, bool byCount, int nx, int ny, double spacing);

    // Craft setters of the editing commands. Positions t are fractions of
    // the contour length; a t that is not a number is refused.
    void appendCoolPoint(double t);
    void appendMicroJoint(double t, double width);
    void setEdgeMicroJoint(int edgeIndex, double position, const EdgeMicroJoint &record);
    void setBreakUp(bool enable);
    void setCompensate(bool enable, const CompensateCraftInfo &record);
    void setMutiCircle(bool enable);
    void setOverCut(bool gap, bool enable);
    void setRingCut(bool enable);
    void setStartPoint(double t);
    // Automatic micro-joints and cooling points from the settings of the
    // "自动微连" and "冷却点" dialogs (enable), or none (clear). Points are
    // left alone.
    void setAutoMicroJoint(bool enable);
    void setAutoCoolPoint(bool enable);

    // ---- leads, start point and lead repair (kentityleads.cpp) -----------------------
    // Sets or removes the lead-in, lead-out, "pclead" marker and start point
    // (the start by KUserSetting::startPointType). Not for points.
    void setLead(bool enable, LeadCraftInfo leadIn, LeadCraftInfo leadOut, bool pcLead);
    // Stores the lead-in as it is; no bits set.
    void setLeadIn(const LeadCraftInfo &record);
    void setLeadInFromPoint(double ll, double al, double angle, int type, bool noLaser);
    // The lead pieces of the cut path that fail the clearance check.
    QList<KCutPathNode> invalidLeadPaths(bool endsOnly) const;
    // Stores the kinds of the pieces under "invLead" (-1 first, -2 last), or
    // removes it for none.
    void setInvalidLeads(const QList<KCutPathNode> &nodes);
    // Tries other start points (moveStart) and shorter leads (shrink) for the
    // invalid pieces; returns those that stay invalid.
    QList<KCutPathNode> repairInvalidLeads(bool moveStart, bool shrink, const QList<KCutPathNode> &nodes);
    // The place on the path nearest to the middle of its longest edge.
    KCutPathPosition startPositionOnLongestEdge(const KCutPath &path) const;

    // ---- property copies ---------------------------------------------------------
    void copyPropertiesTo(const KEntityHandle &target) const;
    void copyPropertiesTranslated(const KEntityHandle &target, double dx, double dy) const;
    // Renumbers the edge craft and start point of a freshly reversed entity
    // for the reversed edge order.
    void remapEdgeCraftReversed();

    // ---- maps --------------------------------------------------------------------
    QVariantMap userExtension() const;
    void setUserExtension(const QVariantMap &map);
    // Replaces the craft map and marks the cut path dirty.
    void setCraftMap(const KCraftMap &map);

    // Same-shape test: same edge count, areas within 0.75 and lengths within
    // tolerance (both strict). Groups and fly-cut groups are never alike.
    bool isLikeShape(const KEntity &other, double tolerance) const;

    // ---- job-file form ---------------------------------------------------------------
    // Adds the base keys to a record: "craft", "s" and, when the user
    // extension holds them, "vision" and "visionRealPt". "s" is the state
    // word as it stands, layer bits included.
    void toJson(QJsonObject &object) const;
    // Reads those keys back: craft map, vision data, layer (the low six bits
    // of "s", kept as they are), inner-contour, marker and cut-enabled bits and
    // bits 18-31. Bits 8-16 keep what the kind's constructor gave.
    void fromJson(const QJsonObject &object);

    // ---- edge chain source -------------------------------------------------------
    quint32 chainStateWord() const override { return state; }

    // ---- members -------------------------------------------------------------------
    // The extents, state word and number come first, on the object's first
    // cache line with its virtual table pointer: a paint of a large drawing
    // reads just these of most entities.
    double minX = 0.0; // extents, set by the kind's constructor
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    // Once the entity is built, written through setState or setStateWord
    // (the drawing views follow the drawn bits through the state journal).
    mutable quint32 state = 0;
    qint32 order = 0;
    QVariantMap attributes;
    mutable KCutPath cutPathCache;
    // The contour loops cutPathCache was cut from (compensated when the craft
    // asks for it), kept with it for the lead check.
    // Read through cutContours(): a moved copy whose loop is its own edge
    // chain keeps it empty (contourIsChain).
    mutable QList<KCutPath> cutContourCache;
    mutable KSparseCutPath breakUpPath;
    mutable QRectF boundsCache;
    KCraftMap craft;
    mutable KEdgeChain edgeChain;
    // Set while the craft asks for a compensation that gives no contour: the
    // cut path then follows the plain contour, and cut preparation must not
    // take it for the compensated one.
    mutable bool compensationFailed = false;
    // The contour loop of the cut path is the edge chain itself (a moved copy
    // of an entity cut along its plain contour): it is not stored a second
    // time in cutContourCache.
    mutable bool contourIsChain = false;
    // The cut path is the edge chain itself, edge for edge and bit for bit
    // (set where the cut path is made): a moved copy makes its cut path
    // from its own moved chain.
    mutable bool cutPathIsChain = false;

private:
    // See hasRefusedGeometry (beside the flags above: no padding of its own).
    bool m_refusedGeometry = false;

public:
    mutable KEntityDrawCache drawCache;

    QRectF extentsRect() const { return QRectF(minX, minY, maxX - minX, maxY - minY); }
    // The contour loops the cut path was cut from (see cutContourCache).
    QList<KCutPath> cutContours() const;

protected:
    KEntity();
    // Marks the geometry as refused (see hasRefusedGeometry).
    void refuseGeometry() { m_refusedGeometry = true; }
    // Craft applied to the built edge chain: cutPathCache and breakUpPath.
    void refreshCutPathCache() const;
    // Whether the one stored contour loop is the edge chain, edge for edge.
    bool contourLoopIsChain() const;
    void setExtents(double x0, double y0, double x1, double y1);
    void setExtents(const QRectF &rect);

private:
    // Notes this entity in the state journal (kentitystatejournal.cpp).
    void noteDrawnStateChange() const;
};

// Builds an entity of a concrete kind straight into a handle.
template <typename T, typename... Args>
KEntityHandle makeEntity(Args &&...args)
{
    return QSharedPointer<T>::create(std::forward<Args>(args)...);
}

// Deep copies (each entity's clone) of a list, in order.
KEntityList cloneEntityList(const KEntityList &entities);

#endif // KENTITY_H

#ifndef KEDGECHAIN_H
#define KEDGECHAIN_H

// The edge form of one drawing entity: its contour as an ordered run of line
// and arc edges, with total length, enclosed area and three flags copied from
// the entity's state word. Every entity holds one chain; all craft geometry
// starts from it. Once built, a chain is never rebuilt: entities whose
// geometry changes are new entities with chains of their own.

#include "kentitytype.h"

#include "geometry/kcutpath.h"
#include "geometry/kedge.h"

#include <QList>
#include <QPointF>
#include <QVector>
#include <QtGlobal>

#include <vector>

class KEdgeChain;

// What the chain reads of the entity it is built from. KEntity implements it;
// the chain lives below the entity classes and knows them only through this.
class KEdgeChainSource
{
public:
    // Bits of the entity's state word that the chain copies or reads.
    enum ChainStateBit : quint32 {
        NegativeBit = 1u << 6,
        ClosedBit = 1u << 10,
        ClockwiseBit = 1u << 11,
        FlyCutGroupBit = 1u << 26
    };
    static constexpr int FlyCutKindShift = 27;
    static constexpr quint32 FlyCutKindMask = 7u << FlyCutKindShift;

    virtual KEntityType type() const = 0;
    virtual QList<double> params() const = 0;
    virtual QVector<QPointF> toPoints(double tolerance) const = 0;
    // The entity's 32-bit state word.
    virtual quint32 chainStateWord() const = 0;
    // A component's referenced entity (nullptr when there is none).
    virtual const KEdgeChainSource *chainReferencedEntity() const { return nullptr; }
    // A fly-cut group's members joined into one path by the given fly-cut kind
    // (1 to 4); empty for everything else.
    virtual KCutPath chainFlyCutPath(int flyCutKind, double tolerance) const
    {
        Q_UNUSED(flyCutKind)
        Q_UNUSED(tolerance)
        return KCutPath();
    }

protected:
    ~KEdgeChainSource() = default;
};

class KEdgeChain
{
public:
    enum Flag : quint8 {
        Clockwise = 1u << 0, // copy of the entity's clockwise bit (state bit 11)
        Negative = 1u << 1,  // copy of the inner-contour bit (state bit 6)
        Closed = 1u << 2     // copy of the closed bit (state bit 10)
    };

    std::vector<KEdge> edges; // empty: not built yet
    double length = 0.0;      // sum of the edge lengths
    double area = 0.0;        // absolute area of the 0.05 discretisation
    quint8 flags = 0;

    bool isBuilt() const { return !edges.empty(); }
    bool isClockwise() const { return flags & Clockwise; }
    bool isNegative() const { return flags & Negative; }
    bool isClosed() const { return flags & Closed; }
    void setFlag(Flag f, bool on) { flags = on ? quint8(flags | f) : quint8(flags & ~f); }

    // Fills the chain from the entity's geometry at the chord tolerance used
    // for splines and ellipses. Does nothing when the chain holds edges already,
    // whatever the tolerance.
    void build(const KEdgeChainSource &entity, double tolerance);

    // A copy with every edge moved; length, area and flags kept.
    KEdgeChain translated(double dx, double dy) const;

    // The edges as a cut path.
    KCutPath toCutPath() const { return KCutPath(edges); }

    bool operator==(const KEdgeChain &o) const
    {
        return edges == o.edges && length == o.length && area == o.area && flags == o.flags;
    }
    bool operator!=(const KEdgeChain &o) const { return !(*this == o); }
};

#endif // KEDGECHAIN_H

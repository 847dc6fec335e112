#ifndef KENTITYCOMPONMENT_H
#define KENTITYCOMPONMENT_H

// The containment tree of a drawing (which closed contours hold which
// entities) and the component entity made from it.

#include "kentity.h"

#include <QMap>

// One node of the containment tree: the root has no entity; the children of a
// node are the entities inside its closed contour, keyed by entity address
// (the key order carries no meaning).
struct EntityTreeNode
{
    KEntityHandle entity;
    QMap<const KEntity *, EntityTreeNode> children;
};

// The containment tree of the entities. An entity lies inside a closed contour
// when its box lies within the contour's box (borders included) and its start
// point lies strictly inside the contour's cut path; it ends under every
// closed contour of a level that holds it. Open entities hold nothing. Of two
// closed contours whose start points lie inside each other the larger (by box
// area, the earlier in the list on a tie) holds the smaller; every entity of
// the list appears in the tree at least once. An empty list gives a root
// without children; null handles are left out.
EntityTreeNode buildEntityTree(const KEntityList &entities);

// A tree node as an entity: it refers to one entity and holds the components
// of the entities inside it. Its transforms act on the referred entity and on
// every component below it together, and keep the component's own properties
// (craft, layer, flags). A component of a tree root refers to no entity: it
// has no geometry, and its transforms transform only its children.
class KEntityComponment : public KEntity
{
public:
    explicit KEntityComponment(const EntityTreeNode &node);
    KEntityComponment(const KEntityHandle &entity, const KEntityList &children);
    ~KEntityComponment() override;

    KEntityHandle entity() const { return m_entity; }
    KEntityList children() const { return m_children; }

    KEntityType type() const override { return COMPONMENT; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;

private:
    void takeReferredGeometry();
    template <typename Op>
    KEntityHandle transformedWith(Op op) const;

    KEntityHandle m_entity;
    KEntityList m_children;
};

#endif // KENTITYCOMPONMENT_H

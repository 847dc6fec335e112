#ifndef KENTITYGROUP_H
#define KENTITYGROUP_H

#include "kentity.h"

// Several entities bound into one (type GROUP). The children are what the
// group draws, transforms and cuts; the originals are the source entities of
// a fly-cut pattern group (empty for every other group). Members are shared
// handles: setLayer and setCutEnabled change them in place. Every transform
// builds a new group from the transformed members.
class KEntityGroup : public KEntity
{
public:
    // Deepest nesting of group records a job file is read with; deeper
    // members are left out rather than recursed into without end.
    static constexpr int maxDepth = 64;

    KEntityGroup(KEntityList children, KEntityList originals);
    ~KEntityGroup() override;

    const KEntityList &children() const { return m_children; }
    const KEntityList &originals() const { return m_originals; }
    void setOriginalEntities(const KEntityList &originals);
    // setLayer(own layer, true) on every child and original.
    void syncChildrenLayer();


    KEntityType type() const override { return GROUP; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF &centre, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF &centre, double degrees) const override;
    KEntityHandle sheared(const QPointF &centre, double shx, double shy) const override;
    QVector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF &point) const override;
    QList<double> params() const override;
    void setLayer(int layer, bool recursive) override;
    void setCutEnabled(bool enabled) override;
    QPointF startPoint() const override;
    QPointF endPoint() const override;
    // A fly-cut group's members (copies, in their order) joined into the one
    // path of its fly-cut kind.
    KCutPath chainFlyCutPath(int flyCutKind, double tolerance) const override;

private:
    template <typename Op>
    KEntityHandle mapped(Op op) const;

    KEntityList m_children;
    KEntityList m_originals;
};

#endif // KENTITYGROUP_H

#ifndef KNESTPART_H
#define KNESTPART_H

// Nest items: what a nesting run places (single parts, groups of parts,
// sheets), seen through one interface. Items never change shape; every
// geometric operation returns a new item in a new shared pointer.

#include "knestclipper.h"
#include "knestoutline.h"

#include "entity/kentity.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSharedPointer>
#include <QString>
#include <QVector2D>

class QPainter;
class QColor;

enum KNestItemType { PartBasic = 0, PartGroup = 1, Sheet = 2 };

namespace KNest {

class KNestAbstractPart;

// The shape a part or group was built with, shared by every copy made from
// it (clones, turned and moved copies). The no-fit-polygon cache computes
// the polygons of a key from this record alone, so what it stores never
// depends on which copy, placed where and turned along which path, asked
// first.
struct KNestItemBase
{
    KNestOutline outline; // as built, at angle 0
    QPointF reference;    // its reference point
    // A group's members as built.
    QList<QSharedPointer<KNestAbstractPart>> members;
};
using KNestBaseHandle = QSharedPointer<const KNestItemBase>;

class KNestAbstractPart
{
public:
    virtual ~KNestAbstractPart() = default;

    virtual QString cacheKey() const = 0;
    virtual QString name() const = 0;
    virtual const KNestOutline& outline() const = 0;
    virtual const QList<KCutPath>& holes() const = 0;
    virtual QSharedPointer<KNestAbstractPart> clone() const = 0;
    virtual QSharedPointer<KNestAbstractPart> rotated(const QPointF& centre, double degrees) const = 0;
    virtual QSharedPointer<KNestAbstractPart> translated(const QPointF& offset) const = 0;
    virtual QList<KEntityHandle> toEntities(int layer, bool showBorder, int borderLayer) const = 0;
    virtual int type() const = 0;
    virtual double area() const = 0;
    virtual QSharedPointer<KNestAbstractPart> movedToOrigin() const;
    virtual QImage previewImage(int width, int height, bool debug) const = 0;
    virtual int partCount() const = 0;
    virtual QPolygonF minAreaRect() const;
    virtual double minAreaRectAngle() const;
    virtual double concavityAngle() const;
    virtual double longestHullEdgeAngle() const;
    virtual double selfRowAngle() const;
    virtual QSharedPointer<KNestAbstractPart> concavityAligned() const;
    virtual double selfPitch(const QVector2D& direction) const;
    virtual double angle() const;
    virtual QPointF center() const;

    // Start point of the first edge of the outer contour.
    QPointF referencePoint() const;

    // The shape the item was built with; null for sheets and hand-made items.
    KNestBaseHandle base() const { return m_base; }

protected:
    KNestBaseHandle m_base;
};

using KNestItem = QSharedPointer<KNestAbstractPart>;

// The stored angle after turning by a: reduced only above 360.
double accumulatedAngle(double angle, double a);

// An item's cache key: its name and its angle with four decimals ("name_90.0000").
QString itemKeyText(const QString& name, double angle);
// The angle as a cache key holds it: rounded to four decimals.
double keyAngle(double angle);

class KNestPartBasic : public KNestAbstractPart
{
public:
    // An empty part (the starting object of the copies).
    KNestPartBasic() = default;
    KNestPartBasic(const QString& name, const KEntityHandle& partEntity, const QList<KEntityHandle>& innerEntities,
                   double spacing, bool includeLeads);

    // The part as a shared item, or a null pointer (with a log line) when its
    // outline is degenerate: no outer contour, fewer than three distinct
    // vertices, a self-crossing outer contour, or a coordinate that is not
    // finite. Such a part would let others overlap it.
    static KNestItem create(const QString& name, const KEntityHandle& partEntity,
                            const QList<KEntityHandle>& innerEntities, double spacing, bool includeLeads);
    // The reason the outline is unusable; empty when it is usable.
    static QString outlineDefect(const KNestOutline& outline);
    bool isDegenerate() const { return !m_defect.isEmpty(); }

    QString cacheKey() const override;
    QString name() const override { return m_name; }
    const KNestOutline& outline() const override { return m_outline; }
    const QList<KCutPath>& holes() const override { return m_outline.holes; }
    KNestItem clone() const override;
    KNestItem rotated(const QPointF& centre, double degrees) const override;
    KNestItem translated(const QPointF& offset) const override;
    QList<KEntityHandle> toEntities(int layer, bool showBorder, int borderLayer) const override;
    int type() const override { return PartBasic; }
    double area() const override { return m_area; }
    QImage previewImage(int width, int height, bool debug) const override;
    int partCount() const override { return 1; }
    double angle() const override { return m_angle; }

    KEntityHandle partEntity() const { return m_partEntity; }
    QList<KEntityHandle> innerEntities() const { return m_innerEntities; }

    // Draws the part's entities (as the previews of parts and groups do).
    void drawEntities(QPainter& painter, double scale) const;

private:
    QString m_name;
    QString m_keyName;
    KNestOutline m_outline;
    // Why the outline is unusable (checked as built and after reduction).
    QString m_defect;
    double m_area = 0.0;
    KEntityHandle m_partEntity;
    QList<KEntityHandle> m_innerEntities;
    double m_angle = 0.0;
};

class KNestPartGroup : public KNestAbstractPart
{
public:
    KNestPartGroup() = default;
    // Throws the QString "KNestPartGroup无此组合方式" for a mode of 100 or above.
    KNestPartGroup(const KNestItem& a, const KNestItem& b, int rotationSteps, int combineMode);
    KNestPartGroup(const KNestItem& p, int groupMode);

    void combine(const KNestItem& a, const KNestItem& b, int rotationSteps, int combineMode);
    struct Placement
    {
        double angle = 0.0;
        QPointF offset;
    };
    static Placement searchMinBoundingRect(const KNestItem& a, const KNestItem& b, int steps, const QPointF& centre);
    static Placement searchMinHullArea(const KNestItem& a, const KNestItem& b, int steps, const QPointF& centre);
    static Placement searchMaxPocketFill(const KNestItem& a, const KNestItem& b, int steps, const QPointF& centre);
    static Placement searchNearestCentres(const KNestItem& a, const KNestItem& b, int steps, const QPointF& centre);

    const QList<KNestItem>& memberList() const { return m_members; }
    QList<KNestItem> members() const;

    QString cacheKey() const override;
    QString name() const override { return m_name; }
    const KNestOutline& outline() const override { return m_outline; }
    const QList<KCutPath>& holes() const override { return m_outline.holes; }
    KNestItem clone() const override;
    KNestItem rotated(const QPointF& centre, double degrees) const override;
    KNestItem translated(const QPointF& offset) const override;
    QList<KEntityHandle> toEntities(int layer, bool showBorder, int borderLayer) const override;
    int type() const override { return PartGroup; }
    double area() const override { return m_area; }
    QImage previewImage(int width, int height, bool debug) const override;
    int partCount() const override { return m_partTotal; }
    double angle() const override { return m_angle; }

private:
    static Placement search(int mode, const KNestItem& a, const KNestItem& b, int steps, const QPointF& centre);

    QString m_name;
    KNestOutline m_outline;
    double m_area = 0.0;
    int m_partTotal = 0;
    QList<KNestItem> m_members;
    double m_angle = 0.0;
};

// The item at its four quarter turns, each pair placed by the combination mode.
QList<KNestItem> fourCopyBlock(const KNestItem& item, int combineMode);

// ---- outline builders -------------------------------------------------------------
KNestOutline groupEntityOutline(const KEntityHandle& group);
KNestOutline openEntityOutline(const KEntityHandle& entity);
KNestOutline bufferedContourOutline(const KCutPath& contour);
KNestOutline closedPartOutline(const KEntityHandle& part, const QList<KEntityHandle>& inner, bool includeLeads);
KNestOutline entityOutline(const KEntityHandle& entity, bool asOuter, bool includeLeads);
KNestOutline contourOutline(const KCutPath& contour, bool asOuter);
// Tolerance of contourOutline for a part of mean size s.
double contourOutlineTolerance(double meanSize);
QList<KCutPath> leadEdgeRuns(const KCutPath& path);
QList<KCutPath> ringCutEdgeRuns(const KCutPath& path, bool reverse);
KNestOutline mergeLeadRuns(const KNestOutline& outline, const QList<KCutPath>& runs);
KNestOutline mergeRingCutRuns(const KNestOutline& outline, const QList<KCutPath>& runs);
Clip::Paths64 unionPaths(const Clip::Paths64& paths, Clip::FillRule rule);

// ---- preview drawing ----------------------------------------------------------------
extern const char* const nestPreviewColors[5];
void drawHoleContour(QPainter& painter, double scale, const KCutPath& contour);
void drawFilledContour(QPainter& painter, double scale, const KCutPath& contour, const QColor& pen, int colorIndex);
void drawContourEdges(QPainter& painter, double scale, const KCutPath& contour, const QColor& pen);

} // namespace KNest

using KNest::KNestPartBasic;
using KNest::KNestPartGroup;

#endif // KNESTPART_H

#ifndef KNESTSHEET_H
#define KNESTSHEET_H

// A sheet of material as a nest item: its usable area (the sheet shrunk by
// the spacing, obstacles grown by it as holes), the placements made on it in
// order with their running totals, and the searches that find where the
// next part or row of parts goes.
//
// Free regions are positions of an item's reference point: the inner NFP of
// the item in the sheet minus the outer NFPs of everything placed. Searches
// take a stop flag another thread may set; a set flag ends the search as if
// the sheet were full.

#include "knestpart.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace KNest {

// One placed item on a sheet.
struct PlacementInfo
{
    bool valid = false;
    KNestItem part;          // the placed item, already at its position
    double usageRatio = 0.0; // used-area ratio of the sheet after this placement
    QPolygonF hull;          // hull of everything placed so far
    QRectF bounds;           // bounding rectangle of everything placed so far
    NfpEntry region;         // free region the position was chosen in
};

// The inner entry minus the union of the outer entries, on integer paths.
NfpEntry feasibleRegion(const NfpEntry& inner, const QList<NfpEntry>& outers);

// True when p is a position of the region: inside one of its polygons (odd-even)
// or on its boundary within 1e-6.
bool regionAdmits(const NfpEntry& region, const QPointF& p);
// True when p lies inside the entry (odd-even over its polygons) farther than
// 1e-6 from its boundary: an item there overlaps the one the NFP belongs to.
bool regionInterior(const NfpEntry& entry, const QPointF& p);

class KNestSheet : public KNestAbstractPart
{
public:
    KNestSheet() = default;
    // Throws the QString "间距导致板材消失" when the spacing leaves nothing of
    // the sheet (also for a missing sheet contour or a spacing that is not
    // finite) and "间距导致板材分裂" when it splits the sheet.
    KNestSheet(const QString& name, const KEntityHandle& sheetEntity, const QList<KEntityHandle>& obstacles,
               double spacing);

    // ---- item operations
    QString cacheKey() const override;
    QString name() const override { return m_name; }
    const KNestOutline& outline() const override { return m_outline; }
    const QList<KCutPath>& holes() const override { return m_outline.holes; }
    KNestItem clone() const override;
    KNestItem rotated(const QPointF& centre, double degrees) const override;
    KNestItem translated(const QPointF& offset) const override;
    QList<KEntityHandle> toEntities(int layer, bool showBorder, int borderLayer) const override;
    int type() const override { return Sheet; }
    double area() const override { return m_area; }
    QImage previewImage(int width, int height, bool debug) const override;
    int partCount() const override { return 1; }

    // ---- bookkeeping
    bool appendPlacements(const QList<PlacementInfo>& list);
    bool appendPlacement(const PlacementInfo& p);
    int placedCount() const;
    double usageRatio() const;
    QList<PlacementInfo> takeLastPlacements(int n);
    PlacementInfo takeLastPlacement();
    QList<KEntityHandle> sheetEntities(bool showBorder, int borderLayer) const;
    QList<KEntityHandle> placedPartEntities(int layer, bool showBorder, int borderLayer) const;
    const QList<PlacementInfo>& placements() const { return m_placements; }
    const PlacementInfo& lastAttempt() const { return m_lastAttempt; }
    const QList<QList<QPointF>>& candidateRows() const { return m_candidateRows; }
    KEntityHandle sheetEntity() const { return m_sheetEntity; }
    QList<KEntityHandle> obstacles() const { return m_obstacles; }
    double storedAngle() const { return m_angle; }

    // ---- searches
    NfpEntry freeRegionAmong(const KNestItem& item, const QList<PlacementInfo>& placed, const bool* stop) const;
    NfpEntry freeRegion(const KNestItem& item, const bool* stop) const;
    PlacementInfo findBestPlacement(const KNestItem& item, const bool* stop);
    bool placeOne(const KNestItem& item, const bool* stop);
    QList<PlacementInfo> findPlacements(const KNestItem& item, const bool* stop);
    QList<PlacementInfo> findPlacementsLimited(const KNestItem& item, int n, const bool* stop);
    bool placePart(const KNestItem& item, const bool* stop);
    QList<QPointF> selectRow(const KNestItem& item, const QList<QList<QPointF>>& rows) const;

    // The record of item m placed after `last` (or first when last is null).
    PlacementInfo makeRecord(const KNestItem& m, const PlacementInfo* last) const;

    // Search settings (the system runs with the defaults).
    int selectedRow = 0;
    int cornerRule = 0;      // PlacementDirection
    int cornerReference = 0; // PlacementSelectKind
    int rowSelectMode = 2;
    double regionTolerance = 0.1;

private:
    // findPlacements, handing out the best single placement it started from.
    // rowLimit >= 0: a row of single parts stops at rowLimit + 1 copies
    // (the caller then takes the best single position instead).
    QList<PlacementInfo> findPlacementsFrom(const KNestItem& item, const bool* stop, PlacementInfo* best,
                                            int rowLimit = -1);
    void makeKeyName();
    QPointF cornerPick(const NfpEntry& region, const KNestItem& item) const;

    QString m_name;
    QString m_keyName;
    KEntityHandle m_sheetEntity;
    QList<KEntityHandle> m_obstacles;
    KNestOutline m_outline;
    double m_area = 0.0;
    QList<PlacementInfo> m_placements;
    PlacementInfo m_lastAttempt;
    // Cache keys of items with no free position among the placements as they
    // stand: placements are only added, so the region stays empty until one
    // is taken away (which forgets them all).
    QSet<QString> m_noRoom;
    QList<QList<QPointF>> m_candidateRows;
    double m_angle = 0.0;
};

} // namespace KNest

using KNest::KNestSheet;

#endif // KNESTSHEET_H

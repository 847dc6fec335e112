#ifndef KNESTDEEPNEST_H
#define KNESTDEEPNEST_H

// The genetic nesting strategy: one strategy object holds one candidate (an
// ordered list of parts, each with its own rotation gene) and the sheets to
// fill; run() places the parts one after another at vertices of sampled
// no-fit polygons and leaves the placements and a fitness (lower is better).
//
// Its records live in the namespace DeepNest, because the sheet record shares
// its name with the nest item KNest::KNestSheet; code that uses both writes
// DeepNest::KNestSheet for the record.

#include "knestnfp.h"
#include "knesttightoutline.h"

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cfloat>
#include <functional>

namespace DeepNest {

// The nesting parameters the genetic strategy reads, in the order the nest
// manager keeps them.
struct KNestParamBlock
{
    double partSpacing = 0.1;
    double sheetSpacing = 0.1;
    double curveTol = 0.5;
    int rotateCount = 4;
    int placeSquazeType = 0;
    bool complexPartUseHull = false;
};

// The outline parameters of a part (grown by half the part spacing) or of a
// sheet (shrunk by the sheet spacing less half the part spacing).
KNest::DeepNestOutlineParams outlineParams(const KNestParamBlock& block, bool isPart);

// The strategy's own no-fit-polygon cache; no lock, it belongs to one strategy.
struct DeepNestNfpCache
{
    QHash<QString, QList<QPolygonF>> inner;
    QHash<QString, KNest::NfpPolygons> outer;
};
using DeepNestNfpCacheHandle = QSharedPointer<DeepNestNfpCache>;

// One part of a candidate. The shape block (outline and holes) comes first.
struct KNestComponment : KNest::KNestShapeBlock
{
    double rotationGene = 0.0;
    KEntityHandle entity;
    QList<KEntityHandle> innerEntities;
    double angle = 0.0;
    const KNestParamBlock* params = nullptr;
    DeepNestNfpCacheHandle cache;
    mutable double cachedNetArea = DBL_MAX;
    int id = 0;
    QString textId;
    int rowIndex = -1;   // index of the row in the part (or sheet) list
    int copyNumber = 0;  // running copy number over the whole input

    // Turns outline and holes about the centre of the entity's extents (of
    // the outline's bounding rectangle without an entity). A turn that is not
    // finite changes nothing.
    void rotateBy(double degrees);
    double netArea() const;
    // The drawing entity turned by angle about the centre of its extents and
    // moved by (x, y); null without an entity.
    KEntityHandle placedEntity(double x, double y) const;
    QList<KEntityHandle> placedInnerEntities(double x, double y) const;
    // The id used in cache keys: the text id, or the integer id.
    QString idText() const;
    // A record the strategy can place: an outline of at least three edges,
    // finite and of positive area, with finite holes.
    bool isUsable() const;
    QPointF centre() const;
};

// One placement: the translation applied to the (turned) part.
struct KNestPotision
{
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    qint32 sheetNumber = 0;
    qint32 partId = 0;

    QPointF position() const { return QPointF(x, y); }
};

// A sheet of the genetic strategy (a record, not the nest item).
struct KNestSheet : KNestComponment
{
    QList<KNestComponment> placedParts;
    QList<KNestPotision> positions;
    QList<int> placedIndices; // newest first
    int sheetId = 0;
};

// The points of each placed part's outline at 0.05, moved by its placement
// (pairs beyond the shorter list are left out).
QList<QPointF> placedPartsPoints(const QList<KNestComponment>& parts, const QList<KNestPotision>& positions);
// The drawing entities of the placed parts of a sheet, each turned about the
// centre of its extents and moved by its placement, followed by its inner
// entities treated alike.
QList<KEntityHandle> deepNestPlacedEntities(const KNestSheet& sheet);
// Copies of the sheets, each given the parts and placements whose sheet
// number is its index; placements that name no sheet, or have no part, are
// left out.
QList<KNestSheet> distributePlacementsToSheets(const QList<KNestSheet>& sheets, const QList<KNestPotision>& positions,
                                               const QList<KNestComponment>& parts);

// One filled sheet of a genetic outcome, as a result row shows it: the
// entities of the sheet (layer 0) and of the parts placed on it (part i on
// layer (i mod 10) + 1, counting over the whole call from 1), the 70 x 70
// picture, the used-area ratio of the sheet's net area, the size text and the
// row indices the counts go back to.
struct GeneticResultSheet
{
    int sheetRow = -1;
    QList<int> partRows;
    QList<KEntityHandle> sheetEntities;
    QList<KEntityHandle> partEntities;
    QString image;
    double usageRatio = 0.0;
    QString sizeInfo;
};

// The sheets that received parts, in the order of the sheet list;
// placements whose sheet index names no sheet are left out.
QList<GeneticResultSheet> geneticResultSheets(const QList<KNestSheet>& sheets, const QList<KNestPotision>& positions,
                                              const QList<KNestComponment>& placed);

// What run() is given. No stop flag means never stop; unset callbacks do
// nothing. showImage and showCollisionBorder stand for the manager's and the
// worker's picture switches.
struct DeepNestRunContext
{
    const bool* stop = nullptr;
    std::function<void(double)> progress;
    std::function<void(const QStringList&)> images;
    bool showImage = false;
    bool showCollisionBorder = false;
};

} // namespace DeepNest

class KNestStrategy
{
public:
    virtual ~KNestStrategy();
    virtual void run(DeepNest::DeepNestRunContext& context);
};

class KNestStrategy_DeepNest : public KNestStrategy
{
public:
    KNestStrategy_DeepNest();
    // Copies share no cache: the copy gets its own deep copy, and its part
    // and sheet records point at it.
    KNestStrategy_DeepNest(const KNestStrategy_DeepNest& other);
    KNestStrategy_DeepNest& operator=(const KNestStrategy_DeepNest& other);
    ~KNestStrategy_DeepNest() override;

    // Throws the QString "排样：计算时停止" when the stop flag is seen set and
    // "获取nfp失败" when an outer no-fit polygon comes back empty; the
    // placements made before stay in placedParts and positions.
    void run(DeepNest::DeepNestRunContext& context) override;

    double fitness = 0.0;
    DeepNest::DeepNestNfpCacheHandle nfpCache;
    QList<DeepNest::KNestPotision> positions;
    QList<DeepNest::KNestComponment> placedParts;
    QList<DeepNest::KNestComponment> parts;
    QList<DeepNest::KNestSheet> sheets;
    bool showImages = false;
    int rotationTries = 4;

    // ---- steps of run --------------------------------------------------------
    QList<QPolygonF> innerNfpWithRotations(const DeepNest::KNestSheet& sheet, DeepNest::KNestComponment& part, int tries);
    QList<QPolygonF> cachedInnerNfp(const DeepNest::KNestSheet& sheet, const DeepNest::KNestComponment& part);
    KNest::NfpPolygons cachedOuterNfp(const DeepNest::KNestComponment& placed, const DeepNest::KNestComponment& part);
    QList<QPolygonF> finalNfp(const DeepNest::KNestSheet& sheet, const QList<DeepNest::KNestComponment>& list, int index,
                              const QList<QPolygonF>& regions);
    void placeFirstPart(DeepNest::KNestSheet& sheet, const DeepNest::KNestComponment& part, int index,
                        const QList<QPolygonF>& regions, int sheetNumber);
    // An empty map when the final polygons hold no vertex.
    QVariantMap scorePlacement(DeepNest::KNestSheet& sheet, const QList<DeepNest::KNestComponment>& list, int index,
                               const QList<QPolygonF>& finalPolygons, int sheetNumber);
    QStringList renderRunImages(const QList<DeepNest::KNestComponment>& placed,
                                const QList<DeepNest::KNestPotision>& placements,
                                const DeepNest::KNestSheet& current, const QList<DeepNest::KNestSheet>& sheetCopies,
                                const QList<QPolygonF>& finalPolygons);

    // The parameter block the records refer to (the defaults without one).
    const DeepNest::KNestParamBlock& paramBlock() const;

private:
    void repointCache();
    void checkStop() const;
    void reportProgress(double value) const;

    DeepNest::DeepNestRunContext* m_context = nullptr;
    int m_total = 0;
    int m_placedOnSheet = 0;
    bool m_collisionBorder = false;
};

#endif // KNESTDEEPNEST_H

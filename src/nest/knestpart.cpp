/*
 * Builds the items that nesting places: single parts made from drawing entities, and groups that
 * join two items. A part's constructor derives the outline, checks it, applies the spacing,
 * simplifies it and registers the shape with the NFP cache. A group tries turns of its second
 * member and the vertices of the no-fit polygon as positions, then merges both outlines. Cloning,
 * turning and moving return new items that carry on the name, the build shape and the accumulated
 * angle, since cache keys and cached polygons are worked out from these.
 */
#include "knestpart.h"

#include "knestgeometry.h"
#include "knestmeasures.h"
#include "knestnfpcache.h"

#include "entity/kentitycomposite.h"
#include "entity/kentityconvert.h"

#include <boost/geometry.hpp>

#include <QColor>
#include <QCryptographicHash>
#include <QLineF>
#include <QMutex>
#include <QPainter>

#include <cfloat>
#include <cmath>

namespace bg = boost::geometry;

namespace KNest {

namespace {

quint64 outlineFingerprint(const KNestOutline& o)
{
    // The shape up to translation, at a micrometre grid.
    QCryptographicHash h(QCryptographicHash::Sha1);
    // Subtracting the reference point removes the position, so the same shape drawn elsewhere gets
    // the same fingerprint. Vertices are hashed in contour order.
    const QPointF r = referencePoint(o.outer);
    auto add = [&](const KCutPath& c) {
        for (const KEdge& e : c) {
            const QPointF p = e.startPoint() - r;
            const qint64 v[2] = {qRound64(p.x() * 1e6), qRound64(p.y() * 1e6)};
            h.addData(reinterpret_cast<const char*>(v), sizeof v);
        }
        // The separator marks where a contour ends; without it the same points divided differently
        // between outer contour and holes would hash alike.
        const char sep = '|';
        h.addData(&sep, 1);
    };
    add(o.outer);
    for (const KCutPath& c : o.holes)
        add(c);
    const QByteArray d = h.result();
    quint64 f = 0;
    memcpy(&f, d.constData(), sizeof f);
    return f;
}

} // namespace

QString itemKeyText(const QString& name, double angle)
{
    // Name "A" turned by 90 gives "A_90.0000". Angles that agree to four decimals therefore share
    // a key.
    return QString::asprintf("%s_%.4lf", name.toUtf8().constData(), angle);
}

double keyAngle(double angle)
{
    // Going through the same format as the key gives exactly the angle the key names: 33.33333
    // becomes 33.3333.
    return QString::asprintf("%.4lf", angle).toDouble();
}

double accumulatedAngle(double angle, double a)
{
    double s = angle + a;
    // 270 plus 180 makes 450 and gives 90; sums up to 360 pass unchanged.
    if (s > 360.0)
        s = std::fmod(s, 360.0);
    return s;
}

// ---- shared operations ------------------------------------------------------------

QPointF KNestAbstractPart::referencePoint() const
{
    return KNest::referencePoint(outline().outer);
}

KNestItem KNestAbstractPart::movedToOrigin() const
{
    return translated(-referencePoint());
}

QPointF KNestAbstractPart::center() const
{
    return outline().outer.boundingRect().center();
}

KNestItem KNestAbstractPart::concavityAligned() const
{
    return rotated(center(), concavityAngle());
}

QPolygonF KNestAbstractPart::minAreaRect() const
{
    return KNest::minAreaRect(outline());
}

double KNestAbstractPart::minAreaRectAngle() const
{
    return KNest::minAreaRectAngle(outline());
}

double KNestAbstractPart::longestHullEdgeAngle() const
{
    return KNest::longestHullEdgeAngle(outline());
}

double KNestAbstractPart::concavityAngle() const
{
    return KNest::concavityAngle(outline().outer);
}

double KNestAbstractPart::selfRowAngle() const
{
    // Both sides are this part in its present turn, so the vertices are positions at which an
    // equally turned copy touches it. The row direction is chosen from them.
    const NfpEntry e = KNestNfpCache::instance().outerNfp(*this, *this);
    return rowAngleFromNfpPoints(e.vertices(), outline().outer);
}

// The distance a copy has to move along the direction until it just touches the part: the nearest
// crossing of a ray from the reference point with the part's no-fit polygon against itself. For a
// 10 by 10 square that polygon reaches 10 to each side, so the pitch along x is 10.
double KNestAbstractPart::selfPitch(const QVector2D& direction) const
{
    const NfpEntry e = KNestNfpCache::instance().outerNfp(*this, *this);
    const QPointF r = referencePoint();
    QLineF ray(r, r + QPointF(direction.x(), direction.y()));
    // A zero or non-finite direction has no pitch and gives 0.
    if (ray.length() == 0.0 || !std::isfinite(ray.length()))
        return 0.0;
    // Only the direction counts, not the length of the vector. Crossings farther away than this
    // length are not found.
    ray.setLength(100000.0);
    double best = DBL_MAX;
    for (const QPolygonF& poly : e.polygons()) {
        if (poly.isEmpty())
            continue;
        QPolygonF ring = poly;
        // Without the closing edge the ray could leave through a gap in an open ring and miss its
        // crossing.
        if (!(ring.first() == ring.last()))
            ring.append(ring.first());
        for (int i = 0; i + 1 < ring.size(); ++i) {
            QPointF x;
            // A bounded intersection lies on both segments; crossings of their extensions are
            // ignored.
            if (ray.intersects(QLineF(ring[i], ring[i + 1]), &x) == QLineF::BoundedIntersection) {
                const double d = QLineF(r, x).length();
                if (d < best)
                    best = d;
            }
        }
    }
    return best == DBL_MAX ? 0.0 : best;
}

double KNestAbstractPart::angle() const
{
    return 0.0;
}

// ---- single part --------------------------------------------------------------------

namespace {

// The part's entities keep lazily filled caches (cut path, bounds) that are
// not safe to fill from two threads at once, and nesting threads copy,
// turn and draw one shared part at the same time: those reads take the lock
// of the part entity. Every part has entities of its own (copies get new
// ones), so the locks are spread over a table by the entity's address: the
// threads of a nesting job, each moving its own copies, rarely meet.
QRecursiveMutex& partEntityLock(const void* entity)
{
    // The mutexes are recursive because one thread can take the same one twice: previewImage()
    // holds it while calling drawEntities(), and rotated() while calling clone().
    static QRecursiveMutex locks[64];
    const quintptr a = reinterpret_cast<quintptr>(entity);
    // Low address bits vary little between aligned objects, so they are shifted away and higher
    // bits mixed in before choosing a slot. A null entity maps to slot 0, so parts without an
    // entity can be locked too.
    return locks[(a >> 4 ^ a >> 10) % 64];
}

} // namespace

KNestPartBasic::KNestPartBasic(const QString& name, const KEntityHandle& partEntity,
                               const QList<KEntityHandle>& innerEntities, double spacing, bool includeLeads)
    : m_name(name), m_partEntity(partEntity), m_innerEntities(innerEntities)
{
    // The order of the tests matters: inner entities make a closed part whatever the type, then a
    // group is recognised, then a closed entity, and the rest is treated as open. A null entity
    // leaves the outline empty, which outlineDefect() reports.
    if (partEntity) {
        if (!innerEntities.isEmpty())
            m_outline = closedPartOutline(partEntity, innerEntities, includeLeads);
        else if (partEntity->type() == GROUP)
            m_outline = groupEntityOutline(partEntity);
        else if (partEntity->testState(KEntity::ClosedState))
            m_outline = closedPartOutline(partEntity, {}, includeLeads);
        else
            m_outline = openEntityOutline(partEntity);
    }
    // A self-crossing or flat contour must not reach the offset: it would
    // come back as a body plus a lobe taken for a hole.
    m_defect = outlineDefect(m_outline);
    if (m_defect.isEmpty() && !std::isfinite(spacing))
        m_defect = QStringLiteral("a spacing that is not finite");
    if (m_defect.isEmpty() && spacing != 0.0)
        m_outline.offset(spacing);
    // Simplified after the offset, so that vertices added by the offset are thinned out as well.
    m_outline.reduce(0.01);
    // Above 1500 edges the part is nested by its convex hull, which loses its holes and bays as
    // usable room but bounds the cost of later steps.
    if (m_outline.outer.size() > 1500) {
        logNestInfo(QStringLiteral("图形多段线个数%1过大，自动转成凸包").arg(m_outline.outer.size()));
        m_outline.makeHull();
    }
    // Offset, simplification or hull can bring a new defect, for example a negative spacing that
    // shrinks the contour away. An earlier finding is kept, as it names the first cause.
    if (m_defect.isEmpty())
        m_defect = outlineDefect(m_outline);
    m_area = m_outline.netArea();
    // The outline must be final here, because the fingerprint and the base record are both taken
    // from it. keyName() may replace m_base by the record first registered for the same name and
    // shape, so the base has to be set before that call.
    auto* base = new KNestItemBase;
    base->outline = m_outline;
    base->reference = KNest::referencePoint(m_outline.outer);
    m_base = KNestBaseHandle(base);
    m_keyName = KNestNfpCache::instance().keyName(m_name, outlineFingerprint(m_outline), &m_base);
}

// Returns an empty string for a usable outline, otherwise the reason for rejecting it.
QString KNestPartBasic::outlineDefect(const KNestOutline& outline)
{
    if (outline.outer.isEmpty())
        return QStringLiteral("no outer contour");
    // The two false flags declare a counter-clockwise ring that does not repeat its first point at
    // the end. The loops below drop repeated neighbours and a closing point to match that.
    bg::model::ring<bg::model::d2::point_xy<double>, false, false> ring;
    for (const KEdge& e : outline.outer) {
        const QPointF p = e.startPoint();
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return QStringLiteral("a coordinate that is not finite");
        if (ring.empty() || !(QPointF(ring.back().x(), ring.back().y()) == p))
            ring.emplace_back(p.x(), p.y());
    }
    while (ring.size() > 1 && QPointF(ring.front().x(), ring.front().y()) == QPointF(ring.back().x(), ring.back().y()))
        ring.pop_back();
    // The area test catches flat contours that the count lets through, such as three points on one
    // line.
    if (ring.size() < 3 || outline.outer.area() <= 0.0)
        return QStringLiteral("fewer than three distinct vertices");
    // With a single argument, intersects() tests the ring against itself.
    if (bg::intersects(ring))
        return QStringLiteral("a self-crossing outer contour");
    return QString();
}

// Returns a null item if the outline is unusable, so callers must test the result. Calling the
// constructor directly gives an object even then, with the reason in m_defect.
KNestItem KNestPartBasic::create(const QString& name, const KEntityHandle& partEntity,
                                 const QList<KEntityHandle>& innerEntities, double spacing, bool includeLeads)
{
    KNestPartBasic* p = new KNestPartBasic(name, partEntity, innerEntities, spacing, includeLeads);
    if (p->isDegenerate()) {
        // The message reads the defect from the part, so it must be written before the delete.
        logNestInfo(QStringLiteral("排样零件%1的轮廓不可用（%2），已跳过").arg(name, p->m_defect));
        delete p;
        return KNestItem();
    }
    return KNestItem(p);
}

QString KNestPartBasic::cacheKey() const
{
    return itemKeyText(m_keyName.isEmpty() ? m_name : m_keyName, m_angle);
}

KNestItem KNestPartBasic::clone() const
{
    // The lock belongs to the source's entity and is held until all entities are cloned. The copy
    // has entities of its own, so later work on it locks by a different address.
    QMutexLocker entityLock(&partEntityLock(m_partEntity.data()));
    KNestPartBasic* p = new KNestPartBasic;
    p->m_name = m_name;
    p->m_keyName = m_keyName;
    p->m_base = m_base;
    p->m_outline = m_outline;
    p->m_area = m_area;
    p->m_angle = m_angle;
    p->m_partEntity = m_partEntity ? m_partEntity->clone() : KEntityHandle();
    for (const KEntityHandle& e : m_innerEntities)
        p->m_innerEntities.append(e->clone());
    return KNestItem(p);
}

KNestItem KNestPartBasic::rotated(const QPointF& centre, double degrees) const
{
    QMutexLocker entityLock(&partEntityLock(m_partEntity.data()));
    // A turn by exactly zero is a plain copy, which keeps the coordinates free of rounding from
    // the rotation.
    if (degrees == 0.0)
        return clone();
    KNestPartBasic* p = new KNestPartBasic;
    p->m_name = m_name;
    p->m_keyName = m_keyName;
    // The base stays the shape as built while m_angle adds up the turns made since; together they
    // let the cache compute from the build shape rather than from this copy's rounded coordinates.
    p->m_base = m_base;
    p->m_outline = rotatedOutline(m_outline, centre, degrees);
    // Turning does not change the area, so it is carried over rather than computed again from
    // rounded points.
    p->m_area = m_area;
    p->m_angle = accumulatedAngle(m_angle, degrees);
    p->m_partEntity = m_partEntity ? m_partEntity->rotated(centre, degrees) : KEntityHandle();
    for (const KEntityHandle& e : m_innerEntities)
        p->m_innerEntities.append(e->rotated(centre, degrees));
    return KNestItem(p);
}

KNestItem KNestPartBasic::translated(const QPointF& offset) const
{
    QMutexLocker entityLock(&partEntityLock(m_partEntity.data()));
    KNestPartBasic* p = new KNestPartBasic;
    p->m_name = m_name;
    p->m_keyName = m_keyName;
    p->m_base = m_base;
    p->m_outline = translatedOutline(m_outline, offset);
    p->m_area = m_area;
    // The angle and key name stay the same, so a moved copy has the same cache key and finds the
    // same stored polygons.
    p->m_angle = m_angle;
    p->m_partEntity = m_partEntity ? m_partEntity->translated(offset.x(), offset.y()) : KEntityHandle();
    for (const KEntityHandle& e : m_innerEntities)
        p->m_innerEntities.append(e->translated(offset.x(), offset.y()));
    return KNestItem(p);
}

QList<KEntityHandle> KNestPartBasic::toEntities(int layer, bool showBorder, int borderLayer) const
{
    QMutexLocker entityLock(&partEntityLock(m_partEntity.data()));
    QList<KEntityHandle> out;
    if (showBorder)
        out = m_outline.toEntities(borderLayer);
    // Clones are handed out, so a change of layer never reaches the part's own entities. A layer
    // of 0 or less leaves each entity on its own layer.
    auto add = [&](const KEntityHandle& e) {
        if (!e)
            return;
        KEntityHandle c = e->clone();
        if (layer > 0)
            c->setLayer(layer, true);
        out.append(c);
    };
    add(m_partEntity);
    for (const KEntityHandle& e : m_innerEntities)
        add(e);
    return out;
}

void KNestPartBasic::drawEntities(QPainter& painter, double scale) const
{
    QMutexLocker entityLock(&partEntityLock(m_partEntity.data()));
    if (!m_partEntity)
        return;
    if (m_partEntity->type() == GROUP) {
        for (const KEntityHandle& e : flattenEntity(m_partEntity, false, false))
            drawFilledContour(painter, scale, e->cutPath(), Qt::black, 0);
    } else if (m_partEntity->testState(KEntity::ClosedState)) {
        // The filled outer contour has to come first, since the holes are drawn over it; in the
        // other order the fill would cover them.
        drawFilledContour(painter, scale, m_partEntity->cutPath(), Qt::black, 0);
        for (const KEntityHandle& e : m_innerEntities)
            drawHoleContour(painter, scale, e->cutPath());
    } else {
        drawContourEdges(painter, scale, m_partEntity->cutPath(), Qt::black);
    }
}

namespace {

QImage blankImage(int width, int height)
{
    // A size out of range gives a null image, which callers test before they open a painter on it.
    // At the upper limit, 16384 by 16384 pixels of 4 bytes take 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return QImage();
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Scale and painter transform that centre the rectangle, y up.
double setPreviewTransform(QPainter& p, const QRectF& r, int w, int h)
{
    const double m = std::max(r.width(), r.height());
    // A rectangle without extent or with non-finite size has no scale; callers take the returned 0
    // as nothing to draw and return the blank image.
    if (!(m > 0.0) || !std::isfinite(m))
        return 0.0;
    // The larger side fills nine tenths of the width: a 100 by 50 rectangle in a 200 by 200 image
    // gets scale 1.8 and spans 180 pixels, leaving 10 on either side.
    const double s = 0.9 * w / m;
    const QPointF c = r.center();
    // The negative y scale flips the picture because image rows count downwards, and the shifts
    // bring the rectangle's centre to the middle of the image.
    p.setTransform(QTransform(s, 0, 0, -s, w / 2.0 - s * c.x(), h / 2.0 + s * c.y()));
    return s;
}

} // namespace

QImage KNestPartBasic::previewImage(int width, int height, bool debug) const
{
    QMutexLocker entityLock(&partEntityLock(m_partEntity.data()));
    QImage img = blankImage(width, height);
    if (img.isNull() || !m_partEntity)
        return img;
    QPainter p(&img);
    const double s = setPreviewTransform(p, m_partEntity->boundingRect(), width, height);
    if (s <= 0.0)
        return img;
    drawEntities(p, s);
    // The red lines show the outline used for nesting, including spacing and simplification, on
    // top of the drawn part.
    if (debug) {
        drawContourEdges(p, s, m_outline.outer, Qt::red);
        for (const KCutPath& h : m_outline.holes)
            drawContourEdges(p, s, h, Qt::red);
    }
    return img;
}

// ---- group --------------------------------------------------------------------------

KNestPartGroup::KNestPartGroup(const KNestItem& a, const KNestItem& b, int rotationSteps, int combineMode)
{
    combine(a, b, rotationSteps, combineMode);
}

// Modes below 100 pair the item with a copy of itself turned by 180 degrees and serve as the
// combine mode too. Mode 100 builds a block of four copies and mode 101 a block of three. A null
// item leaves the group without members.
KNestPartGroup::KNestPartGroup(const KNestItem& p, int groupMode)
{
    if (!p)
        return;
    if (groupMode < 100) {
        combine(p, p->rotated(p->referencePoint(), 180.0), 1, groupMode);
    } else if (groupMode == 100) {
        const QList<KNestItem> q = fourCopyBlock(p, 1);
        if (q.size() != 4)
            return;
        // The four copies come already placed, so the pairs and the whole are joined with mode 0,
        // which runs no search.
        KNestItem g1(new KNestPartGroup(q[0], q[1], 0, 0));
        KNestItem g2(new KNestPartGroup(q[2], q[3], 0, 0));
        combine(g1, g2, 0, 0);
    } else if (groupMode == 101) {
        const KNestItem b = p->rotated(p->outline().outer.boundingRect().center(), 180.0);
        // The item and its turned copy are fitted first, then a third, unturned copy is fitted to
        // that pair; both steps look for the best pocket fill.
        KNestItem g(new KNestPartGroup(p, b, 1, 3));
        combine(g, p->clone(), 1, 3);
    }
}

void KNestPartGroup::combine(const KNestItem& a, const KNestItem& b, int rotationSteps, int combineMode)
{
    // Values from 100 on are group modes, understood by the other constructor alone; here they are
    // an error, thrown as a QString.
    if (combineMode >= 100)
        throw QStringLiteral("KNestPartGroup无此组合方式");
    if (!a || !b)
        return;
    // The search and the final placement must use the same centre, because the offset found is
    // valid only for b turned about this point.
    const QPointF c = b->outline().outer.boundingRect().center();
    const int n = std::max(rotationSteps, 1);
    Placement pl;
    // Modes 1 to 4 search for a position; with other modes the default Placement applies.
    if (combineMode >= 1 && combineMode <= 4)
        pl = search(combineMode, a, b, n, c);
    const KNestItem a2 = a->clone();
    // The turn comes before the move, as the offset was measured from the reference point of the
    // turned member.
    const KNestItem b2 = b->rotated(c, pl.angle)->translated(pl.offset);
    m_members.append(a2);
    m_members.append(b2);
    m_partTotal += a2->partCount() + b2->partCount();
    m_outline = mergeOutlines(a2->outline(), b2->outline());
    // The members' keys contain their turns, so one pair joined at different turns gets different
    // names, for example "(A_0.0000,B_180.0000)-1".
    m_name = QStringLiteral("(%1,%2)-%3").arg(a2->cacheKey(), b2->cacheKey()).arg(combineMode);
    m_area = m_outline.netArea();
    auto* base = new KNestItemBase;
    base->outline = m_outline;
    base->reference = KNest::referencePoint(m_outline.outer);
    base->members = m_members;
    m_base = KNestBaseHandle(base);
}

// Tries each turn of b and, for each turn, the vertices of the no-fit polygon as positions where b
// touches a. The score depends on the mode: 1 the area of the common bounding box, 2 the area of
// the common hull, 3 the overlap with the pockets of a, 4 the distance between box centres.
KNestPartGroup::Placement KNestPartGroup::search(int mode, const KNestItem& a, const KNestItem& b, int steps,
                                                 const QPointF& centre)
{
    Placement best;
    // Mode 3 looks for the largest score and starts at 0, so a position that fills no pocket is
    // never accepted. The other modes look for the smallest.
    double bestScore = mode == 3 ? 0.0 : DBL_MAX;
    bool scored = false;
    const KCutPath& ao = a->outline().outer;
    const QRectF ar = ao.boundingRect();
    const QPolygonF apoly = mode == 2 ? ao.toPolygon(0.05) : QPolygonF();
    // The pockets of a stay where they are: taken once for every candidate.
    const QList<KCutPath> pockets = mode == 3 ? concavityPockets(ao) : QList<KCutPath>();
    // The division is between integers, so the step is a whole number of degrees: 8 steps give 45.
    // Callers must pass at least 1.
    const double step = double(360 / steps);
    for (int k = 0; k < steps; ++k) {
        const double alpha = k * step;
        const KNestItem ba = b->rotated(centre, alpha);
        const NfpEntry nfp = KNestNfpCache::instance().outerNfp(*a, *ba);
        const QPointF r = ba->referencePoint();
        const KCutPath& bo = ba->outline().outer;
        const QRectF br = bo.boundingRect();
        const QPolygonF bpoly = mode == 2 ? bo.toPolygon(0.05) : QPolygonF();
        for (const QPointF& p : nfp.vertices()) {
            // A vertex is a place for b's reference point, so the move is its difference from
            // where that point lies now.
            const QPointF t = p - r;
            if (!std::isfinite(t.x()) || !std::isfinite(t.y()))
                continue;
            double score = 0.0;
            bool better = false;
            if (mode == 1) {
                const QRectF u = ar | br.translated(t);
                score = u.width() * u.height();
                // The strict comparison keeps the first of equal positions, so the smallest turn
                // wins and the choice is repeatable.
                better = score < bestScore;
            } else if (mode == 2) {
                QPolygonF pts = apoly;
                pts += bpoly.translated(t);
                score = polygonContour(convexHullOfPoints(pts)).area();
                better = score < bestScore;
            } else if (mode == 3) {
                score = pocketOverlapArea(pockets, bo.translated(t.x(), t.y()));
                better = score > bestScore;
            } else {
                score = QLineF(ar.center(), br.translated(t).center()).length();
                better = score < bestScore;
            }
            if (better) {
                bestScore = score;
                best.angle = alpha;
                best.offset = t;
                scored = true;
            }
        }
    }
    // If no position reaches into a pocket, the smallest bounding box decides instead. The
    // recursion ends after one step because mode 1 does not come back here.
    if (mode == 3 && !scored)
        return search(1, a, b, steps, centre);
    return best;
}

KNestPartGroup::Placement KNestPartGroup::searchMinBoundingRect(const KNestItem& a, const KNestItem& b, int steps,
                                                                const QPointF& centre)
{
    // The step count is raised to at least 1 because search() divides by it; the three functions
    // that follow do the same.
    return search(1, a, b, std::max(steps, 1), centre);
}
KNestPartGroup::Placement KNestPartGroup::searchMinHullArea(const KNestItem& a, const KNestItem& b, int steps,
                                                            const QPointF& centre)
{
    return search(2, a, b, std::max(steps, 1), centre);
}
KNestPartGroup::Placement KNestPartGroup::searchMaxPocketFill(const KNestItem& a, const KNestItem& b, int steps,
                                                              const QPointF& centre)
{
    return search(3, a, b, std::max(steps, 1), centre);
}
KNestPartGroup::Placement KNestPartGroup::searchNearestCentres(const KNestItem& a, const KNestItem& b, int steps,
                                                               const QPointF& centre)
{
    return search(4, a, b, std::max(steps, 1), centre);
}

// Flattens nested groups into their single parts in order, whereas memberList() gives the direct
// members that fourCopyBlock() needs.
QList<KNestItem> KNestPartGroup::members() const
{
    QList<KNestItem> out;
    for (const KNestItem& m : m_members) {
        if (m->type() == PartGroup)
            out.append(static_cast<const KNestPartGroup*>(m.data())->members());
        else if (m->type() == PartBasic)
            out.append(m);
    }
    return out;
}

QString KNestPartGroup::cacheKey() const
{
    return itemKeyText(m_name, m_angle);
}

KNestItem KNestPartGroup::clone() const
{
    KNestPartGroup* g = new KNestPartGroup;
    g->m_name = m_name;
    g->m_outline = m_outline;
    g->m_area = m_area;
    g->m_partTotal = m_partTotal;
    g->m_base = m_base;
    g->m_angle = m_angle;
    // Members are cloned one by one, each under its own entity lock; the group has no entity and
    // needs no lock itself.
    for (const KNestItem& m : m_members)
        g->m_members.append(m->clone());
    return KNestItem(g);
}

KNestItem KNestPartGroup::rotated(const QPointF& centre, double degrees) const
{
    KNestPartGroup* g = new KNestPartGroup;
    g->m_name = m_name;
    g->m_outline = rotatedOutline(m_outline, centre, degrees);
    g->m_area = m_area;
    g->m_partTotal = m_partTotal;
    g->m_base = m_base;
    g->m_angle = accumulatedAngle(m_angle, degrees);
    // Members turn about the same centre as the outline, not about their own, so their arrangement
    // within the group is kept.
    for (const KNestItem& m : m_members)
        g->m_members.append(m->rotated(centre, degrees));
    return KNestItem(g);
}

KNestItem KNestPartGroup::translated(const QPointF& offset) const
{
    KNestPartGroup* g = new KNestPartGroup;
    g->m_name = m_name;
    g->m_outline = translatedOutline(m_outline, offset);
    g->m_area = m_area;
    g->m_partTotal = m_partTotal;
    g->m_base = m_base;
    g->m_angle = m_angle;
    for (const KNestItem& m : m_members)
        g->m_members.append(m->translated(offset));
    return KNestItem(g);
}

QList<KEntityHandle> KNestPartGroup::toEntities(int layer, bool showBorder, int borderLayer) const
{
    QList<KEntityHandle> out;
    if (showBorder)
        out = m_outline.toEntities(borderLayer);
    // The border is drawn once, for the whole group. The members are asked for none, so the border
    // layer passed to them has no effect.
    for (const KNestItem& m : m_members)
        out.append(m->toEntities(layer, false, 3));
    return out;
}

QImage KNestPartGroup::previewImage(int width, int height, bool debug) const
{
    QImage img = blankImage(width, height);
    if (img.isNull())
        return img;
    QPainter p(&img);
    const double s = setPreviewTransform(p, m_outline.outer.boundingRect(), width, height);
    if (s <= 0.0)
        return img;
    for (const KNestItem& m : members()) {
        // The cast holds because members() returns nothing but single parts, however deeply groups
        // are nested.
        const KNestPartBasic* part = static_cast<const KNestPartBasic*>(m.data());
        part->drawEntities(p, s);
        if (debug) {
            drawContourEdges(p, s, part->outline().outer, Qt::red);
            for (const KCutPath& h : part->outline().holes)
                drawContourEdges(p, s, h, Qt::red);
        }
    }
    if (debug) {
        drawContourEdges(p, s, m_outline.outer, Qt::red);
        for (const KCutPath& h : m_outline.holes)
            drawContourEdges(p, s, h, Qt::red);
    }
    return img;
}

// Places four copies turned by 0, 90, 180 and 270 degrees relative to the item. The first pair
// fixes how a copy sits against its neighbour turned by 90, and the same relation is then repeated
// twice. The result is empty for a null item or a failed pair.
QList<KNestItem> fourCopyBlock(const KNestItem& item, int combineMode)
{
    if (!item)
        return {};
    auto centreOf = [](const KNestItem& i) { return i->outline().outer.boundingRect().center(); };
    const KNestItem b = item->rotated(centreOf(item), 90.0);
    const KNestItem g1 = KNestItem(new KNestPartGroup(item, b, 1, combineMode))->clone();
    const QList<KNestItem> m1 = static_cast<const KNestPartGroup*>(g1.data())->memberList();
    if (m1.size() != 2)
        return {};
    KNestItem g2 = g1->rotated(centreOf(g1), 90.0);
    // The first member of the turned pair has the same turn as the last member of the first pair,
    // so matching their reference points lays one on the other. The turned pair's last member then
    // gives the 180 degree copy.
    g2 = g2->translated(m1.last()->referencePoint()
                        - static_cast<const KNestPartGroup*>(g2.data())->memberList().first()->referencePoint());
    const QList<KNestItem> m2 = static_cast<const KNestPartGroup*>(g2.data())->memberList();
    KNestItem g3 = g1->rotated(centreOf(g1), 180.0);
    // The same step again: the pair turned by 180 is laid with its first member on the 180 degree
    // copy, and its last member becomes the copy at 270.
    g3 = g3->translated(m2.last()->referencePoint()
                        - static_cast<const KNestPartGroup*>(g3.data())->memberList().first()->referencePoint());
    const QList<KNestItem> m3 = static_cast<const KNestPartGroup*>(g3.data())->memberList();
    // Members laid on top of one another are listed once, which leaves four copies out of the
    // three pairs.
    return {m1.first(), m1.last(), m2.last(), m3.last()};
}

} // namespace KNest

#include "kviewpieces_p.h"

#include "kdrawingview.h"

#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "entity/kentitydraw.h"
#include "entity/kentitygroup.h"
#include "log/kstatictables.h"

#include <QPainter>

#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>

namespace KViewPieces {

ItemList visibleItems(const KDocument &document, const QRectF &worldBox)
{
    ItemList items;
    const KEntityBox box = entityBox(worldBox);
    if (!isFiniteBox(box) || document.entityIndex.empty())
        return items;
    // Straight from the tree: no handle is copied, so no reference count is
    // touched for the entities of a frame.
    items.reserve(document.entityIndex.size());
    document.entityIndex.query(boost::geometry::index::intersects(box),
                               boost::make_function_output_iterator([&items](const KEntityIndexEntry &entry) {
                                   if (entry.second)
                                       items.push_back(&entry.second);
                               }));
    return items;
}

bool hasPieces(const KEntity &entity)
{
    switch (entity.type()) {
    case GROUP:
    case TEXT:
    case BARCODE:
    case HATCH: return true;
    default: return false;
    }
}

KEntityList pieces(const KEntityHandle &entity, bool expandCutAsOne, bool flyCutMembers)
{
    if (!entity || !hasPieces(*entity))
        return {entity};
    return flattenEntity(entity, expandCutAsOne, flyCutMembers);
}

bool drawsAsOnePoint(const KEntity &entity, double factor)
{
    switch (entity.type()) {
    case LINE:
    case POLYLINE:
    case SPLINE:
    case ARC:
    case CIRCLE:
    case ELLIPSE:
        return !(factor * std::max(entity.maxX - entity.minX, entity.maxY - entity.minY) >= 5.0);
    default:
        return false;
    }
}

void PointBatch::add(const QColor &color, const QPointF &point)
{
    const QRgb key = color.rgba();
    for (auto &run : m_runs) {
        if (run.first == key) {
            run.second.append(point);
            return;
        }
    }
    QPolygonF run;
    run.append(point);
    m_runs.emplace_back(key, std::move(run));
}

void PointBatch::flush(QPainter *painter)
{
    for (const auto &run : m_runs) {
        painter->setPen(KEntityDraw::cosmeticPen(QColor::fromRgba(run.first)));
        painter->drawPoints(run.second);
    }
    m_runs.clear();
}

LayerVisibility::LayerVisibility()
{
    for (int layer = 0; layer < int(m_visible.size()); ++layer)
    {
        m_visible[layer] = VxStatic::layerVisible.value(KEntity::boundedLayer(layer), true);
        m_frozen[layer] = VxStatic::layerFrozen.value(KEntity::boundedLayer(layer), false);
    }
}

KEntityList childPieces(const KEntityHandle &entity)
{
    if (!entity || entity->type() != GROUP)
        return {};
    return static_cast<const KEntityGroup *>(entity.data())->children();
}

void refreshOrder(KDocument &document)
{
    document.orderedEntities();
}

void drawVisionGroups(QPainter *painter, KDocument &document, const KDrawingView *view)
{
    QList<QList<QPointF>> marks;
    const QList<QRectF> groups = document.visionGroups(marks);
    const QPen red = QPen(Qt::red, 0.0);
    QFont font = painter->font();
    font.setPointSize(10);
    for (int g = 0; g < groups.size(); ++g) {
        const QRectF r = groups.at(g);
        // A group without entities keeps its number and draws nothing.
        if (r.isNull())
            continue;
        const QRectF grown = r.normalized().adjusted(-1.0, -1.0, 1.0, 1.0);
        painter->setPen(red);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(grown);
        painter->save();
        painter->resetTransform();
        const QPointF corner = view->worldToScreen(QPointF(grown.left(), grown.bottom()));
        const QRectF disc(corner - QPointF(10.0, 10.0), QSizeF(20.0, 20.0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawEllipse(disc);
        painter->setPen(QPen(Qt::white, 1.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(disc);
        painter->setPen(QPen(Qt::red, 1.0));
        painter->setFont(font);
        painter->drawText(disc, Qt::AlignCenter, QString::number(g));
        painter->restore();
    }
    painter->save();
    painter->resetTransform();
    painter->setFont(font);
    for (const QList<QPointF> &group : marks) {
        for (int i = 0; i < group.size(); ++i) {
            const QRectF disc(view->worldToScreen(group.at(i)) - QPointF(10.0, 10.0), QSizeF(20.0, 20.0));
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::green);
            painter->drawEllipse(disc);
            painter->setPen(QPen(Qt::white, 1.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(disc);
            painter->setPen(QPen(Qt::black, 1.0));
            painter->drawText(disc, Qt::AlignCenter, QString::number(i + 1));
        }
    }
    painter->restore();
}

} // namespace KViewPieces

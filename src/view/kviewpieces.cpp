#include "kviewpieces_p.h"

#include "kdrawingview.h"

#include "document/kdocument.h"

#include <QPainter>

namespace KViewPieces {

std::vector<KEntityHandle> visibleItems(KDocument &document, const QRectF &worldBox)
{
    std::vector<KEntityHandle> items;
    const auto hits = document.queryEntities(worldBox);
    items.reserve(hits.size());
    for (const auto &hit : hits)
        if (hit.second)
            items.push_back(hit.second);
    return items;
}

KEntityList pieces(const KEntityHandle &entity, bool expandCutAsOne, bool flyCutMembers)
{
    Q_UNUSED(expandCutAsOne)
    Q_UNUSED(flyCutMembers)
    // No kind with members exists yet: every entity is its own piece.
    return {entity};
}

KEntityList childPieces(const KEntityHandle &entity)
{
    Q_UNUSED(entity)
    return {};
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

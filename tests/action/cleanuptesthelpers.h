#pragma once

// What the clean-up and craft command tests share: small drawings and a
// fingerprint of a document that two states of the drawing are compared by.

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "craft/kcraftmap.h"

#include <QJsonDocument>
#include <QMetaType>
#include <QStringList>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(KEntityHandle)

namespace CleanupTest {

inline KEntityHandle polyline(const QList<QPointF> &points, int layer = 1)
{
    QList<KBulgeVertex> v;
    for (const QPointF &p : points)
        v.append(KBulgeVertex(p.x(), p.y(), 0.0));
    const KEntityHandle e = makeEntity<KEntityPolyline>(v);
    e->setLayer(layer, true);
    return e;
}

inline KEntityHandle rect(double x, double y, double w, double h, int layer = 1)
{
    return polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, layer);
}

inline KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1)
{
    const KEntityHandle e = makeEntity<KEntityLine>(x1, y1, x2, y2);
    e->setLayer(layer, true);
    return e;
}

// A closed polyline through n points of a circle.
inline KEntityHandle ngon(double cx, double cy, double r, int n, double phase = 0.0)
{
    QList<QPointF> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = phase + 2 * M_PI * (i % n) / n;
        pts.append(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return polyline(pts);
}

inline double totalLength(const KEntityList &list)
{
    double l = 0;
    for (const KEntityHandle &e : list) {
        e->buildEdgeChain();
        l += e->edgeChain.length;
    }
    return l;
}

// One line per entity: kind, defining values, state bits that matter (no
// selection, no cache marks), order number and craft; sorted, so that the
// document's walk order does not count.
inline QStringList fingerprint(const KDocument *doc)
{
    const quint32 ignored = KEntity::SelectedState | KEntity::CutPathDirtyState | KEntity::BoundsDirtyState
                            | KEntity::CutDoneState;
    QStringList out;
    for (const KEntityHandle &e : doc->entities()) {
        QStringList values;
        for (double v : e->params())
            values.append(QString::number(v, 'g', 15));
        const QByteArray craft = QJsonDocument(craftMapToJson(e->craft)).toJson(QJsonDocument::Compact);
        out.append(QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(int(e->type()))
                       .arg(values.join(','))
                       .arg(e->state & ~ignored, 0, 16)
                       .arg(e->order)
                       .arg(QString::fromUtf8(craft)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace CleanupTest

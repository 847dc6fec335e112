// KActionDispatch: the two diagnostic commands beside compensation. testOffset
// draws the edges of the selected cut paths moved 10 mm outwards, with the
// corner lines that join consecutive moved edges; testOffset2 runs the open
// dialog and forgets the answer.

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentityconvert.h"
#include "view/kundocommand.h"

#include <QLineF>
#include <QtMath>

#include <cmath>
#include <vector>

namespace {

constexpr double kTestOffsetDistance = 10.0;
constexpr double kTestOffsetReach = 1000000.0;

bool finitePoint(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// The corner of two consecutive moved edges: b run on forward from its start,
// a run back from its start, each over kTestOffsetReach. False when they are
// parallel, degenerate or meet beyond either reach.
bool offsetCorner(const KEdge &b, const KEdge &a, QPointF *corner)
{
    const QPointF bs = b.startPoint(), be = b.endPoint(), as = a.startPoint(), ae = a.endPoint();
    if (!finitePoint(bs) || !finitePoint(be) || !finitePoint(as) || !finitePoint(ae))
        return false;
    QLineF forward(bs, be);
    QLineF backward(as, as + (as - ae));
    if (forward.length() <= 0.0 || backward.length() <= 0.0)
        return false;
    forward.setLength(kTestOffsetReach);
    backward.setLength(kTestOffsetReach);
    QPointF x;
    if (forward.intersects(backward, &x) != QLineF::BoundedIntersection || !finitePoint(x))
        return false;
    *corner = x;
    return true;
}

} // namespace

void KActionDispatch::testOffset()
{
    if (editRefused("testOffset", true))
        return;
    KEntityList added;
    auto add = [&added](const KEntityHandle &e) {
        if (e && KDocument::canHold(e))
            added.append(e);
    };
    for (const KEntityHandle &entity : document()->selectedEntities()) {
        const bool againstNormal = entity->testState(KEntity::ClockwiseState);
        // An arc has no moved copy: it keeps its place in the cycle, adds
        // nothing and gives its neighbours no corner.
        std::vector<KEdge> moved;
        std::vector<bool> isMoved;
        for (const KEdge &edge : entity->cutPath().edges()) {
            isMoved.push_back(!edge.isArc());
            moved.push_back(isMoved.back() ? edge.offsetLine(kTestOffsetDistance, againstNormal) : KEdge());
            if (isMoved.back())
                add(edgeToEntity(moved.back()));
        }
        const std::size_t n = moved.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t next = (i + 1) % n;
            if (!isMoved[i] || !isMoved[next])
                continue;
            const KEdge &b = moved[i];
            const KEdge &a = moved[next];
            QPointF corner;
            if (!offsetCorner(b, a, &corner))
                continue;
            add(makeEntity<KEntityLine>(b.endPoint().x(), b.endPoint().y(), corner.x(), corner.y()));
            add(makeEntity<KEntityLine>(corner.x(), corner.y(), a.startPoint().x(), a.startPoint().y()));
        }
    }
    pushOnOwnDocument(new KModifyEntityCommand({}, added, QStringLiteral("testOffset")));
}

void KActionDispatch::testOffset2()
{
    fileDialogs().open(tr("打开文件"), QString(),
                       QStringLiteral("All files (*.vxc *.dxf);;Varnex files (*.vxc);;DXF files (*.dxf)"));
}

// Diagnostic test commands: marks and simplified outlines added as new
// entities (one undo step each), and entity data printed to the standard
// output. They change no entity of the drawing.

#include "kactiondispatch.h"
#include "kdiagnostics.h"

#include "document/kdocument.h"
#include "entity/kentities.h"
#include "entity/kentityconvert.h"
#include "entity/kentitygroup.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>

namespace {

// Runs diagnostic commands on the selection, each working only through the current document and
// the dispatcher's undo stack. The commands that add entities share one path: they read the
// selected entities, gather marks or outlines in a list, and push a single undo command whose
// removal list is empty. Nothing is pushed when the list stays empty. The printing command only
// reads layers and writes them line by line through printLine.
KDocument *current() { return KDocument::currentDocument(); }

KEntityList orderedSelection()
{
    // Without a current document the result is an empty list, so the loops of the callers run zero
    // times and nothing is pushed.
    KDocument *doc = current();
    return doc ? doc->orderedSelectedEntities() : KEntityList();
}

// The step the diagnostics discretise with; a setting that is not a usable
// step falls back to 0.01.
double discretiseStep()
{
    // Both tests are needed: infinity would pass the test against zero, and zero or a negative
    // number is finite.
    const double step = KUserSetting::instance()->splineToPolylineTol();
    return std::isfinite(step) && step > 0 ? step : 0.01;
}

void printLine(const QByteArray &text)
{
    std::fputs(text.constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, since standard output to a pipe or file is otherwise held back in a
    // buffer.
    std::fflush(stdout);
}

} // namespace

void KActionDispatch::test_getLongestLine()
{
    KEntityList marks;
    for (const KEntityHandle &e : orderedSelection()) {
        const KCutPath path = e->cutPath();
        const QRectF box = path.boundingRect();
        const KCutPathPosition p = longestLinePoint(path, discretiseStep());
        if (!p.found)
            continue;
        // The radius is a twentieth of the shorter side of the path's box: a box of 200 by 100
        // gives 5.
        const double r = std::min(box.width(), box.height()) / 20.0;
        const KEntityHandle mark = makeEntity<KEntityCircle>(p.point.x(), p.point.y(), r, 0.0, false);
        mark->setLayer(2, true);
        marks.append(mark);
    }
    if (marks.isEmpty())
        return;
    push(new KModifyEntityCommand(KEntityList(), marks, QStringLiteral("test_getLongestLine")));
}

void KActionDispatch::test_getRDP()
{
    KEntityList made;
    for (const KEntityHandle &e : orderedSelection()) {
        const KCutPath d = e->cutPath().discretized(discretiseStep());
        if (d.isEmpty())
            continue;
        // The longest and the mean edge length steer the simplification. Edges of 1, 1 and 4 pass
        // 2 and 3.96. The empty path was skipped above, so the mean never divides by zero.
        double maxLen = 0, total = 0;
        for (const KEdge &edge : d) {
            maxLen = std::max(maxLen, edge.length());
            total += edge.length();
        }
        const KEntityHandle outline = toPolylineEntity(simplifyPathRdp(d, total / d.size(), 0.99 * maxLen));
        if (!outline)
            continue;
        outline->setLayer(2, true);
        made.append(outline);
    }
    if (made.isEmpty())
        return;
    push(new KModifyEntityCommand(KEntityList(), made, QStringLiteral("test_getRDP")));
}

void KActionDispatch::test_simpleCutPath()
{
    QElapsedTimer clock;
    clock.start();
    const double factor = KDrawingView::instance()->factor();
    if (!std::isfinite(factor) || !(factor > 0))
        return;
    // The tolerance shrinks as the view factor grows: a factor of 4 gives 0.25. A factor of zero
    // would make it infinite, hence the test before.
    const double tol = 1.0 / factor;
    KEntityList made;
    for (const KEntityHandle &e : orderedSelection()) {
        const KCutPath merged = mergeShortEdgesToLines(e->cutPath(), tol);
        if (merged.isEmpty())
            continue;
        if (const KEntityHandle outline = toPolylineEntity(merged))
            made.append(outline);
    }
    qInfo().noquote() << "时间" << clock.elapsed() << "ms";
    if (made.isEmpty())
        return;
    push(new KModifyEntityCommand(KEntityList(), made, QStringLiteral("test_simpleCutPath")));
}

void KActionDispatch::test_splineCtrlPoints()
{
    const KEntityList selected = orderedSelection();
    if (selected.size() != 1 || selected.first()->type() != SPLINE)
        return;
    const QList<double> p = selected.first()->params();
    QList<KBulgeVertex> vertices;
    // The parameters are read in threes and the first of each three is skipped. An incomplete
    // three at the end is dropped: 7 values give two vertices. Bulge 0 joins them with straight
    // lines.
    for (int i = 0; i + 2 < p.size(); i += 3)
        vertices.append(KBulgeVertex(p.at(i + 1), p.at(i + 2), 0.0));
    const KEntityHandle polygon = makeEntity<KEntityPolyline>(vertices)->clone();
    push(new KModifyEntityCommand(KEntityList(), KEntityList{polygon}, QStringLiteral("test_splineCtrlPoints")));
}

void KActionDispatch::test_index()
{
    KDocument *doc = current();
    if (!doc)
        return;
    const KEntityList selected = doc->selectedEntities();
    if (selected.size() != 1)
        return;
    const KEntityHandle &e = selected.first();
    if (e->type() != GROUP) {
        printLine(QByteArray::number(e->layer()));
        return;
    }
    // The cast relies on the type test above; a plain entity has already returned.
    const auto *group = static_cast<const KEntityGroup *>(e.data());
    printLine("the group:" + QByteArray::number(e->layer()));
    for (const KEntityHandle &c : group->children())
        printLine("the breakup:" + QByteArray::number(c->layer()));
    for (const KEntityHandle &o : group->originals())
        printLine("the shadowEnts:" + QByteArray::number(o->layer()));
}

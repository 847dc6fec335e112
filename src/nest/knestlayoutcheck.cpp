/*
 * Decides whether placed outlines overlap or leave their sheet, and words the first fault found.
 * The sheet and genetic entry points turn their placements into LayoutShape lists for
 * layoutProblem, which converts the sheet and then each part into a Prepared region. Unusable
 * input is reported before areas are compared; parts reaching off the sheet come next, then
 * overlapping pairs. No state is kept between calls.
 */
#include "knestlayoutcheck.h"

#include "knestclipper.h"
#include "knestgeometry.h"

#include <algorithm>
#include <cmath>

namespace KNest {

namespace {

// Overlap allowed between two outlines, and of an outline beyond the sheet,
// as a share of the smaller part's area.
constexpr double allowedShare = 1e-6;

// A shape ready for clipping: paths lie on the scaled integer grid, while area and box are in
// millimetre units, so the two must not be compared directly.
struct Prepared
{
    Clip::Paths64 paths;
    double area = 0.0; // mm²
    QRectF box;
    bool valid = false;
    // Why it is not valid: a coordinate that is not finite or beyond the
    // range the check takes (empty for an outline without area).
    QString fault;
};

// Largest coordinate the check takes (mm).
constexpr double coordinateLimit = 1e9;

double pathsArea(const Clip::Paths64& paths)
{
    // Clipper gives a hole the opposite sign to its outer ring, so the plain sum already subtracts
    // it: a 100 mm² ring with a 20 mm² hole gives 80.
    double a = 0.0;
    for (const Clip::Path64& p : paths)
        a += Clip::Area(p);
    return a / (clipperScale * clipperScale);
}

// Empty when every coordinate is finite and within the limit.
QString coordinateFault(const QPolygonF& p)
{
    // Runs over the whole ring first, because a NaN compares false with the limit and would pass
    // the range test below.
    for (const QPointF& q : p)
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
            return QStringLiteral("a coordinate that is not finite");
    for (const QPointF& q : p)
        if (std::fabs(q.x()) > coordinateLimit || std::fabs(q.y()) > coordinateLimit)
            return QStringLiteral("a coordinate beyond 1e9 mm");
    return QString();
}

Prepared prepare(const LayoutShape& s)
{
    Prepared out;
    out.fault = coordinateFault(s.outer);
    for (const QPolygonF& h : s.holes)
        if (out.fault.isEmpty())
            out.fault = coordinateFault(h);
    // Leaves before the conversion to integers, since a NaN or an infinite value has no integer
    // counterpart.
    if (!out.fault.isEmpty())
        return out;
    if (s.outer.size() < 3)
        return out;
    const Clip::Path64 outer = toClipperPath(s.outer, false, clipperScale);
    if (outer.size() < 3)
        return out;
    // The outline is its outer ring less its holes, whatever the rings'
    // directions.
    Clip::Clipper64 c;
    c.AddSubject(outer);
    Clip::Paths64 holes;
    for (const QPolygonF& h : s.holes) {
        if (h.size() >= 3)
            holes.push_back(toClipperPath(h, false, clipperScale));
    }
    c.AddClip(holes);
    Clip::Paths64 region;
    if (!c.Execute(Clip::ClipType::Difference, Clip::FillRule::EvenOdd, region))
        return out;
    out.paths = region;
    out.area = std::fabs(pathsArea(region));
    out.box = s.outer.boundingRect();
    // A ring wholly consumed by its holes ends with area 0: invalid, with an empty fault.
    out.valid = out.area > 0.0 && std::isfinite(out.area);
    return out;
}


double commonArea(const Prepared& a, const Prepared& b)
{
    return clippedArea(a.paths, b.paths, Clip::ClipType::Intersection);
}

// The order of the clip arguments matters: the result is what remains of the part once the sheet
// is cut away, so a hole in the sheet counts as outside.
double areaOutside(const Prepared& usable, const Prepared& a)
{
    return clippedArea(a.paths, usable.paths, Clip::ClipType::Difference);
}

LayoutShape shapeOf(const KCutPath& outer, const QList<KCutPath>& holes, const QPointF& offset = QPointF())
{
    LayoutShape s;
    s.outer = outer.toPolygon(0.05).translated(offset);
    for (const KCutPath& h : holes)
        s.holes.append(h.toPolygon(0.05).translated(offset));
    return s;
}

// Adds an item's outline, or the outlines of a group's members by recursion. The group's own
// outline is left out, as it would be compared with its own members. A null item adds nothing.
void collectParts(const KNestItem& item, QList<LayoutShape>& out)
{
    if (!item)
        return;
    if (item->type() == PartGroup) {
        if (const KNestPartGroup* g = dynamic_cast<const KNestPartGroup*>(item.data()))
            for (const KNestItem& m : g->members())
                collectParts(m, out);
        return;
    }
    out.append(shapeOf(item->outline().outer, item->outline().holes));
}

} // namespace

QString layoutProblem(const QList<LayoutShape>& placed, const LayoutShape& usable)
{
    const Prepared sheet = prepare(usable);
    if (!sheet.valid) {
        if (placed.isEmpty())
            return QString();
        return sheet.fault.isEmpty() ? QStringLiteral("the sheet has no usable area")
                                     : QStringLiteral("the sheet has %1").arg(sheet.fault);
    }
    QVector<Prepared> parts;
    parts.reserve(placed.size());
    for (int i = 0; i < placed.size(); ++i) {
        parts.append(prepare(placed[i]));
        if (!parts.last().valid)
            return parts.last().fault.isEmpty() ? QStringLiteral("part %1 has no valid outline").arg(i + 1)
                                                : QStringLiteral("part %1 has %2").arg(i + 1).arg(parts.last().fault);
    }
    for (int i = 0; i < parts.size(); ++i) {
        const double out = areaOutside(sheet, parts[i]);
        if (out > allowedShare * parts[i].area)
            return QStringLiteral("part %1 leaves the sheet by %2 mm²").arg(i + 1).arg(out);
    }
    // Sweep along x: only pairs whose boxes meet are intersected.
    QVector<int> order(parts.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted instead of the parts, so messages can still name a part by its place in
    // the input. The comparison is a valid ordering because prepare has turned NaN coordinates
    // away.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return parts[a].box.left() < parts[b].box.left(); });
    for (int k = 0; k < order.size(); ++k) {
        const Prepared& a = parts[order[k]];
        for (int m = k + 1; m < order.size(); ++m) {
            const Prepared& b = parts[order[m]];
            // With the boxes sorted by left edge, once one starts at or past a's right edge all
            // later ones do too. If a spans 0 to 100, a box starting at 100 can only touch it and
            // ends the search.
            if (b.box.left() >= a.box.right())
                break;
            if (b.box.top() >= a.box.bottom() || a.box.top() >= b.box.bottom())
                continue;
            const double common = commonArea(a, b);
            // The smaller part sets the limit: areas of 10000 and 400 mm² allow 0.0004 mm² in
            // common.
            if (common > allowedShare * std::min(a.area, b.area)) {
                const int i = std::min(order[k], order[m]) + 1, j = std::max(order[k], order[m]) + 1;
                return QStringLiteral("parts %1 and %2 overlap by %3 mm²").arg(i).arg(j).arg(common);
            }
        }
    }
    return QString();
}

QString sheetLayoutProblem(const KNestSheet& sheet)
{
    QList<LayoutShape> placed;
    for (const PlacementInfo& p : sheet.placements())
        collectParts(p.part, placed);
    return layoutProblem(placed, shapeOf(sheet.outline().outer, sheet.outline().holes));
}

// The two lists run in parallel by index, so their sizes are compared before either is read, and
// every sheet number and position is checked before any shape is built.
QString geneticLayoutProblem(const QList<DeepNest::KNestSheet>& sheets,
                             const QList<DeepNest::KNestPotision>& positions,
                             const QList<DeepNest::KNestComponment>& placed)
{
    if (positions.size() != placed.size())
        return QStringLiteral("placements and placed parts differ in number");
    for (const DeepNest::KNestPotision& p : positions)
        if (p.sheetNumber < 0 || p.sheetNumber >= sheets.size() || !std::isfinite(p.x) || !std::isfinite(p.y))
            return QStringLiteral("a placement names no sheet or no position");
    // Part numbers start anew on each sheet: with placements on sheets 0, 1, 0 the third one is
    // part 2 of "sheet 1" in the text.
    for (int s = 0; s < sheets.size(); ++s) {
        QList<LayoutShape> shapes;
        for (int i = 0; i < positions.size(); ++i)
            if (positions[i].sheetNumber == s)
                shapes.append(shapeOf(placed[i].outline, placed[i].holes, positions[i].position()));
        if (shapes.isEmpty())
            continue;
        const QString problem = layoutProblem(shapes, shapeOf(sheets[s].outline, sheets[s].holes));
        if (!problem.isEmpty())
            return QStringLiteral("sheet %1: %2").arg(s + 1).arg(problem);
    }
    return QString();
}

} // namespace KNest

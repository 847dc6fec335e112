/*
 * Runs boolean operations, offsets and Minkowski sums through the ClipperLib library while callers
 * see only the project's own 64-bit path types. Clipper64 and ClipperOffset first gather paths,
 * and Execute then converts them, runs a library object made for that call and converts the result
 * back. Coordinates are checked against maxCoordinate before the library sees them. Exceptions
 * derived from std::exception end here: they become a logged warning and an empty result.
 */
#include "knestclipper.h"

#include <polyclipping/clipper.hpp>

#include <QDebug>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <exception>

namespace KNest {
namespace Clip {

namespace {

ClipperLib::Path toLib(const Path64& p)
{
    ClipperLib::Path out;
    out.reserve(p.size());
    for (const Point64& q : p)
        out.emplace_back(q.x, q.y);
    return out;
}

Path64 fromLib(const ClipperLib::Path& p)
{
    Path64 out;
    out.reserve(p.size());
    for (const ClipperLib::IntPoint& q : p)
        out.emplace_back(q.X, q.Y);
    return out;
}

// Empty paths are dropped, so callers can rely on every returned path having a point.
Paths64 fromLib(const ClipperLib::Paths& ps)
{
    Paths64 out;
    out.reserve(ps.size());
    for (const ClipperLib::Path& p : ps)
        if (!p.empty())
            out.push_back(fromLib(p));
    return out;
}

ClipperLib::PolyFillType toLib(FillRule r)
{
    return r == FillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

ClipperLib::ClipType toLib(ClipType t)
{
    switch (t) {
    case ClipType::Union:
        return ClipperLib::ctUnion;
    case ClipType::Difference:
        return ClipperLib::ctDifference;
    case ClipType::Intersection:
        return ClipperLib::ctIntersection;
    }
    return ClipperLib::ctUnion;
}

// Copies a node with everything nested in it, one recursion level per nesting level.
void copyNode(const ClipperLib::PolyNode& from, PolyNode64& to)
{
    to.polygon = fromLib(from.Contour);
    to.hole = from.IsHole();
    for (const ClipperLib::PolyNode* c : from.Childs) {
        if (c->IsOpen())
            continue;
        // The recursive call appends only to the new child's own list, so the reference from
        // back() stays valid while it runs.
        to.children.emplace_back();
        copyNode(*c, to.children.back());
    }
}

// Called from the catch blocks, so that a failed operation leaves a trace in the log besides its
// empty result.
void refused(const char* what, const std::exception& e)
{
    qWarning().noquote() << QStringLiteral("nesting clipper refused %1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(e.what()));
}

// Failure is reported by throwing, which Execute catches; the return value is always true. Both
// path lists are checked before the first path is added.
bool prepare(ClipperLib::Clipper& c, const Paths64& subjects, const Paths64& clips)
{
    // A path of fewer than three points encloses nothing; the library would
    // drop it anyway, but an out-of-range one must not reach it.
    if (!inRange(subjects) || !inRange(clips))
        throw std::range_error("coordinate outside the allowed range");
    for (const Path64& p : subjects)
        if (p.size() >= 3)
            c.AddPath(toLib(p), ClipperLib::ptSubject, true);
    for (const Path64& p : clips)
        if (p.size() >= 3)
            c.AddPath(toLib(p), ClipperLib::ptClip, true);
    return true;
}

} // namespace

// The limits themselves are allowed: a coordinate equal to maxCoordinate passes, one unit more
// fails.
bool inRange(const Paths64& paths)
{
    for (const Path64& p : paths)
        for (const Point64& q : p)
            if (q.x > maxCoordinate || q.x < -maxCoordinate || q.y > maxCoordinate || q.y < -maxCoordinate)
                return false;
    return true;
}

void Clipper64::AddSubject(const Paths64& paths)
{
    m_subjects.insert(m_subjects.end(), paths.begin(), paths.end());
}
void Clipper64::AddSubject(const Path64& path)
{
    m_subjects.push_back(path);
}
void Clipper64::AddClip(const Paths64& paths)
{
    m_clips.insert(m_clips.end(), paths.begin(), paths.end());
}
void Clipper64::AddClip(const Path64& path)
{
    m_clips.push_back(path);
}

// The gathered paths are kept, so the same object can be executed again with another type or rule.
// False always comes with an empty solution, but an empty solution with true is a valid result,
// such as the intersection of separate shapes.
bool Clipper64::Execute(ClipType type, FillRule rule, Paths64& solution) const
{
    solution.clear();
    try {
        ClipperLib::Clipper c;
        prepare(c, m_subjects, m_clips);
        ClipperLib::Paths out;
        if (!c.Execute(toLib(type), out, toLib(rule), toLib(rule)))
            return false;
        solution = fromLib(out);
        return true;
    } catch (const std::exception& e) {
        refused("a boolean operation", e);
        solution.clear();
        return false;
    }
}

bool Clipper64::Execute(ClipType type, FillRule rule, PolyTree64& tree) const
{
    tree.children.clear();
    try {
        ClipperLib::Clipper c;
        prepare(c, m_subjects, m_clips);
        ClipperLib::PolyTree out;
        if (!c.Execute(toLib(type), out, toLib(rule), toLib(rule)))
            return false;
        // The library's root node has no contour of its own, so copying starts at its children.
        for (const ClipperLib::PolyNode* n : out.Childs) {
            if (n->IsOpen())
                continue;
            tree.children.emplace_back();
            copyNode(*n, tree.children.back());
        }
        return true;
    } catch (const std::exception& e) {
        refused("a boolean operation", e);
        tree.children.clear();
        return false;
    }
}

// One join type is kept for the whole object: the last one given applies to all paths added.
void ClipperOffset::AddPath(const Path64& path, JoinType join)
{
    m_join = join;
    m_paths.push_back(path);
}

bool ClipperOffset::Execute(double delta, Paths64& solution) const
{
    solution.clear();
    try {
        // The isfinite test is needed because a NaN delta would pass the size comparison, which is
        // false for NaN.
        if (!inRange(m_paths) || !std::isfinite(delta) || std::fabs(delta) > double(maxCoordinate) / 4)
            throw std::range_error("coordinate outside the allowed range");
        ClipperLib::ClipperOffset co(m_miterLimit, m_arcTolerance);
        const ClipperLib::JoinType jt = m_join == JoinType::Miter ? ClipperLib::jtMiter
                                        : m_join == JoinType::Round ? ClipperLib::jtRound
                                                                    : ClipperLib::jtSquare;
        for (const Path64& p : m_paths)
            co.AddPath(toLib(p), jt, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        co.Execute(out, delta);
        solution = fromLib(out);
        return true;
    } catch (const std::exception& e) {
        refused("an offset", e);
        solution.clear();
        return false;
    }
}

Paths64 MinkowskiSum(const Path64& pattern, const Path64& path, bool pathIsClosed)
{
    try {
        // This test comes before the halved limit below, so llabs never meets the lowest 64-bit
        // value, whose absolute value does not fit.
        if (!inRange({pattern}) || !inRange({path}))
            throw std::range_error("coordinate outside the allowed range");
        // A sum of two points lies within twice the range: keep inside it.
        for (const Path64* p : {&pattern, &path})
            for (const Point64& q : *p)
                if (std::llabs(q.x) > maxCoordinate / 2 || std::llabs(q.y) > maxCoordinate / 2)
                    throw std::range_error("coordinate outside the allowed range");
        ClipperLib::Paths out;
        ClipperLib::MinkowskiSum(toLib(pattern), toLib(path), out, pathIsClosed);
        return fromLib(out);
    } catch (const std::exception& e) {
        refused("a Minkowski sum", e);
        return Paths64();
    }
}

// Sums signed trapezoids over the edges, with j trailing i and starting at the last point to
// include the closing edge. The square (0,0), (1,0), (1,1), (0,1) sums to -2 and returns 1, so
// counter-clockwise is positive with y pointing up. Coordinates become double before the
// arithmetic because their products could overflow 64-bit integers.
double Area(const Path64& path)
{
    const size_t n = path.size();
    if (n < 3)
        return 0.0;
    double a = 0.0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        a += (double(path[j].x) + double(path[i].x)) * (double(path[j].y) - double(path[i].y));
    return -a * 0.5;
}

} // namespace Clip
} // namespace KNest

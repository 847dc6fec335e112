#ifndef KNESTCLIPPER_H
#define KNESTCLIPPER_H

// The one door of the nesting code to the integer clipping library. The
// calls keep the shape the nesting code is written against (64-bit paths,
// Clipper64 with subject and clip paths, a polygon tree, an offset object, the
// Minkowski sum); underneath, the packaged Clipper 1 does the work.
//
// Two things differ from what callers may assume and are handled here:
// - coordinates beyond the library's range make it throw; every call catches
//   that, logs it once per call and gives an empty result (false);
// - the order of result rings is not promised; callers that need "the outer
//   ring" use the polygon tree or pick the largest positive area.

#include <QString>

#include <cstdint>
#include <vector>

namespace KNest {
namespace Clip {

struct Point64
{
    int64_t x = 0;
    int64_t y = 0;
    Point64() = default;
    Point64(int64_t px, int64_t py) : x(px), y(py) {}
    bool operator==(const Point64& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point64& o) const { return !(*this == o); }
};
using Path64 = std::vector<Point64>;
using Paths64 = std::vector<Path64>;

enum class FillRule { EvenOdd, NonZero };
enum class ClipType { Union, Difference, Intersection };
enum class JoinType { Miter, Round, Square };

// One ring of a polygon tree with its direct children (holes of an outer
// ring, islands of a hole).
struct PolyNode64
{
    Path64 polygon;
    bool hole = false;
    std::vector<PolyNode64> children;
};
struct PolyTree64
{
    std::vector<PolyNode64> children; // top-level outer rings
};

// Largest coordinate magnitude the library takes.
constexpr int64_t maxCoordinate = 0x3FFFFFFFFFFFFFFFLL;

class Clipper64
{
public:
    void AddSubject(const Paths64& paths);
    void AddSubject(const Path64& path);
    void AddClip(const Paths64& paths);
    void AddClip(const Path64& path);
    // False (and an empty solution) when the library refused the input.
    bool Execute(ClipType type, FillRule rule, Paths64& solution) const;
    bool Execute(ClipType type, FillRule rule, PolyTree64& tree) const;

private:
    Paths64 m_subjects;
    Paths64 m_clips;
};

class ClipperOffset
{
public:
    explicit ClipperOffset(double miterLimit = 2.0, double arcTolerance = 0.0)
        : m_miterLimit(miterLimit), m_arcTolerance(arcTolerance)
    {
    }
    // Closed polygons only: the nesting code never offsets open paths.
    void AddPath(const Path64& path, JoinType join);
    bool Execute(double delta, Paths64& solution) const;

private:
    double m_miterLimit;
    double m_arcTolerance;
    JoinType m_join = JoinType::Miter;
    Paths64 m_paths;
};

// Union of the quadrilaterals swept by the pattern along the path.
Paths64 MinkowskiSum(const Path64& pattern, const Path64& path, bool pathIsClosed);

// Signed area (positive counter-clockwise with y up), in integer units squared.
double Area(const Path64& path);

// True when every coordinate of the paths is within the library's range.
bool inRange(const Paths64& paths);

} // namespace Clip
} // namespace KNest

#endif // KNESTCLIPPER_H

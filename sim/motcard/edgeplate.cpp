/*
 * Tests whether a point lies over a turned rectangular sheet, and fills that rectangle from named
 * values or from a comma-separated text. The text route passes its numbers through the named
 * setter, so both obey the same limits. A successful set raises the defined flag, without which
 * the point test answers false.
 */
#include "edgeplate.h"

#include "textparse.h"

#include <cmath>
#include <vector>

namespace motcard {

bool EdgePlate::covers(double px, double py) const
{
    if (!defined || !std::isfinite(px) || !std::isfinite(py))
        return false;
    const double a = angle * M_PI / 180.0;
    const double dx = px - x, dy = py - y;
    // the point in the sheet's own axes
    const double u = dx * std::cos(a) + dy * std::sin(a);
    // With angle 90 and the corner at (0, 0), point (-10, 20) gives u = 20 and v = 10.
    const double v = -dx * std::sin(a) + dy * std::cos(a);
    return u >= 0 && u <= width && v >= 0 && v <= height;
}

bool EdgePlate::set(const std::string &name, double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        return false;
    if (name == "x") {
        x = value;
    } else if (name == "y") {
        y = value;
    } else if (name == "width" || name == "height") {
        if (!(value > 0))
            return false;
        (name == "width" ? width : height) = value;
    } else if (name == "angle") {
        if (std::fabs(value) > 360)
            return false;
        angle = value;
    } else {
        return false;
    }
    defined = true;
    return true;
}

bool EdgePlate::parse(const std::string &text)
{
    std::vector<double> v;
    size_t start = 0;
    // After a trailing comma start equals the size, so the empty last field still reaches
    // parseNumber.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        double n = 0;
        if (!parseNumber(text.substr(start, end - start), &n))
            return false;
        v.push_back(n);
        start = end + 1;
    }
    if (v.size() != 4 && v.size() != 5)
        return false;
    // Filled aside, so a bad later number leaves the present plate intact; four numbers put the
    // angle back to 0.
    EdgePlate p;
    const char *const names[] = {"x", "y", "width", "height", "angle"};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!p.set(names[i], v[i]))
            return false;
    }
    *this = p;
    return true;
}

} // namespace motcard

/*
 * Records a buffer's laser paths, motion and executed lines, and turns polylines and timed entries
 * into text. Points and lines draw on one shared budget, so a long path leaves less room for
 * lines. laserOn has to open a head's polyline before extend or laserOff can add to it, while
 * extend offers each point to the motion path whether or not a laser is on.
 */
#include "traces.h"

#include "textparse.h"

namespace motcard {

void Polyline::add(const Pt &p, size_t *budget)
{
    // A repeat of the last point costs no budget; the comparison is exact, so even a tiny move
    // adds a point.
    if (!points.empty() && points.back().x == p.x && points.back().y == p.y)
        return;
    if (*budget == 0)
        return;
    --*budget;
    points.push_back(p);
}

void BufferTrace::clear()
{
    for (int h = 0; h < 2; ++h) {
        laser[h].clear();
        laserOpen[h] = false;
    }
    motion.points.clear();
    lines.clear();
    dwells.clear();
    settings.clear();
    truncated = false;
    budget = 4000000;
}

void BufferTrace::laserOn(int head, const Pt &at)
{
    const int h = head - 1;
    if (h < 0 || h > 1 || laserOpen[h])
        return;
    laser[h].emplace_back();
    laserOpen[h] = true;
    laser[h].back().add(at, &budget);
}

void BufferTrace::laserOff(int head, const Pt &at)
{
    const int h = head - 1;
    if (h < 0 || h > 1 || !laserOpen[h])
        return;
    laser[h].back().add(at, &budget);
    laserOpen[h] = false;
}

void BufferTrace::laserOffHere(int head)
{
    const int h = head - 1;
    if (h >= 0 && h <= 1)
        laserOpen[h] = false;
}

void BufferTrace::extend(const Pt &p, bool head1On, bool head2On)
{
    const bool on[2] = {head1On, head2On};
    for (int h = 0; h < 2; ++h) {
        if (on[h] && laserOpen[h])
            laser[h].back().add(p, &budget);
    }
    motion.add(p, &budget);
    // Set once the budget is used up, even if p itself still fitted. With both heads open, a new p
    // can take three units: one per laser polyline and one for motion.
    if (budget == 0)
        truncated = true;
}

void BufferTrace::executed(const std::string &line)
{
    if (budget == 0) {
        truncated = true;
        return;
    }
    --budget;
    lines.push_back(line);
}

std::string polylinesText(const std::vector<Polyline> &lines, const Pt *openEnd)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        const std::vector<Pt> &pts = lines[i].points;
        for (size_t k = 0; k < pts.size(); ++k) {
            if (k)
                out += ' ';
            out += format("%.9f,%.9f", pts[k].x, pts[k].y);
        }
        // Only the last polyline gets openEnd, and not when it already ends exactly there.
        if (openEnd && i + 1 == lines.size()
            && (pts.empty() || pts.back().x != openEnd->x || pts.back().y != openEnd->y))
            out += format("%s%.9f,%.9f", pts.empty() ? "" : " ", openEnd->x, openEnd->y);
    }
    return out;
}

std::string timedText(const std::vector<TimedText> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += '\n';
        out += format("%.3f ", items[i].atMs) + items[i].text;
    }
    return out;
}

} // namespace motcard

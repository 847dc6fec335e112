// What a program buffer did, kept for tests: the paths travelled with each
// laser head on, the whole motion path, the executed lines, the dwells and the
// pulse settings. The card keeps the analog outputs in a trace of its own.
#pragma once

#include <string>
#include <vector>

namespace motcard {

struct Pt {
    double x = 0.0, y = 0.0;
};

struct Polyline {
    std::vector<Pt> points;
    void add(const Pt &p, size_t *budget);
};

struct TimedText {
    double atMs = 0.0;
    std::string text;
};

struct BufferTrace {
    // per head (index 0: head 1): closed polylines plus the open one
    std::vector<Polyline> laser[2];
    bool laserOpen[2] = {false, false};
    Polyline motion;
    std::vector<std::string> lines;
    std::vector<TimedText> dwells;   // text: the dwell in ms
    std::vector<TimedText> settings; // pulse, speed and table settings as executed
    bool truncated = false;
    size_t budget = 4000000; // points and lines left before the trace is cut

    void clear();
    void laserOn(int head, const Pt &at);
    void laserOff(int head, const Pt &at);
    // closes the head's polyline where it ends (another buffer switched it off)
    void laserOffHere(int head);
    // the head's laser is on and the path goes through p
    void extend(const Pt &p, bool head1On, bool head2On);
    void executed(const std::string &line);
};

// Text forms of the traces (one record a line).
std::string polylinesText(const std::vector<Polyline> &lines, const Pt *openEnd);
std::string timedText(const std::vector<TimedText> &items);

} // namespace motcard

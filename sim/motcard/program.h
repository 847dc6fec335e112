// Program lines of the card's motion buffers, parsed once when they arrive:
// moves (G00, G01, G02/G03, G30), dwells (G04), settings (G06, G07, G08,
// G12-G15, G21, G22, G26), laser lines (M1-M4) and the laser suffix a move
// can carry ("M2D0S1", "M1D5", fly-cut "M1D0S1X..Y.."). Units: mm, mm/s,
// mm/s^2, ms.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace motcard {

struct LaserSwitch {
    int head = 0;          // 0 none, 1 or 2
    bool on = false;
    double delayMs = 0.0;  // dwell after the switch (at the end of the move)
    bool synced = false;   // "S1"
    bool atPoint = false;  // fly-cut: switch where the path passes (x, y)
    double x = 0.0, y = 0.0;
};

struct Instruction {
    enum Kind {
        Rapid,     // G00
        Line,      // G01
        ArcCw,     // G02
        ArcCcw,    // G03
        Micro,     // G30: reached in one 1 ms sample
        Dwell,     // G04D<ms>; D0 ends a look-ahead block
        Speed,     // G06D<mm/s>
        Accel,     // G07X<line>Y<arc>
        Setting,   // G08, G12-G15, G21, G22, G26: stored
        Laser,     // M1-M4 [D<ms>]
    };
    Kind kind = Line;
    int code = 0;
    bool has[3] = {false, false, false}; // X, Y, Z given
    double p[3] = {0, 0, 0};             // X, Y, Z
    double i = 0.0, j = 0.0;             // arc centre offset from the start
    double d = 0.0;                      // G04/G06 D, laser dwell
    double v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    LaserSwitch laser;                   // the M line itself, or the suffix of a move
    std::string text;

    bool isMove() const { return kind <= Micro; }
};

// Parses one program line; false (with a reason) for anything the card does
// not accept: unknown codes or words, repeated words, missing or non-finite
// numbers, speeds or accelerations that are not positive, negative dwells.
bool parseProgramLine(const std::string &line, Instruction *out, std::string *why);

// Power and frequency tables ("G20T<layer>F<freq>N<n>D<j>V<v>P<p>...>" and
// "G20T<layer>FVARN<n>D<j>V<v>F<f>...>"), possibly split over several texts.
struct CurveTable {
    int points = 0;
    std::vector<double> speed; // V of each entry
    std::vector<double> value; // P or F of each entry
    double frequency = 0.0;    // power tables: the F of the header
    bool complete() const { return points > 0 && int(speed.size()) == points; }
};

class CurveTables {
public:
    // One G20 text; false (with a reason) when it is malformed or does not
    // continue the table it names.
    bool accept(const std::string &text, std::string *why);
    const std::map<int, CurveTable> &power() const { return m_power; }
    const std::map<int, CurveTable> &frequency() const { return m_frequency; }
    void clear();

private:
    std::map<int, CurveTable> m_power;
    std::map<int, CurveTable> m_frequency;
};

} // namespace motcard

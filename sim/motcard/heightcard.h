// The capacitive height controller: card 2 of the library (stand-alone), or
// reached through card 1 with texts that begin "^PRT_" (attached). Absent after
// a reset; a machine description switches it on ("card2=1" stand-alone,
// "hc.attached=1" behind the motion card).
//
// A small model of the device: the head's position on its axis over the sheet, the status
// flags the program waits on, the 30-value settings record, the latched alarm
// list, the limit-trigger counters and the front-panel screen. Every command is
// answered at once; what it starts runs on the card's clock as a plan of timed
// steps (follow, lift, home, move, leapfrog, edge search, calibration, store,
// jog, alarm reset, stop), each with a delay a test can set.
#pragma once

#include "edgeplate.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace motcard {

class HeightCard {
public:
    static constexpr int StatusCount = 35;
    static constexpr int SettingCount = 30;
    static constexpr int AlarmCount = 11;
    static constexpr int ScreenBytes = 1536;

    HeightCard();

    void reset();
    bool present() const { return m_present; }
    void setPresent(bool present) { m_present = present; }
    bool attached() const { return m_attached; }
    void setAttached(bool attached) { m_attached = attached; }

    // One exchange (a leading "^PRT_" is the link's and is dropped);
    // understood = false for a text the controller does not know.
    std::string exchange(const std::string &text, bool *understood);
    // Card time passes.
    void step(double ms);
    // true while a plan or a jog runs (the card then steps finely)
    bool busy() const { return !m_plan.empty() || !m_side.empty() || m_jogDir >= 0; }

    // Test controls. Names are listed in motcard.h (hcsim_*); false for an
    // unknown name or a value out of range.
    bool setDelay(const std::string &name, double ms);
    bool setFault(const std::string &name, int value);
    bool setValue(const std::string &name, double value);
    // NaN for an unknown name.
    double value(const std::string &name) const;
    // What the controller did, one line each: "<card ms> <event>".
    std::string events() const;
    void clearEvents() { m_events.clear(); }
    // The lit pixels as 12288 characters '0'/'1', row by row.
    std::string screenBits() const;
    // Machine-description entries "hc.<name>=<value>".
    bool applyEntry(const std::string &key, double value);

    // Where the nozzle is over the table (mm, machine X and Y), told by the
    // card at every time step; an edge search that has settled over the
    // sheet ends when the nozzle passes the sheet's edge.
    void nozzleAt(double x, double y);
    EdgePlate &plate() { return m_plate; }

    int positiveCounter() const { return m_posCounter; }
    int negativeCounter() const { return m_negCounter; }

private:
    struct Step {
        double left; // ms until it fires
        std::function<void()> fire;
    };
    // Steps beside the plan (alarm reset, settings store, delayed keys): due
    // at a card time, untouched by the commands that replace the plan.
    struct SideStep {
        double due;
        std::function<void()> fire;
    };
    explicit HeightCard(int);
    void later(double ms, std::function<void()> fire);
    void fireDue();
    enum Delay { Follow, Lift, Home, Move, Leapfrog, Edge, Calibration, Store, Jog, Reset, Stop, Keys, DelayCount };

    std::string command(int code, const std::vector<long> &args, bool *understood);
    std::string statusReply() const;
    std::string settingsReply() const;
    std::string alarmReply() const;
    std::string screenChunk(int n) const;
    void render(unsigned char *screen) const;
    void plan(double ms, std::function<void()> fire);
    void clearPlan();
    void note(const std::string &text);
    void key(long code, long state);
    void startFollow(long height, long speed);
    void startCalibration();
    void leaveFollow();
    void planDocking(bool unlessOvertravel = false);
    void setHeight(double thousandths);
    void startEdgeSearch(long gap, const std::string &event);
    void settleForEdge(long gap);
    void edgeSensed();

    bool m_present = false;
    bool m_attached = false;
    double m_now = 0;
    double m_delays[DelayCount];
    std::deque<Step> m_plan;
    std::vector<SideStep> m_side;

    // state (lengths in thousandths of a millimetre). The head's position is
    // its axis coordinate: 0 at the top where homing ends, growing downwards
    // (a positive move lowers the head); the sheet lies at m_sheet.
    double m_height = 0;
    double m_sheet = 40000;
    int m_runState = 0;
    int m_inPlace = 0;
    int m_docking = 1;
    int m_moveFinish = 1;
    int m_returnZero = 0;
    int m_leapSafe = 0;
    int m_leapFinish = 0;
    int m_edgeRunning = 0;
    int m_edgeFinish = 0;
    int m_overtravel = 0;
    int m_capCal = 0;
    int m_calStatus = -1;
    int m_keepFollow = 0;
    int m_menuUpdate = 0;
    int m_jogDir = -1; // -1 none, 1 down, 0 up
    long m_followTarget = 0;
    std::vector<long> m_settings;
    long m_stored = 0; // settings stored permanently ("8;")
    std::vector<int> m_alarms;
    int m_statusAlarms = 0; // bits of status values 2..9
    int m_posCounter = 0;
    int m_negCounter = 0;
    std::vector<long> m_keySequence; // keys pressed since the last calibration
    long m_keyCount = 0;

    // faults
    int m_statusCount = StatusCount;
    int m_settingCount = SettingCount;
    int m_alarmCount = AlarmCount;
    int m_linkFlag = 1;
    int m_silent = 0;
    bool m_noSheet = false;
    bool m_motorOff = false;
    bool m_edgeOvertravel = false;

    // edge search against the sheet outline
    EdgePlate m_plate;
    double m_nozzleX = 0;
    double m_nozzleY = 0;
    double m_edgeAtX; // where the last search sensed the edge (NaN: none)
    double m_edgeAtY;

    std::vector<std::string> m_events;

public:
    // true when the next exchange is not answered at all (and counts it)
    bool takeSilence();
};

} // namespace motcard

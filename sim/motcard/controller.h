// The simulated card as a whole: its link (cards 1 and 2, scripted answers,
// link faults, command log), its clock, its variables and IO words, and the
// command parser that hands each text to the motors (motors.h), the program
// buffers (buffers.h) or the IO. Not thread-safe by itself; the exported entry
// points serialise every call.
#pragma once

#include "buffers.h"
#include "faults.h"
#include "heightcard.h"
#include "motors.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace motcard {

class Controller {
public:
    Controller();
    // Writes the record files one last time (see applyEnvironment).
    ~Controller();

    // The card's own switch for whole program runs, read once when the model
    // is built: MOTCARD_SIM_SCRIPT names a file of scripted answers, one
    // "command<TAB>answer" a line (lines without a tab are skipped);
    // MOTCARD_SIM_COMMAND_LOG and MOTCARD_SIM_UNKNOWN_LOG name files that
    // receive the command log and the unknown-command list, one command a
    // line, each time card 1 is closed and when the library is unloaded;
    // MOTCARD_SIM_LASER_TRACE names a file that receives, at the same times,
    // what head 1 of buffer 1 travelled with the laser on (one polyline a
    // line, points "x,y" in mm, as the tests' trace comparison reads it);
    // MOTCARD_SIM_LASER_TRACES names a file prefix: <prefix>b<buffer>h<head>.txt
    // receive the same record of both heads of both buffers (a machine with
    // two gantries over two platforms).
    void applyEnvironment();
    // Writes the record files now (nothing when none is named).
    void writeRecordFiles() const;

    // Back to power-on: the built-in machine (nullptr), or a bare card with
    // the entries of machine.
    int reset(const char *machine);

    // link
    void config(int card, int timeoutMs, const char *address);
    int open(int card);
    void close(int card);
    // 0 on success (answer set), non-zero when the exchange failed.
    int exchange(int card, const std::string &command, std::string *answer);
    int dataUpload(int card, int block, const std::string **data);
    int fileDownload(int card, const char *path);
    int fileUpload(int card, const char *path, int selector);
    void countCall(const char *entry);
    int latencyMs() const { return m_faults.latencyMs; }

    // test side
    void setReachable(int card, bool reachable);
    void setClock(double scale);
    void advance(double ms);
    double timeMs();
    void scriptAnswer(const std::string &command, const char *answer);
    void clearScripts() { m_scripts.clear(); }
    void failExchanges(int count) { m_faults.failCount = count; }
    void failCommand(const std::string &command, int count);
    int setFault(const std::string &name, int value);
    // the link watchdog's limit now (0: off)
    double watchdogMs() const { return m_watchdogMs; }
    int motorFault(int motor, const std::string &name, double value);
    int armMotorFault(int buffer, int line, int motor, const std::string &name, double value);
    int setInput(const std::string &word, int value);
    std::string query(const std::string &command);
    std::string commandLog() const { return join(m_log); }
    std::string unknownCommands() const { return join(m_unknown); }
    std::string trace(int buffer, const std::string &kind);
    void clearTraces();
    int calls(const std::string &entry) const;
    void clearLog();

    // The camera light's pulse output ("epwm"): frequency in Hz, duty in
    // percent, and whether it is switched on.
    struct Light {
        double frequency = 0;
        double duty = 0;
        bool open = false;
    };
    Light light() const { return m_light; }

    // the height controller (hcsim_ controls)
    HeightCard &height() { return m_height; }
    void catchUpNow() { catchUp(); }
    // A limit of the height axis touched count times: the controller's own
    // counters, and behind card 1 also the card's i801<m>/i802<m>.
    bool heightLimitTouch(bool positive, int count);

private:
    struct Card {
        bool reachable = false;
        bool open = false;
        int timeoutMs = 0;
        std::string address;
    };

    static std::string join(const std::vector<std::string> &lines);

    double wallMs() const;
    void catchUp();
    // Moves the model on by cardMs of card time of which quietMs count as
    // link silence, firing the link watchdog where the silence reaches its
    // limit.
    void stepWatched(double cardMs, double quietMs);
    // An exchange (or transfer) reached card 1: the link is alive.
    void linkAlive();
    void hostLost();
    void step(double dtMs);
    bool active() const;
    void fireArmedFaults();
    void tellNozzle();

    // returns the answer; understood = false for a text the card does not know
    std::string execute(const std::string &raw, bool *understood);
    std::string executeBody(const std::string &text, int buffer, bool *ok);
    std::string packet(const std::string &text, int buffer, bool *ok);
    std::string programLines(const std::vector<std::string> &lines, int buffer, bool *ok);
    std::string tableText(const std::string &text, int buffer, bool *ok);
    std::string axisCommand(const std::string &text, bool *ok);
    std::string variableCommand(const std::string &text, bool *ok);
    std::string ioCommand(const std::string &text, bool *ok);
    std::string mCommand(const std::string &text, int buffer, bool *ok);
    std::string keyword(const std::string &text, int buffer, bool *ok);
    std::string coordinateDefinition(const std::string &text, bool *ok);
    std::string moveTime(const std::string &text, bool *ok);
    std::string motorInfo(int n) const;
    bool applyMachineEntry(const std::string &entry);
    // Applies the entries of a description to the present machine; with
    // mayStartBare a first entry "bare=1" first resets to a bare card.
    // 0, or -1 when an entry is not understood (the rest still applies).
    int applyEntries(const std::string &text, bool mayStartBare);
    double variable(long n) const { return m_machine.var(n); }
    double jogSpeed(int n) const;
    double jogAccel(int n, double accMm) const;
    double homeSpeed(int n) const;

    Card m_cards[3];
    HeightCard m_height;
    int m_heightMotor = 5; // the attached controller's motor on card 1
    Machine m_machine;
    Motor *m_motors = m_machine.motors;
    ProgramBuffer m_buffers[3] = {ProgramBuffer(0), ProgramBuffer(1), ProgramBuffer(2)};
    std::map<long, std::string> m_varTexts;
    std::map<int, std::string> m_mVars;
    std::map<std::string, int> m_words;
    std::map<std::string, std::string> m_scripts;
    std::map<std::string, int> m_calls;
    std::vector<std::string> m_log;
    std::vector<std::string> m_unknown;
    std::vector<TimedText> m_analogTrace;
    std::vector<TimedText> m_pulseTrace; // SPWM texts
    Light m_light;
    std::string m_samples;
    bool m_gathering = false;
    std::string m_uploadData;
    LinkFaults m_faults;
    std::vector<ArmedFault> m_armed;
    size_t m_capacity = 40000;

    std::string m_commandLogFile;
    std::string m_unknownLogFile;
    std::string m_laserTraceFile;
    std::string m_laserTracesPrefix;

    // Link watchdog: silence of the link in ms, counted on the card clock as
    // far as the wall clock passed too (a clock run fast or advanced by hand
    // gives the host no less real time to ask). 0 disables it.
    double m_watchdogMs = 0.0;
    double m_watchdogDefaultMs = 0.0;
    double m_quietMs = 0.0;
    bool m_watchdogFired = false; // in this spell of silence

    // clock
    double m_scale = 1.0;
    double m_simMs = 0.0;      // simulated time at the last catch-up
    double m_wallAnchor = 0.0; // wall time of the last catch-up
};

Controller &controller();

} // namespace motcard

// The model behind the simulated card: command parser, variables, motors,
// inputs and outputs, the two program buffers and a lazily advanced clock.
// Not thread-safe by itself; the exported entry points serialise every call.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace motcard {

enum StatusBit : int {
    PosLimitBit = 1 << 0,
    NegLimitBit = 1 << 1,
    HomedBit = 1 << 2,
    ClosedLoopBit = 1 << 3,
    InPositionBit = 1 << 4,
    EnabledBit = 1 << 5,
    DoubleDriveAlarmBit = 1 << 8,
    AlarmBit = 1 << 10,
    OriginBit = 1 << 12,
};

constexpr int kMotors = 12;

struct Motor {
    enum class Mode { Idle, Target, Continuous, Stopping };

    // configuration
    double countsPerMm = 1000.0;
    bool hasPosLimit = false;
    bool hasNegLimit = false;
    double posLimit = 0.0; // counts
    double negLimit = 0.0; // counts
    bool hasOrigin = false;
    double origin = 0.0;   // counts
    double originWindow = 50.0;
    double indexPitch = 10000.0; // counts between two index pulses

    // drive state
    bool activated = false;
    bool enabled = false;
    bool homed = false;
    bool homing = false;
    int forcedBits = 0;

    // motion (counts, counts/s, counts/s^2)
    Mode mode = Mode::Idle;
    double pos = 0.0;
    double cmd = 0.0;
    double vel = 0.0;
    double target = 0.0;
    int direction = 1;
    double vmax = 0.0;
    double acc = 0.0;
    double dec = 0.0;
    int pltc = 0;
    int nltc = 0;
    double analog = 0.0;

    int status() const;
    bool inPosition() const { return mode == Mode::Idle && vel == 0.0; }
    // The current position becomes zero (origin and limits move with it) and
    // the motor counts as homed.
    void zeroHere();
};

struct Buffer {
    enum class State { Closed, Open, Running };
    State state = State::Closed;
    std::deque<std::string> queued;
    std::vector<std::string> executed;
    int motor[3] = {0, 0, 0};    // X, Y, Z motors of the coordinate system
    double scale[3] = {1, 1, 1}; // counts per unit of each
    bool laser = false;
};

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
    // line, each time card 1 is closed and when the library is unloaded.
    void applyEnvironment();
    // Writes the two record files now (nothing when none is named).
    void writeRecordFiles() const;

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
    int latencyMs() const { return m_latencyMs; }

    // test side
    void setReachable(int card, bool reachable);
    void setClock(double scale);
    void advance(double ms);
    double timeMs();
    void scriptAnswer(const std::string &command, const char *answer);
    void clearScripts() { m_scripts.clear(); }
    void failExchanges(int count) { m_failCount = count; }
    void failCommand(const std::string &command, int count);
    int setFault(const std::string &name, int value);
    int setInput(const std::string &word, int value);
    std::string query(const std::string &command);
    std::string commandLog() const { return join(m_log); }
    std::string unknownCommands() const { return join(m_unknown); }
    int calls(const std::string &entry) const;
    void clearLog();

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
    void step(double dtMs);
    void stepMotor(Motor &m, double dt);

    // returns the answer; understood = false for a text the card does not know
    std::string execute(const std::string &raw, bool *understood);
    std::string executeBody(const std::string &text, int buffer, bool *ok);
    std::string axisCommand(const std::string &text, bool *ok);
    std::string variableCommand(const std::string &text, bool *ok);
    std::string ioCommand(const std::string &text, bool *ok);
    std::string mCommand(const std::string &text, int buffer, bool *ok);
    std::string keyword(const std::string &text, int buffer, bool *ok);
    bool programLine(const std::string &line);
    void queueLine(int buffer, const std::string &line);
    void runBuffer(int buffer);
    void abortBuffer(int buffer);
    std::string motorInfo(int n) const;
    bool applyMachineEntry(const std::string &entry);
    double variable(int n) const;
    void startMove(Motor &m, Motor::Mode mode, double target, int direction, double accMm, double speedMm);
    void stopMotor(Motor &m, double decel);

    Card m_cards[3];
    Motor m_motors[kMotors + 1];
    Buffer m_buffers[3];
    std::map<long, double> m_vars;
    std::map<long, std::string> m_varTexts;
    std::map<int, std::string> m_mVars;
    std::map<std::string, int> m_words;
    std::map<std::string, std::string> m_scripts;
    std::map<std::string, int> m_calls;
    std::vector<std::string> m_log;
    std::vector<std::string> m_unknown;
    std::string m_samples;
    bool m_gathering = false;
    std::string m_uploadData;
    bool m_laser[2] = {false, false};

    int m_failCount = 0;
    std::map<std::string, int> m_failCommands;
    int m_latencyMs = 0;
    bool m_badFile = false;

    std::string m_commandLogFile;
    std::string m_unknownLogFile;

    // clock
    double m_scale = 1.0;
    double m_simMs = 0.0;      // simulated time at the last catch-up
    double m_wallAnchor = 0.0; // wall time of the last catch-up
};

Controller &controller();

} // namespace motcard

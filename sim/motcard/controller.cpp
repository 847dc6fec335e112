#include "controller.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <iconv.h>

namespace motcard {

namespace {

// The version query's answer: KEY:value pairs separated by blanks, the form the
// program's About record reads (ROM, SN, HW, MCC and FPGA versions).
const char *const kVersion = "ROM:1.2.0 SN:SIM0001 HW:SIM-12 MCC:1.2 FPGA:1.0";

const char *const kEntryPoints[] = {
    "mcc_config", "mcc_open", "mcc_close", "mcc_get_response", "mcc_send_line",
    "mcc_data_download", "mcc_data_upload", "mcc_get_version", "mcc_buffer_open",
    "mcc_buffer_close", "mcc_buffer_getcmdcnt", "mcc_gpin_read", "mcc_gpout_read",
    "mcc_gpout_write", "mcc_l32exin_read", "mcc_l32exout_read", "mcc_l32exout_write",
    "mcc_h24exin_read", "mcc_h24exout_read", "mcc_h24exout_write", "mcc_file_download",
    "mcc_file_upload", "mcc_do_cpwm", "mcc_gm_load_corfile",
};

constexpr double kDefaultJogSpeedMm = 100.0; // mm/s when the card has no jog speed
constexpr double kDefaultAccMm = 1000.0;     // mm/s^2 when a command gives none

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(const std::string &s, const char *prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Reads a number (printf forms: integers, negatives, fixed decimals, exponents)
// at s[pos]; advances pos. False when there is none.
bool readNumber(const std::string &s, size_t &pos, double *value)
{
    if (pos >= s.size())
        return false;
    const char *begin = s.c_str() + pos;
    char *end = nullptr;
    // strtod also accepts "inf", "nan" and hex; the card only knows decimals.
    if (!(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '-' || *begin == '+' || *begin == '.'))
        return false;
    double v = std::strtod(begin, &end);
    if (end == begin)
        return false;
    for (const char *p = begin; p < end; ++p) {
        if (std::isalpha(static_cast<unsigned char>(*p)) && *p != 'e' && *p != 'E')
            return false;
    }
    pos += static_cast<size_t>(end - begin);
    *value = v;
    return true;
}

bool readInt(const std::string &s, size_t &pos, long *value)
{
    size_t p = pos;
    bool neg = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
        neg = s[p] == '-';
        ++p;
    }
    if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p])))
        return false;
    long v = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        v = v * 10 + (s[p] - '0');
        if (v > 1000000000000000L)
            return false;
        ++p;
    }
    pos = p;
    *value = neg ? -v : v;
    return true;
}

// The whole text is one number.
bool parseNumber(const std::string &s, double *value)
{
    size_t pos = 0;
    std::string t = trim(s);
    return readNumber(t, pos, value) && pos == t.size();
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// The program hands file paths over in GB18030; the file system here is UTF-8.
std::string localPath(const char *gbPath)
{
    std::string in(gbPath);
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out(in.size() * 4 + 4, '\0');
    char *src = &in[0];
    size_t srcLeft = in.size();
    char *dst = &out[0];
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return in;
    out.resize(out.size() - dstLeft);
    return out;
}

double approach(double v, double target, double maxDelta)
{
    if (v < target)
        return std::min(target, v + maxDelta);
    return std::max(target, v - maxDelta);
}

} // namespace

int Motor::status() const
{
    int bits = forcedBits;
    if (hasPosLimit && pos >= posLimit)
        bits |= PosLimitBit;
    if (hasNegLimit && pos <= negLimit)
        bits |= NegLimitBit;
    if (homed)
        bits |= HomedBit;
    if (enabled)
        bits |= ClosedLoopBit | EnabledBit;
    if (inPosition())
        bits |= InPositionBit;
    if (hasOrigin && std::fabs(pos - origin) <= originWindow)
        bits |= OriginBit;
    return bits;
}

void Motor::zeroHere()
{
    origin -= pos;
    if (hasPosLimit)
        posLimit -= pos;
    if (hasNegLimit)
        negLimit -= pos;
    pos = cmd = target = 0;
    homed = true;
}

Controller::Controller()
{
    reset(nullptr);
}

Controller::~Controller()
{
    writeRecordFiles();
}

Controller &controller()
{
    static Controller c;
    // Every caller passes this guard, so none sees the model before the
    // environment has been applied.
    static const bool configured = (c.applyEnvironment(), true);
    (void)configured;
    return c;
}

namespace {

std::string environmentText(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Replaces path by text through a temporary file beside it, so that a reader
// never sees half a record.
void writeTextFile(const std::string &path, const std::string &text)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "motcard: cannot write %s\n", part.c_str());
            return;
        }
        out << text;
        if (!text.empty())
            out << '\n';
        out.flush();
        if (!out.good()) {
            std::fprintf(stderr, "motcard: cannot write %s\n", part.c_str());
            out.close();
            std::remove(part.c_str());
            return;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "motcard: cannot replace %s\n", path.c_str());
        std::remove(part.c_str());
    }
}

} // namespace

void Controller::applyEnvironment()
{
    m_commandLogFile = environmentText("MOTCARD_SIM_COMMAND_LOG");
    m_unknownLogFile = environmentText("MOTCARD_SIM_UNKNOWN_LOG");
    const std::string script = environmentText("MOTCARD_SIM_SCRIPT");
    if (script.empty())
        return;
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "motcard: cannot read the answer script %s\n", script.c_str());
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        m_scripts[line.substr(0, tab)] = line.substr(tab + 1);
    }
}

void Controller::writeRecordFiles() const
{
    if (!m_commandLogFile.empty())
        writeTextFile(m_commandLogFile, join(m_log));
    if (!m_unknownLogFile.empty())
        writeTextFile(m_unknownLogFile, join(m_unknown));
}

int Controller::reset(const char *machine)
{
    for (Card &c : m_cards)
        c = Card();
    m_cards[1].reachable = true;
    for (Motor &m : m_motors)
        m = Motor();
    for (Buffer &b : m_buffers)
        b = Buffer();
    m_vars.clear();
    m_varTexts.clear();
    m_mVars.clear();
    m_words.clear();
    m_scripts.clear();
    m_calls.clear();
    m_log.clear();
    m_unknown.clear();
    m_samples.clear();
    m_gathering = false;
    m_uploadData.clear();
    m_laser[0] = m_laser[1] = false;
    m_failCount = 0;
    m_failCommands.clear();
    m_latencyMs = 0;
    m_badFile = false;
    m_scale = 1.0;
    m_simMs = 0.0;
    m_wallAnchor = wallMs();

    int result = 0;
    if (machine) {
        std::string text(machine);
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of(";\n", start);
            if (end == std::string::npos)
                end = text.size();
            std::string entry = trim(text.substr(start, end - start));
            if (!entry.empty() && !applyMachineEntry(entry))
                result = -1;
            start = end + 1;
        }
    }
    return result;
}

bool Controller::applyMachineEntry(const std::string &entry)
{
    size_t eq = entry.find('=');
    if (eq == std::string::npos)
        return false;
    std::string key = trim(entry.substr(0, eq));
    double value = 0;
    if (!parseNumber(entry.substr(eq + 1), &value))
        return false;
    if (key.size() > 1 && (key[0] == 'i' || key[0] == 'I')) {
        size_t pos = 1;
        long n = 0;
        if (!readInt(key, pos, &n) || pos != key.size() || n < 0)
            return false;
        m_vars[n] = value;
        return true;
    }
    if (key == "card2") {
        m_cards[2].reachable = value != 0;
        return true;
    }
    if (startsWith(key, "motor")) {
        size_t pos = 5;
        long n = 0;
        if (!readInt(key, pos, &n) || n < 1 || n > kMotors || pos >= key.size() || key[pos] != '.')
            return false;
        std::string field = key.substr(pos + 1);
        Motor &m = m_motors[n];
        if (field == "counts" && value != 0) {
            m.countsPerMm = value;
        } else if (field == "poslimit") {
            m.hasPosLimit = true;
            m.posLimit = value * m.countsPerMm;
        } else if (field == "neglimit") {
            m.hasNegLimit = true;
            m.negLimit = value * m.countsPerMm;
        } else if (field == "origin") {
            m.hasOrigin = true;
            m.origin = value * m.countsPerMm;
        } else {
            return false;
        }
        return true;
    }
    return false;
}

std::string Controller::join(const std::vector<std::string> &lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// ---------------------------------------------------------------- clock

double Controller::wallMs() const
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void Controller::setClock(double scale)
{
    catchUp();
    m_scale = scale > 0 ? scale : 0.0;
}

void Controller::advance(double ms)
{
    catchUp();
    if (ms > 0)
        step(ms);
}

double Controller::timeMs()
{
    catchUp();
    return m_simMs;
}

void Controller::catchUp()
{
    double wall = wallMs();
    double dt = (wall - m_wallAnchor) * m_scale;
    m_wallAnchor = wall;
    if (dt > 0)
        step(dt);
}

void Controller::step(double dtMs)
{
    bool moving = m_gathering;
    for (int i = 1; i <= kMotors && !moving; ++i)
        moving = m_motors[i].mode != Motor::Mode::Idle;
    if (!moving) {
        m_simMs += dtMs;
        return;
    }
    // 1 ms steps; a very long idle-free span is cut short after an hour of
    // simulated time, by which every finite move has long ended.
    double left = std::min(dtMs, 3600000.0);
    while (left > 0) {
        double h = std::min(1.0, left);
        for (int i = 1; i <= kMotors; ++i)
            stepMotor(m_motors[i], h / 1000.0);
        if (m_gathering && m_samples.size() < 8 * 1024 * 1024) {
            const Buffer &cs = m_buffers[1];
            const Motor &x = m_motors[cs.motor[0] ? cs.motor[0] : 1];
            const Motor &y = m_motors[cs.motor[1] ? cs.motor[1] : 2];
            m_samples += format("XC%ld,XA%ld,YC%ld,YA%ld\n", std::lround(x.cmd), std::lround(x.pos),
                                std::lround(y.cmd), std::lround(y.pos));
        }
        left -= h;
        m_simMs += h;
    }
    if (dtMs > 3600000.0)
        m_simMs += dtMs - 3600000.0;
}

void Controller::stepMotor(Motor &m, double dt)
{
    // velocity changes linearly within a step, so the position takes the mean
    const double v0 = m.vel;
    switch (m.mode) {
    case Motor::Mode::Idle:
        m.vel = 0;
        return;
    case Motor::Mode::Target: {
        double d = m.target - m.pos;
        double s = d >= 0 ? 1.0 : -1.0;
        double vdes = s * std::min(m.vmax, std::sqrt(2.0 * m.acc * std::fabs(d)));
        m.vel = approach(m.vel, vdes, m.acc * dt);
        double next = m.pos + (v0 + m.vel) * 0.5 * dt;
        if ((m.target - next) * s <= 0 || std::fabs(m.target - next) < 1e-6) {
            m.pos = m.target;
            m.vel = 0;
            m.mode = Motor::Mode::Idle;
        } else {
            m.pos = next;
        }
        break;
    }
    case Motor::Mode::Continuous:
        m.vel = approach(m.vel, m.direction * m.vmax, m.acc * dt);
        m.pos += (v0 + m.vel) * 0.5 * dt;
        break;
    case Motor::Mode::Stopping:
        m.vel = approach(m.vel, 0.0, m.dec * dt);
        m.pos += (v0 + m.vel) * 0.5 * dt;
        if (m.vel == 0)
            m.mode = Motor::Mode::Idle;
        break;
    }
    if (m.hasPosLimit && m.pos >= m.posLimit && m.vel > 0) {
        m.pos = m.posLimit;
        m.vel = 0;
        m.mode = Motor::Mode::Idle;
        m.homing = false;
        ++m.pltc;
    } else if (m.hasNegLimit && m.pos <= m.negLimit && m.vel < 0) {
        m.pos = m.negLimit;
        m.vel = 0;
        m.mode = Motor::Mode::Idle;
        m.homing = false;
        ++m.nltc;
    }
    m.cmd = m.pos;
    if (m.mode == Motor::Mode::Idle && m.homing) {
        // reached the index: this is the new zero
        m.homing = false;
        m.zeroHere();
    }
}

// ---------------------------------------------------------------- link

void Controller::config(int card, int timeoutMs, const char *address)
{
    if (card < 1 || card > 2)
        return;
    m_cards[card].timeoutMs = timeoutMs;
    m_cards[card].address = address ? address : "";
}

int Controller::open(int card)
{
    if (card < 1 || card > 2 || !m_cards[card].reachable)
        return -1;
    m_cards[card].open = true;
    return 0;
}

void Controller::close(int card)
{
    if (card < 1 || card > 2)
        return;
    if (card == 1 && m_cards[1].open) {
        catchUp();
        for (int b = 1; b <= 2; ++b) {
            if (m_buffers[b].state != Buffer::State::Closed)
                abortBuffer(b);
        }
    }
    m_cards[card].open = false;
    if (card == 1)
        writeRecordFiles();
}

void Controller::setReachable(int card, bool reachable)
{
    if (card >= 1 && card <= 2)
        m_cards[card].reachable = reachable;
}

int Controller::exchange(int card, const std::string &command, std::string *answer)
{
    answer->clear();
    if (card < 1 || card > 2 || !m_cards[card].open || !m_cards[card].reachable)
        return -1;
    if (m_failCount != 0) {
        if (m_failCount > 0)
            --m_failCount;
        return -2;
    }
    auto fail = m_failCommands.find(command);
    if (fail != m_failCommands.end()) {
        if (fail->second > 0 && --fail->second == 0)
            m_failCommands.erase(fail);
        return -2;
    }
    catchUp();
    if (card == 2) {
        // The height-controller card is only a placeholder so far.
        m_log.push_back("2:" + command);
        *answer = "OK";
        return 0;
    }
    m_log.push_back(command);
    bool understood = true;
    std::string result = execute(command, &understood);
    auto it = m_scripts.find(command);
    if (it != m_scripts.end()) {
        *answer = it->second;
    } else {
        if (!understood)
            m_unknown.push_back(command);
        *answer = result;
    }
    return 0;
}

std::string Controller::query(const std::string &command)
{
    catchUp();
    bool understood = true;
    return execute(command, &understood);
}

int Controller::dataUpload(int card, int block, const std::string **data)
{
    if (card != 1 || !m_cards[1].open || !m_cards[1].reachable || block != 4)
        return -1;
    catchUp();
    m_uploadData = m_samples;
    *data = &m_uploadData;
    return 0;
}

int Controller::fileDownload(int card, const char *path)
{
    if (card != 1 || !m_cards[1].open || !path || m_badFile)
        return -1;
    std::ifstream in(localPath(path), std::ios::binary);
    if (!in.good())
        return -1;
    char c;
    in.get(c);
    return in.bad() ? -1 : 0;
}

int Controller::fileUpload(int card, const char *path, int selector)
{
    if (card != 1 || !m_cards[1].open || !path)
        return -1;
    std::string text;
    switch (selector) {
    case 1: // configuration: the variables that were set
        for (const auto &v : m_vars)
            text += format("i%ld=%.4f\n", v.first, v.second);
        break;
    case 5: // the last program of buffer 1
        for (const std::string &l : m_buffers[1].executed)
            text += l + "\n";
        break;
    case 6:
        text = std::string(kVersion) + "\ndebug log empty\n";
        break;
    case 7: { // the last commands the card received
        size_t from = m_log.size() > 100 ? m_log.size() - 100 : 0;
        for (size_t i = from; i < m_log.size(); ++i)
            text += m_log[i] + "\n";
        break;
    }
    default:
        return -1;
    }
    std::ofstream out(localPath(path), std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    return out.good() ? 0 : -1;
}

void Controller::countCall(const char *entry)
{
    ++m_calls[entry];
}

int Controller::calls(const std::string &entry) const
{
    bool known = false;
    for (const char *e : kEntryPoints)
        known = known || entry == e;
    if (!known)
        return -1;
    auto it = m_calls.find(entry);
    return it == m_calls.end() ? 0 : it->second;
}

void Controller::clearLog()
{
    m_log.clear();
    m_unknown.clear();
    m_calls.clear();
}

void Controller::failCommand(const std::string &command, int count)
{
    if (count == 0)
        m_failCommands.erase(command);
    else
        m_failCommands[command] = count;
}

void Controller::scriptAnswer(const std::string &command, const char *answer)
{
    if (answer)
        m_scripts[command] = answer;
    else
        m_scripts.erase(command);
}

int Controller::setFault(const std::string &name, int value)
{
    if (name == "latency") {
        m_latencyMs = std::max(0, value);
        return 0;
    }
    if (name == "bad_file") {
        m_badFile = value != 0;
        return 0;
    }
    return -1;
}

int Controller::setInput(const std::string &word, int value)
{
    size_t pos = 0;
    for (const char *name : {"GPRIN", "L32EXRIN", "H24EXRIN"}) {
        if (startsWith(word, name))
            pos = std::strlen(name);
    }
    long board = 0;
    if (pos == 0 || !readInt(word, pos, &board) || pos != word.size() || board < 1
        || (startsWith(word, "GPRIN") && board != 1))
        return -1;
    m_words[word] = value;
    return 0;
}

// ---------------------------------------------------------------- commands

std::string Controller::execute(const std::string &raw, bool *understood)
{
    std::string text = trim(raw);
    int buffer = 1;
    if (startsWith(text, "@M1<")) {
        text = text.substr(4);
    } else if (startsWith(text, "@M2<")) {
        buffer = 2;
        text = text.substr(4);
    }
    bool ok = true;
    std::string answer = executeBody(text, buffer, &ok);
    *understood = ok;
    return ok ? answer : "ERR";
}

std::string Controller::executeBody(const std::string &text, int buffer, bool *ok)
{
    if (text.empty()) {
        *ok = false;
        return {};
    }
    const char c = text[0];
    const bool digitNext = text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1]));
    if (c == '$') {
        std::string body = text.substr(1);
        if (body.empty() || body.back() != '|') {
            *ok = false;
            return {};
        }
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < body.size()) {
            size_t end = body.find('|', start);
            lines.push_back(body.substr(start, end - start));
            start = end + 1;
        }
        for (const std::string &l : lines) {
            if (!programLine(l)) {
                *ok = false;
                return {};
            }
        }
        for (const std::string &l : lines)
            queueLine(buffer, l);
        return "OK";
    }
    if (c == '#')
        return axisCommand(text, ok);
    if ((c == 'i' || c == 'I') && digitNext)
        return variableCommand(text, ok);
    if (c == '*')
        return ioCommand(text, ok);
    if (c == 'M' && digitNext)
        return mCommand(text, buffer, ok);
    if (c == 'G' && digitNext) {
        if (!programLine(text)) {
            *ok = false;
            return {};
        }
        queueLine(buffer, text);
        return "OK";
    }
    return keyword(text, buffer, ok);
}

std::string Controller::motorInfo(int n) const
{
    const Motor &m = m_motors[n];
    return format("MSTS:%d PCMD:%ld PACT:%ld VCMD:%.4f VACT:%.4f PLTC:%d NLTC:%d", m.status(),
                  std::lround(m.cmd), std::lround(m.pos), m.vel, m.vel, m.pltc, m.nltc);
}

double Controller::variable(int n) const
{
    auto it = m_vars.find(n);
    return it == m_vars.end() ? 0.0 : it->second;
}

void Controller::startMove(Motor &m, Motor::Mode mode, double target, int direction, double accMm, double speedMm)
{
    if (!m.enabled)
        return; // a drive that is off does not move
    m.mode = mode;
    m.target = target;
    m.direction = direction;
    m.vmax = std::fabs(speedMm) * std::fabs(m.countsPerMm);
    m.acc = (accMm > 0 ? accMm : kDefaultAccMm) * std::fabs(m.countsPerMm);
    m.dec = m.acc;
    if (m.vmax <= 0)
        m.mode = Motor::Mode::Idle;
}

void Controller::stopMotor(Motor &m, double decel)
{
    m.homing = false;
    if (m.mode == Motor::Mode::Idle)
        return;
    if (decel > 0)
        m.dec = decel;
    else if (m.dec <= 0)
        m.dec = kDefaultAccMm * std::fabs(m.countsPerMm);
    m.mode = Motor::Mode::Stopping;
}

// "#<n><tail>", letters of the tail in either case.
std::string Controller::axisCommand(const std::string &text, bool *ok)
{
    size_t pos = 1;
    long n = 0;
    if (!readInt(text, pos, &n) || n < 1 || n > kMotors || text[1] == '-' || text[1] == '+') {
        *ok = false;
        return {};
    }
    Motor &m = m_motors[n];
    const std::string tail = lower(text.substr(pos));
    const double jogSpeed = variable(int(n) * 100 + 24) > 0 ? variable(int(n) * 100 + 24) : kDefaultJogSpeedMm;
    const double stopDecel = variable(int(n) * 100 + 15) * 1e6; // counts/ms^2 -> counts/s^2

    // optional "A<acc>FF<freq>" after a jog
    auto jogParams = [&](size_t p, double *acc) -> bool {
        *acc = 0;
        if (p == tail.size())
            return true;
        double a = 0, ff = 0;
        if (tail[p] != 'a')
            return false;
        ++p;
        if (!readNumber(tail, p, &a))
            return false;
        if (p < tail.size()) {
            if (tail.compare(p, 2, "ff") != 0)
                return false;
            p += 2;
            if (!readNumber(tail, p, &ff))
                return false;
        }
        *acc = a;
        return p == tail.size();
    };

    if (tail == "mi")
        return motorInfo(int(n));
    if (tail == "ms")
        return format("%d", m.status());
    if (tail == "p")
        return format("%ld", std::lround(m.pos));
    if (tail == "k") {
        m.enabled = false;
        m.mode = Motor::Mode::Idle;
        m.vel = 0;
        m.homing = false;
        return "OK";
    }
    if (tail == "hm") {
        if (m.enabled) {
            double next = (std::floor(m.pos / m.indexPitch) + 1.0) * m.indexPitch;
            startMove(m, Motor::Mode::Target, next, 1, 0, jogSpeed);
            m.homing = m.mode != Motor::Mode::Idle;
        }
        return "OK";
    }
    if (tail == "hmz") {
        m.zeroHere();
        return "OK";
    }
    if (startsWith(tail, "->")) {
        size_t p = 2;
        long num = 0, den = 1;
        if (!readInt(tail, p, &num))
            return *ok = false, std::string();
        if (p < tail.size() && tail[p] == '/') {
            ++p;
            if (!readInt(tail, p, &den) || den == 0)
                return *ok = false, std::string();
        }
        if (p + 1 != tail.size() || tail[p] != 'j' || num == 0)
            return *ok = false, std::string();
        m.countsPerMm = double(num) / double(den);
        return "OK";
    }
    if (startsWith(tail, "f=")) {
        size_t p = 2;
        long speed = 0;
        if (!readInt(tail, p, &speed) || p != tail.size())
            return *ok = false, std::string();
        if (speed == 0)
            stopMotor(m, stopDecel);
        else
            startMove(m, Motor::Mode::Continuous, 0, speed > 0 ? 1 : -1, 0, double(std::labs(speed)));
        return "OK";
    }
    if (tail.size() > 1 && tail[0] == 'd') {
        size_t p = 1;
        double v = 0;
        if (!readNumber(tail, p, &v) || p != tail.size())
            return *ok = false, std::string();
        m.analog = v;
        return "OK";
    }
    if (tail.empty() || tail[0] != 'j')
        return *ok = false, std::string();

    const std::string jog = tail.substr(1);
    if (jog.empty() || jog == "s" || jog == "/") {
        if (jog == "/")
            m.enabled = true;
        stopMotor(m, stopDecel);
        return "OK";
    }
    if (jog == "a") {
        m.activated = true;
        return "OK";
    }
    if (jog == "c") {
        m.enabled = true;
        return "OK";
    }
    if (jog[0] == 's') {
        size_t p = 2;
        long mode = 0;
        if (!readInt(tail, p, &mode) || p != tail.size())
            return *ok = false, std::string();
        stopMotor(m, stopDecel);
        return "OK";
    }
    if (jog[0] == '+' || jog[0] == '-') {
        double acc = 0;
        if (!jogParams(2, &acc))
            return *ok = false, std::string();
        startMove(m, Motor::Mode::Continuous, 0, jog[0] == '+' ? 1 : -1, acc, jogSpeed);
        return "OK";
    }
    if (jog[0] == ':' || jog[0] == '=') {
        size_t p = 2;
        double v = 0, acc = 0;
        if (!readNumber(tail, p, &v) || !jogParams(p, &acc))
            return *ok = false, std::string();
        double target = jog[0] == ':' ? m.pos + v : v;
        startMove(m, Motor::Mode::Target, target, 1, acc, jogSpeed);
        return "OK";
    }
    *ok = false;
    return {};
}

// "i<N>" reads, "i<N>=<value>" (spaces around '=' allowed) writes.
std::string Controller::variableCommand(const std::string &text, bool *ok)
{
    size_t pos = 1;
    long n = 0;
    if (!readInt(text, pos, &n) || n < 0)
        return *ok = false, std::string();
    std::string rest = trim(text.substr(pos));
    if (rest.empty()) {
        auto t = m_varTexts.find(n);
        if (t != m_varTexts.end())
            return t->second;
        return format("%.4f", variable(int(n)));
    }
    if (rest[0] != '=')
        return *ok = false, std::string();
    std::string value = trim(rest.substr(1));
    double v = 0;
    if (parseNumber(value, &v)) {
        m_vars[n] = v;
        m_varTexts.erase(n);
        return "OK";
    }
    // drive parameter references such as "Pn605"
    if (value.size() > 2 && value.compare(0, 2, "Pn") == 0) {
        size_t p = 2;
        long pn = 0;
        if (readInt(value, p, &pn) && p == value.size()) {
            m_vars[n] = 0;
            m_varTexts[n] = value;
            return "OK";
        }
    }
    return *ok = false, std::string();
}

// "*<WORD><board>" reads the word as a signed integer, "*<WORD><board>=<v>" writes an output word.
std::string Controller::ioCommand(const std::string &text, bool *ok)
{
    size_t pos = 1;
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
        ++pos;
    // names carry digits inside ("L32EX..."), so take the letters after them too
    if (pos + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))
        && (text.compare(1, 3, "L32") == 0 || text.compare(1, 3, "H24") == 0)) {
        pos = 4;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    const std::string name = text.substr(1, pos - 1);
    long board = 0;
    if (!readInt(text, pos, &board) || board < 0)
        return *ok = false, std::string();
    const std::string key = name + std::to_string(board);
    std::string rest = trim(text.substr(pos));
    const bool input = name == "GPRIN" || name == "L32EXRIN" || name == "H24EXRIN";
    const bool output = name == "GPOUT" || name == "L32EXOUT" || name == "H24EXOUT";
    if (name == "VGI") {
        // input test mode: force one input
        if (rest.empty())
            return format("%d", m_words["VGI" + std::to_string(board)]);
        if (rest[0] != '=')
            return *ok = false, std::string();
        double v = 0;
        if (!parseNumber(rest.substr(1), &v))
            return *ok = false, std::string();
        m_words["VGI" + std::to_string(board)] = v != 0;
        return "OK";
    }
    if ((!input && !output) || board < 1 || (name == "GPRIN" && board != 1) || (name == "GPOUT" && board != 1))
        return *ok = false, std::string();
    if (rest.empty()) {
        auto it = m_words.find(key);
        return format("%d", it == m_words.end() ? 0 : it->second);
    }
    if (!output || rest[0] != '=')
        return *ok = false, std::string();
    std::string value = trim(rest.substr(1));
    size_t p = 0;
    long v = 0;
    if (!readInt(value, p, &v) || p != value.size())
        return *ok = false, std::string();
    m_words[key] = int(static_cast<unsigned int>(v));
    return "OK";
}

// "M<n> = <v>" flashing-output writes, "M<motor>05" in-position queries,
// "M1".."M4" laser program lines.
std::string Controller::mCommand(const std::string &text, int buffer, bool *ok)
{
    size_t pos = 1;
    long n = 0;
    readInt(text, pos, &n);
    std::string rest = trim(text.substr(pos));
    if (!rest.empty() && rest[0] == '=') {
        std::string value = trim(rest.substr(1));
        // "<0|1>C" (steady), "<0|1>T<on>,<off>,<count>" (flash), or a plain number
        double v = 0;
        bool good = parseNumber(value, &v);
        if (!good && !value.empty() && (value[0] == '0' || value[0] == '1')) {
            if (value.size() == 2 && value[1] == 'C') {
                good = true;
            } else if (value.size() > 2 && value[1] == 'T') {
                size_t p = 2;
                long a = 0, b = 0, c = 0;
                good = readInt(value, p, &a) && p < value.size() && value[p++] == ','
                       && readInt(value, p, &b) && p < value.size() && value[p++] == ','
                       && readInt(value, p, &c) && p == value.size();
            }
        }
        if (!good)
            return *ok = false, std::string();
        m_mVars[int(n)] = value;
        return "OK";
    }
    if (rest.empty() && n >= 105 && n % 100 == 5 && n / 100 <= kMotors)
        return m_motors[n / 100].inPosition() ? "1" : "0";
    if (n >= 1 && n <= 4 && programLine(text)) {
        queueLine(buffer, text);
        return "OK";
    }
    return *ok = false, std::string();
}

// One program line: G<code> or M1..M4, then letter/number words (spaces allowed).
bool Controller::programLine(const std::string &line)
{
    static const std::set<int> gCodes = {0, 1, 2, 3, 4, 6, 7, 8, 12, 13, 14, 15, 20, 21, 22, 26, 30};
    if (line.size() < 2 || (line[0] != 'G' && line[0] != 'M'))
        return false;
    size_t pos = 1;
    long code = 0;
    size_t digitsStart = pos;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
        code = code * 10 + (line[pos++] - '0');
    if (pos == digitsStart || pos - digitsStart > 2)
        return false;
    if (line[0] == 'G' && !gCodes.count(int(code)))
        return false;
    if (line[0] == 'M' && (code < 1 || code > 4))
        return false;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(line[pos])))
            return false;
        ++pos;
        double v = 0;
        if (!readNumber(line, pos, &v))
            return false;
    }
    return true;
}

void Controller::queueLine(int buffer, const std::string &line)
{
    Buffer &b = m_buffers[buffer];
    b.queued.push_back(line);
    if (b.state == Buffer::State::Running)
        runBuffer(buffer);
}

// Program execution is not modelled yet: a running buffer takes its lines at once.
void Controller::runBuffer(int buffer)
{
    Buffer &b = m_buffers[buffer];
    b.state = Buffer::State::Running;
    while (!b.queued.empty()) {
        const std::string &l = b.queued.front();
        if (l.size() >= 2 && l[0] == 'M' && l[1] >= '1' && l[1] <= '4') {
            int head = (l[1] == '1' || l[1] == '2') ? 0 : 1;
            m_laser[head] = (l[1] == '1' || l[1] == '3');
        }
        b.executed.push_back(l);
        b.queued.pop_front();
    }
    b.state = Buffer::State::Open;
}

void Controller::abortBuffer(int buffer)
{
    Buffer &b = m_buffers[buffer];
    b.queued.clear();
    b.state = Buffer::State::Closed;
    m_laser[buffer - 1] = false;
    for (int k = 0; k < 3; ++k) {
        if (b.motor[k] >= 1 && b.motor[k] <= kMotors)
            stopMotor(m_motors[b.motor[k]], 0);
    }
}

std::string Controller::keyword(const std::string &text, int buffer, bool *ok)
{
    if (text == "ver")
        return kVersion;
    if (text == "a") {
        for (int i = 1; i <= kMotors; ++i)
            stopMotor(m_motors[i], 0);
        return "OK";
    }
    if (text == "laser")
        return format("%d,%d", int(m_laser[0]), int(m_laser[1]));
    if (text == "PR") {
        const Buffer &b = m_buffers[buffer];
        const char *state = b.state == Buffer::State::Running ? "R" : (b.queued.empty() ? "I" : "S");
        return format("%d,%s,%d,%d", int(b.queued.size()), state, int(b.executed.size()), 0);
    }
    if (text == "RS") {
        if (m_buffers[buffer].state != Buffer::State::Closed)
            runBuffer(buffer);
        return "OK";
    }
    if (text == "R")
        return "OK";
    if (text == "open buffer" || text == "open buffer2") {
        Buffer &b = m_buffers[text == "open buffer" ? 1 : 2];
        b.state = Buffer::State::Open;
        b.queued.clear();
        return "OK";
    }
    if (text == "close buffer" || text == "close buffer2") {
        abortBuffer(text == "close buffer" ? 1 : 2);
        return "OK";
    }
    if (text == "RLS" || text == "RLE" || text == "BSM1")
        return "OK";
    if (text == "gatgat") {
        m_samples.clear();
        m_gathering = true;
        return "OK";
    }
    if (text == "endgat") {
        m_gathering = false;
        return "OK";
    }
    if (text == "CSP1" || text == "CSP2") {
        const Buffer &b = m_buffers[text == "CSP1" ? 1 : 2];
        long v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            if (b.motor[k] >= 1 && b.motor[k] <= kMotors)
                v[k] = std::lround(m_motors[b.motor[k]].pos);
        }
        return format("[CS1]X:%ld Y:%ld Z:%ld", v[0], v[1], v[2]);
    }
    if (startsWith(text, "SPWM ") || startsWith(text, "SPWM2 ")) {
        std::string word = text.substr(text.find(' ') + 1);
        if (word == "CLOSE" || word == "OPEN" || word == "MODE")
            return "OK";
        return *ok = false, std::string();
    }
    if (startsWith(text, "CSD")) {
        // CSD<k>X<num>[/<den>]#<motor>Y...#<motor>Z...#<motor>
        size_t p = 3;
        long k = 0;
        if (!readInt(text, p, &k) || k < 1 || k > 2)
            return *ok = false, std::string();
        Buffer def = m_buffers[k];
        const char axes[3] = {'X', 'Y', 'Z'};
        int seen = 0;
        while (p < text.size()) {
            const char *a = std::strchr(axes, text[p]);
            if (!a || !*a)
                return *ok = false, std::string();
            int idx = int(a - axes);
            ++p;
            long num = 0, den = 1, motor = 0;
            if (!readInt(text, p, &num))
                return *ok = false, std::string();
            if (p < text.size() && text[p] == '/') {
                ++p;
                if (!readInt(text, p, &den) || den == 0)
                    return *ok = false, std::string();
            }
            if (p >= text.size() || text[p] != '#')
                return *ok = false, std::string();
            ++p;
            if (!readInt(text, p, &motor) || motor < 0 || motor > kMotors)
                return *ok = false, std::string();
            def.motor[idx] = int(motor);
            def.scale[idx] = double(num) / double(den);
            ++seen;
        }
        if (!seen)
            return *ok = false, std::string();
        for (int i = 0; i < 3; ++i) {
            m_buffers[k].motor[i] = def.motor[i];
            m_buffers[k].scale[i] = def.scale[i];
        }
        return "OK";
    }
    if (startsWith(text, "SCPT ")) {
        // length, speed, acceleration, start speed, end speed -> time of a trapezoidal move
        double v[5];
        size_t p = 5;
        for (int i = 0; i < 5; ++i) {
            while (p < text.size() && text[p] == ' ')
                ++p;
            if (!readNumber(text, p, &v[i]))
                return *ok = false, std::string();
            while (p < text.size() && text[p] == ' ')
                ++p;
            if (i < 4) {
                if (p >= text.size() || text[p] != ',')
                    return *ok = false, std::string();
                ++p;
            }
        }
        if (p != text.size())
            return *ok = false, std::string();
        const double len = std::fabs(v[0]), speed = v[1], acc = v[2];
        double va = std::min(std::fabs(v[3]), speed), vb = std::min(std::fabs(v[4]), speed);
        double ms = 0;
        if (len > 0 && speed > 0 && acc > 0) {
            double peak = std::min(speed, std::sqrt((2.0 * acc * len + va * va + vb * vb) / 2.0));
            va = std::min(va, peak);
            vb = std::min(vb, peak);
            double dAcc = (peak * peak - va * va) / (2.0 * acc);
            double dDec = (peak * peak - vb * vb) / (2.0 * acc);
            double cruise = std::max(0.0, len - dAcc - dDec) / peak;
            ms = ((peak - va) / acc + (peak - vb) / acc + cruise) * 1000.0;
        }
        return format("%.3fms", ms);
    }
    *ok = false;
    return {};
}

} // namespace motcard

// The simulated serial laser. Opens a pseudo-terminal, prints the name of its
// terminal side on the first line of standard output and then serves the
// laser's frames written to it as "%02X" text lines ended by a carriage
// return: it checks the start bytes FE FE FE 68, the address FFFF, the length,
// the CRC-16/MODBUS and the end byte 55, and answers a good frame with a frame
// of the command byte | 0x80 (so characters 12 and 13 of the answer read "E0",
// "E1", "E2"). Each frame is reported on standard output, one line each:
//   FRAME 60 <frequency> <duty> <power>   (the big-endian floats, %.9g)
//   FRAME 61 | FRAME 62
//   BAD <reason>
// Standard input takes control lines ("mode normal|silent|wrong|late",
// "late <ms>"); the program ends when standard input closes. With --quiet only
// the terminal's name is printed, for a run where nobody reads the reports.
//
//   seriallaser [--mode normal|silent|wrong|late] [--late-ms N] [--quiet]

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

enum class Mode { Normal, Silent, Wrong, Late };

Mode g_mode = Mode::Normal;
int g_lateMs = 450;
bool g_quiet = false;
constexpr size_t MaxLine = 4096;

bool parseMode(const std::string &name, Mode &mode)
{
    if (name == "normal") mode = Mode::Normal;
    else if (name == "silent") mode = Mode::Silent;
    else if (name == "wrong") mode = Mode::Wrong;
    else if (name == "late") mode = Mode::Late;
    else return false;
    return true;
}

uint16_t crc16(const uint8_t *p, size_t n)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

std::string hexText(const std::vector<uint8_t> &bytes)
{
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    out += '\r';
    return out;
}

std::vector<uint8_t> answerFrame(uint8_t command)
{
    std::vector<uint8_t> f = {0xFE, 0xFE, 0xFE, 0x68, 0xFF, 0xFF, command, 0x00, 0x00, 0x00};
    const uint16_t crc = crc16(f.data() + 4, f.size() - 4);
    f.push_back(uint8_t(crc >> 8));
    f.push_back(uint8_t(crc & 0xFF));
    f.push_back(0x55);
    return f;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;   // lower case is not what the laser reads
}

float bigEndianFloat(const uint8_t *p)
{
    const uint32_t bits = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void report(const char *fmt, ...)
{
    if (g_quiet)
        return;
    va_list args;
    va_start(args, fmt);
    std::vprintf(fmt, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p {fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
    }
}

// Checks one line; returns the command byte of a good frame or -1.
int decode(const std::string &line)
{
    if (line.size() % 2 != 0) {
        report("BAD odd-length");
        return -1;
    }
    std::vector<uint8_t> b;
    b.reserve(line.size() / 2);
    for (size_t i = 0; i < line.size(); i += 2) {
        const int hi = hexDigit(line[i]), lo = hexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) {
            report("BAD not-hex");
            return -1;
        }
        b.push_back(uint8_t(hi * 16 + lo));
    }
    if (b.size() < 13) {
        report("BAD short");
        return -1;
    }
    if (b[0] != 0xFE || b[1] != 0xFE || b[2] != 0xFE || b[3] != 0x68) {
        report("BAD start");
        return -1;
    }
    if (b[4] != 0xFF || b[5] != 0xFF) {
        report("BAD address");
        return -1;
    }
    const size_t n = (size_t(b[8]) << 8) | b[9];
    if (b[7] != 0x00 || b.size() != 13 + n) {
        report("BAD length");
        return -1;
    }
    const uint16_t crc = crc16(b.data() + 4, 6 + n);
    if (b[10 + n] != uint8_t(crc >> 8) || b[11 + n] != uint8_t(crc & 0xFF)) {
        report("BAD crc");
        return -1;
    }
    if (b[12 + n] != 0x55) {
        report("BAD end");
        return -1;
    }
    const uint8_t command = b[6];
    if (command == 0x60 && n == 12) {
        report("FRAME 60 %.9g %.9g %.9g", double(bigEndianFloat(&b[10])), double(bigEndianFloat(&b[14])),
               double(bigEndianFloat(&b[18])));
    } else if ((command == 0x61 || command == 0x62) && n == 0) {
        report("FRAME %02X", command);
    } else {
        report("BAD command %02X", command);
        return -1;
    }
    return command;
}

void control(const std::string &line)
{
    Mode m;
    if (line.rfind("mode ", 0) == 0 && parseMode(line.substr(5), m)) {
        g_mode = m;
        report("MODE %s", line.c_str() + 5);
    } else if (line.rfind("late ", 0) == 0) {
        const long ms = std::strtol(line.c_str() + 5, nullptr, 10);
        g_lateMs = int(ms < 0 ? 0 : ms > 10000 ? 10000 : ms);
        report("LATE %d", g_lateMs);
    } else if (!line.empty()) {
        report("BAD control");
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc) {
            if (!parseMode(argv[++i], g_mode)) {
                std::fprintf(stderr, "seriallaser: unknown mode %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--late-ms" && i + 1 < argc) {
            g_lateMs = std::atoi(argv[++i]);
        } else if (a == "--quiet") {
            g_quiet = true;
        } else {
            std::fprintf(stderr, "usage: seriallaser [--mode normal|silent|wrong|late] [--late-ms N] [--quiet]\n");
            return 2;
        }
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("seriallaser: pty");
        return 1;
    }
    const char *name = ptsname(master);
    if (!name) {
        std::perror("seriallaser: ptsname");
        return 1;
    }
    const std::string slaveName = name;
    // Keep the terminal side open ourselves so that the master reads no EIO
    // between two clients, and make it raw until a client sets it up.
    const int keep = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (keep >= 0) {
        termios t {};
        if (tcgetattr(keep, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(keep, TCSANOW, &t);
        }
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::printf("%s\n", slaveName.c_str());
    std::fflush(stdout);

    std::string line, controlLine;
    bool overflow = false;
    for (;;) {
        pollfd p[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n') {
                    control(controlLine);
                    controlLine.clear();
                } else if (controlLine.size() < 256) {
                    controlLine += buf[i];
                }
            }
        }
        if (p[0].revents & POLLIN) {
            char buf[512];
            const ssize_t n = ::read(master, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                if (c == '\r') {
                    if (overflow) {
                        report("BAD too-long");
                    } else {
                        const int command = decode(line);
                        if (command >= 0 && g_mode != Mode::Silent) {
                            if (g_mode == Mode::Late)
                                usleep(useconds_t(g_lateMs) * 1000);
                            uint8_t answer = uint8_t(command | 0x80);
                            if (g_mode == Mode::Wrong)
                                answer ^= 0x01;
                            writeAll(master, hexText(answerFrame(answer)));
                        }
                    }
                    line.clear();
                    overflow = false;
                } else if (line.size() < MaxLine) {
                    line += c;
                } else {
                    overflow = true;
                }
            }
        }
    }
    if (keep >= 0)
        ::close(keep);
    ::close(master);
    return 0;
}

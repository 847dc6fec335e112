/*
 * Drives a laser over a serial line for its parameters and shutter, and through the motion card
 * for switching the beam. A command is built as a binary frame, sent as hexadecimal text ending in
 * a carriage return, and, if the settings ask for replies, checked against the answer. The
 * descriptor m_fd is shared by the serial methods and is -1 while closed, so open() has to succeed
 * before parameters or shutter commands can be sent. The port is non-blocking; waiting is done
 * with poll() against a time limit.
 */
#include "kseriallaser.h"

#include "kmotionmanager.h"
#include "kusersetting.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr quint8 CmdParameters = 0x60;
constexpr quint8 CmdGateOpen = 0x61;
constexpr quint8 CmdGateClose = 0x62;
constexpr int ReplyCapacity = 1024;
constexpr int DrainCapacity = 4096;

// Casting a double outside the int range is undefined, so both ends are clamped first: 49.9 gives
// 49 and 1e12 gives INT_MAX. The comparisons are negated so that NaN falls into the first branch
// and gives 0.
int truncated(double value)
{
    if (!(value > double(INT_MIN)))
        return std::isnan(value) ? 0 : INT_MIN;
    if (!(value < double(INT_MAX)))
        return INT_MAX;
    return int(value);
}

// Writes the 32-bit float with its high byte first, whatever the host's byte order: 50.0 is
// 0x42480000 and goes out as 42 48 00 00. The value must have passed isSendable(), since narrowing
// a larger double is undefined.
void putFloat(QByteArray &out, double value)
{
    const float f = float(value);
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    out.append(char((bits >> 24) & 0xFF));
    out.append(char((bits >> 16) & 0xFF));
    out.append(char((bits >> 8) & 0xFF));
    out.append(char(bits & 0xFF));
}

} // namespace

Laser_QCW150::~Laser_QCW150()
{
    close();
}

void Laser_QCW150::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int Laser_QCW150::getFreq() { return truncated(m_freq); }
int Laser_QCW150::getPower() { return truncated(m_power); }
int Laser_QCW150::getDuty() { return truncated(m_duty); }

// The Modbus form of CRC-16: start value 0xFFFF, low bit first, reflected polynomial 0xA001.
quint16 Laser_QCW150::crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        // Without the cast a byte such as 0xFF could be a negative char, and its sign extension
        // would flip the upper half of the sum too.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

// Layout: four lead bytes, FF FF, command, 00, two length bytes, data, two checksum bytes, 55.
// Length and checksum go high byte first. Twelve data bytes give length 00 0C and a frame of 4 + 6
// + 12 + 2 + 1 = 25 bytes. An empty result means the data does not fit the 16-bit length.
QByteArray Laser_QCW150::frame(quint8 command, const QByteArray &data)
{
    if (data.size() > 0xFFFF)
        return QByteArray();
    QByteArray body;
    body.append(char(0xFF));
    body.append(char(0xFF));
    body.append(char(command));
    body.append(char(0x00));
    body.append(char((data.size() >> 8) & 0xFF));
    body.append(char(data.size() & 0xFF));
    body.append(data);
    // The sum covers the body from FF FF on, not the four lead bytes or the closing 55.
    const quint16 crc = crc16(body);
    QByteArray out("\xFE\xFE\xFE\x68", 4);
    out.append(body);
    out.append(char(crc >> 8));
    out.append(char(crc & 0xFF));
    out.append(char(0x55));
    return out;
}

QByteArray Laser_QCW150::wireText(quint8 command, const QByteArray &data)
{
    const QByteArray bytes = frame(command, data);
    if (bytes.isEmpty())
        return QByteArray();
    // Two characters per byte plus the carriage return: the 13-byte shutter frame becomes 27
    // characters. readReply() looks for the same terminator.
    return bytes.toHex().toUpper() + '\r';
}

bool Laser_QCW150::isSendable(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(FLT_MAX);
}

// The order on the wire is frequency, duty, power, unlike the argument order of setFpd(). One
// unsendable value makes the whole result empty, which sendParameters() treats as failure.
QByteArray Laser_QCW150::parameterData(double freq, double duty, double power)
{
    if (!isSendable(freq) || !isSendable(duty) || !isSendable(power))
        return QByteArray();
    QByteArray out;
    putFloat(out, freq);
    putFloat(out, duty);
    putFloat(out, power);
    return out;
}

// Positions count hex characters, not bytes. In the layout of frame() the command follows 4 + 2
// bytes, hence characters 12 and 13; E2 is 0x62 with the top bit set. The size test must come
// first, because at() needs a valid index.
bool Laser_QCW150::acknowledges(const QByteArray &reply, char first, char second)
{
    return reply.size() >= 14 && reply.at(12) == first && reply.at(13) == second;
}

QString Laser_QCW150::devicePath(const QString &connectInfo)
{
    static const QRegularExpression name(QStringLiteral("^COM([0-9]{1,3})$"));
    const QRegularExpressionMatch m = name.match(connectInfo);
    if (!m.hasMatch())
        return QString();
    // A non-empty environment variable for the port wins; otherwise the number is used unchanged,
    // so COM3 gives /dev/ttyS3.
    const int number = m.captured(1).toInt();
    const QByteArray mapped = qgetenv(("VARNEX_COM" + QByteArray::number(number)).constData());
    if (!mapped.isEmpty())
        return QString::fromLocal8Bit(mapped);
    return QStringLiteral("/dev/ttyS%1").arg(number);
}

bool Laser_QCW150::open(QString connectInfo)
{
    close();
    const QString path = devicePath(connectInfo);
    int fd = -1;
    if (!path.isEmpty())
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        qInfo().noquote() << QStringLiteral("QCW150 连接失败 ") + connectInfo.left(64);
        return false;
    }
    // TIOCEXCL makes further opens of the port fail for ordinary processes while this one holds
    // it.
    bool ok = isatty(fd) && ioctl(fd, TIOCEXCL) == 0;
    termios tio {};
    ok = ok && tcgetattr(fd, &tio) == 0;
    if (ok) {
        // Raw mode with eight data bits, no parity, one stop bit and no hardware flow control. At
        // 9600 baud a character takes ten bits, so 27 characters need about 28 ms.
        cfmakeraw(&tio);
        tio.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CSIZE | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        // With both at zero read() returns at once even without data; the waiting is left to
        // poll().
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = cfsetispeed(&tio, B9600) == 0 && cfsetospeed(&tio, B9600) == 0
             && tcsetattr(fd, TCSANOW, &tio) == 0;
    }
    if (!ok) {
        qInfo().noquote() << QStringLiteral("QCW150 连接失败 ") + connectInfo.left(64);
        ::close(fd);
        return false;
    }
    // Has to be set before askForAnswer(), whose reads and writes go through m_fd; a fault there
    // closes the port again.
    m_fd = fd;
    // A port that opens is not yet a laser: the connection counts only once
    // the laser has answered. The question asked is the close-shutter frame,
    // the one command that is safe whatever state the laser is in; its answer
    // carries "E2" at characters 12 and 13.
    const QString fault = askForAnswer();
    if (!fault.isEmpty()) {
        qInfo().noquote() << QStringLiteral("QCW150 连接失败 ") + connectInfo + QStringLiteral("：") + fault;
        close();
        return false;
    }
    qInfo().noquote() << QStringLiteral("QCW150 连接成功 ") + connectInfo;
    return true;
}

// Returns an empty string on success and the fault text otherwise. It waits for an answer even
// when the settings turn replies off for ordinary commands.
QString Laser_QCW150::askForAnswer()
{
    // Whatever a previous user of the port left unread is no answer of ours.
    readPending(DrainCapacity);
    if (!writeAll(wireText(CmdGateClose)))
        return QStringLiteral("无法写入串口");
    bool ok = false;
    const QByteArray reply = readReply(ReplyCapacity, ReplyTimeoutMs, &ok);
    if (!ok)
        return QStringLiteral("串口读取失败");
    if (reply.isEmpty())
        return QStringLiteral("激光器无应答");
    if (!acknowledges(reply, 'E', '2'))
        return QStringLiteral("激光器应答无效");
    return QString();
}

bool Laser_QCW150::receiveReplies() const
{
    return KUserSetting::instance()->laserDeviceIsReceiveRet();
}

// The port may take only part of the text, so the loop continues from what was accepted.
// ReplyTimeoutMs limits the whole text, not each write. True means the driver has taken the
// characters, not that the laser has acted on them.
bool Laser_QCW150::writeAll(const QByteArray &text)
{
    if (m_fd < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const int left = ReplyTimeoutMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        // The poll result is not needed: the next round tries the write again and checks the
        // clock.
        pollfd p { m_fd, POLLOUT, 0 };
        ::poll(&p, 1, left);
    }
    return true;
}

// Ends at a carriage return, at max characters, at the time limit or on an error. A time-out
// leaves ok true with an empty or partial reply, so callers must also check the content.
// Characters that arrive together with the terminator but after it stay in the result.
QByteArray Laser_QCW150::readReply(int max, int timeoutMs, bool *ok)
{
    QByteArray out;
    *ok = m_fd >= 0;
    if (m_fd < 0)
        return out;
    QElapsedTimer clock;
    clock.start();
    char buffer[256];
    while (out.size() < max && !out.contains('\r')) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            break;
        pollfd p { m_fd, POLLIN, 0 };
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        if (p.revents & (POLLERR | POLLNVAL)) {
            *ok = false;
            break;
        }
        const ssize_t n = ::read(m_fd, buffer, size_t(qMin<qsizetype>(sizeof buffer, max - out.size())));
        if (n > 0) {
            out.append(buffer, int(n));
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // The other end went away (a pty whose peer closed reads EIO).
            *ok = false;
            break;
        } else {
            // poll() reported something but read() delivered nothing; the short sleep keeps the
            // loop from spinning until the time limit.
            QThread::msleep(5);
        }
    }
    return out;
}

// Takes what has already arrived and does not wait for more. The limit ends the loop even if the
// other end keeps sending.
QByteArray Laser_QCW150::readPending(int max)
{
    QByteArray out;
    if (m_fd < 0)
        return out;
    char buffer[256];
    while (out.size() < max) {
        const ssize_t n = ::read(m_fd, buffer, size_t(qMin<qsizetype>(sizeof buffer, max - out.size())));
        if (n > 0)
            out.append(buffer, int(n));
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    return out;
}

// Run before a command whose reply will be read, so that a late answer to an earlier command is
// not taken for this one's. The count bounds the reads after the flush.
void Laser_QCW150::drainInput()
{
    if (m_fd < 0)
        return;
    tcflush(m_fd, TCIFLUSH);
    char buffer[256];
    qsizetype dropped = 0;
    while (dropped < DrainCapacity) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        dropped += n;
    }
}

// Returns the shutter's state rather than success: true after an open request means opened, true
// after a close request means it may still be open. With replies turned off, the request itself is
// returned after a fixed pause.
bool Laser_QCW150::setGate(bool on)
{
    QElapsedTimer clock;
    clock.start();
    const bool receive = receiveReplies();
    if (receive)
        drainInput();
    if (m_fd < 0)
        return false;
    const QByteArray text = wireText(on ? CmdGateOpen : CmdGateClose);
    if (text.isEmpty()) {
        qInfo().noquote() << QStringLiteral("打开光闸失败 ");
        return false;
    }
    bool result = on;
    if (!writeAll(text)) {
        if (on)
            return false;
        // The close frame never went out: the shutter may still be open.
        qWarning().noquote() << QStringLiteral("关闭光闸失败，光闸可能仍然打开");
        return true;
    }
    if (receive) {
        bool ok = false;
        const QByteArray reply = readReply(ReplyCapacity, ReplyTimeoutMs, &ok);
        if (on) {
            result = ok && acknowledges(reply, 'E', '1');
        } else {
            const bool closed = ok && acknowledges(reply, 'E', '2');
            if (!closed)
                qWarning().noquote() << QStringLiteral("关闭光闸失败，光闸可能仍然打开");
            // Inverted because the result is the state: an E2 answer gives false, a missing or
            // different one gives true.
            result = !closed;
        }
    } else {
        QThread::msleep(GatePauseMs);
    }
    qInfo().noquote() << QStringLiteral("设置光闸时间为") + QString::number(clock.elapsed());
    return result;
}

bool Laser_QCW150::sendParameters()
{
    QElapsedTimer clock;
    clock.start();
    const bool receive = receiveReplies();
    if (receive)
        drainInput();
    // The frame carries all three values, so changing one sends the stored others with it:
    // setPower(30) with frequency 1000 and duty 50 sends 1000, 50, 30.
    const QByteArray data = parameterData(m_freq, m_duty, m_power);
    const QByteArray text = data.isEmpty() ? QByteArray() : wireText(CmdParameters, data);
    if (text.isEmpty()) {
        qInfo().noquote() << QStringLiteral("设置功率或频率失败 ");
        return false;
    }
    writeAll(text);
    bool result = true;
    if (receive) {
        bool ok = false;
        const QByteArray reply = readReply(ReplyCapacity, ReplyTimeoutMs, &ok);
        result = ok && acknowledges(reply, 'E', '0');
    } else {
        // No reply is awaited: what has arrived so far is taken from the
        // input and dropped, so answers do not pile up, but the command does
        // not wait for one (a job sends the power before every contour).
        readPending(ReplyCapacity);
    }
    qInfo().noquote() << QStringLiteral("设置激光器功率频率占空比时间为") + QString::number(clock.elapsed());
    return result;
}

bool Laser_QCW150::setFreq(double freq)
{
    if (m_fd < 0)
        return false;
    if (!isSendable(freq)) {
        qInfo().noquote() << QStringLiteral("设置功率或频率失败 ");
        return false;
    }
    // Stored before sending, and kept even if the laser does not acknowledge; getFreq() thus
    // reports the last accepted request, not a confirmed value. setPower() and setDuty() work the
    // same way.
    m_freq = freq;
    return sendParameters();
}

bool Laser_QCW150::setPower(double power)
{
    if (m_fd < 0)
        return false;
    if (!isSendable(power)) {
        qInfo().noquote() << QStringLiteral("设置功率或频率失败 ");
        return false;
    }
    m_power = power;
    return sendParameters();
}

bool Laser_QCW150::setDuty(double duty)
{
    if (m_fd < 0)
        return false;
    if (!isSendable(duty)) {
        qInfo().noquote() << QStringLiteral("设置功率或频率失败 ");
        return false;
    }
    m_duty = duty;
    return sendParameters();
}

bool Laser_QCW150::setFpd(double freq, double power, double duty)
{
    if (m_fd < 0)
        return false;
    // A negative value keeps the stored one; anything else must be a number
    // the frame can carry, or nothing is stored and nothing is sent.
    const auto keeps = [](double v) { return v < 0.0; };
    // All three are checked before any is stored, so a rejected call leaves the old set whole. NaN
    // is not below zero and is refused; (1000, -1, 50) keeps the stored power.
    if ((!keeps(freq) && !isSendable(freq)) || (!keeps(power) && !isSendable(power))
        || (!keeps(duty) && !isSendable(duty))) {
        qInfo().noquote() << QStringLiteral("设置功率或频率失败 ");
        return false;
    }
    if (!keeps(freq))
        m_freq = freq;
    if (!keeps(power))
        m_power = power;
    if (!keeps(duty))
        m_duty = duty;
    return sendParameters();
}

// Works through the motion card, not the serial port, so it does not depend on m_fd. For head 0
// with number 3 it sends "#3D10", "SPWM MODE", "SPWM 5000,100.00" and "SPWM OPEN"; OPEN comes
// last, after the settings. Number 0 leaves out the first command, and a head other than 0 or 1
// sends nothing.
bool Laser_QCW150::laserOn(int head)
{
    if (head != 0 && head != 1)
        return true;
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *card = KMotionManager::instance();
    const int da = head == 0 ? s->daLaserOnNum() : s->daLaserOnNum_2();
    const QString pwm = head == 0 ? QStringLiteral("SPWM") : QStringLiteral("SPWM2");
    if (da != 0)
        card->getResponse(QString::asprintf("#%dD10", da));
    card->getResponse(pwm + QStringLiteral(" MODE"));
    card->getResponse(pwm + QString::asprintf(" %d,%.2lf", 5000, 100.0));
    card->getResponse(pwm + QStringLiteral(" OPEN"));
    return true;
}

bool Laser_QCW150::laserOff(int head)
{
    if (head != 0 && head != 1)
        return true;
    KUserSetting *s = KUserSetting::instance();
    KMotionManager *card = KMotionManager::instance();
    const int da = head == 0 ? s->daLaserOnNum() : s->daLaserOnNum_2();
    // The reverse order of laserOn(): the SPWM channel is closed first, then the numbered output
    // is set to 0.
    card->getResponse((head == 0 ? QStringLiteral("SPWM") : QStringLiteral("SPWM2")) + QStringLiteral(" CLOSE"));
    if (da != 0)
        card->getResponse(QString::asprintf("#%dD0", da));
    return true;
}

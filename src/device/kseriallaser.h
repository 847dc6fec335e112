#pragma once

// The laser source commanded over a serial port: frequency, duty, power and
// shutter go as byte frames written in upper-case hexadecimal text ended by a
// carriage return (9600 baud, 8N1); the beam itself is the motion card's pulse
// and analog output. Opening the port counts as connected only once the laser
// has answered a close-shutter frame.

#include "laserinterface.h"

#include <QByteArray>
#include <QString>

class Laser_QCW150 : public LaserInterFace
{
public:
    Laser_QCW150() = default;
    ~Laser_QCW150() override;
    Laser_QCW150(const Laser_QCW150 &) = delete;
    Laser_QCW150 &operator=(const Laser_QCW150 &) = delete;

    bool open(QString connectInfo) override;
    bool command(QString) override { return false; }
    bool setGate(bool on) override;
    bool setRed(bool) override { return false; }
    bool setFreq(double freq) override;
    bool setPower(double power) override;
    bool setDuty(double duty) override;
    int getFreq() override;
    int getPower() override;
    int getDuty() override;
    bool setFpd(double freq, double power, double duty) override;
    bool laserOn(int head) override;
    bool laserOff(int head) override;
    // The port is open and the laser answered when it was opened.
    bool isConnect() override { return m_fd >= 0; }

    // Closes an open port.
    void close();

    // The device that a port name stands for: "COM<n>" is the path in the
    // environment variable VARNEX_COM<n> when it is set, else /dev/ttyS<n>.
    // Any other name gives an empty path (refused).
    static QString devicePath(const QString &connectInfo);
    // CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF, no final xor).
    static quint16 crc16(const QByteArray &bytes);
    // The frame bytes of a command to address 0xFFFF; empty when the data is
    // longer than a frame can carry.
    static QByteArray frame(quint8 command, const QByteArray &data = QByteArray());
    // The frame as written to the port: "%02X" per byte and a carriage return.
    static QByteArray wireText(quint8 command, const QByteArray &data = QByteArray());
    // Frequency, duty and power as three big-endian single-precision numbers;
    // empty when one of them is not finite or does not fit a float.
    static QByteArray parameterData(double freq, double duty, double power);
    // Whether characters 12 and 13 of a reply are the two given characters.
    static bool acknowledges(const QByteArray &reply, char first, char second);
    // A value the parameter command can carry.
    static bool isSendable(double value);

    // Longest wait for one reply, and the pause after a shutter frame when no
    // reply is awaited.
    static constexpr int ReplyTimeoutMs = 300;
    static constexpr int GatePauseMs = 20;

private:
    bool sendParameters();
    bool writeAll(const QByteArray &text);
    // Reads until a carriage return, max bytes or the time-out.
    QByteArray readReply(int max, int timeoutMs, bool *ok);
    // Takes what has already arrived, up to max bytes, without waiting.
    QByteArray readPending(int max);
    void drainInput();
    // Asks the laser for an answer on a freshly opened port: empty when a
    // valid one came, else what went wrong.
    QString askForAnswer();
    bool receiveReplies() const;

    int m_fd = -1;
    double m_freq = 0.0;
    double m_duty = 0.0;
    double m_power = 0.0;
};

#pragma once

#include <QString>

// A laser source behind the laser device. Heads are 0 and 1; other heads do
// nothing and report success.
class LaserInterFace
{
public:
    virtual ~LaserInterFace() = default;
    virtual bool open(QString connectInfo) = 0;
    virtual bool command(QString text) = 0;
    // The shutter state afterwards.
    virtual bool setGate(bool on) = 0;
    // The red pointer state afterwards.
    virtual bool setRed(bool on) = 0;
    virtual bool setFreq(double freq) = 0;
    virtual bool setPower(double power) = 0;
    virtual bool setDuty(double duty) = 0;
    virtual int getFreq() { return 0; }
    virtual int getPower() { return 0; }
    virtual int getDuty() { return 0; }
    virtual bool setFpd(double freq, double power, double duty) = 0;
    virtual bool laserOn(int head) = 0;
    virtual bool laserOff(int head) = 0;
    virtual bool isConnect() = 0;
};

// A laser whose shutter and red pointer are card outputs, whose power is a DA
// channel of the card and whose beam is the card's pulse output.
class Laser_Board : public LaserInterFace
{
public:
    bool open(QString) override { return true; }
    bool command(QString) override { return false; }
    bool setGate(bool on) override;
    bool setRed(bool on) override;
    bool setFreq(double freq) override;
    bool setPower(double power) override;
    bool setDuty(double duty) override;
    int getFreq() override { return int(m_freq); }
    int getPower() override { return int(m_power); }
    int getDuty() override { return int(m_duty); }
    bool setFpd(double freq, double power, double duty) override;
    bool laserOn(int head) override;
    bool laserOff(int head) override;
    bool isConnect() override { return false; }

private:
    double m_freq = 0.0, m_duty = 0.0, m_power = 0.0;
    bool m_gate = false, m_red = false;
};

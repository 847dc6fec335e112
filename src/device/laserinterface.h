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

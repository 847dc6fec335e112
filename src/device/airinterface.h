#pragma once

#include <QString>

// A gas implementation behind the gas device.
class AirInterFace
{
public:
    virtual ~AirInterFace() = default;
    virtual void setAirPre(double bar) = 0;
    virtual bool airOn() = 0;
    virtual bool airOnByVoltage(double voltage) = 0;
    virtual bool airOff() = 0;
    virtual bool waitAir() = 0;
    virtual bool switchAir(int type) = 0;
};

// Gas valves on the card's outputs (or its extension boards) and pressure
// through the card's DA channels. airOn and airOnByVoltage answer false when a
// standing gas alarm kept the valves closed. A pressure set while a regulated
// gas is open goes to that gas's DA channel at once, as opening at that
// pressure would send it; while closed it is kept for the next opening.
class Air_Board : public AirInterFace
{
public:
    void setAirPre(double bar) override;
    bool airOn() override;
    bool airOnByVoltage(double voltage) override;
    bool airOff() override;
    bool waitAir() override { return false; }
    bool switchAir(int type) override;

    int type() const { return m_type; }

    // True when the alarm input stands: input -1 never; otherwise when its
    // level (from the card's polled input text) equals the alarm level.
    static bool alarmStands(int input, bool alwaysHigh);

private:
    bool dispatch(double voltage, bool fromTable);
    bool regulated(int gas, double voltage);
    bool highPressure(int gas);
    void sendVoltage(int gas, double voltage);

    int m_type = 0;
    double m_airPre = 0.0;
    int m_openRegulated = -1; // regulated gas (0 air, 1 oxygen, 2 nitrogen) opened last, -1 none
};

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
// standing gas alarm kept the valves closed.
class Air_Board : public AirInterFace
{
public:
    void setAirPre(double bar) override { m_airPre = bar; }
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

    int m_type = 0;
    double m_airPre = 0.0;
};

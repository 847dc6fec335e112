#pragma once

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

// Gas valves and DA outputs on the motion card.
class Air_Board : public AirInterFace
{
public:
    void setAirPre(double bar) override { m_airPre = bar; }
    bool airOn() override { return true; }
    bool airOnByVoltage(double) override { return true; }
    // Valves are switched through the card outputs configured in the settings;
    // until those outputs exist there is nothing to close.
    bool airOff() override { return true; }
    bool waitAir() override { return false; }
    bool switchAir(int type) override;

private:
    int m_type = 0;
    double m_airPre = 0.0;
};

/*
 * Drives a laser through the motion card, using text commands for the analog power level and the
 * pulse output, and output pins for the shutter and the red pointer. The setters keep frequency,
 * duty and power in members, and only the power setter also sends its value at once. Frequency and
 * duty reach the card when a head is switched on, so a change made while the beam is on waits for
 * the next switch-on.
 */
#include "laserinterface.h"

#include "kmotionmanager.h"
#include "kusersetting.h"

#include <QDebug>

#include <cmath>


namespace {

void card(const QString &text)
{
    KMotionManager::instance()->getResponse(text);
}

bool validChannel(int channel)
{
    return channel >= 1 && channel <= 4;
}

// A stored value accepts only finite values that are not negative.
void store(double &member, double v)
{
    // A rejected value leaves the previous one in force, so the later limits and integer
    // conversion work on finite numbers.
    if (std::isfinite(v) && v >= 0.0)
        member = v;
}

} // namespace

// ---------------------------------------------------------------- board source

bool Laser_Board::setGate(bool on)
{
    m_gate = on;
    // A negative number means no output is assigned; the request is still remembered and returned,
    // not read back from the card.
    const int out = KUserSetting::instance()->ioGateNumber();
    if (out >= 0)
        KMotionManager::instance()->setAllOutputPinStateByInt(out, on ? 1 : 0);
    return on;
}

bool Laser_Board::setRed(bool on)
{
    m_red = on;
    const int out = KUserSetting::instance()->ioRedLaserNumber();
    if (out >= 0)
        KMotionManager::instance()->setAllOutputPinStateByInt(out, on ? 1 : 0);
    return on;
}

bool Laser_Board::setFreq(double freq)
{
    store(m_freq, freq);
    return true;
}

bool Laser_Board::setDuty(double duty)
{
    store(m_duty, duty);
    return true;
}

bool Laser_Board::setPower(double power)
{
    store(m_power, power);
    // This is the channel of head 0; head 1 gets the stored power on its own channel in laserOn.
    // Power 55 is sent as 5.5, and 120 is held at 10.
    const int channel = KUserSetting::instance()->daLaserOnNum();
    if (!validChannel(channel)) {
        qInfo().noquote() << QStringLiteral("激光电压DA没有设置");
        return false;
    }
    // Power in percent; the DA output runs 0..10.
    card(QString::asprintf("#%dD%lf", channel, std::min(m_power / 10.0, 10.0)));
    return true;
}

bool Laser_Board::setFpd(double freq, double power, double duty)
{
    store(m_freq, freq);
    store(m_power, power);
    store(m_duty, duty);
    setPower(m_power);
    return true;
}

bool Laser_Board::laserOn(int head)
{
    if (head != 0 && head != 1)
        return true;
    KUserSetting *s = KUserSetting::instance();
    const int channel = head == 0 ? s->daLaserOnNum() : s->daLaserOnNum_2();
    const char *pwm = head == 0 ? "SPWM" : "SPWM2";
    if (validChannel(channel))
        card(QString::asprintf("#%dD%lf", channel, std::min(m_power / 10.0, 10.0)));
    card(QString::asprintf("%s MODE", pwm));
    // The card takes whole hertz and a duty of 0..100 %.
    const double freq = std::min(m_freq, 2.0e9);
    // The cap keeps the conversion to int in range.
    card(QString::asprintf("%s %d,%.2lf", pwm, int(freq), std::min(m_duty, 100.0)));
    card(QString::asprintf("%s OPEN", pwm));
    return true;
}

bool Laser_Board::laserOff(int head)
{
    if (head != 0 && head != 1)
        return true;
    KUserSetting *s = KUserSetting::instance();
    const int channel = head == 0 ? s->daLaserOnNum() : s->daLaserOnNum_2();
    // The pulse output closes before the analog level drops to zero, the reverse of switching on.
    card(QString::asprintf("%s CLOSE", head == 0 ? "SPWM" : "SPWM2"));
    if (validChannel(channel))
        card(QString::asprintf("#%dD0", channel));
    return true;
}

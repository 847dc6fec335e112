// The immediate buffer commands: settings, pulse sources, Z and XY moves and
// the laser, sent straight into the card buffer.

#include "kmotorbuffer.h"

#include "kdeviceconfig.h"
#include "kusersetting.h"

#include <algorithm>
#include <cmath>

namespace {

bool equal8(double a, double b)
{
    return std::fabs(a - b) < 1e-8;
}

bool isNoTime(double t)
{
    return std::fabs(t + 1) < 1e-8;
}

void requireFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            throw QStringLiteral("电机缓冲区：无效数值");
    }
}

} // namespace

bool KMotorBuffer::setSpeed(double speed)
{
    requireOpen();
    requireFinite({speed});
    if (equal8(speed, m_lastSpeed))
        return false;
    m_lastSpeed = speed;
    sendBufferLine(QString::asprintf("G06D%f", speed));
    waitIdle();
    return true;
}

bool KMotorBuffer::setAcc(double lineAcc, double arcAcc)
{
    requireOpen();
    requireFinite({lineAcc, arcAcc});
    if (equal8(lineAcc, m_lastLineAcc) && equal8(arcAcc, m_lastArcAcc))
        return false;
    m_lastLineAcc = lineAcc;
    m_lastArcAcc = arcAcc;
    sendBufferLine(QString::asprintf("G07X%fY%f", lineAcc, arcAcc));
    m_link.sendLine(QStringLiteral("G08X0Y0I0.005Z5.0"));
    waitIdle();
    return true;
}

bool KMotorBuffer::setMixParam(double len, double con)
{
    requireOpen();
    requireFinite({len, con});
    sendBufferLine(QString::asprintf("G08X%fY%f", len, con));
    waitIdle();
    return true;
}

bool KMotorBuffer::setPWM(double hi, double lo)
{
    requireOpen();
    requireFinite({hi, lo});
    m_freqMode = m_powerMode = 0;
    m_freqTableIndex = m_powerTableIndex = -1;
    m_pwmHi = hi;
    m_pwmLo = lo;
    sendBufferLine(QString::asprintf("G12X%fY%f", hi, lo));
    waitIdle();
    return true;
}

bool KMotorBuffer::setG13PWM(double hi, double lo)
{
    requireOpen();
    requireFinite({hi, lo});
    if (m_freqMode == 0 && m_powerMode == 0 && equal8(hi, m_pwmHi) && equal8(lo, m_pwmLo))
        return false;
    m_freqMode = m_powerMode = 0;
    m_freqTableIndex = m_powerTableIndex = -1;
    m_pwmHi = hi;
    m_pwmLo = lo;
    sendBufferLine(QString::asprintf("G13X%fY%f", hi, lo));
    waitIdle();
    return true;
}

bool KMotorBuffer::setG26PSO(double ha, double la, double delay, double count, double hi, double lo)
{
    requireOpen();
    const double v[6] = {ha, la, delay, count, hi, lo};
    requireFinite({ha, la, delay, count, hi, lo});
    bool same = m_freqMode == 1 && m_powerMode == 1;
    for (int i = 0; i < 6 && same; ++i)
        same = equal8(v[i], m_g26Values[i]);
    if (same)
        return false;
    m_freqMode = m_powerMode = 1;
    std::copy(std::begin(v), std::end(v), std::begin(m_g26Values));
    sendBufferLine(QString::asprintf("G26X%fY%fZ%fU%fV%fW%f", ha, la, delay, count, hi, lo));
    waitIdle();
    return true;
}

bool KMotorBuffer::setG26PSO_ABC(double ha, double la, double delay, double count, double hi, double lo, double a,
                                 double b, double c)
{
    requireOpen();
    const double v[9] = {ha, la, delay, count, hi, lo, a, b, c};
    requireFinite({ha, la, delay, count, hi, lo, a, b, c});
    bool same = m_freqMode == 1 && m_powerMode == 1;
    for (int i = 0; i < 9 && same; ++i)
        same = equal8(v[i], m_g26AbcValues[i]);
    if (same)
        return false;
    m_freqMode = m_powerMode = 1;
    std::copy(std::begin(v), std::end(v), std::begin(m_g26AbcValues));
    sendBufferLine(QString::asprintf("G26X%fY%fZ%fU%fV%fW%fA%fB%fC%f", ha, la, delay, count, hi, lo, a, b, c));
    waitIdle();
    return true;
}

bool KMotorBuffer::setPSO(double len, double hi)
{
    requireOpen();
    requireFinite({len, hi});
    if (m_freqMode == 2 && m_powerMode == 2 && equal8(len, m_psoLen) && equal8(hi, m_psoHi))
        return false;
    m_freqMode = m_powerMode = 2;
    m_freqTableIndex = m_powerTableIndex = -1;
    m_psoLen = len;
    m_psoHi = hi;
    sendBufferLine(QString::asprintf("G22X%fY%f", len, hi));
    waitIdle();
    return true;
}

bool KMotorBuffer::setPowerFreqTable(int powerIndex, int freqIndex)
{
    requireOpen();
    if (m_freqMode == 3 && m_freqTableIndex == freqIndex && m_powerMode == 3 && m_powerTableIndex == powerIndex)
        return false;
    m_freqMode = m_powerMode = 3;
    m_freqTableIndex = freqIndex;
    m_powerTableIndex = powerIndex;
    sendBufferLine(QString::asprintf("G21T%d,%d", powerIndex, freqIndex));
    waitIdle();
    return true;
}

bool KMotorBuffer::setPowerTable(int index)
{
    requireOpen();
    if (m_powerMode == 3 && m_powerTableIndex == index)
        return false;
    m_powerMode = 3;
    m_powerTableIndex = index;
    sendBufferLine(QString::asprintf("G21T%d", index));
    waitIdle();
    return true;
}

bool KMotorBuffer::laserOn(double time)
{
    requireFinite({time});
    const bool second = m_currentLaser != 0;
    if (isNoTime(time))
        sendBufferLine(second ? QStringLiteral("M3D0") : QStringLiteral("M1D0"));
    else
        sendBufferLine(QString::asprintf(second ? "M3D%f" : "M1D%f", time));
    return true;
}

bool KMotorBuffer::laserOff(double time)
{
    const bool second = m_currentLaser != 0;
    if (!std::isfinite(time) || isNoTime(time)) // switching off never waits for a valid time
        sendBufferLine(second ? QStringLiteral("M4") : QStringLiteral("M2"));
    else
        sendBufferLine(QString::asprintf(second ? "M4D%f" : "M2D%f", time));
    return true;
}

void KMotorBuffer::clampZ(double &z)
{
    const KUserSetting *s = KUserSetting::instance();
    if (!s->softwareLimitation())
        return;
    const KDeviceConfig *d = KDeviceConfig::instance();
    const double lo = std::min(d->zNegSoftwareLimit(), d->zPosSoftwareLimit());
    const double hi = std::max(d->zNegSoftwareLimit(), d->zPosSoftwareLimit());
    if (z < lo || z > hi) {
        z = z < lo ? lo : hi;
        m_link.warn(QStringLiteral("z轴触发软限位，请注意"), 0);
    }
}

bool KMotorBuffer::sendZ(double z, bool wait)
{
    if (!KUserSetting::instance()->enableGlobleFocus())
        return true;
    requireOpen();
    requireFinite({z});
    clampZ(z);
    requireTarget(2, z);
    if (equal8(z, m_lastZ))
        return false;
    m_lastZ = z;
    sendBufferLine(QString::asprintf("$G00Z%f|G04D0|", z));
    if (wait)
        waitIdle();
    return true;
}

bool KMotorBuffer::setZ(double z)
{
    return sendZ(z, true);
}

bool KMotorBuffer::commitSetZ(double z)
{
    return sendZ(z, false);
}

void KMotorBuffer::sendMove(const QString &packet, const std::atomic<bool> &stoped)
{
    sendBufferLine(packet);
    waitExcute(stoped);
}

bool KMotorBuffer::moveToX(double x, const std::atomic<bool> &stoped)
{
    requireOpen();
    requireTarget(0, x);
    sendMove(QString::asprintf("$G00X%f|G04D0|", x), stoped);
    return true;
}

bool KMotorBuffer::moveToY(double y, const std::atomic<bool> &stoped)
{
    requireOpen();
    requireTarget(1, y);
    sendMove(QString::asprintf("$G00Y%f|G04D0|", y), stoped);
    return true;
}

bool KMotorBuffer::moveToXY(double x, double y, const std::atomic<bool> &stoped)
{
    requireOpen();
    requireTarget(0, x);
    requireTarget(1, y);
    sendMove(QString::asprintf("$G00X%fY%f|G04D0|", x, y), stoped);
    return true;
}

bool KMotorBuffer::moveToXY_G01(double x, double y, const std::atomic<bool> &stoped)
{
    requireOpen();
    // the target is checked before the speed and acceleration go out
    requireTarget(0, x);
    requireTarget(1, y);
    const KUserSetting *s = KUserSetting::instance();
    const double jog = s->jogSpeedX();
    if (!equal8(jog, m_lastSpeed)) {
        requireFinite({jog});
        m_lastSpeed = jog;
        sendBufferLine(QString::asprintf("G06D%f", jog));
        waitIdle();
    }
    setAcc(s->jogAccX(), s->jogAccX());
    appendLineTo(x, y);
    appendDisableForwardLook();
    commitProgram();
    waitExcute(stoped);
    return true;
}

bool KMotorBuffer::moveToX(double x, bool stoped)
{
    const std::atomic<bool> flag{stoped};
    return moveToX(x, flag);
}

bool KMotorBuffer::moveToY(double y, bool stoped)
{
    const std::atomic<bool> flag{stoped};
    return moveToY(y, flag);
}

bool KMotorBuffer::moveToXY(double x, double y, bool stoped)
{
    const std::atomic<bool> flag{stoped};
    return moveToXY(x, y, flag);
}

bool KMotorBuffer::moveToXY_G01(double x, double y, bool stoped)
{
    const std::atomic<bool> flag{stoped};
    return moveToXY_G01(x, y, flag);
}

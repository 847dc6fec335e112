/*
 * Builds the light's text commands as byte arrays; pwm sends both numbers through the clamps
 * before formatting them.
 */
#include "klightcommand.h"

#include <cmath>
#include <cstdio>

namespace KLightCommand {

double clampDuty(double duty)
{
    if (std::isnan(duty))
        return 0.0;
    return std::min(100.0, std::max(0.0, duty));
}

double clampFrequency(double frequency)
{
    // Tested first, because the max below would turn NaN into kMinFrequency instead of the
    // default.
    if (std::isnan(frequency))
        return kDefaultFrequency;
    return std::min(kMaxFrequency, std::max(kMinFrequency, frequency));
}

QByteArray pwm(double frequency, double duty)
{
    char text[64];
    std::snprintf(text, sizeof text, "epwm %.2f,%.2f", clampFrequency(frequency), clampDuty(duty));
    return QByteArray(text);
}

QByteArray open()
{
    return QByteArrayLiteral("epwm open");
}

QByteArray close()
{
    return QByteArrayLiteral("epwm close");
}

} // namespace KLightCommand

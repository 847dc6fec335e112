#pragma once

#include <QByteArray>

// The card commands of the camera's light source ("epwm"). Values are clamped
// before they become text, so no NaN, infinity or out-of-range number ever
// reaches the card: duty 0..100 percent (NaN: 0, the light stays dark),
// frequency kMinFrequency..kMaxFrequency Hz (NaN: kDefaultFrequency).
namespace KLightCommand {

constexpr double kDefaultFrequency = 5000.0;
constexpr double kMinFrequency = 1.0;
constexpr double kMaxFrequency = 100000.0;

double clampDuty(double duty);
double clampFrequency(double frequency);
// "epwm <frequency>,<duty>" with two decimals each.
QByteArray pwm(double frequency, double duty);
QByteArray open();
QByteArray close();

} // namespace KLightCommand

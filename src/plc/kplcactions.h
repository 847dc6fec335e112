#pragma once

// The catalogue of the 119 device actions a process hook is made of (laser,
// focus, gas, height controller, inputs, outputs and delays), with the guards
// they share: parameter actions act only in a cutting run and take their
// value from the current cut unit's layer; height-controller actions need the
// controller enabled and linked. Every action that does something writes one
// line "   PLC动作：..." to the log.

#include "customprocess.h"

#include <QString>
#include <QStringList>

#include <functional>

struct KProcessParameterData;

namespace KPlcActions {

using ActionPtr = decltype(makeCustomAction(QString(), std::function<void(double)>(), false, 0.0));
using Factory = std::function<ActionPtr()>;
using Register = std::function<void(const QString &name, const Factory &factory)>;

// Hands every device action, in registration order, to add.
void registerDeviceActions(const Register &add);
// The names of the device actions in registration order.
QStringList deviceActionNames();

// A parameter action's value: read from the layer's parameters (false when
// the layer has no entry), then applied to the device. The value read is
// the one logged.
using LayerRead = std::function<bool(const KProcessParameterData &params, int layer, double *value)>;
using Apply = std::function<void(double value)>;

// Outside a cutting run: the refusal line, nothing else. Inside: the layer of
// the current cut unit, read, apply, then "name：value". When the layer
// cannot be found the job is stopped with the reason, which is thrown.
void runLayerParamAction(const QString &name, const LayerRead &read, const Apply &apply);
// The height controller checks (enabled, linked) first, then as above.
void runCHCLayerAction(const QString &name, const LayerRead &read, const Apply &apply);
// The height controller checks, then fn, then "name：result"; no run needed.
void runCHCAction(const QString &name, const std::function<double()> &fn);

// A cutting run: the cutter runs and the cut-path queue has a current unit.
bool inCuttingRun();
bool hasCurrentCutUnit();
// The layer of the current cut unit; false with the reason when the lookup
// failed (stopped, timed out).
bool currentCutLayer(int *layer, QString *reason);

void logPlcAction(const QString &text);

// Returns when input pin is on or when no job runs (at once then); a stop
// request of the job ends it with "等待时停止", so the rest of the hook is not
// run on a stopped job. Pins are the system-wide input numbers.
void waitInputOn(int pin);

// Ends the waits of actions that run outside a job (focus moves, delays):
// the operator's stop.
void interruptWaits();
// How long a focus wait outside a stop may last (ms); tests shorten it.
void setFocusWaitTimeoutMs(int ms);

// The step value as an IO number: truncated; not finite or out of the int
// range gives -1 (nothing is switched or waited for).
int ioNumber(double v);

} // namespace KPlcActions

#pragma once
// Homing of the height controller's axis: the controller homes it itself;
// the run closes the position loop, starts the controller's homing and waits
// for its return-zero and docking flags. No card motor moves.

#include "motion/ksearchhome.h"

class HeightControllerAxisSearchHome : public KMccAxisSearchHome
{
public:
    explicit HeightControllerAxisSearchHome(const std::atomic<bool> *running);
    // True when the controller reported both flags; false when the run flag
    // dropped, a wait timed out or the controller stopped answering.
    bool searchHome() override;

protected:
    QString axisName() const override { return QStringLiteral("调高器"); }
};

// The controller's home and stop commands.
namespace heightcontrollerhoming {
void home();
void stop();
} // namespace heightcontrollerhoming

#pragma once

#include "phb02interface.h"

#include "settings/khandwheelkeys.h"

#include <atomic>

class PHB02Adaptor;

// What the handwheel's keys do: the job commands and device buttons of the
// control panel, the arrow keys jogging X (or W) and Y directly with the step
// modifier and the soft limits, the edge key taking the two points of a
// manual edge search, and K1..K5 running the actions bound to them (another
// binding each with Fn held). Runs on the handwheel's polling thread.
class HandleBoxProcessor : public PHB02Interface
{
public:
    // Modifier keys are read from `adaptor` (the process adaptor when null).
    explicit HandleBoxProcessor(PHB02Adaptor *adaptor = nullptr);
    ~HandleBoxProcessor() override;

    static constexpr int StepCode = 25;
    static constexpr int FnCode = 31;

    void back_down() override;
    void front_down() override;
    void runTrack_down() override;
    void laser_down() override;
    void laser_up() override;
    void fast_down() override;
    void fast_up() override;
    void breakPointLocate_down() override;
    void laserRed_down() override;
    void laserGate_down() override;
    void follow_down() override;
    void air_down() override;
    void cut_down() override;
    void pause_down() override;
    void stop_down() override;
    void rotateUp_down() override;
    void rotateUp_up() override;
    void rotateDown_down() override;
    void rotateDown_up() override;
    void chcUp_down() override;
    void chcUp_up() override;
    void chcDown_down() override;
    void chcDown_up() override;
    void returnZero_down() override;
    void up_down() override;
    void up_up() override;
    void down_down() override;
    void down_up() override;
    void left_down() override;
    void left_up() override;
    void right_down() override;
    void right_up() override;
    void findEdge_down() override;
    void runBorder_down() override;
    void k1_down() override { userKey(1, true); }
    void k1_up() override { userKey(1, false); }
    void k2_down() override { userKey(2, true); }
    void k2_up() override { userKey(2, false); }
    void k3_down() override { userKey(3, true); }
    void k3_up() override { userKey(3, false); }
    void k4_down() override { userKey(4, true); }
    void k4_up() override { userKey(4, false); }
    void k5_down() override { userKey(5, true); }
    void k5_up() override { userKey(5, false); }

    // Whether a continuous jog of that arrow may still run.
    bool isMoving(int arrow) const { return arrow >= 0 && arrow < 4 && m_moving[arrow].load(); }
    enum Arrow { Up, Down, Left, Right };
    // The edge point the next edge press stores (1 or 2), shared by all handlers.
    static int edgePointSelector();

private:
    void arrowDown(Arrow arrow);
    void arrowUp(Arrow arrow);
    int arrowAxis(Arrow arrow) const;
    void userKey(int key, bool down);
    bool keyDown(int code);

    PHB02Adaptor *m_adaptor;
    std::atomic<bool> m_moving[4] = {};
    KHandwheelKeys m_userKeys;
};

// A stand-in for the manual-control dispatcher that records which of its
// slots and notifications were called, with their arguments.
#pragma once

#include <QObject>
#include <QStringList>

// Keeps one text log of calls: each slot appends an entry, and take() hands over the log and
// empties it, so a caller can check one action at a time.
class RecordingDispatcher : public QObject
{
    Q_OBJECT
public:
    // Entries stand in call order, and repeated calls are kept.
    QStringList calls;
    // Gives an empty string when nothing was called since the last take. Commas inside a logged
    // text are not escaped, so they look like separators.
    QString take()
    {
        const QString all = calls.join(QLatin1Char(','));
        calls.clear();
        return all;
    }

public slots:
// Declares a slot that logs its own name. The name is written once, so slot and entry cannot drift
// apart.
#define REC(name)                                                                                                      \
    void name() { calls << QStringLiteral(#name); }
    REC(left_down) REC(left_up) REC(right_down) REC(right_up) REC(up_down) REC(up_up) REC(down_down) REC(down_up)
    REC(rotateUp_down) REC(rotateUp_up) REC(rotateDown_down) REC(rotateDown_up) REC(chcUp_down) REC(chcUp_up)
    REC(chcDown_down) REC(chcDown_up) REC(chcUpStep_down) REC(chcDownStep_down) REC(setJogSpeed)
    REC(laserGate) REC(laserGate_on) REC(laserGate_off) REC(laserRed) REC(laserRed_on) REC(laserRed_off)
    REC(laser_down) REC(laser_up) REC(follow) REC(follow_on) REC(follow_off) REC(air) REC(air_on) REC(air_off)
    REC(notify_cut) REC(notify_pause) REC(notify_stop) REC(notify_runBorder) REC(notify_runTrack)
    REC(notify_loopCut) REC(notify_breakPointLocate) REC(notify_breakPointContinue) REC(notify_back)
    REC(notify_front) REC(notify_returnZeroPoint) REC(notify_setFloatCoord) REC(notify_searchHome)
    REC(notify_xSearchHome) REC(notify_ySearchHome) REC(notify_zSearchHome) REC(notify_wSearchHome)
    REC(TwoPointFindEdge)
#undef REC
    void notify_saveTagPoint(int i) { calls << QStringLiteral("notify_saveTagPoint %1").arg(i); }
    void notify_returnTagPoint(int i) { calls << QStringLiteral("notify_returnTagPoint %1").arg(i); }
    void notify_setMachineCoord(int i) { calls << QStringLiteral("notify_setMachineCoord %1").arg(i); }
    // The flag is logged as 1 or 0, for example "mutiFileOpenFile 3 1".
    void mutiFileOpenFile(int pin, bool high) { calls << QStringLiteral("mutiFileOpenFile %1 %2").arg(pin).arg(high); }
    void doProcess(const QString &name) { calls << QStringLiteral("doProcess ") + name; }
    // The entry starts with "message", not with the slot's name; the box variant below does
    // likewise.
    void notifyMessage(const QString &text) { calls << QStringLiteral("message ") + text; }
    // Only the first argument reaches the log; the other two are dropped.
    void notifyMessageBox(QString text, QString, int) { calls << QStringLiteral("box ") + text; }
};

/*
 * Wraps the mode numbers in a QObject so that the meta-object system can offer them by name; the
 * class holds no state of its own.
 */
#pragma once

#include <QObject>

// The cutting modes of the cutter, shared by QML and the program.
class CuttingModeType : public QObject
{
    Q_OBJECT
public:
    enum Type {
        Cut = 0,
        BreakPointCut = 1,
        NoPunchBreakPointCut = 2,
        RunTrack = 3,
        RunBorder = 4,
        Front = 5,
        Back = 6,
        BreakPointLocate = 7,
        BreakPointPause = 8,
        Simulate = 9,
        Idle = 10,
        ReturnTagPoint = 11,
        ReturnZeroPoint = 12,
        AutoFindEdge = 13,
        DiffMeasure = 14,
        BallBarTest = 15,
        FocusTest = 16,
        CutVisionLog = 17,
        DoVision = 18,
        MotorInterferer = 19,
        VisionPreview = 20
    };
    // Has to follow the enum's declaration; it also lets QMetaEnum turn values into names.
    Q_ENUM(Type)

    explicit CuttingModeType(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};

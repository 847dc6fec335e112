#pragma once

#include "kcamera.h"
#include "kmarkfit.h"
#include "krecognizer.h"
#include "kvisionnavigation.h"

#include <opencv2/core.hpp>

#include <QAtomicInt>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QTransform>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// One property of the view: read and written under the property lock (the
// recognition, grab and mark-location threads read and write them beside
// QML), written with compare and emit (doubles compare exactly).
#define VX_VISION_PROPERTY(T, name, Name, init)                                                                \
    Q_PROPERTY(T name READ name WRITE set##Name NOTIFY name##Changed)                                          \
public:                                                                                                        \
    T name() const                                                                                             \
    {                                                                                                          \
        QMutexLocker locker(&m_propertyLock);                                                                  \
        return m_##name;                                                                                       \
    }                                                                                                          \
    void set##Name(const T &value)                                                                             \
    {                                                                                                          \
        {                                                                                                      \
            QMutexLocker locker(&m_propertyLock);                                                              \
            if (m_##name == value)                                                                             \
                return;                                                                                        \
            m_##name = value;                                                                                  \
        }                                                                                                      \
        emit name##Changed();                                                                                  \
    }                                                                                                          \
    Q_SIGNAL void name##Changed();                                                                             \
                                                                                                               \
private:                                                                                                       \
    T m_##name = init;

// The recognition parameters a mark carries, pushed and popped around its
// recognition.
struct VisionModelInfo
{
    int typeIndex = 0;
    QString currentName;
    double diameter = 1, crossSize = 1, lineWidth = 0.1, tolerance = 10, exposure = 5000, gamma = 2.2;
    double rangeW = 1, rangeH = 1;
    bool isTreePointLocate = false;
    QPointF treePoint[3];
};

// The camera view: the camera and recognition setup ("VxVision.json"), the
// frame grab and recognition loops, the marks' expected and measured
// positions and the transform fitted from them.
class KCreateModel;

class KVisionView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QStringList cameraName READ cameraName WRITE setCameraName NOTIFY cameraNameChanged)
    VX_VISION_PROPERTY(int, currentPlatform, CurrentPlatform, 0)
    VX_VISION_PROPERTY(int, cameraIndex, CameraIndex, 0)
    VX_VISION_PROPERTY(int, imgWidth, ImgWidth, 1280)
    VX_VISION_PROPERTY(int, imgHeight, ImgHeight, 960)
    VX_VISION_PROPERTY(double, pixelsPerMM, PixelsPerMM, 200)
    VX_VISION_PROPERTY(int, typeIndex, TypeIndex, 0)
    VX_VISION_PROPERTY(bool, mirrorX, MirrorX, false)
    VX_VISION_PROPERTY(bool, mirrorY, MirrorY, false)
    VX_VISION_PROPERTY(double, angle, Angle, 0)
    VX_VISION_PROPERTY(bool, mirrorX2, MirrorX2, false)
    VX_VISION_PROPERTY(bool, mirrorY2, MirrorY2, false)
    VX_VISION_PROPERTY(double, angle2, Angle2, 0)
    VX_VISION_PROPERTY(bool, mirrorX3, MirrorX3, false)
    VX_VISION_PROPERTY(bool, mirrorY3, MirrorY3, false)
    VX_VISION_PROPERTY(double, angle3, Angle3, 0)
    VX_VISION_PROPERTY(bool, mirrorX4, MirrorX4, false)
    VX_VISION_PROPERTY(bool, mirrorY4, MirrorY4, false)
    VX_VISION_PROPERTY(double, angle4, Angle4, 0)
    VX_VISION_PROPERTY(double, diameter, Diameter, 1)
    VX_VISION_PROPERTY(double, crossSize, CrossSize, 1)
    VX_VISION_PROPERTY(double, lineWidth, LineWidth, 0.1)
    VX_VISION_PROPERTY(bool, hasRuler, HasRuler, false)
    VX_VISION_PROPERTY(double, offsetX, OffsetX, 0)
    VX_VISION_PROPERTY(double, offsetY, OffsetY, 0)
    VX_VISION_PROPERTY(double, offsetX2, OffsetX2, 0)
    VX_VISION_PROPERTY(double, offsetY2, OffsetY2, 0)
    VX_VISION_PROPERTY(double, offsetX3, OffsetX3, 0)
    VX_VISION_PROPERTY(double, offsetY3, OffsetY3, 0)
    VX_VISION_PROPERTY(double, offsetX4, OffsetX4, 0)
    VX_VISION_PROPERTY(double, offsetY4, OffsetY4, 0)
    VX_VISION_PROPERTY(double, currentVisionAngle, CurrentVisionAngle, 0)
    VX_VISION_PROPERTY(bool, isUseAngle, IsUseAngle, true)
    VX_VISION_PROPERTY(int, cameraNo, CameraNo, 0)
    Q_PROPERTY(int errorTipsCounts READ errorTipsCounts WRITE setErrorTipsCounts NOTIFY errorTipsCountsChanged)
    VX_VISION_PROPERTY(bool, isFailedAutoChangeType, IsFailedAutoChangeType, false)
    VX_VISION_PROPERTY(bool, threePointLocate, ThreePointLocate, false)
    VX_VISION_PROPERTY(QList<QPointF>, treePoint, TreePoint, (QList<QPointF>{QPointF(), QPointF(), QPointF()}))
    VX_VISION_PROPERTY(int, visionFaildRepeatCnt, VisionFaildRepeatCnt, 10)
    Q_PROPERTY(double exposureRatio READ exposureRatio WRITE setExposureRatio NOTIFY exposureRatioChanged)
    VX_VISION_PROPERTY(double, tolerance, Tolerance, 10)
    // Written without reaching the camera; setExposure hands a value to it.
    VX_VISION_PROPERTY(double, exposure, ExposureValue, 5000)
    VX_VISION_PROPERTY(double, rangeW, RangeW, 1)
    VX_VISION_PROPERTY(double, rangeH, RangeH, 1)
    VX_VISION_PROPERTY(double, gamma, Gamma, 2.2)
    VX_VISION_PROPERTY(double, cameraHeight, CameraHeight, 0)
    VX_VISION_PROPERTY(QList<QPointF>, theory, Theory, QList<QPointF>())
    VX_VISION_PROPERTY(QList<QPointF>, actual, Actual, QList<QPointF>())
    VX_VISION_PROPERTY(int, markIndex, MarkIndex, 0)
    VX_VISION_PROPERTY(bool, isAutoMarkLoc, IsAutoMarkLoc, false)
    VX_VISION_PROPERTY(bool, isAutoMarkLocFail, IsAutoMarkLocFail, false)
    VX_VISION_PROPERTY(double, identifyWaitTime, IdentifyWaitTime, 0)
    VX_VISION_PROPERTY(bool, exitCamera, ExitCamera, false)
    VX_VISION_PROPERTY(bool, rightIsOpen, RightIsOpen, false)
    VX_VISION_PROPERTY(double, visionRightValue, VisionRightValue, 0)
    VX_VISION_PROPERTY(bool, useMuiltModel, UseMuiltModel, false)
    VX_VISION_PROPERTY(bool, showAllCamera, ShowAllCamera, false)
    VX_VISION_PROPERTY(double, focusHeight, FocusHeight, 0)
    VX_VISION_PROPERTY(double, spotFreqForce, SpotFreqForce, 5000)
    VX_VISION_PROPERTY(double, spotDutyForce, SpotDutyForce, 50)
    VX_VISION_PROPERTY(double, visionDelay, VisionDelay, 1000)
    VX_VISION_PROPERTY(double, crossLength, CrossLength, 20)
    VX_VISION_PROPERTY(bool, canMove, CanMove, false)
    VX_VISION_PROPERTY(bool, isSpotOn, IsSpotOn, false)
    VX_VISION_PROPERTY(int, cutLogType, CutLogType, 0)
    VX_VISION_PROPERTY(double, cutSpeed, CutSpeed, 200)
    VX_VISION_PROPERTY(double, cutEntityLength, CutEntityLength, 20)
    VX_VISION_PROPERTY(double, cutFocusHeight, CutFocusHeight, 50)
    VX_VISION_PROPERTY(double, cutFreq, CutFreq, 5000)
    VX_VISION_PROPERTY(double, cutDuty, CutDuty, 100)
    VX_VISION_PROPERTY(double, cutPower, CutPower, 20)
    VX_VISION_PROPERTY(double, cutAirPower, CutAirPower, 100)
    VX_VISION_PROPERTY(bool, canXMoveJogReverse, CanXMoveJogReverse, false)
    VX_VISION_PROPERTY(bool, canYMoveJogReverse, CanYMoveJogReverse, false)

public:
    explicit KVisionView(QQuickItem *parent = nullptr);
    ~KVisionView() override;

    static KVisionView *instance();

    // Start-up of the view: loads the setup, opens the contour-model store,
    // creates the camera adapter and starts the recognition loop and the grab
    // loop. Runs once per view; a second call does nothing.
    static void init(KVisionView *view);
    // Sets the stop flag, wakes both loops from their pause, ends a running
    // automatic mark location and waits for all three to finish (a grab in
    // progress ends within its time-out); the camera adapter is then gone.
    // Safe to call more than once and before init.
    void close();

    bool isInitialised() const { return m_initialised; }
    bool isStopRequested() const { return m_stop.loadAcquire() != 0; }
    // Whether the grab loop or the recognition loop still runs.
    bool loopsRunning() const;
    // Completed cycles of each loop (for the display and for tests).
    int grabCycles() const { return m_grabCycles.loadAcquire(); }
    int recognitionCycles() const { return m_recognitionCycles.loadAcquire(); }

    void paint(QPainter *painter) override;

    QStringList cameraName() const;
    void setCameraName(const QStringList &names);

    // Failed grabs since the last good one (the adapter stops logging at 10).
    int errorTipsCounts() const { return m_errorTipsCounts.loadAcquire(); }
    void setErrorTipsCounts(int count);
    // Scales the dialog's exposure; finite and positive, else ignored.
    double exposureRatio() const;
    void setExposureRatio(double ratio);

    // ---- frames ----
    // One pass of the frame pipeline for camera index (only 0 has a slot): the
    // test picture or a grab, mirroring, rotation, gamma, the display image. A
    // failed grab leaves the slot empty, so nothing is shown or recognised.
    void captureFrame(int index);
    // The processed frame of slot 0 (empty when there is none) and its image.
    cv::Mat frame() const;
    QImage displayImage() const;
    // Replaces the camera as the frame source while not empty (8-bit, one
    // channel; resized to the frame size). An empty matrix restores the camera.
    void setTestPicture(const cv::Mat &picture);
    // The test picture in use (empty when the camera is the source).
    cv::Mat testPicture() const;

    // ---- recognition ----
    // One recognition with the current parameters on the frame of cameraIndex.
    void identify();
    KRecognizer::Result recognitionResult() const;

    // ---- marks and the fit ----
    // Centres of the extents of the current document's marker entities, in
    // cut order. Marks whose vision group is at or beyond maxVisionGroup
    // belong to no group: they are left out with a log line.
    QList<QPointF> markCenters() const;
    // Capture and recognise on the calling thread: the found mark's offset
    // from the image centre in mm (y up). False, offset untouched, when none.
    bool getResult(QPointF &offset);
    // Up to `time` attempts, `ms` apart; false at once for the manual type.
    bool getResult(QPointF &offset, int time, int ms);
    // Fits the sheet transform from theory and actual for the job threads:
    // throws the failure text as a QString.
    void calTransFormOrThrow();
    // Whether the last fit can map points; the job refuses to start without.
    bool isFitValid() const;
    // Maps a drawing point through the last fit (rigid for two marks, the
    // projection for four and more). False, *out untouched, with no valid fit.
    bool mapPoint(const QPointF &in, QPointF *out) const;
    QTransform markTransform() const;
    // The body of the automatic mark location (on the calling thread).
    void autoMarkLocate();
    void autoMarkLocate(const QList<QPointF> &centres);
    // Waits until a started automatic location has ended (true), at most ms.
    bool waitAutoMarkLoc(int ms);
    // Time-out of the wait for the head over a distance (mm): twice the time
    // at the slower of the X and Y jog speeds plus a margin, in ms.
    static int headWaitTimeoutMs(double distance);

    // The model window genModel opened last (null when none or closed and gone).
    KCreateModel *createModelWindow() const;
    // The names genNormal proposes next.
    int nextCircleExport() const { return m_circleExports + 1; }
    int nextCrossExport() const { return m_crossExports + 1; }

    // ---- setup file ----
    // The keys of "VxVision.json", in file order.
    static QStringList setupKeys();

    // ---- light source ----
    // The light's PWM with the given frequency (Hz) and duty (percent), clamped
    // (duty 0..100, frequency finite and positive) before they reach the card.
    void sendSpotPwm(double frequency, double duty);

public slots:
    void loadSetup();
    bool saveSetup();
    bool pushVisionModel();
    bool popVisionModel();
    VisionModelInfo getVisionModel() const;
    void setVisionModel(const VisionModelInfo &info);
    void getEixtCamera();
    void setExposure(double value);
    void reconnect();
    void spotOn();
    void spotOff();
    // The dialog's brightness slider: the light's duty in percent.
    void setSpotDuty(double duty);

    // "虚拟相机": a picture file chosen by the operator replaces the camera;
    // no file chosen gives the camera back. A file that does not load as a
    // picture is refused with a message and the source stays as it was.
    void openTestFile();
    // "保存图片": the shown frame under a file name the operator chooses; a
    // missing frame, an unknown picture type or an unwritable path is refused
    // with a message. True when the file was written.
    bool saveImage();
    // "创建模型": the model window on the frame shown now (replacing an open one).
    void genModel();
    // "导出为模型": the circle (type 0) or cross (type 1) template as a contour
    // model, its name proposed as "circle%d" or "cross%d".
    void genNormal();
    // The three picks of the image-centre type: a screen position in the view
    // replaces the oldest pick; setTreePoint places pick idx (0 .. 2) at a
    // world point. Non-finite positions and other indices are ignored.
    void treePointCircleLocate(double x, double y);
    void setTreePoint(int idx, double x, double y);

    void resetActual();
    void moveTo(int index);
    void identifyAt(int index);
    // Fits from theory and actual; returns "" when fitted, else the failure
    // text (never throws, so a call from QML cannot end the program).
    QString calTransForm();
    void execAutoMarkLoc();
    void getTransForm() {}

    // ---- view navigation (the dialog's 200 ms timer repaints) ----
    QPointF worldToScreen(QPointF pt) const;
    QPointF screenToWorld(QPointF pt) const;
    void pan(QPointF offset);
    void zoomIn(QPointF ref);
    void zoomOut(QPointF ref);
    void fitAll();
    // The job's contours (machine mm) drawn where the camera should see them.
    void drawPath(QList<QPolygonF> path);
    // Click-to-move: moves the machine relatively so that the point clicked
    // at screen position screenPt comes under the image centre (the device's
    // jog reversal of each axis and the view's own reversals each negate that
    // axis). False, nothing sent, when the click gives no distance.
    bool clickToMove(QPointF screenPt);
    // Entry index of treePoint in view world coordinates ((0, 0) outside
    // 0 .. 2): QML cannot read the list itself.
    QPointF treePointAt(int index) const;

signals:
    void cameraNameChanged();
    void errorTipsCountsChanged();
    void exposureRatioChanged();
    void notifyImageUpdated(QImage imge);

private:
    void grabLoop();
    void recognitionLoop();
    // Sleeps up to ms; false when the stop flag was set meanwhile.
    bool pause(int ms);
    // Sleeps up to ms in 20 ms steps; false once isAutoMarkLoc is cleared.
    bool pauseWhileLocating(int ms);
    KRecognizer::Params recognitionParams() const;
    QString fit(const QList<QPointF> &theory, const QList<QPointF> &actual);
    void failAutoMarkLoc(const QString &text);
    QByteArray lightResponse(const QByteArray &command);

    mutable QMutex m_propertyLock;
    QStringList m_cameraName;
    QAtomicInt m_errorTipsCounts {0};
    double m_exposureRatio = 1.0;
    bool m_initialised = false;
    QAtomicInt m_stop {0};
    QMutex m_pauseLock;
    QWaitCondition m_pauseWake;
    QFuture<void> m_grabLoop;
    QFuture<void> m_recognitionLoop;
    QFuture<void> m_autoMarkLoc;
    QAtomicInt m_grabCycles {0};
    QAtomicInt m_recognitionCycles {0};

    // Camera lock: every use of the adapter; never held while taking the
    // frame lock.
    QMutex m_cameraLock;
    std::unique_ptr<KCamera> m_camera;
    int m_frameWidth = 1280;
    int m_frameHeight = 960;

    // Frame lock: the frame store (slot 0), the working frame, the test picture.
    mutable QMutex m_frameLock;
    cv::Mat m_frame;
    QImage m_display;
    cv::Mat m_working;
    cv::Mat m_testPicture;

    // Result lock: the recogniser, its template caches and its result.
    mutable QMutex m_resultLock;
    KRecognizer m_recognizer;
    KRecognizer::Result m_result;

    mutable QMutex m_fitLock;
    KMarkFit m_markFit;
    bool m_projectionUsed = false;

    QList<VisionModelInfo> m_visionModels;
    QPointer<KCreateModel> m_createModel;
    int m_circleExports = 0;
    int m_crossExports = 0;
    // The contour model the recogniser holds (under the result lock).
    QString m_loadedModel;

    // View state and overlay paths (GUI thread; paint reads them while the
    // scene graph holds the GUI thread).
    KVisionNavigation m_nav;
    QList<QPolygonF> m_overlay;
};

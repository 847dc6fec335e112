/*
 * Runs the camera side behind a painted item: it grabs and corrects frames, recognises the mark in
 * them, turns it into machine positions and fits drawing marks to measured ones. One worker loop
 * stores frames through captureFrame, another runs identify on the latest one, and automatic mark
 * location is a third worker that moves the head, measures with identifyAt and ends in
 * calTransForm. Separate locks guard the camera, the frames, the result, the fit and some
 * properties. init creates the camera and starts the loops; close stops and joins the workers.
 */
#include "kvisionview.h"

#include "kadapterhik.h"
#include "kcontourview.h"
#include "kcreatemodel.h"
#include "kdeviceconfig.h"
#include "kdocument.h"
#include "kentity.h"
#include "klightcommand.h"
#include "kmessageservice.h"
#include "kmotionmanager.h"
#include "kprojectionfit.h"
#include "ksavefile.h"
#include "kusersetting.h"
#include "kvisionprompts.h"

#include <opencv2/imgproc.hpp>

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLoopPauseMs = 200;
constexpr int kLocatePollMs = 20;
constexpr int kSettleMs = 500;
constexpr double kArrivedMm = 0.1;
// Largest frame the pipeline accepts (pixels): beyond it a setup value is a
// typing error, not a camera.
constexpr qint64 kMaxFramePixels = 64LL * 1024 * 1024;
const char *const kSetupFile = "VxVision.json";

enum class Kind { Int, Number, Bool };

// One row of the setup file. The name is both the JSON key and the Qt property that loadSetup and
// saveSetup access, so renaming a property means changing its row as well. The range is not looked
// at for Bool.
struct SetupKey
{
    const char *name;
    Kind kind;
    double min;
    double max;
};

constexpr double kBig = 1e9;

// The keys of the setup file in file order, each with the range a loaded
// value must lie in (a value outside keeps the property as it is).
const SetupKey kSetupKeys[] = {
    {"imgWidth", Kind::Int, 1, 32768},
    {"imgHeight", Kind::Int, 1, 32768},
    {"pixelsPerMM", Kind::Number, 1e-3, 1e5},
    {"typeIndex", Kind::Int, 0, 5},
    {"mirrorX", Kind::Bool, 0, 1},
    {"mirrorY", Kind::Bool, 0, 1},
    {"angle", Kind::Number, -360, 360},
    {"mirrorX2", Kind::Bool, 0, 1},
    {"mirrorY2", Kind::Bool, 0, 1},
    {"angle2", Kind::Number, -360, 360},
    {"mirrorX3", Kind::Bool, 0, 1},
    {"mirrorY3", Kind::Bool, 0, 1},
    {"angle3", Kind::Number, -360, 360},
    {"mirrorX4", Kind::Bool, 0, 1},
    {"mirrorY4", Kind::Bool, 0, 1},
    {"angle4", Kind::Number, -360, 360},
    {"diameter", Kind::Number, 0, 1e4},
    {"crossSize", Kind::Number, 0, 1e4},
    {"lineWidth", Kind::Number, 0, 1e4},
    {"offsetX", Kind::Number, -1e6, 1e6},
    {"offsetY", Kind::Number, -1e6, 1e6},
    {"offsetX2", Kind::Number, -1e6, 1e6},
    {"offsetY2", Kind::Number, -1e6, 1e6},
    {"offsetX3", Kind::Number, -1e6, 1e6},
    {"offsetY3", Kind::Number, -1e6, 1e6},
    {"offsetX4", Kind::Number, -1e6, 1e6},
    {"offsetY4", Kind::Number, -1e6, 1e6},
    {"isFailedAutoChangeType", Kind::Bool, 0, 1},
    {"threePointLocate", Kind::Bool, 0, 1},
    {"visionFaildRepeatCnt", Kind::Int, 0, 1000},
    {"exposureRatio", Kind::Number, 1e-6, 1e6},
    {"tolerance", Kind::Number, 0, 100},
    {"exposure", Kind::Number, 0, 1e8},
    {"rangeW", Kind::Number, 1e-3, 1},
    {"rangeH", Kind::Number, 1e-3, 1},
    {"gamma", Kind::Number, 1e-3, 100},
    {"cameraHeight", Kind::Number, -kBig, kBig},
    {"visionRightValue", Kind::Number, -kBig, kBig},
    {"identifyWaitTime", Kind::Number, -kBig, kBig},
    {"isUseAngle", Kind::Bool, 0, 1},
    {"useMuiltModel", Kind::Bool, 0, 1},
    {"focusHeight", Kind::Number, -kBig, kBig},
    {"spotFreqForce", Kind::Number, KLightCommand::kMinFrequency, KLightCommand::kMaxFrequency},
    {"spotDutyForce", Kind::Number, 0, 100},
    {"visionDelay", Kind::Number, 0, 3.6e6},
    {"crossLength", Kind::Number, -kBig, kBig},
    {"cutLogType", Kind::Int, -2147483647.0, 2147483647.0},
    {"cutSpeed", Kind::Number, -kBig, kBig},
    {"cutEntityLength", Kind::Number, -kBig, kBig},
    {"cutFocusHeight", Kind::Number, -kBig, kBig},
    {"cutFreq", Kind::Number, -kBig, kBig},
    {"cutDuty", Kind::Number, -kBig, kBig},
    {"cutPower", Kind::Number, -kBig, kBig},
    {"cutAirPower", Kind::Number, -kBig, kBig},
    {"canXMoveJogReverse", Kind::Bool, 0, 1},
    {"canYMoveJogReverse", Kind::Bool, 0, 1},
};

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

KVisionView::KVisionView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

// The worker lambdas hold a bare pointer to this object, so they must have ended before its
// members go.
KVisionView::~KVisionView()
{
    close();
}

KVisionView *KVisionView::instance()
{
    static KVisionView view;
    return &view;
}

QStringList KVisionView::setupKeys()
{
    QStringList keys;
    for (const SetupKey &k : kSetupKeys)
        keys << QLatin1String(k.name);
    return keys;
}

// ---------------------------------------------------------------- start and stop

void KVisionView::init(KVisionView *view)
{
    // A view that is already initialised is left alone, so its loops are not started twice.
    if (!view || view->m_initialised)
        return;
    view->m_initialised = true;
    // Must come before the camera is made, because the frame size is taken from the loaded
    // imgWidth and imgHeight.
    view->loadSetup();
    KContourView::instance()->openStore();
    {
        QMutexLocker camera(&view->m_cameraLock);
        // The size the camera is built with. A later change of imgWidth or imgHeight takes effect
        // here only through reconnect.
        view->m_frameWidth = view->imgWidth();
        view->m_frameHeight = view->imgHeight();
        view->m_camera.reset(new KAdapterHik(view->m_frameWidth, view->m_frameHeight));
        view->setCameraName(view->m_camera->cameraNames());
    }
    {
        QMutexLocker frames(&view->m_frameLock);
        view->m_working = cv::Mat::zeros(view->m_frameHeight, view->m_frameWidth, CV_8UC1);
    }
    if (view->isStopRequested())
        return;
    view->m_recognitionLoop = QtConcurrent::run([view] { view->recognitionLoop(); });
    view->m_grabLoop = QtConcurrent::run([view] { view->grabLoop(); });
}

// The stop flag and the wake-up end the pauses of the loops, and clearing isAutoMarkLoc ends a
// location run at its next check. The call blocks until all three futures have finished, so a grab
// or recognition under way is completed first.
void KVisionView::close()
{
    {
        QMutexLocker lock(&m_pauseLock);
        // Set under the pause lock: otherwise a loop could test the flag, miss the wake-up and
        // then sleep its whole pause.
        m_stop.storeRelease(1);
        m_pauseWake.wakeAll();
    }
    setIsAutoMarkLoc(false);
    m_autoMarkLoc.waitForFinished();
    m_grabLoop.waitForFinished();
    m_recognitionLoop.waitForFinished();
    QMutexLocker camera(&m_cameraLock);
    m_camera.reset();
}

bool KVisionView::loopsRunning() const
{
    return m_grabLoop.isRunning() || m_recognitionLoop.isRunning();
}

// Sleeps up to ms and tells whether to go on. False means stop; an early wake-up without a stop
// only shortens the pause.
bool KVisionView::pause(int ms)
{
    QMutexLocker lock(&m_pauseLock);
    if (isStopRequested())
        return false;
    m_pauseWake.wait(&m_pauseLock, ulong(ms));
    return !isStopRequested();
}

void KVisionView::grabLoop()
{
    while (!isStopRequested()) {
        captureFrame(0);
        m_grabCycles.fetchAndAddOrdered(1);
        if (!pause(kLoopPauseMs))
            break;
    }
}

void KVisionView::recognitionLoop()
{
    while (!isStopRequested()) {
        // Pausing first gives the grab loop time to store a frame before the first recognition.
        if (!pause(kLoopPauseMs))
            break;
        identify();
        m_recognitionCycles.fetchAndAddOrdered(1);
    }
    // The grab loop may still be in its last cycle; captureFrame tests the pointer under the same
    // lock and then finds no camera.
    QMutexLocker camera(&m_cameraLock);
    m_camera.reset();
}

void KVisionView::reconnect()
{
    QMutexLocker camera(&m_cameraLock);
    // Destroys the old adapter before the new one is constructed; the reset(new ...) below would
    // otherwise have both alive for a moment.
    m_camera.reset();
    m_frameWidth = imgWidth();
    m_frameHeight = imgHeight();
    m_camera.reset(new KAdapterHik(m_frameWidth, m_frameHeight));
    setCameraName(m_camera->cameraNames());
}

void KVisionView::setExposure(double value)
{
    QMutexLocker camera(&m_cameraLock);
    if (m_camera)
        m_camera->setExposure(value);
}

// ---------------------------------------------------------------- frames

void KVisionView::captureFrame(int index)
{
    if (index != 0)
        return;
    cv::Mat img;
    bool fromPicture = false;
    {
        QMutexLocker frames(&m_frameLock);
        if (!m_testPicture.empty()) {
            // A loaded picture takes the camera's place. It is cloned because the flips and the
            // gamma table below work in place and would otherwise alter the stored picture again
            // at each capture.
            img = m_testPicture.clone();
            fromPicture = true;
        }
    }
    if (!fromPicture) {
        QMutexLocker camera(&m_cameraLock);
        if (!m_camera)
            return;
        const qint64 pixels = qint64(m_frameWidth) * m_frameHeight;
        if (index < m_camera->cameraNames().size() && m_frameWidth > 0 && m_frameHeight > 0
            && pixels <= kMaxFramePixels) {
            img.create(m_frameHeight, m_frameWidth, CV_8UC1);
            // A failed grab ends in the empty branch below, which clears display and frame, so no
            // old picture passes for a current one.
            if (!m_camera->grabFrame(img.data, index))
                img.release();
        }
    }
    if (img.empty()) {
        QMutexLocker frames(&m_frameLock);
        m_display = QImage();
        m_frame.release();
        return;
    }
    // Both mirrors together are one flip with code -1. Mirroring comes before the rotation; in the
    // other order a picture with one mirror would be turned the opposite way.
    const bool mx = mirrorX(), my = mirrorY();
    if (mx && my)
        cv::flip(img, img, -1);
    else if (mx)
        cv::flip(img, img, 1);
    else if (my)
        cv::flip(img, img, 0);
    const double turn = angle();
    if (std::isfinite(turn) && std::fabs(turn) > 0.001) {
        // Turns about the centre and keeps the frame size: corners that leave the frame are lost
        // and the gaps become black. Angles up to 0.001 degrees count as none.
        const cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(img.cols / 2.0f, img.rows / 2.0f), turn, 1.0);
        cv::Mat out;
        cv::warpAffine(img, out, r, img.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        img = out;
    }
    // The grab loop and the recognition slots' threads run this at once: the
    // table is their own.
    const double g = gamma();
    if (std::isfinite(g) && g > 0) {
        cv::Mat lut(1, 256, CV_8UC1);
        // Example: g = 2 sends 128 to (128 / 255)^2 * 255 = 64, while 0 and 255 stay where they
        // are.
        for (int i = 0; i < 256; ++i)
            lut.at<uchar>(i) = cv::saturate_cast<uchar>(std::lround(std::pow(i / 255.0, g) * 255.0));
        cv::LUT(img, lut, img);
    }
    // QImage pads its rows to 4 bytes, so the pixels are copied row by row rather than as one
    // block.
    QImage display(img.cols, img.rows, QImage::Format_Grayscale8);
    for (int r = 0; r < img.rows; ++r)
        std::copy(img.ptr<uchar>(r), img.ptr<uchar>(r) + img.cols, display.scanLine(r));
    QMutexLocker frames(&m_frameLock);
    // Both are replaced under one lock, so that display and frame belong to the same capture.
    m_display = display;
    m_frame = img;
}

cv::Mat KVisionView::frame() const
{
    QMutexLocker frames(&m_frameLock);
    return m_frame.clone();
}

QImage KVisionView::displayImage() const
{
    QMutexLocker frames(&m_frameLock);
    return m_display;
}

void KVisionView::setTestPicture(const cv::Mat &picture)
{
    int w = 0, h = 0;
    {
        QMutexLocker camera(&m_cameraLock);
        w = m_frameWidth;
        h = m_frameHeight;
    }
    cv::Mat stored;
    // Stretches the picture to the camera's frame size without keeping its proportions. An empty
    // picture, or one that is not 8-bit with one channel, stores an empty matrix, and captureFrame
    // then goes back to the camera.
    if (!picture.empty() && picture.type() == CV_8UC1 && w > 0 && h > 0 && qint64(w) * h <= kMaxFramePixels)
        cv::resize(picture, stored, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
    QMutexLocker frames(&m_frameLock);
    m_testPicture = stored;
}

cv::Mat KVisionView::testPicture() const
{
    QMutexLocker frames(&m_frameLock);
    return m_testPicture.clone();
}

void KVisionView::paint(QPainter *painter)
{
    // Gathers the values to show and leaves the drawing to KVisionNavigation. The mark is the last
    // stored result, which need not come from the picture being shown.
    KVisionNavigation::Scene scene;
    scene.itemWidth = width();
    scene.itemHeight = height();
    scene.frameWidth = m_frameWidth;
    scene.frameHeight = m_frameHeight;
    scene.image = displayImage();
    scene.showAllCamera = showAllCamera();
    scene.cameraIndex = cameraIndex();
    scene.hasRuler = hasRuler();
    scene.pixelsPerMM = pixelsPerMM();
    scene.rangeW = rangeW();
    scene.rangeH = rangeH();
    const KRecognizer::Result found = recognitionResult();
    scene.markX = found.x;
    scene.markY = found.y;
    scene.markSize = found.size;
    scene.markAngle = found.angle;
    scene.threePoints = typeIndex() == 3 && threePointLocate();
    scene.treePoint = treePoint();
    scene.overlay = m_overlay;
    KMotionManager *motion = KMotionManager::instance();
    scene.cameraCentre = QPointF(motion->currentX() + offsetX(), motion->currentY() + offsetY());
    m_nav.paint(painter, scene);
}

QPointF KVisionView::worldToScreen(QPointF pt) const { return m_nav.worldToScreen(pt); }

QPointF KVisionView::screenToWorld(QPointF pt) const { return m_nav.screenToWorld(pt); }

void KVisionView::pan(QPointF offset) { m_nav.pan(offset); }

void KVisionView::zoomIn(QPointF ref) { m_nav.zoomIn(ref); }

void KVisionView::zoomOut(QPointF ref) { m_nav.zoomOut(ref); }

void KVisionView::fitAll() { m_nav.fitAll(width(), height(), imgWidth(), imgHeight()); }

void KVisionView::drawPath(QList<QPolygonF> path)
{
    if (path.isSharedWith(m_overlay))
        return;
    m_overlay = path;
}

QPointF KVisionView::treePointAt(int index) const
{
    const QList<QPointF> picks = treePoint();
    return index >= 0 && index < picks.size() ? picks.at(index) : QPointF();
}

bool KVisionView::clickToMove(QPointF screenPt)
{
    KMotionManager *motion = KMotionManager::instance();
    const QList<bool> jogReverse = KDeviceConfig::instance()->jogReverse();
    // Unequal means reversed: a jog reversal in the device configuration and the view's own flag
    // cancel each other when both are set.
    const bool revX = jogReverse.value(motion->getXAxisNum(), false) != canXMoveJogReverse();
    const bool revY = jogReverse.value(motion->getYAxisNum(), false) != canYMoveJogReverse();
    QPointF d;
    if (!m_nav.clickOffset(screenPt, imgWidth(), imgHeight(), pixelsPerMM(), revX, revY, &d))
        return false;
    KUserSetting *s = KUserSetting::instance();
    if (s->enableDoubleInterp() && s->isDoubleInterpMode()) {
        const int yMotor = currentPlatform() == 0 ? s->yAxisMainMoterNum() : s->yPlatformAxisMainMoterNum();
        // Both moves are ordered before their results are combined; joining the two calls directly
        // with && would skip the y move once x is refused.
        const bool x = motion->moveStep(s->xAxisMainMoterNum(), d.x());
        const bool y = motion->moveStep(yMotor, d.y());
        return x && y;
    }
    const bool x = motion->moveStep(motion->getXAxisNum(), d.x());
    const bool y = motion->moveStep(motion->getYAxisNum(), d.y());
    return x && y;
}

// ---------------------------------------------------------------- recognition

KRecognizer::Params KVisionView::recognitionParams() const
{
    KRecognizer::Params p;
    p.typeIndex = typeIndex();
    p.rangeW = rangeW();
    p.rangeH = rangeH();
    p.pixelsPerMM = pixelsPerMM();
    p.diameter = diameter();
    p.crossSize = crossSize();
    p.lineWidth = lineWidth();
    p.tolerance = tolerance();
    p.isUseAngle = isUseAngle();
    p.imgWidth = imgWidth();
    p.imgHeight = imgHeight();
    p.threePointLocate = threePointLocate();
    // The picks are view world points (y up); the recogniser works in frame
    // pixels (rows down).
    const QList<QPointF> picks = treePoint();
    // Missing picks stay (0, 0). World (100, -50) becomes column 100, row 50.
    for (int i = 0; i < 3 && i < picks.size(); ++i)
        p.treePoint[i] = QPointF(picks.at(i).x(), -picks.at(i).y());
    return p;
}

// Recognises the mark in the latest frame and stores the result. The recognition loop calls it
// and, through getResult, so can other threads; the result lock is held from the model check to
// the end, because the recogniser's caches and m_loadedModel are shared.
void KVisionView::identify()
{
    {
        QMutexLocker frames(&m_frameLock);
        // Another camera index leaves an empty working image, so camera 0's picture is not
        // searched on its behalf.
        if (cameraIndex() == 0)
            m_working = m_frame.clone();
        else
            m_working.release();
    }
    const KRecognizer::Params p = recognitionParams();
    QMutexLocker result(&m_resultLock);
    if (p.typeIndex == KRecognizer::Model) {
        // A new current model, or a repaint of its preview after a save,
        // reloads the template.
        KContourView *models = KContourView::instance();
        const QString name = models->currentName();
        if (name != m_loadedModel || models->modelUpdated()) {
            m_loadedModel = name;
            // Cleared before the load: an update that arrives while loading sets it again and is
            // picked up at the next recognition.
            models->setModelUpdated(false);
            const QPolygon stored = models->loadModel(name);
            std::vector<cv::Point> points;
            points.reserve(size_t(stored.size()));
            for (const QPoint &q : stored)
                points.emplace_back(q.x(), q.y());
            m_recognizer.setModel(name.toStdString(), points);
        }
    }
    cv::Mat working;
    {
        QMutexLocker frames(&m_frameLock);
        // Takes a reference to the pixels, not a copy; a concurrent identify gives m_working new
        // pixels instead of writing into these. The frame lock is taken inside the result lock
        // here, so code that needs both must keep that order.
        working = m_working;
    }
    m_result = m_recognizer.identify(working, p);
    const bool measured = p.typeIndex >= KRecognizer::Circle && p.typeIndex <= KRecognizer::Line;
    if (measured && m_result.size > 0)
        setCurrentVisionAngle(m_result.angle);
}

KRecognizer::Result KVisionView::recognitionResult() const
{
    QMutexLocker result(&m_resultLock);
    return m_result;
}

// ---------------------------------------------------------------- marks

QList<QPointF> KVisionView::markCenters() const
{
    // Indexes in the returned list count accepted marks, not entities, and theory, actual and
    // markIndex follow that order. A marker whose group number is too high is skipped with a
    // warning, one without a finite centre silently.
    QList<QPointF> centres;
    KDocument *doc = KDocument::currentDocument();
    if (!doc)
        return centres;
    const int groups = KUserSetting::instance()->maxVisionGroup();
    for (const KEntityHandle &e : doc->orderedEntities()) {
        if (!e || !e->testState(KEntity::MarkerState))
            continue;
        const QPointF c = e->extentsRect().center();
        if (e->visionGroup() >= groups) {
            qWarning().noquote() << QStringLiteral("标记点的视觉分组%1超出视觉分组数%2，已跳过").arg(e->visionGroup()).arg(groups);
            continue;
        }
        if (finite(c))
            centres << c;
    }
    return centres;
}

bool KVisionView::getResult(QPointF &offset)
{
    // Captures anew on the calling thread instead of waiting for the grab loop, whose last frame
    // may date from before the head arrived.
    captureFrame(cameraIndex());
    identify();
    const KRecognizer::Result r = recognitionResult();
    const double ppmm = pixelsPerMM();
    if (r.size <= 0 || !std::isfinite(ppmm) || ppmm <= 0)
        return false;
    // Millimetres from the image centre, y up. Example: 1280 x 960 at 20 pixels per mm with the
    // mark at column 680, row 500 gives (2, -1).
    offset = QPointF((r.x - imgWidth() * 0.5) / ppmm, (imgHeight() * 0.5 - r.y) / ppmm);
    return true;
}

// Makes up to `time` attempts on the calling thread with ms between them, so three attempts wait
// at most twice. The manual type and a count of 0 or less return false without a capture.
bool KVisionView::getResult(QPointF &offset, int time, int ms)
{
    if (typeIndex() == KRecognizer::Manual)
        return false;
    for (int n = 1; n <= time; ++n) {
        if (getResult(offset))
            return true;
        qInfo().noquote() << QStringLiteral("第") + QString::number(n) + QStringLiteral("次识别，识别失败");
        if (n < time)
            QThread::msleep(ulong(std::max(0, ms)));
    }
    return false;
}

void KVisionView::resetActual()
{
    const QList<QPointF> centres = markCenters();
    if (centres.isEmpty()) {
        QMutexLocker fit(&m_fitLock);
        m_markFit = KMarkFit();
        m_projectionUsed = false;
    }
    // The measured list goes first when marks were removed, the theory first otherwise. A listener
    // between the two calls thus does not see more measured points than marks, provided the lists
    // matched before.
    if (centres.size() < theory().size()) {
        setActual(centres);
        setTheory(centres);
    } else {
        setTheory(centres);
        setActual(centres);
    }
}

void KVisionView::moveTo(int index)
{
    const QList<QPointF> centres = markCenters();
    setTheory(centres);
    if (index < 0 || index >= centres.size())
        return;
    setMarkIndex(index);
    // Puts the camera, not the head, over the mark: a mark at x 100 with offsetX 30 sends the head
    // to 70.
    KMotionManager::instance()->moveToXY(centres.at(index) - QPointF(offsetX(), offsetY()), true);
}

void KVisionView::identifyAt(int index)
{
    if (index < 0 || index >= actual().size())
        return;
    QPointF offset;
    if (getResult(offset)) {
        KMotionManager *motion = KMotionManager::instance();
        // Read again after the measurement, since the list may have been replaced meanwhile; the
        // index is tested against the new length.
        QList<QPointF> list = actual();
        if (index < list.size()) {
            // Measured machine position: camera offset + head position + offset in the picture,
            // for example 30 + 70 + 0.2 = 100.2.
            list[index] = QPointF(offsetX() + motion->currentX() + offset.x(), offsetY() + motion->currentY() + offset.y());
            setActual(list);
        }
        return;
    }
    if (isAutoMarkLoc()) {
        // Within an automatic run the failure is passed on through the flags, and autoMarkLocate
        // stops when it sees isAutoMarkLoc cleared.
        failAutoMarkLoc(QStringLiteral("识别失败"));
        return;
    }
    // A message box belongs on the view's own thread; other threads write to the log.
    if (QThread::currentThread() == thread())
        KMessageService::warning(QString(), QStringLiteral("识别失败"));
    else
        qWarning().noquote() << QStringLiteral("识别失败");
}

void KVisionView::failAutoMarkLoc(const QString &text)
{
    setIsAutoMarkLoc(false);
    setIsAutoMarkLocFail(true);
    qWarning().noquote() << text;
}

// ---------------------------------------------------------------- the fit

QString KVisionView::fit(const QList<QPointF> &theory, const QList<QPointF> &actual)
{
    // Returns an empty string on success and the text to show otherwise. Up to two pairs, or lists
    // of unequal length, go to m_markFit; equal lists of three or more go to the projection.
    // m_projectionUsed records the choice for isFitValid and mapPoint, also when the fit fails.
    QMutexLocker lock(&m_fitLock);
    m_projectionUsed = false;
    if (actual.size() <= 2 || theory.size() != actual.size()) {
        const KMarkFit::Status s = m_markFit.fit(theory, actual);
        return s == KMarkFit::Ok ? QString() : KMarkFit::statusText(s);
    }
    // Four and more (three is refused as too few): the projection fit.
    m_markFit = KMarkFit();
    m_projectionUsed = true;
    KProjectionFit &projection = KCProjection::instance()->fit;
    const QVector<QPointF> from = theory.toVector(), to = actual.toVector();
    const int status = projection.fit(from.size(), from.constData(), to.constData(), 0.1, 2000);
    switch (status) {
    case KProjectionFit::Fitted:
        qInfo().noquote() << QStringLiteral("视觉识别算法：") + QStringLiteral("正常");
        return QString();
    case KProjectionFit::TooFew:
        return QStringLiteral("数据太少");
    case KProjectionFit::TooMany:
        return QStringLiteral("数据太多");
    case KProjectionFit::Collinear:
        return QStringLiteral("三点共线");
    case KProjectionFit::Deviation:
        return QStringLiteral("偏差超限");
    default:
        qInfo().noquote() << QStringLiteral("视觉识别算法：");
        return KMarkFit::statusText(KMarkFit::BadInput);
    }
}

QString KVisionView::calTransForm()
{
    return fit(theory(), actual());
}

// For callers that handle errors by exception: what is thrown is the QString itself, so it has to
// be caught as QString.
void KVisionView::calTransFormOrThrow()
{
    const QString text = calTransForm();
    if (!text.isEmpty())
        throw text;
}

bool KVisionView::isFitValid() const
{
    QMutexLocker lock(&m_fitLock);
    return m_projectionUsed ? KCProjection::instance()->fit.isValid() : m_markFit.isValid();
}

bool KVisionView::mapPoint(const QPointF &in, QPointF *out) const
{
    QMutexLocker lock(&m_fitLock);
    if (!out)
        return false;
    if (!m_projectionUsed)
        return m_markFit.mapPoint(in, out);
    double x = 0, y = 0;
    // Goes through locals so that out keeps its value when the projection has no answer.
    if (!KCProjection::instance()->fit.mapPoint(in.x(), in.y(), x, y))
        return false;
    *out = QPointF(x, y);
    return true;
}

QTransform KVisionView::markTransform() const
{
    QMutexLocker lock(&m_fitLock);
    // After a projection fit this is the transform of a freshly reset KMarkFit, so mapping with
    // the projection has to go through mapPoint.
    return m_markFit.transform();
}

// ---------------------------------------------------------------- automatic mark location

int KVisionView::headWaitTimeoutMs(double distance)
{
    // Allows twice the travel time at the slower jog speed plus 5 s, at most 10 minutes. Example:
    // distance 200 at speed 100 gives 2 * 200 / 100 * 1000 + 5000 = 9000 ms.
    const KUserSetting *s = KUserSetting::instance();
    double speed = std::min(s->jogSpeedX(), s->jogSpeedY());
    if (!std::isfinite(speed) || speed < 1.0)
        speed = 1.0;
    if (!std::isfinite(distance) || distance < 0)
        distance = 0;
    const double ms = 2.0 * distance / speed * 1000.0 + 5000.0;
    return int(std::min(ms, 600000.0));
}

bool KVisionView::pauseWhileLocating(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (!isAutoMarkLoc() || isStopRequested())
            return false;
        // Short slices let a cancel take effect within about 20 ms. The lower bound of 1 matters
        // when the time has just run out: a negative rest would become a huge unsigned sleep.
        QThread::msleep(ulong(std::min<qint64>(kLocatePollMs, std::max<qint64>(1, ms - clock.elapsed()))));
    }
    return isAutoMarkLoc() && !isStopRequested();
}

void KVisionView::execAutoMarkLoc()
{
    // One run at a time: a second request while the worker is busy is dropped.
    if (m_autoMarkLoc.isRunning() || isStopRequested())
        return;
    setIsAutoMarkLoc(true);
    setIsAutoMarkLocFail(false);
    // The marks are read from the document on the calling thread; the worker gets its own list.
    const QList<QPointF> centres = markCenters();
    m_autoMarkLoc = QtConcurrent::run([this, centres] { autoMarkLocate(centres); });
}

bool KVisionView::waitAutoMarkLoc(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (m_autoMarkLoc.isRunning()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Runs the whole location on the calling thread and returns when it is over.
void KVisionView::autoMarkLocate()
{
    autoMarkLocate(markCenters());
}

// For each mark: move the camera over it, wait for arrival, let the machine settle, measure. The
// run ends early when isAutoMarkLoc is cleared, whether by a cancel, by close or by
// failAutoMarkLoc; of these only failAutoMarkLoc also sets the failure flag. The fit is made after
// the last mark has been measured.
void KVisionView::autoMarkLocate(const QList<QPointF> &centres)
{
    setIsAutoMarkLoc(true);
    setIsAutoMarkLocFail(false);
    setTheory(centres);
    // The measured list belongs to these marks: a list of another length
    // (marks added or removed since the last reset) starts again from them.
    if (actual().size() != centres.size())
        setActual(centres);
    KMotionManager *motion = KMotionManager::instance();
    const QPointF camera(offsetX(), offsetY());
    for (int i = 0; i < centres.size(); ++i) {
        if (!isAutoMarkLoc())
            return;
        setMarkIndex(i);
        const QPointF target = centres.at(i) - camera;
        // Taken before the move is ordered, because the timeout depends on the distance to travel.
        const QPointF from(motion->currentX(), motion->currentY());
        if (!motion->moveToXY(target, true)) {
            failAutoMarkLoc(QStringLiteral("自动寻标：第%1个标记点的移动未被执行").arg(i + 1));
            return;
        }
        const int timeout = headWaitTimeoutMs(std::fabs(target.x() - from.x()) + std::fabs(target.y() - from.y()));
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (!isAutoMarkLoc() || isStopRequested())
                return;
            // The deviations of both axes are added: 0.04 and 0.05 mm make 0.09 and count as
            // arrived.
            if (std::fabs(motion->currentX() - target.x()) + std::fabs(motion->currentY() - target.y()) < kArrivedMm)
                break;
            if (clock.elapsed() > timeout) {
                failAutoMarkLoc(QStringLiteral("自动寻标：%1 ms内未到达第%2个标记点").arg(timeout).arg(i + 1));
                return;
            }
            QThread::msleep(kLocatePollMs);
        }
        if (!pauseWhileLocating(kSettleMs))
            return;
        identifyAt(i);
        // identifyAt returns nothing, so its failure shows here only in the cleared flag.
        if (!isAutoMarkLoc())
            return;
    }
    const QString text = calTransForm();
    if (!text.isEmpty())
        failAutoMarkLoc(QStringLiteral("自动寻标：") + text);
    setIsAutoMarkLoc(false);
}

// ---------------------------------------------------------------- setup file

void KVisionView::loadSetup()
{
    // The name is relative, so the file is looked for in the current directory.
    QFile file(QString::fromLatin1(kSetupFile));
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << QStringLiteral("loadSetup时，VxVision.json打开失败");
        return;
    }
    // A malformed file parses to an empty object: no key is found and the properties keep their
    // values.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    for (const SetupKey &k : kSetupKeys) {
        const QString key = QLatin1String(k.name);
        if (!o.contains(key))
            continue;
        const QJsonValue v = o.value(key);
        QVariant value;
        if (k.kind == Kind::Bool) {
            value = v.toBool();
        } else {
            const double d = v.toDouble();
            // Tested before the conversion, since a double outside the int range must not be cast
            // to int. The fraction of an Int key is cut off, 3.7 becoming 3.
            if (!std::isfinite(d) || d < k.min || d > k.max) {
                qWarning().noquote() << QStringLiteral("VxVision.json中的%1超出范围，已忽略").arg(key);
                continue;
            }
            if (k.kind == Kind::Int)
                value = int(d);
            else
                value = d;
        }
        setProperty(k.name, value);
    }
    // One frame must not be larger than the pipeline takes.
    if (qint64(imgWidth()) * imgHeight() > kMaxFramePixels) {
        // Each side can pass its own range while the product is too large: 8192 x 8192 is just
        // accepted, 32768 x 32768 is 16 times too large.
        qWarning().noquote() << QStringLiteral("VxVision.json中的图像尺寸过大，已恢复默认");
        setImgWidth(1280);
        setImgHeight(960);
    }
}

bool KVisionView::saveSetup()
{
    QJsonObject o;
    for (const SetupKey &k : kSetupKeys) {
        const QVariant v = property(k.name);
        if (k.kind == Kind::Bool)
            o.insert(QLatin1String(k.name), v.toBool());
        else if (k.kind == Kind::Int)
            o.insert(QLatin1String(k.name), v.toInt());
        else
            o.insert(QLatin1String(k.name), v.toDouble());
    }
    return VxSaveFile::write(QString::fromLatin1(kSetupFile), QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// ---------------------------------------------------------------- recognition parameters

VisionModelInfo KVisionView::getVisionModel() const
{
    VisionModelInfo info;
    info.typeIndex = typeIndex();
    info.currentName = KContourView::instance()->currentName();
    info.diameter = diameter();
    info.crossSize = crossSize();
    info.lineWidth = lineWidth();
    info.tolerance = tolerance();
    info.exposure = exposure();
    info.gamma = gamma();
    info.rangeW = rangeW();
    info.rangeH = rangeH();
    info.isTreePointLocate = threePointLocate();
    const QList<QPointF> picks = treePoint();
    for (int i = 0; i < 3 && i < picks.size(); ++i)
        info.treePoint[i] = picks.at(i);
    return info;
}

void KVisionView::setVisionModel(const VisionModelInfo &info)
{
    setTypeIndex(info.typeIndex);
    KContourView *models = KContourView::instance();
    // The template itself is not loaded here; the next identify with the model type notices the
    // new name and loads it.
    models->setCurrentName(info.currentName);
    setDiameter(info.diameter);
    setCrossSize(info.crossSize);
    setLineWidth(info.lineWidth);
    setTolerance(info.tolerance);
    setExposureValue(info.exposure);
    setGamma(info.gamma);
    setRangeW(info.rangeW);
    setRangeH(info.rangeH);
    setThreePointLocate(info.isTreePointLocate);
    // The list has three entries afterwards, even if fewer were picked when the set was stored.
    setTreePoint({info.treePoint[0], info.treePoint[1], info.treePoint[2]});
    QMetaObject::invokeMethod(models, "update", Qt::AutoConnection);
}

bool KVisionView::pushVisionModel()
{
    m_visionModels.append(getVisionModel());
    return true;
}

// Restores the set pushed last and removes it; with nothing pushed the parameters stay as they
// are.
bool KVisionView::popVisionModel()
{
    if (m_visionModels.isEmpty())
        return false;
    setVisionModel(m_visionModels.takeLast());
    return true;
}

void KVisionView::getEixtCamera()
{
    setExitCamera(!cameraName().isEmpty());
}

QStringList KVisionView::cameraName() const
{
    QMutexLocker locker(&m_propertyLock);
    return m_cameraName;
}

void KVisionView::setCameraName(const QStringList &names)
{
    {
        QMutexLocker locker(&m_propertyLock);
        if (m_cameraName == names)
            return;
        m_cameraName = names;
    }
    // Emitted after the lock is released, so a slot that reads cameraName() does not block on it.
    emit cameraNameChanged();
}

void KVisionView::setErrorTipsCounts(int count)
{
    // The atomic exchange stores the new count and yields the old one in a single step, so two
    // threads setting the same new value emit once.
    if (m_errorTipsCounts.fetchAndStoreOrdered(count) != count)
        emit errorTipsCountsChanged();
}

double KVisionView::exposureRatio() const
{
    QMutexLocker locker(&m_propertyLock);
    return m_exposureRatio;
}

void KVisionView::setExposureRatio(double ratio)
{
    {
        QMutexLocker locker(&m_propertyLock);
        if (!std::isfinite(ratio) || ratio <= 0.0 || ratio == m_exposureRatio)
            return;
        m_exposureRatio = ratio;
    }
    emit exposureRatioChanged();
}

// ---------------------------------------------------------------- light source

QByteArray KVisionView::lightResponse(const QByteArray &command)
{
    return KMotionManager::instance()->getResponse(QString::fromLatin1(command)).toLatin1();
}

void KVisionView::sendSpotPwm(double frequency, double duty)
{
    lightResponse(KLightCommand::pwm(frequency, duty));
}

void KVisionView::spotOn()
{
    // Switching on goes back to the default frequency but keeps the duty. The PWM setting is sent
    // ahead of the open command.
    setSpotFreqForce(KLightCommand::kDefaultFrequency);
    sendSpotPwm(spotFreqForce(), spotDutyForce());
    lightResponse(KLightCommand::open());
    setIsSpotOn(true);
}

void KVisionView::spotOff()
{
    lightResponse(KLightCommand::close());
    setIsSpotOn(false);
}

void KVisionView::setSpotDuty(double duty)
{
    const double clamped = KLightCommand::clampDuty(duty);
    setSpotDutyForce(clamped);
    sendSpotPwm(spotFreqForce(), clamped);
}

// ---------------------------------------------------------------- pictures and models

void KVisionView::openTestFile()
{
    const QString name = KVisionPrompts::askOpenFile(tr("打开文件"), QStringLiteral("All files (*.jpg *.jpeg *.png *.bmp *.webp);;"));
    if (name.isEmpty()) {
        // Cancelling the dialog also removes the loaded picture, and captureFrame uses the camera
        // again.
        setTestPicture(cv::Mat());
        return;
    }
    QImageReader reader(name);
    // A picture far larger than any frame is refused before it is decoded.
    const QSize announced = reader.size();
    QImage picture;
    if (!announced.isValid() || qint64(announced.width()) * announced.height() <= kMaxFramePixels)
        picture = reader.read();
    if (picture.isNull()) {
        KMessageService::warning(QString(), tr("图片打开失败"), KMessageService::Ok);
        return;
    }
    cv::Mat gray;
    // Indexed pictures hold palette numbers instead of grey levels and mono ones pack 8 pixels in
    // a byte, so they are converted before their bytes are taken as pixels.
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono
        || picture.format() == QImage::Format_MonoLSB || picture.depth() == 16)
        picture = picture.convertToFormat(QImage::Format_Grayscale8);
    if (picture.depth() == 8) {
        // The matrix only borrows the picture's memory, which goes away with picture; clone()
        // gives gray its own. The row length is passed because QImage pads its rows.
        gray = cv::Mat(picture.height(), picture.width(), CV_8UC1, picture.bits(), size_t(picture.bytesPerLine())).clone();
    } else if (picture.depth() == 24) {
        const cv::Mat rgb(picture.height(), picture.width(), CV_8UC3, picture.bits(), size_t(picture.bytesPerLine()));
        cv::cvtColor(rgb, gray, cv::COLOR_RGB2GRAY);
    } else if (picture.depth() == 32) {
        const cv::Mat rgba(picture.height(), picture.width(), CV_8UC4, picture.bits(), size_t(picture.bytesPerLine()));
        cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    } else {
        return;
    }
    setTestPicture(gray);
}

bool KVisionView::saveImage()
{
    const QString name = KVisionPrompts::askSaveFile(tr("保存图片"), QStringLiteral("All files (*.bmp *.jpg *.png *.webp);;"));
    if (name.isEmpty())
        return false;
    // The suffix picks the format, so an unknown one is refused before a file is written.
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix)) {
        KMessageService::warning(QString(), tr("不支持的图片格式：") + name, KMessageService::Ok);
        return false;
    }
    QImage shown;
    {
        QMutexLocker frames(&m_frameLock);
        // The image is taken under the lock and encoded after it, so a slow write does not hold up
        // the grab loop.
        shown = cameraIndex() == 0 ? m_display : QImage();
    }
    if (shown.isNull()) {
        KMessageService::warning(QString(), tr("没有图像可保存"), KMessageService::Ok);
        return false;
    }
    QImageWriter writer(name, suffix);
    if (!writer.write(shown)) {
        KMessageService::warning(QString(), tr("图片保存失败：") + name + QStringLiteral("\n") + writer.errorString(),
                                 KMessageService::Ok);
        return false;
    }
    return true;
}

KCreateModel *KVisionView::createModelWindow() const
{
    return m_createModel.data();
}

void KVisionView::genModel()
{
    if (m_createModel) {
        KCreateModel *old = m_createModel.data();
        m_createModel.clear();
        old->hide();
        old->deleteLater();
    }
    QImage shown;
    {
        QMutexLocker frames(&m_frameLock);
        shown = cameraIndex() == 0 ? m_display.copy() : QImage();
    }
    if (shown.isNull()) {
        KMessageService::warning(QString(), tr("没有图像，无法创建模型"), KMessageService::Ok);
        return;
    }
    m_createModel = new KCreateModel(shown);
    m_createModel->show();
}

// Turns the circle or cross given by its measures into a contour model: it is drawn in a small
// picture, the pixels of its outline become the points, and the centre is added last, where
// KRecognizer::setModel expects it. Other types are left alone.
void KVisionView::genNormal()
{
    QPolygon points;
    QString proposed;
    const int type = typeIndex();
    const double ppmm = pixelsPerMM();
    // Millimetres to whole pixels, cut off: 2 mm at 20 pixels per mm is 40. Above 4096, below 0 or
    // not finite gives -1, which fails the size tests below.
    auto px = [ppmm](double mm) {
        const double v = mm * ppmm;
        return std::isfinite(v) && v >= 0.0 && v <= 4096.0 ? int(v) : -1;
    };
    if (type == KRecognizer::Circle) {
        const int d = px(diameter());
        if (d < 10) {
            KMessageService::warning(QString(), tr("圆的像素直径小于10，无法导出为模型"), KMessageService::Ok);
            return;
        }
        // Leaves room for the line: d = 40 gives a 42 x 42 picture, centre 21 and radius 20, so
        // the circle spans 1 to 41.
        cv::Mat pic = cv::Mat::zeros(d + 2, d + 2, CV_8UC1);
        const cv::Point c(int(std::lround(pic.cols / 2.0)), int(std::lround(pic.rows / 2.0)));
        cv::circle(pic, c, int(std::lround(d / 2.0)), 255, 1, cv::LINE_8);
        std::vector<cv::Point> on;
        cv::findNonZero(pic, on);
        for (const cv::Point &p : on)
            points << QPoint(p.x, p.y);
        points << QPoint(c.x, c.y);
        proposed = QStringLiteral("circle%1").arg(++m_circleExports);
    } else if (type == KRecognizer::Cross) {
        const int s = px(crossSize());
        const int w = px(lineWidth());
        if (s < 10 || w < 2 || s <= w) {
            KMessageService::warning(QString(), tr("十字的像素长度或线宽太小，无法导出为模型"), KMessageService::Ok);
            return;
        }
        cv::Mat pic = cv::Mat::zeros(s, s, CV_8UC1);
        const cv::Point c(int(std::lround(pic.cols / 2.0)), int(std::lround(pic.rows / 2.0)));
        cv::drawMarker(pic, c, 255, cv::MARKER_CROSS, s, w, cv::LINE_8);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(pic, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        // The arms run to the picture's edge, so their cut ends would count as outline; points
        // within 2 pixels of the edge are dropped. With s = 80, columns and rows 2 to 77 remain.
        if (!contours.empty())
            for (const cv::Point &q : contours.front())
                if (q.x >= 2 && q.x < s - 2 && q.y >= 2 && q.y < s - 2)
                    points << QPoint(q.x, q.y);
        points << QPoint(c.x, c.y);
        proposed = QStringLiteral("cross%1").arg(++m_crossExports);
    } else {
        return;
    }
    KContourView::instance()->saveModel(points, proposed);
}

void KVisionView::treePointCircleLocate(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    QList<QPointF> picks = treePoint();
    // Keeps the three latest picks with the newest last. Until three exist, (0, 0) fills the
    // front: the first click on an empty list gives (0, 0), (0, 0), p.
    if (picks.size() > 2)
        picks.removeFirst();
    picks << screenToWorld(QPointF(x, y));
    while (picks.size() < 3)
        picks.prepend(QPointF());
    setTreePoint(picks);
}

void KVisionView::setTreePoint(int idx, double x, double y)
{
    if (idx < 0 || idx > 2 || !std::isfinite(x) || !std::isfinite(y))
        return;
    // Takes world coordinates as they are, without the screen mapping of treePointCircleLocate,
    // and fills missing picks at the end.
    QList<QPointF> picks = treePoint();
    while (picks.size() < 3)
        picks << QPointF();
    picks[idx] = QPointF(x, y);
    setTreePoint(picks);
}

/*
 * Turns a camera picture into contour points that the operator edits and stores. The constructor
 * derives the gray matrix m_gray once; releasing a range drag thresholds a cut of it and fills
 * m_points, and the brush then moves points between m_points and m_erased. Range, points and
 * recognition point are kept in picture pixels, while mouse events and painting use window pixels,
 * so they pass through toPicture and toWindow, which depend on m_scale and m_origin.
 */
#include "kcreatemodel.h"

#include "kcontourview.h"
#include "kmessageservice.h"
#include "kvisionview.h"

#include <opencv2/imgproc.hpp>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Window pixels. m_origin starts at the same 35 in the header, so both must change together or the
// fitted picture no longer sits just below the buttons.
constexpr int kButtonRow = 35;
constexpr int kBrushHalf = 15; // window pixels
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 100.0;

// The picture as an 8-bit gray matrix of its own pixels.
cv::Mat grayOf(const QImage &picture)
{
    if (picture.isNull())
        return cv::Mat();
    QImage img = picture;
    int code = -1;
    int type = CV_8UC1;
    if (img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Alpha8) {
        // the bytes are the gray values
    } else if (img.format() == QImage::Format_RGB888) {
        type = CV_8UC3;
        code = cv::COLOR_RGB2GRAY;
    } else if (img.depth() == 32) {
        // The 32-bit formats differ in byte order; RGBA8888 has a fixed one in memory, which
        // COLOR_RGBA2GRAY relies on.
        img = img.convertToFormat(QImage::Format_RGBA8888);
        type = CV_8UC4;
        code = cv::COLOR_RGBA2GRAY;
    } else {
        // Palette pictures (whose bytes are indices), 16-bit and one-bit ones.
        img = img.convertToFormat(QImage::Format_Grayscale8);
    }
    // Only a view of img's bytes, with the stride given because rows may be padded. The result has
    // to be a copy, by clone or cvtColor, because img goes away on return.
    const cv::Mat wrapped(img.height(), img.width(), type, const_cast<uchar *>(img.constBits()),
                          size_t(img.bytesPerLine()));
    cv::Mat gray;
    if (code < 0)
        gray = wrapped.clone();
    else
        cv::cvtColor(wrapped, gray, code);
    return gray;
}

} // namespace

KCreateModel::KCreateModel(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setWindowTitle(tr("创建模型"));
    setObjectName(QStringLiteral("createModelWindow"));
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    resize(800, 600);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *reset = new QPushButton(tr("重置"), this);
    reset->setObjectName(QStringLiteral("resetButton"));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("toolTabs"));
    // The tab order must match the values of Tool, since the tab index goes straight into m_tool.
    for (const QString &t : {tr("框选范围"), tr("擦除轮廓"), tr("还原轮廓"),
                             tr("设置识别点")})
        m_tabs->addTab(t);
    auto *saveButton = new QPushButton(tr("保存"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    row->addWidget(reset, 0, Qt::AlignTop);
    row->addWidget(m_tabs, 0, Qt::AlignTop);
    row->addWidget(saveButton, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { m_tool = index; });
    connect(reset, &QPushButton::clicked, this, [] { KVisionView::instance()->genModel(); });
    connect(saveButton, &QPushButton::clicked, this, &KCreateModel::save);

    m_gray = grayOf(m_picture);
    if (!m_picture.isNull()) {
        // Fits the whole picture below the button row: 1600 x 1200 in 800 x 600 gives min(0.5, 565
        // / 1200), about 0.47. m_scale is a divisor later, so only a positive, finite value is
        // taken.
        const double s = std::min(double(width()) / m_picture.width(), double(height() - kButtonRow) / m_picture.height());
        if (s > 0 && std::isfinite(s))
            m_scale = s;
    }
}

KCreateModel::~KCreateModel() = default;

// The upper limit is the column or row count itself, one past the last pixel, so a range can reach
// the picture's edge. With an empty matrix the result is (0, 0).
QPoint KCreateModel::toPicture(const QPoint &window) const
{
    const double fx = (window.x() - m_origin.x()) / m_scale;
    const double fy = (window.y() - m_origin.y()) / m_scale;
    const int x = int(std::clamp(std::trunc(fx), 0.0, double(m_gray.cols)));
    const int y = int(std::clamp(std::trunc(fy), 0.0, double(m_gray.rows)));
    return QPoint(x, y);
}

QPoint KCreateModel::toWindow(const QPoint &picture) const
{
    return QPoint(int(std::trunc(picture.x() * m_scale + m_origin.x())),
                  int(std::trunc(picture.y() * m_scale + m_origin.y())));
}

// The recognition point joins before the bounding rectangle is taken, so no coordinate turns
// negative even when it lies outside the contour. Points (10, 20) and (14, 26) with the centre
// (12, 23) become (0, 0), (4, 6) and (2, 3).
QPolygon KCreateModel::modelPoints() const
{
    if (m_points.isEmpty())
        return QPolygon();
    QPolygon points = m_points;
    points << m_centre;
    const QPoint corner = points.boundingRect().topLeft();
    points.translate(-corner);
    return points;
}

void KCreateModel::save()
{
    if (m_points.isEmpty()) {
        KMessageService::information(QString(), tr("没有轮廓 "), KMessageService::Yes);
        return;
    }
    if (KContourView::instance()->saveModel(modelPoints(), QStringLiteral("custom"))) {
        // Must be empty before close(), or closeEvent would ask whether to discard a model just
        // stored. When saveModel returns false, the points stay and the window remains open.
        m_points.clear();
        close();
    }
}

void KCreateModel::centreOnContour()
{
    m_centre = m_points.boundingRect().center();
}

// Starts a new contour from the dragged range and forgets the erased points. A side of 10 pixels
// or less ends with no points, so a plain click with this tool clears the contour.
void KCreateModel::extractRange()
{
    m_points.clear();
    m_erased.clear();
    const int left = std::min(m_range.left(), m_range.right());
    const int right = std::max(m_range.left(), m_range.right());
    const int top = std::min(m_range.top(), m_range.bottom());
    const int bottom = std::max(m_range.top(), m_range.bottom());
    m_range = QRect(QPoint(left, top), QPoint(right, bottom));
    if (m_gray.empty() || right - left + 1 <= 10 || bottom - top + 1 <= 10)
        return;
    const cv::Rect cut(left, top, std::min(right, m_gray.cols) - left, std::min(bottom, m_gray.rows) - top);
    if (cut.width <= 0 || cut.height <= 0)
        return;
    // The clone keeps the in-place blur and threshold off m_gray, which the next range reads
    // again.
    cv::Mat part = m_gray(cut).clone();
    cv::blur(part, part, cv::Size(7, 7), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::threshold(part, part, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    // CHAIN_APPROX_NONE keeps every border pixel, so the brush can take out single ones; the
    // offset puts the points back into picture coordinates.
    cv::findContours(part, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE, cv::Point(left, top));
    // Regions touching the edge of the cut yield contours along it that are no real outline, so
    // points near the frame are dropped: a range from 100 to 200 keeps 102 to 198.
    for (const auto &contour : contours)
        for (const cv::Point &p : contour)
            if (left + 1 < p.x && p.x < right - 1 && top + 1 < p.y && p.y < bottom - 1)
                m_points << QPoint(p.x, p.y);
    centreOnContour();
}

// Moves the points in a square around q from one list to the other, so erased ones can come back.
// The square keeps its size on screen: its reach is 15 / 0.5 = 30 picture pixels at scale 0.5, and
// 5 at scale 3. A point exactly at the reach stays.
void KCreateModel::brush(const QPoint &q, bool erase)
{
    QPolygon &from = erase ? m_points : m_erased;
    QPolygon &to = erase ? m_erased : m_points;
    const double reach = kBrushHalf / m_scale;
    QPolygon keep;
    keep.reserve(from.size());
    for (const QPoint &p : qAsConst(from)) {
        if (std::abs(p.x() - q.x()) < reach && std::abs(p.y() - q.y()) < reach)
            to << p;
        else
            keep << p;
    }
    from = keep;
}

void KCreateModel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftHeld = true;
        if (m_tool == SelectRange) {
            const QPoint q = toPicture(event->pos());
            m_range = QRect(q, q);
        }
    } else if (event->button() == Qt::RightButton) {
        // Brings the clicked spot to the window's centre: a click at x 600 in a window 800 wide
        // shifts the origin by 400 - 600 = -200.
        m_origin += QPoint(int(std::trunc(width() * 0.5 - event->pos().x())),
                           int(std::trunc(height() * 0.5 - event->pos().y())));
    }
    update();
}

void KCreateModel::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->pos();
    if (m_leftHeld) {
        const QPoint q = toPicture(event->pos());
        if (m_tool == SelectRange)
            m_range.setBottomRight(q);
        else if (m_tool == Erase)
            brush(q, true);
        else if (m_tool == Restore)
            brush(q, false);
    }
    update();
}

void KCreateModel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        update();
        return;
    }
    m_leftHeld = false;
    const QPoint q = toPicture(event->pos());
    // Brushing recomputes the recognition point from the remaining contour, so one placed by hand
    // lasts only when it is set after the brush work.
    if (m_tool == SelectRange)
        extractRange();
    else if (m_tool == Erase || m_tool == Restore)
        centreOnContour();
    else if (m_tool == SetPoint)
        m_centre = q;
    update();
}

void KCreateModel::wheelEvent(QWheelEvent *event)
{
    const QPoint pointer = event->position().toPoint();
    const double next = std::clamp(event->angleDelta().y() > 0 ? m_scale * 1.1 : m_scale / 1.1, kMinScale, kMaxScale);
    // The picture position under the pointer stays there. It is kept to the
    // fraction of a pixel: a whole picture pixel lost per step would walk the
    // picture away from the pointer over a few steps at a high zoom.
    const double px = (pointer.x() - m_origin.x()) / m_scale;
    const double py = (pointer.y() - m_origin.y()) / m_scale;
    // With the pointer at 400, origin 0 and scale 0.5, px is 800; at 0.55 it lies at 440, so the
    // origin becomes -40.
    m_origin = QPoint(pointer.x() - int(std::lround(px * next)), pointer.y() - int(std::lround(py * next)));
    m_scale = next;
    update();
}

void KCreateModel::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QPoint end(int(std::trunc(m_picture.width() * m_scale + m_origin.x())),
                     int(std::trunc(m_picture.height() * m_scale + m_origin.y())));
    painter.drawImage(QRect(m_origin, QSize(end.x() - m_origin.x(), end.y() - m_origin.y())), m_picture);
    if (!m_range.isNull()) {
        painter.setPen(Qt::blue);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(toWindow(m_range.topLeft()), toWindow(m_range.bottomRight())));
    }
    auto dots = [&](const QPolygon &points, const QColor &colour) {
        painter.setPen(colour);
        for (const QPoint &p : points) {
            const QPoint w = toWindow(p);
            painter.drawRect(QRect(w.x() - 1, w.y() - 1, 3, 3));
        }
    };
    dots(m_points, Qt::green);
    dots(m_erased, Qt::magenta);
    painter.setPen(Qt::red);
    const QPoint c = toWindow(m_centre);
    painter.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
    painter.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
    const QRect square(m_pointer.x() - kBrushHalf, m_pointer.y() - kBrushHalf, 2 * kBrushHalf, 2 * kBrushHalf);
    if (m_tool == Erase) {
        painter.setPen(Qt::magenta);
        painter.drawRect(square);
    } else if (m_tool == Restore) {
        painter.setPen(Qt::green);
        painter.drawRect(square);
    } else if (m_tool == SetPoint) {
        painter.setPen(Qt::red);
        const int far = 100000;
        painter.drawLine(m_pointer.x(), -far, m_pointer.x(), far);
        painter.drawLine(-far, m_pointer.y(), far, m_pointer.y());
    }
}

// Asks only while contour points are left; any answer but Yes keeps the window open.
void KCreateModel::closeEvent(QCloseEvent *event)
{
    if (!m_points.isEmpty()
        && KMessageService::question(QString(), tr("确定放弃创建吗 "), KMessageService::Yes | KMessageService::No,
                                     KMessageService::No)
               != KMessageService::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

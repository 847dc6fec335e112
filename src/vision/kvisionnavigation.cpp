/*
 * Keeps the view state of the camera picture and draws the picture with its overlays.
 * worldToScreen and screenToWorld are the pair the rest builds on: zooming holds one world point
 * fixed under them, clickOffset takes a click into world and then into millimetres, and paint maps
 * the mark and the picks. Origin and scale change only in pan, zoomTo and fitAll, which keep both
 * finite and the scale above zero; screenToWorld divides by it.
 */
#include "kvisionnavigation.h"

#include "krecognizer.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

// With origin (0, 0) and scale 0.5, world (100, -40), which is column 100 and row 40, lands at
// item pixel (50, 20).
QPointF KVisionNavigation::worldToScreen(const QPointF &pt) const
{
    return QPointF(m_scale * pt.x() + m_ox, m_oy - m_scale * pt.y());
}

QPointF KVisionNavigation::screenToWorld(const QPointF &pt) const
{
    return QPointF((pt.x() - m_ox) / m_scale, (m_oy - pt.y()) / m_scale);
}

void KVisionNavigation::pan(const QPointF &offset)
{
    // The sums are tested as well as the offset, because two finite doubles can still add up to
    // infinity, and the origin would not recover from that.
    if (!finite(offset) || !std::isfinite(m_ox + offset.x()) || !std::isfinite(m_oy + offset.y()))
        return;
    m_ox += offset.x();
    m_oy += offset.y();
}

// Moves the origin so that the world point under ref keeps its place. Example: origin x 0, scale
// 1, ref x 110 and new scale 1.1 give 110 - 110 * 1.1 = -11, and (110 + 11) / 1.1 is column 110
// again.
void KVisionNavigation::zoomTo(double scale, const QPointF &ref)
{
    if (!finite(ref))
        return;
    const double s = std::clamp(scale, minScale, maxScale);
    const double ox = ref.x() - (ref.x() - m_ox) * s / m_scale;
    const double oy = ref.y() - (ref.y() - m_oy) * s / m_scale;
    if (!std::isfinite(ox) || !std::isfinite(oy))
        return;
    // Both origins are computed from the old scale, so the state is replaced only at the end, and
    // a refused zoom leaves it whole.
    m_ox = ox;
    m_oy = oy;
    m_scale = s;
}

void KVisionNavigation::zoomIn(const QPointF &ref) { zoomTo(m_scale * zoomStep, ref); }

void KVisionNavigation::zoomOut(const QPointF &ref) { zoomTo(m_scale / zoomStep, ref); }

void KVisionNavigation::fitAll(double itemWidth, double itemHeight, int frameWidth, int frameHeight)
{
    m_ox = 0;
    m_oy = 0;
    if (frameWidth <= 0)
        return;
    m_scale = 600.0 / frameWidth;
    if (frameHeight <= 0 || !std::isfinite(itemWidth) || !std::isfinite(itemHeight))
        return;
    // The tighter side decides: a 1280 x 960 frame in a 640 x 600 item gives min(0.5, 0.625) =
    // 0.5.
    const double m = std::min(itemWidth / frameWidth, itemHeight / double(frameHeight));
    if (m > 0)
        m_scale = std::clamp(m, minScale, maxScale);
}

bool KVisionNavigation::clickOffset(const QPointF &screen, int frameWidth, int frameHeight, double pixelsPerMM,
                                    bool reverseX, bool reverseY, QPointF *out) const
{
    if (!out || !finite(screen) || frameWidth <= 0 || frameHeight <= 0 || !std::isfinite(pixelsPerMM)
        || pixelsPerMM <= 0)
        return false;
    const QPointF pt = screenToWorld(screen);
    // The image centre is world (W / 2, -H / 2), hence minus for x and plus for y. Example: a 1280
    // x 960 frame at 20 pixels per mm, clicked at world (740, -380), gives (5, 5) mm.
    double dx = (pt.x() - frameWidth * 0.5) / pixelsPerMM;
    double dy = (pt.y() + frameHeight * 0.5) / pixelsPerMM;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    if (reverseX)
        dx = -dx;
    if (reverseY)
        dy = -dy;
    *out = QPointF(dx, dy);
    return true;
}

int KVisionNavigation::rulerStep(double pixelsPerMM) const
{
    // 20 pixels per mm at scale 2 give 4. Less than one pixel, or a value that is not finite,
    // gives 0, and paint then draws no ticks.
    const double h = pixelsPerMM * 0.1 * m_scale;
    if (!std::isfinite(h) || h < 1)
        return 0;
    return int(std::min(h, 1e6));
}

// Draws from back to front: picture, cross-hair, ruler, search window, mark, picked circle, job
// contours. The all-camera view is a separate branch whose mapping ignores pan and zoom, and it
// needs its own restore() before it returns.
void KVisionNavigation::paint(QPainter *painter, const Scene &sc) const
{
    if (!painter)
        return;
    const double W = sc.frameWidth;
    const double H = sc.frameHeight;
    const double s = m_scale;
    painter->save();

    // The found mark: a circle of its size and the diagonals of a square
    // turned by its angle + 45 degrees, through a mapping of world points.
    auto drawMark = [&](const std::function<QPointF(const QPointF &)> &map, double radius) {
        // Refuses 0 (not found), -1 (manual) and NaN alike.
        if (!(sc.markSize > 0))
            return;
        painter->setPen(QPen(Qt::green));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(map(QPointF(sc.markX, -sc.markY)), radius, radius);
        const double half = sc.markSize * 0.5;
        // At mark angle 0 the added 45 degrees put the corners on the axes: for size 100 the first
        // one lies 70.7 pixels above the mark, so the diagonals form an upright cross.
        const double a = (sc.markAngle + 45.0) * M_PI / 180.0;
        QPointF c[4];
        // Corners of the square centred on the mark in frame pixels (row
        // down), each then taken to world and mapped.
        const QPointF corner[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) {
            const double x = corner[i].x() * std::cos(a) - corner[i].y() * std::sin(a);
            const double y = corner[i].x() * std::sin(a) + corner[i].y() * std::cos(a);
            c[i] = map(QPointF(sc.markX + x, -(sc.markY + y)));
        }
        painter->drawLine(c[0], c[2]);
        painter->drawLine(c[1], c[3]);
    };

    if (sc.showAllCamera) {
        const double w = sc.itemWidth, h = sc.itemHeight;
        // Only camera 0 has a frame slot; the other quadrants stay empty.
        if (!sc.image.isNull() && sc.cameraIndex == 0)
            painter->drawImage(QRectF(0, 0, w / 2, h / 2), sc.image);
        painter->setPen(QPen(Qt::magenta));
        painter->drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
        painter->drawLine(QPointF(w / 2, 0), QPointF(w / 2, h));
        if (W > 0 && H > 0 && sc.cameraIndex >= 0 && sc.cameraIndex < 4) {
            // Quadrants run row by row: index 1 is top right, index 2 bottom left.
            const double qx = (sc.cameraIndex % 2) * w / 2;
            const double qy = (sc.cameraIndex / 2) * h / 2;
            auto map = [&](const QPointF &p) { return QPointF(p.x() * (w / 2) / W + qx, qy - p.y() * (h / 2) / H); };
            drawMark(map, w * sc.markSize * 0.5 / W * 0.5);
        }
        painter->restore();
        return;
    }

    if (!sc.image.isNull())
        painter->drawImage(QRectF(m_ox, m_oy, W * s, H * s), sc.image);

    // Cross-hair through the image centre.
    const double cx = m_ox + W * 0.5 * s;
    const double cy = m_oy + H * 0.5 * s;
    const double L = W * s;
    painter->setPen(QPen(Qt::red));
    painter->drawLine(QPointF(cx, cy - L), QPointF(cx, cy + L));
    painter->drawLine(QPointF(cx - L, cy), QPointF(cx + L, cy));

    // Ruler ticks every 0.1 mm, every tenth (each millimetre) twice as long.
    const int step = sc.hasRuler ? rulerStep(sc.pixelsPerMM) : 0;
    if (step > 0 && L > step) {
        for (int m = 1; m * double(step) < L; ++m) {
            const double len = m % 10 == 0 ? 20 : 10;
            const double d = m * double(step);
            painter->drawLine(QPointF(cx, cy + d), QPointF(cx + len, cy + d));
            painter->drawLine(QPointF(cx, cy - d), QPointF(cx + len, cy - d));
            painter->drawLine(QPointF(cx + d, cy), QPointF(cx + d, cy - len));
            painter->drawLine(QPointF(cx - d, cy), QPointF(cx - d, cy - len));
        }
    }

    // Search window.
    painter->setPen(QPen(Qt::blue));
    const double rw = W * s * sc.rangeW, rh = H * s * sc.rangeH;
    painter->drawRect(QRectF(cx - rw / 2, cy - rh / 2, rw, rh));

    drawMark([this](const QPointF &p) { return worldToScreen(p); }, sc.markSize * s * 0.5);

    // The circle through the three picked points.
    if (sc.threePoints && sc.treePoint.size() > 2) {
        // Mapped before the circle is computed, so centre and radius come out in item pixels.
        const QPointF a = worldToScreen(sc.treePoint.at(0));
        const QPointF b = worldToScreen(sc.treePoint.at(1));
        const QPointF c = worldToScreen(sc.treePoint.at(2));
        QPointF centre;
        double radius = -1;
        KRecognizer::circleFromThreePoints(a, b, c, &centre, &radius);
        if (radius > 0 && std::isfinite(radius)) {
            painter->setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(centre, radius, radius);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::red);
            painter->drawEllipse(centre, 3.0, 3.0);
        }
    }

    // The job's contours where the camera should see them.
    if (!sc.overlay.isEmpty() && std::isfinite(sc.pixelsPerMM) && sc.pixelsPerMM > 0) {
        painter->setPen(QPen(Qt::green));
        painter->setBrush(Qt::NoBrush);
        const double X = sc.cameraCentre.x(), Y = sc.cameraCentre.y();
        // Item pixels per millimetre. A contour point at the camera centre falls on the cross-hair
        // (cx, cy).
        const double k = sc.pixelsPerMM * s;
        for (const QPolygonF &poly : sc.overlay) {
            QPolygonF screen;
            for (const QPointF &p : poly)
                screen << QPointF((p.x() - X + W / sc.pixelsPerMM * 0.5) * k + m_ox,
                                  m_oy - (p.y() - Y - H / sc.pixelsPerMM * 0.5) * k);
            painter->drawPolyline(screen);
        }
    }
    painter->restore();
}

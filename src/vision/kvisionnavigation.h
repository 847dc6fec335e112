#pragma once

// How the camera view is shown: the view state (origin in item pixels, scale
// in item pixels per frame pixel), its panning, zooming and fitting, the
// mapping between screen and view world (frame pixels, y up: world (x, y) is
// frame column x and row -y), the offset in millimetres that a click asks
// the machine to move, and the painting of the picture with its overlays.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>

class QPainter;

class KVisionNavigation
{
public:
    static constexpr double minScale = 0.1;
    static constexpr double maxScale = 100.0;
    static constexpr double zoomStep = 1.1;

    double originX() const { return m_ox; }
    double originY() const { return m_oy; }
    double scale() const { return m_scale; }

    QPointF worldToScreen(const QPointF &pt) const;
    QPointF screenToWorld(const QPointF &pt) const;

    // Moves the origin; an offset that is not finite changes nothing.
    void pan(const QPointF &offset);
    // Scale by 1.1 (or 1 / 1.1), held to 0.1 .. 100, about ref: the world
    // point under ref stays there. A ref that is not finite changes nothing.
    void zoomIn(const QPointF &ref);
    void zoomOut(const QPointF &ref);
    // Origin (0, 0), the scale that shows the whole frame in the item
    // (600 / frame width while the item has no size). A frame without a
    // width leaves the scale as it is.
    void fitAll(double itemWidth, double itemHeight, int frameWidth, int frameHeight);

    // The machine move (mm, y up) that brings the point clicked at screen
    // position `screen` under the image centre, with the axis reversals
    // applied (each reversal negates its axis). False, out untouched, when
    // the frame size or pixel ratio give no distance or the click is not
    // finite.
    bool clickOffset(const QPointF &screen, int frameWidth, int frameHeight, double pixelsPerMM, bool reverseX,
                     bool reverseY, QPointF *out) const;

    // What one picture of the view shows.
    struct Scene
    {
        double itemWidth = 0, itemHeight = 0;
        int frameWidth = 1280, frameHeight = 960;
        QImage image;             // the selected camera's display image (may be null)
        bool showAllCamera = false;
        int cameraIndex = 0;
        bool hasRuler = false;
        double pixelsPerMM = 200;
        double rangeW = 1, rangeH = 1;
        // The last recognised mark: frame column and row, size in pixels
        // (above 0 when found) and angle in degrees.
        double markX = 0, markY = 0, markSize = 0, markAngle = 0;
        bool threePoints = false; // image-centre type with the three-point locate
        QList<QPointF> treePoint;  // world coordinates
        // Overlay polygons in machine mm and the camera centre on the machine.
        QList<QPolygonF> overlay;
        QPointF cameraCentre;
    };
    void paint(QPainter *painter, const Scene &scene) const;

    // The ruler's tick spacing in screen pixels for a pixel ratio (pixels per
    // 0.1 mm at the current scale, whole pixels); 0 when there is none.
    int rulerStep(double pixelsPerMM) const;

private:
    void zoomTo(double scale, const QPointF &ref);

    double m_ox = 0;
    double m_oy = 0;
    double m_scale = 1;
};

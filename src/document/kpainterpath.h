#ifndef KPAINTERPATH_H
#define KPAINTERPATH_H

// A paint device that records outlines instead of pixels. Painting laid-out
// text into it with an ordinary QPainter yields the glyph contours (and
// decorations such as underlines) as KPainterPath values in the painter's
// coordinates; the text renderer and the DXF import work on those.

#include <QBrush>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QTransform>

// An outline with the pen and brush it was drawn with, and loose points.
class KPainterPath : public QPainterPath
{
public:
    enum Flag { FilledFlag = 16 };

    KPainterPath();
    KPainterPath(const QPainterPath &outline);
    KPainterPath(const KPainterPath &) = default;
    KPainterPath &operator=(const KPainterPath &) = default;
    virtual ~KPainterPath();

    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen) { m_pen = pen; }
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush &brush) { m_brush = brush; }
    int pathFlags() const { return m_flags; }
    void setPathFlags(int flags) { m_flags = flags; }
    bool isFilled() const { return (m_flags & FilledFlag) != 0; }
    QList<QPointF> points() const { return m_points; }
    void setPoints(const QList<QPointF> &points) { m_points = points; }

    // The outline's bounding rectangle grown to include every loose point.
    QRectF boundingBox() const;
    // Maps the outline and the points.
    void transform(const QTransform &t);
    // Maps the outline (and the points) by a pure scale.
    void scale(double sx, double sy);

private:
    QPen m_pen = QPen(Qt::NoPen);
    QBrush m_brush = QBrush(Qt::NoBrush);
    int m_flags = 0;
    QList<QPointF> m_points;
};

class KPainterPathEngine : public QPaintEngine
{
public:
    KPainterPathEngine();
    ~KPainterPathEngine() override;

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    Type type() const override;

    const QList<KPainterPath> &paths() const { return m_paths; }

private:
    void record(KPainterPath path);

    QList<KPainterPath> m_paths;
    QTransform m_transform;
};

class KPainterPathDevice : public QPaintDevice
{
public:
    KPainterPathDevice();
    ~KPainterPathDevice() override;

    QPaintEngine *paintEngine() const override;
    QList<KPainterPath> paths() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    KPainterPathEngine *m_engine;

public:
    // The metric table, open to tests.
    int metricValue(PaintDeviceMetric m) const { return metric(m); }
};

#endif // KPAINTERPATH_H

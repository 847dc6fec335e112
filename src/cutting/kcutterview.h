#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>

#include <functional>

// The transparent item over a drawing view that shows the path the head has travelled in
// the current run and a red cross at the head.
//
// The path is drawn into a cached image: a paint adds only the points that came since the
// last one, and the whole path is drawn again only when the view's zoom, pan or size
// changes (then points falling on the pixel of the previous one are skipped).
class KCutterView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QList<QPointF> cuttedPath READ cuttedPath NOTIFY cuttedPathChanged)
    Q_PROPERTY(bool showLaserHead READ showLaserHead WRITE setShowLaserHead NOTIFY showLaserHeadChanged)
    Q_PROPERTY(bool showLaserPath READ showLaserPath WRITE setShowLaserPath NOTIFY showLaserPathChanged)
public:
    // Scale (pixels per mm) and offset (pixels) of the drawing view: (x, y) in mm is shown
    // at (factor * x + offset.x, offset.y - factor * y).
    struct Transform
    {
        double factor = 1.0;
        QPointF offset;
    };
    using ViewGetter = std::function<Transform()>;

    explicit KCutterView(ViewGetter view = {}, const QColor &color = Qt::yellow, QQuickItem *parent = nullptr);
    ~KCutterView() override;

    static KCutterView *instance();
    static KCutterView *slaveInstance();

    QList<QPointF> cuttedPath() const { return m_path; }
    int pointCount() const { return m_path.size(); }
    bool showLaserHead() const { return m_showHead; }
    void setShowLaserHead(bool on);
    bool showLaserPath() const { return m_showPath; }
    void setShowLaserPath(bool on);
    QColor color() const { return m_color; }

    void paint(QPainter *painter) override;
    // Paints into an image of the given size (used by paint and for checks).
    void paintTo(QPainter *painter, const QSize &size);
    // How often the cache was drawn again in full.
    int fullRedraws() const { return m_fullRedraws; }

public slots:
    // Points that are not finite are refused; a point equal to the last one only updates the flags.
    void appendCuttedPath(QPointF pt, bool showHead = false, bool showPath = true);
    void clearCuttedPath();

signals:
    void cuttedPathChanged();
    void showLaserHeadChanged();
    void showLaserPathChanged();
    void notifyAppendCuttedPath(QPointF pt, bool showLaserHead = false, bool showLaserPath = true);
    void notifyClearCuttedPath();
    void notifyUpdate();

private:
    Transform transform() const;
    void redrawCache(const QSize &size, const Transform &t);
    void drawSince(int from, const Transform &t);

    ViewGetter m_view;
    QColor m_color;
    QList<QPointF> m_path;
    bool m_showHead = false;
    bool m_showPath = true;
    QImage m_cache;
    Transform m_cacheTransform;
    int m_drawn = 0; // points of m_path already in the cache
    int m_fullRedraws = 0;
};

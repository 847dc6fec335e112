#pragma once

#include <opencv2/core.hpp>

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QWidget>

class QTabBar;

// The window in which the operator makes a contour model from one camera
// frame: a dragged rectangle selects the range whose contours are taken, a
// square brush of 30 window pixels erases stray contour pixels and restores
// erased ones, the recognition point may be placed by hand, and "保存" stores
// the model (moved to start at (0, 0), its recognition point last).
class KCreateModel : public QWidget
{
    Q_OBJECT
public:
    enum Tool { SelectRange = 0, Erase = 1, Restore = 2, SetPoint = 3 };

    explicit KCreateModel(const QImage &picture, QWidget *parent = nullptr);
    ~KCreateModel() override;

    int tool() const { return m_tool; }
    QRect range() const { return m_range; }
    QPolygon contourPoints() const { return m_points; }
    QPolygon erasedPoints() const { return m_erased; }
    QPoint recognitionPoint() const { return m_centre; }
    QPoint origin() const { return m_origin; }
    double scale() const { return m_scale; }
    const QImage &picture() const { return m_picture; }

    // Window position to picture pixel (truncated, held to the picture) and back.
    QPoint toPicture(const QPoint &window) const;
    QPoint toWindow(const QPoint &picture) const;

    // The model as it would be stored: the contour points and the recognition
    // point last, moved so that their bounding rectangle starts at (0, 0).
    // Empty without contour points.
    QPolygon modelPoints() const;

public slots:
    // "保存": hands the model to the store, which asks for its name; closes
    // the window once stored.
    void save();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void extractRange();
    void centreOnContour();
    void brush(const QPoint &q, bool erase);

    QImage m_picture;
    QRect m_range;
    QPolygon m_points;
    QPolygon m_erased;
    QPoint m_centre;
    int m_tool = SelectRange;
    QPoint m_origin {0, 35};
    double m_scale = 1.0;
    cv::Mat m_gray;
    QPoint m_pointer;
    bool m_leftHeld = false;
    QTabBar *m_tabs = nullptr;
};

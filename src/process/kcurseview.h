#pragma once

#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>

class QPainter;

// The curve editor's chart: draws the curve being edited (the editing model's
// working copy), maps between pixels and curve coordinates (0 to 1 on both
// axes, pixels with y downwards), and turns mouse moves into hover state, a
// tool tip and the position of the draggable point marker.
class KCurseView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double orginBorder READ orginBorder WRITE setOrginBorder NOTIFY orginBorderChanged)
    Q_PROPERTY(double xSize READ xSize WRITE setXSize NOTIFY xSizeChanged)
    Q_PROPERTY(double ySize READ ySize WRITE setYSize NOTIFY ySizeChanged)
    Q_PROPERTY(double xMaxValue READ xMaxValue WRITE setXMaxValue NOTIFY xMaxValueChanged)
    Q_PROPERTY(double yMaxValue READ yMaxValue WRITE setYMaxValue NOTIFY yMaxValueChanged)
    Q_PROPERTY(QPointF currentMousePos READ currentMousePos WRITE setCurrentMousePos NOTIFY currentMousePosChanged)
    Q_PROPERTY(QPointF pressMousePos READ pressMousePos WRITE setPressMousePos NOTIFY pressMousePosChanged)
    Q_PROPERTY(bool mouseOnCurse READ mouseOnCurse WRITE setMouseOnCurse NOTIFY mouseOnCurseChanged)
    Q_PROPERTY(bool mouseOnPoint READ mouseOnPoint WRITE setMouseOnPoint NOTIFY mouseOnPointChanged)
    Q_PROPERTY(QPointF currentIndexPoint READ currentIndexPoint WRITE setCurrentIndexPoint NOTIFY currentIndexPointChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool mouseIsPressed READ mouseIsPressed WRITE setMouseIsPressed NOTIFY mouseIsPressedChanged)
    Q_PROPERTY(QString tipToolStr READ tipToolStr WRITE setTipToolStr NOTIFY tipToolStrChanged)
public:
    // Distance in curve units within which the mouse is on the curve or a point.
    static constexpr double hoverTolerance = 0.05;
    // Gap a dragged point keeps from its neighbours.
    static constexpr double dragGap = 0.002;

    explicit KCurseView(QQuickItem *parent = nullptr);
    ~KCurseView() override;

    static KCurseView *instance();

    // Start-up: size and margin follow, margin 50, size 600 x 480.
    bool init();

    Q_INVOKABLE QPointF worldToScreen(QPointF pt) const;
    Q_INVOKABLE QPointF screenToWorld(QPointF pt) const;
    Q_INVOKABLE void mouseMove(QPointF pt, bool isPress = false);
    Q_INVOKABLE void mousePress(QPointF pt);
    Q_INVOKABLE void mouseRelease(QPointF pt);
    Q_INVOKABLE void mouseDoubleClick(QPointF pt);
    // The pixel a dragged point is held to; 0 when x (or y) is allowed as it is.
    Q_INVOKABLE double screenXInLimit(double x) const;
    Q_INVOKABLE double screenYInLimit(double y) const;

    void paint(QPainter *painter) override;

    double orginBorder() const { return m_orginBorder; }
    void setOrginBorder(double v);
    double xSize() const { return m_xSize; }
    void setXSize(double v);
    double ySize() const { return m_ySize; }
    void setYSize(double v);
    double xMaxValue() const { return m_xMaxValue; }
    void setXMaxValue(double v);
    double yMaxValue() const { return m_yMaxValue; }
    void setYMaxValue(double v);
    QPointF currentMousePos() const { return m_currentMousePos; }
    void setCurrentMousePos(QPointF v);
    QPointF pressMousePos() const { return m_pressMousePos; }
    void setPressMousePos(QPointF v);
    bool mouseOnCurse() const { return m_mouseOnCurse; }
    void setMouseOnCurse(bool v);
    bool mouseOnPoint() const { return m_mouseOnPoint; }
    void setMouseOnPoint(bool v);
    QPointF currentIndexPoint() const { return m_currentIndexPoint; }
    void setCurrentIndexPoint(QPointF v);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int v);
    bool mouseIsPressed() const { return m_mouseIsPressed; }
    void setMouseIsPressed(bool v);
    QString tipToolStr() const { return m_tipToolStr; }
    void setTipToolStr(const QString &v);

signals:
    void orginBorderChanged();
    void xSizeChanged();
    void ySizeChanged();
    void xMaxValueChanged();
    void yMaxValueChanged();
    void currentMousePosChanged();
    void pressMousePosChanged();
    void mouseOnCurseChanged();
    void mouseOnPointChanged();
    void currentIndexPointChanged();
    void currentIndexChanged();
    void mouseIsPressedChanged();
    void tipToolStrChanged();
    void notifyChangePoint(QPointF pos);
    void notifyUpdate();

protected:
    // Follows the item's size and margin with xSize and ySize.
    void followSize();
    // Axes with their arrow strokes.
    void drawAxes(QPainter *painter) const;
    // Grid lines and labels; see the definition for the switches.
    void drawGrid(QPainter *painter, int xDivisions, int yDivisions, QPointF origin, QPointF xEnd, QPointF yEnd,
                  int fontSize, bool xUnit, bool xLabels, bool yUnit, bool yLabels, bool zeroLabel) const;
    void drawPolyline(QPainter *painter, const QPolygonF &curve, const QColor &color) const;

private:
    double limitOf(double w, bool xAxis) const;

    double m_orginBorder = 0.0;
    double m_xSize = 0.0;
    double m_ySize = 0.0;
    double m_xMaxValue = 0.0;
    double m_yMaxValue = 0.0;
    QPointF m_currentMousePos;
    QPointF m_pressMousePos;
    bool m_mouseOnCurse = false;
    bool m_mouseOnPoint = false;
    QPointF m_currentIndexPoint;
    int m_currentIndex = 0;
    bool m_mouseIsPressed = false;
    QString m_tipToolStr;
    bool m_sizeFollowed = false;
};

#pragma once

// The transparent item beneath the drawing view through which every mouse
// action on the drawing passes. It keeps the active interaction tool
// (currentOperation) and the tools' working points (cachePoints, world
// units), feeds the state registered under the operation name with presses,
// moves and releases, snaps the mouse to cached and characteristic points,
// tracks the horizontal and vertical axes through the reference point, pans
// the view with the middle button, and paints the grid, the snap marker, the
// tracking guide and the active tool's preview.

#include "kviewproperty.h"

#include <QLineF>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class KAbstactInputStatus;
class KDrawingView;
class KViewEditing;
class QPainter;

class KViewDispatch : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString currentOperation READ currentOperation WRITE setCurrentOperation NOTIFY currentOperationChanged)
    Q_PROPERTY(bool readOnlyView READ readOnlyView WRITE setReadOnlyView NOTIFY readOnlyViewChanged)
    KVIEW_PROPERTY(QList<QPointF>, cachePoints, setCachePoints)
    KVIEW_PROPERTY(QList<QPointF>, snapPt, setSnapPt)
    KVIEW_PROPERTY(QList<QPointF>, cuttedPath, setCuttedPath)
    KVIEW_PROPERTY(QList<qreal>, polarTrack, setPolarTrack)
    KVIEW_PROPERTY(bool, cw, setCw)
    KVIEW_PROPERTY(bool, arc, setArc)
    KVIEW_PROPERTY(int, starEdgeConunt, setStarEdgeConunt)
    KVIEW_PROPERTY(QPointF, currentMousePos, setCurrentMousePos)
    KVIEW_PROPERTY(QPointF, oldForDrag, setOldForDrag)
    KVIEW_PROPERTY(Qt::CursorShape, cursorShape, setCursorShape)
    KVIEW_PROPERTY(QList<QPointF>, oldForMovewindow, setOldForMovewindow)
    KVIEW_PROPERTY(QPointF, startPoint, setStartPoint)
    KVIEW_PROPERTY(QPointF, endPoint, setEndPoint)

public:
    // What the dispatcher asks of the editing side. The defaults work on the
    // current document directly; the editing dispatcher installs its own.
    struct Hooks
    {
        // Snap point near an item point (item pixels in and out; the point
        // itself when nothing is near).
        std::function<QPointF(const QPointF &)> snapPoint;
        // Selection by click (equal points) or rectangle, item pixels.
        std::function<void(const QPointF &, const QPointF &, bool toggle)> select;
        // The mouse position in world units, for the front end.
        std::function<void(const QPointF &)> setWorldMousePosition;
        // Whether "定位到此位置" is offered (a snap marker is shown).
        std::function<void(bool)> setCanMoveToThis;
        // Hand-vision positioning is under way: presses pan.
        std::function<bool()> isHandVisioning;
        // The virtual lead line at a world point, shown by the start-point tool.
        std::function<QLineF(const QPointF &)> virtualLeadLine;
        // Confirmation box (true for yes).
        std::function<bool(const QString &text, const QString &title)> confirm;
        // Soft-limit warning of a refused head move.
        std::function<void()> warnSoftLimit;
        // Whether a cutting job runs; no head move then.
        std::function<bool()> isJobRunning;
        // Whether the X and Y axes are homed.
        std::function<bool()> axesHomed;
        // Moves the head to a world point; false when the move was refused.
        std::function<bool(const QPointF &)> moveHead;
    };

    explicit KViewDispatch(QQuickItem *parent = nullptr);
    ~KViewDispatch() override;

    static KViewDispatch *instance();

    // The view whose transform the dispatcher shares (the main view unless set).
    KDrawingView *view() const;
    void setView(KDrawingView *view);

    Hooks &hooks() { return m_hooks; }

    // The editing side the states call (never null): the one installed, or
    // the built-in fallback. The dispatcher does not own an installed one;
    // null puts the fallback back.
    KViewEditing *editing() const;
    void setEditing(KViewEditing *editing);
    // Puts every hook back to its default.
    void resetHooks();

    bool readOnlyView() const { return m_readOnlyView.load(); }
    // May be written from the cutting threads.
    void setReadOnlyView(bool value);

    QString currentOperation() const { return m_currentOperation; }
    // Switches the tool; leaving the trim and extend tools empties cachePoints.
    Q_INVOKABLE void setCurrentOperation(const QString &name);

    // The state registered under a name (null when there is none).
    KAbstactInputStatus *state(const QString &name) const;
    QStringList operationNames() const { return m_order; }

    void paint(QPainter *painter) override;
    // The background grid in the drawing view's ruler spacing.
    void drawGrid(QPainter *painter) const;

    // Outside the cutting range of the current X axis and platform: true
    // unless the range contains both corners of the rectangle.
    static bool isOutsideCutRange(const QRectF &bounds);

public slots:
    void mouseMove(QPointF pt, bool isPress);
    void mousePress(QPointF pt, int btn = 1);
    void mouseRelease(QPointF pt);
    void mouseDoubleClick(QPointF pt, int btn = 1);
    void clearCachePoints();
    int cachePointsCount();
    void appendCuttedPath(QPointF pt);
    void clearCuttedPath();
    // Moves the head to the raw mouse position after a confirmation; refused
    // while a job runs, before homing, and outside the cutting range.
    void moveXY_ToCurrentPos();

signals:
    void currentOperationChanged();
    void readOnlyViewChanged();
    void notifyAppendCuttedPath(QPointF pt);
    void notifyClearCuttedPath();
    void notifyUpdate();

private slots:
    void updatePolylineArcFlag();

private:
    QPointF toWorld(const QPointF &screen) const;
    QPointF toScreen(const QPointF &world) const;

    QString m_currentOperation;
    std::atomic<bool> m_readOnlyView{false};
    QList<QPointF> m_cachePoints;
    QList<QPointF> m_snapPt;
    QList<QPointF> m_cuttedPath;
    QList<qreal> m_polarTrack;
    bool m_cw = false;
    bool m_arc = false;
    int m_starEdgeConunt = 5;
    QPointF m_currentMousePos;
    QPointF m_oldForDrag;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    QList<QPointF> m_oldForMovewindow;
    QPointF m_startPoint;
    QPointF m_endPoint;

    QMap<QString, QSharedPointer<KAbstactInputStatus>> m_states;
    QStringList m_order;
    Hooks m_hooks;
    std::unique_ptr<KViewEditing> m_fallbackEditing;
    KViewEditing *m_editing = nullptr;
    KDrawingView *m_view = nullptr;
};

#pragma once

// The painted drawing view of a platform. Two exist: the main view (also the
// QML singleton KDrawingView), which shows the current document, and the view
// of the other document, shown in a small inset. The view owns the
// world-to-screen transform (screen x = factor * x + offset.x,
// screen y = offset.y - factor * y), the fit, zoom and pan commands, the
// overlay switches, the counters and ruler values the front end shows, and the
// signals through which the program reports to the operator.

#include "kviewproperty.h"

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSharedPointer>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class KDocument;
class KEntity;
class KViewFrame;
struct KViewFrameKey;
struct KViewReplay;
class QImage;
class QPainter;
namespace KViewPieces {
class ItemTable;
class LayerVisibility;
struct DocumentCounts;
}

class KDrawingView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
    KVIEW_PROPERTY(QPointF, offset, setOffset)
    KVIEW_PROPERTY(bool, startPointVisible, setStartPointVisible)
    KVIEW_PROPERTY(bool, orderVisible, setOrderVisible)
    KVIEW_PROPERTY(bool, arrowVisible, setArrowVisible)
    KVIEW_PROPERTY(bool, jumplineVisible, setJumplineVisible)
    KVIEW_PROPERTY(bool, notClosedRectVisible, setNotClosedRectVisible)
    KVIEW_PROPERTY(bool, notClosedRedVisible, setNotClosedRedVisible)
    KVIEW_PROPERTY(double, dragX, setDragX)
    KVIEW_PROPERTY(double, dragY, setDragY)
    KVIEW_PROPERTY(int, entitiesCount, setEntitiesCount)
    KVIEW_PROPERTY(int, selectedCount, setSelectedCount)
    KVIEW_PROPERTY(int, flattenCount, setFlattenCount)
    KVIEW_PROPERTY(QColor, cutRangeColor, setCutRangeColor)
    KVIEW_PROPERTY(double, scaleStep, setScaleStep)
    KVIEW_PROPERTY(double, step, setStep)
    KVIEW_PROPERTY(double, startX, setStartX)
    KVIEW_PROPERTY(double, startY, setStartY)
    KVIEW_PROPERTY(double, offsetX, setOffsetX)
    KVIEW_PROPERTY(double, offsetY, setOffsetY)
    KVIEW_PROPERTY(bool, showRuler, setShowRuler)
    KVIEW_PROPERTY(double, scaleWidth, setScaleWidth)
    KVIEW_PROPERTY(double, rulerWidth, setRulerWidth)

public:
    double factor() const { return m_factor; }
    // Scale in pixels per drawing unit; a value that is not a positive finite
    // number is refused.
    void setFactor(double value);

    using DocumentGetter = std::function<KDocument *()>;
    using OriginGetter = std::function<QPointF()>;

    // A view of the document the getter gives at each use, marking the work
    // origin the second getter gives (both may be empty: no document, no cross).
    explicit KDrawingView(DocumentGetter getDocument = {}, OriginGetter getWorkOrigin = {},
                          QQuickItem *parent = nullptr);
    ~KDrawingView() override;

    // Main drawing view; built on first use, safe from any thread.
    static KDrawingView *instance();
    // Drawing view of the other document.
    static KDrawingView *slaveInstance();

    // At most this many items are drawn per paint; beyond it the largest are
    // drawn plainly and the per-item overlays are left out.
    static constexpr int overloadLimit = 100000;

    void paint(QPainter *painter) override;

    // A paint draws the last frame again while nothing it was drawn from has
    // changed: no repaint request (notifyUpdate of any view, which follows
    // every change of a drawing) came but the views' own for a fit, zoom or
    // pan, the visible items are the same, and so are the layer tables, the
    // view's transform, size and switches and the settings the drawing
    // reads. A pan that keeps the same items in sight draws from what the
    // frame before noted, and the entities keep their drawing sampled at one
    // pixel while the zoom stays. Off, every paint draws everything afresh.
    // On by default, for every view.
    static bool paintCaches();
    static void setPaintCaches(bool on);

    // Draws the entities of document that meet the area of width x height
    // pixels under the transform of scale and offset, each in its colour.
    static void drawClippedDocument(KDocument *document, QPainter *painter, double width, double height,
                                    const double &scale, const QPointF &offset);
    // Draws every entity of the document's last quick load, in white.
    static void drawWholeDocument(KDocument *document, QPainter *painter, const double &scale,
                                  const QPointF &offset);

    KDocument *document() const;
    QPointF workOrigin() const;
    // The cutting range of the current X axis and platform (world units).
    static QRectF currentCutRange();
    // The cutting-range frame this view draws.
    QRectF cutRangeFrame() const;
    // Takes the entity and selection counts from the document now, without
    // waiting for the next paint (each signals only when it changes).
    void recount();

public slots:
    void fitAll();
    void fitSelected();
    void fitCutRange();
    void fitRect(QRectF rect, double ratioScale);
    void fitRect(QRectF rect);
    void zoomIn(QPointF ref);
    void zoomOut(QPointF ref);
    void move(QPointF delta);
    QPointF worldToScreen(QPointF pt) const;
    QPointF screenToWorld(QPointF pt) const;
    void sendUpdate_slot();

signals:
    void factorChanged();
    // One line for the drawing-information log (prompts, command results).
    void notifyDrawInfo(const QString &text);
    // An info message for the main window's message pane.
    void notifyMessage(const QString &text);
    // A warning for the operator: level 1 for faults that stop or endanger
    // work, 0 for notices.
    void notifyWarning(const QString &text, int level);
    // A critical message for the main window's QML-warning pane.
    void notifyQmlWarning(const QString &text);
    // Asks the front end to repaint the view.
    void notifyUpdate();
    // Emitted from a worker thread only: returns once the GUI thread has
    // processed its queue up to this point.
    void sendUpdate();
    void notifyDrawTagPoint(int idx);
    void notifyStartProgress(double allCount);
    void notifyUpdateProgress(double curCount);
    void notifyEndProgress();
    // Emitted by every paint once the transform is set.
    void notifyUpdateTarget();
    // Emitted at the end of every paint with the painter in screen coordinates.
    void sendDraw(QPainter *painter);

private:
    void fitEntities(bool selectedOnly);
    // Steps of the paint after the transform: entities, moved preview,
    // overlays, vision groups, frame and cross. entityMs is set to the time
    // of the entity drawing in normal mode; counts (when given) takes the
    // selected and cut items. A normal-mode paint without drag preview,
    // order numbers and jump lines can note into record what it drew, and a
    // later paint of the same items at the same zoom draw from that (replay)
    // instead of walking every item again.
    // The walk reads the items' kinds, sizes and states from table when
    // given (in step with items).
    void drawScene(QPainter *painter, std::vector<const QSharedPointer<KEntity> *> &items,
                   const KViewPieces::LayerVisibility &layerVisible, int &entityMs,
                   KViewPieces::DocumentCounts *counts, const KViewReplay *replay = nullptr,
                   KViewReplay *record = nullptr, const KViewPieces::ItemTable *table = nullptr);
    KViewFrameKey frameKey(const QPainter *painter, const KDocument *doc,
                           const std::vector<const QSharedPointer<KEntity> *> &items, quint64 generation) const;
    // notifyUpdate for a change of the view alone (fit, zoom, pan).
    void emitOwnUpdate();
    void applyZoom(const QPointF &ref, double newFactor);

    double m_factor = 1.0;
    QPointF m_offset;
    bool m_startPointVisible = true;
    bool m_orderVisible = false;
    bool m_arrowVisible = true;
    bool m_jumplineVisible = false;
    bool m_notClosedRectVisible = false;
    bool m_notClosedRedVisible = false;
    double m_dragX = 0.0;
    double m_dragY = 0.0;
    int m_entitiesCount = 0;
    int m_selectedCount = 0;
    int m_flattenCount = 0;
    QColor m_cutRangeColor = Qt::white;
    double m_scaleStep = 10000.0;
    double m_step = 10.0;
    double m_startX = 0.0;
    double m_startY = 0.0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    bool m_showRuler = true;
    double m_scaleWidth = 40.0;
    double m_rulerWidth = 23.0;

    DocumentGetter m_getDocument;
    OriginGetter m_getWorkOrigin;
    // The second view frames the other X axis's cutting range.
    bool m_showsOtherAxis = false;
    // The last frame painted with the caches on.
    std::unique_ptr<KViewFrame> m_frame;
    // While a paint draws into the frame's image: that image.
    QImage *m_layerImage = nullptr;
    // Set while the view emits notifyUpdate for its own fit, zoom or pan.
    bool m_ownUpdate = false;
};

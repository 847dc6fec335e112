#pragma once

#include <QAtomicInt>
#include <QQuickPaintedItem>

// The camera view with its grab and recognition loops.
class KVisionView : public QQuickPaintedItem
{
    Q_OBJECT
public:
    explicit KVisionView(QQuickItem *parent = nullptr);
    ~KVisionView() override;

    static KVisionView *instance();

    // Start-up of the view; runs once, a second call does nothing.
    static void init(KVisionView *view);
    // Sets the stop flag that ends both camera loops.
    void close();

    bool isInitialised() const { return m_initialised; }
    bool isStopRequested() const { return m_stop.loadAcquire() != 0; }

    void paint(QPainter *painter) override;

private:
    bool m_initialised = false;
    QAtomicInt m_stop {0};
};

#pragma once

#include <QAtomicInt>
#include <QQuickPaintedItem>

// The camera view with its grab and recognition loops.
class KVisionView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int errorTipsCounts READ errorTipsCounts WRITE setErrorTipsCounts NOTIFY errorTipsCountsChanged)
    Q_PROPERTY(double exposureRatio READ exposureRatio WRITE setExposureRatio NOTIFY exposureRatioChanged)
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

    // Failed grabs since the last good one (the adapter stops logging at 10).
    int errorTipsCounts() const { return m_errorTipsCounts.loadAcquire(); }
    void setErrorTipsCounts(int count);
    // Scales the dialog's exposure; finite and positive, else ignored.
    double exposureRatio() const;
    void setExposureRatio(double ratio);

signals:
    void errorTipsCountsChanged();
    void exposureRatioChanged();

private:
    QAtomicInt m_errorTipsCounts {0};
    double m_exposureRatio = 1.0;
    bool m_initialised = false;
    QAtomicInt m_stop {0};
};

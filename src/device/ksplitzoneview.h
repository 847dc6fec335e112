#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>

#include <atomic>

// The split-zone grid of the cutting table: rows along Y, columns along X,
// each zone tied to one output that is on while the cutting head is over
// it. Edited with the mouse on its settings page, painted there, stored in
// the platform setup. GUI thread, except the delayed switch-offs, which run
// as pool tasks and are cancelled when their output is switched on again.
class KSplitZoneView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCountValue NOTIFY rowCountChanged)
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCountValue NOTIFY columnCountChanged)
    Q_PROPERTY(QList<qreal> rowValues READ rowValues WRITE setRowValues NOTIFY rowValuesChanged)
    Q_PROPERTY(QList<qreal> columnValues READ columnValues WRITE setColumnValues NOTIFY columnValuesChanged)
    Q_PROPERTY(double platformWidth READ platformWidth WRITE setPlatformWidth NOTIFY platformWidthChanged)
    Q_PROPERTY(double platformHeight READ platformHeight WRITE setPlatformHeight NOTIFY platformHeightChanged)
    Q_PROPERTY(bool xAxisDirPos READ xAxisDirPos WRITE setXAxisDirPos NOTIFY xAxisDirPosChanged)
    Q_PROPERTY(bool yAxisDirPos READ yAxisDirPos WRITE setYAxisDirPos NOTIFY yAxisDirPosChanged)
    Q_PROPERTY(double marginFactor READ marginFactor WRITE setMarginFactor NOTIFY marginFactorChanged)
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(int currentRowIndex READ currentRowIndex WRITE setCurrentRowIndex NOTIFY currentRowIndexChanged)
    Q_PROPERTY(int currentColumnIndex READ currentColumnIndex WRITE setCurrentColumnIndex NOTIFY
                   currentColumnIndexChanged)
    Q_PROPERTY(int currentCursor READ currentCursor WRITE setCurrentCursor NOTIFY currentCursorChanged)
public:
    explicit KSplitZoneView(QQuickItem *parent = nullptr);
    ~KSplitZoneView() override;

    static KSplitZoneView *instance();

    // Start-up: makes the view follow the settings it is drawn from.
    static void init(KSplitZoneView *view);

    void paint(QPainter *painter) override;

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    QList<qreal> rowValues() const { return m_rowValues; }
    QList<qreal> columnValues() const { return m_columnValues; }
    double platformWidth() const { return m_platformWidth; }
    double platformHeight() const { return m_platformHeight; }
    bool xAxisDirPos() const { return m_xAxisDirPos; }
    bool yAxisDirPos() const { return m_yAxisDirPos; }
    double marginFactor() const { return m_marginFactor; }
    QString currentState() const { return m_currentState; }
    int currentRowIndex() const { return m_currentRowIndex; }
    int currentColumnIndex() const { return m_currentColumnIndex; }
    int currentCursor() const { return m_currentCursor; }

    void setRowCountValue(int v);
    void setColumnCountValue(int v);
    void setRowValues(const QList<qreal> &v);
    void setColumnValues(const QList<qreal> &v);
    void setPlatformWidth(double v);
    void setPlatformHeight(double v);
    void setXAxisDirPos(bool v);
    void setYAxisDirPos(bool v);
    void setMarginFactor(double v);
    void setCurrentState(const QString &v);
    void setCurrentRowIndex(int v);
    void setCurrentColumnIndex(int v);
    void setCurrentCursor(int v);

    QList<QList<int>> outputMap() const { return m_outputMap; }
    // The output last switched on by doSetOutputNumber (-1 none).
    int activeOutput() const { return m_activeOutput; }
    // The zone (row, column) of a table point; (-1, -1) outside.
    QPair<int, int> zoneAt(double x, double y) const;

    void decode(const QJsonObject &json);
    // True when decode would take the grid the member gives (a row and a
    // column count of 1 .. MaxCount); otherwise it rebuilds the default grid.
    static bool accepts(const QJsonObject &json);
    QJsonObject encode() const;
    // Shutdown: pending delayed switch-offs switch their outputs off now,
    // then every zone output goes off; later head positions switch nothing.
    void deInit();

    // Largest grid the page and the stored form may ask for.
    static constexpr int MaxCount = 100;

public slots:
    QPointF worldToScreen(QPointF pt) const;
    QPointF screenToWorld(QPointF pt) const;
    void mouseMove(QPointF pt, bool isPress);
    void mousePress(QPointF pt);
    void mouseDoubleClick(QPointF pt);
    void mouseRelease(QPointF pt);
    double getPixelPerMm() const;
    int queryRowPosition(QPointF platformPoint, double tol = 10) const;
    int queryColumnPosition(QPointF platformPoint, double tol = 10) const;
    int setOutput(double viewX, double viewY, int outputNum);
    int doSetOutputNumber(double platformX, double platformY);
    void closeAllOutputNumber();
    void setRowColumn(int rowCount, int columnCount);
    void setRowValue(int index, double value);
    void setColumnValue(int index, double value);
    // Recomputes the grid from the counts (after a settings change) and repaints.
    void recalculate();

signals:
    void rowCountChanged();
    void columnCountChanged();
    void rowValuesChanged();
    void columnValuesChanged();
    void platformWidthChanged();
    void platformHeightChanged();
    void xAxisDirPosChanged();
    void yAxisDirPosChanged();
    void marginFactorChanged();
    void currentStateChanged();
    void currentRowIndexChanged();
    void currentColumnIndexChanged();
    void currentCursorChanged();

private:
    void waitForPendingSwitchOffs();
    struct Transform
    {
        double s, e, f, x0, y0;
    };
    Transform transform() const;
    QList<qreal> boundaries(int count, double extent, bool dirPos) const;
    void handleMouse(QPointF pt, bool isPress);
    void switchOn(int output);
    void switchOff(int output);
    int delayMs() const;
    void rebuildMap(const QList<QList<int>> &old, int rows, int columns);

    int m_rowCount = 5;
    int m_columnCount = 2;
    QList<qreal> m_rowValues, m_columnValues;
    double m_platformWidth = 1500;
    double m_platformHeight = 3000;
    bool m_xAxisDirPos = true;
    bool m_yAxisDirPos = true;
    double m_marginFactor = 0.85;
    QString m_currentState = QStringLiteral("none");
    int m_currentRowIndex = 0;
    int m_currentColumnIndex = 0;
    int m_currentCursor = 0;
    QList<QList<int>> m_outputMap;
    int m_activeOutput = -1;

    // Per output, bumped by every switch-on: a pending switch-off that sees
    // another value was overtaken and leaves the output alone.
    QMutex m_generationMutex;
    QHash<int, quint64> m_generation;
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<int> m_pending{0};
};

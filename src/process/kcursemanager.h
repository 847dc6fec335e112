#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>

class QWidget;

// One curve of one layer: control points in normalised coordinates (x a
// fraction of the layer's cutting speed, y a fraction of its power or
// frequency), the editor's selected point and display switches.
struct CurseInfo
{
    int currentIndex = 1;
    bool isAbsShow = false;
    int showType = 2; // 0 step, 1 linear, 2 smooth
    QList<QPointF> points = defaultPoints();

    static QList<QPointF> defaultPoints()
    {
        QList<QPointF> p;
        p << QPointF(0.2, 0.2) << QPointF(0.8, 0.8);
        return p;
    }

    bool operator==(const CurseInfo &o) const
    {
        return currentIndex == o.currentIndex && isAbsShow == o.isAbsShow && showType == o.showType
               && points == o.points;
    }
    bool operator!=(const CurseInfo &o) const { return !(*this == o); }
};

// The stored curves of every layer as a cutting job sees them for its run.
struct KCurseSnapshot
{
    QList<CurseInfo> freq;
    QList<CurseInfo> power;
    // An index outside the lists gives a curve without points.
    CurseInfo curse(int layerIndex, bool freqOrPower) const;
};

// Shows a modal information box through the message service (which keeps
// isMessageBoxPopping set while it is up) and returns the pressed button.
int messageBoxInformation(QWidget *parent, const QString &title, const QString &text, int buttons,
                          int defaultButton);

// Owner of the power and frequency curves of the 20 layers, and of the curve
// record: {"freqVelocity": curve, "powerVelocity": curve}, each curve
// {"currentIndex", "isAbsShow", "showType", "vs", "fs" or "ps"}.
//
// Decoding checks every curve before it replaces the stored one: 2 to 256
// points, every coordinate finite and within 0 to 1, a known interpolation
// type. Points are taken in ascending x (sorted when they are not), and a point
// within 1e-5 in x of the one before it is merged into that one. A curve that
// fails keeps the layer's previous curve; the refusal is returned and logged.
class KCurseManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int layerIndex READ layerIndex WRITE setLayerIndex NOTIFY layerIndexChanged)
    Q_PROPERTY(bool freqOrPower READ freqOrPower WRITE setFreqOrPower NOTIFY freqOrPowerChanged)
public:
    static constexpr int layerCount = 20;
    static constexpr int minPoints = 2;
    static constexpr int maxPoints = 256;
    static constexpr double mergeGap = 1e-5;

    explicit KCurseManager(QObject *parent = nullptr);
    ~KCurseManager() override;

    static KCurseManager *instance();

    // Start-up: follows the layer chosen in the process-parameter dialog and
    // keeps the editing model on the shown curve. Returns true.
    bool init();
    // Shutdown step (nothing to do).
    void deInit();

    int layerIndex() const { return m_layerIndex; }
    void setLayerIndex(int value);
    bool freqOrPower() const { return m_freqOrPower; }
    void setFreqOrPower(bool value);

    // The stored curve (frequency when freqOrPower is true). An index outside
    // 0 to 19 gives a scratch curve that is not stored.
    Q_INVOKABLE CurseInfo &curseData(int layerIndex, bool freqOrPower);
    Q_INVOKABLE CurseInfo &currentCurseData() { return curseData(m_layerIndex, m_freqOrPower); }
    const CurseInfo &curse(int layerIndex, bool freqOrPower) const;

    // Writes the layer's two curves into root (other members stay).
    void encodeOne(int layerIndex, QJsonObject &root) const;
    // Replaces the layer's curves from a record; returns the refused curves.
    QStringList decodeOne(int layerIndex, const QJsonObject &root);
    // Appends one record per layer, 0 to 19.
    void encode(QJsonArray &root) const;
    // Record i into layer i for the first 20 records; returns the refusals.
    QStringList decode(const QJsonArray &root);
    // Both curves of layer a, all fields, into layer tob.
    void copyTo(int a, int tob);

    // Checks and normalises one curve object; false (with the reason in
    // *reason) when it cannot be taken.
    static bool decodeCurve(const QJsonObject &obj, bool freq, CurseInfo *out, QString *reason);

    // A copy of every stored curve. On another thread the copy is taken on the
    // manager's thread (which must be running its event loop) and handed back.
    KCurseSnapshot snapshot() const;

    // The drawn shape of a stored curve in curve coordinates, x 0 to 1.
    QPolygonF curvePolygon(int sampleCount, int layerIndex, bool freqOrPower) const;

public slots:
    void flashCurseModel();
    // The shown curve's points into the other kind of the same layer.
    void copyToOther();

signals:
    void layerIndexChanged();
    void freqOrPowerChanged();
    // Emitted after stored curves were replaced by a decode or a copy.
    void cursesChanged();

private:
    bool validLayer(int layer) const { return layer >= 0 && layer < layerCount; }

    int m_layerIndex = 1;
    bool m_freqOrPower = false;
    int m_lastLayer = 1;
    bool m_lastKind = false;
    QList<CurseInfo> m_freq;
    QList<CurseInfo> m_power;
    CurseInfo m_scratch;
};

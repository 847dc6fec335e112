#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <memory>

class NxSplineFunc;

// The curve editor's working copy of the one curve shown (layer and kind of
// the curve manager), as a list model with the roles "x" and "y", its editing
// actions and the conversion between stored fractions and shown values. Every
// change is written straight back into the manager.
//
// The points always stay a valid curve: 2 to maxPointCount points, every
// coordinate a finite number within 0 to 1, x strictly ascending. Plain
// operations that would break that change nothing and return false; a stored
// curve that breaks it is loaded as the default two points.
class KCurseDataModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(double maxXValue READ maxXValue WRITE setMaxXValue NOTIFY maxXValueChanged)
    Q_PROPERTY(double maxYValue READ maxYValue WRITE setMaxYValue NOTIFY maxYValueChanged)
    Q_PROPERTY(bool isAbsShow READ isAbsShow WRITE setIsAbsShow NOTIFY isAbsShowChanged)
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY showTypeChanged)
    Q_PROPERTY(QString xUnitString READ xUnitString WRITE setXUnitString NOTIFY xUnitStringChanged)
    Q_PROPERTY(QString yUnitString READ yUnitString WRITE setYUnitString NOTIFY yUnitStringChanged)
    Q_PROPERTY(int maxPointCount READ maxPointCount WRITE setMaxPointCount NOTIFY maxPointCountChanged)
    Q_PROPERTY(int curseType READ curseType WRITE setCurseType NOTIFY curseTypeChanged)
    Q_PROPERTY(int currentCount READ currentCount WRITE setCurrentCount NOTIFY currentCountChanged)
public:
    enum Roles { XRole = Qt::UserRole + 1, YRole };
    // Smallest gap in x between two points that the add actions split.
    static constexpr double minInsertGap = 0.005;
    // Margin a moved point keeps from its neighbours.
    static constexpr double moveMargin = 0.001;

    explicit KCurseDataModel(QObject *parent = nullptr);
    ~KCurseDataModel() override;

    static KCurseDataModel *instance();

    // Start-up: units, scales and the shown curve follow the curve manager and
    // the process parameters; loads the shown curve. Returns true.
    bool init();
    // Shutdown: hands the working copy back to the curve manager.
    void deInit();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int v);
    double maxXValue() const { return m_maxXValue; }
    void setMaxXValue(double v);
    double maxYValue() const { return m_maxYValue; }
    void setMaxYValue(double v);
    bool isAbsShow() const { return m_isAbsShow; }
    void setIsAbsShow(bool v);
    int showType() const { return m_showType; }
    // 0 step, 1 linear, 2 smooth; other values are refused.
    void setShowType(int v);
    QString xUnitString() const { return m_xUnitString; }
    void setXUnitString(const QString &v);
    QString yUnitString() const { return m_yUnitString; }
    void setYUnitString(const QString &v);
    int maxPointCount() const { return m_maxPointCount; }
    // 2 to 256.
    void setMaxPointCount(int v);
    int curseType() const { return m_curseType; }
    void setCurseType(int v);
    int currentCount() const { return m_currentCount; }
    void setCurrentCount(int v);

    const QList<QPointF> &points() const { return m_points; }

    // Plain list operations; each refuses (false) what would break the curve.
    Q_INVOKABLE bool append(double x, double y);
    Q_INVOKABLE bool setAt(int index, double x, double y);
    Q_INVOKABLE bool remove(int index);
    Q_INVOKABLE bool insert(int index, double x, double y);
    Q_INVOKABLE void clear();

    // The curve's value at x (stored fractions); -1 outside the points.
    Q_INVOKABLE double getCurseY(double x) const;

    Q_INVOKABLE void upload();
    Q_INVOKABLE void upload(int layerIndex, bool freqOrPower);
    Q_INVOKABLE void download();
    Q_INVOKABLE void download(int layerIndex, bool freqOrPower);

    // Editing actions of the dialog and the chart.
    Q_INVOKABLE bool actSetAt(int index, double x, double y);
    Q_INVOKABLE void actBtnAdd();
    Q_INVOKABLE void actTouchAdd(double x);
    Q_INVOKABLE void actDelete();
    Q_INVOKABLE void actClear();

    Q_INVOKABLE QString getXValueString(double x, bool showUnit = true) const;
    Q_INVOKABLE QString getYValueString(double y, bool showUnit = true) const;
    // A typed value as a stored fraction; NaN when the text is no number.
    Q_INVOKABLE double setXValueString(const QString &x) const;
    Q_INVOKABLE double setYValueString(const QString &y) const;

    // Whether a point lies within tol of pt (curve coordinates); its row in *index.
    bool isPtInControlPts(QPointF pt, double tol, int &index) const;
    Q_INVOKABLE void curseModel() {}

    // The drawn shape of the working copy, x from 0 to 1.
    QPolygonF curvePolygon() const;
    void refreshMaxValues();

    // Whether a point list is a curve the model can hold.
    static bool validCurve(const QList<QPointF> &points, int maxCount);

signals:
    void currentIndexChanged();
    void maxXValueChanged();
    void maxYValueChanged();
    void isAbsShowChanged();
    void showTypeChanged();
    void xUnitStringChanged();
    void yUnitStringChanged();
    void maxPointCountChanged();
    void curseTypeChanged();
    void currentCountChanged();
    // A refused add action: the drawing view shows it as a warning.
    void notifyWarning(const QString &text, int type);

private:
    void allDataChanged();
    void refit();
    void repaint();
    void refreshUnits();
    void setPointsRows(const QList<QPointF> &points);
    bool freqShown() const;
    bool insertChecked(int row, double x, double y);

    int m_currentIndex = 1;
    double m_maxXValue = 20;
    double m_maxYValue = 20;
    bool m_isAbsShow = true;
    int m_showType = 2;
    QString m_xUnitString = QStringLiteral("Speed(mm/s)");
    QString m_yUnitString = QStringLiteral("Power(W)");
    int m_maxPointCount = 256;
    int m_curseType = 0;
    int m_currentCount = 0;
    QList<QPointF> m_points;
    std::shared_ptr<NxSplineFunc> m_func;
};

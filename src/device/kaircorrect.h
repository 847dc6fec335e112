#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <atomic>

// One gas-correction table: measured points of pressure (bar) against the DA
// voltage that gives it on this machine.
class KAirCorrect : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int airType READ airType WRITE setAirType NOTIFY airTypeChanged)
    Q_PROPERTY(int maxSize READ maxSize WRITE setMaxSize NOTIFY maxSizeChanged)
    Q_PROPERTY(bool enableCorrect READ enableCorrect WRITE setEnableCorrect NOTIFY enableCorrectChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QList<double> das READ das WRITE setDas NOTIFY dasChanged)
    Q_PROPERTY(QList<double> bars READ bars WRITE setBars NOTIFY barsChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(double maxDa READ maxDa WRITE setMaxDa NOTIFY maxDaChanged)
    Q_PROPERTY(double maxBar READ maxBar WRITE setMaxBar NOTIFY maxBarChanged)
    Q_PROPERTY(bool isTestRunning READ isTestRunning WRITE setIsTestRunning NOTIFY isTestRunningChanged)
    Q_PROPERTY(double testRunTime READ testRunTime WRITE setTestRunTime NOTIFY testRunTimeChanged)
    Q_PROPERTY(double testAirBar READ testAirBar WRITE setTestAirBar NOTIFY testAirBarChanged)
public:
    enum Roles { DaRole = Qt::UserRole + 1, BarRole };

    explicit KAirCorrect(int airType = 0, QObject *parent = nullptr);
    ~KAirCorrect() override;

    // Table 0 normal air, 1 oxygen, 2 nitrogen; null for any other index.
    static KAirCorrect *instance(int index);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QJsonObject encode() const;
    void decode(const QJsonObject &obj);
    // The file forms behind openFile and saveFile. importFile refuses (false,
    // table kept) a file that does not open or holds no JSON object.
    bool importFile(const QString &path, QString *error = nullptr);
    // Writes the record in one step: false (reason in *error) when it could
    // not be written, and a file already there keeps its old content.
    bool exportFile(const QString &path, QString *error = nullptr) const;

    // The full-scale DA voltage (the settings' maxAirDa unless a test sets one).
    double fullScale() const;
    // The maximum pressure of the table's gas.
    double gasMaxPressure() const;

    int airType() const { return m_airType; }
    void setAirType(int v);
    int maxSize() const { return m_maxSize; }
    void setMaxSize(int v);
    bool enableCorrect() const { return m_enableCorrect; }
    void setEnableCorrect(bool v);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int v);
    QList<double> das() const { return m_das; }
    void setDas(const QList<double> &v);
    QList<double> bars() const { return m_bars; }
    void setBars(const QList<double> &v);
    int count() const { return m_count; }
    void setCount(int v);
    double maxDa() const { return m_maxDa; }
    void setMaxDa(double v);
    double maxBar() const { return m_maxBar; }
    void setMaxBar(double v);
    bool isTestRunning() const { return m_isTestRunning; }
    void setIsTestRunning(bool v);
    double testRunTime() const { return m_testRunTime; }
    void setTestRunTime(double v);
    double testAirBar() const { return m_testAirBar; }
    void setTestAirBar(double v);

public slots:
    void erease(int idx);
    void add();
    void setDa(int idx, double da);
    void setBar(int idx, double bar);
    void resizeItem(int size);
    void equSetDAs();
    void updateMaxDaBar();
    void daRunTestOut();
    void openFile();
    void saveFile();
    double barToAd(double bar);

signals:
    void airTypeChanged();
    void maxSizeChanged();
    void enableCorrectChanged();
    void currentIndexChanged();
    void dasChanged();
    void barsChanged();
    void countChanged();
    void maxDaChanged();
    void maxBarChanged();
    void isTestRunningChanged();
    void testRunTimeChanged();
    void testAirBarChanged();

private:
    void removeRowAt(int idx);

    int m_airType = 0;
    int m_maxSize = 21;
    bool m_enableCorrect = false;
    int m_currentIndex = 0;
    QList<double> m_das;
    QList<double> m_bars;
    int m_count = 0;
    double m_maxDa = 0.0;
    double m_maxBar;
    std::atomic<bool> m_isTestRunning{false};
    double m_testRunTime = 1000.0;
    double m_testAirBar = 0.0;
};

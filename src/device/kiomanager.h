#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The registry of inputs and outputs: one row per system-wide number (0..31
// the motion card's own, then 64 per extension IO board). It records who
// claimed which number, under what name, and the operator's own labels, and
// feeds the free numbers to the input and output pickers. It talks to no
// hardware. GUI thread only.
class KIOManager : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool isCombineIOList READ isCombineIOList WRITE setIsCombineIOList NOTIFY isCombineIOListChanged)
    Q_PROPERTY(int inputCurrentIndex READ inputCurrentIndex WRITE setInputCurrentIndex NOTIFY inputCurrentIndexChanged)
    Q_PROPERTY(QList<int> inputNumber READ inputNumber NOTIFY inputNumberChanged)
    Q_PROPERTY(QStringList inputRegistName READ inputRegistName NOTIFY inputRegistNameChanged)
    Q_PROPERTY(QStringList inputCustomName READ inputCustomName NOTIFY inputCustomNameChanged)
    Q_PROPERTY(int outputCurrentIndex READ outputCurrentIndex WRITE setOutputCurrentIndex NOTIFY outputCurrentIndexChanged)
    Q_PROPERTY(QList<int> outputNumber READ outputNumber NOTIFY outputNumberChanged)
    Q_PROPERTY(QStringList outputRegistName READ outputRegistName NOTIFY outputRegistNameChanged)
    Q_PROPERTY(QStringList outputCustomName READ outputCustomName NOTIFY outputCustomNameChanged)
public:
    enum Roles {
        InputNumberRole = Qt::UserRole + 1,
        InputRegistNameRole,
        InputNameRole,
        OutputNumberRole,
        OutputRegistNameRole,
        OutputNameRole,
    };

    explicit KIOManager(QObject *parent = nullptr);
    ~KIOManager() override;

    static KIOManager *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isCombineIOList() const { return m_isCombineIOList; }
    void setIsCombineIOList(bool on);
    int inputCurrentIndex() const { return m_inputCurrentIndex; }
    void setInputCurrentIndex(int index);
    int outputCurrentIndex() const { return m_outputCurrentIndex; }
    void setOutputCurrentIndex(int index);
    QList<int> inputNumber() const { return m_inputNumber; }
    QStringList inputRegistName() const { return m_inputRegistName; }
    QStringList inputCustomName() const { return m_inputCustomName; }
    QList<int> outputNumber() const { return m_outputNumber; }
    QStringList outputRegistName() const { return m_outputRegistName; }
    QStringList outputCustomName() const { return m_outputCustomName; }

    // The free numbers, ascending.
    QList<int> freeInputs() const;
    QList<int> freeOutputs() const;
    // The number space's size (32 + 64 per board).
    int count() const { return m_count; }

    // The display form of a number: up to 31 (negatives too) its decimal
    // value, 32 and above the board letter and the index on the board (A0).
    static QString displayForm(int number);

    // Board k (from 0) is going away: rows of later boards move down by 64
    // with their names and claims; the board's own numbers disappear. Called
    // by the board list before it drops the board; false (nothing changed)
    // while a number of that board or of a later one is claimed or held by a
    // machine-function setting, since the owners hold those numbers.
    bool canRemoveBoard(int board, QString *why = nullptr) const;
    void removeBoard(int board);

public slots:
    bool registInput(int number, QString useName);
    bool registOutput(int number, QString useName);
    bool cancelInput(int number);
    bool cancelOutput(int number);
    bool replaceInput(int replaced, int thenew, QString useName);
    bool replaceOutput(int replaced, int thenew, QString useName);
    bool hasInput(int n) const;
    bool hasOutput(int n) const;
    QString ioNumberToBorldNumber(int inputNum) const;
    bool isIONumberVisible(int inputNum) const;
    void configIO();
    void decode(QJsonObject json);
    QJsonObject encode() const;
    void setInputRegistName(int idx, QString name);
    void setInputCustomName(int idx, QString name);
    void setOutputRegistName(int idx, QString name);
    void setOutputCustomName(int idx, QString name);

signals:
    void isCombineIOListChanged();
    void inputCurrentIndexChanged();
    void inputNumberChanged();
    void inputRegistNameChanged();
    void inputCustomNameChanged();
    void outputCurrentIndexChanged();
    void outputNumberChanged();
    void outputRegistNameChanged();
    void outputCustomNameChanged();
    void notifyClearConfig();
    void notifyReconfig();

private:
    void refreshInputs();
    void refreshOutputs();
    void setName(QStringList &list, int idx, const QString &name);
    void resize(int count);

    bool m_isCombineIOList = true;
    int m_inputCurrentIndex = 0;
    int m_outputCurrentIndex = 0;
    QList<int> m_inputNumber, m_outputNumber;
    QStringList m_inputRegistName, m_inputCustomName, m_outputRegistName, m_outputCustomName;
    QSet<int> m_freeInputs, m_freeOutputs;
    int m_count = 0;
};

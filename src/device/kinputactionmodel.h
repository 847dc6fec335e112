#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// The operator's bindings of catalogue actions to machine inputs, as the
// input configuration page shows and edits them; every change that moves an
// input or its level sense reaches the action table at once. Stored in the
// platform setup. GUI thread only.
class KInputActionModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QStringList actionDescript READ actionDescript WRITE setActionDescriptList NOTIFY actionDescriptChanged)
    Q_PROPERTY(QList<int> portNumber READ portNumber WRITE setPortNumberList NOTIFY portNumberChanged)
    Q_PROPERTY(QList<bool> isAlwaysHigh READ isAlwaysHigh WRITE setIsAlwaysHighList NOTIFY isAlwaysHighChanged)
public:
    explicit KInputActionModel(QObject *parent = nullptr);
    ~KInputActionModel() override;

    static KInputActionModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QStringList actionDescript() const { return m_action; }
    QList<int> portNumber() const { return m_port; }
    QList<bool> isAlwaysHigh() const { return m_high; }
    // Whole-list writes; a list of another length than the rows is refused
    // (the three lists always stay the same length).
    void setActionDescriptList(const QStringList &l);
    void setPortNumberList(const QList<int> &l);
    void setIsAlwaysHighList(const QList<bool> &l);

    // False (nothing changed) when the member holds no list of bindings.
    bool decode(const QJsonObject &json);
    // True when decode would take the member.
    static bool accepts(const QJsonObject &json);
    QJsonObject encode() const;

public slots:
    void erease(int idx);
    void add(QString langDescript);
    void syncActionsConfiger(int idx);
    void syncActionsConfigerAll();
    void setActionDescript(int idx, QString dis);
    void setPortNumber(int idx, int portNum);
    void setIsAlwaysHigh(int idx, bool dis);

signals:
    void currentIndexChanged();
    void actionDescriptChanged();
    void portNumberChanged();
    void isAlwaysHighChanged();

private:
    QStringList m_action;
    QList<int> m_port;
    QList<bool> m_high;
    int m_currentIndex = 0;
};

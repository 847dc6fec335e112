#pragma once

#include <QAbstractListModel>
#include <QList>

// The free input numbers behind every input picker: -1 (no input, shown
// as "不使用") followed by the free numbers in ascending order.
class KInputModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<int> inputRemains READ inputRemains NOTIFY inputRemainsChanged)
public:
    explicit KInputModel(QObject *parent = nullptr);
    ~KInputModel() override;

    static KInputModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<int> inputRemains() const { return m_remains; }

public slots:
    void flashModel(QList<int> tmp);
    void updateModel();

signals:
    void inputRemainsChanged();

private:
    QList<int> m_remains;
};

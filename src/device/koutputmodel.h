#pragma once

#include <QAbstractListModel>
#include <QList>

// The free output numbers behind every output picker: -1 (no output, shown
// as "不使用") followed by the free numbers in ascending order.
class KOutputModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<int> outputRemains READ outputRemains NOTIFY outputRemainsChanged)
public:
    explicit KOutputModel(QObject *parent = nullptr);
    ~KOutputModel() override;

    static KOutputModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<int> outputRemains() const { return m_remains; }

public slots:
    void flashModel(QList<int> tmp);
    void updateModel();

signals:
    void outputRemainsChanged();

private:
    QList<int> m_remains;
};

#pragma once

#include <QAbstractListModel>

// The vision marks of the drawing, one list per platform.
class KMarkModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KMarkModel(QObject *parent = nullptr);
    ~KMarkModel() override;

    // Platform A and platform B.
    static KMarkModel *instance();
    static KMarkModel *slaveInstance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

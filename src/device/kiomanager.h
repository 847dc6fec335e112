#pragma once

#include <QAbstractListModel>

// The registry of inputs and outputs, one row per number.
class KIOManager : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KIOManager(QObject *parent = nullptr);
    ~KIOManager() override;

    static KIOManager *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

#pragma once

#include <QAbstractListModel>

// The card outputs as the IO pages show them.
class KOutputModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KOutputModel(QObject *parent = nullptr);
    ~KOutputModel() override;

    static KOutputModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

#pragma once

#include <QAbstractListModel>

// The cutting order of the layers, as a list model.
class KLayerSortModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KLayerSortModel(QObject *parent = nullptr);
    ~KLayerSortModel() override;

    static KLayerSortModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

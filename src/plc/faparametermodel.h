#pragma once

#include <QAbstractListModel>

// The named script parameters (name, value, description).
class FaParameterModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FaParameterModel(QObject *parent = nullptr);
    ~FaParameterModel() override;

    static FaParameterModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

#pragma once

#include <QAbstractListModel>

// The operator's custom outputs.
class KCustomOutputManager : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KCustomOutputManager(QObject *parent = nullptr);
    ~KCustomOutputManager() override;

    static KCustomOutputManager *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

#pragma once

#include <QAbstractListModel>

// The bindings of inputs to configurable actions.
class KInputActionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KInputActionModel(QObject *parent = nullptr);
    ~KInputActionModel() override;

    static KInputActionModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

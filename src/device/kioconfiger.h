#pragma once

#include <QAbstractListModel>

// The extension IO boards of the machine, one row per board.
class KIOConfiger : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KIOConfiger(QObject *parent = nullptr);
    ~KIOConfiger() override;

    static KIOConfiger *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

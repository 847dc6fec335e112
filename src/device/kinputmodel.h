#pragma once

#include <QAbstractListModel>

// The card inputs as the IO pages show them.
class KInputModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KInputModel(QObject *parent = nullptr);
    ~KInputModel() override;

    static KInputModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

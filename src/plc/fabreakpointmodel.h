#pragma once

#include <QAbstractListModel>

// The break points of the script editor.
class FaBreakPointModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FaBreakPointModel(QObject *parent = nullptr);
    ~FaBreakPointModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

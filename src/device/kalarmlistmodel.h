#pragma once

#include <QAbstractListModel>

// The configured alarm inputs.
class KAlarmListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KAlarmListModel(QObject *parent = nullptr);
    ~KAlarmListModel() override;

    static KAlarmListModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

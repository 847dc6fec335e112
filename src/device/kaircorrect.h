#pragma once

#include <QAbstractListModel>

// One gas-correction table (pressure against DA voltage).
class KAirCorrect : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KAirCorrect(QObject *parent = nullptr);
    ~KAirCorrect() override;

    // Table 0 normal air, 1 oxygen, 2 nitrogen; null for any other index.
    static KAirCorrect *instance(int index);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

#pragma once

#include <QAbstractListModel>

// The automation program of one platform, one row per step.
class KAutoPLCProcess : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KAutoPLCProcess(int platformIndex, QObject *parent = nullptr);
    ~KAutoPLCProcess() override;

    // Platform index 0 and platform index 1.
    static KAutoPLCProcess *instance();
    static KAutoPLCProcess *slaveInstance();

    int platformIndex() const { return m_platformIndex; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_platformIndex;
};

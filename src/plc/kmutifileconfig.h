#pragma once

#include <QAbstractListModel>

// The multi-file processing table: inputs bound to job files.
class KMutiFileConfig : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KMutiFileConfig(QObject *parent = nullptr);
    ~KMutiFileConfig() override;

    static KMutiFileConfig *instance();

    // Reads and writes "mutiFileCfg.vxmfc".
    void init();
    void deInit();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

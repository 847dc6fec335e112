#pragma once

#include <QAbstractListModel>
#include <QString>

class QQmlEngine;

// The process-hook manager: the tree of hook groups and hooks run at every
// cutting stage, one row per node.
class KPLCManager : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KPLCManager(QObject *parent = nullptr);
    ~KPLCManager() override;

    static KPLCManager *instance();

    // Builds the hook tree and publishes every group ("group_<key>") and
    // hook ("ctmpcs_<key>") on the engine's root context.
    void init(QQmlEngine *engine);
    // Writes the working process file.
    void deInit();
    // Runs the hook registered under the stage name; nothing for another name.
    Q_INVOKABLE void doProcess(const QString &processName);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

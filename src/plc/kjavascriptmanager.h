#pragma once

#include <QAbstractListModel>

// The list of JavaScript macros and the thread that runs them.
class KJavaScriptManager : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KJavaScriptManager(QObject *parent = nullptr);
    ~KJavaScriptManager() override;

    static KJavaScriptManager *instance();

    // Loads the script list and starts the script thread.
    void init();
    // Aborts a running script and stops the script thread.
    void deInit();
    // Writes the script list and parameters.
    void save();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

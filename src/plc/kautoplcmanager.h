#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The list of named automation programs (names and program texts).
class KAutoPLCManager : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { NameRole = 257, JsonCodeStringRole = 258 };

    explicit KAutoPLCManager(QObject *parent = nullptr);
    ~KAutoPLCManager() override;

    static KAutoPLCManager *instance();

    // Read and write the program list file "autoPLC.aplcps".
    void load();
    void save();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_names;
    QStringList m_codes;
};

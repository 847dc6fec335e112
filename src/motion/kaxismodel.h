#pragma once

// The motor numbers still free for assignment, as a list model for the
// axis-number selectors of the configuration pages (QML "axisModel").
// Rows: at first 1..12; after any change -1 (no motor) then the free numbers
// in ascending order. One role, "value". GUI thread only.

#include <QAbstractListModel>
#include <QList>
#include <QSet>

class KAxisModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<int> axisRemains READ axisRemains NOTIFY axisRemainsChanged)

public:
    enum Roles { ValueRole = Qt::UserRole + 1 };

    static KAxisModel *instance();
    // A free-standing model; the program uses instance().
    explicit KAxisModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<int> axisRemains() const { return m_axisRemains; }

public slots:
    bool hasAxis(int n);
    // Takes number out of the free set; false when negative or not free.
    bool registAxis(int number);
    // Returns number to the free set (0 included); false when negative or free.
    bool cancelAxis(int number);
    // Returns replaced (when above 0 and not free) and takes thenew (when above
    // 0 and free); always true.
    bool replaceAxis(int replaced, int thenew);
    // Replaces the rows by tmp (views see a full reset).
    void flashModel(QList<int> tmp);

signals:
    void axisRemainsChanged();

private:
    void rebuild();

    QSet<int> m_free;
    QList<int> m_axisRemains;
};

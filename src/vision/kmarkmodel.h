#pragma once

#include "kentity.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QPointF>

class KDocument;

// One row of the mark list: a mark entity with its expected position (the
// centre of its extents) and its measured one, or the header of a vision group.
struct MarkModelNode
{
    double xPos = 0;
    double yPos = 0;
    KEntityHandle entity;
    bool isGroup = false;
    int order = 0; // number within the group from 1; the group number in a header
    int group = 0; // vision group of a mark row (0 in a header)
    double realX = 0;
    double realY = 0;
};
Q_DECLARE_METATYPE(QList<MarkModelNode>)
Q_DECLARE_OPAQUE_POINTER(KDocument *)
Q_DECLARE_METATYPE(KDocument *)

// The vision marks of the drawing, grouped by vision group, one list per
// platform. The measured position of each mark is kept in the mark entity
// too ("visionRealPt" in its user extension), so that it survives in the job
// file.
class KMarkModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isEnable READ isEnable WRITE setIsEnable NOTIFY isEnableChanged)
public:
    enum Roles { XPosRole = 257, YPosRole, OrderRole, IsGroupRole, RealXRole, RealYRole };

    explicit KMarkModel(QObject *parent = nullptr);
    ~KMarkModel() override;

    // Platform A and platform B.
    static KMarkModel *instance();
    static KMarkModel *slaveInstance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    bool isEnable() const { return m_isEnable; }
    void setIsEnable(bool enable);

    // Rebuilds the rows from the document's marker entities in cut order.
    // With isFirstLoad the measured positions come from the entities;
    // otherwise a changed set of marks starts again from the expected ones.
    void resetData(KDocument *doc, bool isFirstLoad = false);
    // The vision dialog's refresh: resetData on the current document.
    Q_INVOKABLE void refresh();
    // Rebuilds the rows from one list of marks per vision group.
    void updateFromGroups(const QList<QList<MarkModelNode>> &groups, bool isFirstLoad);
    // Copies of the mark rows of one group (only those selected when asked).
    QList<MarkModelNode> groupMarks(int group, bool onlySelected) const;
    // Stores the measured position of mark `order` of `group`; nothing when
    // there is no such mark or the point is not finite. Any thread.
    void setRealPoint(int group, int order, QPointF real);
    // A copy of all rows.
    QList<MarkModelNode> rows() const;
    // A copy of row `index`; false when there is none.
    bool row(int index, MarkModelNode *out) const;

public slots:
    void resetModel(QList<MarkModelNode> data);

signals:
    void currentIndexChanged();
    void isEnableChanged();
    void notifyResetModel(QList<MarkModelNode> data);
    void notifyResetData(KDocument *doc, bool isFirstLoad = false);
    void rowChanged(int row);

private:
    void applyRows(const QList<MarkModelNode> &rows, bool isFirstLoad);
    void onRowChanged(int row);

    int m_currentIndex = -1;
    bool m_isEnable = false;
    // The rows are read by the views and the cutting side's threads.
    mutable QMutex m_lock;
    QList<MarkModelNode> m_rows;
};

#pragma once

// The nesting lists: parts, sheets, results and intermediate results, one
// NestEelement per row.
//
// Every row gets a row id when it joins a list, unique over the process and
// never reused. Results refer to the part and sheet rows they used by key
// (the row's name, '#', its id), and counts go back to a row by the id in the
// key, so renaming or removing other rows never moves a count to the wrong
// row.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace DeepNest {
struct KNestParamBlock;
}

struct NestEelement
{
    int resultType = 0;
    bool isValid = false;
    QString name;
    QString sizeInfo;
    int allCount = 100;
    int nestedCount = 0;
    double usageRatio = 0.0;
    QString elementImage;
    bool isSelected = false;
    bool isComponment = false;
    KEntityHandle entity;
    KEntityList innerEntities;
    KEntityList resultSheetEntities;
    KEntityList resultPartEntities;
    QString sheetKey;
    QMap<QString, int> partCounts;
    bool isCutted = false;
    // Outline and holes prepared for the genetic strategy, with the option
    // values that made them.
    KCutPath gaOutline;
    QList<KCutPath> gaHoles;
    bool gaValid = false;
    bool gaOptionFlag = false;
    double gaOptionA = -1.0;
    double gaOptionB = -1.0;
    // Given by the list the row joins (0: not in a list yet).
    qint64 rowId = 0;

    // Copies still wanted, never below 0.
    int remainingCount() const { return allCount > nestedCount ? allCount - nestedCount : 0; }
    QString key() const;
    // The row id inside a key, 0 when the text is no key.
    static qint64 idOfKey(const QString &key);

    // The row's outline and holes for the genetic strategy, cached with the
    // option values that made them (knestgeneticresult.cpp).
    const KCutPath &nestOutline(const DeepNest::KNestParamBlock *options);
    const QList<KCutPath> &nestHoles(const DeepNest::KNestParamBlock *options);
    void prepareNestPolygons(const DeepNest::KNestParamBlock *options);
};

class KNestModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int hasSelected READ hasSelected WRITE setHasSelected NOTIFY hasSelectedChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty WRITE setIsEmpty NOTIFY isEmptyChanged)
public:
    enum Kind { Componment = 0, Board = 1, Result = 2, Mid = 3 };
    enum Role {
        NameRole = Qt::UserRole + 1,
        AllCountRole,
        NestedCountRole,
        ElementImageRole,
        IsSelectedRole,
        SizeInfoRole,
        UsageRatioRole,
        ResultTypeRole,
        IsCuttedRole
    };

    explicit KNestModel(QObject *parent = nullptr);
    ~KNestModel() override;

    // The four lists: 0 parts, 1 sheets, 2 results, 3 intermediate results;
    // null for any other index.
    static KNestModel *instance(int kind);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    int hasSelected() const { return m_hasSelected; }
    void setHasSelected(int selected);
    bool isEmpty() const { return m_isEmpty; }
    void setIsEmpty(bool empty);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<NestEelement> &elements() const { return m_elements; }
    // A copy of the rows, safe from any thread (a blocking call into the
    // list's thread from elsewhere).
    QList<NestEelement> snapshot() const;
    // The row index of a row id or of the id inside a key, -1 when absent.
    int rowOfId(qint64 id) const;
    int rowOfKey(const QString &key) const;
    // Adds delta to the nestedCount of the row with the id (if it is still
    // there). From another thread the change is queued to the list's thread.
    void addNestedCountById(qint64 id, int delta);

    // Rows of closed contours (each with its holes) added to the model; the
    // number of rows added.
    static int addNestElements(const KEntityList &entities, int count, KNestModel *model);
    // One row of entities that form exactly one top-level contour with its
    // holes (cloned; the row owns the clones).
    static NestEelement makeNestElementFromEntities(const KEntityList &entities, const QString &name, int count,
                                                    bool isComponment);
    // The name of the next row: today's date and the running counter.
    static QString nextRowName();

signals:
    void currentIndexChanged();
    void hasSelectedChanged();
    void isEmptyChanged();
    void notifyAddElement(const NestEelement &data);
    void notifyRemoveAll();

public slots:
    void add(int cnt = 1, bool isCheckVaild = true);
    void addElement(const NestEelement &data);
    void updateData(const std::function<void(QList<NestEelement> &)> &func);
    void erease(int idx);
    void selectAll();
    void unselectAll();
    void selectInverted();
    void removeSelect();
    void removeAll();
    void updateHasSelected();
    void updateIsEmpty();
    void setNestedCount(int i, int v);

private:
    void giveBackCounts(const NestEelement &row);
    void signalAll(int role);
    static qint64 nextRowId();

    int m_currentIndex = -1;
    int m_hasSelected = 0;
    bool m_isEmpty = true;
    QList<NestEelement> m_elements;
};

Q_DECLARE_METATYPE(NestEelement)

#pragma once

#include <QAbstractListModel>

// One list of the nesting panel: parts, sheets, results or intermediate results.
class KNestModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int hasSelected READ hasSelected WRITE setHasSelected NOTIFY hasSelectedChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty WRITE setIsEmpty NOTIFY isEmptyChanged)
public:
    enum Kind { Componment = 0, Board = 1, Result = 2, Mid = 3 };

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

signals:
    void currentIndexChanged();
    void hasSelectedChanged();
    void isEmptyChanged();

private:
    int m_currentIndex = -1;
    int m_hasSelected = 0;
    bool m_isEmpty = true;
};

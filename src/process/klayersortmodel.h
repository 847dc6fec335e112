#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QList>
#include <QVector>

#include <functional>

// One position of the layer cut order.
struct LayerSortNode
{
    int entityCount = 0; // basic entities of the layer at the last count
    int layerIndex = 0;  // the layer cut at this position
    int sortType = 0;    // order within the layer (0 to 8, the sort menu's numbering)

    bool operator==(const LayerSortNode &o) const
    {
        return entityCount == o.entityCount && layerIndex == o.layerIndex && sortType == o.sortType;
    }
};

// The order in which the layers 0 to 16 are cut (17 rows, layer 0, the mark
// layer, always in row 0) and the sort type of each position, as a list model
// for the layer-order dialog and as the member "layerSortModel" of the
// platform setup document.
class KLayerSortModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QList<int> sortTypes READ sortTypes WRITE setSortTypes NOTIFY sortTypesChanged)
public:
    enum Roles { EntityCountRole = Qt::UserRole + 1, LayerIndexRole, SortTypeRole };
    static constexpr int rowCountFixed = 17;

    // The layer of every basic entity of the document to count (groups given
    // by their members): installed by the program, which knows the documents.
    using EntityLayerSource = std::function<QList<int>()>;

    explicit KLayerSortModel(QObject *parent = nullptr);
    ~KLayerSortModel() override;

    static KLayerSortModel *instance();
    static void setEntityLayerSource(EntityLayerSource source);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int value);
    const QList<int> &sortTypes() const { return m_sortTypes; }
    void setSortTypes(const QList<int> &value);

    const QVector<LayerSortNode> &rows() const { return m_rows; }

    // [{"layerIndex", "sortType"}] per row.
    QJsonArray toJson() const;
    // Loads the rows from the array. The result must put every layer 0 to 16
    // in exactly one row, layer 0 in row 0; otherwise the default order is
    // taken and false returned (with a warning).
    bool fromJson(const QJsonArray &array);

public slots:
    void toUp();
    void toDown();
    void setSortType(int idx, int type);
    void updateEntitysCount();
    // The dialog calls beginEdit when it opens and cancelEdit on "取消": the
    // rows, sort types and selection return to what they were at beginEdit.
    void beginEdit();
    void cancelEdit();

signals:
    void currentIndexChanged();
    void sortTypesChanged();

private:
    static QVector<LayerSortNode> defaultRows();
    void swapLayers(int a, int b);

    int m_currentIndex = 1;
    QList<int> m_sortTypes;
    QVector<LayerSortNode> m_rows;
    QVector<LayerSortNode> m_savedRows;
    int m_savedIndex = 1;
    bool m_editing = false;
};

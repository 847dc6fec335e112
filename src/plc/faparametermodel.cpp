/*
 * Holds script parameters as three parallel string lists and presents them as rows of a list
 * model. m_nameSet mirrors the names so that add can refuse a known name and look-ups can give up
 * early; code that changes the names has to keep it in step. The store helpers assign a list and
 * emit its property signal, while their callers take care of lengths, the name set and the view.
 * add and remove change all three lists between the begin and end calls, and decode swaps them
 * within a model reset.
 */
#include "faparametermodel.h"

#include <QJsonArray>

FaParameterModel::FaParameterModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FaParameterModel::~FaParameterModel() = default;

FaParameterModel *FaParameterModel::instance()
{
    static FaParameterModel model;
    return &model;
}

int FaParameterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_varNames.size();
}

QVariant FaParameterModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_varNames.size())
        return QVariant();
    switch (role) {
    case VarNameRole: return m_varNames.at(row);
    // value() gives an empty string for a row the list does not have. decode stores the names
    // before the values, so the lengths differ for a moment.
    case VarValueRole: return m_varValues.value(row);
    case VarDiscriptRole: return m_varDiscripts.value(row);
    default: return QVariant();
    }
}

QHash<int, QByteArray> FaParameterModel::roleNames() const
{
    return {{VarNameRole, "varName"}, {VarValueRole, "varValue"}, {VarDiscriptRole, "varDiscript"}};
}

void FaParameterModel::storeNames(const QStringList &value)
{
    if (m_varNames == value)
        return;
    m_varNames = value;
    emit varNamesChanged();
}

void FaParameterModel::storeValues(const QStringList &value)
{
    if (m_varValues == value)
        return;
    m_varValues = value;
    emit varValuesChanged();
}

void FaParameterModel::storeDiscripts(const QStringList &value)
{
    if (m_varDiscripts == value)
        return;
    m_varDiscripts = value;
    emit varDiscriptsChanged();
}

void FaParameterModel::setVarNames(const QStringList &value)
{
    if (value.size() != m_varNames.size() || value == m_varNames)
        return;
    storeNames(value);
    // Repeated names collapse here, so the set can be smaller than the list.
    m_nameSet = QSet<QString>(value.begin(), value.end());
    emit dataChanged(index(0), index(rowCount() - 1));
}

void FaParameterModel::setVarValues(const QStringList &value)
{
    // An empty model returns here, because two empty lists are equal; index(rowCount() - 1) below
    // is therefore a real row.
    if (value.size() != m_varNames.size() || value == m_varValues)
        return;
    storeValues(value);
    emit dataChanged(index(0), index(rowCount() - 1));
}

void FaParameterModel::setVarDiscripts(const QStringList &value)
{
    if (value.size() != m_varNames.size() || value == m_varDiscripts)
        return;
    storeDiscripts(value);
    emit dataChanged(index(0), index(rowCount() - 1));
}

void FaParameterModel::setCurrentIndex(int value)
{
    if (m_currentIndex == value)
        return;
    m_currentIndex = value;
    emit currentIndexChanged();
}

void FaParameterModel::setParameterName(const QString &value)
{
    if (m_parameterName == value)
        return;
    m_parameterName = value;
    emit parameterNameChanged();
}

bool FaParameterModel::add(const QString &varName)
{
    if (m_nameSet.contains(varName))
        return false;
    m_nameSet.insert(varName);
    const int row = m_varNames.size();
    setCurrentIndex(row);
    beginInsertRows(QModelIndex(), row, row);
    m_varNames.append(varName);
    m_varValues.append(QString());
    m_varDiscripts.append(QString());
    endInsertRows();
    emit varNamesChanged();
    emit varValuesChanged();
    emit varDiscriptsChanged();
    return true;
}

bool FaParameterModel::remove(int index)
{
    if (index < 0 || index >= m_varNames.size())
        return false;
    // Taken out now and put back below if another row has the same name, which setVarNames and
    // decode allow.
    m_nameSet.remove(m_varNames.at(index));
    // Selects the row that will move up into the gap, or the new last row. Removing row 2 of three
    // gives 1, removing row 0 gives 0, and removing the single row gives -1.
    setCurrentIndex(index == m_varNames.size() - 1 ? index - 1 : index);
    beginRemoveRows(QModelIndex(), index, index);
    m_varNames.removeAt(index);
    m_varValues.removeAt(index);
    m_varDiscripts.removeAt(index);
    endRemoveRows();
    // A name that another row still bears stays known.
    for (const QString &n : qAsConst(m_varNames))
        m_nameSet.insert(n);
    emit varNamesChanged();
    emit varValuesChanged();
    emit varDiscriptsChanged();
    return true;
}

QString FaParameterModel::getVarValue(int index) const
{
    return index >= 0 && index < m_varValues.size() ? m_varValues.at(index) : QString();
}

void FaParameterModel::setVarValue(int index, const QString &value)
{
    if (index < 0 || index >= m_varValues.size())
        return;
    // The property signal needs a real change; dataChanged below goes out in either case.
    if (m_varValues.at(index) != value) {
        m_varValues[index] = value;
        emit varValuesChanged();
    }
    emit dataChanged(this->index(index), this->index(index));
}

QString FaParameterModel::getVarDiscript(int index) const
{
    return index >= 0 && index < m_varDiscripts.size() ? m_varDiscripts.at(index) : QString();
}

void FaParameterModel::setVarDiscript(int index, const QString &value)
{
    if (index < 0 || index >= m_varDiscripts.size())
        return;
    if (m_varDiscripts.at(index) != value) {
        m_varDiscripts[index] = value;
        emit varDiscriptsChanged();
    }
    emit dataChanged(this->index(index), this->index(index));
}

QString FaParameterModel::getValue(const QString &varName) const
{
    // The set answers for unknown names without a scan of the list. Of rows with the same name,
    // the first one is used.
    if (!m_nameSet.contains(varName))
        return QString();
    const int row = m_varNames.indexOf(varName);
    // decode empties the names before it renews the set, so a slot called in between can find a
    // name in the set that the list no longer has.
    return row < 0 ? QString() : m_varValues.value(row);
}

QString FaParameterModel::getDiscript(const QString &varName) const
{
    if (!m_nameSet.contains(varName))
        return QString();
    const int row = m_varNames.indexOf(varName);
    return row < 0 ? QString() : m_varDiscripts.value(row);
}

QJsonObject FaParameterModel::encode() const
{
    // The selected row and parameterName are not part of the object.
    QJsonArray arr;
    for (int i = 0; i < m_varNames.size(); ++i) {
        QJsonObject row;
        row.insert(QStringLiteral("varName"), m_varNames.at(i));
        row.insert(QStringLiteral("varValue"), m_varValues.value(i));
        row.insert(QStringLiteral("varDiscript"), m_varDiscripts.value(i));
        arr.append(row);
    }
    QJsonObject obj;
    obj.insert(QStringLiteral("arr"), arr);
    return obj;
}

void FaParameterModel::decode(const QJsonObject &obj)
{
    beginResetModel();
    // Emptied first, so a list that held rows signals a change even when the new object brings the
    // same ones.
    storeNames({});
    storeValues({});
    storeDiscripts({});
    QStringList names, values, discripts;
    // A missing arr, or one that is not an array, gives no rows and leaves the model empty. A
    // field that is not a string becomes an empty string.
    const QJsonArray arr = obj.value(QStringLiteral("arr")).toArray();
    for (const QJsonValue &v : arr) {
        const QJsonObject row = v.toObject();
        names << row.value(QStringLiteral("varName")).toString();
        values << row.value(QStringLiteral("varValue")).toString();
        discripts << row.value(QStringLiteral("varDiscript")).toString();
    }
    // Set before storeNames emits varNamesChanged, so a slot on that signal finds the set and the
    // names in agreement.
    m_nameSet = QSet<QString>(names.begin(), names.end());
    storeNames(names);
    storeValues(values);
    storeDiscripts(discripts);
    endResetModel();
}

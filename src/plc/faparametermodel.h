/*
 * Declares a table of script parameters that views can bind to and edit. A row is one index across
 * three string lists, so the lists must stay the same length: add, remove and decode change all
 * three together, and a list setter accepts only a replacement as long as the present names.
 * Single cells are edited through the slots, whole columns through the property setters.
 */
#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

// The named script parameters (name, value, description). Scripts read a
// value through the global dp(name); the rows are stored inside the script
// list file under "param".
class FaParameterModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList varNames READ varNames WRITE setVarNames NOTIFY varNamesChanged)
    Q_PROPERTY(QStringList varValues READ varValues WRITE setVarValues NOTIFY varValuesChanged)
    Q_PROPERTY(QStringList varDiscripts READ varDiscripts WRITE setVarDiscripts NOTIFY varDiscriptsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString parameterName READ parameterName WRITE setParameterName NOTIFY parameterNameChanged)
public:
    enum Roles { VarNameRole = Qt::UserRole + 1, VarValueRole, VarDiscriptRole };

    explicit FaParameterModel(QObject *parent = nullptr);
    ~FaParameterModel() override;

    // One shared object, built on the first call. The public constructor still allows separate
    // models.
    static FaParameterModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList varNames() const { return m_varNames; }
    QStringList varValues() const { return m_varValues; }
    QStringList varDiscripts() const { return m_varDiscripts; }
    int currentIndex() const { return m_currentIndex; }
    QString parameterName() const { return m_parameterName; }

    // The list setters replace a list as it stands; the name set follows
    // varNames. Lists of different lengths are refused (the rows are three
    // parallel lists).
    void setVarNames(const QStringList &value);
    void setVarValues(const QStringList &value);
    void setVarDiscripts(const QStringList &value);
    void setCurrentIndex(int value);
    void setParameterName(const QString &value);

public slots:
    // False, with nothing changed, when the name is already known; a new row starts with an empty
    // value and description.
    bool add(const QString &varName);
    // False for an index outside the rows.
    bool remove(int index);
    QString getVarValue(int index) const;
    // An index outside the list is ignored.
    void setVarValue(int index, const QString &value);
    QString getVarDiscript(int index) const;
    void setVarDiscript(int index, const QString &value);
    QString getValue(const QString &varName) const;
    QString getDiscript(const QString &varName) const;
    QJsonObject encode() const;
    void decode(const QJsonObject &obj);

signals:
    void varNamesChanged();
    void varValuesChanged();
    void varDiscriptsChanged();
    void currentIndexChanged();
    void parameterNameChanged();

private:
    // These assign and emit the property signal, nothing more: the caller checks lengths, keeps
    // m_nameSet right and tells the view.
    void storeNames(const QStringList &value);
    void storeValues(const QStringList &value);
    void storeDiscripts(const QStringList &value);

    QStringList m_varNames;
    QStringList m_varValues;
    QStringList m_varDiscripts;
    // The distinct names of m_varNames, for quick membership tests. It must follow each change of
    // the names.
    QSet<QString> m_nameSet;
    int m_currentIndex = 0;
    QString m_parameterName;
};

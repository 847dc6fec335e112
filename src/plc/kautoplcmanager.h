#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QStringList>

// The named list of automation setups. Each entry holds both programs of a
// setup (platform Y1 and platform Y2) in one code text; the entry in use is
// the one held by the two program lists. Stored in "autoPLC.aplcps".
class KAutoPLCManager : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int currentUsedIndex READ currentUsedIndex WRITE setCurrentUsedIndex NOTIFY currentUsedIndexChanged)
    Q_PROPERTY(QStringList names READ names WRITE setNames NOTIFY namesChanged)
    Q_PROPERTY(QStringList jsonCodeStrings READ jsonCodeStrings WRITE setJsonCodeStrings NOTIFY jsonCodeStringsChanged)
public:
    enum Roles { NameRole = 257, JsonCodeStringRole = 258 };

    explicit KAutoPLCManager(QObject *parent = nullptr);
    ~KAutoPLCManager() override;

    static KAutoPLCManager *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int v);
    int currentUsedIndex() const { return m_currentUsedIndex; }
    void setCurrentUsedIndex(int v);
    QStringList names() const { return m_names; }
    void setNames(const QStringList &v);
    QStringList jsonCodeStrings() const { return m_codes; }
    void setJsonCodeStrings(const QStringList &v);

    // The list file; tests point it elsewhere.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    // The code text of a new entry: two empty programs.
    static QString emptyEntryCode();

public slots:
    void add();
    void del(int idx);
    QString getName(int idx) const;
    void setName(int idx, const QString &name);
    void setJsonCodeString(int idx, const QString &code);
    QJsonObject encode() const;
    void decode(const QJsonObject &jt);
    // load: false when the file is missing or damaged; a damaged file keeps
    // the setups as they were and is reported once. save: false when the
    // file could not be replaced (the old one stays whole).
    bool load();
    bool save();
    void loadAs() {}
    void saveAs() {}
    void currentPLCToManager(int idx);
    void manageToCurrentPLC(int idx);
    void copyToCurrent(int idx);
    void yCopyToY(bool y1ToY2);
    // True when the two program lists hold what the entry in use stores.
    bool programsSaved() const;
    // At shutdown: unsaved program edits are offered for saving into the
    // entry in use. False when the operator cancels the close.
    bool ensureToClose();

signals:
    void currentIndexChanged();
    void currentUsedIndexChanged();
    void namesChanged();
    void jsonCodeStringsChanged();

private:
    bool valid(int idx) const { return idx >= 0 && idx < m_names.size(); }
    void rowChanged(int row);

    int m_currentIndex = 0;
    int m_currentUsedIndex = 0;
    QStringList m_names;
    QStringList m_codes;
    QString m_fileName = QStringLiteral("autoPLC.aplcps");
};

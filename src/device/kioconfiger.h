#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

// The extension IO boards of the machine, one row per board in the order they
// were added; board k owns the numbers 32 + 64k .. 32 + 64k + 63. Changed on
// the GUI thread only; the board count and a copy of the list can be read
// from any thread (the motion manager's poll reads them).
class KIOConfiger : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int size READ size NOTIFY sizeChanged)
public:
    struct Board
    {
        QString boardName;
        int IOCount = 0;
    };

    explicit KIOConfiger(QObject *parent = nullptr);
    ~KIOConfiger() override;

    static KIOConfiger *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    int size() const { return m_size.load(); }
    QList<Board> boards() const;

    // Replaces the board list by the stored one (an import does not append).
    // False (nothing changed) when the member holds no list of boards.
    bool decode(const QJsonObject &json);
    // True when decode would take the member (it holds a list of boards).
    static bool accepts(const QJsonObject &json);
    QJsonObject encode() const;

public slots:
    // Removes board idx; refused (false, with a message) while an input or
    // output of that board or of a later one is assigned, since the later
    // boards' numbers would move under their owners.
    bool erease(int idx);
    void add();
    void add(QString name, int cnt);
    int selfBoardIOCount() const { return 32; }

signals:
    void currentIndexChanged();
    void sizeChanged();

private:
    void append(const QString &name, int cnt);
    void updateSize();

    mutable QMutex m_mutex; // guards m_boards against readers on other threads
    QList<Board> m_boards;
    std::atomic<int> m_size{0};
    int m_currentIndex = 0;
};

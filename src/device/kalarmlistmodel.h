#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// The operator's alarm inputs: a description, the input, normally open or
// closed, and the machine actions the alarm forbids while it stands. Each row
// is one input warning of the warning manager while it holds its input (one
// input, one warning: the emergency stop and the first row on an input come
// before a later row); the list is stored in the platform setup. GUI thread
// only.
class KAlarmListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int length READ length NOTIFY lengthChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QStringList alarmDiscript READ alarmDiscript NOTIFY alarmDiscriptChanged)
    Q_PROPERTY(QList<int> portNumber READ portNumber NOTIFY portNumberChanged)
    Q_PROPERTY(QList<bool> isAlwaysHigh READ isAlwaysHigh WRITE setIsAlwaysHighList NOTIFY isAlwaysHighChanged)
    Q_PROPERTY(QList<bool> notAllowCut READ notAllowCut WRITE setNotAllowCutList NOTIFY notAllowCutChanged)
    Q_PROPERTY(QList<bool> notAllowFollow READ notAllowFollow WRITE setNotAllowFollowList NOTIFY notAllowFollowChanged)
    Q_PROPERTY(QList<bool> notAllowReturnZero READ notAllowReturnZero WRITE setNotAllowReturnZeroList NOTIFY
                   notAllowReturnZeroChanged)
    Q_PROPERTY(QList<bool> notAllowMove READ notAllowMove WRITE setNotAllowMoveList NOTIFY notAllowMoveChanged)
    Q_PROPERTY(QList<bool> notAllowXJog READ notAllowXJog WRITE setNotAllowXJogList NOTIFY notAllowXJogChanged)
    Q_PROPERTY(QList<bool> notAllowYJog READ notAllowYJog WRITE setNotAllowYJogList NOTIFY notAllowYJogChanged)
public:
    enum Flag { AlwaysHigh, Cut, Follow, ReturnZero, Move, XJog, YJog, FlagCount };

    explicit KAlarmListModel(QObject *parent = nullptr);
    ~KAlarmListModel() override;

    static KAlarmListModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int length() const { return m_discript.size(); }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QStringList alarmDiscript() const { return m_discript; }
    QList<int> portNumber() const { return m_port; }
    QList<bool> isAlwaysHigh() const { return m_flags[AlwaysHigh]; }
    QList<bool> notAllowCut() const { return m_flags[Cut]; }
    QList<bool> notAllowFollow() const { return m_flags[Follow]; }
    QList<bool> notAllowReturnZero() const { return m_flags[ReturnZero]; }
    QList<bool> notAllowMove() const { return m_flags[Move]; }
    QList<bool> notAllowXJog() const { return m_flags[XJog]; }
    QList<bool> notAllowYJog() const { return m_flags[YJog]; }
    // Whole-list writes (QML assigns one element through them); a list of
    // another length than the rows is refused.
    void setIsAlwaysHighList(const QList<bool> &l) { setList(AlwaysHigh, l); }
    void setNotAllowCutList(const QList<bool> &l) { setList(Cut, l); }
    void setNotAllowFollowList(const QList<bool> &l) { setList(Follow, l); }
    void setNotAllowReturnZeroList(const QList<bool> &l) { setList(ReturnZero, l); }
    void setNotAllowMoveList(const QList<bool> &l) { setList(Move, l); }
    void setNotAllowXJogList(const QList<bool> &l) { setList(XJog, l); }
    void setNotAllowYJogList(const QList<bool> &l) { setList(YJog, l); }

    // Another owner takes the input: the row armed on it lets its warning
    // go (the caller replaces it). The row's description, or an empty
    // string when no row was armed there.
    QString disarmInput(int port);

    // False (nothing changed) when the member holds no list of alarms.
    bool decode(const QJsonObject &json);
    // True when decode would take the member.
    static bool accepts(const QJsonObject &json);
    QJsonObject encode() const;

public slots:
    void add();
    void erease(int idx);
    void setAlarmDiscript(int idx, QString dis);
    // Moves the alarm to another input. Refused (false, with a message, the
    // row unchanged) when that input already carries another input warning.
    bool setPortNumber(int idx, int portNum);
    void setIsAlwaysHigh(int idx, bool dis) { setFlag(AlwaysHigh, idx, dis); }
    void setNotAllowCut(int idx, bool dis) { setFlag(Cut, idx, dis); }
    void setNotAllowFollow(int idx, bool dis) { setFlag(Follow, idx, dis); }
    void setNotAllowReturnZero(int idx, bool dis) { setFlag(ReturnZero, idx, dis); }
    void setNotAllowMove(int idx, bool dis) { setFlag(Move, idx, dis); }
    void setNotAllowXJog(int idx, bool dis) { setFlag(XJog, idx, dis); }
    void setNotAllowYJog(int idx, bool dis) { setFlag(YJog, idx, dis); }
    void syncWarningManager(int idx);
    // Arms every row whose input carries no warning yet.
    void syncWarningManagerAll();

signals:
    void lengthChanged();
    void currentIndexChanged();
    void alarmDiscriptChanged();
    void portNumberChanged();
    void isAlwaysHighChanged();
    void notAllowCutChanged();
    void notAllowFollowChanged();
    void notAllowReturnZeroChanged();
    void notAllowMoveChanged();
    void notAllowXJogChanged();
    void notAllowYJogChanged();

private:
    void setFlag(int flag, int idx, bool value);
    void setList(int flag, const QList<bool> &list);
    bool registerRow(int idx, int port);
    void releaseRegistry(int port);
    void announceInputs();
    void emitFlagChanged(int flag);

    QStringList m_discript;
    QList<int> m_port;
    QList<bool> m_flags[FlagCount];
    // Not stored: whether the row's warning is the one its input carries. A
    // row whose input another owner's warning holds (the emergency stop,
    // another row loaded onto the same input) keeps its input but stands for
    // nothing until that input is free again.
    QList<bool> m_armed;
    int m_currentIndex = -1;
};

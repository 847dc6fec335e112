#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

// One machine warning: its key, its text, whether it stands, and the machine
// actions it forbids while it stands.
struct WarningDiscript
{
    enum Bit {
        IsWarning = 1 << 0,
        HighIsWarning = 1 << 1,
        NotAllowCut = 1 << 2,
        NotAllowLaser = 1 << 3,
        NotAllowFollow = 1 << 4,
        NotAllowReturnHome = 1 << 5,
        NotAllowMove = 1 << 6,
        NotAllowXJog = 1 << 7,
        NotAllowYJog = 1 << 8,
    };
    static constexpr quint16 ForbidMask = NotAllowCut | NotAllowLaser | NotAllowFollow | NotAllowReturnHome
                                          | NotAllowMove | NotAllowXJog | NotAllowYJog;

    WarningDiscript() = default;
    WarningDiscript(const QString &id, const QString &discript, bool isWarning, bool notAllowCut,
                    bool notAllowLaser, bool notAllowFollow, bool notAllowReturnHome, bool notAllowMove,
                    bool notAllowXJog, bool notAllowYJog, bool highIsWarning);

    QString id;
    QString discript;
    quint16 flags = HighIsWarning;

    bool has(Bit b) const { return (flags & b) != 0; }
    void set(Bit b, bool on) { flags = on ? quint16(flags | b) : quint16(flags & ~b); }
    bool isWarning() const { return has(IsWarning); }
    bool highIsWarning() const { return has(HighIsWarning); }
};
Q_DECLARE_METATYPE(WarningDiscript)

// The one registry of machine warnings; gates machine actions.
class KWarningManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString showWarningString READ showWarningString WRITE setShowWarningString NOTIFY
                   showWarningStringChanged)
    Q_PROPERTY(bool hasWarning READ hasWarning WRITE setHasWarning NOTIFY hasWarningChanged)
    Q_PROPERTY(bool warningNeedStop READ warningNeedStop WRITE setWarningNeedStop NOTIFY warningNeedStopChanged)
    Q_PROPERTY(bool handleWarning READ handleWarning WRITE setHandleWarning NOTIFY handleWarningChanged)
    // True while start-up still filters warnings; start-up clears it at its end.
    Q_PROPERTY(bool startupfilterHandleWarning READ startupfilterHandleWarning
                   WRITE setStartupfilterHandleWarning NOTIFY startupfilterHandleWarningChanged)
public:
    // Gate action codes.
    enum Action { Cut = 0, Laser = 1, Follow = 2, ReturnHome = 3, Move = 4, XJog = 5, YJog = 6 };

    explicit KWarningManager(QObject *parent = nullptr);
    ~KWarningManager() override;

    static KWarningManager *instance();

    // Registers the built-in warning table.
    void init();
    // The built-in keys in registration order (one key appears twice).
    static QStringList builtinKeys();
    // The refusal text of a gate code; empty for a code the gate always allows.
    static QString refusalText(int action);

    QString showWarningString() const;
    void setShowWarningString(const QString &text);
    bool hasWarning() const;
    void setHasWarning(bool on);
    bool warningNeedStop() const;
    void setWarningNeedStop(bool on);
    bool handleWarning() const;
    void setHandleWarning(bool on);
    bool startupfilterHandleWarning() const { return m_startupfilterHandleWarning; }
    void setStartupfilterHandleWarning(bool filter);

    // The manual-reset setting (the settings object's isHandleResetWarning
    // unless a test overrides it).
    bool manualResetConfigured() const;

    // The text of the input warning registered on an input; empty when the
    // input carries none.
    QString inputWarningText(int inputNumber) const;

public slots:
    bool regWarning(WarningDiscript warning);
    bool setWarning(QString id, bool isWarning);
    bool setInputWarning(int inputNumber, bool isHigh);
    bool regInputWarning(int inputNumber, QString discript, bool notAllowCut, bool notAllowLaser,
                         bool notAllowFollow, bool notAllowReturnHome, bool notAllowMove, bool notAllowXJog,
                         bool notAllowYJog, bool highIsWarning);
    bool replaceInputWarning(int lastInputNumber, int newInputNumber, WarningDiscript warning);
    bool replaceInputWarning(int inputNumber, int newInputNumber, QString id, QString discript,
                             bool notAllowCut, bool notAllowLaser, bool notAllowFollow, bool notAllowReturnHome,
                             bool notAllowMove, bool notAllowXJog, bool notAllowYJog, bool highIsWarning);
    bool cancelInputWarning(int inputNumber);
    bool updateWarning();
    void updateWarningNeedStop();
    WarningDiscript allWarnings();
    void handleResetWarning();
    bool allowAction(int action, bool isMsgBox = true);
    void showWarnBox(QString str);

signals:
    void showWarningStringChanged();
    void hasWarningChanged();
    void warningNeedStopChanged();
    void handleWarningChanged();
    void startupfilterHandleWarningChanged();
    void notifyShowWarnBox(QString str);
    // One line of the operator's warning list (kind 0: an ordinary warning);
    // the application routes it to the drawing view's warning signal.
    void warningLine(const QString &text, int kind);

private:
    WarningDiscript combinedLocked() const;
    void refresh();
    static bool forbids(const WarningDiscript &w, int action);

    // Serialises the GUI thread and pool tasks that raise, clear or ask.
    mutable QRecursiveMutex m_mutex;
    QMap<QString, WarningDiscript> m_named;
    QMap<int, WarningDiscript> m_inputs;
    QString m_showWarningString;
    bool m_hasWarning = false;
    bool m_warningNeedStop = false;
    bool m_handleWarning = false;
    bool m_startupfilterHandleWarning = true;
};

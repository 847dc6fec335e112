#pragma once

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

// One bindable machine action: its key, its display text and what a press
// and a release do.
struct ConfigAction
{
    QString langageString;
    QString keyName;
    std::function<void(int)> pressFunc;
    std::function<void(int)> releaseFunc;
    int argument = 0;
    int family = 0; // index into KConfigAcitons::families()
};

struct InputActionBinding
{
    QString actionKey;
    bool highIsDoing = true;
};

// The table of bindable machine actions, keyed by their Chinese names
// ("开始", "打开输出口3", ...), with the bindings of inputs and handwheel keys
// to them. The catalogue is filled once by the constructor and only read
// afterwards (also from the handwheel's thread); the bindings change on the
// GUI thread only.
class KConfigAcitons : public QObject
{
    Q_OBJECT
public:
    explicit KConfigAcitons(QObject *parent = nullptr);
    ~KConfigAcitons() override;

    static KConfigAcitons *instance();

    // The catalogue's keys in registration order.
    QStringList keys() const { return m_order; }
    // The ten family titles in menu order.
    static QStringList families();
    // The family index of a key; -1 for a key that is no action.
    int familyOf(const QString &key) const;
    bool hasAction(const QString &key) const { return m_actions.contains(key); }
    // The input binding of an input; null when none.
    const InputActionBinding *inputBinding(int inputNumber) const;
    QMap<int, InputActionBinding> inputBindings() const { return m_inputActions; }
    QMap<int, QString> handleBoxBindings() const { return m_handleBoxActions; }

    // The keys of one family, for the action menus.
    Q_INVOKABLE QStringList familyKeys(int family) const;
    Q_INVOKABLE QString displayText(const QString &key) const;

public slots:
    void doAciton(QString keyName, bool isDown);
    void doAcitonByKey(QString keyName, bool isDown);
    void doAcitonByLangageString(QString langageString, bool isDown);
    void notifyInputChanged(int inputNumber, bool isHigh);
    bool regInputAction(int inputNumber, QString actionKey, bool highIsDoing);
    bool replaceInputAction(int lastInputNumber, int newInputNumber, QString actionKey, bool highIsDoing);
    bool cancelInputAction(int inputNumber);
    bool regHandleBoxAction(int handleBoxKeyNumber, QString actionKey);
    bool replaceHandleBoxAction(int lastHandleBoxKeyNumber, int newHandleBoxKeyNumber, QString actionKey);
    bool cancelHandleBoxAction(int handleBoxKeyNumber);

private:
    void addRow(int family, const QString &key, std::function<void(int)> press, std::function<void(int)> release);
    void buildCatalogue();

    QMap<int, InputActionBinding> m_inputActions;
    QMap<int, QString> m_handleBoxActions;
    QMap<QString, QString> m_langageStringToKey;
    QMap<QString, QSharedPointer<ConfigAction>> m_actions;
    QStringList m_order;
};

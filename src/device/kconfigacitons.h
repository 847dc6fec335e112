#pragma once

#include <QObject>
#include <QString>

// The table of bindable machine actions, keyed by action name.
class KConfigAcitons : public QObject
{
    Q_OBJECT
public:
    explicit KConfigAcitons(QObject *parent = nullptr);
    ~KConfigAcitons() override;

    static KConfigAcitons *instance();

    // Runs the press (pressed true) or release function of the named action;
    // a name the table does not hold does nothing.
    Q_INVOKABLE void doAciton(const QString &name, bool pressed);
};

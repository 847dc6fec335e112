/*
 * Drives objects of other layers by method and property name through Qt's meta-object system,
 * using the one Targets record that targets() hands out. The pointers are looked at on each call,
 * so an object that is absent or already destroyed leads to a default answer or a log line.
 */
#include "kiolinks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

namespace KIOLinks {

Targets &targets()
{
    static Targets t;
    return t;
}

bool call(QObject *target, const char *method, QGenericArgument a0, QGenericArgument a1, QGenericArgument a2)
{
    if (!target) {
        qWarning("IO link: no object for %s", method);
        return false;
    }
    // The direct connection runs the method before this returns. False means that no method fits
    // the name and arguments, not that the method failed.
    if (!QMetaObject::invokeMethod(target, method, Qt::DirectConnection, a0, a1, a2)) {
        qWarning("IO link: %s has no %s", target->metaObject()->className(), method);
        return false;
    }
    return true;
}

bool cutterRunning()
{
    QObject *c = targets().cutter;
    return c && c->property("isRunning").toBool();
}

bool automationRunning()
{
    const Targets &t = targets();
    // The first test is needed because calling an empty std::function throws.
    return t.automationRunning && t.automationRunning();
}

int cuttingMode()
{
    QObject *c = targets().cutter;
    if (!c)
        return 10; // idle
    bool ok = false;
    // An absent property yields an invalid QVariant, which leaves ok false and gives the idle
    // value.
    const int mode = c->property("cuttingMode").toInt(&ok);
    return ok ? mode : 10;
}

void message(const QString &text)
{
    if (QObject *v = targets().drawingView)
        QMetaObject::invokeMethod(v, "notifyMessage", Qt::DirectConnection, Q_ARG(QString, text));
    qInfo().noquote() << text;
}

void messageBox(const QString &text)
{
    const QString title = QCoreApplication::translate("KIOLinks", "Varnex");
    if (QObject *e = targets().editing)
        QMetaObject::invokeMethod(e, "notifyMessageBox", Qt::DirectConnection, Q_ARG(QString, text),
                                  Q_ARG(QString, title), Q_ARG(int, 0));
    else
        qWarning().noquote() << text;
}

} // namespace KIOLinks

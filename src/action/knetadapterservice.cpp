/*
 * Checks a static address request for a network adapter, shows it to the operator and passes it on
 * once confirmed. The apply method drives the sequence: makeRequest validates the input and fills
 * the request, a question box asks, then the installed applier decides the result or, without one,
 * the request joins the confirmed list. A refusal at either step ends the sequence with false.
 */
#include "knetadapterservice.h"

#include "settings/kmessageservice.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QCoreApplication>

namespace {

bool dottedQuad(const QString &text)
{
    static const QRegularExpression quad(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = quad.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (m.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

KNetAdapterService *KNetAdapterService::instance()
{
    static KNetAdapterService service;
    return &service;
}

QStringList KNetAdapterService::adapterNames() const
{
    // A list set by setAdapterNames replaces the real one entirely; an empty list brings the real
    // one back.
    if (!m_adapterNames.isEmpty())
        return m_adapterNames;
    QStringList names;
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces())
        names << ni.name();
    return names;
}

void KNetAdapterService::setAdapterNames(const QStringList &names) { m_adapterNames = names; }

void KNetAdapterService::setApplier(Applier applier) { m_applier = std::move(applier); }

// Writes request only after both checks pass and reason only on failure. Both pointers are
// dereferenced unchecked, so neither may be null.
bool KNetAdapterService::makeRequest(const QString &adapter, const QString &address, const QString &mask,
                                     Request *request, QString *reason) const
{
    if (adapter.isEmpty() || !adapterNames().contains(adapter)) {
        *reason = QStringLiteral("网卡\"%1\"不存在").arg(adapter);
        return false;
    }
    if (!dottedQuad(address) || !dottedQuad(mask)) {
        *reason = QStringLiteral("地址%1或掩码%2不是有效的IPv4地址").arg(address, mask);
        return false;
    }
    request->adapter = adapter;
    request->address = address;
    request->mask = mask;
    request->program = QStringLiteral("netsh");
    // The adapter name is a list element of its own, so spaces in it need no quoting.
    request->arguments = QStringList{QStringLiteral("interface"), QStringLiteral("ipv4"), QStringLiteral("set"),
                                     QStringLiteral("address"), adapter, QStringLiteral("static"), address, mask};
    return true;
}

bool KNetAdapterService::apply(const QString &adapter, const QString &address, const QString &mask)
{
    Request request;
    QString reason;
    if (!makeRequest(adapter, address, mask, &request, &reason)) {
        qWarning().noquote() << QStringLiteral("网卡地址未设置:") << reason;
        KMessageService::warning(QCoreApplication::translate("KNetAdapterService", "警告"),
                                 QCoreApplication::translate("KNetAdapterService", "网卡地址未设置：%1").arg(reason),
                                 KMessageService::Ok, KMessageService::Ok);
        return false;
    }
    const QString plan = QStringLiteral("将把网卡\"%1\"设置为静态地址 %2，子网掩码 %3。\n确定设置吗？")
                             .arg(adapter, address, mask);
    // Any answer but Yes cancels, and No is the preset button.
    if (KMessageService::question(QStringLiteral("警告"), plan, KMessageService::Yes | KMessageService::No,
                                  KMessageService::No)
        != KMessageService::Yes) {
        return false;
    }
    // An installed applier bypasses the record below, so confirmed() does not grow while one is
    // set.
    if (m_applier)
        return m_applier(request);
    // Never touches the host's network: what would be run is recorded and logged.
    m_confirmed.append(request);
    qInfo().noquote() << QStringLiteral("网卡地址设置(未执行):") << request.program
                      << request.arguments.join(QLatin1Char(' '));
    return true;
}

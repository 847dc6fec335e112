#pragma once
// Gives a network adapter of this PC the static IPv4 address of the motion
// card's or the height controller's network. The service never changes the
// host's network itself: it checks the request (an adapter this PC lists,
// dotted IPv4 quads), reports what it would set, asks the operator to
// confirm, and hands the confirmed request to its applier. The default
// applier only records and logs the request; a machine whose operating system
// has a network shell installs one that runs it (program and argument list,
// never a command interpreter).

#include <QString>
#include <QStringList>

#include <functional>

class KNetAdapterService
{
public:
    struct Request
    {
        QString adapter;
        QString address;
        QString mask;
        QString program;       // the network shell that would be run
        QStringList arguments; // its argument list
    };
    // Runs a confirmed request; true when it was applied.
    using Applier = std::function<bool(const Request &)>;

    static KNetAdapterService *instance();

    // The PC-side addresses of the two board networks.
    static QString motionCardAddress() { return QStringLiteral("192.168.0.100"); }
    static QString heightControllerAddress() { return QStringLiteral("192.168.1.100"); }

    // The request for an adapter; false (with the reason) when the adapter is
    // not one this PC lists or an address is not a dotted IPv4 quad.
    bool makeRequest(const QString &adapter, const QString &address, const QString &mask, Request *request,
                     QString *reason) const;
    // Checks, reports what would be set, asks for confirmation, applies.
    // False when refused, not confirmed or not applied.
    bool apply(const QString &adapter, const QString &address, const QString &mask);

    // An empty function restores the default (record and log only).
    void setApplier(Applier applier);
    // For tests: the adapter names taken as this PC's (empty: the real list).
    void setAdapterNames(const QStringList &names);

    // The requests confirmed so far (the default applier's record).
    QList<Request> confirmed() const { return m_confirmed; }
    void clearConfirmed() { m_confirmed.clear(); }

private:
    QStringList adapterNames() const;

    Applier m_applier;
    QStringList m_adapterNames;
    QList<Request> m_confirmed;
};

// The network-adapter setting and the height controller's display program:
// the adapter list of this PC, the board addresses set only after both the
// operator's Ok and the service's confirmation, never for an adapter the PC
// does not list or for addresses that are no dotted IPv4 quads, and never by
// changing this host's network (the service records what it would run). The
// display program comes from its setting; a missing one is reported.

#include "action/kactiondispatch.h"
#include "action/knetadapterservice.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"

#include <QFile>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;

class TestNetAdapter : public QObject
{
    Q_OBJECT

private:
    KNetAdapterService *service() { return KNetAdapterService::instance(); }

private slots:
    void init()
    {
        S::setScripted({});
        service()->clearConfirmed();
        service()->setAdapterNames({});
        service()->setApplier({});
    }

    void adapterList()
    {
        KActionDispatch *a = KActionDispatch::instance();
        QSignalSpy size(a, &KActionDispatch::netInfoListSizeChanged);
        a->flashNetInfo();
        const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
        QCOMPARE(a->netInfoListSize(), all.size());
        QCOMPARE(a->netInfoList().size(), all.size());
        for (int i = 0; i < all.size(); ++i) {
            const QString t = a->netInfoList().at(i);
            QVERIFY(t.startsWith(QStringLiteral("网络名称:") + all.at(i).name() + "\n"));
            QVERIFY(t.contains(QStringLiteral("网卡mac:")));
        }
        // a second refresh of the same list signals nothing
        const int signalled = size.size();
        a->flashNetInfo();
        QCOMPARE(size.size(), signalled);
    }

    // The operator's Ok, then the service's question saying what it would set.
    void confirmations_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("applied");
        QTest::newRow("both yes") << QList<int>{S::Ok, S::Yes} << 2 << true;
        QTest::newRow("cancelled first") << QList<int>{S::Cancel} << 1 << false;
        QTest::newRow("not confirmed") << QList<int>{S::Ok, S::No} << 2 << false;
    }
    void confirmations()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, boxes);
        QFETCH(bool, applied);
        service()->setAdapterNames({"eth0", "以太网 2"});
        S::setScripted(answers);
        QCOMPARE(KActionDispatch::instance()->setAdapterAddress("以太网 2", "192.168.0.100", "255.255.255.0"), applied);
        QCOMPARE(S::asked().size(), boxes);
        QCOMPARE(S::asked().first().text, QStringLiteral("请先将板卡与调高器网线拔出，点击Ok将开始设置"));
        if (boxes > 1)
            QVERIFY(S::asked().at(1).text.contains("以太网 2") && S::asked().at(1).text.contains("192.168.0.100"));
        QCOMPARE(service()->confirmed().size(), applied ? 1 : 0);
        if (applied) {
            const KNetAdapterService::Request r = service()->confirmed().first();
            QCOMPARE(r.program, QStringLiteral("netsh"));
            QCOMPARE(r.arguments, (QStringList{"interface", "ipv4", "set", "address", "以太网 2", "static",
                                               "192.168.0.100", "255.255.255.0"}));
        }
    }

    // Requests refused before anything is asked of the operator's confirmation.
    void refusedRequests_data()
    {
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("mask");
        QTest::newRow("unknown adapter") << "wlan9" << "192.168.0.100" << "255.255.255.0";
        QTest::newRow("empty adapter") << "" << "192.168.0.100" << "255.255.255.0";
        QTest::newRow("hostile adapter") << "eth0 & del /q *" << "192.168.0.100" << "255.255.255.0";
        QTest::newRow("octet too big") << "eth0" << "192.168.0.300" << "255.255.255.0";
        QTest::newRow("not a quad") << "eth0" << "192.168.0" << "255.255.255.0";
        QTest::newRow("option as address") << "eth0" << "--help" << "255.255.255.0";
        QTest::newRow("bad mask") << "eth0" << "192.168.0.100" << "255.255.255.0 x";
    }
    void refusedRequests()
    {
        QFETCH(QString, adapter);
        QFETCH(QString, address);
        QFETCH(QString, mask);
        service()->setAdapterNames({"eth0"});
        S::setScripted({S::Ok, S::Yes});
        QVERIFY(!KActionDispatch::instance()->setAdapterAddress(adapter, address, mask));
        QCOMPARE(service()->confirmed().size(), 0);
        // the operator's Ok, then the refusal; no confirmation question
        QCOMPARE(S::asked().size(), 2);
        QVERIFY(S::asked().at(1).text.startsWith(QStringLiteral("网卡地址未设置")));
    }

    // An adapter by its row: out of range does nothing at all.
    void boardNetByRow()
    {
        S::setScripted({S::Ok, S::Yes});
        KActionDispatch::instance()->setMccBoardNet(-1);
        KActionDispatch::instance()->setHeightControllerNet(100000);
        QVERIFY(S::asked().isEmpty());
    }

    // An installed applier runs the confirmed request; its failure is the result.
    void applierResult()
    {
        service()->setAdapterNames({"eth0"});
        QList<KNetAdapterService::Request> ran;
        service()->setApplier([&ran](const KNetAdapterService::Request &r) {
            ran << r;
            return false;
        });
        S::setScripted({S::Ok, S::Yes});
        QVERIFY(!KActionDispatch::instance()->setAdapterAddress("eth0", "192.168.1.100", "255.255.255.0"));
        QCOMPARE(ran.size(), 1);
        QCOMPARE(ran.first().address, QStringLiteral("192.168.1.100"));
        QVERIFY(service()->confirmed().isEmpty());
    }

    void displayProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("reported");
        QTest::newRow("missing") << "/no/such/Dravik-Display" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("a folder") << "/tmp" << true;
        QTest::newRow("present") << "/bin/true" << false;
    }
    void displayProgram()
    {
        QFETCH(QString, program);
        QFETCH(bool, reported);
        if (!reported && !QFile::exists(program))
            QSKIP("no /bin/true here");
        KUserSetting::instance()->setDisplayProgramPath(program);
        QSignalSpy warned(KDrawingView::instance(), &KDrawingView::notifyWarning);
        KActionDispatch::instance()->openCHCProcess();
        QCOMPARE(warned.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY(warned.first().first().toString().startsWith(QStringLiteral("调高器显示程序不存在")));
    }
};

QTEST_MAIN(TestNetAdapter)
#include "test_netadapter.moc"

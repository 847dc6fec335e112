// The axis configuration reaching the simulated card from the window's
// connector: once when the connector loads over a connected card, and again at
// every reconnection, each time the current settings ending in "save", with
// the card's unknown-command list empty. A connector loaded while the card is
// not connected sends nothing until it connects.

#include "action/kactiondispatch.h"
#include "app/kcontextobjects.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "mccsimclient.h"

#include "testwait.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestCardConnect : public QObject
{
    Q_OBJECT

private:
    MccSimClient m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_connector; // the window's, loaded before the card connected

    int saves() { return m_sim.commandLog().count(QStringLiteral("save")); }
    std::unique_ptr<QObject> connector()
    {
        QQmlComponent c(m_engine.get(), QUrl(QStringLiteral("qrc:/src/resource/MainConnector.qml")));
        std::unique_ptr<QObject> o(c.create());
        if (!o)
            qWarning() << c.errorString();
        return o;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        m_sim.reset();
        m_sim.setClock(20);
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
    }

    void cleanupTestCase()
    {
        m_connector.reset();
        KMotionManager::instance()->shutdown();
    }

    void notConnectedSendsNothing()
    {
        QVERIFY(!KMotionManager::instance()->connectState());
        m_sim.clearLog();
        m_connector = connector();
        QVERIFY(m_connector);
        QCOMPARE(saves(), 0);
        QVERIFY(m_sim.commandLog().filter(QRegularExpression(QStringLiteral("^i\\d+46="))).isEmpty());
    }

    void atLoadAndAtEveryConnection()
    {
        KMotionManager *mm = KMotionManager::instance();
        KUserSetting::instance()->setXAxisPosInputNum(6);
        mm->init();
        QVERIFY(mm->waitForFirstPoll(5000));
        QVERIFY(waitFor([mm] { return mm->connectState(); }, 15000));
        // the connection: the connector loaded before writes the settings
        QVERIFY(waitFor([this] { return saves() == 1; }, 5000));
        const int atConnect = saves();
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("i146=7")));
        // loaded over a connected card: written once more
        std::unique_ptr<QObject> c = connector();
        QVERIFY(c);
        QCOMPARE(saves(), atConnect + 1);
        c.reset();
        // a reconnection with changed settings writes the new ones
        KUserSetting::instance()->setXAxisPosInputNum(8);
        m_sim.clearLog();
        mm->setConnectState(false);
        mm->setConnectState(true);
        QCOMPARE(saves(), 1);
        QVERIFY(m_sim.commandLog().contains(QStringLiteral("i146=9")));
        QVERIFY(m_sim.unknownCommands().isEmpty());
    }
};

QTEST_MAIN(TestCardConnect)
#include "test_cardconnect.moc"

// The double-interpolation and double-platform consoles: shown while their
// mode is enabled (at once on every change), hidden otherwise, never closed
// by a close request; the platform buttons choose the platform; start and
// stop are never enabled together; the platform states are highlighted. With VARNEX_SHOT_DIR set, a picture of the screen
// is left there.

#include "app/kcontextobjects.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "qmlfind.h"
#include "testwait.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <memory>

class TestProductionConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        KUserSetting::instance()->setEnableDoubleInterp(false);
        KUserSetting::instance()->setIsEnableDoublePlace(false);
        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        m_root.reset(main.create());
        QVERIFY2(m_root, qPrintable(main.errorString()));
        m_win = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(m_win);
        m_win->resize(1366, 768);
        m_win->setPosition(0, 0);
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win, 5000));
    }
    void cleanupTestCase()
    {
        KUserSetting::instance()->setEnableDoubleInterp(false);
        KUserSetting::instance()->setIsEnableDoublePlace(false);
        m_root.reset();
        m_engine.reset();
    }

    void followsTheSetting_data();
    void followsTheSetting();
    void buttons();
    void platformStates();

private:
    bool created(const QString &name = QStringLiteral("doublePlatform/DoubleInterpDialog"))
    {
        QVariant v;
        QMetaObject::invokeMethod(m_win, "dialogCreated", Q_RETURN_ARG(QVariant, v), Q_ARG(QVariant, name));
        return v.toBool();
    }
    QQuickWindow *console(const QString &name = QStringLiteral("doublePlatform/DoubleInterpDialog"))
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
    }
    static void setMode(const QString &setting, bool on)
    {
        if (setting == QLatin1String("enableDoubleInterp"))
            KUserSetting::instance()->setEnableDoubleInterp(on);
        else
            KUserSetting::instance()->setIsEnableDoublePlace(on);
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
            qWarning() << "no picture of" << name;
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_win = nullptr;
};

void TestProductionConsole::followsTheSetting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setting");
    QTest::newRow("double interpolation") << "doublePlatform/DoubleInterpDialog" << "enableDoubleInterp";
    QTest::newRow("double platform") << "doublePlatform/DoublePlatFormDialog" << "isEnableDoublePlace";
}

void TestProductionConsole::followsTheSetting()
{
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QVERIFY(!created(name)); // not made while the mode is off
    setMode(setting, true);
    QVERIFY(waitFor([&] { return created(name) && console(name)->isVisible(); }, 5000));
    QCOMPARE(console(name)->title(), QStringLiteral("双Y轴控制台"));
    // a close request is refused
    console(name)->close();
    QTest::qWait(100);
    QVERIFY(console(name)->isVisible());
    setMode(setting, false);
    QVERIFY(waitFor([&] { return !console(name)->isVisible(); }, 5000));
    setMode(setting, true);
    QVERIFY(waitFor([&] { return console(name)->isVisible(); }, 5000));
}

void TestProductionConsole::buttons()
{
    KUserSetting *s = KUserSetting::instance();
    s->setEnableDoubleInterp(true);
    QQuickWindow *w = console();
    QVERIFY(w);
    QObject *start = findNamed(w, QStringLiteral("startButton"));
    QObject *stop = findNamed(w, QStringLiteral("stopButton"));
    QVERIFY(start && stop);
    for (bool mode : {false, true, false}) {
        s->setIsDoubleInterpMode(mode);
        QTest::qWait(20);
        QVERIFY(!(start->property("enabled").toBool() && stop->property("enabled").toBool()));
        QCOMPARE(stop->property("enabled").toBool(), mode);
    }
    s->setCurrentPlatformIndex(0);
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("y2Button")), "clicked"));
    QCOMPARE(s->currentPlatformIndex(), 1);
    QVERIFY(QMetaObject::invokeMethod(findNamed(w, QStringLiteral("y1Button")), "clicked"));
    QCOMPARE(s->currentPlatformIndex(), 0);
    shot(QStringLiteral("double-interp-console"));
}

// The double-platform console highlights the row of each platform's state;
// a state it does not know is "其他".
void TestProductionConsole::platformStates()
{
    KUserSetting *s = KUserSetting::instance();
    s->setIsEnableDoublePlace(true);
    QQuickWindow *w = console(QStringLiteral("doublePlatform/DoublePlatFormDialog"));
    QVERIFY(w);
    auto lit = [&](const char *row) {
        QObject *r = findNamed(w, QString::fromLatin1(row));
        return r && r->property("color").value<QColor>().alpha() > 0;
    };
    s->setCurrentPlatformAState(1);
    s->setCurrentPlatformBState(7);
    QTest::qWait(20);
    QVERIFY(lit("stateA1") && !lit("stateA0") && !lit("stateA2") && !lit("stateA3"));
    QVERIFY(lit("stateB3") && !lit("stateB0"));
    s->setCurrentPlatformBState(2);
    QTest::qWait(20);
    QVERIFY(lit("stateB2") && !lit("stateB3"));
    QObject *start = findNamed(w, QStringLiteral("startButton"));
    QObject *stop = findNamed(w, QStringLiteral("stopButton"));
    for (bool mode : {false, true, false}) {
        s->setIsDoublePlatformMode(mode);
        QTest::qWait(20);
        QVERIFY(!(start->property("enabled").toBool() && stop->property("enabled").toBool()));
        QCOMPARE(stop->property("enabled").toBool(), mode);
    }
    shot(QStringLiteral("double-platform-console"));
    s->setIsEnableDoublePlace(false);
}

QTEST_MAIN(TestProductionConsole)
#include "test_productionconsole.moc"

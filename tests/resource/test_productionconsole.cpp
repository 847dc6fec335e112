// The double-interpolation console: shown while enableDoubleInterp is set
// (at once on every change), hidden otherwise, never closed by a close
// request; the platform buttons choose the platform; start and stop are
// never enabled together. With VARNEX_SHOT_DIR set, a picture of the screen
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
        m_root.reset();
        m_engine.reset();
    }

    void followsTheSetting();
    void buttons();

private:
    bool created()
    {
        QVariant v;
        QMetaObject::invokeMethod(m_win, "dialogCreated", Q_RETURN_ARG(QVariant, v),
                                  Q_ARG(QVariant, QStringLiteral("doublePlatform/DoubleInterpDialog")));
        return v.toBool();
    }
    QQuickWindow *console()
    {
        QVariant item;
        QMetaObject::invokeMethod(m_win, "dialog", Q_RETURN_ARG(QVariant, item),
                                  Q_ARG(QVariant, QStringLiteral("doublePlatform/DoubleInterpDialog")));
        return qobject_cast<QQuickWindow *>(item.value<QObject *>());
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

void TestProductionConsole::followsTheSetting()
{
    KUserSetting *s = KUserSetting::instance();
    QVERIFY(!created()); // not made while the mode is off
    s->setEnableDoubleInterp(true);
    QVERIFY(waitFor([&] { return created() && console()->isVisible(); }, 5000));
    QCOMPARE(console()->title(), QStringLiteral("双Y轴控制台"));
    // a close request is refused
    console()->close();
    QTest::qWait(100);
    QVERIFY(console()->isVisible());
    s->setEnableDoubleInterp(false);
    QVERIFY(waitFor([&] { return !console()->isVisible(); }, 5000));
    s->setEnableDoubleInterp(true);
    QVERIFY(waitFor([&] { return console()->isVisible(); }, 5000));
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

QTEST_MAIN(TestProductionConsole)
#include "test_productionconsole.moc"

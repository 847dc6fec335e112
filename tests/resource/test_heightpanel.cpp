// The height controller's mirrored front panel and its firmware download,
// loaded from the program's resources over the simulated controller on card 2:
// what the screen shows is compared with the controller's own screen, keys are
// pressed with the mouse and read back from the controller's event list. With
// VARNEX_SHOT_DIR set, a picture of the panel is left there.
#include "app/kcontextobjects.h"
#include "device/kheightcontroller.h"
#include "motion/kmcclibrary.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "mccsimclient.h"

#include "qmlfind.h"

#include "testwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>


class TestHeightPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void screenMirrored();
    void keys_data();
    void keys();
    void firmware_data();
    void firmware();

private:
    QQuickWindow *open(const QString &name);
    QStringList keyEvents();

    MccSimClient m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    QQuickWindow *m_window = nullptr;
};

void TestHeightPanel::initTestCase()
{
    QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
    KMessageService::setScripted({});
    // The settings live on this thread, as in the program.
    KUserSetting::instance();
    QCOMPARE(m_sim.reset("card2=1;hc.homed=1"), 0);
    m_sim.setClock(20);
    QVERIFY(loadMccLibrary() >= -2 && mccLibraryReady());
    KHeightController *h = KHeightController::instance();
    h->setConnectDelay(0);
    h->init(0);
    QVERIFY(waitFor([h] { return h->ConnTimeOut() > 0 && h->connectState(); }, 5000));
    // The background poll is ended so the event list holds only the keys
    // (shutting down closes card 2, opened again here).
    h->deInit();
    QTest::qWait(300);
    QCOMPARE(m_sim.open(2), 0);
    h->refreshStatus();
    QVERIFY(h->connectState());
    m_engine = std::make_unique<QQmlEngine>();
    registerQmlTypes();
    publishContextObjects(m_engine->rootContext(), QDir::currentPath());
}

void TestHeightPanel::cleanup()
{
    KHeightController::instance()->setFileChooser({});
    m_sim.setFault("bad_file", 0);
}

void TestHeightPanel::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_component.reset();
    QCOMPARE(m_sim.unknownCommands(), QStringList());
}

QQuickWindow *TestHeightPanel::open(const QString &name)
{
    if (!m_window || m_window->objectName() != name.section('/', -1)) {
        if (m_window)
            m_window->close();
        m_component = std::make_unique<QQmlComponent>(m_engine.get(),
                                                      QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(name)));
        QObject *o = m_component->create();
        if (!o) {
            qWarning() << m_component->errorString();
            return nullptr;
        }
        m_window = qobject_cast<QQuickWindow *>(o);
        if (!m_window)
            return nullptr;
    }
    QMetaObject::invokeMethod(m_window, "openWindow");
    QTest::qWaitForWindowExposed(m_window, 3000);
    return m_window;
}

QStringList TestHeightPanel::keyEvents()
{
    QStringList keys;
    for (const QString &e : m_sim.hcEventTexts())
        if (e.startsWith(QLatin1String("key ")))
            keys << e;
    return keys;
}

void TestHeightPanel::screenMirrored()
{
    QQuickWindow *w = open(QStringLiteral("heightController/VxcCHCMain"));
    QVERIFY(w);
    auto *screen = qobject_cast<QQuickItem *>(findNamed(w, QStringLiteral("chcScreen")));
    QVERIFY(screen);
    QCOMPARE(screen->width(), 192.0 * 3);
    QCOMPARE(screen->height(), 64.0 * 3);
    const QString bits = m_sim.hcScreen();
    QCOMPARE(bits.size(), 192 * 64);
    QVERIFY2(bits.contains('1') && bits.contains('0'), "the controller's screen is blank");
    // The panel's copy is the controller's screen.
    auto shownPixels = [w] {
        const QVariant v = w->property("pixels");
        return v.canConvert<QList<bool>>() ? v.value<QList<bool>>() : QList<bool>();
    };
    QVERIFY2(waitFor([&] { return shownPixels().size() == 192 * 64; }, 2000), w->property("pixels").typeName());
    const QList<bool> px = shownPixels();
    int differ = 0;
    for (int i = 0; i < px.size(); ++i)
        differ += px[i] != (bits[i] == '1');
    QCOMPARE(differ, 0);
    // Repainted while shown: a screen read every 200 ms.
    m_sim.clearLog();
    QTest::qWait(700);
    int reads = 0;
    for (const QString &c : m_sim.commandLog())
        reads += c.endsWith(QLatin1String("^PRT_20;0;"));
    QVERIFY2(reads >= 2, qPrintable(QString::number(reads)));
    const QByteArray dir = qgetenv("VARNEX_SHOT_DIR");
    if (!dir.isEmpty())
        w->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("VxcCHCMain.png")));
    // Hidden: no more reads.
    w->close();
    QTest::qWait(300);
    m_sim.clearLog();
    QTest::qWait(500);
    QCOMPARE(m_sim.commandLog().filter(QStringLiteral("^PRT_20;")), QStringList());
}

void TestHeightPanel::keys_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("home") << 19;
    QTest::newRow("digit 0") << 0;
    QTest::newRow("point") << 10;
    QTest::newRow("backspace") << 11;
    QTest::newRow("follow on") << 12;
    QTest::newRow("stop") << 18;
    QTest::newRow("cancel") << 26;
}

void TestHeightPanel::keys()
{
    QFETCH(int, code);
    QQuickWindow *w = open(QStringLiteral("heightController/VxcCHCMain"));
    QVERIFY(w);
    auto *key = qobject_cast<QQuickItem *>(findNamed(w, QStringLiteral("chcKey%1").arg(code)));
    QVERIFY(key);
    const QPoint at = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
    m_sim.hcClearEvents();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(waitFor([&] { return keyEvents().size() == 1; }, 1000));
    QCOMPARE(keyEvents(), QStringList{QStringLiteral("key %1 0").arg(code)});
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(waitFor([&] { return keyEvents().size() == 2; }, 1000));
    QCOMPARE(keyEvents(), (QStringList{QStringLiteral("key %1 0").arg(code), QStringLiteral("key %1 1").arg(code)}));
    w->close();
}

void TestHeightPanel::firmware_data()
{
    QTest::addColumn<QString>("file"); // "" none chosen, "good" a readable file, else as given
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("cardRefuses");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("asked");
    QTest::newRow("readable file") << "good" << true << false << "刷新成功" << true;
    QTest::newRow("file with a Chinese name") << "固件.bin" << true << false << "刷新成功" << true;
    QTest::newRow("none chosen") << "" << true << false << "刷新失败" << true;
    QTest::newRow("missing file") << "/nonexistent/chc.bin" << true << false << "刷新失败" << true;
    QTest::newRow("card refuses") << "good" << true << true << "刷新失败" << true;
    QTest::newRow("not connected") << "good" << false << false << "调高器尚未连接" << false;
}

void TestHeightPanel::firmware()
{
    QFETCH(QString, file);
    QFETCH(bool, connected);
    QFETCH(bool, cardRefuses);
    QFETCH(QString, shown);
    QFETCH(bool, asked);
    KHeightController *h = KHeightController::instance();
    QString path = file;
    if (file == QLatin1String("good") || file == QStringLiteral("固件.bin")) {
        path = m_dir.filePath(file == QLatin1String("good") ? QStringLiteral("chc.bin") : file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("firmware");
    }
    int calls = 0;
    h->setFileChooser([&] {
        ++calls;
        return path;
    });
    if (cardRefuses)
        QCOMPARE(m_sim.setFault("bad_file", 1), 0);
    h->setConnectState(connected);
    QQuickWindow *w = open(QStringLiteral("HeightControllerDialog"));
    QVERIFY(w);
    QObject *button = findNamed(w, QStringLiteral("firmwareButton"));
    QVERIFY(button);
    QMetaObject::invokeMethod(button, "clicked");
    QCOMPARE(findNamed(w, QStringLiteral("firmwareResult"))->property("text").toString(), shown);
    QCOMPARE(calls, asked ? 1 : 0);
    h->setConnectState(true);
    w->close();
}

QTEST_MAIN(TestHeightPanel)
#include "test_heightpanel.moc"

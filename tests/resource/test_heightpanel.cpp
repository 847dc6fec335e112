// The height controller's mirrored front panel, its settings dialog and the
// main panel's Z buttons, loaded from the program's resources over the
// simulated controller on card 2: what the screen shows is compared with the
// controller's own screen, keys are pressed with the mouse and read back from
// the controller's event list, the settings record travels to the controller
// and back, and the lamps follow the controller's status. With VARNEX_SHOT_DIR
// set, pictures of the panel and the dialog are left there.
#include "app/kcontextobjects.h"
#include "cutting/kcutter.h"
#include "device/kheightcontroller.h"
#include "motion/kmcclibrary.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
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
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>


// The tests run in declaration order over one simulator, one KHeightController singleton and one
// QML engine, so a test that changes the link or a simulated fault has to see it put back. open()
// keeps a single dialog in m_window and reuses it between tests, while panelView() closes that
// dialog and builds the main panel's window once.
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

    void dialogFields_data();
    void dialogFields();
    void dialogReadAndSave();
    void dialogButtons_data();
    void dialogButtons();
    void dialogReconnect();
    void dialogLamps_data();
    void dialogLamps();
    void dialogCalibration_data();
    void dialogCalibration();

    void panelZHome();
    void panelZCalibrate();
    void panelZCalibrateHyd();

private:
    QQuickWindow *open(const QString &name);
    QStringList keyEvents();
    // Searches the window that open() left in m_window, so open() has to come first. The same
    // holds for type(), click() and text(), which go through here.
    QObject *child(const QString &name) { return findNamed(m_window, name); }
    void type(const QString &field, const QString &text);
    void click(const QString &name);
    // A missing item gives an empty string, so a wrong name shows up as a failed text comparison
    // and not as a crash.
    QString text(const QString &name) { return child(name) ? child(name)->property("text").toString() : QString(); }
    // The texts sent to card 2 while call ran.
    QStringList sentTo2(const std::function<void()> &call);
    QQuickView *panelView();
    void shot(QQuickWindow *w, const QString &name);
    // The controller's record as the dialog's fields would send it.
    static QStringList record(KHeightController *h);

    MccSimClient m_sim;
    QTemporaryDir m_dir;
    // The engine is declared before the component and the panel, so it is destroyed after both of
    // them.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickView> m_panel;
};

void TestHeightPanel::initTestCase()
{
    QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
    QVERIFY(m_dir.isValid());
    // From here on, files written by a relative path land in the temporary directory, which is
    // removed with the test object.
    QDir::setCurrent(m_dir.path());
    KMessageService::setScripted({});
    // The settings live on this thread, as in the program.
    KUserSetting::instance();
    // The simulated card 2 has to be set up, with its head already homed, before the program's
    // library is loaded and starts to talk to it.
    QCOMPARE(m_sim.reset("card2=1;hc.homed=1"), 0);
    m_sim.setClock(20);
    // Load results down to -2 are accepted as long as the library then reports itself ready, so
    // the second condition is the one that decides.
    QVERIFY(loadMccLibrary() >= -2 && mccLibraryReady());
    KHeightController *h = KHeightController::instance();
    h->setConnectDelay(0);
    h->init(0);
    // init() connects in the background, so the test waits for both the timeout value and the
    // connected state before it goes on.
    QVERIFY(waitFor([h] { return h->ConnTimeOut() > 0 && h->connectState(); }, 5000));
    // The background poll is ended so the event list holds only the keys
    // (shutting down closes card 2, opened again here).
    h->deInit();
    // Gives the background work time to end. Card 2 is opened only afterwards, so that a late
    // shutdown cannot close it again.
    QTest::qWait(300);
    QCOMPARE(m_sim.open(2), 0);
    // With the poll ended, the status is read on request. That is why the tests below call
    // refreshStatus() themselves before they look at the controller's state or at the lamps.
    h->refreshStatus();
    QVERIFY(h->connectState());
    m_engine = std::make_unique<QQmlEngine>();
    registerQmlTypes();
    publishContextObjects(m_engine->rootContext(), QDir::currentPath());
}

void TestHeightPanel::cleanup()
{
    // Runs after every test and data row, also a failed one. The chooser set in firmware()
    // captures that function's locals by reference, so it must not stay installed once the
    // function has returned.
    KHeightController::instance()->setFileChooser({});
    m_sim.setFault("bad_file", 0);
}

void TestHeightPanel::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    m_panel.reset();
    m_component.reset();
    KHeightController::instance()->stop();
    QTest::qWait(100);
    // Checked once at the end for the whole run: none of the tests made the program send a command
    // that the simulator does not know.
    QCOMPARE(m_sim.unknownCommands(), QStringList());
}

QQuickWindow *TestHeightPanel::open(const QString &name)
{
    // The object name is compared with the last part of the path, so "heightController/VxcCHCMain"
    // matches a window named "VxcCHCMain". A match reuses the window together with its state;
    // another name replaces it.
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
    // Also needed for a reused window, because the tests close it when they end.
    QMetaObject::invokeMethod(m_window, "openWindow");
    QTest::qWaitForWindowExposed(m_window, 3000);
    return m_window;
}

QStringList TestHeightPanel::keyEvents()
{
    // Entries read "key <code> <state>", with state 0 for a press and 1 for a release. Other
    // events in the list, such as those of a calibration, are left out so that the tests can
    // compare exact key sequences.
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
    // The controller's screen has 192 x 64 dots, and each is drawn as a 3 x 3 square, which makes
    // 576 x 192.
    QCOMPARE(screen->width(), 192.0 * 3);
    QCOMPARE(screen->height(), 64.0 * 3);
    const QString bits = m_sim.hcScreen();
    QCOMPARE(bits.size(), 192 * 64);
    // A blank or fully lit screen would make the comparison below pass too easily, so both kinds
    // of dot must be present.
    QVERIFY2(bits.contains('1') && bits.contains('0'), "the controller's screen is blank");
    // The panel's copy is the controller's screen.
    auto shownPixels = [w] {
        // The list is empty while the property does not yet hold booleans, which keeps the wait
        // below going. If it never does, the failure message names the type that was found.
        const QVariant v = w->property("pixels");
        return v.canConvert<QList<bool>>() ? v.value<QList<bool>>() : QList<bool>();
    };
    QVERIFY2(waitFor([&] { return shownPixels().size() == 192 * 64; }, 2000), w->property("pixels").typeName());
    const QList<bool> px = shownPixels();
    // Differing dots are counted instead of stopping at the first, so a failure tells whether a
    // few dots or the whole picture is wrong.
    int differ = 0;
    for (int i = 0; i < px.size(); ++i)
        differ += px[i] != (bits[i] == '1');
    QCOMPARE(differ, 0);
    // Repainted while shown: a screen read every 200 ms.
    m_sim.clearLog();
    // In 700 ms a 200 ms period allows about three reads. Asking for two leaves room for a slow
    // machine.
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
    // A read that was under way when the window closed may still finish during this wait. The log
    // is cleared only after it, so each read found later was started by a hidden window.
    QTest::qWait(300);
    m_sim.clearLog();
    QTest::qWait(500);
    QCOMPARE(m_sim.commandLog().filter(QStringLiteral("^PRT_20;")), QStringList());
}

void TestHeightPanel::keys_data()
{
    // The code serves twice: it picks the item, as in "chcKey19", and it is the number the
    // controller must report, as in "key 19 0".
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
    // Mouse events are sent in window coordinates, so the key's centre is mapped from its own
    // coordinates into the scene first.
    const QPoint at = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
    m_sim.hcClearEvents();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    // The press has to arrive before the button is released. This shows that the two are sent
    // separately, so that a key can be held down.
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
    // Only these two names stand for files that exist, and they are written to the temporary
    // directory first. The other values go to the chooser unchanged: an empty path for no choice,
    // or a path where nothing is found.
    if (file == QLatin1String("good") || file == QStringLiteral("固件.bin")) {
        path = m_dir.filePath(file == QLatin1String("good") ? QStringLiteral("chc.bin") : file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("firmware");
    }
    int calls = 0;
    // The chooser is replaced by a function that returns the row's path at once and counts its
    // calls. The count shows that the operator is not asked for a file while the controller is not
    // connected.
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
    // Read without waiting, so the result text has to be in place when the click handler returns.
    QCOMPARE(findNamed(w, QStringLiteral("firmwareResult"))->property("text").toString(), shown);
    QCOMPARE(calls, asked ? 1 : 0);
    // The connected state was set by hand on the shared controller object, so it is set back for
    // the next row.
    h->setConnectState(true);
    w->close();
}

// ---------------------------------------------------------------- settings dialog

void TestHeightPanel::type(const QString &field, const QString &text)
{
    QObject *f = child(field);
    QVERIFY2(f, qPrintable(field));
    // Changing the text from code does not count as typing, so the two signals are invoked by
    // hand: "edited" for the change and "commit" for the end of the input.
    f->setProperty("text", text);
    QMetaObject::invokeMethod(f, "edited");
    QMetaObject::invokeMethod(f, "commit");
}

void TestHeightPanel::click(const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(child(name));
    QVERIFY2(item, qPrintable(name));
    // A real mouse click goes to the item's centre, so the item must be enabled and laid out
    // inside the window. A disabled one would swallow the click silently, which is why it is
    // checked first.
    QVERIFY2(item->isEnabled(), qPrintable(name));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QStringList TestHeightPanel::sentTo2(const std::function<void()> &call)
{
    // The log is cleared first, so only what is sent before call returns is collected. Entries
    // carry the card number in front: "2:^PRT_6;" becomes "^PRT_6;", and entries for other cards
    // are dropped.
    m_sim.clearLog();
    call();
    QStringList out;
    for (const QString &c : m_sim.commandLog())
        if (c.startsWith(QLatin1String("2:")))
            out << c.mid(2);
    return out;
}

namespace {
// Values of the record that travel as they are; the others are lengths and
// speeds in thousandths.
bool plainValue(int i)
{
    // These are positions in the record. At position 22 a value of 12 travels as 12, while at
    // position 0, which is not listed, 7.25 travels as 7250. A new setting with a plain value
    // needs its position added here.
    static const QList<int> plain = {4, 5, 7, 9, 10, 12, 17, 19, 20, 21, 22, 24, 28, 29};
    return plain.contains(i);
}
} // namespace

QStringList TestHeightPanel::record(KHeightController *h)
{
    // Built from the program's copy of the settings, not from the controller. It therefore shows
    // the controller's record only right after that has been read or saved.
    QStringList values;
    for (int i = 0; i < KHeightController::SettingCount; ++i) {
        const double v = h->settingValue(i);
        values << QString::number(plainValue(i) ? int(v) : KHeightController::thousandths(v));
    }
    return values;
}

void TestHeightPanel::shot(QQuickWindow *w, const QString &name)
{
    const QByteArray dir = qgetenv("VARNEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QTest::qWait(100);
    w->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

void TestHeightPanel::dialogFields_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // The rows come in pairs around each limit: 50 is taken and 50.001 refused, 300 taken and 301
    // refused, 60000 taken and 60001 refused. The delay takes whole numbers only, and 3000000000
    // lies beyond what a 32-bit int can hold.
    QTest::newRow("pierce height 12.5") << "firstHeight" << "12.5" << true;
    QTest::newRow("pierce height 0") << "firstHeight" << "0" << true;
    QTest::newRow("pierce height 50") << "firstHeight" << "50" << true;
    QTest::newRow("pierce height 50.001") << "firstHeight" << "50.001" << false;
    QTest::newRow("pierce height negative") << "firstHeight" << "-0.5" << false;
    QTest::newRow("pierce height huge") << "firstHeight" << "1e300" << false;
    QTest::newRow("pierce height infinite") << "firstHeight" << "Infinity" << false;
    QTest::newRow("dock 300") << "dockHeight" << "300" << true;
    QTest::newRow("dock 301") << "dockHeight" << "301" << false;
    QTest::newRow("jump speed 1000") << "jumpSpeed" << "1000" << true;
    QTest::newRow("jump speed 99999999") << "jumpSpeed" << "99999999" << false;
    QTest::newRow("delay 60000") << "firstDelay" << "60000" << true;
    QTest::newRow("delay 60001") << "firstDelay" << "60001" << false;
    QTest::newRow("delay with a fraction") << "firstDelay" << "12.5" << false;
    QTest::newRow("follow level 99") << "followLevel" << "99" << true;
    QTest::newRow("follow level -1") << "followLevel" << "-1" << false;
    QTest::newRow("follow level 3e9") << "followLevel" << "3000000000" << false;
}

// A value inside the field's range reaches the controller's property; one
// outside is refused with one warning and the field shows the old value.
// Nothing is sent by editing.
void TestHeightPanel::dialogFields()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    KHeightController *h = KHeightController::instance();
    // 7 is within the range of every field tested and is not typed by any row, so finding it
    // afterwards proves that the old value was kept.
    QVERIFY(h->setProperty(qPrintable(key), 7));
    QVERIFY(open(QStringLiteral("HeightControllerDialog")));
    const QString name = key + QStringLiteral("Field");
    QCOMPARE(text(name), QStringLiteral("7"));
    QSignalSpy warnings(KDrawingView::instance(), &KDrawingView::notifyWarning);
    // Editing changes only the program's copy. The empty log shows that the controller hears
    // nothing of it.
    const QStringList sent = sentTo2([&] { type(name, typed); });
    QCOMPARE(sent, QStringList());
    if (taken) {
        QCOMPARE(h->property(qPrintable(key)).toDouble(), typed.toDouble());
        QCOMPARE(warnings.count(), 0);
    } else {
        QCOMPARE(h->property(qPrintable(key)).toDouble(), 7.0);
        QCOMPARE(text(name), QStringLiteral("7"));
        // type() invokes both "edited" and "commit", yet the operator must get one warning and not
        // two.
        QCOMPARE(warnings.count(), 1);
        QVERIFY2(warnings.first().first().toString().contains(QStringLiteral("设置失败")),
                 qPrintable(warnings.first().first().toString()));
    }
    m_window->close();
}

// "读取" shows the controller's record; edited fields, a flag and the
// piercing mode go out with "保存" as the record to use ("7;") and then the
// record to store ("8;"); reading again brings the stored values back.
void TestHeightPanel::dialogReadAndSave()
{
    KHeightController *h = KHeightController::instance();
    QVERIFY(open(QStringLiteral("HeightControllerDialog")));
    // The program's copy may still hold values from earlier rows, so the record is read first to
    // have the controller's own values as the base.
    click(QStringLiteral("readButton"));
    const QStringList original = record(h);
    QCOMPARE(original.size(), 30);
    // local values that the controller does not have
    h->setFirstHeight(9.5);
    h->setFollowLevel(3);
    // The setters change the controller object behind the dialog's back, so the fields are told to
    // load their values again.
    QMetaObject::invokeMethod(m_window, "reload");
    QCOMPARE(text(QStringLiteral("firstHeightField")), QStringLiteral("9.5"));
    QStringList sent = sentTo2([&] { click(QStringLiteral("readButton")); });
    QCOMPARE(sent, QStringList{QStringLiteral("^PRT_6;")});
    QCOMPARE(record(h), original);
    // The record holds thousandths while the field shows the length itself, so 7250 would read
    // "7.25".
    QCOMPARE(text(QStringLiteral("firstHeightField")), QString::number(original[0].toInt() / 1000.0));

    type(QStringLiteral("firstHeightField"), QStringLiteral("7.25"));
    type(QStringLiteral("followLevelField"), QStringLiteral("12"));
    // The flag's first state is whatever the controller holds. The click only inverts it, so the
    // expected values are derived from this one.
    const bool thirdWasOn = h->thirdEnable() != 0;
    click(QStringLiteral("thirdEnableField"));
    QCOMPARE(h->thirdEnable(), thirdWasOn ? 0 : 1);
    QObject *mode = child(QStringLiteral("followTypeField"));
    QVERIFY(mode);
    // Setting the index from code does not report a choice by the user. "activated" is therefore
    // invoked as well, and the mode then reaches the controller object.
    mode->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 2));
    QCOMPARE(h->followType(), 2);

    // Four positions change and the rest keep the values just read, which shows that a save sends
    // the whole record. 7.25 becomes 7250, while mode 2 and level 12 go out as they are.
    QStringList expected = original;
    expected[0] = QStringLiteral("7250");
    expected[4] = QStringLiteral("2");
    expected[7] = thirdWasOn ? QStringLiteral("0") : QStringLiteral("1");
    expected[22] = QStringLiteral("12");
    const QString body = expected.join(';') + ';';
    sent = sentTo2([&] { click(QStringLiteral("saveButton")); });
    // Both commands carry the same values, and their order counts: the record is put to use before
    // it is stored.
    QCOMPARE(sent, (QStringList{QStringLiteral("^PRT_7;") + body, QStringLiteral("^PRT_8;") + body}));
    // Storing may end after the command has been answered, so the simulator's count is awaited
    // before the values are read back.
    QVERIFY(waitFor([&] { return m_sim.hcValue("stored") >= 1; }, 3000));

    // the controller keeps them
    h->setFirstHeight(1);
    h->setFollowType(0);
    click(QStringLiteral("readButton"));
    QCOMPARE(record(h), expected);
    QCOMPARE(text(QStringLiteral("firstHeightField")), QStringLiteral("7.25"));
    QCOMPARE(text(QStringLiteral("followLevelField")), QStringLiteral("12"));
    QCOMPARE(child(QStringLiteral("followTypeField"))->property("currentIndex").toInt(), 2);
    QCOMPARE(child(QStringLiteral("thirdEnableField"))->property("checked").toBool(), !thirdWasOn);
    shot(m_window, QStringLiteral("HeightControllerDialog"));

    // a typed value that is refused is not sent: the last valid one goes
    QObject *f = child(QStringLiteral("firstHeightField"));
    // Only the text is set, without the signals that type() invokes, so the save meets a field
    // whose input was never ended. 80 is above the limit of 50, and the record must still begin
    // with 7250.
    f->setProperty("text", QStringLiteral("80"));
    sent = sentTo2([&] { click(QStringLiteral("saveButton")); });
    QCOMPARE(sent.size(), 2);
    QVERIFY2(sent.first().startsWith(QLatin1String("^PRT_7;7250;")), qPrintable(sent.first()));

    // the controller's record as it was
    for (int i = 0; i < original.size(); ++i)
        h->setSettingValue(i, plainValue(i) ? original[i].toDouble() : original[i].toDouble() / 1000.0);
    h->putSetting();
    QCOMPARE(record(h), original);
    m_window->close();
}

void TestHeightPanel::dialogButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sent"); // "" nothing; "follow" / "lift" from the values
    QTest::addColumn<bool>("connected");
    QTest::newRow("home") << "homeButton" << "^PRT_0;" << true;
    QTest::newRow("capacitance calibration") << "capCalButton" << "^PRT_1;" << true;
    QTest::newRow("follow on") << "followOnButton" << "follow" << true;
    QTest::newRow("follow off at the empty-run speed") << "followOffButton" << "lift" << true;
    QTest::newRow("emergency stop") << "stopEmergencyButton" << "^PRT_4;" << true;
    QTest::newRow("reset alarms") << "resetAlarmButton" << "^PRT_15;" << true;
    QTest::newRow("home, not connected") << "homeButton" << "" << false;
    QTest::newRow("follow on, not connected") << "followOnButton" << "" << false;
    QTest::newRow("emergency stop, not connected") << "stopEmergencyButton" << "" << false;
}

// Each button sends its one command, only while the controller answers.
void TestHeightPanel::dialogButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, sent);
    QFETCH(bool, connected);
    KHeightController *h = KHeightController::instance();
    // 120 turns up as 120000 in the follow command that is expected below, because speeds travel
    // in thousandths.
    KUserSetting::instance()->setChcJumpSpeed(120);
    h->refreshStatus();
    QVERIFY(h->connectState());
    QVERIFY(open(QStringLiteral("HeightControllerDialog")));
    // This button stays disabled even while the controller is connected.
    QVERIFY(!child(QStringLiteral("motorCalButton"))->property("enabled").toBool());
    // The expected command is built before the click from the values now in force. Following takes
    // its speed from the user setting, lifting takes it from the controller's own jump speed.
    if (sent == QLatin1String("follow"))
        sent = QStringLiteral("^PRT_17;%1;120000;").arg(KHeightController::thousandths(h->followHeight()));
    else if (sent == QLatin1String("lift"))
        sent = QStringLiteral("^PRT_3;%1;").arg(KHeightController::thousandths(h->jumpSpeed()));
    // Only the program's view of the link changes, and the simulator would still answer. An empty
    // log therefore proves that the command was held back. The button itself stays enabled, since
    // click() insists on that.
    h->setConnectState(connected);
    const QStringList log = sentTo2([&] { click(button); });
    h->setConnectState(true);
    QCOMPARE(log, sent.isEmpty() ? QStringList() : QStringList{sent});
    if (button == QLatin1String("followOnButton") && connected) {
        // the head reaches the sheet: the in-place lamp comes on
        QVERIFY(waitFor([&] {
            h->refreshStatus();
            return child(QStringLiteral("lamp_CuttingInPlaceSignal"))->property("lit").toBool();
        }, 5000));
    }
    // whatever was started ends
    h->stop();
    // Movement or following left over from this row would disturb the next one, so the controller
    // has to be idle before the dialog is closed.
    QVERIFY(waitFor([&] { return m_sim.hcValue("busy") == 0 && m_sim.hcValue("following") == 0; }, 5000));
    h->resetAlarm();
    m_window->close();
}

// A link lost after two failed exchanges is not linked in the title; "重连"
// brings it back.
void TestHeightPanel::dialogReconnect()
{
    KHeightController *h = KHeightController::instance();
    QVERIFY(open(QStringLiteral("HeightControllerDialog")));
    QCOMPARE(m_window->title(), QStringLiteral("调高器(已连接)"));
    m_sim.failExchanges(2);
    h->refreshStatus();
    QVERIFY(h->isDisconnectNet());
    QTRY_COMPARE(m_window->title(), QStringLiteral("调高器(未连接)"));
    click(QStringLiteral("reconnectButton"));
    // A positive value is again the sign that the connection task got through, as in
    // initTestCase(). The state is then read by hand before the title is checked.
    QVERIFY(waitFor([&] { return h->ConnTimeOut() > 0; }, 5000));
    QVERIFY(!h->isDisconnectNet());
    h->refreshStatus();
    QVERIFY(h->connectState());
    QTRY_COMPARE(m_window->title(), QStringLiteral("调高器(已连接)"));
    // the connection task reads the settings; let it end before the next test
    QTest::qWait(200);
    m_window->close();
}

void TestHeightPanel::dialogLamps_data()
{
    QTest::addColumn<int>("alarmBits"); // the simulator's status alarm bits
    QTest::addColumn<QString>("lamp");
    QTest::addColumn<QString>("systemError");
    // Each row sets a single bit, so a lamp wired to the wrong alarm shows at once. The collision
    // has no lamp among those checked and appears in the system error text instead.
    QTest::newRow("servo") << 1 << "lamp_MotorAlarm" << "无";
    QTest::newRow("encoder") << 2 << "lamp_QeiAlarm" << "无";
    QTest::newRow("upper limit") << 4 << "lamp_UpperLimitAlarm" << "无";
    QTest::newRow("lower limit") << 8 << "lamp_LowerLimitAlarm" << "无";
    QTest::newRow("collision") << 16 << "" << "碰撞";
    QTest::newRow("coordinate") << 32 << "lamp_CoordinateErrorAlarm" << "无";
    QTest::newRow("over-travel") << 64 << "lamp_OvertravelAlarm" << "无";
    QTest::newRow("capacitance small") << 128 << "lamp_CapSmallAlarm" << "无";
    QTest::newRow("none") << 0 << "" << "无";
}

// One status alarm lights its own lamp and no other alarm lamp.
void TestHeightPanel::dialogLamps()
{
    QFETCH(int, alarmBits);
    QFETCH(QString, lamp);
    QFETCH(QString, systemError);
    KHeightController *h = KHeightController::instance();
    QVERIFY(open(QStringLiteral("HeightControllerDialog")));
    QCOMPARE(m_sim.hcFault("status_alarms", alarmBits), 0);
    h->refreshStatus();
    QVERIFY(h->connectState());
    // Each of the seven lamps is checked in each row, lit or not. With bit 4 only
    // lamp_UpperLimitAlarm may be lit; an empty lamp name matches none of them, so all seven must
    // be dark.
    for (const char *name : {"lamp_MotorAlarm", "lamp_QeiAlarm", "lamp_UpperLimitAlarm", "lamp_LowerLimitAlarm",
                             "lamp_CoordinateErrorAlarm", "lamp_OvertravelAlarm", "lamp_CapSmallAlarm"}) {
        QObject *l = child(QLatin1String(name));
        QVERIFY2(l, name);
        QTRY_COMPARE_WITH_TIMEOUT(l->property("lit").toBool(), lamp == QLatin1String(name), 2000);
    }
    QTRY_COMPARE(text(QStringLiteral("systemErrorText")), QStringLiteral("系统报警：") + systemError);
    QCOMPARE(text(QStringLiteral("heightText")),
             QStringLiteral("当前高度：%1 mm").arg(h->currentHeight(), 0, 'f', 3));
    // The alarm is cleared in the simulator and read once more, so that neither side carries it
    // into the next row.
    m_sim.hcFault("status_alarms", 0);
    h->refreshStatus();
    m_window->close();
}

void TestHeightPanel::dialogCalibration_data()
{
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QString>("finished");
    QTest::newRow("over a sheet") << true << "标定曲线优";
    QTest::newRow("no sheet") << false << "标定失败";
}

// "电容标定" starts the calibration: the text reads "标定进行中" until the
// controller reports the curve.
void TestHeightPanel::dialogCalibration()
{
    QFETCH(bool, sheet);
    QFETCH(QString, finished);
    KHeightController *h = KHeightController::instance();
    QVERIFY(open(QStringLiteral("HeightControllerDialog")));
    QCOMPARE(m_sim.hcFault("no_sheet", sheet ? 0 : 1), 0);
    // The delay has to be set before the calibration starts. It keeps the calibration going long
    // enough for the text in between to be seen, and is set to 1500 once the result is in.
    QCOMPARE(m_sim.hcDelay("calibration", 20000), 0);
    click(QStringLiteral("capCalButton"));
    h->refreshStatus();
    QTRY_COMPARE(text(QStringLiteral("calibrationText")), QStringLiteral("标定曲线：标定进行中"));
    QCOMPARE(h->calibrationStatus(), 16);
    // 16 is the state while the calibration runs. Any other value ends the wait, so success and
    // failure both get through, and the text then tells which it was.
    QVERIFY(waitFor([&] {
        h->refreshStatus();
        return h->calibrationStatus() != 16;
    }, 10000));
    QTRY_COMPARE(text(QStringLiteral("calibrationText")), QStringLiteral("标定曲线：") + finished);
    // finished either way
    QTRY_VERIFY(child(QStringLiteral("lamp_CapCalFinish"))->property("lit").toBool());
    m_sim.hcDelay("calibration", 1500);
    m_sim.hcFault("no_sheet", 0);
    // confirmed twice on the controller, which then takes other work
    for (int i = 0; i < 2; ++i) {
        // false is the press and true the release, matching the 0 and 1 of the event list. Leaving
        // out the release would leave the key held down.
        h->sendKeyState(25, false);
        h->sendKeyState(25, true);
    }
    QVERIFY(waitFor([&] { return m_sim.hcEventTexts().contains(QStringLiteral("calibration released")); }, 2000));
    h->stop();
    QTest::qWait(50);
    m_window->close();
}

// ---------------------------------------------------------------- main panel

QQuickView *TestHeightPanel::panelView()
{
    // The panel is built on first use and kept for the later tests, so changes made to it or to
    // the shared controller objects carry over.
    if (m_panel)
        return m_panel.get();
    if (m_window)
        m_window->close();
    auto view = std::make_unique<QQuickView>(m_engine.get(), nullptr);
    view->resize(320, 720);
    // The wrapper plays the main window: the panel finds an item named mainWindow whose dialog()
    // knows the controller's dialog and returns null for other names. The URL given with the text
    // places it in qrc:/src/resource/, so that MainControlPanel is found there as a neighbouring
    // type.
    QQmlComponent wrapper(m_engine.get());
    // The main window's dialog lookup, with the controller's panel.
    wrapper.setData("import QtQuick 2.15\n"
                    "Item { id: mainWindow; width: 320; height: 720\n"
                    "  function dialog(name) { return name === \"HeightControllerDialog\" ? chc.item : null }\n"
                    "  Loader { id: chc; source: \"qrc:/src/resource/HeightControllerDialog.qml\" }\n"
                    "  MainControlPanel { objectName: \"panel\"; width: 300 } }\n",
                    QUrl(QStringLiteral("qrc:/src/resource/HeightPanelProbe.qml")));
    auto *root = qobject_cast<QQuickItem *>(wrapper.create(m_engine->rootContext()));
    if (!root) {
        qWarning() << wrapper.errorString();
        return nullptr;
    }
    // The finished item is handed to the view directly, without a URL to load. The wrapper
    // component can then go out of scope while its item lives on.
    view->setContent(QUrl(), nullptr, root);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    // Stored only once the window is on the screen, so after a failure the next call tries again
    // from the start.
    m_panel = std::move(view);
    return m_panel.get();
}

// "Z回原" holds the controller's home key while pressed; it is off while a
// job runs.
void TestHeightPanel::panelZHome()
{
    QQuickView *v = panelView();
    QVERIFY(v);
    auto *b = v->rootObject()->findChild<QQuickItem *>(QStringLiteral("zHomeButton"));
    QVERIFY(b);
    QCOMPARE(b->property("text").toString(), QStringLiteral("Z回原"));
    const QPoint at = b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint();
    m_sim.hcClearEvents();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(waitFor([&] { return keyEvents().size() == 1; }, 1000));
    QCOMPARE(keyEvents(), QStringList{QStringLiteral("key 19 0")});
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(waitFor([&] { return keyEvents().size() == 2; }, 1000));
    QCOMPARE(keyEvents(), (QStringList{QStringLiteral("key 19 0"), QStringLiteral("key 19 1")}));
    KCutter *cutter = KCutter::instance();
    // The running flag is set without a real job, which is enough to switch off both Z buttons.
    cutter->setIsRunning(true);
    QTRY_VERIFY(!b->isEnabled());
    QVERIFY(!v->rootObject()->findChild<QQuickItem *>(QStringLiteral("zCalibrateButton"))->isEnabled());
    m_sim.hcClearEvents();
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
    // Leaves time for a key sent by mistake to show up. Checking the list at once could miss it.
    QTest::qWait(100);
    QCOMPARE(keyEvents(), QStringList());
    cutter->setIsRunning(false);
    QTRY_VERIFY(b->isEnabled());
    // let the controller's home end
    QTest::qWait(200);
}

// "Z标定" opens the controller's dialog and runs the one-key calibration:
// the operator confirms, the head follows down, the calibration keys go out
// and the controller is released at the end.
void TestHeightPanel::panelZCalibrate()
{
    QQuickView *v = panelView();
    QVERIFY(v);
    KHeightController *h = KHeightController::instance();
    h->refreshStatus();
    QVERIFY(h->connectState());
    auto *b = v->rootObject()->findChild<QQuickItem *>(QStringLiteral("zCalibrateButton"));
    QVERIFY(b);
    QVariant found;
    // Asks the same lookup function that the panel uses, so this is the very window the button is
    // going to open. It has to be hidden first, or its being visible later would prove nothing.
    QVERIFY(QMetaObject::invokeMethod(v->rootObject(), "dialog", Q_RETURN_ARG(QVariant, found),
                                      Q_ARG(QVariant, QStringLiteral("HeightControllerDialog"))));
    auto *chc = qobject_cast<QQuickWindow *>(found.value<QObject *>());
    QVERIFY(chc && !chc->isVisible());
    // The answer has to be ready before the click, because the question is asked while the click
    // is being handled.
    KMessageService::setScripted({KMessageService::Yes});
    m_sim.hcClearEvents();
    KCutter *cutter = KCutter::instance();
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint());
    QVERIFY(chc->isVisible());
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(KMessageService::asked().first().text, QStringLiteral("请确认Vx-RYN-210下方有板且能跟随,确认开始标定？"));
    // The calibration goes on after the click returns. The flag falls when it is over, and only
    // then is the list of keys complete.
    QVERIFY(waitFor([&] { return !cutter->isOneKeyCalibrating(); }, 20000));
    // Cutting the first four characters turns "key 25 0" into "25 0". The expected order is keys 1
    // and 2 once each, then key 25 three times, with a release after every press.
    QStringList keys;
    for (const QString &k : keyEvents())
        keys << k.mid(4);
    QVERIFY2(keys == (QStringList{"1 0", "1 1", "2 0", "2 1", "25 0", "25 1", "25 0", "25 1", "25 0", "25 1"}),
             qPrintable(m_sim.hcEventTexts().join('|')));
    QVERIFY(m_sim.hcEventTexts().contains(QStringLiteral("calibration finished")));
    shot(chc, QStringLiteral("HeightControllerDialog_calibrated"));
    chc->close();
    KMessageService::setScripted({});
}

// A "hyd" controller has its own display program: the dialog stays
// closed, and the calibration's question is still asked (answered No here).
void TestHeightPanel::panelZCalibrateHyd()
{
    QQuickView *v = panelView();
    QVERIFY(v);
    KHeightController *h = KHeightController::instance();
    // Only the type is changed, on the shared controller object, and the panel stays the same. It
    // is set back to "vxc" at the end.
    h->setChcType(QStringLiteral("hyd"));
    auto *b = v->rootObject()->findChild<QQuickItem *>(QStringLiteral("zCalibrateButton"));
    QVERIFY(b);
    QVariant found;
    QVERIFY(QMetaObject::invokeMethod(v->rootObject(), "dialog", Q_RETURN_ARG(QVariant, found),
                                      Q_ARG(QVariant, QStringLiteral("HeightControllerDialog"))));
    auto *chc = qobject_cast<QQuickWindow *>(found.value<QObject *>());
    QVERIFY(chc && !chc->isVisible());
    KMessageService::setScripted({KMessageService::No});
    m_sim.hcClearEvents();
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint());
    QVERIFY(!chc->isVisible());
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(KMessageService::asked().first().text, QStringLiteral("请确认Vx-RYN-210下方有板且能跟随,确认开始标定？"));
    // After the No, neither the calibration flag nor a key press may remain, so the refusal has to
    // take effect before anything is sent.
    QVERIFY(!KCutter::instance()->isOneKeyCalibrating());
    QCOMPARE(keyEvents(), QStringList());
    h->setChcType(QStringLiteral("vxc"));
    KMessageService::setScripted({});
}

QTEST_MAIN(TestHeightPanel)
#include "test_heightpanel.moc"

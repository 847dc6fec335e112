// Start-up rules that do not need a running program: the build-date text, the
// axis-5 drive recovery condition, the file opened at start, the
// single-instance guard, the height-controller stub API and the choice of the
// early message path.

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

#include "kearlymessage.h"
#include "krynapi.h"
#include "ksingleinstance.h"
#include "kstartup.h"

// Calls the start-up functions and small classes directly and compares what they return with
// tables of cases. A slot ending in _data fills the rows for the slot of the same name. The slots
// share one process, so those that change environment variables clear them or put them back at
// their end, and the lock and plugin tests work in temporary folders of their own. The files named
// by the start-file rows live in a member, because they must outlast the slot that creates them.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void buildDate_data();
    void buildDate();
    void buildDateOfThisBuild();
    void axis5Recovery_data();
    void axis5Recovery();
    void startFile_data();
    void startFile();
    void sceneChoice_data();
    void sceneChoice();
    void guardHeldOnce();
    void guardTakenOverAfterRelease();
    void guardFailsWithoutFolder();
    void rynApi();
    void rynApiLogsKeys_data();
    void rynApiLogsKeys();
    void earlyBox_data();
    void earlyBox();
    void startupPlugins_data();
    void startupPlugins();
    void loadAheadKeepsGoing_data();
    void loadAheadKeepsGoing();

private:
    // The start-file rows carry only paths, and they run after startFile_data has returned. A
    // local folder there would be deleted with its files before the first row ran; this one goes
    // with the test object.
    QTemporaryDir m_files;
};

void TestRules::buildDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("this build") << "Jul 21 2025" << "14:37:32" << "2025-07-21  14:37:32";
    // A day below ten is padded with a space, so two spaces stand in a row. The empty part between
    // them must not count, or the date would have four parts and be refused; the day comes out as
    // 05.
    QTest::newRow("day padded with a space") << "Mar  5 2024" << "09:01:02" << "2024-03-05  09:01:02";
    QTest::newRow("december") << "Dec 31 1999" << "23:59:59" << "1999-12-31  23:59:59";
    // An unknown month gives 00 and not "Invalid Date". In these rows only a wrong number of parts
    // makes the whole date invalid.
    QTest::newRow("unknown month") << "Foo 12 2025" << "10:00:00" << "2025-00-12  10:00:00";
    QTest::newRow("month names are case-sensitive") << "jul 21 2025" << "10:00:00" << "2025-00-21  10:00:00";
    // A day that cannot be read becomes 00 in the same way, and the month and year are kept.
    QTest::newRow("day not a number") << "Jan xx 2025" << "10:00:00" << "2025-01-00  10:00:00";
    QTest::newRow("two parts") << "Jul 2025" << "10:00:00" << "Invalid Date";
    QTest::newRow("four parts") << "Jul 21 2025 x" << "10:00:00" << "Invalid Date";
    QTest::newRow("empty") << "" << "10:00:00" << "Invalid Date";
}

void TestRules::buildDate()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QCOMPARE(buildDateText(date, time), expected);
}

void TestRules::buildDateOfThisBuild()
{
    const QString text = buildDateText();
    // The month pattern leaves out 00, the value given for an unknown month name, so this fails if
    // the compiler's month text is not recognised. The day is checked only for having two digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])-\\d{2}  \\d{2}:\\d{2}:\\d{2}$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    // Three non-empty parts are what the conversion needs; an extra one would give "Invalid Date".
    QCOMPARE(buildDateRaw().split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 3);
}

void TestRules::axis5Recovery_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("returnZeroFinish");
    QTest::addColumn<bool>("recover");
    // This is the only row that asks for recovery: the answer must be exactly this text and the
    // homing flag exactly 0.
    QTest::newRow("6.0000, not homed") << "6.0000" << 0 << true;
    QTest::newRow("6.0000, homed") << "6.0000" << 1 << false;
    // The flag is compared with 0 and not with 1, so -1 also rules recovery out.
    QTest::newRow("6.0000, other non-zero") << "6.0000" << -1 << false;
    // The answer is compared as text, not as a number: 6, 6.000 and 6.00000 have the same value
    // and are all refused, as is the right text with a space or line break around it.
    QTest::newRow("6") << "6" << 0 << false;
    QTest::newRow("6.000") << "6.000" << 0 << false;
    QTest::newRow("6.00000") << "6.00000" << 0 << false;
    QTest::newRow("with space") << " 6.0000" << 0 << false;
    QTest::newRow("with newline") << "6.0000\n" << 0 << false;
    QTest::newRow("other value") << "5.0000" << 0 << false;
    QTest::newRow("empty (card not connected)") << "" << 0 << false;
}

void TestRules::axis5Recovery()
{
    QFETCH(QString, answer);
    QFETCH(int, returnZeroFinish);
    QFETCH(bool, recover);
    QCOMPARE(needsAxis5DriveRecovery(answer, returnZeroFinish), recover);
}

void TestRules::startFile_data()
{
    QVERIFY(m_files.isValid());
    const QString a = m_files.filePath(QStringLiteral("a.vxc"));
    const QString b = m_files.filePath(QStringLiteral("b.vxc"));
    // Opening for writing is enough to create the files. They stay empty, and the rows still
    // expect them to be chosen, so the choice must not depend on content.
    for (const QString &f : {a, b}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Only the path is made here; the file must never be created, as two rows rely on its absence.
    const QString missing = m_files.filePath(QStringLiteral("missing.vxc"));
    const QString folder = m_files.path();

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("argument exists") << QStringList{a} << false << QStringList{} << a;
    QTest::newRow("argument wins over recent") << QStringList{a} << true << QStringList{b} << a;
    QTest::newRow("only the first argument") << QStringList{a, b} << false << QStringList{} << a;
    // An argument that cannot be used ends the choice with an empty text. The recent list counts
    // only when there is no argument at all, even with auto open on.
    QTest::newRow("missing argument, no fallback") << QStringList{missing} << true << QStringList{b} << QString();
    QTest::newRow("argument is a folder") << QStringList{folder} << true << QStringList{b} << QString();
    // The first entry of the recent list is taken, so b is expected before a.
    QTest::newRow("no argument, auto open") << QStringList{} << true << QStringList{b, a} << b;
    QTest::newRow("no argument, auto open off") << QStringList{} << false << QStringList{b} << QString();
    QTest::newRow("auto open, empty list") << QStringList{} << true << QStringList{} << QString();
    // Although a exists, the answer is empty: only the head of the list is looked at, and a
    // missing file there is not replaced by the next one.
    QTest::newRow("first recent missing, later not tried") << QStringList{} << true << QStringList{missing, a}
                                                           << QString();
    QTest::newRow("empty first recent") << QStringList{} << true << QStringList{QString(), a} << QString();
}

void TestRules::startFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, autoOpen);
    QFETCH(QStringList, recent);
    QFETCH(QString, expected);
    QCOMPARE(chooseStartFile(arguments, autoOpen, recent), expected);
}

void TestRules::sceneChoice_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("quickBackend");
    QTest::addColumn<QString>("glIntegration");
    QTest::addColumn<bool>("graphicsDevice");
    QTest::addColumn<bool>("software");
    QTest::addColumn<bool>("noOpenGL");
    // Headless: software, whatever the machine; nothing to say to X11.
    QTest::newRow("offscreen") << "offscreen" << "" << "" << true << true << false;
    // The platform text may carry arguments after a colon, and only the name before it decides.
    // With the whole text compared, this row would not count as headless.
    QTest::newRow("minimal with arguments") << "minimal:enable_fonts" << "" << "" << false << true << false;
    // A backend that was asked for is left alone, so softwareScene is false here: it tells whether
    // the program must choose software itself, not whether software is used.
    QTest::newRow("offscreen, backend asked for") << "offscreen" << "software" << "" << false << false << false;
    // X11 with a graphics card: the default scene graph on OpenGL.
    QTest::newRow("default platform, device") << "" << "" << "" << true << false << false;
    QTest::newRow("xcb, device") << "xcb" << "" << "" << true << false << false;
    // X11 without one (a virtual frame buffer, a remote display).
    QTest::newRow("default platform, no device") << "" << "" << "" << false << true << true;
    QTest::newRow("xcb with arguments, no device") << "xcb:foo" << "" << "" << false << true << true;
    // The two answers are independent. The software scene was already asked for, so it is not
    // chosen again, but the OpenGL integration still has to be turned off.
    QTest::newRow("software asked for, no device") << "xcb" << "software" << "" << false << false << true;
    // Another backend may need OpenGL, so neither answer interferes with it.
    QTest::newRow("other backend asked for, no device") << "xcb" << "rhi" << "" << false << false << false;
    // Naming an integration keeps it from being turned off, but with no graphics device the
    // software scene is still chosen.
    QTest::newRow("OpenGL integration asked for") << "xcb" << "" << "glx" << false << true << false;
    // Other platforms are left to Qt.
    QTest::newRow("wayland, no device") << "wayland" << "" << "" << false << false << false;
    QTest::newRow("eglfs, no device") << "eglfs" << "" << "" << false << false << false;
}

void TestRules::sceneChoice()
{
    QFETCH(QString, platform);
    QFETCH(QString, quickBackend);
    QFETCH(QString, glIntegration);
    QFETCH(bool, graphicsDevice);
    QFETCH(bool, software);
    QFETCH(bool, noOpenGL);
    // The platform, the requests and the device all come in as arguments, so every combination can
    // be tried on any machine.
    const KSceneChoice choice = chooseScene(platform, quickBackend, glIntegration, graphicsDevice);
    QCOMPARE(choice.softwareScene, software);
    QCOMPARE(choice.noOpenGLIntegration, noOpenGL);
}

void TestRules::guardHeldOnce()
{
    QTemporaryDir lockDir;
    // The variable is set before the guards are made and points to a fresh folder, so a program
    // running on this machine cannot hold the same lock.
    qputenv("VARNEX_LOCK_DIR", QFile::encodeName(lockDir.path()));
    KSingleInstance first(QStringLiteral("Tessaly SingleInstance Varnex Mutex"));
    KSingleInstance second(QStringLiteral("Tessaly SingleInstance Varnex Mutex"));
    KSingleInstance other(QStringLiteral("Another Guard"));
    QCOMPARE(first.lockFilePath(),
             QDir(lockDir.path()).filePath(QStringLiteral("Tessaly SingleInstance Varnex Mutex.lock")));
    QCOMPARE(first.acquire(), KSingleInstance::Acquired);
    QCOMPARE(first.acquire(), KSingleInstance::Acquired); // already held by this guard
    // The second guard has the same name and lives in the same process, and is still refused: the
    // lock belongs to the guard object that took it, not to the process.
    QCOMPARE(second.acquire(), KSingleInstance::AlreadyRunning);
    QVERIFY(!second.isHeld());
    // A different name means a different lock file, so this guard is free to take its own while
    // the first is held.
    QCOMPARE(other.acquire(), KSingleInstance::Acquired);
    // The folder is deleted when the slot ends, so the variable must not go on naming it for later
    // slots.
    qunsetenv("VARNEX_LOCK_DIR");
}

void TestRules::guardTakenOverAfterRelease()
{
    QTemporaryDir lockDir;
    qputenv("VARNEX_LOCK_DIR", QFile::encodeName(lockDir.path()));
    {
        KSingleInstance first(QStringLiteral("guard"));
        QCOMPARE(first.acquire(), KSingleInstance::Acquired);
        // The first guard is still alive here, so it is the call to release alone that frees the
        // lock for the second.
        first.release();
        KSingleInstance second(QStringLiteral("guard"));
        QCOMPARE(second.acquire(), KSingleInstance::Acquired);
    } // the destructor lets go as well
    // At the closing brace it was the second guard that held the lock, without having called
    // release. The third can only succeed if destroying the second gave it up.
    KSingleInstance third(QStringLiteral("guard"));
    QCOMPARE(third.acquire(), KSingleInstance::Acquired);
    // The guard file stays; only the lock on it comes and goes.
    QVERIFY(QFile::exists(third.lockFilePath()));
    qunsetenv("VARNEX_LOCK_DIR");
}

void TestRules::guardFailsWithoutFolder()
{
    QTemporaryDir dir;
    // A folder below a plain file can never exist.
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The path runs through "plain", which exists as a file, so creating the folder fails whatever
    // rights the user has. A merely missing folder would not do, as it might be created.
    qputenv("VARNEX_LOCK_DIR", QFile::encodeName(file + QStringLiteral("/sub")));
    KSingleInstance guard(QStringLiteral("guard"));
    // Failed is kept apart from AlreadyRunning, so a caller can tell a lock that could not be
    // tried from one held by another instance.
    QCOMPARE(guard.acquire(), KSingleInstance::Failed);
    QVERIFY(!guard.isHeld());
    // The text must name the lock file, which is the guard's name with ".lock" added.
    QVERIFY(guard.errorString().contains(QStringLiteral("guard.lock")));
    qunsetenv("VARNEX_LOCK_DIR");
    // With the variable gone the folder falls back to the system's temporary one. This also shows
    // that the variable is read at the call and not remembered from the guard above.
    QCOMPARE(KSingleInstance::lockDirectory(), QDir::tempPath());
}

void TestRules::rynApi()
{
    KRynApi api;
    QCOMPARE(api.getStatus(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(api.getSettings(), (QList<int>{1, 2, 3}));
    const QList<int> params = api.getScreenParams();
    QCOMPARE(params.size(), 38);
    // The size and the count of zeros together prove that the list is 38 zeros and nothing else.
    QCOMPARE(params.count(0), 38);
    QCOMPARE(api.getUIfactor(), 1.0);
    // Every member is a slot, so QML can call it by name.
    for (const char *slot : {"getStatus()", "getSettings()", "getScreenParams()", "sendKeyState(int,bool)",
                             "getKeyState(int,bool)", "getUIfactor()"}) {
        // The signatures must be in Qt's normalised form, without a space after the comma;
        // otherwise the lookup gives -1 even for a slot that exists.
        const int index = api.metaObject()->indexOfSlot(slot);
        QVERIFY2(index >= 0, slot);
    }
    // The count includes the properties inherited from QObject, so equal counts mean the class
    // adds none of its own.
    QCOMPARE(api.metaObject()->propertyCount(), QObject::staticMetaObject.propertyCount());
}

void TestRules::rynApiLogsKeys_data()
{
    QTest::addColumn<bool>("send");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QString>("message");
    QTest::newRow("send pressed") << true << 7 << true << "sendKeyState 7 true";
    // The key is logged as a signed number and the state as a word, so -3 and false give
    // "sendKeyState -3 false".
    QTest::newRow("send released") << true << -3 << false << "sendKeyState -3 false";
    QTest::newRow("get pressed") << false << 12 << true << "getKeyState 12 true";
    QTest::newRow("get released") << false << 0 << false << "getKeyState 0 false";
}

void TestRules::rynApiLogsKeys()
{
    QFETCH(bool, send);
    QFETCH(int, key);
    QFETCH(bool, pressed);
    QFETCH(QString, message);
    KRynApi api;
    // The expected message must be announced before the call. QtTest then fails the row if exactly
    // this text does not come at the info level, which makes this line the check itself.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(message));
    if (send)
        api.sendKeyState(key, pressed);
    else
        api.getKeyState(key, pressed);
}

void TestRules::earlyBox_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("box");
    // A headless platform wins over a display that is there: no box could be seen, so the answer
    // is no.
    QTest::newRow("offscreen with display") << QByteArray("offscreen") << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("minimal") << QByteArray("minimal") << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("no display") << QByteArray() << QByteArray() << QByteArray() << false;
    // With no platform named, a display alone is enough.
    QTest::newRow("x display") << QByteArray() << QByteArray(":0") << QByteArray() << true;
    QTest::newRow("xcb named") << QByteArray("xcb") << QByteArray(":1") << QByteArray() << true;
    QTest::newRow("wayland only") << QByteArray("wayland") << QByteArray() << QByteArray("wayland-0") << true;
    QTest::newRow("offscreen, wayland") << QByteArray("offscreen") << QByteArray() << QByteArray("wayland-0")
                                        << false;
}

void TestRules::earlyBox()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, box);
    // The three variables belong to the whole test process, so they are kept here and put back
    // after the check for the slots that follow.
    const QByteArray oldPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    const QByteArray oldWayland = qgetenv("WAYLAND_DISPLAY");
    // An empty value removes the variable, so an empty cell in a row means "not set" and not "set
    // to nothing".
    auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("QT_QPA_PLATFORM", platform);
    set("DISPLAY", display);
    set("WAYLAND_DISPLAY", wayland);
    // This test runs without an application object, as the program does
    // when it needs the early path.
    QCOMPARE(KEarlyMessage::canShowBox(), box);
    set("QT_QPA_PLATFORM", oldPlatform);
    set("DISPLAY", oldDisplay);
    set("WAYLAND_DISPLAY", oldWayland);
}

// "@" in a row stands for the row's own folder.
void TestRules::startupPlugins_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("pluginDir");
    QTest::addColumn<QString>("qmlDir");
    QTest::addColumn<bool>("overrides");
    QTest::addColumn<QStringList>("expected");
    // The list mixes wanted files with ones that must be passed over: another SQL driver, a text
    // file and the controls' module. It names libqsvg.so before libqgif.so, so that sorting by
    // name shows in the result.
    const QStringList all{"plugins/sqldrivers/libqsqlite.so",
                          "plugins/sqldrivers/libqpsql.so",
                          "plugins/imageformats/libqsvg.so",
                          "plugins/imageformats/libqgif.so",
                          "plugins/imageformats/README.txt",
                          "qml/QtQuick.2/libqtquick2plugin.so",
                          "qml/QtQuick/Window.2/libwindowplugin.so",
                          "qml/QtQml/libqmlplugin.so",
                          "qml/QtQuick/Layouts/libqquicklayoutsplugin.so",
                          "qml/QtQuick/Controls.2/libqtquickcontrols2plugin.so"};
    const QStringList inOrder{"@/plugins/sqldrivers/libqsqlite.so",
                              "@/plugins/imageformats/libqgif.so",
                              "@/plugins/imageformats/libqsvg.so",
                              "@/qml/QtQuick.2/libqtquick2plugin.so",
                              "@/qml/QtQuick/Window.2/libwindowplugin.so",
                              "@/qml/QtQml/libqmlplugin.so",
                              "@/qml/QtQuick/Layouts/libqquicklayoutsplugin.so"};
    // The SQLite driver first, the image formats by name, the QML modules
    // that start nothing at load; other drivers, other files and the
    // controls' module (it starts a routine when loaded) are left to Qt.
    QTest::newRow("whole tree") << all << QStringList() << "@/plugins" << "@/qml" << false << inOrder;
    // The expected paths are the same as for the whole tree, so the folders must be cleaned of the
    // trailing slash and the "./" before file names are added.
    QTest::newRow("folders with a trailing slash and a dot")
        << all << QStringList() << "@/plugins/" << "@/./qml" << false << inOrder;
    QTest::newRow("no SQLite driver") << QStringList(all.mid(1)) << QStringList() << "@/plugins" << "@/qml" << false
                                      << QStringList(inOrder.mid(1));
    QTest::newRow("only some QML modules")
        << QStringList{"plugins/sqldrivers/libqsqlite.so", "qml/QtQml/libqmlplugin.so"} << QStringList()
        << "@/plugins" << "@/qml" << false
        << QStringList{"@/plugins/sqldrivers/libqsqlite.so", "@/qml/QtQml/libqmlplugin.so"};
    // Both folders have names that would qualify as plugins, one of them the SQLite driver's own.
    // Only regular files count, so the GIF format is all that remains.
    QTest::newRow("a folder named like a plugin")
        << QStringList{"plugins/imageformats/libqgif.so"}
        << QStringList{"plugins/imageformats/libqdir.so", "plugins/sqldrivers/libqsqlite.so"} << "@/plugins"
        << "@/qml" << false << QStringList{"@/plugins/imageformats/libqgif.so"};
    // The program's own QML modules come before Qt's: none of Qt's ahead.
    QTest::newRow("program's own qml folder")
        << all << QStringList{"bin/qml"} << "@/plugins" << "@/qml" << false << QStringList(inOrder.mid(0, 3));
    // The qmldir file is what makes a folder a QML module. One such module beside the program
    // drops all of Qt's QML plugins from the list, leaving the first three entries: the SQLite
    // driver and the two image formats.
    QTest::newRow("a module beside the program")
        << QStringList(all + QStringList{"bin/QtQuick/Layouts/qmldir"}) << QStringList() << "@/plugins" << "@/qml"
        << false << QStringList(inOrder.mid(0, 3));
    // Without a qmldir the folder is no module, so the full list is expected again.
    QTest::newRow("a folder beside the program named like a module, without its qmldir")
        << all << QStringList{"bin/QtQuick/Layouts"} << "@/plugins" << "@/qml" << false << inOrder;
    QTest::newRow("an image format that is not Qt's")
        << QStringList{"plugins/imageformats/libkimg_xcf.so", "plugins/imageformats/libqjpeg.so"} << QStringList()
        << "@/plugins" << "@/qml" << false << QStringList{"@/plugins/imageformats/libqjpeg.so"};
    QTest::newRow("empty folders") << QStringList() << QStringList{"plugins", "qml"} << "@/plugins" << "@/qml"
                                   << false << QStringList();
    QTest::newRow("folders missing") << QStringList() << QStringList() << "@/plugins" << "@/qml" << false
                                     << QStringList();
    // Qt would look elsewhere first, or cannot say where it looks.
    QTest::newRow("overridden by the environment") << all << QStringList() << "@/plugins" << "@/qml" << true
                                                   << QStringList();
    // One missing folder empties the whole list: the QML plugins are not taken either, although
    // their folder is known.
    QTest::newRow("no plugin folder") << all << QStringList() << "" << "@/qml" << false << QStringList();
    QTest::newRow("no qml folder") << all << QStringList() << "@/plugins" << "" << false << QStringList();
    // These texts hold no "@", so they reach the function as relative paths. They are refused
    // outright and not resolved against the current folder.
    QTest::newRow("relative folders") << all << QStringList() << "plugins" << "qml" << false << QStringList();
}

void TestRules::startupPlugins()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, pluginDir);
    QFETCH(QString, qmlDir);
    QFETCH(bool, overrides);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    for (const QString &folder : folders)
        QVERIFY(dir.mkpath(folder));
    // The plugins are created as empty files. The function under test only picks paths by place,
    // name and kind, so nothing here has to be loadable.
    for (const QString &file : files) {
        QVERIFY(dir.mkpath(QFileInfo(file).path()));
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The text is taken by value because replace changes the string it is called on; the row's own
    // string stays as it was.
    const auto place = [&root](QString text) { return text.replace(QLatin1Char('@'), root.path()); };
    QStringList placed;
    for (const QString &e : expected)
        placed.append(place(e));
    // Lists are compared entry by entry, so the order counts as well as the set of files. The last
    // argument stands for the program's own folder, where the rows with "bin/" put their modules.
    QCOMPARE(startupPluginFiles(place(pluginDir), place(qmlDir), overrides, dir.filePath(QStringLiteral("bin"))),
             placed);
}

void TestRules::loadAheadKeepsGoing_data()
{
    QTest::addColumn<QStringList>("names");
    // Files that are no library, or not there, are passed over: the ones
    // after them are still loaded, and the thread ends.
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("library alone") << QStringList{"@lib"};
    QTest::newRow("missing, then the library") << QStringList{"missing.so", "@lib"};
    QTest::newRow("empty file, text file, folder, then the library")
        << QStringList{"empty.so", "text.so", "folder.so", "@lib"};
    // The name with a NUL needs QStringLiteral, as a plain literal would be cut at the NUL and
    // become just "bad". The empty name turns into the path of the row's folder itself. Naming the
    // library twice must do no harm.
    QTest::newRow("empty name, NUL in a name, the library twice")
        << QStringList{"", QStringLiteral("bad\0name.so"), "@lib", "@lib"};
}

void TestRules::loadAheadKeepsGoing()
{
    QFETCH(QStringList, names);
    // A small library, copied into the row's folder so that no earlier row
    // (nor anything else here) has loaded this copy: the SQLite driver.
    const QString driver = QLibraryInfo::location(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/sqldrivers/libqsqlite.so");
    // A machine without the driver has nothing suitable to load, so the row is skipped and not
    // failed.
    if (!QFileInfo(driver).isFile())
        QSKIP("no SQLite driver on this machine");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    const QString library = dir.filePath(QStringLiteral("lib.so"));
    QVERIFY(QFile::copy(driver, library));
    // With RTLD_NOLOAD dlopen loads nothing and gives a handle only if the library is already in
    // the process. A null here proves the starting state; otherwise the check at the end could
    // pass without loadAhead doing anything.
    QVERIFY(!dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_NOLOAD));
    QVERIFY(dir.mkpath(QStringLiteral("folder.so")));
    QFile empty(dir.filePath(QStringLiteral("empty.so")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    QFile text(dir.filePath(QStringLiteral("text.so")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a library\n") > 0);
    text.close();
    QStringList paths;
    // "@lib" stands for the copied driver; every other name becomes a path in the row's folder,
    // and "missing.so" is the one never created there.
    for (const QString &name : names)
        paths.append(name == QLatin1String("@lib") ? library : dir.filePath(name));
    std::thread thread = loadAhead(paths);
    // A thread is expected even for an empty list, so a caller can join without asking first.
    QVERIFY(thread.joinable());
    // The join has to come before the check below, which would otherwise race with the loading. A
    // std::thread destroyed while still joinable would also end the whole test program.
    thread.join();
    if (names.contains(QStringLiteral("@lib"))) {
        void *loaded = dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_NOLOAD);
        QVERIFY2(loaded, "the library after the bad ones was not loaded");
        // This gives back only the reference taken by the lookup two lines up.
        dlclose(loaded);
    }
}

// This main creates no application object. One that did would change the conditions under which
// the early message test is meant to run.
QTEST_APPLESS_MAIN(TestRules)
#include "test_rules.moc"

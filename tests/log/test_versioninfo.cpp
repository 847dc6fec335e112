/*
 * Checks the object behind the version dialog: how it parses the board card's answer, takes over
 * gathered computer texts and refreshes itself in the background, and how VxSystemInfo turns raw
 * system output into display strings. The table-driven tests work on fixed strings, while the
 * refresh tests go through the motion manager and the simulated card. The KVersionInfo tests share
 * one singleton and Qt Test runs the slots in declaration order, so state carries over. The
 * initial values must be read before another slot writes them, and the test without a card expects
 * the versions that the refresh before it has read.
 */
#include "app/kversioninfo.h"
#include "logtesthelpers.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "mccsimclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestVersionInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void initialValues();
    void analyzeBoardCardInfo_data();
    void analyzeBoardCardInfo();
    void cardAnswerFillsFields_data();
    void cardAnswerFillsFields();
    void memory_data();
    void memory();
    void processor_data();
    void processor();
    void kernelVersion_data();
    void kernelVersion();
    void lspciCards();
    void sysfsCards();
    void applyComputerTexts();
    void refreshFromSimulatedCard();
    void refreshWithoutCard();

private:
    MccSimClient m_sim;
};

void TestVersionInfo::initTestCase()
{
    // When this check fails, Qt Test skips the remaining test functions, so nothing runs against a
    // simulator that did not load.
    QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
    m_sim.reset();
    KMessageService::setScripted({});
}

void TestVersionInfo::initialValues()
{
    KVersionInfo *info = KVersionInfo::instance();
    QCOMPARE(info->releaseVersion(), QStringLiteral("20250401V1T"));
    QVERIFY(info->releaseDate().isNull());
    // QString equality does not tell null from empty, so this accepts either form of "no text".
    QCOMPARE(info->romInfo(), QString());
    QCOMPARE(info->softwareNameInfo(), QString());

    // The spy counts on across both calls: setting the current value again must leave it at 0, and
    // the first real change takes it to 1.
    QSignalSpy changed(info, &KVersionInfo::releaseVersionChanged);
    info->setReleaseVersion(QStringLiteral("20250401V1T"));
    QCOMPARE(changed.count(), 0);
    info->setReleaseVersion(QStringLiteral("20250721V1T-VS"));
    QCOMPARE(changed.count(), 1);
    // Reading by name goes through the meta-object, so a renamed property fails here: an unknown
    // name gives an invalid QVariant, whose text is empty.
    QCOMPARE(info->property("releaseVersion").toString(), QStringLiteral("20250721V1T-VS"));
}

void TestVersionInfo::analyzeBoardCardInfo_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("pairs"); // key=value in key order
    // In input order, because the test compares them with the warnings as they were logged.
    QTest::addColumn<QStringList>("invalidParts");

    QTest::newRow("two pairs") << "ROM:1.2 HW:3" << true << QStringList{"HW=3", "ROM=1.2"} << QStringList{};
    QTest::newRow("later pair wins") << "ROM:1 ROM:2" << true << QStringList{"ROM=2"} << QStringList{};
    // The separator in this row is the full-width colon, which must split a pair just as the ASCII
    // one does.
    QTest::newRow("full-width colon") << "ROM：1.0" << true << QStringList{"ROM=1.0"} << QStringList{};
    QTest::newRow("no colon at all") << "ROM 1.0" << false << QStringList{} << QStringList{"ROM", "1.0"};
    QTest::newRow("extra blanks") << "  SN:A1    MCC:V7  " << true << QStringList{"MCC=V7", "SN=A1"}
                                  << QStringList{};
    // One bad part does not spoil the answer: "ROM:1:2" has three pieces and is warned about, yet
    // HW=3 is still delivered and the result is true.
    QTest::newRow("three pieces skipped, rest used") << "ROM:1:2 HW:3" << true << QStringList{"HW=3"}
                                                     << QStringList{"ROM:1:2"};
    // The empty piece between the colons does not count, which leaves ROM and 1, a valid pair.
    QTest::newRow("doubled colon") << "ROM::1" << true << QStringList{"ROM=1"} << QStringList{};
    // With the empty piece dropped just "1" remains, one piece instead of two, so the part is
    // invalid.
    QTest::newRow("key missing") << ":1" << false << QStringList{} << QStringList{":1"};
    // There are no parts to complain about, so the call fails without a warning.
    QTest::newRow("empty answer") << "" << false << QStringList{} << QStringList{};
    QTest::newRow("keys keep their case") << "rom:1" << true << QStringList{"rom=1"} << QStringList{};
}

void TestVersionInfo::analyzeBoardCardInfo()
{
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, invalidParts);

    // The seeded entry shows what happens to the caller's map: a failed parse must leave it as it
    // is, a successful one must replace the whole content, since "previous" is in none of the
    // expected pairs.
    QMap<QString, QString> result{{"previous", "kept"}};
    bool got;
    QStringList warnings;
    {
        MessageCapture capture;
        got = KVersionInfo::instance()->analyzeBoardCardInfo(result, answer);
        for (const auto &m : capture.messages())
            if (m.first == QtWarningMsg)
                warnings << m.second;
    }
    QCOMPARE(got, ok);
    QStringList expectedWarnings;
    for (const QString &part : invalidParts)
        expectedWarnings << "Invalid format: " + part;
    // Comparing whole lists also catches surplus warnings and a wrong order, not just missing
    // ones.
    QCOMPARE(warnings, expectedWarnings);
    if (!ok) {
        QCOMPARE(result, (QMap<QString, QString>{{"previous", "kept"}}));
        return;
    }
    // QMap iterates in ascending key order, so "ROM:1.2 HW:3" is seen as HW=3, ROM=1.2.
    QStringList seen;
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        seen << it.key() + "=" + it.value();
    QCOMPARE(seen, pairs);
}

void TestVersionInfo::cardAnswerFillsFields_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("fields"); // rom, hw, fpga, mccx, sn

    // Must match the values cardAnswerFillsFields() sets before applying the answer; a field that
    // still shows its start value was not touched.
    const QStringList start{"r0", "h0", "f0", "m0", "s0"};
    QTest::newRow("all five") << "ROM:R1 HW:H2 FPGA:F3 MCC:M4 SN:S5" << QStringList{"R1", "H2", "F3", "M4", "S5"};
    // Keys are case-sensitive: "rom" and "Rom" are not ROM, so the answer changes the HW field
    // alone.
    QTest::newRow("other keys and cases ignored") << "rom:x Rom:y OTHER:z HW:H9" << QStringList{"r0", "H9", "f0", "m0", "s0"};
    QTest::newRow("ROM:1 then ROM:2") << "ROM:1 ROM:2" << QStringList{"2", "h0", "f0", "m0", "s0"};
    QTest::newRow("full-width colon") << "ROM：1.0" << QStringList{"1.0", "h0", "f0", "m0", "s0"};
    QTest::newRow("no pair keeps everything") << "garbage answer" << start;
    QTest::newRow("empty answer keeps everything") << "" << start;
}

void TestVersionInfo::cardAnswerFillsFields()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, fields);
    KVersionInfo *info = KVersionInfo::instance();
    // The singleton still holds the result of the previous row, so the five fields are set back
    // before the answer is applied.
    info->setRomInfo("r0");
    info->setHwInfo("h0");
    info->setFpgaInfo("f0");
    info->setMccxInfo("m0");
    info->setSnInfo("s0");
    {
        MessageCapture quiet;
        info->applyBoardCardInfo(answer);
    }
    QCOMPARE(QStringList({info->romInfo(), info->hwInfo(), info->fpgaInfo(), info->mccxInfo(), info->snInfo()}),
             fields);
}

void TestVersionInfo::memory_data()
{
    QTest::addColumn<QString>("meminfo");
    QTest::addColumn<QString>("gigabytes");
    // kB divided by 1024 * 1024: 16777216 / 1048576 = 16, shown with one decimal.
    QTest::newRow("16 GiB") << "MemTotal:       16777216 kB\nMemFree:  100 kB\n" << "16.0";
    // 16283972 / 1048576 is about 15.53, which becomes 15.5.
    QTest::newRow("usable memory") << "MemTotal:       16283972 kB\n" << "15.5";
    QTest::newRow("not first line") << "Other: 1 kB\nMemTotal: 1048576 kB\n" << "1.0";
    // An unknown size gives an empty text rather than "0.0", so that apply() can tell it from a
    // real value and keep the old text.
    QTest::newRow("absent") << "MemFree: 12 kB\n" << "";
    QTest::newRow("empty") << "" << "";
}

void TestVersionInfo::memory()
{
    QFETCH(QString, meminfo);
    QFETCH(QString, gigabytes);
    QCOMPARE(VxSystemInfo::memoryGigabytes(meminfo), gigabytes);
}

void TestVersionInfo::processor_data()
{
    QTest::addColumn<QString>("cpuinfo");
    QTest::addColumn<QString>("name");
    // The first "model name" wins over that of the second processor, and the blanks around it are
    // trimmed.
    QTest::newRow("x86") << "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz \n"
                            "processor\t: 1\nmodel name\t: other\n"
                         << "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
    // Hardware takes precedence over Processor, although it comes later in the text.
    QTest::newRow("arm board") << "Processor\t: AArch64 Processor rev 4 (aarch64)\nHardware\t: Rockchip RK3399\n"
                               << "Rockchip RK3399";
    // The two keys differ in case alone: "processor" holds the index 0 and must not be taken for
    // the name under "Processor".
    QTest::newRow("arm without hardware") << "processor\t: 0\nProcessor\t: ARMv7 rev 5\n" << "ARMv7 rev 5";
    QTest::newRow("nothing known") << "flags\t: fpu\n" << "";
}

void TestVersionInfo::processor()
{
    QFETCH(QString, cpuinfo);
    QFETCH(QString, name);
    QCOMPARE(VxSystemInfo::processorName(cpuinfo), name);
}

void TestVersionInfo::kernelVersion_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("version");
    QTest::newRow("debian") << "6.1.0-18-amd64" << "6.1";
    QTest::newRow("two digits") << "5.15.153.1-microsoft-standard" << "5.15";
    // The parts are converted to numbers, so "09" becomes 9.
    QTest::newRow("leading zero kept numeric") << "4.09" << "4.9";
    // Without digits both parts fall back to 0; the result is not empty.
    QTest::newRow("no numbers") << "unknown" << "0.0";
}

void TestVersionInfo::kernelVersion()
{
    QFETCH(QString, kernel);
    QFETCH(QString, version);
    QCOMPARE(VxSystemInfo::kernelMajorMinor(kernel), version);
}

void TestVersionInfo::lspciCards()
{
    // Quoted fields in the order class, vendor, device. The VGA and 3D controllers must be picked
    // and named "vendor device"; the host bridge and the Ethernet line must be dropped. The lines
    // also vary in their tail, with empty subsystem fields in one and no revision at all in the
    // last.
    const QString output = QStringLiteral(
        "00:00.0 \"Host bridge\" \"Intel Corporation\" \"8th Gen Core Processor Host Bridge\" -r07 \"Dell\" \"Device 0869\"\n"
        "00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"UHD Graphics 630\" -r02 \"Dell\" \"Device 0869\"\n"
        "01:00.0 \"3D controller\" \"NVIDIA Corporation\" \"GP107M [GeForce GTX 1050 Mobile]\" -ra1 \"\" \"\"\n"
        "02:00.0 \"Ethernet controller\" \"Realtek\" \"RTL8111\"\n");
    QCOMPARE(VxSystemInfo::graphicsCardsFromLspci(output),
             QStringList({"Intel Corporation UHD Graphics 630", "NVIDIA Corporation GP107M [GeForce GTX 1050 Mobile]"}));
    QVERIFY(VxSystemInfo::graphicsCardsFromLspci(QString()).isEmpty());
}

void TestVersionInfo::sysfsCards()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath("drm/card0/device"));
    // A connector entry, not a card: its name starts with "card0" too, but it must not show up in
    // the result.
    QVERIFY(root.mkpath("drm/card0-HDMI-A-1"));
    QVERIFY(root.mkpath("drm/card1/device"));
    QVERIFY(root.mkpath("drivers/i915"));
    // The file is closed when the lambda returns, so the text is on disk before the directory is
    // scanned.
    auto write = [&](const QString &path, const QByteArray &text) {
        QFile f(root.filePath(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("drm/card0/device/vendor", "0x8086\n");
    write("drm/card0/device/device", "0x3e92\n");
    // The driver name comes from the target of this link: "drivers/i915" gives "i915". card1 gets
    // no link, so its entry must fall back to "display".
    QVERIFY(QFile::link(root.filePath("drivers/i915"), root.filePath("drm/card0/device/driver")));
    write("drm/card1/device/vendor", "0x1af4\n");
    write("drm/card1/device/device", "0x1050\n");
    QCOMPARE(VxSystemInfo::graphicsCardsFromSysfs(root.filePath("drm")),
             QStringList({"i915 (8086:3e92)", "display (1af4:1050)"}));
    QVERIFY(VxSystemInfo::graphicsCardsFromSysfs(root.filePath("missing")).isEmpty());
}

void TestVersionInfo::applyComputerTexts()
{
    KVersionInfo *info = KVersionInfo::instance();
    // The Gathered value below sets no memory size, so this text has to survive apply().
    info->setMemorySize("8.0");
    KVersionInfo::Gathered g;
    g.osName = "  Debian GNU/Linux 12 (bookworm) ";
    g.osVersion = "6.1";
    g.gpus = QStringList{"card A", "card B"};
    g.cpu = " Some CPU ";
    g.heightControllerAnswer = "CHC 1.0";
    info->apply(g);
    QCOMPARE(info->windowsInfo(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // processorRank carries the system version despite its name.
    QCOMPARE(info->processorRank(), QStringLiteral("6.1"));
    QCOMPARE(info->graphicsCardInfo(), QStringLiteral("card A card B ")); // each followed by one space
    QCOMPARE(info->memorySize(), QStringLiteral("8.0"));                  // unknown memory keeps the text
    QCOMPARE(info->cpuInfo(), QStringLiteral("Some CPU"));
    QCOMPARE(info->heightControllerVerInfo(), QStringLiteral("CHC 1.0"));
    // Unlike the memory size, an empty card list clears the old text.
    g.gpus.clear();
    info->apply(g);
    QCOMPARE(info->graphicsCardInfo(), QString());
}

void TestVersionInfo::refreshFromSimulatedCard()
{
    // Type 1 has the height controller asked through the card with ^PRT_26;, type 0 as a device of
    // its own. The second half of this test switches to 0.
    KUserSetting::instance()->setHeightControllerType(1);
    // The card's own answer to "ver", as any run on the simulated card gets it.
    m_sim.scriptAnswer("^PRT_26;", "CHC-V1.6");
    KMotionManager *mgr = KMotionManager::instance();
    mgr->init();
    QTRY_VERIFY_WITH_TIMEOUT(mgr->connectState(), 10000);

    KVersionInfo *info = KVersionInfo::instance();
    // Watches the whole refresh: the card's answer must change the ROM text exactly once.
    QSignalSpy rom(info, &KVersionInfo::romInfoChanged);
    MessageCapture capture;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(info->getAllinformation());
    // getAllinformation() merely starts the work, so the texts may be compared after
    // waitForRefresh() and not before.
    QVERIFY(clock.elapsed() < 1000); // the dialog is not held up by the queries
    QVERIFY(info->waitForRefresh());
    QCOMPARE(rom.count(), 1);
    QCOMPARE(info->romInfo(), QStringLiteral("1.2.0"));
    QCOMPARE(info->hwInfo(), QStringLiteral("SIM-12"));
    QCOMPARE(info->fpgaInfo(), QStringLiteral("1.0"));
    QCOMPARE(info->mccxInfo(), QStringLiteral("1.2"));
    QCOMPARE(info->snInfo(), QStringLiteral("SIM0001"));
    for (const auto &m : capture.messages())
        QVERIFY2(!m.second.startsWith(QLatin1String("Invalid format")), qPrintable(m.second));
    QCOMPARE(info->heightControllerVerInfo(), QStringLiteral("CHC-V1.6")); // asked through the card
    QVERIFY(!info->windowsInfo().isEmpty());
    QVERIFY(info->processorRank().contains('.'));
    QVERIFY(m_sim.commandLog().contains("^PRT_26;"));
    QVERIFY(!capture.texts().contains(QStringLiteral("板卡未连接,部分版本信息获取失败...")));

    // A stand-alone height controller that is not connected: reported, and
    // its (empty) answer replaces the text; the card is not asked for it.
    KUserSetting::instance()->setHeightControllerType(0);
    // Without this the ^PRT_26; of the first refresh would still be in the log and the check below
    // would fail.
    m_sim.clearLog();
    QVERIFY(info->getAllinformation());
    QVERIFY(info->waitForRefresh());
    QVERIFY(capture.contains(QtInfoMsg, QStringLiteral("独立调高器未连接,调高器信息获取失败...")));
    QCOMPARE(info->heightControllerVerInfo(), QString());
    QVERIFY(!m_sim.commandLog().contains("^PRT_26;"));
    // The card is still connected and answers for its own versions; just the height controller's
    // text was lost.
    QCOMPARE(info->romInfo(), QStringLiteral("1.2.0"));
}

// A missing card is no failure of the refresh: it starts, finishes and returns true, and the gap
// is reported by an info message alone.
void TestVersionInfo::refreshWithoutCard()
{
    KMotionManager *mgr = KMotionManager::instance();
    mgr->shutdown();
    mgr->setConnectState(false); // the card is gone

    KVersionInfo *info = KVersionInfo::instance();
    MessageCapture capture;
    QVERIFY(info->getAllinformation());
    QVERIFY(info->waitForRefresh());
    QVERIFY(capture.contains(QtInfoMsg, QStringLiteral("板卡未连接,部分版本信息获取失败...")));
    // No answer: the card versions keep their texts.
    QCOMPARE(info->romInfo(), QStringLiteral("1.2.0"));
    QCOMPARE(info->snInfo(), QStringLiteral("SIM0001"));
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestVersionInfo)
#include "test_versioninfo.moc"

// Platform configuration files (".vxconfig"): the nine exported members with
// the platform keys of the user settings only, export and import on the same
// machine giving back what was there, and the files refused whole before
// anything is applied (tube against flat machine, a member of the wrong form,
// a file that does not parse or cannot be read). Also the platform setup
// document through the settings database: every member of the eleven kept in
// the stored text, those without an owner here written back as they were read.

#include "action/kactiondispatch.h"
#include "device/kalarmlistmodel.h"
#include "device/kinputactionmodel.h"
#include "device/klaserdevice.h"
#include "device/ksplitzoneview.h"
#include "process/kprocessparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;

namespace {

KActionDispatch *act() { return KActionDispatch::instance(); }

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

bool writeJson(const QString &path, const QJsonObject &o) { return writeText(path, QJsonDocument(o).toJson()); }

QStringList platformKeys()
{
    QJsonObject o;
    KUserSetting::instance()->writePlatformConfig(o);
    return o.keys();
}

} // namespace

class TestPlatformConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_answer; // what the file dialogs return

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        KActionDispatch::setExitHandler([](int) {});
        VxFile::instance()->openDatabase();
        S::setScripted({S::Ok, S::Ok});
        act()->init();
        KActionDispatch::FileDialogs dialogs;
        dialogs.open = [this](const QString &, const QString &, const QString &) { return m_answer; };
        dialogs.save = [this](const QString &, const QString &, const QString &, QString *) { return m_answer; };
        KActionDispatch::setFileDialogs(dialogs);
    }

    void init()
    {
        S::setScripted({});
        KUserSetting *s = KUserSetting::instance();
        s->setIsCutCube(false);
        s->setXAxisMainMoterNum(1);
        s->setYAxisMainMoterNum(2);
        s->setIoEmergencyStop(4);
        s->setIoGateNumber(6);
        KDeviceConfig::instance()->setCutRangeRight(1500);
    }

    void exportHoldsTheNineMembers()
    {
        m_answer = path("machine.vxconfig");
        act()->exportPlatformConfig();
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().text, QStringLiteral("导出配置成功"));
        const QJsonObject o = readJson(m_answer);
        for (const QString &member : o.keys())
            QVERIFY2(KActionDispatch::platformConfigMembers().contains(member), qPrintable(member));
        for (const char *member : {"userSetting", "deviceConfig", "laserDevice"})
            QVERIFY2(o.contains(QLatin1String(member)), member);
        QVERIFY(!o.contains("processParameter"));
        QVERIFY(!o.contains("layerSortModel"));
        // the user settings' platform keys only
        QStringList keys = o.value("userSetting").toObject().keys();
        QCOMPARE(keys, platformKeys());
        QVERIFY(!keys.contains("dockedType"));
        QVERIFY(keys.contains("isCutCube"));
        QCOMPARE(o.value("deviceConfig").toObject(), KDeviceConfig::instance()->toJson());
    }

    // An export into a read-only file and into a folder that does not exist.
    void exportFailureIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        QTest::newRow("read-only file") << "ro.vxconfig" << true << "导出配置成功";
        QTest::newRow("missing folder") << "no/such/folder/x.vxconfig" << false << "导出配置失败";
    }
    void exportFailureIsReported()
    {
        QFETCH(QString, name);
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        m_answer = path(name);
        if (readOnly) {
            QVERIFY(writeText(m_answer, "old"));
            QVERIFY(QFile::setPermissions(m_answer, QFileDevice::ReadOwner));
        }
        act()->exportPlatformConfig();
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().text, text);
    }

    void cancelledDialogsDoNothing()
    {
        m_answer.clear();
        act()->exportPlatformConfig();
        act()->importPlatformConfig();
        QVERIFY(S::asked().isEmpty());
    }

    // Export, change the machine, import: the exported values come back,
    // also in the axis and IO assignment released before the load.
    void roundTripOnTheSameMachine()
    {
        KUserSetting *s = KUserSetting::instance();
        KLaserDevice::instance()->decode(QJsonObject{{"freq", 5000}, {"duty", 40}, {"power", 70}});
        m_answer = path("round.vxconfig");
        act()->exportPlatformConfig();
        const QJsonObject exported = readJson(m_answer);
        s->setXAxisMainMoterNum(7);
        s->setIoEmergencyStop(11);
        s->setIoGateNumber(12);
        KDeviceConfig::instance()->setCutRangeRight(999);
        KLaserDevice::instance()->decode(QJsonObject{{"freq", 1}, {"duty", 1}, {"power", 1}});
        S::setScripted({});
        act()->importPlatformConfig();
        QCOMPARE(S::asked().last().text, QStringLiteral("导入配置成功"));
        QCOMPARE(s->xAxisMainMoterNum(), 1);
        QCOMPARE(s->ioEmergencyStop(), 4);
        QCOMPARE(s->ioGateNumber(), 6);
        QCOMPARE(KDeviceConfig::instance()->cutRangeRight(), 1500.0);
        QCOMPARE(KLaserDevice::instance()->encode(), exported.value("laserDevice").toObject());
        // exporting again gives the same file
        m_answer = path("round2.vxconfig");
        act()->exportPlatformConfig();
        QCOMPARE(readJson(m_answer), exported);
    }

    // A file without user settings leaves the axis and IO assignment alone;
    // the process parameters and the layer order in a file are ignored.
    void importWithoutUserSettings()
    {
        KUserSetting *s = KUserSetting::instance();
        const QJsonObject pp = KProcessParameter::instance()->toJson();
        QJsonObject broken = pp;
        for (auto it = broken.begin(); it != broken.end(); ++it)
            it.value() = QJsonArray{12345};
        m_answer = path("partial.vxconfig");
        QVERIFY(writeJson(m_answer, QJsonObject{{"deviceConfig", QJsonObject{{"cutRangeRight", 1234}}},
                                                {"processParameter", broken},
                                                {"layerSortModel", QJsonArray{1, 2, 3}}}));
        s->setXAxisMainMoterNum(3);
        act()->importPlatformConfig();
        QCOMPARE(s->xAxisMainMoterNum(), 3);
        QCOMPARE(s->ioEmergencyStop(), 4);
        QCOMPARE(KDeviceConfig::instance()->cutRangeRight(), 1234.0);
        QCOMPARE(KProcessParameter::instance()->toJson(), pp);
    }

    // Files refused whole: nothing of them is applied, the assignment stays.
    void refusedImportChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("machineTube");
        QTest::addColumn<QString>("message");
        const QByteArray device = R"("deviceConfig": {"cutRangeRight": 777})";
        QTest::newRow("tube file, flat machine")
            << QByteArray("{" + device + R"(, "ioConfiger": {"arr": []}, "userSetting": {"isCutCube": true, "xAxisMainMoterNum": 9}})")
            << false << "切管配置不允许导入平板机!";
        QTest::newRow("flat file, tube machine")
            << QByteArray("{" + device + R"(, "userSetting": {"xAxisMainMoterNum": 9}})") << true
            << "平板配置不允许导入切管机!";
        QTest::newRow("member of the wrong form")
            << QByteArray("{" + device + R"(, "userSetting": {"xAxisMainMoterNum": 9}, "laserDevice": [1, 2]})")
            << false << "导入配置失败：laserDevice 格式错误，未导入任何配置";
        QTest::newRow("custom outputs not a list")
            << QByteArray("{" + device + R"(, "customOutput": {"outputName": "x"}})") << false
            << "导入配置失败：customOutput 格式错误，未导入任何配置";
        // Members of the right JSON type whose contents their owner refuses:
        // the whole file is refused, naming the member, before anything.
        QTest::newRow("extension boards without their list")
            << QByteArray("{" + device + R"(, "userSetting": {"xAxisMainMoterNum": 9}, "ioConfiger": {"boards": []}})")
            << false << "导入配置失败：ioConfiger 内容无效，未导入任何配置";
        QTest::newRow("alarms not a list")
            << QByteArray("{" + device + R"(, "alarmList": {"alarmList": 7}})") << false
            << "导入配置失败：alarmList 内容无效，未导入任何配置";
        QTest::newRow("input actions missing")
            << QByteArray("{" + device + R"(, "userSetting": {"xAxisMainMoterNum": 9}, "inputAcitonList": {}})")
            << false << "导入配置失败：inputAcitonList 内容无效，未导入任何配置";
        QTest::newRow("split zones of 0 x 0")
            << QByteArray("{" + device + R"(, "splitZoneView": {"rowCount": 0, "columnCount": 0}})") << false
            << "导入配置失败：splitZoneView 内容无效，未导入任何配置";
        QTest::newRow("split zones huge")
            << QByteArray("{" + device + R"(, "splitZoneView": {"rowCount": 1e9, "columnCount": 2}})") << false
            << "导入配置失败：splitZoneView 内容无效，未导入任何配置";
        QTest::newRow("split zones of text")
            << QByteArray("{" + device + R"(, "splitZoneView": {"rowCount": "5", "columnCount": "2"}})") << false
            << "导入配置失败：splitZoneView 内容无效，未导入任何配置";
        QTest::newRow("does not parse") << QByteArray("{" + device + ", ") << false
                                        << "配置文件被非法篡改，请联系官方人员，或者用备份配置还原";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << false
                                       << "配置文件被非法篡改，请联系官方人员，或者用备份配置还原";
        QTest::newRow("empty file") << QByteArray() << false
                                    << "配置文件被非法篡改，请联系官方人员，或者用备份配置还原";
    }
    void refusedImportChangesNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, machineTube);
        QFETCH(QString, message);
        KUserSetting *s = KUserSetting::instance();
        s->setIsCutCube(machineTube);
        m_answer = path("refused.vxconfig");
        QVERIFY(writeText(m_answer, text));
        const QJsonObject before = s->toJson();
        const QJsonObject device = KDeviceConfig::instance()->toJson();
        const QJsonObject zones = KSplitZoneView::instance()->encode();
        const QJsonObject alarms = KAlarmListModel::instance()->encode();
        const QJsonObject actions = KInputActionModel::instance()->encode();
        QVERIFY(!act()->importPlatformConfig(m_answer));
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().text, message);
        QCOMPARE(s->toJson(), before);
        QCOMPARE(KDeviceConfig::instance()->toJson(), device);
        QCOMPARE(KSplitZoneView::instance()->encode(), zones);
        QCOMPARE(KAlarmListModel::instance()->encode(), alarms);
        QCOMPARE(KInputActionModel::instance()->encode(), actions);
        s->setIsCutCube(false);
    }

    void unreadableFile()
    {
        QVERIFY(!act()->importPlatformConfig(path("missing.vxconfig")));
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().title, QStringLiteral("导入配置 "));
        QCOMPARE(S::asked().first().text, QStringLiteral("导入配置失败"));
    }

    // Through the database: the stored text keeps every member it was given,
    // the owned ones as their owners hold them.
    void setupThroughTheDatabase()
    {
        QVERIFY(act()->saveSetup());
        QString text;
        QCOMPARE(VxFile::instance()->readJson(text), VxFile::ReadStatus::Found);
        QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonObject ownerless{{"arr", QJsonArray{QJsonObject{{"boardName", "板A"}, {"IOCount", 16}}}}};
        for (const QString &member : KActionDispatch::setupMembers())
            if (!stored.contains(member))
                stored.insert(member, member == "customOutput" ? QJsonValue(QJsonArray{QJsonObject{{"outputName", "灯"}}})
                                                                : QJsonValue(ownerless));
        QVERIFY(VxFile::instance()->updateJsonData(QString::fromUtf8(QJsonDocument(stored).toJson())));
        S::setScripted({});
        act()->loadSetup();
        QVERIFY(act()->saveSetup());
        QCOMPARE(VxFile::instance()->readJson(text), VxFile::ReadStatus::Found);
        const QJsonObject again = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(again.keys(), stored.keys());
        QCOMPARE(again.size(), 11);
        for (const QString &member : KActionDispatch::setupMembers())
            QVERIFY2(again.value(member) == stored.value(member) || member == "userSetting", qPrintable(member));
    }
};

QTEST_MAIN(TestPlatformConfig)
#include "test_platformconfig.moc"

// The platform setup document: first start, a damaged stored document (kept,
// reported, replaced only by the operator's choice), database failures,
// members without an owner, the process parameters and layer cut order kept
// across a restart, member values their owner refuses, and the recent-file
// bookkeeping of the open command.
// The operator's answers come from the message service's scripted mode; the
// process end that the loader asks for is recorded instead.

#include "action/kactiondispatch.h"
#include "device/kalarmlistmodel.h"
#include "device/klaserdevice.h"
#include "document/kdocument.h"
#include "process/klayersortmodel.h"
#include "process/kprocessparameter.h"
#include "process/kprocessparameterkinds.h"
#include "settings/kmessageservice.h"
#include "settings/kpasswordhash.h"
#include "settings/kusersetting.h"
#include "settings/vxfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using S = KMessageService;
using Load = KActionDispatch::SetupLoad;

Q_DECLARE_METATYPE(KActionDispatch::SetupLoad)

namespace {

const QString kNoDatabase = QStringLiteral("配置文件无法打开，是否重新创建配置文件");
const QString kNoOlderFile = QStringLiteral("配置文件不存在，可能损坏或第一次打开，是否需要创建");

// The owners as a fresh process starts them.
void resetOwners()
{
    KProcessParameter::instance()->fromJson(KProcessParameter().toJson());
    KLayerSortModel::instance()->fromJson(KLayerSortModel().toJson());
    KLayerSortModel::instance()->setCurrentIndex(1);
}

QJsonArray orderOf(const QList<int> &layers)
{
    QJsonArray a;
    for (int layer : layers)
        a.append(QJsonObject{{"layerIndex", layer}, {"sortType", 0}});
    return a;
}

QList<int> layersInOrder()
{
    QList<int> layers;
    for (const LayerSortNode &row : KLayerSortModel::instance()->rows())
        layers << row.layerIndex;
    return layers;
}

QList<int> defaultOrder()
{
    QList<int> layers;
    for (int i = 0; i < KLayerSortModel::rowCountFixed; ++i)
        layers << i;
    return layers;
}

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_look;
    QList<int> m_exits;

    void exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_look);
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : binds)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    bool tableExists()
    {
        QSqlQuery q(m_look);
        return q.exec("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='VarnexJsonData'") && q.next()
               && q.value(0).toInt() == 1;
    }
    int rowCount()
    {
        QSqlQuery q(m_look);
        return q.exec("SELECT count(*) FROM VarnexJsonData") && q.next() ? q.value(0).toInt() : -1;
    }
    QString storedText()
    {
        QSqlQuery q(m_look);
        return q.exec("SELECT jsonData FROM VarnexJsonData") && q.next() ? q.value(0).toString() : QString();
    }
    QJsonObject storedObject() { return QJsonDocument::fromJson(storedText().toUtf8()).object(); }
    void store(const QString &text)
    {
        exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY,jsonData TEXT NOT NULL)");
        exec("INSERT INTO VarnexJsonData (id, jsonData) VALUES (1, ?)", {text});
    }
    QStringList backups() { return QDir(m_dir.path()).entryList({"Varnex.db.bad-*.json"}, QDir::Files); }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const S::Request &r : S::asked())
            texts << r.text;
        return texts;
    }
    QString olderFile(const QString &content)
    {
        const QString path = m_dir.filePath("older.json");
        QFile::remove(path);
        QDir(m_dir.path()).rmdir("older.json");
        if (content == "<folder>") {
            QDir(m_dir.path()).mkdir("older.json"); // there, but not readable as a file
            return path;
        }
        if (content != "<none>") {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(content.toUtf8());
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        VxFile::instance()->openDatabase();
        QVERIFY(!VxFile::instance()->openFailed());
        m_look = QSqlDatabase::addDatabase("QSQLITE", "look");
        m_look.setDatabaseName(m_dir.filePath("Varnex.db"));
        QVERIFY(m_look.open());
        KActionDispatch::setExitHandler([this](int code) { m_exits << code; });
        KPasswordHash::setIterations(KPasswordHash::minIterations);
    }

    void init()
    {
        exec("DROP TABLE IF EXISTS VarnexJsonData");
        for (const QString &b : backups())
            QFile::remove(m_dir.filePath(b));
        m_exits.clear();
        KUserSetting::instance()->setAutoOpenLastFile(false);
        // A machine that counted as homed before the load.
        KUserSetting::instance()->setIsCheckReturnHome(true);
        KUserSetting::instance()->setIsReturnHome(true);
        S::setScripted({});
        resetOwners();
    }

    void firstStart_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<Load>("result");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("create, no older file, create empty")
            << "<none>" << QList<int>{S::Ok, S::Ok} << Load::Created << QStringList{kNoDatabase, kNoOlderFile};
        QTest::newRow("decline recreation") << "<none>" << QList<int>{S::Cancel} << Load::Quit << QStringList{kNoDatabase};
        QTest::newRow("older file missing, decline")
            << "<none>" << QList<int>{S::Ok, S::Cancel} << Load::Quit << QStringList{kNoDatabase, kNoOlderFile};
        QTest::newRow("older file seeds the database")
            << "{\"userSetting\": {\"autoOpenLastFile\": true}, \"alarmList\": {\"k\": [1, 2]}}"
            << QList<int>{S::Ok} << Load::Created << QStringList{kNoDatabase};
        QTest::newRow("older file damaged")
            << "{\"userSetting\": " << QList<int>{S::Ok} << Load::Quit
            << QStringList{kNoDatabase, QString("配置文件%1无法解析，软件将退出!").arg(m_dir.filePath("older.json"))};
        QTest::newRow("older file there but unreadable")
            << "<folder>" << QList<int>{S::Ok} << Load::Quit
            << QStringList{kNoDatabase, QString("配置文件%1无法读取，软件将退出!").arg(m_dir.filePath("older.json"))};
    }
    void firstStart()
    {
        QFETCH(QString, older);
        QFETCH(QList<int>, answers);
        QFETCH(Load, result);
        QFETCH(QStringList, boxes);

        S::setScripted(answers);
        KActionDispatch *d = KActionDispatch::instance();
        if (older == "<folder>")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
        const bool mayBeSaved = d->loadSetup(olderFile(older));
        QCOMPARE(d->lastSetupLoad(), result);
        QCOMPARE(boxTexts(), boxes);
        if (result == Load::Quit) {
            QCOMPARE(m_exits, QList<int>{-1});
            QVERIFY(!mayBeSaved);
            QVERIFY(!tableExists());
            return;
        }
        QVERIFY(m_exits.isEmpty());
        QVERIFY(mayBeSaved);
        // A first start has not homed, whatever the seed held.
        QVERIFY(!KUserSetting::instance()->isReturnHome());
        // Table and row 1 exist, holding the seed document.
        QVERIFY(tableExists());
        QCOMPARE(rowCount(), 1);
        const QJsonObject seed = older == "<none>" ? QJsonObject()
                                                   : QJsonDocument::fromJson(older.toUtf8()).object();
        QCOMPARE(storedObject(), seed);
        QCOMPARE(KUserSetting::instance()->autoOpenLastFile(), seed.contains("userSetting"));

        // The save that follows writes the full document over it.
        QVERIFY(d->saveSetup());
        QCOMPARE(rowCount(), 1);
        const QJsonObject saved = storedObject();
        QVERIFY(saved.value("userSetting").toObject().contains("cutNumb"));
        QCOMPARE(saved.value("userSetting").toObject().value("autoOpenLastFile").toBool(), seed.contains("userSetting"));
        // a member its owner refused stays as it was stored; else the owner writes it
        if (seed.contains("alarmList"))
            QCOMPARE(saved.value("alarmList"), seed.value("alarmList"));
        else
            QCOMPARE(saved.value("alarmList").toObject(), KAlarmListModel::instance()->encode());
        QCOMPARE(saved.value("processParameter").toObject(), KProcessParameter::instance()->toJson());
    }

    void damagedDocument_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("answer");
        QTest::addColumn<Load>("result");
        QTest::newRow("broken text, operator quits") << "{ \"userSetting\": {\"cutNumb\": [1,2" << int(S::Cancel)
                                                     << Load::Quit;
        QTest::newRow("broken text, operator recreates") << "{ \"userSetting\": {\"cutNumb\": [1,2" << int(S::Ok)
                                                         << Load::Recreated;
        QTest::newRow("an array, not an object") << "[1, 2]" << int(S::Ok) << Load::Recreated;
        QTest::newRow("a bare string, quits") << "\"文本\"" << int(S::Cancel) << Load::Quit;
    }
    void damagedDocument()
    {
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QFETCH(Load, result);

        store(stored);
        S::setScripted({answer});
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not parse"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kept in"));
        d->init();
        QCOMPARE(d->lastSetupLoad(), result);

        // Kept as a backup beside the database, byte for byte.
        const QStringList kept = backups();
        QCOMPARE(kept.size(), 1);
        QFile f(m_dir.filePath(kept.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), stored);

        // The operator was told, and asked.
        const QList<S::Request> asked = S::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, S::Question);
        QVERIFY(asked.first().text.startsWith("配置文件已损坏"));
        QVERIFY(asked.first().text.contains(kept.first()));
        QCOMPARE(asked.first().buttons, int(S::Ok | S::Cancel));
        QCOMPARE(asked.first().defaultButton, int(S::Cancel));

        if (result == Load::Quit) {
            QCOMPARE(m_exits, QList<int>{-1});
            // Not saved over, not even by a later save.
            QCOMPARE(storedText(), stored);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
            QVERIFY(!d->saveSetup());
            QCOMPARE(storedText(), stored);
            QCOMPARE(S::asked().last().text, QString("配置保存失败，Varnex.db不可用!"));
        } else {
            // Recreated by choice: init's save wrote the defaults, and the
            // machine has not homed.
            QVERIFY(m_exits.isEmpty());
            QVERIFY(!KUserSetting::instance()->isReturnHome());
            QCOMPARE(rowCount(), 1);
            QVERIFY(storedObject().value("userSetting").toObject().contains("cutNumb"));
        }
    }

    void unownedMembersAreKept()
    {
        const QJsonObject stored{
            {"userSetting", QJsonObject{{"autoOpenLastFile", false}, {"cutNumb", QJsonArray{3}}}},
            {"alarmList", QJsonObject{{"speed", QJsonArray{1, 2, 3}}, {"名称", "层1"}}},
            {"ioManager", QJsonArray{1, "two"}},
            {"laserDevice", QJsonObject{}},
            {"notAMember", 1},
        };
        store(QString::fromUtf8(QJsonDocument(stored).toJson()));
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(d->loadSetup("older.json"));
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QVERIFY(S::asked().isEmpty());
        QCOMPARE(KUserSetting::instance()->cutNumb().at(0), 3.0);

        KUserSetting::instance()->setAutoOpenLastFile(true);
        QVERIFY(d->saveSetup());
        const QJsonObject saved = storedObject();
        QCOMPARE(saved.value("alarmList"), stored.value("alarmList"));
        QCOMPARE(saved.value("ioManager"), stored.value("ioManager"));
        // the laser device owns its member: what it holds is written
        QCOMPARE(saved.value("laserDevice").toObject(), KLaserDevice::instance()->encode());
        QVERIFY(!saved.contains("notAMember"));
        // the board list's owner writes it, also when nothing was stored
        QVERIFY(saved.value("ioConfiger").toObject().value("arr").isArray());
        QVERIFY(saved.value("userSetting").toObject().value("autoOpenLastFile").toBool());
        QCOMPARE(saved.value("userSetting").toObject(), KUserSetting::instance()->toJson());
        for (const QString &key : saved.keys())
            QVERIFY2(KActionDispatch::setupMembers().contains(key), qPrintable(key));

        // Saving again changes nothing; one row stays.
        const QString first = storedText();
        QVERIFY(d->saveSetup());
        QCOMPARE(storedText(), first);
        QCOMPARE(rowCount(), 1);
    }

    // What the operator changed in the process parameters and the layer cut
    // order is in the database after the save and back after a restart.
    void parametersAndLayerOrderSurviveRestart()
    {
        store("{}");
        KActionDispatch *d = KActionDispatch::instance();
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        KProcessParameter *pp = KProcessParameter::instance();
        KLayerSortModel *order = KLayerSortModel::instance();
        pp->lineSpeedSetAt(3, 123.5);
        pp->laserPowerSetAt(19, 42.0);
        order->setCurrentIndex(5);
        order->toUp(); // layer 5 is now cut before layer 4
        order->setSortType(4, 7);
        const QJsonObject parameters = pp->toJson();
        const QJsonArray layers = order->toJson();
        d->deInit();
        const QJsonObject saved = storedObject();
        QCOMPARE(saved.value("processParameter").toObject(), parameters);
        QCOMPARE(saved.value("layerSortModel").toArray(), layers);

        // The next start: fresh owners, then the load.
        resetOwners();
        QCOMPARE(pp->lineSpeed().at(3), 200.0);
        QSignalSpy speed(pp, &KProcessParameter::lineSpeedChanged);
        QSignalSpy refused(pp, &KProcessParameter::valuesRefused);
        QSignalSpy reset(order, &QAbstractItemModel::modelReset);
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QVERIFY(S::asked().isEmpty());
        QCOMPARE(pp->lineSpeed().at(3), 123.5);
        QCOMPARE(pp->laserPower().at(19), 42.0);
        QCOMPARE(pp->toJson(), parameters);
        QCOMPARE(order->toJson(), layers);
        QCOMPARE(layersInOrder().mid(3, 3), (QList<int>{3, 5, 4}));
        QCOMPARE(order->sortTypes().at(4), 7);
        // One change signal per list element, one reset of the order.
        QCOMPARE(speed.count(), KProcessKinds::layerCount);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(refused.count(), 0);
        // init's save wrote back the same.
        QCOMPARE(storedObject(), saved);
    }

    // The billing settings of the production report (the switch and the four
    // unit prices) come back after a restart.
    void billingSurvivesRestart()
    {
        store("{}");
        KActionDispatch *d = KActionDispatch::instance();
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        KUserSetting *s = KUserSetting::instance();
        s->setShowBillingInfo(true);
        s->setAreaUnitPrice(12.5);
        s->setCutLengthUnitPrice(0.75);
        s->setThrougholeTimesUnitPrice(0.125);
        s->setWorkTimeUnitPrice(300);
        d->deInit();

        // The next start: defaults, then the load.
        s->setShowBillingInfo(false);
        s->setAreaUnitPrice(2);
        s->setCutLengthUnitPrice(2);
        s->setThrougholeTimesUnitPrice(2);
        s->setWorkTimeUnitPrice(2);
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QVERIFY(s->showBillingInfo());
        QCOMPARE(s->areaUnitPrice(), 12.5);
        QCOMPARE(s->cutLengthUnitPrice(), 0.75);
        QCOMPARE(s->througholeTimesUnitPrice(), 0.125);
        QCOMPARE(s->workTimeUnitPrice(), 300.0);
        s->setShowBillingInfo(false);
        d->deInit();
    }

    // A member of the wrong JSON type, or one its owner refuses as a whole, is
    // written back as it was stored until the operator changes what the owner
    // holds; the owner itself is left as the refusal left it.
    void refusedMemberKeepsStoredValue_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QJsonArray noMark = orderOf(defaultOrder());
        noMark.removeFirst();
        noMark.append(QJsonObject{{"layerIndex", 0}, {"sortType", 0}});
        QList<int> repeated = defaultOrder();
        repeated[7] = 8;
        QList<int> missing = defaultOrder().mid(0, 16);
        missing.removeAt(15);
        missing.insert(1, 16); // 16 rows without layer 15; the 17th row keeps 16
        QJsonArray huge = orderOf(defaultOrder());
        huge[5] = QJsonObject{{"layerIndex", 1e300}, {"sortType", 0}};
        QJsonArray notRows = orderOf(defaultOrder());
        notRows[3] = QJsonValue("three");

        QTest::newRow("parameters as an array") << "processParameter" << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("parameters as text") << "processParameter" << QJsonValue("lineSpeed");
        QTest::newRow("parameters as null") << "processParameter" << QJsonValue(QJsonValue::Null);
        QTest::newRow("parameters as a number") << "processParameter" << QJsonValue(1e300);
        QTest::newRow("order as an object") << "layerSortModel" << QJsonValue(QJsonObject{{"layerIndex", 0}});
        QTest::newRow("order as text") << "layerSortModel" << QJsonValue("0,1,2");
        QTest::newRow("order misses a layer") << "layerSortModel" << QJsonValue(orderOf(missing));
        QTest::newRow("order repeats a layer") << "layerSortModel" << QJsonValue(orderOf(repeated));
        QTest::newRow("order moves the mark layer") << "layerSortModel" << QJsonValue(noMark);
        QTest::newRow("order with a huge layer") << "layerSortModel" << QJsonValue(huge);
        QTest::newRow("order with a row that is text") << "layerSortModel" << QJsonValue(notRows);
        QTest::newRow("user settings as an array") << "userSetting" << QJsonValue(QJsonArray{"cutNumb"});
        QTest::newRow("device config as text") << "deviceConfig" << QJsonValue("maxPower");
    }
    void refusedMemberKeepsStoredValue()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);

        const QJsonObject other{{"lineSpeed", QJsonArray{150}}};
        QJsonObject stored{{member, value}};
        if (member != "processParameter")
            stored.insert("processParameter", other);
        store(QString::fromUtf8(QJsonDocument(stored).toJson()));
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("member " + member + " not taken"));
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        // The other members are taken as usual.
        if (member != "processParameter")
            QCOMPARE(KProcessParameter::instance()->lineSpeed().at(0), 150.0);
        QCOMPARE(layersInOrder(), defaultOrder());

        // init's save and every later one keep the stored value.
        QCOMPARE(storedObject().value(member), value);
        QVERIFY(d->saveSetup());
        QCOMPARE(storedObject().value(member), value);
        for (const QString &key : storedObject().keys())
            QVERIFY2(KActionDispatch::setupMembers().contains(key), qPrintable(key));

        // Once the operator changes it, the owner's value is written, and it
        // stays the owner's even when changed back.
        const auto ownerJson = [&member]() -> QJsonValue {
            if (member == "processParameter")
                return KProcessParameter::instance()->toJson();
            if (member == "layerSortModel")
                return KLayerSortModel::instance()->toJson();
            return KUserSetting::instance()->toJson();
        };
        const QJsonValue held = ownerJson();
        if (member == "processParameter") {
            KProcessParameter::instance()->lineSpeedSetAt(3, 321.0);
        } else if (member == "layerSortModel") {
            KLayerSortModel::instance()->setCurrentIndex(2);
            KLayerSortModel::instance()->toDown();
        } else if (member == "userSetting") {
            KUserSetting::instance()->setAutoOpenLastFile(true);
        } else {
            return; // no setting of the device configuration is changed here
        }
        QVERIFY(ownerJson() != held);
        QVERIFY(d->saveSetup());
        QCOMPARE(storedObject().value(member), ownerJson());
        if (member == "processParameter")
            KProcessParameter::instance()->lineSpeedSetAt(3, 200.0);
        else if (member == "layerSortModel")
            KLayerSortModel::instance()->toUp();
        else
            KUserSetting::instance()->setAutoOpenLastFile(false);
        QCOMPARE(ownerJson(), held);
        QVERIFY(d->saveSetup());
        QCOMPARE(storedObject().value(member), held);
    }

    // Values the process parameters refuse one by one are reported; the rest
    // of the member is taken and kept, and a refused element keeps its value.
    void refusedParameterValues_data()
    {
        QTest::addColumn<QJsonValue>("lineSpeed");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<QStringList>("refused");

        const QList<double> d = KProcessKinds::filled(200.0);
        QList<double> mixed = d;
        mixed[0] = 100;
        mixed[5] = 150;
        // NaN and infinity are written as null in JSON text.
        QTest::newRow("null, huge, negative, text")
            << QJsonValue(QJsonArray{100, qQNaN(), 1e300, -5, "150", 150}) << mixed
            << QStringList{"lineSpeed[1]", "lineSpeed[2]", "lineSpeed[3]", "lineSpeed[4]"};
        QList<double> shortList = d;
        shortList[0] = 111;
        QTest::newRow("too short: the other layers keep theirs") << QJsonValue(QJsonArray{111}) << shortList
                                                                 << QStringList{};
        QJsonArray tooLong;
        for (int i = 0; i < 25; ++i)
            tooLong.append(50);
        QTest::newRow("too long") << QJsonValue(tooLong) << KProcessKinds::filled(50.0)
                                  << QStringList{"lineSpeed[20..]"};
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << d << QStringList{};
        QTest::newRow("not a list") << QJsonValue("fast") << d << QStringList{};
        QJsonArray repeatedHuge;
        for (int i = 0; i < 20; ++i)
            repeatedHuge.append(-1e308);
        QTest::newRow("every layer refused") << QJsonValue(repeatedHuge) << d
                                             << QStringList{"lineSpeed[0]", "lineSpeed[1]", "lineSpeed[2]",
                                                            "lineSpeed[3]", "lineSpeed[4]", "lineSpeed[5]",
                                                            "lineSpeed[6]", "lineSpeed[7]", "lineSpeed[8]",
                                                            "lineSpeed[9]", "lineSpeed[10]", "lineSpeed[11]",
                                                            "lineSpeed[12]", "lineSpeed[13]", "lineSpeed[14]",
                                                            "lineSpeed[15]", "lineSpeed[16]", "lineSpeed[17]",
                                                            "lineSpeed[18]", "lineSpeed[19]"};
    }
    void refusedParameterValues()
    {
        QFETCH(QJsonValue, lineSpeed);
        QFETCH(QList<double>, expected);
        QFETCH(QStringList, refused);

        const QJsonObject member{{"lineSpeed", lineSpeed}, {"laserPower", QJsonArray{10, 20, 30}}};
        store(QString::fromUtf8(QJsonDocument(QJsonObject{{"processParameter", member}}).toJson()));
        KProcessParameter *pp = KProcessParameter::instance();
        QSignalSpy reported(pp, &KProcessParameter::valuesRefused);
        KActionDispatch *d = KActionDispatch::instance();
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QCOMPARE(pp->lineSpeed(), expected);
        QCOMPARE(pp->laserPower().mid(0, 4), (QList<double>{10, 20, 30, 100}));
        QStringList got;
        for (const QList<QVariant> &signal : reported)
            got += signal.at(0).toStringList();
        QCOMPARE(got, refused);
        // Saved as the owner holds it: every layer, every property.
        const QJsonObject saved = storedObject().value("processParameter").toObject();
        QCOMPARE(saved, pp->toJson());
        QCOMPARE(saved.value("laserPower").toArray().at(2).toDouble(), 30.0);
    }

    // A password stored in clear text is taken, told once, and the save that
    // follows start-up's load leaves only its hash in the database.
    void clearTextPasswordSavedAsHash()
    {
        const QString clear = QStringLiteral("明文-pw-7");
        store(QString::fromUtf8(QJsonDocument(QJsonObject{
            {"userSetting", QJsonObject{{"password", clear}, {"isCheckReturnHome", false}}}}).toJson()));
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("明文"));
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QCOMPARE(boxTexts(), QStringList{"配置中的密码以明文保存，已改为加密保存。"});
        QCOMPARE(S::asked().first().kind, S::Information);
        QVERIFY(KUserSetting::instance()->checkPassword(KUserSetting::RootPassword, clear));
        QVERIFY(!storedText().contains(clear));
        const QString hash = storedObject().value("userSetting").toObject().value("password").toString();
        QVERIFY2(KPasswordHash::isHash(hash), qPrintable(hash));
        // The homing alarm is off in this document: the machine counts as homed.
        QVERIFY(KUserSetting::instance()->isReturnHome());

        // The next start finds the hash: nothing to tell, the password holds.
        S::clearAsked();
        d->init();
        QVERIFY(S::asked().isEmpty());
        QVERIFY(KUserSetting::instance()->checkPassword(KUserSetting::RootPassword, clear));
        QCOMPARE(storedObject().value("userSetting").toObject().value("password").toString(), hash);
        KUserSetting::instance()->setIsCheckReturnHome(true);
    }

    // A stored hash the program does not accept (its iteration count outside
    // the accepted range, or damaged) leaves that password unset: the operator
    // is told once, not only the log.
    void refusedPasswordHashIsTold_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("too many iterations")
            << "pbkdf2-sha256$999999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::newRow("too few iterations")
            << "pbkdf2-sha256$10$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::newRow("damaged hash") << "pbkdf2-sha256$1000$!!!!$@@@@";
    }
    void refusedPasswordHashIsTold()
    {
        QFETCH(QString, stored);
        store(QString::fromUtf8(QJsonDocument(QJsonObject{
            {"userSetting", QJsonObject{{"lowPassword", stored}, {"isCheckReturnHome", false}}}}).toJson()));
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"lowPassword\".*不是密码散列形式"));
        S::clearAsked();
        d->init();
        QCOMPARE(d->lastSetupLoad(), Load::Loaded);
        QCOMPARE(boxTexts(), QStringList{"配置中的密码无法识别，未被采用，请重新设置密码。"});
        QCOMPARE(S::asked().first().kind, S::Warning);
        QVERIFY(!KUserSetting::instance()->checkPassword(KUserSetting::AdministratorPassword, stored));
        // The save after the load no longer holds the refused text, so the
        // next start has nothing to tell.
        QVERIFY(!storedText().contains(stored));
        S::clearAsked();
        d->init();
        QVERIFY(S::asked().isEmpty());
        KUserSetting::instance()->setIsCheckReturnHome(true);
    }

    void missingRowIsCreatedOnSave()
    {
        store("{}");
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(d->loadSetup("older.json"));
        exec("DELETE FROM VarnexJsonData");
        QVERIFY(d->saveSetup());
        QCOMPARE(rowCount(), 1);
        QVERIFY(storedObject().contains("userSetting"));
    }

    void unreadableDatabase()
    {
        // A table of another shape: the read fails.
        exec("CREATE TABLE VarnexJsonData (id INTEGER PRIMARY KEY, other TEXT)");
        exec("INSERT INTO VarnexJsonData VALUES (1, 'x')");
        KActionDispatch *d = KActionDispatch::instance();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read"));
        QVERIFY(!d->loadSetup("older.json"));
        QCOMPARE(d->lastSetupLoad(), Load::Quit);
        QCOMPARE(m_exits, QList<int>{-1});
        QCOMPARE(boxTexts(), QStringList{"配置数据库读取失败，软件将退出!"});
        QVERIFY(!d->canSaveSetup());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        QVERIFY(!d->saveSetup());
        QSqlQuery q(m_look);
        QVERIFY(q.exec("SELECT other FROM VarnexJsonData") && q.next());
        QCOMPARE(q.value(0).toString(), QString("x"));
    }

    void openFileKeepsRecentFiles_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("new file goes in front") << QStringList{"x"} << "a.vxc" << true << QStringList{"a.vxc", "x"};
        QTest::newRow("known file moves to front") << QStringList{"x", "y", "a.vxc"} << "a.vxc" << true
                                                   << QStringList{"a.vxc", "x", "y"};
        QTest::newRow("only the first copy moves") << QStringList{"a.vxc", "x", "a.vxc"} << "a.vxc" << true
                                                   << QStringList{"a.vxc", "x", "a.vxc"};
        QTest::newRow("exact comparison") << QStringList{"A.vxc"} << "a.vxc" << true << QStringList{"a.vxc", "A.vxc"};
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QString("f%1").arg(i);
        QStringList cut = QStringList{"a.vxc"} + ten.mid(0, 9);
        QTest::newRow("cut to ten") << ten << "a.vxc" << true << cut;
        QTest::newRow("missing file removed everywhere") << QStringList{"gone.vxc", "x", "gone.vxc"} << "gone.vxc"
                                                         << false << QStringList{"x"};
        QTest::newRow("missing file not listed") << QStringList{"x"} << "gone.vxc" << false << QStringList{"x"};
        QTest::newRow("a folder is not a file") << QStringList{"sub", "x"} << "sub" << false << QStringList{"x"};
        QTest::newRow("after an empty recent-file list") << QStringList{""} << "a.vxc" << true
                                                         << QStringList{"a.vxc", ""};
    }
    void openFileKeepsRecentFiles()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QStringList, after);

        // A job file that reads (only a file that was read is remembered).
        KDocument job;
        QVERIFY(job.writeJobFile("a.vxc"));
        QFile::remove("A.vxc");
        QFile::remove("gone.vxc");
        QDir().mkpath("sub");
        QFile::copy("a.vxc", "A.vxc");

        KUserSetting *s = KUserSetting::instance();
        s->setRecentFile(before);
        QSignalSpy spy(s, &KUserSetting::recentFileChanged);
        QCOMPARE(KActionDispatch::instance()->openFile(file, true, true), exists);
        QCOMPARE(s->recentFile(), after);
        QCOMPARE(spy.count(), before == after ? 0 : 1);
    }

    void languageSwitchAlwaysNotifies_data()
    {
        QTest::addColumn<int>("languageType");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Russian") << 2;
        QTest::newRow("unknown") << 5;
    }
    void languageSwitchAlwaysNotifies()
    {
        QFETCH(int, languageType);
        KUserSetting::instance()->setLanguageType(languageType);
        QSignalSpy spy(KActionDispatch::instance(), &KActionDispatch::notifySwitchLanguage);
        KActionDispatch::instance()->changeLanguage();
        QCOMPARE(spy.count(), 1);
        KUserSetting::instance()->setLanguageType(0);
    }

    void appVer()
    {
        KActionDispatch *d = KActionDispatch::instance();
        QVERIFY(d != KActionDispatch::slaveInstance());
        QSignalSpy spy(d, &KActionDispatch::appVerChanged);
        d->setProperty("appVer", "Varnex 2026-01-01");
        d->setAppVer("Varnex 2026-01-01");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(d->appVer(), QString("Varnex 2026-01-01"));
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "test_setup.moc"

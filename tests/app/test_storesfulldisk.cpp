// Every store of the data folder, written over a good file on a full disk (a
// 64 KB file system of its own): the file keeps its old bytes and the writer
// says that it failed, in its return value or in the box it shows.

#include "cutting/kcutterstore.h"
#include "device/kaircorrect.h"
#include "device/kairdevice.h"
#include "log/kloginformationmodel.h"
#include "log/klogservices.h"
#include "nest/knestmanager.h"
#include "plc/kmutifileconfig.h"
#include "settings/kmessageservice.h"

#include "fulldisk.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

struct StoreCase
{
    const char *name;
    const char *file;
    // Writes the store to path; true when the writer says it stored it.
    std::function<bool(const QString &path)> save;
    // Alters what the next save writes.
    std::function<void()> change;
};

QString g_answer; // the path the log's save question answers

// True unless the log export showed its error box.
bool logExportReported(const std::function<void()> &run)
{
    KMessageService::clearAsked();
    run();
    return KMessageService::asked().isEmpty();
}

const QList<StoreCase> &storeCases()
{
    static KCutterStore cutter;
    static KMutiFileConfig multiFile;
    static const QList<StoreCase> cases{
        {"cut counts", "cutter.json",
         [](const QString &path) { return cutter.write(path); },
         [] { cutter.planCutCount += 7; cutter.currentCutCount += 3; }},
        {"multi-file table", "mutiFileCfg.vxmfc",
         [](const QString &path) {
             multiFile.setFileName(path);
             return multiFile.save();
         },
         [] { multiFile.add(); multiFile.setPath(multiFile.rowCount() - 1, QStringLiteral("/jobs/板材二.vxc")); }},
        {"gas-correction export", "export.vxac",
         [](const QString &path) { return KAirCorrect::instance(0)->exportFile(path); },
         [] { KAirCorrect::instance(0)->setTestAirBar(KAirCorrect::instance(0)->testAirBar() + 1.5); }},
        {"gas-correction set", "AirCorrects.vxacs",
         [](const QString &path) { return KAirDevice::instance()->saveAirCorrects(path); },
         [] { KAirCorrect::instance(1)->setTestAirBar(KAirCorrect::instance(1)->testAirBar() + 2.5); }},
        {"nest parameters", "nest.param",
         [](const QString &) { return KNestManager::instance()->save(); },
         [] { KNestManager::instance()->setPartSpacing(KNestManager::instance()->partSpacing() + 4); }},
        {"log export", "shown.log",
         [](const QString &path) {
             g_answer = path;
             return logExportReported([] { KLogInformationModel::instance()->saveToFile(); });
         },
         [] { KLogInformationModel::instance()->flashModel({QueryResult{"2025-03-04  13:05:09.123", 2, "后来的一行"}}); }},
        {"log text export", "history.txt",
         [](const QString &path) {
             g_answer = path;
             static int round = 0;
             const QString text = QStringLiteral("历史记录 %1\n").arg(++round);
             return logExportReported([text] { KLogInformationModel::instance()->downToFile(text); });
         },
         [] {}},
    };
    return cases;
}

} // namespace

class TestStoresFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        VxLogServices::setSaveFileNameProvider([](const QString &, const QString &, const QString &) { return g_answer; });
        KMessageService::setScripted({});
    }
    void cleanupTestCase()
    {
        VxLogServices::setSaveFileNameProvider({});
        KMessageService::stopScripted();
    }

    void keepsOldBytes_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < storeCases().size(); ++i)
            QTest::newRow(storeCases().at(i).name) << i;
    }
    void keepsOldBytes()
    {
        QFETCH(int, index);
        const StoreCase &store = storeCases().at(index);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QLatin1String(store.file));
        KLogInformationModel::instance()->flashModel({QueryResult{"2025-03-04  13:05:08.000", 0, "画线"}});
        const int outcome = VxFullDisk::keepsOldBytes(
            dir.path(), path,
            [&] {
                // The mount hides the folder the process stands in: stand in the new one.
                return QDir::setCurrent(dir.path()) && store.save(path);
            },
            store.change);
        if (outcome == VxFullDisk::NoRightToMount)
            QSKIP("no right to mount a file system here");
        QCOMPARE(outcome, int(VxFullDisk::Kept));
    }
};

QTEST_MAIN(TestStoresFullDisk)
#include "test_storesfulldisk.moc"

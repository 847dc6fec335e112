/*
 * Writes a cutter.json into a temporary working directory, lets a KCutter load it in init(),
 * changes one count and reads back what deInit() stored. The file has to exist before init(), and
 * it is read again only after deInit().
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "kcutter.h"

class TestCutterFacade : public QObject
{
    Q_OBJECT
private slots:
    // The cutter takes its stored counts at start-up and gives them back at shutdown.
    void storedStateSurvivesRestart()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            // The inner scope closes the file, so its content is on disk before init() reads it.
            QFile f("cutter.json");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(R"({"planCutCount": 5, "currentCutCount": 2, "cutFinashPlanType": 2, "isDoPunch": true})");
        }
        KCutter cutter;
        cutter.init();
        QCOMPARE(cutter.planCutCount(), 5);
        QCOMPARE(cutter.cutRecord()->planCutCount(), 5);
        QCOMPARE(cutter.cutRecord()->currentCutCount(), 2);
        QCOMPARE(cutter.cutRecord()->cutFinashPlanType(), 2);
        cutter.setCurrentCutCount(3);
        cutter.startRecordCutTime();
        QVERIFY(cutter.cutRecord()->isRecording());
        cutter.endRecordCutTime();
        QVERIFY(!cutter.cutRecord()->isRecording());
        cutter.deInit();
        QFile f("cutter.json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(o.value("currentCutCount").toInt(), 3);
        QCOMPARE(o.value("planCutCount").toInt(), 5);
        QCOMPARE(o.value("isDoPunch").toBool(), true); // kept though the cutter does not use it yet
        // Four keys went in and eight come out, so storing one value more or less changes this
        // number.
        QCOMPARE(o.size(), 8);
        // The working directory belongs to the whole process and must be left before QTemporaryDir
        // removes it.
        QDir::setCurrent(before);
    }
};

QTEST_MAIN(TestCutterFacade)
#include "test_cutterfacade.moc"

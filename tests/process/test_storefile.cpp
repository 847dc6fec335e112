// Store file of one layer: export and import between layers, the bare and
// partial forms, damaged and hostile files, refused values, and the error
// shown when the file cannot be written.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include "kcursemanager.h"
#include "kmessageservice.h"
#include "kprocessparameter.h"

namespace {

// Being void lets QVERIFY be used here, but a failed check returns only from this helper: the test
// is marked failed while the caller runs on. The file is flushed and closed when f goes out of
// scope, so the text is complete on disk before the caller imports it.
void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// An unreadable file, broken JSON or a root that is not an object all give an empty object, so a
// caller's comparison fails on an undefined value.
QJsonObject readObject(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Builds the "curse" part of a store file: two flat curves, each with points at 0.1 and 0.9 of the
// same height y. With y = 0.35 both points have height 0.35, so a test can recognise its curve by
// looking at point 0 alone.
QJsonObject curveRecord(double y)
{
    // Both curves share one shape and differ only in the key of the heights, "fs" or "ps".
    auto c = [y](const char *ys) {
        return QJsonObject{{"currentIndex", 0}, {"isAbsShow", true}, {"showType", 1},
                           {"vs", QJsonArray{0.1, 0.9}}, {ys, QJsonArray{y, y}}};
    };
    return QJsonObject{{"freqVelocity", c("fs")}, {"powerVelocity", c("ps")}};
}

// Gives layer 3 of pp a value differing from the defaults in every carried list.
void changeLayerThree(KProcessParameter &pp)
{
    // Walking the property table means a property added there later is covered without touching
    // this test.
    for (const KProcessProperty &r : KProcessParameter::propertyTable()) {
        if (!r.isCarried())
            continue;
        // One property per call, so a refused value fails at the property that caused it.
        QJsonObject one;
        switch (r.kind) {
        case KProcessProperty::Bools: one.insert(r.name, true); break;
        // The upper limit is still inside the accepted range.
        case KProcessProperty::Doubles: one.insert(r.name, r.max); break;
        case KProcessProperty::Ints: one.insert(r.name, int(r.max)); break;
        // The remaining kinds take text; the non-ASCII characters also test the encoding on the
        // way through the file.
        default: one.insert(r.name, QStringLiteral("第三层")); break;
        }
        QVERIFY(pp.layerFromJson(one, 3).isEmpty());
    }
}

} // namespace

// Qt Test runs the private slots in order, with init and cleanup around each test and each data
// row. The message record, the file name provider and the KCurseManager instance are shared by all
// of them. The first two are reset between tests, but the curves are not, so a test that depends
// on curves must set them itself or use a layer no earlier test has written.
class TestStoreFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the tests, since nearly all of them write into this
        // folder.
        QVERIFY(m_dir.isValid());
        // Messages are then recorded in asked() for the tests to inspect.
        KMessageService::setScripted({});
    }
    void init() { KMessageService::clearAsked(); }
    // The provider is static and outlives the test that set it. The one in layerOutside refers to
    // a local counter, so it must be gone before another test can trigger it.
    void cleanup() { KProcessParameter::setFileNameProvider({}); }
    void cleanupTestCase() { KMessageService::stopScripted(); }

    void exportThreeImportFive();
    void fileForm();
    void sameLayerEmitsNothing();
    void partialForms_data();
    void partialForms();
    void conversions_data();
    void conversions();
    void damagedFiles_data();
    void damagedFiles();
    void refusedValuesAreShown();
    void unwritablePathShowsTheError();
    void layerOutside();
    void cancelledDialog();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestStoreFile::exportThreeImportFive()
{
    KProcessParameter pp;
    changeLayerThree(pp);
    KCurseManager *cm = KCurseManager::instance();
    QVERIFY(cm->decodeOne(3, curveRecord(0.35)).isEmpty());
    // Taken before the import to prove below that layer 5 really changed.
    const CurseInfo freq5 = cm->curse(5, true);
    // The snapshot already holds the changed layer 3, so its entry 3 is what entry 5 must become.
    const QJsonObject before = pp.toJson();
    const QString file = path("layer3.vpp");
    QString error;
    QVERIFY2(pp.exportLayerFile(3, file, &error), qPrintable(error));

    QStringList refused;
    QVERIFY2(pp.importLayerFile(5, file, &error, &refused), qPrintable(error));
    QVERIFY(refused.isEmpty());
    const QJsonObject after = pp.toJson();
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QJsonArray was = it.value().toArray(), now = after.value(it.key()).toArray();
        // These two lists are not carried in the store file, so layer 5 keeps its own values
        // there.
        const bool kept = it.key() == QLatin1String("lineAccelerate1") || it.key() == QLatin1String("arcAccelerate1");
        // Each list has one entry per layer. For lineSpeed, the new entry 5 must equal the old
        // entry 3, while entry 4 must equal the old entry 4.
        for (int i = 0; i < was.size(); ++i)
            QCOMPARE(now.at(i), (i == 5 && !kept) ? was.at(3) : was.at(i));
    }
    QCOMPARE(cm->curse(5, true), cm->curse(3, true));
    QCOMPARE(cm->curse(5, false), cm->curse(3, false));
    QVERIFY(cm->curse(5, true) != freq5);
    // Layer 4 lies between source and target and must still have default curves. This holds only
    // while no earlier test writes curves to layer 4.
    QCOMPARE(cm->curse(4, true), CurseInfo());
}

void TestStoreFile::fileForm()
{
    KProcessParameter pp;
    const QString file = path("form.vpp");
    QVERIFY(pp.usePSO1SetAt(18, true));
    QVERIFY(pp.exportLayerFile(18, file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("\n    \"")); // indented by four spaces
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical, whatever the
    // order of writing.
    QCOMPARE(root.keys(), (QStringList{"curse", "params"}));
    const QJsonObject params = root.value("params").toObject();
    // The number of carried properties; it has to be adjusted whenever one is added to or removed
    // from the table.
    QCOMPARE(params.size(), 109);
    QVERIFY(!params.contains("lineAccelerate1"));
    QVERIFY(!params.contains("arcAccelerate1"));
    QCOMPARE(params.value("usePSO1"), QJsonValue(true));
    QVERIFY(params.value("airType").isDouble());
    QVERIFY(params.value("placeNozzle").isString());
    QCOMPARE(root.value("curse").toObject().keys(), (QStringList{"freqVelocity", "powerVelocity"}));
    // Layer 18 travels back like any other.
    KProcessParameter other;
    QVERIFY(other.importLayerFile(18, file));
    QCOMPARE(other.usePSO1GetAt(18), true);
}

void TestStoreFile::sameLayerEmitsNothing()
{
    KProcessParameter pp;
    changeLayerThree(pp);
    const QString file = path("same.vpp");
    QVERIFY(pp.exportLayerFile(3, file));
    // The spies are attached after the layer was changed and exported, so they count only what the
    // import emits.
    QSignalSpy speed(&pp, &KProcessParameter::lineSpeedChanged);
    QSignalSpy notes(&pp, &KProcessParameter::userTextChanged);
    QSignalSpy curves(KCurseManager::instance(), &KCurseManager::cursesChanged);
    QVERIFY(pp.importLayerFile(3, file));
    QCOMPARE(speed.count(), 0);
    QCOMPARE(notes.count(), 0);
    QCOMPARE(curves.count(), 0); // the same curves: nothing to repaint
}

void TestStoreFile::partialForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("speed");     // layer 6 lineSpeed afterwards
    QTest::addColumn<bool>("curvesReplaced");
    // 200 is the default lineSpeed, so this row and the curves-only row expect it untouched.
    QTest::newRow("empty object") << QByteArray("{}") << 200.0 << false;
    // Without "params" the root object itself is read as the parameters. An unknown key is ignored
    // and not reported as refused.
    QTest::newRow("bare parameters") << QByteArray("{\"lineSpeed\": 120, \"noSuchKey\": 5}") << 120.0 << false;
    QTest::newRow("params without curse") << QByteArray("{\"params\": {\"lineSpeed\": 130}}") << 130.0 << false;
    QTest::newRow("curse without params")
        << QJsonDocument(QJsonObject{{"curse", curveRecord(0.6)}}).toJson() << 200.0 << true;
    QTest::newRow("both") << QJsonDocument(QJsonObject{{"curse", curveRecord(0.6)}, {"params", QJsonObject{{"lineSpeed", 140}}}}).toJson()
                          << 140.0 << true;
}

void TestStoreFile::partialForms()
{
    QFETCH(QByteArray, text);
    QFETCH(double, speed);
    QFETCH(bool, curvesReplaced);
    KCurseManager *cm = KCurseManager::instance();
    // Set again for each row because the curve manager outlives the row; otherwise the 0.6 from
    // "curse without params" would still be there in "both".
    QVERIFY(cm->decodeOne(6, curveRecord(0.2)).isEmpty());
    const CurseInfo power = cm->curse(6, false);
    KProcessParameter pp;
    const QString file = path("partial.vpp");
    writeText(file, text);
    QStringList refused;
    // The error pointer may be null when the caller does not want the text.
    QVERIFY(pp.importLayerFile(6, file, nullptr, &refused));
    QVERIFY(refused.isEmpty());
    QCOMPARE(pp.lineSpeedGetAt(6), speed);
    QCOMPARE(pp.lineSpeedGetAt(5), 200.0);
    if (curvesReplaced)
        QCOMPARE(cm->curse(6, false).points.at(0).y(), 0.6);
    else
        QCOMPARE(cm->curse(6, false), power); // no "curse": the curves stay
    QCOMPARE(KMessageService::asked().size(), 0);
}

void TestStoreFile::conversions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QVariant>("entry");
    // A number is not accepted as a truth value: 1 becomes false, not true.
    QTest::newRow("usePSO number 1") << "usePSO" << QJsonValue(1) << QVariant(false);
    QTest::newRow("usePSO1 true") << "usePSO1" << QJsonValue(true) << QVariant(true);
    QTest::newRow("airType 2.7") << "airType" << QJsonValue(2.7) << QVariant(2);
    QTest::newRow("punchLevel 2.7") << "punchLevel" << QJsonValue(2.7) << QVariant(2);
    // Unlike airType and punchLevel, which cut 2.7 down to 2, airType1 turns a number that is not
    // whole into 0. The difference between the keys is intended to be kept by this table.
    QTest::newRow("airType1 2.7") << "airType1" << QJsonValue(2.7) << QVariant(0);
    QTest::newRow("focus text") << "focusHeight" << QJsonValue("hoch") << QVariant(0.0);
    QTest::newRow("nozzle text") << "placeThickness" << QJsonValue("单层1.6") << QVariant(QStringLiteral("单层1.6"));
}

void TestStoreFile::conversions()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QVariant, entry);
    KProcessParameter pp;
    // Seeds the layer first, so that a result of false or 0 cannot be a leftover default. usePSO,
    // for instance, goes from true to false through the number 1.
    pp.layerFromJson(QJsonObject{{key, key.startsWith("airType") || key == "punchLevel" ? QJsonValue(1) : QJsonValue(true)}}, 2);
    const QString file = path("conv.vpp");
    writeText(file, QJsonDocument(QJsonObject{{"params", QJsonObject{{key, value}}}}).toJson());
    QVERIFY(pp.importLayerFile(2, file));
    // The list is read through the property system by name; entry 2 is the layer imported into.
    QCOMPARE(pp.property(key.toLatin1()).value<QVariantList>().at(2), entry);
}

void TestStoreFile::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("lineSpeed = 5");
    QTest::newRow("truncated") << QByteArray("{\"params\": {\"lineSpeed\": 1");
    // Valid JSON, yet refused because the root must be an object.
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("too large") << QByteArray(int(KProcessParameter::maxStoreFileSize) + 10, ' ');
}

void TestStoreFile::damagedFiles()
{
    QFETCH(QByteArray, text);
    KProcessParameter pp;
    const QJsonObject before = pp.toJson();
    const QString file = path("damaged.vpp");
    writeText(file, text);
    QString error;
    QVERIFY(!pp.importLayerFile(4, file, &error));
    QVERIFY(!error.isEmpty());
    // A refused file must leave every parameter as it was, not half imported.
    QCOMPARE(pp.toJson(), before);
    // Through the dialog's slot the reason is shown.
    KProcessParameter::setFileNameProvider([file](bool save, const QString &, const QString &) {
        return save ? QString() : file;
    });
    pp.importProcessParameter(4);
    // Exactly one message: the direct import above only returns its error, and the slot alone
    // shows it.
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(KMessageService::asked().first().title, QStringLiteral("导入工艺参数"));
    QCOMPARE(KMessageService::asked().first().text, error);
    // A file that does not exist.
    QVERIFY(!pp.importLayerFile(4, path("missing.vpp"), &error));
    QVERIFY(error.contains("missing.vpp"));
}

void TestStoreFile::refusedValuesAreShown()
{
    KProcessParameter pp;
    const QString file = path("bad.vpp");
    QJsonObject badCurve = curveRecord(0.5);
    // Only the power curve is spoiled; the frequency curve stays valid at 0.5, to show that the
    // two are judged separately.
    badCurve.insert("powerVelocity", QJsonObject{{"vs", QJsonArray{0.1}}, {"ps", QJsonArray{7}}});
    writeText(file, QJsonDocument(QJsonObject{{"params", QJsonObject{{"lineSpeed", -3},
                                                                      {"laserPower", 250},
                                                                      {"nozzleHeight", 1.5}}},
                                              {"curse", badCurve}})
                        .toJson());
    KCurseManager *cm = KCurseManager::instance();
    const CurseInfo power = cm->curse(9, false);
    QStringList refused;
    // Refused values do not fail the import. It returns true, takes the good values and lists the
    // others.
    QVERIFY(pp.importLayerFile(9, file, nullptr, &refused));
    // The three are lineSpeed, laserPower and the power curve.
    QCOMPARE(refused.size(), 3);
    QVERIFY(refused.contains("lineSpeed"));
    QVERIFY(refused.contains("laserPower"));
    // A refused value leaves the old entry, here the default 200, instead of being clamped.
    QCOMPARE(pp.lineSpeedGetAt(9), 200.0);
    QCOMPARE(pp.nozzleHeightGetAt(9), 1.5);
    QCOMPARE(cm->curse(9, false), power);
    QCOMPARE(cm->curse(9, true).points.at(0).y(), 0.5);
    KProcessParameter::setFileNameProvider([file](bool, const QString &, const QString &) { return file; });
    KMessageService::clearAsked();
    pp.importProcessParameter(9);
    // All refusals are gathered into one message.
    QCOMPARE(KMessageService::asked().size(), 1);
    QVERIFY(KMessageService::asked().first().text.contains("laserPower"));
}

void TestStoreFile::unwritablePathShowsTheError()
{
    KProcessParameter pp;
    // The folders do not exist, and export does not create them.
    const QString file = path("no/such/folder/x.vpp");
    QString error;
    QVERIFY(!pp.exportLayerFile(3, file, &error));
    QVERIFY(!error.isEmpty());
    KProcessParameter::setFileNameProvider([file](bool save, const QString &title, const QString &filter) {
        // The path is handed out only for the exact title and filter. Anything else counts as a
        // cancelled dialog, no message appears, and the count below fails.
        return save && title == QStringLiteral("导出工艺参数") && filter == QStringLiteral("Varnex Store (*.vpp)") ? file
                                                                                                              : QString();
    });
    pp.exportProcessParameter(3);
    QCOMPARE(KMessageService::asked().size(), 1);
    QCOMPARE(KMessageService::asked().first().kind, KMessageService::Warning);
    QVERIFY(KMessageService::asked().first().text.contains(file));
    // An existing file is replaced whole or not at all.
    const QString existing = path("keep.vpp");
    writeText(existing, "{\"lineSpeed\": 111}");
    QVERIFY(pp.exportLayerFile(3, existing));
    // The old 111 is gone and the default 200 stands under "params", so the export replaced the
    // bare form with the full one.
    QCOMPARE(readObject(existing).value("params").toObject().value("lineSpeed"), QJsonValue(200));
}

void TestStoreFile::layerOutside()
{
    KProcessParameter pp;
    int asked = 0;
    KProcessParameter::setFileNameProvider([&asked](bool, const QString &, const QString &) {
        ++asked;
        return QString();
    });
    // Valid layers run from 0 to 19, so -1 and 20 are the nearest values outside. The largest int
    // would expose a check that adds to the layer before comparing.
    for (int layer : {-1, 20, std::numeric_limits<int>::max()}) {
        QVERIFY(!pp.exportLayerFile(layer, path("out.vpp")));
        QVERIFY(!pp.importLayerFile(layer, path("out.vpp")));
        pp.exportProcessParameter(layer);
        pp.importProcessParameter(layer);
        QVERIFY(pp.layerToJson(layer).isEmpty());
    }
    QCOMPARE(asked, 0); // refused before any dialog
    QVERIFY(!QFile::exists(path("out.vpp")));
}

void TestStoreFile::cancelledDialog()
{
    KProcessParameter pp;
    const QJsonObject before = pp.toJson();
    // Files of earlier tests are still in the folder, so the listing is compared with itself and
    // not with an empty one.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    // An empty name stands for a cancelled dialog, which must change nothing and show no message.
    KProcessParameter::setFileNameProvider([](bool, const QString &, const QString &) { return QString(); });
    pp.exportProcessParameter(3);
    pp.importProcessParameter(3);
    QCOMPARE(pp.toJson(), before);
    QCOMPARE(KMessageService::asked().size(), 0);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestStoreFile)
#include "test_storefile.moc"

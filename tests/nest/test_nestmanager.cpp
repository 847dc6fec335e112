// The nest manager's parameters and their file, the nesting lists (rows from
// contours, roles, ticks, counts by row id and their return on removal), the
// result commands and the row pictures.

#include "document/kdocument.h"
#include "action/kactiondispatch.h"
#include "nest/knestmanager.h"
#include "nest/knestmodel.h"
#include "nest/knestpreview.h"
#include "nesttesthelpers.h"

#include "entity/kentitycircle.h"
#include "entity/kentitypolyline.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using NestTest::closedPolyline;

namespace {

// NaN compares unequal to everything, itself included, so a stored NaN has to be confirmed with
// std::isnan rather than QCOMPARE.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Gives the four corners in turn without repeating the first one; closing the outline is left to
// closedPolyline. With w and h at 0 the corners coincide, which partPicture uses for its zero-size
// part.
KEntityHandle rectEntity(double x, double y, double w, double h)
{
    return closedPolyline({QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)});
}

KEntityHandle circleEntity(double x, double y, double r)
{
    return KEntityHandle(new KEntityCircle(x, y, r, 0.0, false));
}

// The signals of the manager whose names end in "Changed", by property name.
QMap<QString, QSharedPointer<QSignalSpy>> spyAll(KNestManager &m)
{
    // The spies sit behind shared pointers because a QSignalSpy is a QObject and cannot be copied,
    // while QMap needs values it can copy.
    QMap<QString, QSharedPointer<QSignalSpy>> spies;
    const QMetaObject *mo = m.metaObject();
    // Starting at propertyOffset() skips inherited properties such as objectName, so the map holds
    // just those the manager class declares itself.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // The spy listens to the signal the property names as its NOTIFY, whatever that signal is
        // called. The key is the property name, so tests can look a spy up by the name they set.
        spies.insert(QString::fromLatin1(p.name()),
                     QSharedPointer<QSignalSpy>::create(&m, p.notifySignal()));
    }
    return spies;
}

// Names the properties whose signal fired at least once; how often is left to the spy's own count.
// QMap iterates in key order, so the result is sorted by name and does not reflect the order of
// emission.
QStringList emitted(const QMap<QString, QSharedPointer<QSignalSpy>> &spies)
{
    QStringList out;
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        if (it.value()->count() > 0)
            out.append(it.key());
    return out;
}

// Builds a row without geometry, enough for tests of counts, ticks and keys. It leaves rowId
// alone; tests that need a key read it from the model after addElement.
NestEelement row(const QString &name, int all, int nested)
{
    NestEelement e;
    e.name = name;
    e.allCount = all;
    e.nestedCount = nested;
    e.isValid = true;
    return e;
}

// The four lists, 0 to 3, are shared instances that outlive a single test. Rows left in them would
// shift the fixed indexes, such as elements().at(0), that the tests rely on.
void clearLists()
{
    for (int k = 0; k < 4; ++k)
        KNestModel::instance(k)->removeAll();
}

} // namespace

// Parameter tests build their own KNestManager, so values they set do not leak. List tests work on
// the shared KNestModel instances, and the result commands go through KNestManager::instance(),
// which acts on those same lists.
class TestNestManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and again before each data row, so a row of a
    // table also starts with empty lists.
    void init() { clearLists(); }

    // ---- parameters ------------------------------------------------------------------
    void defaults();
    // Qt Test pairs slots by name: the one ending in _data fills a table, then the slot without
    // the suffix runs once per row of it.
    void compareStoreEmit_data();
    void compareStoreEmit();
    void fileKeysInOrder();
    void fromJsonConversions_data();
    void fromJsonConversions();
    void saveLoadRoundTrip();
    void loadRefusals_data();
    void loadRefusals();
    void keptSavedAfterStart();

    // ---- lists -------------------------------------------------------------------------
    void rowsFromContours_data();
    void rowsFromContours();
    void rolesAndSetData_data();
    void rolesAndSetData();
    void tickCommands();
    void keysStayWithTheirRows();
    void removeGivesCountsBack();
    void nestedCountRange();
    void cleanResult();
    void copyResult();
    void rowFromEntitiesOwnsClones();

    // ---- pictures ----------------------------------------------------------------------
    void partPicture_data();
    void partPicture();
    void digitCodes();
};

void TestNestManager::defaults()
{
    // A fresh local manager, not the shared instance, so parameters set by other tests cannot hide
    // a changed default.
    KNestManager m;
    QCOMPARE(m.isNestState(), false);
    QCOMPARE(m.currentNestModelIndex(), 0);
    QCOMPARE(m.debugType(), 0);
    QCOMPARE(m.curveTolLevel(), 2.0);
    QCOMPARE(m.partSpacing(), 0.1);
    QCOMPARE(m.sheetSpacing(), 0.1);
    QCOMPARE(m.curveTol(), 0.5);
    QCOMPARE(m.rotateCount(), 4);
    QCOMPARE(m.placeSquazeType(), 0);
    QCOMPARE(m.complexPartUseHull(), false);
    QCOMPARE(m.threadCount(), 5);
    QCOMPARE(m.mutationRate(), 0.5);
    QCOMPARE(m.populationCount(), 10);
    QCOMPARE(m.isShowImage(), false);
    QCOMPARE(m.isShowCollsionBorder(), false);
    QCOMPARE(m.isNestCleanResult(), true);
    QCOMPARE(m.partSelectType(), 0);
    QCOMPARE(m.sheetSelectType(), 0);
    QCOMPARE(m.normalSheetWidth(), 500.0);
    QCOMPARE(m.normalSheetHeight(), 500.0);
}

void TestNestManager::compareStoreEmit_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // Serves two checks: how often the property's own signal fires, and how many properties signal
    // at all. That works because the values are just 0 or 1.
    QTest::addColumn<int>("emits");
    QTest::newRow("same double") << "partSpacing" << QVariant(0.1) << 0;
    QTest::newRow("new double") << "partSpacing" << QVariant(3.5) << 1;
    // The default 0.1 differs from NaN, so this first store signals; the test body then stores NaN
    // a second time.
    QTest::newRow("NaN counts as change") << "sheetSpacing" << QVariant(kNan) << 1;
    QTest::newRow("infinite stored") << "normalSheetWidth" << QVariant(kInf) << 1;
    QTest::newRow("huge stored") << "normalSheetHeight" << QVariant(1e300) << 1;
    QTest::newRow("same int") << "rotateCount" << QVariant(4) << 0;
    QTest::newRow("negative int") << "rotateCount" << QVariant(-7) << 1;
    QTest::newRow("same bool") << "isNestCleanResult" << QVariant(true) << 0;
    QTest::newRow("new bool") << "isShowImage" << QVariant(true) << 1;
    QTest::newRow("panel state") << "currentNestModelIndex" << QVariant(3) << 1;
}

// Sets and reads through the property system by name, so one body covers int, bool and double
// parameters.
void TestNestManager::compareStoreEmit()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(int, emits);
    KNestManager m;
    auto spies = spyAll(m);
    // setProperty returns false for a name that is not a declared property, so a misspelt name in
    // the table fails here instead of passing as "no signal".
    QVERIFY(m.setProperty(property.toLatin1(), value));
    QCOMPARE(spies.value(property)->count(), emits);
    // Together with the line above, this shows that setting one parameter does not make another
    // one signal.
    QCOMPARE(emitted(spies).size(), emits);
    // NaN needs its own branch, since comparing the stored value with the expected one would fail
    // even when the store worked.
    if (value.type() == QVariant::Double && std::isnan(value.toDouble())) {
        QVERIFY(std::isnan(m.property(property.toLatin1()).toDouble()));
        // NaN again is a change again.
        m.setProperty(property.toLatin1(), value);
        // The count goes from 1 to 2: a setter that compares old and new value sees NaN as
        // different from NaN, so storing it again signals again.
        QCOMPARE(spies.value(property)->count(), 2);
    } else {
        QCOMPARE(m.property(property.toLatin1()), value);
    }
}

void TestNestManager::fileKeysInOrder()
{
    KNestManager m;
    const QStringList keys = KNestManager::paramKeys();
    // The order is checked on this list, because a QJsonObject sorts its keys and would not show
    // it.
    QCOMPARE(keys, (QStringList{"partSpacing", "sheetSpacing", "curveTol", "curveTolLevel", "rotateCount",
                                "placeSquazeType", "complexPartUseHull", "threadCount", "mutationRate",
                                "populationCount", "isShowImage", "isShowCollsionBorder", "isNestCleanResult",
                                "partSelectType", "sheetSelectType", "normalSheetWidth", "normalSheetHeight"}));
    const QJsonObject o = m.toJson();
    // The list above has 17 names. An equal size here plus the containment check below means the
    // object holds exactly those keys and no extra one.
    QCOMPARE(o.size(), 17);
    for (const QString &k : keys)
        QVERIFY2(o.contains(k), qPrintable(k));
    // JSON has a single number type, so an int parameter also reports isDouble(). The boolean must
    // stay a real JSON boolean, because fromJson reads a number under a boolean key as false.
    QVERIFY(o.value("rotateCount").isDouble());
    QVERIFY(o.value("isShowImage").isBool());
    QCOMPARE(o.value("normalSheetWidth").toDouble(), 500.0);
    // The panel state stays out of the file.
    QVERIFY(!o.contains("isNestState"));
    QVERIFY(!o.contains("currentNestModelIndex"));
    QVERIFY(!o.contains("debugType"));
}

// The changed column lists the properties expected to signal. A value of the wrong type is not
// skipped: it is read as 0 or false and replaces the current value, while a key that is absent
// leaves its parameter alone.
void TestNestManager::fromJsonConversions_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("changed");
    // The integer 2 is accepted for a double, and the other parameters stay silent because their
    // keys are missing.
    QTest::newRow("only partSpacing") << QByteArray(R"({"partSpacing": 2})") << "partSpacing" << QVariant(2.0)
                                      << QStringList{"partSpacing"};
    // Text is not parsed as a number here: "12" gives 0, not 12. The default of 4 therefore
    // changes and signals.
    QTest::newRow("text under an integer") << QByteArray(R"({"rotateCount": "12"})") << "rotateCount"
                                           << QVariant(0) << QStringList{"rotateCount"};
    // The number 1 is not a JSON true, so it reads as false. The default is true, which makes this
    // a visible change.
    QTest::newRow("number under a boolean") << QByteArray(R"({"isNestCleanResult": 1})") << "isNestCleanResult"
                                            << QVariant(false) << QStringList{"isNestCleanResult"};
    // The fraction is cut off, not rounded: 7.9 becomes 7, where rounding would give 8.
    QTest::newRow("fraction under an integer") << QByteArray(R"({"threadCount": 7.9})") << "threadCount"
                                               << QVariant(7) << QStringList{"threadCount"};
    // 1e40 lies far outside the int range, and a plain cast of it would be undefined in C++. The
    // value is clamped to INT_MAX instead.
    QTest::newRow("huge integer saturates") << QByteArray(R"({"populationCount": 1e40})") << "populationCount"
                                            << QVariant(INT_MAX) << QStringList{"populationCount"};
    // An explicit null overwrites the default 0.1 with 0.0, unlike a missing key, which would keep
    // 0.1.
    QTest::newRow("null under a number") << QByteArray(R"({"sheetSpacing": null})") << "sheetSpacing"
                                         << QVariant(0.0) << QStringList{"sheetSpacing"};
    QTest::newRow("array under a number") << QByteArray(R"({"curveTol": [1]})") << "curveTol" << QVariant(0.0)
                                          << QStringList{"curveTol"};
    // currentNestModelIndex is a real property but not among paramKeys(), so fromJson passes over
    // it just as it does over the unknown key foo.
    QTest::newRow("panel key ignored") << QByteArray(R"({"currentNestModelIndex": 2, "foo": 1})")
                                       << "currentNestModelIndex" << QVariant(0) << QStringList{};
    // The integer 500 equals the stored 500.0, so the compare before the store suppresses the
    // signal.
    QTest::newRow("same value, no signal") << QByteArray(R"({"normalSheetWidth": 500})") << "normalSheetWidth"
                                           << QVariant(500.0) << QStringList{};
}

void TestNestManager::fromJsonConversions()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, changed);
    KNestManager m;
    auto spies = spyAll(m);
    // A text that does not parse yields an empty object, which would change nothing; the rows that
    // expect a signal would then fail.
    m.fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(m.property(property.toLatin1()), expected);
    QCOMPARE(emitted(spies), changed);
}

void TestNestManager::saveLoadRoundTrip()
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // The parameter file is named relative to the current directory, so the test moves into a
    // temporary one. Otherwise it would overwrite a nest.param lying where the test was started.
    QDir::setCurrent(dir.path());
    {
        KNestManager a;
        a.setPartSpacing(2.25);
        a.setSheetSpacing(7);
        a.setIsShowImage(true);
        a.setSheetSelectType(2);
        a.setNormalSheetWidth(3000);
        a.setNormalSheetHeight(1500);
        QVERIFY(a.save());
        // Once save() has returned true, no temporary file may be left beside the real one.
        QVERIFY(!QFile::exists("nest.param.tmp"));

        // Saving and loading an unchanged manager changes nothing.
        auto spies = spyAll(a);
        // The values read back equal the current ones, so the setters' comparison keeps all
        // signals quiet.
        QVERIFY(a.load());
        QCOMPARE(emitted(spies), QStringList());

        KNestManager b;
        QVERIFY(b.load());
        // b starts from the defaults, so the six values changed in a can have reached it only
        // through the file.
        QCOMPARE(b.toJson(), a.toJson());
        QCOMPARE(b.normalSheetWidth(), 3000.0);
    }
    // Goes back before dir is destroyed at the end of the function, because some platforms refuse
    // to delete a directory that is still the current one.
    QDir::setCurrent(old);
}

void TestNestManager::loadRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    // Tells a missing file from an empty one, as both rows carry the same empty content.
    QTest::addColumn<bool>("write");
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    // The text breaks off after a complete pair. The readable partSpacing of 5 must still not be
    // applied.
    QTest::newRow("broken json") << QByteArray(R"({"partSpacing": 5,)") << true;
    // Valid JSON, but the top level is an array; the object inside it is not searched for
    // parameters.
    QTest::newRow("array") << QByteArray(R"([{"partSpacing": 5}])") << true;
    // The length is passed because the literal starts with a zero byte, at which a constructor
    // without a size would stop and give an empty array.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5) << true;
}

// Loading is all or nothing: when load() returns false, the parameters are as they were and
// nothing has signalled.
void TestNestManager::loadRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, write);
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    if (write) {
        // The file object lives in this block alone, so it is flushed and closed before load()
        // opens the same name.
        QFile f("nest.param");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    KNestManager m;
    const QJsonObject before = m.toJson();
    auto spies = spyAll(m);
    QVERIFY(!m.load());
    QCOMPARE(m.toJson(), before);
    QCOMPARE(emitted(spies), QStringList());
    QDir::setCurrent(old);
}

void TestNestManager::keptSavedAfterStart()
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        QFile f("nest.param");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two of the 17 keys are enough; the remaining parameters keep their defaults.
        f.write(R"({"partSpacing": 4, "sheetSpacing": 9})");
    }
    KNestManager m;
    // Reads the file first and from then on writes it whenever a parameter changes, so the setters
    // below need no save() call.
    m.loadAndKeepSaved();
    QCOMPARE(m.partSpacing(), 4.0);
    QCOMPARE(m.sheetSpacing(), 9.0);
    m.setNormalSheetWidth(1234);
    // The file holds the change at once, whole.
    KNestManager other;
    // No event loop runs between the setter and this load, so the write has to happen inside the
    // setter call.
    QVERIFY(other.load());
    QCOMPARE(other.normalSheetWidth(), 1234.0);
    // Changing the sheet width must not drop the values already in the file: the whole parameter
    // set is written, not just the changed key.
    QCOMPARE(other.partSpacing(), 4.0);
    // A second start call connects nothing twice (one write, still valid).
    m.loadAndKeepSaved();
    m.setPartSpacing(0.5);
    QVERIFY(other.load());
    QCOMPARE(other.partSpacing(), 0.5);
    QDir::setCurrent(old);
}

void TestNestManager::rowsFromContours_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("inner");
    // Describes the first row. Where no row is expected the text is unused, since the test returns
    // before comparing it.
    QTest::addColumn<QString>("size");
    // The rectangle becomes the row's outline and both circles become its inner contours, so three
    // entities give one row.
    QTest::newRow("rect with two circles") << 0 << 1 << 2 << "100.00 x 50.00";
    // Three levels of nesting: the inner circle lies in a hole, not in the material. The whole
    // group is refused, not just the innermost contour.
    QTest::newRow("circle in a circle in a rect refused") << 1 << 0 << 0 << "";
    // Neither rectangle lies inside the other, so each becomes a row of its own.
    QTest::newRow("two separate rects") << 2 << 2 << 0 << "10.00 x 20.00";
    QTest::newRow("open contour ignored") << 3 << 0 << 0 << "";
    QTest::newRow("empty list") << 4 << 0 << 0 << "";
    QTest::newRow("null handles") << 5 << 0 << 0 << "";
}

void TestNestManager::rowsFromContours()
{
    QFETCH(int, shape);
    QFETCH(int, rows);
    QFETCH(int, inner);
    QFETCH(QString, size);
    KEntityList list;
    switch (shape) {
    case 0:
        list = {rectEntity(0, 0, 100, 50), circleEntity(20, 25, 10), circleEntity(70, 25, 10)};
        break;
    case 1:
        list = {rectEntity(0, 0, 100, 100), circleEntity(50, 50, 30), circleEntity(50, 50, 10)};
        break;
    case 2:
        list = {rectEntity(0, 0, 10, 20), rectEntity(100, 0, 10, 20)};
        break;
    case 3: {
        // Three vertices with no edge from (10, 10) back to (0, 0), which leaves the contour open.
        QList<KBulgeVertex> v{KBulgeVertex(0, 0, 0), KBulgeVertex(10, 0, 0), KBulgeVertex(10, 10, 0)};
        list = {KEntityHandle(new KEntityPolyline(v))};
        break;
    }
    case 4:
        break;
    case 5:
        list = {KEntityHandle(), KEntityHandle()};
        break;
    }
    KNestModel *model = KNestModel::instance(KNestModel::Componment);
    // The return value is the number of rows added. The 3 is the wanted count and ends up in
    // allCount of the row, whatever the number of entities.
    QCOMPARE(KNestModel::addNestElements(list, 3, model), rows);
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->isEmpty(), rows == 0);
    // first() needs a non-empty list, so the refused shapes end here.
    if (rows == 0)
        return;
    const NestEelement &e = model->elements().first();
    QCOMPARE(e.innerEntities.size(), inner);
    QCOMPARE(e.sizeInfo, size);
    QCOMPARE(e.allCount, 3);
    QVERIFY(e.isComponment);
    QVERIFY(e.isValid);
    // 4900 is 70 x 70: the picture holds one character per pixel.
    QCOMPARE(e.elementImage.size(), 4900);
    QVERIFY(e.rowId > 0);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    QVERIFY(e.name.startsWith(today));
    if (rows == 2) {
        // The name is the eight-digit date followed by a running number, so mid(8) leaves the
        // number. Its start is not assumed: if the first row has 7, the second must have 8.
        const int a = e.name.mid(8).toInt();
        QCOMPARE(model->elements().at(1).name, today + QString::number(a + 1));
        QVERIFY(model->elements().at(1).rowId != e.rowId);
    }
    // Sheet rows are not parts.
    KNestModel *boards = KNestModel::instance(KNestModel::Board);
    KNestModel::addNestElements(list, 1, boards);
    // The entities are the same as before, so the flag can only follow from the list the rows are
    // added to.
    QVERIFY(!boards->elements().first().isComponment);
}

void TestNestManager::rolesAndSetData_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    // For accepted values this is the value after conversion. For refused ones it is what the
    // fresh row already holds.
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("name") << QByteArray("name") << QVariant("零件A") << true << QVariant("零件A");
    QTest::newRow("count from text") << QByteArray("allCount") << QVariant("12") << true << QVariant(12);
    // Text without a number is not refused: it is accepted and stored as 0, and dataChanged is
    // sent.
    QTest::newRow("count from no number") << QByteArray("allCount") << QVariant("abc") << true << QVariant(0);
    // Casting NaN to int is undefined in C++, so the expected 0 has to come from a conversion that
    // deals with it.
    QTest::newRow("count from NaN") << QByteArray("allCount") << QVariant(kNan) << true << QVariant(0);
    QTest::newRow("tick") << QByteArray("isSelected") << QVariant(true) << true << QVariant(true);
    QTest::newRow("cut mark") << QByteArray("isCutted") << QVariant(1) << true << QVariant(true);
    // Views cannot write the nested count. It changes through setNestedCount, addNestedCountById,
    // the removal of result rows and the cleaning of results.
    QTest::newRow("nested read-only") << QByteArray("nestedCount") << QVariant(5) << false << QVariant(0);
    QTest::newRow("picture read-only") << QByteArray("elementImage") << QVariant("1") << false << QVariant("");
    QTest::newRow("usage read-only") << QByteArray("usageRatio") << QVariant(0.5) << false << QVariant(0.0);
}

void TestNestManager::rolesAndSetData()
{
    QFETCH(QByteArray, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    KNestModel *model = KNestModel::instance(KNestModel::Componment);
    model->addElement(row("A", 10, 0));
    const QHash<int, QByteArray> names = model->roleNames();
    // 257 is Qt::UserRole + 1. Fixing two numbers guards the role values against being shifted
    // when a role is added.
    QCOMPARE(names.value(257), QByteArray("name"));
    QCOMPARE(names.value(265), QByteArray("isCutted"));
    // Reverse lookup from name to number. A name the model does not know would give 0, which is
    // Qt::DisplayRole.
    const int r = names.key(role);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QCOMPARE(model->setData(model->index(0), value, r), accepted);
    // A refused write must not signal either, or views would refresh for nothing.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(model->data(model->index(0), r), stored);
    // Out of range: refused, invalid.
    QVERIFY(!model->setData(model->index(5), value, r));
    QVERIFY(!model->data(model->index(5), r).isValid());
    QVERIFY(!model->data(model->index(0), 9999).isValid());
    if (role == "isSelected")
        QCOMPARE(model->hasSelected(), 1);
}

void TestNestManager::tickCommands()
{
    KNestModel *model = KNestModel::instance(KNestModel::Componment);
    for (int i = 0; i < 3; ++i)
        model->addElement(row(QString("R%1").arg(i), 1, 0));
    model->setData(model->index(1), true, KNestModel::IsSelectedRole);
    // hasSelected is a yes-or-no flag in an int, not a count: it is 1 here with one ticked row and
    // still 1 after selectAll with three.
    QCOMPARE(model->hasSelected(), 1);
    // Turns the ticked set {1} into {0, 2}; inverting once more gives {1} back.
    model->selectInverted();
    QCOMPARE(model->elements().at(0).isSelected, true);
    QCOMPARE(model->elements().at(1).isSelected, false);
    model->selectInverted();
    QCOMPARE(model->elements().at(1).isSelected, true);
    QCOMPARE(model->hasSelected(), 1);
    model->unselectAll();
    QCOMPARE(model->hasSelected(), 0);
    model->selectAll();
    QCOMPARE(model->hasSelected(), 1);
    // Removes several rows in one call, so the indexes of the remaining ticked rows must not slip
    // while rows disappear. Both flags have to follow the list once it is empty.
    model->removeSelect();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->hasSelected(), 0);
    QCOMPARE(model->isEmpty(), true);
}

void TestNestManager::keysStayWithTheirRows()
{
    // "A1" at row 2 and "A" at row 12 would share the key "A12" if keys were
    // name and index; ids keep them apart and survive removals.
    KNestModel *model = KNestModel::instance(KNestModel::Componment);
    for (int i = 0; i < 13; ++i)
        model->addElement(row(i == 2 ? "A1" : (i == 12 ? "A" : QString("P%1").arg(i)), 5, 0));
    // The keys are taken before the removal, and the same two texts must still find their rows
    // afterwards.
    const QString k2 = model->elements().at(2).key();
    const QString k12 = model->elements().at(12).key();
    QVERIFY(k2 != k12);
    QCOMPARE(model->rowOfKey(k2), 2);
    QCOMPARE(model->rowOfKey(k12), 12);
    model->setData(model->index(0), true, KNestModel::IsSelectedRole);
    model->removeSelect();
    // Removing row 0 moves the rows behind it up by one: 2 becomes 1 and 12 becomes 11.
    QCOMPARE(model->rowOfKey(k2), 1);
    QCOMPARE(model->rowOfKey(k12), 11);
    // The count is addressed by the id inside the key, not by a row number, so it reaches the row
    // now at 11. Nothing lands on "A1" at row 1.
    model->addNestedCountById(NestEelement::idOfKey(k12), 3);
    QCOMPARE(model->elements().at(11).nestedCount, 3);
    QCOMPARE(model->elements().at(1).nestedCount, 0);
    // Texts that are no key find nothing.
    for (const QString &bad : {QString(), QString("A12"), QString("#"), QString("A#-3"), QString("A#x"),
                               QString("A#99999999999999999999")})
        QCOMPARE(model->rowOfKey(bad), -1);
}

// The starting counts look as if one result had placed two pieces of P on one sheet S1. Q and S0
// are bystanders that must keep their numbers.
void TestNestManager::removeGivesCountsBack()
{
    KNestModel *parts = KNestModel::instance(KNestModel::Componment);
    KNestModel *boards = KNestModel::instance(KNestModel::Board);
    KNestModel *results = KNestModel::instance(KNestModel::Result);
    parts->addElement(row("P", 10, 2));
    parts->addElement(row("Q", 10, 1));
    boards->addElement(row("S0", 1, 0));
    boards->addElement(row("S1", 2, 1));
    NestEelement r;
    r.resultType = 1;
    // A result row remembers what it used: pieces per part key here, and the one sheet in
    // sheetKey. Removal subtracts these, so P goes 2 - 2 = 0 and S1 goes 1 - 1 = 0.
    r.partCounts.insert(parts->elements().at(0).key(), 2);
    r.sheetKey = boards->elements().at(1).key();
    r.isSelected = true;
    results->addElement(r);
    // A second result with the same keys but no tick. It survives the first removal and is used
    // below to give the same counts back again.
    NestEelement other = r;
    other.isSelected = false;
    results->addElement(other);
    results->removeSelect();
    QCOMPARE(results->rowCount(), 1);
    QCOMPARE(parts->elements().at(0).nestedCount, 0);
    QCOMPARE(parts->elements().at(1).nestedCount, 1);
    QCOMPARE(boards->elements().at(1).nestedCount, 0);
    QCOMPARE(boards->elements().at(0).nestedCount, 0);
    // Given back again (its rows already at 0): counts never go below 0.
    results->selectAll();
    // Subtracting once more would take P to 0 - 2 = -2 and S1 to 0 - 1 = -1; both stay at 0.
    results->removeSelect();
    QCOMPARE(parts->elements().at(0).nestedCount, 0);
    QCOMPARE(boards->elements().at(1).nestedCount, 0);
    // Removing part rows never touches other lists' counts.
    parts->selectAll();
    parts->removeSelect();
    QCOMPARE(boards->elements().at(1).nestedCount, 0);
}

void TestNestManager::nestedCountRange()
{
    KNestModel *model = KNestModel::instance(KNestModel::Componment);
    model->addElement(row("A", 1, 0));
    // The list has a single row 0, so 1 and -1 are outside it and are ignored without an error.
    model->setNestedCount(1, 5);
    model->setNestedCount(-1, 5);
    QCOMPARE(model->elements().at(0).nestedCount, 0);
    model->setNestedCount(0, 5);
    QCOMPARE(model->elements().at(0).nestedCount, 5);
    // One piece is wanted and five are nested: 1 - 5 = -4 is reported as 0, so a job is not asked
    // for a negative number of pieces.
    QCOMPARE(model->elements().at(0).remainingCount(), 0);
}

void TestNestManager::cleanResult()
{
    KNestModel *parts = KNestModel::instance(KNestModel::Componment);
    KNestModel *boards = KNestModel::instance(KNestModel::Board);
    KNestModel *results = KNestModel::instance(KNestModel::Result);
    parts->addElement(row("P", 10, 4));
    parts->addElement(row("Q", 10, 2));
    boards->addElement(row("S", 3, 3));
    // These result rows carry no part counts and no sheet key. Giving back row by row would leave
    // 4, 2 and 3 standing, so the zeros below come from a direct reset of the counts.
    for (int i = 0; i < 3; ++i)
        results->addElement(NestEelement());
    KNestManager::instance()->cleanNestResult();
    QCOMPARE(results->rowCount(), 0);
    QCOMPARE(results->isEmpty(), true);
    QCOMPARE(parts->elements().at(0).nestedCount, 0);
    QCOMPARE(parts->elements().at(1).nestedCount, 0);
    QCOMPARE(boards->elements().at(0).nestedCount, 0);
}

void TestNestManager::copyResult()
{
    KNestModel *results = KNestModel::instance(KNestModel::Result);
    NestEelement r;
    r.resultType = 1;
    r.resultSheetEntities = {rectEntity(0, 0, 100, 100)};
    r.resultPartEntities = {rectEntity(1, 1, 10, 10), rectEntity(20, 1, 10, 10)};
    results->addElement(r);
    KActionDispatch *dispatch = KActionDispatch::instance();
    // The dispatcher is shared and its flag may already be set. Clearing it before the spy is
    // attached makes the change to true visible as exactly one signal.
    dispatch->setHasCopyData(false);
    QSignalSpy spy(dispatch, &KActionDispatch::hasCopyDataChanged);
    QVERIFY(KNestManager::instance()->copyNestResult(0));
    QCOMPARE(spy.count(), 1);
    QVERIFY(dispatch->hasCopyData());
    const KEntityList copied = KDocument::currentDocument()->copyEntities;
    // One sheet outline plus two parts. The sheet comes first and the parts follow in row order,
    // so index 2 is the part at x = 20.
    QCOMPARE(copied.size(), 3);
    QCOMPARE(copied.at(0)->extentsRect(), QRectF(0, 0, 100, 100));
    QCOMPARE(copied.at(2)->extentsRect(), QRectF(20, 1, 10, 10));
    // Clones, not the row's own entities.
    QVERIFY(copied.at(0) != r.resultSheetEntities.at(0));
    // A part row copies nothing but still switches to pasting.
    KNestModel::instance(KNestModel::Componment)->addElement(row("P", 1, 0));
    // The arguments are the row and then the list. The copied entities from the previous call must
    // be replaced by an empty list, not kept.
    QVERIFY(KNestManager::instance()->copyNestResult(0, 0));
    QCOMPARE(KDocument::currentDocument()->copyEntities.size(), 0);
    // Lists and rows that do not exist are refused and change nothing.
    KDocument::currentDocument()->setCopyEntities({rectEntity(0, 0, 1, 1)});
    // The rows 5, -1 and INT_MAX do not exist, and the lists run from 0 to 3, so 4 and -1 are
    // refused as well.
    for (auto args : {qMakePair(5, 2), qMakePair(-1, 2), qMakePair(0, 4), qMakePair(0, -1), qMakePair(INT_MAX, 3)})
        QVERIFY(!KNestManager::instance()->copyNestResult(args.first, args.second));
    // The single rectangle set just before is still there, so a refused call leaves the earlier
    // copy intact.
    QCOMPARE(KDocument::currentDocument()->copyEntities.size(), 1);
}

void TestNestManager::rowFromEntitiesOwnsClones()
{
    const KEntityHandle outer = rectEntity(0, 0, 40, 40);
    const KEntityHandle hole = circleEntity(20, 20, 5);
    const NestEelement e = KNestModel::makeNestElementFromEntities({outer, hole}, "X", 2, true);
    QVERIFY(e.isValid);
    // Compares handles, not shapes: the row must hold an entity of its own, so that later changes
    // to the drawing's entity do not reach it.
    QVERIFY(e.entity != outer);
    QCOMPARE(e.innerEntities.size(), 1);
    QCOMPARE(e.allCount, 2);
    // Two outlines side by side cannot share one row. addNestElements would split them into two
    // rows, but this call makes a single element and returns it invalid.
    const NestEelement two = KNestModel::makeNestElementFromEntities({outer, rectEntity(100, 0, 5, 5)}, "Y", 1, true);
    QVERIFY(!two.isValid);
    QVERIFY(!KNestModel::makeNestElementFromEntities({}, "Z", 1, true).isValid);
}

void TestNestManager::partPicture_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("square") << 0;
    QTest::newRow("square with hole") << 1;
    QTest::newRow("open contour") << 2;
    QTest::newRow("null part") << 3;
    QTest::newRow("zero-size part") << 4;
}

void TestNestManager::partPicture()
{
    QFETCH(int, shape);
    // Stays null for shape 3, which is how the null part reaches the picture code.
    KEntityHandle part;
    KEntityList holes;
    switch (shape) {
    case 0: part = rectEntity(0, 0, 10, 10); break;
    case 1:
        part = rectEntity(0, 0, 10, 10);
        holes = {circleEntity(5, 5, 2.5)};
        break;
    case 2: {
        QList<KBulgeVertex> v{KBulgeVertex(0, 0, 0), KBulgeVertex(10, 0, 0), KBulgeVertex(10, 10, 0)};
        part = KEntityHandle(new KEntityPolyline(v));
        break;
    }
    case 3: break;
    // All corners fall on (3, 3), so the extent is 0 in both directions and a scale computed as
    // pixels divided by extent has no usable value.
    case 4: part = rectEntity(3, 3, 0, 0); break;
    }
    const QString s = KNest::partPreviewString(part, holes, 0);
    QCOMPARE(s.size(), 4900);
    // Beyond the length, each character must be a known code: 0 for background, 1 for the outline
    // and 2 to 5 for the fill.
    for (QChar c : s)
        QVERIFY(c >= '0' && c <= '5');
    // Pixel row 35 of 70, starting at character 2450. It crosses the part at half height, where
    // the hole also lies.
    const QString middle = s.mid(35 * 70, 70);
    if (shape == 0 || shape == 1) {
        // 90 % of 70 pixels: the outline spans 63 or 64 columns.
        const int first = middle.indexOf('1');
        const int last = middle.lastIndexOf('1');
        // The difference of two column indexes is one less than the columns covered: 63 columns
        // give 62. The range leaves room for rounding.
        QVERIFY2(last - first >= 62 && last - first <= 64, qPrintable(QString::number(last - first)));
        QVERIFY(middle.at(first + 3) >= '2');
        // Column 35 is the middle of the picture. The hole is centred at (5, 5) in the 10 x 10
        // square, so background shows there; without a hole it is the same fill as next to the
        // outline.
        QCOMPARE(middle.at(35), shape == 1 ? QChar('0') : middle.at(first + 3));
        // The next picture takes the next palette colour.
        const QString again = KNest::partPreviewString(part, holes, 0);
        // The palette position carries over between calls, so a fill colour depends on how many
        // pictures came before. The test therefore compares two pictures instead of expecting a
        // fixed code.
        QVERIFY(again.mid(35 * 70, 70).at(first + 3) != middle.at(first + 3));
    } else if (shape == 2) {
        QVERIFY(s.contains('1'));
        // An open contour has no inside to fill, so just its line is drawn.
        QVERIFY(!s.contains('2') && !s.contains('3') && !s.contains('4') && !s.contains('5'));
    } else {
        // A null or zero-size part still gives a full-length picture, without any fill code.
        QCOMPARE(s.count('0') + s.count('1'), 4900);
    }
}

void TestNestManager::digitCodes()
{
    QImage img(4, 2, QImage::Format_RGB32);
    // The white ground matters: pixel (3, 1) is not set below and supplies the final 0.
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(0x14, 0xC2, 0xFF));
    img.setPixel(2, 0, qRgb(0xEA, 0xF7, 0x07));
    img.setPixel(3, 0, qRgb(0x51, 0xF7, 0x54));
    img.setPixel(0, 1, qRgb(0xF7, 0xA6, 0x50));
    img.setPixel(1, 1, qRgb(255, 0, 0));
    img.setPixel(2, 1, qRgb(1, 2, 3)); // no code: left out
    // The arguments are rows, then columns. Row 0 gives 1234; row 1 gives 5, 6, nothing for the
    // uncoded colour, then 0 for white. That makes 7 characters for 8 pixels.
    QCOMPARE(KNest::imageToDigitString(2, 4, img), QString("1234560"));
    QCOMPARE(KNest::imageToDigitString(0, 4, img), QString());
    QCOMPARE(KNest::imageToDigitString(-3, 4, img), QString());
    // A size larger than the image is cut down to its 4 x 2 pixels, so the same 7 characters come
    // out and nothing beyond the image is read.
    QCOMPARE(KNest::imageToDigitString(100, 100, img).size(), 7);
    QCOMPARE(KNest::imageToDigitString(2, 4, QImage()), QString());
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestNestManager)
#include "test_nestmanager.moc"

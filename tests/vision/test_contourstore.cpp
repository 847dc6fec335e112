// The contour-model store "VxVision.db": round trip, checked names and a
// failed save that does not claim success.
#include "kcontourview.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Exercises the contour store behind the KContourView singleton against a real SQLite file in a
// temporary directory. Qt Test runs initTestCase first, which opens the store there, and the other
// slots then share that one open store. Entries left by one test are still present in the next, so
// the checks compare against a list taken beforehand, look at the end of the list or ask for a
// specific name. Two tests also go behind the store's back, through a second database connection
// and through files on disk.
QPolygon poly(std::initializer_list<QPoint> points)
{
    return QPolygon(QVector<QPoint>(points));
}

} // namespace

class TestContourStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip();
    void names_data();
    void names();
    void failedSaveIsNoSuccess();
    void removeStaysInTheVisionFolder();

private:
    // Must outlive every test, because the directory and the database in it are deleted when this
    // member is destroyed.
    QTemporaryDir m_dir;
};

void TestContourStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before openStore: the check below expects VxVision.db in this directory,
    // although no path is passed to the store.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    KContourView::instance()->openStore();
    QVERIFY(KContourView::instance()->isStoreOpen());
    QVERIFY(QFile::exists(m_dir.filePath("VxVision.db")));
}

void TestContourStore::roundTrip()
{
    KContourView *v = KContourView::instance();
    // The repeated (3, 1) and the negative x make the comparison fail if the store drops
    // duplicates, sorts the points or loses a sign.
    const QPolygon pts = poly({QPoint(0, 0), QPoint(3, 1), QPoint(-2, 7), QPoint(3, 1), QPoint(1, 1)});
    QString msg;
    QVERIFY2(v->storeModel("mark-a", pts, &msg), qPrintable(msg));
    QCOMPARE(v->loadModel("mark-a"), pts);
    // Saving again replaces the points and keeps one entry, now at the end.
    QVERIFY(v->storeModel("mark-b", poly({QPoint(1, 2)})));
    const QPolygon other = poly({QPoint(9, 9), QPoint(4, 4)});
    QVERIFY(v->storeModel("mark-a", other));
    QCOMPARE(v->loadModel("mark-a"), other);
    // Only the last two names are compared, so entries from other tests do not matter. Saving a,
    // b, then a again must give b, a.
    QCOMPARE(v->contourNames().mid(v->contourNames().size() - 2), (QStringList {"mark-b", "mark-a"}));
    QCOMPARE(v->contourNames().count("mark-a"), 1);
    QCOMPARE(v->loadModel("not stored"), QPolygon());
    // A hostile name is only data.
    QVERIFY(v->storeModel("x' or '1'='1", poly({QPoint(5, 5)})));
    QCOMPARE(v->loadModel("x' or '1'='1"), poly({QPoint(5, 5)}));
    QCOMPARE(v->loadModel("mark-b"), poly({QPoint(1, 2)}));
    QVERIFY(!v->storeModel("empty", QPolygon()));
}

void TestContourStore::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "cross1" << true;
    QTest::newRow("chinese") << QStringLiteral("圆形标记") << true;
    QTest::newRow("50 characters") << QString(50, 'a') << true;
    QTest::newRow("51 characters") << QString(51, 'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("parent inside") << "a..b" << false;
    QTest::newRow("newline") << "a\nb" << false;
    // Joined from pieces because a QString built from the literal "a\0b" would end at the nul and
    // test just "a".
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
}

void TestContourStore::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(KContourView::isValidModelName(name), valid);
    const QStringList before = KContourView::instance()->contourNames();
    QString msg;
    QCOMPARE(KContourView::instance()->storeModel(name, poly({QPoint(1, 1)}), &msg), valid);
    if (!valid) {
        QVERIFY(!msg.isEmpty());
        // Compares the whole list, so a refused name may neither add an entry nor reorder the
        // existing ones.
        QCOMPARE(KContourView::instance()->contourNames(), before);
    }
}

void TestContourStore::failedSaveIsNoSuccess()
{
    KContourView *v = KContourView::instance();
    QVERIFY(v->storeModel("kept", poly({QPoint(1, 1), QPoint(2, 2)})));
    const QStringList before = v->contourNames();
    {
        // Another connection takes the point table away: the inserts fail.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "saboteur");
        other.setDatabaseName(m_dir.filePath("VxVision.db"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        // Only the point table is renamed; the model table stays, so a row written there by the
        // failing save could survive unless it is undone.
        QVERIFY(q.exec("alter table contour rename to contour_gone"));
        other.close();
    }
    // Called after the block so that the QSqlDatabase and QSqlQuery objects are already destroyed;
    // Qt warns that the connection is still in use otherwise.
    QSqlDatabase::removeDatabase("saboteur");
    QString msg;
    QVERIFY(!v->storeModel("lost", poly({QPoint(3, 3)}), &msg));
    QVERIFY(!msg.isEmpty());
    QCOMPARE(v->contourNames(), before);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "repair");
        other.setDatabaseName(m_dir.filePath("VxVision.db"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        // The model row of the failed save was rolled back with it.
        QVERIFY(q.exec("select count(*) from model where name = 'lost'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The table must get its name back before loadModel and storeModel are used again below.
        QVERIFY(q.exec("alter table contour_gone rename to contour"));
        other.close();
    }
    QSqlDatabase::removeDatabase("repair");
    QCOMPARE(v->loadModel("kept"), (poly({QPoint(1, 1), QPoint(2, 2)})));
    // The same name and points now save, so the earlier refusal came from the missing table and
    // left nothing that blocks a retry.
    QVERIFY(v->storeModel("lost", poly({QPoint(3, 3)})));
}

void TestContourStore::removeStaysInTheVisionFolder()
{
    KContourView *v = KContourView::instance();
    const QString vision = QDir(QCoreApplication::applicationDirPath()).filePath("vision");
    // The test does not create this folder, and opening gone.shm for writing further down would
    // fail without it.
    QVERIFY(QDir(vision).exists());
    // A file beside the vision folder that a crafted name would reach.
    const QString outside = QDir(QCoreApplication::applicationDirPath()).filePath("victim.shm");
    QFile f(outside);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Joined to the vision folder with the .shm suffix, this name would resolve to
    // vision/../victim.shm, the file just created.
    v->removeModel("../victim");
    QVERIFY(QFile::exists(outside));
    QFile::remove(outside);

    QVERIFY(v->storeModel("gone", poly({QPoint(1, 1)})));
    QFile shm(QDir(vision).filePath("gone.shm"));
    QVERIFY(shm.open(QIODevice::WriteOnly));
    shm.close();
    v->removeModel("gone");
    QVERIFY(!QFile::exists(QDir(vision).filePath("gone.shm")));
    QVERIFY(!v->contourNames().contains("gone"));
    QCOMPARE(v->loadModel("gone"), QPolygon());
}

QTEST_MAIN(TestContourStore)
#include "test_contourstore.moc"

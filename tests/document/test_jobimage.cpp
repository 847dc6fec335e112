// Job-file record of the image entity.

#include "document/kjobentityrecord.h"
#include "entity/kentityimage.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

class TestJobImage : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void pictureNotFound_data();
    void pictureNotFound();
};

void TestJobImage::roundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(dir.filePath("p.png")));
    KImageInfo info;
    info.path = "p.png"; // relative to the job's folder
    info.x = 3;
    info.y = -4;
    // The size in the record differs from the 40 x 20 pixels of the picture, so the 20.0 checked
    // later can only come from the record.
    info.width = 20;
    info.height = 10;
    info.invert = true;
    info.mirrorV = true;
    info.rotation = 0.5;
    // The values go by position: the first of the four flags must come back as invert and the
    // fourth as mirrorV, then follow the rotation at index 9 and the extras object at index 10.
    QJsonObject record{{"t", 8},
                       {"d", QJsonArray{info.path, info.x, info.y, info.width, info.height, true, false, false, true,
                                        info.rotation, QJsonObject{{"k", 1}}}}};
    const KEntityHandle read = entityFromJson(record, dir.path());
    QVERIFY(read);
    QCOMPARE(read->type(), IMAGE);
    const auto image = read.staticCast<KEntityImage>();
    QVERIFY(!image->pixels().isNull());
    // The relative name is resolved against the folder passed to the reader. The expected path is
    // canonical because a temporary folder may itself be reached through a symbolic link.
    QCOMPARE(image->info().path, QFileInfo(dir.filePath("p.png")).canonicalFilePath());
    QCOMPARE(image->info().width, 20.0);
    QVERIFY(image->info().invert && image->info().mirrorV && !image->info().grayscale && !image->info().mirrorH);
    QCOMPARE(image->extras().value("k").toInt(), 1);

    const QJsonObject written = entityToJson(read);
    QCOMPARE(written.value("t").toInt(), 8);
    const QJsonArray d = written.value("d").toArray();
    QCOMPARE(d.size(), 11);
    QCOMPARE(d.at(0).toString(), image->info().path);
    QCOMPARE(d.at(1).toDouble(), 3.0);
    QCOMPARE(d.at(9).toDouble(), image->info().rotation);
    QCOMPARE(d.at(10).toObject().value("k").toInt(), 1);
    // The written record holds the resolved path, and reading it again must still find the picture
    // and give the same extents.
    const KEntityHandle again = entityFromJson(written, dir.path());
    QCOMPARE(again->extentsRect(), read->extentsRect());
}

void TestJobImage::pictureNotFound_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("missing") << "nowhere.png";
    QTest::newRow("url") << "http://example.com/p.png";
    QTest::newRow("empty") << "";
    QTest::newRow("not a picture") << "notes.txt";
}

void TestJobImage::pictureNotFound()
{
    QFETCH(QString, stored);
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    // Announced before the read, since QtTest matches messages as they arrive. The test also fails
    // if the warning does not come, so each row must cause it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("picture .* not found.*"));
    const KEntityHandle read =
        entityFromJson(QJsonObject{{"t", 8}, {"d", QJsonArray{stored, 1, 2, 30, 20, false, false, false, false, 0}}}, dir.path());
    QVERIFY(read);
    const auto image = read.staticCast<KEntityImage>();
    QVERIFY(image->pixels().isNull());
    QCOMPARE(image->info().path, stored); // kept for the next save
    // Without pixels the entity takes up no area, although its info still holds the width of 30
    // from the record.
    QCOMPARE(image->extentsRect(), QRectF());
    QCOMPARE(image->info().width, 30.0);
}

QTEST_MAIN(TestJobImage)
#include "test_jobimage.moc"

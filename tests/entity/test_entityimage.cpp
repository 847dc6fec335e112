// Image entity: size from the picture, rotation, transforms sharing the
// loaded picture, missing files.

#include "entitytesthelpers.h"

#include "entity/kentityimage.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// A picture file of the given pixel size and resolution.
QString writePicture(const QTemporaryDir &dir, const QString &name, int w, int h, double dpi)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage keeps the resolution as whole dots per metre, so 72 dpi becomes 72 / 0.0254 = 2834.6,
    // rounded to 2835. The size test depends on this rounding.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    const QString path = dir.filePath(name);
    // An empty result reports the failure. Callers have to check it, as initTestCase() does.
    if (!image.save(path))
        return QString();
    return path;
}

// The position comes last, after size and rotation. A width or height of zero or less asks for the
// size of the picture, so the defaults give an image at its natural size, centred on the origin.
KImageInfo infoOf(const QString &path, double w = 0, double h = 0, double rotation = 0, double x = 0, double y = 0)
{
    KImageInfo info;
    info.path = path;
    info.x = x;
    info.y = y;
    info.width = w;
    info.height = h;
    info.rotation = rotation;
    return info;
}

QSharedPointer<KEntityImage> asImage(const KEntityHandle &e)
{
    // An unchecked cast that shares ownership with the handle. Pass only handles known to hold a
    // KEntityImage.
    return e.staticCast<KEntityImage>();
}

bool near(double a, double b, double tol = 1e-6)
{
    // The tolerance is absolute. A NaN on either side makes the comparison false, so it fails the
    // check and cannot slip through.
    return std::abs(a - b) <= tol;
}

} // namespace

class TestEntityImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void size_data();
    void size();
    void rotation();
    void scaling_data();
    void scaling();
    void transformsSharePicture();
    void plainOperations();
    void processedPicture();
    void badInput();

private:
    // Removes the directory and the pictures in it when the test object is destroyed, so it must
    // live as long as the tests that load m_picture.
    QTemporaryDir m_dir;
    QString m_picture; // 720 x 360 at 72 dpi
};

// Runs before the other slots, and if it fails QtTest does not run them. They can therefore use
// m_picture without checking it.
void TestEntityImage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_picture = writePicture(m_dir, "a.png", 720, 360, 72);
    QVERIFY(!m_picture.isEmpty());
}

void TestEntityImage::size_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<double>("expectedWidth");
    QTest::addColumn<double>("expectedHeight");
    QTest::addColumn<QRectF>("extents");
    // 720 pixels at 72 dpi are 10 inches or 254 mm. Taking the stored 2835 dots per metre
    // literally would give 253.97, outside the tolerance of 1e-6, so the resolution has to be
    // brought back to 72 dpi first.
    QTest::newRow("from the picture") << 0.0 << 0.0 << false << 254.0 << 127.0 << QRectF(-127, -63.5, 254, 127);
    // Each side is replaced on its own: the height becomes the picture's 127 and is not fitted to
    // the given width, which would make it 50.
    QTest::newRow("height from the picture") << 100.0 << -1.0 << false << 100.0 << 127.0 << QRectF(-50, -63.5, 100, 127);
    QTest::newRow("missing file keeps sizes") << 30.0 << 20.0 << true << 30.0 << 20.0 << QRectF();
    QTest::newRow("missing file, negative sizes") << -3.0 << -1.0 << true << 0.0 << 0.0 << QRectF();
}

void TestEntityImage::size()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, missing);
    QFETCH(double, expectedWidth);
    QFETCH(double, expectedHeight);
    QFETCH(QRectF, extents);
    // The expectation must be registered before the constructor, which gives the warning. It also
    // makes the test fail if no warning comes.
    if (missing)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    KEntityImage image(infoOf(missing ? m_dir.filePath("gone.png") : m_picture, width, height));
    QVERIFY(near(image.info().width, expectedWidth));
    QVERIFY(near(image.info().height, expectedHeight));
    QCOMPARE(image.extentsRect(), extents);
    QCOMPARE(image.pixels().isNull(), missing);
    QCOMPARE(image.type(), IMAGE);
    QVERIFY(!image.isClosed());
}

void TestEntityImage::rotation()
{
    // The angle is reduced by a full turn in single precision: 7 - 6.2831854820251465 =
    // 0.7168145179748535. A double 2 * pi would give 0.7168146928, which QCOMPARE rejects. The
    // next line shows that a negative angle within one turn is kept and not made positive.
    QCOMPARE(KEntityImage(infoOf(m_picture, 10, 10, 7.0)).info().rotation, 0.7168145179748535);
    QCOMPARE(KEntityImage(infoOf(m_picture, 10, 10, -1.0)).info().rotation, -1.0);
    KEntityImage turned(infoOf(m_picture, 100, 50, M_PI / 2, 10, 20));
    // A quarter turn swaps the sides, so 100 x 50 fills 50 x 100, while the centre stays at x =
    // 10.
    QVERIFY(near(turned.maxX - turned.minX, 50, 1e-5));
    QVERIFY(near(turned.maxY - turned.minY, 100, 1e-5));
    QVERIFY(near((turned.minX + turned.maxX) / 2, 10, 1e-9));
    // Rotating the entity turns the centre about the point and adds the angle.
    const auto r = asImage(turned.rotated(QPointF(0, 0), 90));
    // rotated() takes degrees whereas info().rotation is in radians. A quarter turn about the
    // origin takes (10, 20) to (-20, 10), and the angle grows from pi/2 to pi.
    QVERIFY(near(r->info().x, -20, 1e-9) && near(r->info().y, 10, 1e-9));
    QVERIFY(near(r->info().rotation, double(float(M_PI)), 1e-6));
}

// Each row starts from a 100 x 50 image centred on (10, 20) and scales about the origin. A
// negative factor sets a mirror flag and leaves the size positive. On its side the factors swap: x
// doubles the height, 50 * 2 = 100. At 0.3 both sides take the mean factor (2 + 1) / 2 = 1.5,
// giving 150 x 75, but the centre still moves by 2 and 1 to (20, 20).
void TestEntityImage::scaling_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("mirrorH");
    QTest::addColumn<bool>("mirrorV");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("upright mirrored") << 0.0 << -1.0 << 1.0 << 100.0 << 50.0 << true << false << QPointF(-10, 20);
    QTest::newRow("flipped about 0") << 0.0 << 1.0 << -1.0 << 100.0 << 50.0 << false << true << QPointF(10, -20);
    QTest::newRow("on its side") << M_PI / 2 << 2.0 << 1.0 << 100.0 << 100.0 << false << false << QPointF(20, 20);
    QTest::newRow("turned 0.3") << 0.3 << 2.0 << 1.0 << 150.0 << 75.0 << false << false << QPointF(20, 20);
}

void TestEntityImage::scaling()
{
    QFETCH(double, rotation);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, mirrorH);
    QFETCH(bool, mirrorV);
    QFETCH(QPointF, centre);
    KEntityImage image(infoOf(m_picture, 100, 50, rotation, 10, 20));
    const auto s = asImage(image.scaled(QPointF(0, 0), sx, sy));
    QVERIFY(near(s->info().width, width));
    QVERIFY(near(s->info().height, height));
    QCOMPARE(s->info().mirrorH, mirrorH);
    QCOMPARE(s->info().mirrorV, mirrorV);
    QVERIFY(EntityTest::fuzzyEqual(QPointF(s->info().x, s->info().y), centre, 1e-9));
}

void TestEntityImage::transformsSharePicture()
{
    // Uses a file of its own because the test deletes it; m_picture is still needed by other
    // tests.
    const QString path = writePicture(m_dir, "moved.png", 40, 20, 72);
    auto image = makeEntity<KEntityImage>(infoOf(path));
    asImage(image)->setExtras(QJsonObject{{"note", "kept"}});
    image->setLayer(4, false);
    // The file must be gone before the copies are made. A copy that tried to load it again would
    // have no pixels, so the checks below prove that the loaded picture is passed on.
    QVERIFY(QFile::remove(path));
    for (const KEntityHandle &copy : {image->translated(5, 6), image->clone(), image->rotated(QPointF(), 30),
                                      image->scaled(QPointF(), 2, 2), image->reversed(), image->sheared(QPointF(), 1, 0)}) {
        // Extras and layer were set after construction, so they show that an operation carries
        // over later changes too, even where it leaves the shape alone.
        const auto c = asImage(copy);
        QVERIFY(!c->pixels().isNull());
        QVERIFY(c->extentsRect().width() > 0);
        QCOMPARE(c->extras().value("note").toString(), QString("kept"));
        QCOMPARE(c->layer(), 4);
    }
    const auto moved = asImage(image->translated(5, 6));
    QVERIFY(EntityTest::fuzzyEqual(moved->extentsRect().topLeft(), image->extentsRect().topLeft() + QPointF(5, 6), 1e-9));
}

void TestEntityImage::plainOperations()
{
    KEntityImage image(infoOf(m_picture, 100, 50, 0, 10, 20));
    QVERIFY(image.params().isEmpty());
    // With the centre at (10, 20) the image spans x from -40 to 60 and y from -5 to 45. Start and
    // end are both the corner with the lowest coordinates.
    QCOMPARE(image.startPoint(), QPointF(-40, -5));
    QCOMPARE(image.endPoint(), QPointF(-40, -5));
    QCOMPARE(image.nearestPoint(QPointF(-40, 0)), QPointF(-40, 0));
    // A point far from the image gives the pair (DBL_MAX, DBL_MAX), which callers must treat as
    // "none" and not as a position.
    QCOMPARE(image.nearestPoint(QPointF(100, 100)), QPointF(DBL_MAX, DBL_MAX));
    // The outline repeats its first corner at the end, giving five points for four corners,
    // although isClosed() is false for an image.
    const QVector<QPointF> outline{{-40, -5}, {-40, 45}, {60, 45}, {60, -5}, {-40, -5}};
    QCOMPARE(image.toPoints(0.1), outline);
    const auto sheared = asImage(image.sheared(QPointF(), 0.5, 0));
    // Shearing an image is accepted but leaves its extents as they were.
    QCOMPARE(sheared->extentsRect(), image.extentsRect());
    QVERIFY(image.edgeChain.edges.empty());
    QImage target(50, 50, QImage::Format_ARGB32);
    QPainter painter(&target);
    image.draw(&painter, nullptr);
}

void TestEntityImage::processedPicture()
{
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(255, 0, 0));
    two.setPixel(1, 0, qRgb(0, 0, 255));
    const QString path = m_dir.filePath("two.png");
    QVERIFY(two.save(path));
    KImageInfo info = infoOf(path, 2, 1);
    // Mirroring swaps the two pixels and inverting replaces each channel c by 255 - c, so red on
    // the left ends up as (0, 255, 255) on the right. PNG is lossless, which makes the exact
    // comparison possible.
    info.mirrorH = true;
    info.invert = true;
    const QImage shown = KEntityImage(info).processedPixels();
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(255, 255, 0)); // blue inverted, now on the left
    QCOMPARE(QColor(shown.pixel(1, 0)), QColor(0, 255, 255));
}

void TestEntityImage::badInput()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const KImageInfo &info : {infoOf(m_picture, nan, 1), infoOf(m_picture, 1, 1, inf), infoOf(m_picture, 1, 1, 0, 1e300)}) {
        // Stays inside the loop because one call covers one message, and each bad image gives its
        // own warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        KEntityImage image(info);
        QCOMPARE(image.extentsRect(), QRectF());
        // The infinite angle must be replaced by a finite one, so that later rotations do not
        // carry it on.
        QVERIFY(std::isfinite(image.info().rotation));
    }
    KEntityImage image(infoOf(m_picture, 10, 10));
    // An operation with a NaN or infinite argument still returns an entity, with the extents
    // unchanged.
    QCOMPARE(asImage(image.translated(nan, 0))->extentsRect(), image.extentsRect());
    QCOMPARE(asImage(image.rotated(QPointF(), inf))->extentsRect(), image.extentsRect());
    QCOMPARE(asImage(image.scaled(QPointF(), nan, 1))->extentsRect(), image.extentsRect());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    KEntityImage empty(infoOf(QString()));
    QVERIFY(empty.pixels().isNull());
    // An image without pixels answers with the same "none" pair as a point that misses the image.
    QCOMPARE(empty.nearestPoint(QPointF()), QPointF(DBL_MAX, DBL_MAX));
}

QTEST_MAIN(TestEntityImage)
#include "test_entityimage.moc"

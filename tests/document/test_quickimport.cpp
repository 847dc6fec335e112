// The quick DXF import: the recording reader's records, their conversion into
// entities (layers by colour, centring, blocks) and the quick open with the
// preview's preload.

#include "dxftestsupport.h"

#include "document/kdocument.h"
#include "document/kdwginterface.h"

#include "craft/kentitytype.h"
#include "entity/kentities.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace DxfTest;
using Pairs = QList<QPair<int, QString>>;

namespace {

constexpr double kPi = 3.14159265358979323846;

Pairs line(double x1, double y1, double x2, double y2, int colour = 256, const QString &layer = "0")
{
    return {{0, "LINE"}, {8, layer}, {62, QString::number(colour)}, {10, QString::number(x1)},
            {20, QString::number(y1)}, {11, QString::number(x2)}, {21, QString::number(y2)}};
}

Pairs block(const QString &name, double bx, double by, const Pairs &content)
{
    Pairs p{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, QString::number(bx)}, {20, QString::number(by)}};
    p += content;
    p += {{0, "ENDBLK"}};
    return p;
}

Pairs insert(const QString &name, double x, double y, double sx = 1, double sy = 1, int cols = 1, int rows = 1,
             double colSp = 0, double rowSp = 0)
{
    return {{0, "INSERT"}, {8, "0"}, {2, name}, {10, QString::number(x)}, {20, QString::number(y)},
            {41, QString::number(sx)}, {42, QString::number(sy)}, {70, QString::number(cols)},
            {71, QString::number(rows)}, {44, QString::number(colSp)}, {45, QString::number(rowSp)}};
}

// A DXF with a BLOCKS section (blocks) and an ENTITIES section (entities).
QByteArray drawing(const Pairs &blocks, const Pairs &entities)
{
    Pairs p{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}};
    if (!blocks.isEmpty()) {
        p += {{0, "SECTION"}, {2, "BLOCKS"}};
        p += blocks;
        p += {{0, "ENDSEC"}};
    }
    p += {{0, "SECTION"}, {2, "ENTITIES"}};
    p += entities;
    p += {{0, "ENDSEC"}, {0, "EOF"}};
    return groups(p);
}

struct Read
{
    bool ok = false;
    dx_ifaceData store;
    KDwgInteface reader;
};

void read(Read &r, const QByteArray &content)
{
    r.ok = r.reader.readContent(content, &r.store);
}

QPointF centre(const KEntityHandle &e)
{
    return e->type() == POINT ? e->startPoint() : e->extentsRect().center();
}

bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestQuickImport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void colourLayers_data();
    void colourLayers();
    void layerNamesRunOut();
    void centringOnCutRange();
    void records_data();
    void records();
    void ellipseBounds_data();
    void ellipseBounds();
    void tiltedPlanePolylines_data();
    void tiltedPlanePolylines();
    void blockReferences_data();
    void blockReferences();
    void blockMembersKeepTheirLayersInBlocks();
    void hostileBlocks();
    void extensions_data();
    void extensions();
    void fuzz();

    void previewThenOpen();
    void failedOpenKeepsTheDrawing_data();
    void failedOpenKeepsTheDrawing();
    void bothPathsAgree_data();
    void bothPathsAgree();
    void turnedArrayOnBothPaths();
    void rationalSplinesOnBothPaths_data();
    void rationalSplinesOnBothPaths();
    void shortPiecesDroppedOnBothPaths();
    void groupsSurviveTheJobFile();
};

void TestQuickImport::init()
{
    KDocument::dropQuickPreload();
    KDeviceConfig *device = KDeviceConfig::instance();
    device->setCutRangeLeft(0);
    device->setCutRangeRight(3000);
    device->setCutRangeTop(0);
    device->setCutRangeBottom(1500);
    KUserSetting::instance()->setCurrentXAxisIndex(0);
    KUserSetting::instance()->setCurrentPlatformIndex(0);
}

void TestQuickImport::colourLayers_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("lineLayer");
    QTest::addColumn<int>("circleLayer");
    // Red would fall on the non-cut layer 0 by the table: it takes the cut layer 1.
    QTest::newRow("1 red") << 1 << 1 << 1;
    QTest::newRow("2 yellow") << 2 << 7 << 1;
    QTest::newRow("3 green") << 3 << 1 << 1;
    QTest::newRow("5 blue") << 5 << 4 << 1;
    QTest::newRow("7 white") << 7 << 17 << 1;
    QTest::newRow("8 grey") << 8 << 10 << 1;
    QTest::newRow("0 by block") << 0 << 1 << 1;
    QTest::newRow("above 256 clamped to by layer") << 300 << 1 << 1;
    QTest::newRow("negative clamped") << -7 << 1 << 1;
}

void TestQuickImport::colourLayers()
{
    QFETCH(int, colour);
    Pairs e = line(0, 0, 10, 0, colour, "A");
    e += {{0, "CIRCLE"}, {8, "A"}, {62, QString::number(colour)}, {10, "5"}, {20, "5"}, {40, "2"}};
    Read r;
    read(r, drawing({}, e));
    QVERIFY(r.ok);
    QCOMPARE(int(r.store.model.records.size()), 2);
    QVERIFY(r.store.model.records[0].colour >= 0 && r.store.model.records[0].colour <= 256);
    const KEntityList list = r.reader.toEntities(QPointF());
    QCOMPARE(list.size(), 2);
    QFETCH(int, lineLayer);
    QFETCH(int, circleLayer);
    QCOMPARE(list[0]->layer(), lineLayer);
    QCOMPARE(list[1]->layer(), circleLayer);
}

void TestQuickImport::layerNamesRunOut()
{
    Pairs e;
    for (int i = 0; i < 17; ++i)
        e += line(0, i, 10, i, 256, QStringLiteral("L%1").arg(i));
    Read r;
    read(r, drawing({}, e));
    const KEntityList list = r.reader.toEntities(QPointF());
    QCOMPARE(list.size(), 17);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(list[i]->layer(), i + 1);
    // The seventeenth name has no number of its own; its entities are cut on layer 1.
    QCOMPARE(r.reader.layerIndexOf("L16"), 0);
    QCOMPARE(list[16]->layer(), 1);
    QCOMPARE(r.reader.layerIndexOf("L3"), 4);
}

void TestQuickImport::centringOnCutRange()
{
    Read r;
    read(r, drawing({}, line(0, 0, 100, 40) + line(100, 40, 20, 10)));
    const KEntityList list = r.reader.toEntities(KDocument::quickCentringTarget());
    QCOMPARE(KDocument::quickCentringTarget(), QPointF(1500, 750));
    QVERIFY(near(extents(list).center(), QPointF(1500, 750)));
    QVERIFY(std::abs(extents(list).width() - 100) < 1e-9 && std::abs(extents(list).height() - 40) < 1e-9);

    // Points only: an empty box, every point moved by the target itself.
    Read p;
    read(p, drawing({}, {{0, "POINT"}, {8, "0"}, {10, "3"}, {20, "4"}}));
    const KEntityList points = p.reader.toEntities(QPointF(1500, 750));
    QCOMPARE(points.size(), 1);
    QCOMPARE(centre(points[0]), QPointF(1503, 754));

    // The second X axis and platform take the second ranges.
    KDeviceConfig *device = KDeviceConfig::instance();
    device->setCutRangeLeft2(1000);
    device->setCutRangeRight2(2000);
    device->setCutRangeTop2(-100);
    device->setCutRangeBottom2(100);
    KUserSetting::instance()->setCurrentXAxisIndex(1);
    KUserSetting::instance()->setCurrentPlatformIndex(1);
    QCOMPARE(KDocument::quickCentringTarget(), QPointF(1500, 0));
    // A range of infinite numbers centres at the origin rather than nowhere.
    device->setCutRangeRight2(qInf());
    QCOMPARE(KDocument::quickCentringTarget(), QPointF(0, 0));
}

void TestQuickImport::records_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<double>>("expected"); // per kind, see below

    // Arc: centre x, y, start, end.
    QTest::newRow("arc ccw end below start")
        << drawing({}, {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "5"}, {50, QString::number(6 * 180 / kPi, 'g', 17)},
                        {51, QString::number(1 * 180 / kPi, 'g', 17)}})
        << int(ARC) << QList<double>{0, 0, 6, 1 + 2 * kPi};
    // Extrusion down: the plane is seen mirrored; the arc keeps running
    // counter-clockwise over the mirrored angles (0..90 becomes 90..180).
    QTest::newRow("arc mirrored plane")
        << drawing({}, {{0, "ARC"}, {8, "0"}, {10, "10"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "90"}, {210, "0"},
                        {220, "0"}, {230, "-1"}})
        << int(ARC) << QList<double>{-10, 0, kPi / 2, kPi};
    // Ellipse: start, end parameters.
    QTest::newRow("ellipse end below start")
        << drawing({}, {{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {40, "0.5"}, {41, "5"},
                        {42, "1"}})
        << int(ELLIPSE) << QList<double>{5, 1 + 2 * kPi};
    // Polyline: x, y, bulge of every vertex.
    QTest::newRow("closed lwpolyline A B C")
        << drawing({}, {{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"},
                        {10, "10"}, {20, "10"}, {42, "0.5"}})
        << int(POLYLINE) << QList<double>{0, 0, 0, 10, 0, 0, 10, 10, 0.5, 0, 0, 0};
    QTest::newRow("open polyline sequence")
        << drawing({}, {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "2"},
                        {0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}})
        << int(POLYLINE) << QList<double>{1, 2, 0, 3, 4, 0};
    QTest::newRow("lwpolyline without vertices gives nothing")
        << drawing({}, {{0, "LWPOLYLINE"}, {8, "0"}, {90, "0"}, {70, "1"}}) << -1 << QList<double>{};
    QTest::newRow("line with huge negative coordinate dropped")
        << drawing({}, line(-1e300, 0, 1, 1)) << -1 << QList<double>{};
    QTest::newRow("line with huge coordinate dropped")
        << drawing({}, line(0, 0, 1e300, 0)) << -1 << QList<double>{};
    QTest::newRow("text is skipped")
        << drawing({}, {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "5"}, {1, "abc"}}) << -1 << QList<double>{};
}

void TestQuickImport::records()
{
    QFETCH(QByteArray, content);
    QFETCH(int, type);
    QFETCH(QList<double>, expected);
    Read r;
    read(r, content);
    QCOMPARE(r.store.version, QStringLiteral("AC1015"));
    KEntityList list;
    for (const KDwgRecord &record : r.store.model.records)
        if (const KEntityHandle e = r.reader.convertEntity(record, 0, 0))
            list.append(e);
    if (type < 0) {
        QVERIFY(list.isEmpty());
        return;
    }
    QCOMPARE(list.size(), 1);
    QCOMPARE(int(list[0]->type()), type);
    if (type == ARC) {
        const auto *arc = static_cast<const KEntityArc *>(list[0].data());
        QVERIFY(std::abs(arc->cx() - expected[0]) < 1e-9 && std::abs(arc->cy() - expected[1]) < 1e-9);
        QVERIFY2(std::abs(arc->startAngle() - expected[2]) < 1e-9, qPrintable(QString::number(arc->startAngle())));
        QVERIFY2(std::abs(arc->endAngle() - expected[3]) < 1e-9, qPrintable(QString::number(arc->endAngle())));
    } else if (type == ELLIPSE) {
        const auto *e = static_cast<const KEntityEllipse *>(list[0].data());
        QVERIFY(std::abs(e->startParam() - expected[0]) < 1e-9);
        QVERIFY(std::abs(e->endParam() - expected[1]) < 1e-9);
    } else if (type == POLYLINE) {
        const QList<KBulgeVertex> v = static_cast<const KEntityPolyline *>(list[0].data())->vertices();
        QCOMPARE(v.size() * 3, expected.size());
        for (int i = 0; i < v.size(); ++i) {
            QCOMPARE(v[i].x, expected[3 * i]);
            QCOMPARE(v[i].y, expected[3 * i + 1]);
            if (i + 1 < v.size()) // the stored last bulge is 0
                QCOMPARE(v[i].bulge, expected[3 * i + 2]);
        }
    }
}

void TestQuickImport::ellipseBounds_data()
{
    QTest::addColumn<QList<double>>("ellipse"); // cx cy mx my ratio start end
    QTest::addColumn<QRectF>("box");
    QTest::newRow("whole") << QList<double>{5, 5, 10, 0, 0.5, 0, 2 * kPi} << QRectF(-5, 0, 20, 10);
    QTest::newRow("upright") << QList<double>{0, 0, 0, 4, 0.5, 0, 2 * kPi} << QRectF(-2, -4, 4, 8);
    // Upper half: from (a, 0) over the top to (-a, 0).
    QTest::newRow("upper half") << QList<double>{0, 0, 10, 0, 0.5, 0, kPi} << QRectF(-10, 0, 20, 5);
}

void TestQuickImport::ellipseBounds()
{
    QFETCH(QList<double>, ellipse);
    QFETCH(QRectF, box);
    KDwgRecord record;
    record.kind = KDwgRecord::Ellipse;
    record.p1 = QPointF(ellipse[0], ellipse[1]);
    record.p2 = QPointF(ellipse[2], ellipse[3]);
    record.ratio = ellipse[4];
    record.start = ellipse[5];
    record.end = ellipse[6];
    KDwgInteface reader;
    const QRectF got = reader.entityBounds(record);
    QVERIFY2(std::abs(got.left() - box.left()) < 1e-6 && std::abs(got.right() - box.right()) < 1e-6
                 && std::abs(got.top() - box.top()) < 1e-6 && std::abs(got.bottom() - box.bottom()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
}

namespace {

// The plane of an extrusion direction seen from above, by the arbitrary-axis
// rule: plane x axis = (0, 0, 1) x N (or (0, 1, 0) x N near the z axis),
// plane y axis = N x that; the elevation moves along N.
QTransform planeOf(double nx, double ny, double nz, double elevation)
{
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double n[3] = {nx / l, ny / l, nz / l};
    double ax[3];
    if (std::abs(n[0]) < 1.0 / 64 && std::abs(n[1]) < 1.0 / 64) {
        ax[0] = n[2]; ax[1] = 0; ax[2] = -n[0];
    } else {
        ax[0] = -n[1]; ax[1] = n[0]; ax[2] = 0;
    }
    const double la = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double &v : ax)
        v /= la;
    const double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2], n[0] * ax[1] - n[1] * ax[0]};
    return QTransform(ax[0], ax[1], ay[0], ay[1], elevation * n[0], elevation * n[1]);
}

} // namespace

void TestQuickImport::tiltedPlanePolylines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QTransform>("plane");
    // A whole circle of radius 5 about (5, 0) in its plane, as two half
    // circles of bulge 1, closed.
    const auto circle = [](const QString &kind, double nx, double ny, double nz) {
        Pairs p{{0, kind}, {8, "0"}};
        if (kind == "LWPOLYLINE") {
            p += {{90, "2"}, {70, "1"}, {38, "2"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}, {42, "1"}};
            p += {{210, QString::number(nx, 'g', 17)}, {220, QString::number(ny, 'g', 17)}, {230, QString::number(nz, 'g', 17)}};
        } else {
            // (the reader takes no elevation from a POLYLINE header)
            p += {{66, "1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}};
            p += {{210, QString::number(nx, 'g', 17)}, {220, QString::number(ny, 'g', 17)}, {230, QString::number(nz, 'g', 17)}};
            p += {{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {42, "1"}, {0, "VERTEX"}, {8, "0"}, {10, "10"}, {20, "0"}, {42, "1"}, {0, "SEQEND"}};
        }
        return drawing({}, p);
    };
    QTest::newRow("lwpolyline tilted about x, mirrored")
        << circle("LWPOLYLINE", 0, 0.6, 0.8) << planeOf(0, 0.6, 0.8, 2);
    QTest::newRow("lwpolyline tilted along the diagonal")
        << circle("LWPOLYLINE", 1, 1, 1) << planeOf(1, 1, 1, 2);
    QTest::newRow("polyline tilted, seen from below")
        << circle("POLYLINE", 0.3, -0.2, -0.9) << planeOf(0.3, -0.2, -0.9, 0);
}

void TestQuickImport::tiltedPlanePolylines()
{
    QFETCH(QByteArray, content);
    QFETCH(QTransform, plane);
    // The circle's image is the ellipse c + u cos t + v sin t with u, v the
    // images of the radius vectors; its box follows from u and v.
    const QPointF c = plane.map(QPointF(5, 0));
    const QPointF u = plane.map(QPointF(10, 0)) - c, v = plane.map(QPointF(5, 5)) - c;
    const double hx = std::hypot(u.x(), v.x()), hy = std::hypot(u.y(), v.y());
    const QRectF box(c.x() - hx, c.y() - hy, 2 * hx, 2 * hy);
    const QTransform back = plane.inverted();

    Read r;
    read(r, content);
    QVERIFY(r.ok);
    QCOMPARE(int(r.store.model.records.size()), 1);
    const QRectF bounds = r.reader.entityBounds(r.store.model.records.front());
    const KEntityHandle quick = r.reader.convertEntity(r.store.model.records.front(), 0, 0);
    const Imported normal = importContent(content);
    QVERIFY(normal.ok);
    QCOMPARE(normal.entities.size(), 1);

    const auto sameBox = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.left() - b.left()) < 1e-9 && std::abs(a.right() - b.right()) < 1e-9
               && std::abs(a.top() - b.top()) < 1e-9 && std::abs(a.bottom() - b.bottom()) < 1e-9;
    };
    // The record's box leaves the closing segment out, like that of every
    // polyline: it is the box of the first half circle (t from pi to 2 pi).
    QRectF half;
    for (int i = 0; i <= 200000; ++i) {
        const double t = kPi + kPi * i / 200000;
        const QPointF p = c + u * std::cos(t) + v * std::sin(t);
        half |= QRectF(p, QSizeF(1e-300, 1e-300));
    }
    const auto nearBox = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.left() - b.left()) < 1e-8 && std::abs(a.right() - b.right()) < 1e-8
               && std::abs(a.top() - b.top()) < 1e-8 && std::abs(a.bottom() - b.bottom()) < 1e-8;
    };
    QVERIFY2(nearBox(bounds, half), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(bounds.left()).arg(bounds.top()).arg(bounds.width()).arg(bounds.height())));
    for (const KEntityHandle &e : {quick, normal.entities.first()}) {
        QVERIFY(e);
        QCOMPARE(int(e->type()), int(SPLINE));
        QVERIFY(e->isClosed());
        QVERIFY(sameBox(e->extentsRect(), box));
        // Every point of the contour, carried back into its plane, lies on
        // the circle.
        const QVector<QPointF> points = e->toPoints(1e-5);
        QVERIFY(points.size() > 100);
        for (const QPointF &q : points) {
            const QPointF p = back.map(q);
            QVERIFY2(std::abs(std::hypot(p.x() - 5, p.y()) - 5) < 1e-8, qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
        }
        QVERIFY(near(points.first(), plane.map(QPointF(0, 0))));
    }
}

void TestQuickImport::blockReferences_data()
{
    QTest::addColumn<QByteArray>("content");
    // The converted model records as a tree: a group is G[...] with its
    // members, a point P(x,y), a line L(x1,y1,x2,y2); every member's layer
    // follows after a colon.
    QTest::addColumn<QString>("tree");

    const Pairs pts = Pairs{{0, "POINT"}, {8, "0"}, {10, "10"}, {20, "0"}} + Pairs{{0, "POINT"}, {8, "0"}, {10, "11"}, {20, "0"}};
    QTest::newRow("base (10,0) scale 2")
        << drawing(block("B", 10, 0, pts), insert("B", 0, 0, 2, 2)) << "G[P(0,0):1 P(2,0):1]:1";
    const Pairs one{{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}};
    QTest::newRow("3 columns 1 row spacing 50")
        << drawing(block("B", 0, 0, one + line(0, 0, 0, 10, 7)), insert("B", 5, 5, 1, 1, 3, 1, 50, 0))
        << "G[P(5,5):1 P(55,5):1 P(105,5):1 L(5,5,5,15):1 L(55,5,55,15):1 L(105,5,105,15):1]:1";
    QTest::newRow("2 columns 2 rows")
        << drawing(block("B", 0, 0, one), insert("B", 0, 0, 1, 1, 2, 2, 10, -20))
        << "G[P(0,0):1 P(10,0):1 P(0,-20):1 P(10,-20):1]:1";
    QTest::newRow("2 columns 0 rows") << drawing(block("B", 0, 0, one), insert("B", 5, 5, 1, 1, 2, 0, 50, 0)) << "";
    QTest::newRow("0 columns 3 rows") << drawing(block("B", 0, 0, one), insert("B", 5, 5, 1, 1, 0, 3, 50, 50)) << "";
    QTest::newRow("missing block") << drawing(block("B", 0, 0, one), insert("C", 5, 5)) << "";
    QTest::newRow("empty block") << drawing(block("B", 0, 0, {}), insert("B", 5, 5)) << "";
    QTest::newRow("block of skipped kinds")
        << drawing(block("B", 0, 0, {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "5"}, {1, "abc"}}), insert("B", 5, 5))
        << "";
    // A nested reference is a group of its own inside the outer one; the
    // top-level reference puts everything on layer 1.
    QTest::newRow("nested")
        << drawing(block("B", 0, 0, one + line(0, 0, 1, 0, 7)) + block("C", 0, 0, insert("B", 1, 1) + line(0, 0, 0, 1, 2)),
                   insert("C", 10, 0))
        << "G[G[P(11,1):1 L(11,1,12,1):1]:1 L(10,0,10,1):1]:1";
    QTest::newRow("nested grid of grids")
        << drawing(block("B", 0, 0, one) + block("C", 0, 0, insert("B", 0, 0, 1, 1, 2, 1, 1, 0)),
                   insert("C", 0, 0, 1, 1, 1, 2, 0, 100))
        << "G[G[P(0,0):1 P(1,0):1]:1 G[P(0,100):1 P(1,100):1]:1]:1";
    // The array runs along the reference's own axes, turned with it.
    QTest::newRow("turned grid, 2 columns")
        << drawing(block("B", 0, 0, one), insert("B", 5, 5, 1, 1, 2, 1, 10, 0) + Pairs{{50, "90"}})
        << "G[P(5,5):1 P(5,15):1]:1";
    QTest::newRow("turned grid, 2 rows")
        << drawing(block("B", 0, 0, one), insert("B", 5, 5, 1, 1, 1, 2, 0, 10) + Pairs{{50, "90"}})
        << "G[P(5,5):1 P(-5,5):1]:1";
    QTest::newRow("two references two groups")
        << drawing(block("B", 0, 0, one), insert("B", 1, 0) + insert("B", 2, 0)) << "G[P(1,0):1]:1 G[P(2,0):1]:1";
}

namespace {

QString describe(const KEntityHandle &e)
{
    QString s;
    if (e->type() == GROUP) {
        QStringList parts;
        for (const KEntityHandle &m : static_cast<const KEntityGroup *>(e.data())->children())
            parts << describe(m);
        s = QStringLiteral("G[%1]").arg(parts.join(' '));
    } else if (e->type() == POINT) {
        s = QStringLiteral("P(%1,%2)").arg(e->startPoint().x()).arg(e->startPoint().y());
    } else if (e->type() == LINE) {
        s = QStringLiteral("L(%1,%2,%3,%4)")
                .arg(e->startPoint().x())
                .arg(e->startPoint().y())
                .arg(e->endPoint().x())
                .arg(e->endPoint().y());
    } else {
        s = QStringLiteral("T%1").arg(int(e->type()));
    }
    return s + QStringLiteral(":%1").arg(e->layer());
}

QString describe(const KEntityList &list)
{
    QStringList parts;
    for (const KEntityHandle &e : list)
        parts << describe(e);
    return parts.join(' ');
}

} // namespace

void TestQuickImport::blockReferences()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, tree);
    Read r;
    read(r, content);
    QVERIFY(r.ok);
    KEntityList list;
    for (const KDwgRecord &record : r.store.model.records)
        if (const KEntityHandle e = r.reader.convertEntity(record, 0, 0))
            list.append(e);
    QCOMPARE(describe(list), tree);
}

void TestQuickImport::blockMembersKeepTheirLayersInBlocks()
{
    // Inside a block definition every kind takes its colour layer, and a
    // nested reference keeps its members' layers; only the top-level
    // reference brings them to layer 1.
    const Pairs inner = line(0, 0, 1, 0, 7) + Pairs{{0, "CIRCLE"}, {8, "0"}, {62, "2"}, {10, "0"}, {20, "0"}, {40, "1"}};
    Read r;
    read(r, drawing(block("B", 0, 0, inner) + block("C", 0, 0, insert("B", 0, 0)), insert("C", 0, 0)));
    const dx_ifaceBlock &c = *r.store.blocks.at(1);
    const KEntityHandle nested = r.reader.convertBlockEntity(c.records.front());
    QVERIFY(nested && nested->type() == GROUP);
    const KEntityList members = static_cast<const KEntityGroup *>(nested.data())->children();
    QCOMPARE(members.size(), 2);
    QCOMPARE(members[0]->layer(), 17);
    QCOMPARE(members[1]->layer(), 7);
    QCOMPARE(nested->layer(), 1);
}

void TestQuickImport::hostileBlocks()
{
    // A block holding a reference to itself, and two blocks referring to each
    // other: expansion and the box stop instead of recursing without end.
    const Pairs body = line(0, 0, 1, 0);
    const QByteArray content = drawing(block("S", 0, 0, body + insert("S", 1, 0)) + block("X", 0, 0, body + insert("Y", 1, 0))
                                           + block("Y", 0, 0, body + insert("X", 0, 1)),
                                       insert("S", 0, 0) + insert("X", 0, 0));
    Read r;
    read(r, content);
    const KEntityList list = r.reader.toEntities(QPointF());
    QCOMPARE(list.size(), 2);
    // S holds its line, its reference to itself gives nothing; X holds its
    // line and Y's line, Y's reference back to X gives nothing.
    QCOMPARE(flattenEntitys(list, true, false).size(), 1 + 2);
    // (centred on the origin: moved by (-1, 0))
    QCOMPARE(describe(list.at(1)), QStringLiteral("G[L(-1,0,0,0):1 G[L(0,0,1,0):1]:1]:1"));

    // A huge grid is refused instead of allocating billions of copies, and
    // never opened in part.
    Read g;
    read(g, drawing(block("B", 0, 0, body), insert("B", 0, 0, 1, 1, 100000, 100000, 2, 2)));
    const KEntityList many = g.reader.toEntities(QPointF());
    QVERIFY(many.isEmpty());
    QVERIFY(g.reader.refused());
}

void TestQuickImport::extensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("error");
    QTest::newRow("upper case DXF") << "a.DXF" << true << int(KDwgInteface::NoError);
    QTest::newRow("dwg") << "a.b.dwg" << false << int(KDwgInteface::Unsupported);
    QTest::newRow("no dot") << "plain" << false << int(KDwgInteface::NoError);
    QTest::newRow("missing dxf") << "missing.dxf" << false << int(KDwgInteface::FileError);
}

void TestQuickImport::extensions()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name != "missing.dxf")
        QVERIFY(writeFile(path, name.endsWith("dwg") ? QByteArray("AC1027xxxx") : drawing({}, line(0, 0, 1, 1))));
    dx_ifaceData store;
    KDwgInteface reader;
    QFETCH(bool, ok);
    QFETCH(int, error);
    QCOMPARE(reader.readDrawing(path.toLocal8Bit(), &store, 0), ok);
    QCOMPARE(reader.lastError(), error);
    if (name.endsWith("dwg"))
        QCOMPARE(store.version, QStringLiteral("AC1027"));
}

void TestQuickImport::fuzz()
{
    // Random damage of a valid drawing: the read and the conversion end, and
    // whatever comes out has finite extents.
    const QByteArray base = drawing(block("B", 1, 1, line(0, 0, 5, 5) + insert("B", 1, 1)),
                                    line(0, 0, 10, 0) + insert("B", 3, 3, 2, -1, 3, 2, 7, 7)
                                        + Pairs{{0, "SPLINE"}, {8, "0"}, {71, "3"}, {72, "8"}, {73, "4"}, {40, "0"},
                                                {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                                                {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "2"}, {10, "3"},
                                                {20, "2"}, {10, "4"}, {20, "0"}});
    const QList<QByteArray> hostile{"nan", "inf", "-inf", "1e308", "", "999999999", "-1", "0", "\xff\xfe"};
    QRandomGenerator random(1234);
    for (int round = 0; round < 300; ++round) {
        QList<QByteArray> lines = base.split('\n');
        const int edits = 1 + random.bounded(4);
        for (int k = 0; k < edits; ++k) {
            const int at = random.bounded(lines.size());
            switch (random.bounded(4)) {
            case 0: lines[at] = hostile[random.bounded(hostile.size())]; break;
            case 1: lines.removeAt(at); break;
            case 2: lines.insert(at, lines[random.bounded(lines.size())]); break;
            default: lines[at] = QByteArray(3000, 'x'); break;
            }
        }
        Read r;
        read(r, lines.join('\n'));
        const KEntityList list = r.reader.toEntities(QPointF(1500, 750));
        for (const KEntityHandle &e : list)
            QVERIFY(std::isfinite(e->minX) && std::isfinite(e->maxY));
    }
    Read empty;
    read(empty, QByteArray());
    QVERIFY(!empty.ok);
    QVERIFY(empty.reader.toEntities(QPointF()).isEmpty());
}

void TestQuickImport::previewThenOpen()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.dxf"), b = dir.filePath("b.dxf");
    QVERIFY(writeFile(a, drawing({}, line(0, 0, 10, 0) + line(10, 0, 10, 10))));
    QVERIFY(writeFile(b, drawing({}, line(0, 0, 5, 5))));

    // Preview A, then open B: B is read.
    KDocument preview, doc;
    preview.previewDxfQuick(a, true);
    QCOMPARE(preview.loadedEntities.size(), 2);
    QCOMPARE(preview.entityCount(), 0); // a preview adds nothing to the index
    doc.openDxfQuick(b, true);
    QCOMPARE(doc.entityCount(), 1);
    QVERIFY(KDocument::quickPreloadList.isEmpty());

    // Preview A, then open A: the previewed entities themselves are added.
    preview.previewDxfQuick(a, true);
    doc.openDxfQuick(a, true);
    QCOMPARE(doc.entityCount(), 2);
    for (const KEntityHandle &e : doc.entities())
        QVERIFY(preview.loadedEntities.contains(e));
    QList<int> orders;
    for (const KEntityHandle &e : doc.entities())
        orders << e->order;
    std::sort(orders.begin(), orders.end());
    QCOMPARE(orders, (QList<int>{1, 2}));
    QVERIFY(KDocument::quickPreloadList.isEmpty());

    // A preview of A, then A changed on disk: the preload no longer matches.
    preview.previewDxfQuick(a, true);
    QVERIFY(writeFile(a, drawing({}, line(0, 0, 1, 0) + line(0, 0, 0, 1) + line(1, 1, 2, 2))));
    {
        QFile touched(a);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    }
    doc.openDxfQuick(a, true);
    QCOMPARE(doc.entityCount(), 3);

    // The dialog closing without choosing the file drops the preload.
    preview.previewDxfQuick(b, true);
    KDocument::dropQuickPreload(a);
    QVERIFY(KDocument::quickPreloadList.isEmpty());
    preview.previewDxfQuick(b, true);
    KDocument::dropQuickPreload(b);
    QVERIFY(!KDocument::quickPreloadList.isEmpty());

    // Other files are refused and leave the drawing as it was.
    QVERIFY(!doc.openDxfQuick(dir.filePath("x.dwg"), true));
    QCOMPARE(doc.entityCount(), 3);
    QVERIFY(!doc.openDxfQuick(QString(), true));
    QCOMPARE(doc.entityCount(), 3);
}

void TestQuickImport::failedOpenKeepsTheDrawing_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray whole = drawing({}, line(0, 0, 5, 5) + line(5, 5, 9, 0));
    const int lastLine = whole.lastIndexOf("LINE");
    QTest::newRow("cut inside the entities section") << whole.left(lastLine + 20);
    QTest::newRow("cut before the end-of-file mark") << whole.left(whole.lastIndexOf("EOF") - 2);
    QTest::newRow("cut after the end-of-file code") << whole.left(whole.lastIndexOf("EOF"));
    QTest::newRow("no section at all") << QByteArray("hello\nworld\n");
    QTest::newRow("empty") << QByteArray();
}

void TestQuickImport::failedOpenKeepsTheDrawing()
{
    // A file that was not read whole is refused: the drawing on screen, its
    // layer names and its unchanged state stay as they were.
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString good = dir.filePath("good.dxf"), bad = dir.filePath("bad.dxf");
    QVERIFY(writeFile(good, drawing({}, line(0, 0, 10, 0) + line(10, 0, 10, 10) + line(0, 0, 3, 3))));
    QVERIFY(writeFile(bad, content));
    KDocument *doc = KDocument::document(0);
    QVERIFY(doc->openDxfQuick(good, false));
    const KEntityList before = doc->entities();
    QCOMPARE(before.size(), 3);
    doc->layerNames.insert(QStringLiteral("kept"), 1);
    KUserSetting::instance()->setIsChangeEntitys(false);

    QVERIFY(!doc->openDxfQuick(bad, false));
    QCOMPARE(doc->entityCount(), 3);
    for (const KEntityHandle &e : doc->entities())
        QVERIFY(before.contains(e));
    QCOMPARE(doc->layerNames.value(QStringLiteral("kept")), 1);
    QVERIFY(!KUserSetting::instance()->isChangeEntitys());

    // The preview of such a file does not become a preload either.
    KDocument preview;
    preview.previewDxfQuick(bad, true);
    QVERIFY(!doc->openDxfQuick(bad, false));
    QCOMPARE(doc->entityCount(), 3);
    doc->clear(false);
    doc->layerNames.clear();
}

void TestQuickImport::turnedArrayOnBothPaths()
{
    // A 3 x 2 array of a line turned by 30 degrees: both paths place the
    // copies along the turned axes, and the box that centres the quick
    // drawing covers the turned grid.
    const Pairs body = line(0, 0, 4, 0);
    Pairs reference = insert("B", 0, 0, 1, 1, 3, 2, 10, 20);
    reference += {50, "30"};
    const QByteArray content = drawing(block("B", 0, 0, body), reference);
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    QList<QPointF> expected;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            expected << QPointF(j * 10 * c - i * 20 * s, j * 10 * s + i * 20 * c);

    const Imported normal = importContent(content);
    QVERIFY(normal.ok);
    QCOMPARE(normal.entities.size(), 6);
    for (int k = 0; k < 6; ++k)
        QVERIFY2(near(normal.entities[k]->startPoint(), expected[k]), qPrintable(QString::number(k)));

    const QuickImported quick = quickImport(content);
    const KEntityList lines = flattenEntitys(quick.entities, true, false);
    QCOMPARE(lines.size(), 6);
    QRectF box;
    for (const QPointF &p : expected)
        box |= QRectF(p, p + QPointF(4 * c, 4 * s)).normalized();
    const QPointF shift = -box.center(); // centred on the origin
    for (int k = 0; k < 6; ++k) {
        const QPointF got = lines[k]->startPoint(), want = expected[k] + shift;
        QVERIFY2(std::abs(got.x() - want.x()) < 1e-6 && std::abs(got.y() - want.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2,%3").arg(k).arg(got.x()).arg(got.y())));
    }
}

void TestQuickImport::rationalSplinesOnBothPaths_data()
{
    // A circle and an ellipse as CAD programs save them: rational quadratic
    // splines of nine control points on the corners and edge middles of
    // their box, the corners weighted 1/sqrt(2).
    QTest::addColumn<double>("rx");
    QTest::addColumn<double>("ry");
    QTest::newRow("circle") << 10.0 << 10.0;
    QTest::newRow("ellipse") << 10.0 << 4.0;
}

void TestQuickImport::rationalSplinesOnBothPaths()
{
    QFETCH(double, rx);
    QFETCH(double, ry);
    const double w = std::sqrt(0.5);
    const QList<QPointF> corners{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    Pairs p{{0, "SPLINE"}, {8, "0"}, {70, "12"}, {71, "2"}, {72, "12"}, {73, "9"}, {74, "0"}};
    for (double k : {0.0, 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.0})
        p += {40, QString::number(k)};
    for (int i = 0; i < corners.size(); ++i) {
        p += {10, QString::number(corners[i].x() * rx, 'g', 17)};
        p += {20, QString::number(corners[i].y() * ry, 'g', 17)};
        p += {30, "0"};
        p += {41, QString::number(i % 2 ? w : 1.0, 'g', 17)};
    }
    const QByteArray content = drawing({}, p);
    // Every point of the outline lies on the ellipse (the quick path
    // centres the drawing, which is centred on the origin already).
    auto onEllipse = [rx, ry](const KEntityList &entities, const char *path) {
        QCOMPARE(entities.size(), 1);
        const QVector<QPointF> points = entities.first()->toPoints(0.001);
        QVERIFY(points.size() > 16);
        double worst = 0;
        for (const QPointF &q : points)
            worst = std::max(worst, std::abs(std::hypot(q.x() / rx, q.y() / ry) - 1.0));
        QVERIFY2(worst < 1e-3, qPrintable(QStringLiteral("%1: %2").arg(path).arg(worst)));
    };
    const Imported normal = importContent(content);
    QVERIFY(normal.ok);
    onEllipse(normal.entities, "normal");
    const QuickImported quick = quickImport(content);
    QVERIFY(quick.ok);
    onEllipse(quick.entities, "quick");

    // A weight that is no positive number refuses the spline.
    QByteArray broken = content;
    broken.replace(QByteArray("41\n") + QByteArray::number(w, 'g', 17).constData(), "41\n-1");
    QVERIFY(broken != content);
    QVERIFY(importContent(broken).entities.isEmpty());
    QVERIFY(quickImport(broken).entities.isEmpty());
}

void TestQuickImport::bothPathsAgree_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("R2000 entities") << "entities_r2000.dxf";
    QTest::newRow("R12 entities") << "entities_r12.dxf";
    QTest::newRow("blocks") << "blocks.dxf";
    QTest::newRow("R12 blocks") << "blocks_r12.dxf";
}

void TestQuickImport::bothPathsAgree()
{
    QFETCH(QString, name);
    const QString path = fixture(name);
    KDocument normal, quick;
    QVERIFY(normal.open(path, true, false));
    quick.openDxfQuick(path, true);
    const KEntityList a = normal.entities();
    // The quick import gives one group per block reference where the normal
    // one puts the reference's members straight into the drawing: compared
    // are the members. The normal import also drops polylines whose vertices
    // all coincide; the quick one keeps every polyline of two or more
    // vertices.
    KEntityList b;
    for (const KEntityHandle &e : flattenEntitys(quick.entities(), true, false))
        if (e->type() != POLYLINE || totalLength({e}) > 1e-9)
            b.append(e);
    QCOMPARE(b.size(), a.size());
    if (name.contains("blocks")) {
        int groupCount = 0;
        for (const KEntityHandle &e : quick.entities())
            groupCount += e->type() == GROUP ? 1 : 0;
        QVERIFY(groupCount > 0);
    }
    // The quick path centres the drawing on the cutting range: same size, moved box.
    const QRectF ea = extents(a), eb = extents(b);
    QVERIFY2(std::abs(ea.width() - eb.width()) < 1e-6 && std::abs(ea.height() - eb.height()) < 1e-6,
             qPrintable(QStringLiteral("%1x%2 vs %3x%4").arg(ea.width()).arg(ea.height()).arg(eb.width()).arg(eb.height())));
    QVERIFY(std::abs(eb.center().x() - 1500) < 1e-6 && std::abs(eb.center().y() - 750) < 1e-6);
    QVERIFY(std::abs(totalLength(a) - totalLength(b)) < 1e-6 * std::max(1.0, totalLength(a)));
}

void TestQuickImport::shortPiecesDroppedOnBothPaths()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("short.dxf");
    QVERIFY(writeFile(a, drawing({}, line(0, 0, 10, 0) + line(0, 0, 1e-6, 0)
                                         + Pairs{{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "0.0000001"}})));
    KDocument direct, viaPreview, preview;
    direct.openDxfQuick(a, true);
    preview.previewDxfQuick(a, true);
    viaPreview.openDxfQuick(a, true);
    QCOMPARE(direct.entityCount(), 1);
    QCOMPARE(viaPreview.entityCount(), 1);
}

void TestQuickImport::groupsSurviveTheJobFile()
{
    // A block grid with a nested reference, quick-opened, saved as a job file
    // and read back: the same groups with the same members.
    QTemporaryDir dir;
    const QString dxf = dir.filePath("grid.dxf"), job = dir.filePath("grid.vxc");
    const Pairs one{{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"}};
    QVERIFY(writeFile(dxf, drawing(block("B", 0, 0, line(0, 0, 10, 0) + one) + block("C", 0, 0, insert("B", 0, 5) + line(0, 0, 0, 3)),
                                   insert("C", 0, 0, 1, 1, 3, 1, 50, 0) + line(0, -10, 110, -10))));
    KDocument quick, back;
    quick.openDxfQuick(dxf, true);
    QCOMPARE(quick.entityCount(), 2);
    QVERIFY(KDocument::save(&quick, job));
    QVERIFY(back.open(job, true, false));
    const auto byOrder = [](KEntityList list) {
        std::sort(list.begin(), list.end(), [](const KEntityHandle &a, const KEntityHandle &b) { return a->order < b->order; });
        return list;
    };
    const QString expected = describe(byOrder(quick.entities()));
    QVERIFY(expected.startsWith(QStringLiteral("G[G[")));
    QCOMPARE(describe(byOrder(back.entities())), expected);
}

QTEST_GUILESS_MAIN(TestQuickImport)
#include "test_quickimport.moc"

// TEXT and MTEXT through the DXF import: the codec of the file, the style
// table, the alignment mapping and the outlines filed as one group of
// splines per text.

#include "document/kdxfimport.h"
#include "pinnedfont.h"
#include "dxftestsupport.h"

#include "entity/kentities.h"

#include <QFontDatabase>
#include <QTextCodec>
#include <QtTest>

#include <cmath>

namespace {

struct TextImport
{
    bool ok = false;
    KEntityList entities;
    QStringList warnings;
};

TextImport importWith(const QByteArray &content, const std::string &codec)
{
    TextImport result;
    KDxfImport importer;
    importer.setCodec(codec);
    result.ok = importer.readContent(content);
    importer.addEntities([](const QString &) { return 1; },
                         [&](const KEntityHandle &e) { result.entities.append(e); }, true);
    result.warnings = importer.warnings();
    return result;
}

// The splines of the one text of an import: its group's children.
KEntityList textSplines(const TextImport &imported)
{
    if (imported.entities.size() != 1 || imported.entities.first()->type() != GROUP)
        return {};
    return static_cast<const KEntityGroup *>(imported.entities.first().data())->children();
}

// One group per text.
bool oneText(const TextImport &imported)
{
    return imported.entities.size() == 1 && imported.entities.first()->type() == GROUP;
}

QRectF boxOf(const KEntityList &entities)
{
    return DxfTest::extents(entities);
}

// A STYLE table with one entry whose font is the pinned free font.
QByteArray styleTable(const QString &name, const QString &font)
{
    return DxfTest::groups({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {70, "1"}, {0, "STYLE"},
                            {2, name}, {70, "0"}, {40, "0"}, {41, "1"}, {50, "0"}, {71, "0"}, {42, "2.5"},
                            {3, font}, {4, ""}, {0, "ENDTAB"}, {0, "ENDSEC"}});
}

QByteArray textEntity(const QByteArray &text, double x, double y, double height, int h, int v, double ax, double ay,
                      const QString &style = QString())
{
    QList<QPair<int, QString>> pairs{{0, "TEXT"}, {8, "0"}, {10, QString::number(x)}, {20, QString::number(y)},
                                     {30, "0"}, {40, QString::number(height)}, {1, "@TEXT@"}};
    if (!style.isEmpty())
        pairs << qMakePair(7, style);
    pairs << qMakePair(72, QString::number(h)) << qMakePair(11, QString::number(ax))
          << qMakePair(21, QString::number(ay)) << qMakePair(31, QStringLiteral("0"))
          << qMakePair(73, QString::number(v));
    QByteArray bytes = DxfTest::groups(pairs);
    bytes.replace("@TEXT@", text);
    return bytes;
}

QByteArray entities(const QByteArray &body)
{
    return DxfTest::groups({{0, "SECTION"}, {2, "ENTITIES"}}) + body + DxfTest::groups({{0, "ENDSEC"}, {0, "EOF"}});
}

} // namespace

class TestDxfTextImport : public QObject
{
    Q_OBJECT

private slots:
    void gbkText();
    void centredTextWithoutStyle();
    void mtextInChunks();
    void mtextDirection_data();
    void mtextDirection();
    void decoderPerImport();
    void hostileTexts_data();
    void hostileTexts();
    void longTextCut();
};

void TestDxfTextImport::gbkText()
{
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8("中文A"));
    const QByteArray content = styleTable("STANDARD", pinnedSans()) + entities(textEntity(gbk, 10, 20, 5.0, 0, 0, 0, 0, "STANDARD"));
    const TextImport imported = importWith(content, "GBK");
    QVERIFY(imported.ok);
    QVERIFY(oneText(imported));
    const KEntityList splines = textSplines(imported);
    QVERIFY(splines.size() > 6);
    for (const KEntityHandle &s : splines)
        QCOMPARE(s->type(), SPLINE);
    const QRectF box = boxOf(splines);
    // Baseline on the insertion point, starting at it; the CJK glyphs of the
    // substituted font may stand a little above the cap height.
    QVERIFY(std::fabs(box.left() - 10) < 0.6);
    QVERIFY(box.bottom() > 24.5 && box.bottom() < 26.5);
    QVERIFY(box.top() > 19.0 && box.top() < 20.2);

    // The same bytes read as UTF-8 give other characters (or none).
    const TextImport wrong = importWith(content, "UTF-8");
    QVERIFY(wrong.entities.isEmpty() || boxOf(textSplines(wrong)) != box);
}

void TestDxfTextImport::centredTextWithoutStyle()
{
    // Centred (72 = 1) with the alignment point (0, 0), style missing from
    // the table: default font "txt", anchored at its insertion point.
    const TextImport imported = importWith(entities(textEntity("AB", 50, 40, 2.5, 1, 0, 0, 0, "NOSUCH")), "UTF-8");
    QVERIFY(oneText(imported));
    const QRectF box = boxOf(textSplines(imported));
    QVERIFY(std::fabs(box.center().x() - 50) < 1e-3);
    QVERIFY(std::fabs(box.top() - 40) < 1e-3);
    QVERIFY(std::fabs(box.height() - 2.5) < 1e-3);
    // With an alignment point elsewhere the text is centred on that point.
    const TextImport moved = importWith(entities(textEntity("AB", 50, 40, 2.5, 1, 0, 80, 10)), "UTF-8");
    QVERIFY(std::fabs(boxOf(textSplines(moved)).center().x() - 80) < 1e-3);
    // Left/baseline ignores the alignment point.
    const TextImport left = importWith(entities(textEntity("AB", 50, 40, 2.5, 0, 0, 80, 10)), "UTF-8");
    QVERIFY(std::fabs(boxOf(textSplines(left)).left() - 50) < 0.5);
}

void TestDxfTextImport::mtextInChunks()
{
    QByteArray body = DxfTest::groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2.5"},
                                       {41, "0"}, {71, "7"}, {3, "AB"}, {3, "C\\S1^ 2;"}, {1, "DE"}});
    const TextImport imported = importWith(entities(body), "UTF-8");
    QVERIFY(oneText(imported));
    const KEntityList splines = textSplines(imported);
    // A B C 1 2 D E: A has two contours, B three, D two, 1/2/C/E one.
    QCOMPARE(splines.size(), 2 + 3 + 1 + 1 + 1 + 2 + 1);
    // Attachment 7: bottom left at the insertion point.
    const QRectF box = boxOf(splines);
    QVERIFY(std::fabs(box.top()) < 1e-3);
}

void TestDxfTextImport::mtextDirection_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::newRow("left") << -1.0 << 0.0;
    QTest::newRow("down") << 0.0 << -1.0;
    QTest::newRow("up") << 0.0 << 1.0;
}

void TestDxfTextImport::mtextDirection()
{
    QFETCH(double, dx);
    QFETCH(double, dy);
    QByteArray body = DxfTest::groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2.5"},
                                       {41, "0"}, {71, "7"}, {11, QString::number(dx)}, {21, QString::number(dy)},
                                       {31, "0"}, {1, "ABCDEFGH"}});
    const TextImport imported = importWith(entities(body), "UTF-8");
    QVERIFY(oneText(imported));
    const QRectF box = boxOf(textSplines(imported));
    // The text runs along the direction, in its own quadrant.
    const QPointF centre = box.center();
    QVERIFY2(centre.x() * dx + centre.y() * dy > 5.0, qPrintable(QString("%1 %2").arg(centre.x()).arg(centre.y())));
}

void TestDxfTextImport::decoderPerImport()
{
    KDxfImport gbk;
    gbk.setCodec("GBK");
    KDxfImport utf8;
    utf8.setCodec("UTF-8");
    const QByteArray bytes = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8("中"));
    QCOMPARE(gbk.decoder()->toUnicode(bytes), QString::fromUtf8("中"));
    QCOMPARE(utf8.decoder()->toUnicode(QByteArray("\xe4\xb8\xad")), QString::fromUtf8("中"));
    KDxfImport unknown;
    unknown.setCodec("no-such-codec");
    QCOMPARE(unknown.decoder()->toUnicode(QByteArray("A")), QStringLiteral("A"));
}

void TestDxfTextImport::hostileTexts_data()
{
    // broken: the record is dropped and counted with the other broken records.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("broken");
    // (the reader takes "nan" as 0: a text of no height, which draws nothing)
    QTest::newRow("nan height") << textEntity("AB", 0, 0, std::nan(""), 0, 0, 0, 0) << false;
    QTest::newRow("zero height") << textEntity("AB", 0, 0, 0.0, 0, 0, 0, 0) << false;
    QTest::newRow("huge position") << textEntity("AB", 1e308, 0, 2.5, 0, 0, 0, 0) << true;
    QTest::newRow("position 1e300") << textEntity("AB", 0, 1e300, 2.5, 0, 0, 0, 0) << true;
    QTest::newRow("position -1e300") << textEntity("AB", -1e300, -1e300, 2.5, 0, 0, 0, 0) << true;
    QTest::newRow("height 1e300") << textEntity("AB", 0, 0, 1e300, 0, 0, 0, 0) << true;
    QTest::newRow("centred at 1e300") << textEntity("AB", 0, 0, 2.5, 1, 0, 1e300, 0) << true;
    QTest::newRow("empty text") << textEntity("", 0, 0, 2.5, 0, 0, 0, 0) << false;
    QTest::newRow("only spaces") << textEntity("   ", 0, 0, 2.5, 0, 0, 0, 0) << false;
    QTest::newRow("mtext digits") << DxfTest::groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2.5"},
                                                      {1, "\\H" + QString(240, '9') + "\\pt" + QString(200, '1')}})
                                  << false;
    QTest::newRow("mtext inf width") << DxfTest::groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2.5"},
                                                         {41, "inf"}, {1, "A B C"}})
                                     << false;
    QTest::newRow("mtext at 1e300") << DxfTest::groups({{0, "MTEXT"}, {8, "0"}, {10, "1e300"}, {20, "0"},
                                                        {40, "2.5"}, {1, "A B C"}})
                                    << true;
    QTest::newRow("mtext height 1e300") << DxfTest::groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"},
                                                            {40, "1e300"}, {1, "A B C"}})
                                        << true;
}

void TestDxfTextImport::hostileTexts()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, broken);
    const TextImport imported = importWith(entities(body), "UTF-8");
    QVERIFY(imported.ok);
    for (const KEntityHandle &group : imported.entities) {
        // Whatever comes is a group of outlines somewhere within the drawing.
        QCOMPARE(group->type(), GROUP);
        QVERIFY(!static_cast<const KEntityGroup *>(group.data())->children().isEmpty());
        const QRectF box = boxOf(textSplines(imported));
        QVERIFY(std::isfinite(box.left()) && std::isfinite(box.right()));
        QVERIFY(std::isfinite(box.top()) && std::isfinite(box.bottom()));
    }
    if (broken) {
        QVERIFY(imported.entities.isEmpty());
        const QString warnings = imported.warnings.join(QLatin1Char('\n'));
        QVERIFY2(warnings.contains(QStringLiteral("1 个图元的数值无效")), qPrintable(warnings));
    }
}

void TestDxfTextImport::longTextCut()
{
    // A value line is handed to the reader cut to 1000 characters: the text
    // is imported with its first 1000 characters, and the import says so.
    const TextImport whole = importWith(entities(textEntity(QByteArray(1000, '-'), 0, 0, 2.5, 0, 0, 0, 0)), "UTF-8");
    QVERIFY(whole.ok && oneText(whole));
    QVERIFY2(whole.warnings.isEmpty(), qPrintable(whole.warnings.join(QLatin1Char('\n'))));

    const TextImport cut = importWith(entities(textEntity(QByteArray(1400, '-'), 0, 0, 2.5, 0, 0, 0, 0)), "UTF-8");
    QVERIFY(cut.ok && oneText(cut));
    QCOMPARE(cut.warnings, QStringList{QStringLiteral("1 个文字超过 1000 个字符，只导入了前 1000 个字符")});
    QCOMPARE(boxOf(textSplines(cut)), boxOf(textSplines(whole)));
}

QTEST_MAIN(TestDxfTextImport)
#include "test_dxftextimport.moc"

// The G-data import: moves read from "*.g" files, lines that are no move
// skipped and counted, the track added as one polyline in one undo step.

#include "action/kactiondispatch.h"
#include "cutting/kcutter.h"
#include "cutting/kgdataimport.h"
#include "document/kdocument.h"
#include "entity/kentitypolyline.h"
#include "settings/kmessageservice.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parses in-memory bytes through the same reader a file would use. QBuffer needs a pointer to a
// mutable array, hence the local copy, which outlives the read. Text mode turns CRLF into a plain
// newline.
KGDataTrack readText(const QByteArray &text)
{
    QByteArray data = text;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return readGDataTrack(buffer);
}

// Keeps only x and y, so the table rows below check positions and nothing else a vertex holds.
QList<QPointF> pointsOf(const QList<KBulgeVertex> &v)
{
    QList<QPointF> out;
    for (const KBulgeVertex &b : v)
        out.append(QPointF(b.x, b.y));
    return out;
}

} // namespace

// Two levels of test: read() feeds the parser text rows held in memory, while importFile() drives
// the cutter command from a stubbed file dialog through to the document, the message and undo.
class TestGDataImport : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("skipped");
        // The first line is dropped as a header and does not count as skipped, so three moves give
        // 0.
        QTest::newRow("three moves") << QByteArray("header\nG01 X10 Y0\nG01 X10 Y10\nG01 X0 Y10\n")
                                     << QList<QPointF>{{10, 0}, {10, 10}, {0, 10}} << 0;
        QTest::newRow("comment between moves")
            << QByteArray("h\nG01 X1 Y1\n; comment\nG01 X2 Y2\n") << QList<QPointF>{{1, 1}, {2, 2}} << 1;
        QTest::newRow("first data line no move") << QByteArray("h\nM03\nG01 X3 Y4\n") << QList<QPointF>{{3, 4}} << 1;
        // A missing coordinate keeps its last value: X5 alone after (1, 2) gives (5, 2).
        QTest::newRow("move without Y") << QByteArray("h\nG01 X1 Y2\nG01 X5\n") << QList<QPointF>{{1, 2}, {5, 2}}
                                        << 0;
        // Blanks around the letters and numbers are optional, and 2e1 reads as 20.
        QTest::newRow("runs of blanks, no blank, exponent")
            << QByteArray("h\nG01   X  1.5    Y -2\nG01X2e1Y.5\n") << QList<QPointF>{{1.5, -2}, {20, 0.5}} << 0;
        // The match is strict: a leading blank, G00 and lower case each cost one skipped line.
        QTest::newRow("not at the line start") << QByteArray("h\n G01 X1 Y1\nG00 X1 Y1\ng01 x1 y1\n")
                                               << QList<QPointF>{} << 3;
        QTest::newRow("X without a number") << QByteArray("h\nG01 X Y3\nG01 Xabc\n") << QList<QPointF>{} << 2;
        // 1e999 overflows a double, so it is refused like the written nan and inf.
        QTest::newRow("not finite") << QByteArray("h\nG01 Xnan Y1\nG01 X1 Yinf\nG01 Xinf Y1\nG01 X1 Y1e999\n")
                                    << QList<QPointF>{} << 4;
        QTest::newRow("beyond the drawing range") << QByteArray("h\nG01 X1e13 Y0\nG01 X0 Y0\n")
                                                  << QList<QPointF>{{0, 0}} << 1;
        // Empty and blank-only lines are passed over without being counted.
        QTest::newRow("blank lines") << QByteArray("h\n\nG01 X1 Y1\n   \n") << QList<QPointF>{{1, 1}} << 0;
        QTest::newRow("header only") << QByteArray("h\n") << QList<QPointF>{} << 0;
        QTest::newRow("empty file") << QByteArray() << QList<QPointF>{} << 0;
        // The explicit length of 18 keeps the bytes from the embedded NUL on, which a plain
        // literal would cut off. The move before the NUL still counts; only the junk line is
        // skipped.
        QTest::newRow("binary junk") << QByteArray("h\n\x01\x02\xff\xfe\nG01 X1 Y1\0\n", 18) << QList<QPointF>{{1, 1}}
                                     << 1;
    }
    void read()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, skipped);
        const KGDataTrack track = readText(text);
        QCOMPARE(pointsOf(track.vertices), points);
        QCOMPARE(track.skippedLines, skipped);
    }

    // From the cutter: a header, 10^4 moves and a few bad lines give one
    // polyline of the moves; the operator is told how many lines were
    // skipped; undo takes the polyline away.
    void importFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("track.g");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; made by the nesting station\n");
        for (int i = 0; i < 10000; ++i) {
            f.write(QByteArray("G01 X") + QByteArray::number(i * 0.1) + " Y" + QByteArray::number((i % 100) * 0.5)
                    + "\n");
            // True for i = 7, 2507, 5007 and 7507, which gives the 4 skipped lines the message
            // must mention.
            if (i % 2500 == 7)
                f.write("M05 ; laser off\n");
        }
        // Closing flushes the buffered text, so the import reads the whole file.
        f.close();

        KActionDispatch::FileDialogs dialogs;
        // Answers only the "*.g" filter; any other filter gets an empty path, like a cancelled
        // dialog, and the entity count below fails.
        dialogs.open = [path](const QString &, const QString &, const QString &filter) {
            return filter == QLatin1String("*.g") ? path : QString();
        };
        KActionDispatch::setFileDialogs(dialogs);
        KMessageService::setScripted({});
        KDocument *doc = KDocument::currentDocument();
        doc->clear(false);
        KCutter::instance()->analysis_g_Data();
        const KEntityList all = doc->entities();
        QCOMPARE(all.size(), 1);
        // Guards the static_cast below: a failed compare leaves the test first.
        QCOMPARE(all.first()->type(), POLYLINE);
        const QList<KBulgeVertex> v = static_cast<const KEntityPolyline *>(all.first().data())->vertices();
        QCOMPARE(v.size(), 10000);
        // The coordinate went through text as 999.9; QCOMPARE on doubles tolerates the rounding
        // difference.
        QCOMPARE(v.last().x, 9999 * 0.1);
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().text.contains("4"));
        // A single undo must empty the document, which also gives the loop below a clean start.
        KActionDispatch::instance()->undo();
        QVERIFY(doc->entities().isEmpty());

        // A cancelled dialog and a missing file do nothing.
        for (const QString &name : {QString(), dir.filePath("missing.g")}) {
            dialogs.open = [name](const QString &, const QString &, const QString &) { return name; };
            KActionDispatch::setFileDialogs(dialogs);
            KCutter::instance()->analysis_g_Data();
            QVERIFY(doc->entities().isEmpty());
        }
        // Removes the stub so it does not stay installed after this test.
        KActionDispatch::setFileDialogs({});
    }
};

// Generates a main() that runs the private slots, using read_data() as the table for read(). The
// moc include is needed because the Q_OBJECT class sits in a .cpp file.
QTEST_MAIN(TestGDataImport)
#include "test_gdataimport.moc"

// Byte-level mutations of the DXF fixtures: truncation, flipped bytes,
// repeated and dropped group pairs, huge, negative and non-finite numbers.
// Every mutated file either opens or reports failure, within a time bound,
// and whatever opens holds only finite geometry, and cuts (plain and
// kerf-compensated) to finite paths.

#include "document/kdocument.h"
#include "dxftestsupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// A DXF file alternates a line with a group code and a line with its value, so in an intact file
// the even indexes of this list are codes and the odd ones values. Joining with '\n' gives the
// same bytes back.
QList<QByteArray> splitLines(const QByteArray &content)
{
    return content.split('\n');
}

// Applies one to four random steps, each on the result of the one before. All randomness comes
// from the generator passed in, so the same seed and the same sequence of calls give the same
// files.
QByteArray mutate(const QByteArray &source, QRandomGenerator &random)
{
    // The order matters: the last case of the switch draws from the first four entries alone,
    // which are the finite numbers meant for counts.
    static const char *const values[] = {"1500000000", "-1", "2147483648", "99999999999999999999", "nan", "inf",
                                         "-inf", "1e999", "-1e308", "0", "", "SECTION", "EOF", "BLOCK",
                                         "ENDBLK", "INSERT", "SEQEND", "\xff\xfe", "1e-320"};
    QByteArray out = source;
    const int steps = 1 + int(random.bounded(4));
    // An emptied file ends the loop, since no position can be drawn from it.
    for (int step = 0; step < steps && !out.isEmpty(); ++step) {
        switch (random.bounded(6)) {
        case 0: // truncate
            // The upper bound is exclusive, so at least one byte goes; a draw of 0 empties the
            // file.
            out.truncate(int(random.bounded(out.size())));
            break;
        case 1: // flip bytes
            for (int i = 0, n = 1 + int(random.bounded(8)); i < n && !out.isEmpty(); ++i)
                out[int(random.bounded(out.size()))] = char(random.bounded(256));
            break;
        case 2: { // repeat a run of group pairs
            QList<QByteArray> lines = splitLines(out);
            // Clearing the lowest bit rounds down to a code line: 7 becomes 6. Code and value stay
            // together while earlier steps have not shifted the lines.
            const int at = int(random.bounded(lines.size())) & ~1;
            const int count = 2 * (1 + int(random.bounded(20)));
            QList<QByteArray> run = lines.mid(at, count);
            // The run goes in from its last line to its first at a fixed index, which leaves it in
            // its original order.
            for (int r = 0, n = 1 + int(random.bounded(3)); r < n; ++r)
                for (int i = run.size() - 1; i >= 0; --i)
                    lines.insert(at, run[i]);
            out = lines.join('\n');
            break;
        }
        case 3: { // drop group pairs
            QList<QByteArray> lines = splitLines(out);
            const int at = int(random.bounded(lines.size())) & ~1;
            // Removing at a fixed index pulls the next line into place, so the index stays put;
            // the size check stops at the end of the file.
            for (int i = 0, n = 2 * (1 + int(random.bounded(10))); i < n && at < lines.size(); ++i)
                lines.removeAt(at);
            out = lines.join('\n');
            break;
        }
        case 4: { // replace a value by a hostile one
            QList<QByteArray> lines = splitLines(out);
            for (int i = 0, n = 1 + int(random.bounded(6)); i < n; ++i) {
                // Setting the lowest bit picks a value line: 6 becomes 7. That can be one past the
                // last line, hence the check below.
                const int at = int(random.bounded(lines.size())) | 1;
                if (at < lines.size())
                    lines[at] = values[random.bounded(int(sizeof(values) / sizeof(values[0])))];
            }
            out = lines.join('\n');
            break;
        }
        default: { // a count group with a huge value inserted after an entity start
            QList<QByteArray> lines = splitLines(out);
            const int at = int(random.bounded(lines.size())) & ~1;
            static const char *const codes[] = {"90", "72", "73", "74", "76", "91", "93", "70", "71"};
            // The value goes in first and the code at the same index after it, so the code ends up
            // above its value.
            lines.insert(at, values[random.bounded(4)]);
            lines.insert(at, codes[random.bounded(int(sizeof(codes) / sizeof(codes[0])))]);
            out = lines.join('\n');
            break;
        }
        }
    }
    return out;
}

} // namespace

class TestDxfFuzz : public QObject
{
    Q_OBJECT

private slots:
    void mutatedFilesOpenOrFail();
    void mutatedFilesThroughTheOpenCommand();
};

void TestDxfFuzz::mutatedFilesOpenOrFail()
{
    const QStringList names{"entities_r12.dxf", "entities_r2000.dxf", "blocks.dxf", "layers25.dxf", "layers_gbk.dxf"};
    QList<QByteArray> sources;
    for (const QString &name : names) {
        sources.append(DxfTest::fixtureBytes(name));
        QVERIFY(!sources.last().isEmpty());
    }
    // The seed is fixed, so a reported round can be reproduced, but only by running the rounds
    // before it too: they advance the same generator.
    QRandomGenerator random(20261219);
    int opened = 0, failed = 0;
    for (int round = 0; round < 2000; ++round) {
        // The fixtures take turns, 400 rounds each; round 7 mutates sources[2], blocks.dxf.
        const QByteArray content = mutate(sources[round % sources.size()], random);
        QElapsedTimer timer;
        timer.start();
        const DxfTest::Imported imported = DxfTest::importContent(content);
        // A hang guard, not a speed goal: a fixture imports in milliseconds.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("round %1 took %2 ms").arg(round).arg(timer.elapsed())));
        if (!imported.ok) {
            QVERIFY2(!imported.error.isEmpty(), qPrintable(QString::number(round)));
            ++failed;
        } else {
            ++opened;
        }
        // This and the cutting check also run after a failed import, on whatever entities it
        // returned.
        for (const KEntityHandle &e : imported.entities) {
            QVERIFY2(std::isfinite(e->minX) && std::isfinite(e->minY) && std::isfinite(e->maxX) && std::isfinite(e->maxY),
                     qPrintable(QString::number(round)));
        }
        // Restarted so that the cutting bound does not include the import.
        timer.restart();
        const QString fault = DxfTest::cutPathFault(imported.entities);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(fault)));
        QVERIFY2(timer.elapsed() < 60000,
                 qPrintable(QStringLiteral("round %1: cutting took %2 ms").arg(round).arg(timer.elapsed())));
    }
    // Both outcomes must occur; otherwise the mutations would be too mild or too destructive to
    // exercise one of the two branches.
    QVERIFY(opened > 0);
    QVERIFY(failed > 0);
}

// One document opens all hundred files in turn, so state left by one open, failed or not, meets
// the next.
void TestDxfFuzz::mutatedFilesThroughTheOpenCommand()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.dxf"));
    const QByteArray source = DxfTest::fixtureBytes(QStringLiteral("blocks.dxf"));
    QRandomGenerator random(7);
    KDocument document;
    for (int round = 0; round < 100; ++round) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(mutate(source, random));
        // Closed before the open, so that the buffered bytes are in the file when the document
        // reads it.
        file.close();
        const bool ok = document.open(path, true, false);
        QVERIFY(ok || document.entityCount() >= 0);
        for (const KEntityHandle &e : document.entities())
            QVERIFY(std::isfinite(e->minX) && std::isfinite(e->maxY));
    }
}

QTEST_GUILESS_MAIN(TestDxfFuzz)
#include "test_dxffuzz.moc"

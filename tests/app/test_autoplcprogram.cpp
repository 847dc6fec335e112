// The automation program of two loaded sheets in the plain program: the real
// program in a fresh folder on the simulated card, the first-start questions
// answered, the machine homed from the 回零 menu, a drawing opened; program 0
// (loop twice: wait for the sheet's input, move X, cut the sheet, switch
// output 7 on) started with the debug window's 调试 button, the input raised
// at the card when the program waits for it. Both sheets are cut and the
// output is on at the end. A second run is stopped with 停止 in the middle of
// its first cut: it ends there, the output stays off, laser and gas are off,
// and nothing more is cut.

#include "vxsandbox.h"

#include "mccsimclient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

const double kW = 150, kH = 100; // the sheet's part: a 150 x 100 rectangle

QByteArray drawingDxf()
{
    auto n = [](double v) { return QByteArray::number(v, 'f', 6); };
    QByteArray d = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    for (const QPointF &p : {QPointF(10, 10), QPointF(10 + kW, 10), QPointF(10 + kW, 10 + kH), QPointF(10, 10 + kH)})
        d += "10\n" + n(p.x()) + "\n20\n" + n(p.y()) + "\n";
    d += "0\nENDSEC\n0\nEOF\n";
    return d;
}

QStringList driverNotes(const QStringList &log)
{
    QStringList notes;
    for (const QString &line : log) {
        const int at = line.indexOf(QLatin1String("AUTOPLC "));
        if (at >= 0)
            notes.append(line.mid(at + 8));
    }
    return notes;
}

} // namespace

class TestAutoPlcProgram : public QObject
{
    Q_OBJECT

private slots:
    void twoSheetsAndAStop();
};

void TestAutoPlcProgram::twoSheetsAndAStop()
{
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    const QDir root(box.root());
    const QString drawing = root.filePath(QStringLiteral("sheet.dxf"));
    {
        QFile f(drawing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(drawingDxf()) > 0);
    }
    const QString driver = root.filePath(QStringLiteral("driver.qml"));
    {
        QFile f(driver);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile source(QFINDTESTDATA(QStringLiteral("autoplc_driver.qml")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        f.write(source.readAll().replace("@DRAWING@", drawing.toUtf8()));
    }
    const QString traceFile = root.filePath(QStringLiteral("laser-trace.txt"));

    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    env.insert(QStringLiteral("VARNEX_SCRIPTED_MESSAGES"), QStringLiteral("Ok,Ok"));
    env.insert(QStringLiteral("MOTCARD_SIM_LASER_TRACE"), traceFile);
    for (const char *name : {"MOTCARD_SIM_MACHINE", "MOTCARD_SIM_HEIGHT", "MOTCARD_SIM_PLATE", "MOTCARD_SIM_SCRIPT"})
        env.remove(QLatin1String(name));

    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    const ChildResult r = VarnexSandbox::finish(child, 570000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    const QStringList notes = driverNotes(log);
    const QString context = notes.join('\n') + QStringLiteral("\n--- run log (end):\n")
                            + log.mid(std::max(0, int(log.size()) - 60)).join('\n');
    for (const QString &n : notes)
        QVERIFY2(!n.startsWith(QLatin1String("gave up")) && !n.startsWith(QLatin1String("no ")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("homed true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("opened true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("program 5 steps")), qPrintable(context));

    // Run 1: nothing moves before the sheet's input; both sheets are cut,
    // the output is on, the program ran to its end; laser and gas off.
    QVERIFY2(notes.contains(QStringLiteral("run 1 start true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("waiting run 1 running false output false")), qPrintable(context));
    QCOMPARE(notes.count(QStringLiteral("job ended run 1 []")), 2);
    QVERIFY2(notes.contains(QStringLiteral("run 1 ended output true line 5 of 5")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("run 1 end laser 0,0 laser-on false gas-on false running false")),
             qPrintable(context));

    // Run 2: stopped in its first cut; it ends there, the output stays off.
    QVERIFY2(notes.contains(QStringLiteral("run 2 start true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("stop in the cut true")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("run 2 ended after the stop, output false step []")), qPrintable(context));
    QVERIFY2(notes.contains(QStringLiteral("run 2 end laser 0,0 laser-on false gas-on false running false")),
             qPrintable(context));
    // one job in the second run: the stopped one
    QVERIFY2(notes.filter(QRegularExpression(QStringLiteral("^job ended run 2 "))).size() == 1, qPrintable(context));
    QCOMPARE(box.unknownCommands(), QStringList());

    // The card's trace: two whole rectangles, then the piece of the stopped cut.
    const QStringList traced = VarnexSandbox::readLines(traceFile);
    std::vector<mccsim::Path> pieces;
    for (const QString &line : traced)
        pieces.push_back(mccsim::parsePolylines(line.toStdString()).front());
    QVERIFY2(pieces.size() == 3, qPrintable(traced.join('\n').left(3000)));
    const double perimeter = 2 * (kW + kH);
    QVERIFY2(std::abs(mccsim::length(pieces[0]) - perimeter) < 1.0, qPrintable(QString::number(mccsim::length(pieces[0]))));
    QVERIFY2(std::abs(mccsim::length(pieces[1]) - perimeter) < 1.0, qPrintable(QString::number(mccsim::length(pieces[1]))));
    QVERIFY2(mccsim::length(pieces[2]) < perimeter - 1.0, qPrintable(QString::number(mccsim::length(pieces[2]))));
}

QTEST_GUILESS_MAIN(TestAutoPlcProgram)
#include "test_autoplcprogram.moc"

// The bottom panel in English and Russian, as the plain program fills it:
// the real program in a fresh folder with only the interface language (and
// no start-up questions) stored, driven through its own window to home, take
// the work origin, open a drawing, start the cut, pause and stop it. Every
// line its message, warning and drawing-information pages then show is in
// the interface language: none holds a Chinese character. (The run log
// itself keeps the program's lines as they were written.)

#include "vxsandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A 120 x 80 rectangle and a circle inside it.
QByteArray drawingDxf()
{
    return "0\nSECTION\n2\nENTITIES\n"
           "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n"
           "10\n40\n20\n30\n10\n160\n20\n30\n10\n160\n20\n110\n10\n40\n20\n110\n"
           "0\nCIRCLE\n8\n0\n10\n90\n20\n70\n40\n25\n"
           "0\nENDSEC\n0\nEOF\n";
}

const QRegularExpression &chinese()
{
    static const QRegularExpression re(QStringLiteral(
        "[\\x{3000}-\\x{303f}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff04}\\x{ff06}-\\x{ff60}]"));
    return re;
}

QStringList withPrefix(const QStringList &log, const QString &prefix)
{
    QStringList out;
    for (const QString &line : log) {
        const int at = line.indexOf(prefix);
        if (at >= 0)
            out << line.mid(at + prefix.size());
    }
    return out;
}

} // namespace

class TestPanelLanguage : public QObject
{
    Q_OBJECT

private slots:
    void panelLinesInTheLanguage_data();
    void panelLinesInTheLanguage();
};

void TestPanelLanguage::panelLinesInTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 1;
    QTest::newRow("Russian") << 2;
}

void TestPanelLanguage::panelLinesInTheLanguage()
{
    QFETCH(int, language);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    const QDir root(box.root());
    const QString drawing = root.filePath(QStringLiteral("first.dxf"));
    {
        QFile f(drawing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(drawingDxf()) == drawingDxf().size());
    }
    const QString driver = root.filePath(QStringLiteral("driver.qml"));
    {
        QFile f(driver);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QFile source(QFINDTESTDATA(QStringLiteral("panellanguage_driver.qml")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        f.write(source.readAll().replace("@DRAWING@", drawing.toUtf8()));
    }
    QJsonObject settings = VarnexSandbox::quietSettings();
    settings.insert(QStringLiteral("languageType"), language);
    QVERIFY(box.writeSettings(settings));

    QProcessEnvironment env = box.environment(-1);
    env.insert(QStringLiteral("VARNEX_MAIN_QML"), driver);
    // the card's own machine, as a plain run gets it
    for (const char *name : {"MOTCARD_SIM_MACHINE", "MOTCARD_SIM_HEIGHT", "MOTCARD_SIM_PLATE", "MOTCARD_SIM_SCRIPT"})
        env.remove(QLatin1String(name));
    QVERIFY(!QFileInfo::exists(box.dataDir()));

    QProcess child;
    box.start(child, {}, env);
    QVERIFY(child.waitForStarted(10000));
    const ChildResult r = VarnexSandbox::finish(child, 570000);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit, qPrintable(VarnexSandbox::describe(r)));

    const QStringList log = box.logMessages();
    const QStringList notes = withPrefix(log, QStringLiteral("NEWUSER "));
    const QStringList panel = withPrefix(log, QStringLiteral("PANEL "));
    const QString context = notes.join('\n');
    // the steps were all taken, and the panel told
    for (const QString &step : {QStringLiteral("home all"), QStringLiteral("homed true"), QStringLiteral("opened true"),
                                QStringLiteral("pause"), QStringLiteral("stop"), QStringLiteral("end running false")}) {
        bool taken = false;
        for (const QString &n : notes)
            taken = taken || n.startsWith(step);
        QVERIFY2(taken, qPrintable(step + QStringLiteral(" not taken:\n") + context));
    }
    QVERIFY2(panel.contains(QStringLiteral("end")), qPrintable(context));
    int messages = 0;
    QStringList left;
    for (const QString &line : panel) {
        const QString page = line.section(QLatin1Char('\t'), 0, 0);
        const QString text = line.section(QLatin1Char('\t'), 1);
        if (page == QLatin1String("messagePane") && !text.isEmpty())
            ++messages;
        if (chinese().match(text).hasMatch())
            left << page + QStringLiteral(": ") + text;
    }
    left.removeDuplicates();
    // the start and the steps put lines on the message page
    QVERIFY2(messages > 0, qPrintable(panel.join('\n')));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("Chinese on the bottom panel:\n") + left.join('\n')));
}

QTEST_GUILESS_MAIN(TestPanelLanguage)
#include "test_panellanguage.moc"

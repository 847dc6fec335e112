// A drawing named on the command line is opened at start through the
// document's file-type routing: the run log tells "打开文件" with its path.

#include "vxsandbox.h"

#include <QFile>
#include <QtTest>

class TestOpenDrawing : public QObject
{
    Q_OBJECT

private slots:
    void drawingOpensAtStart_data();
    void drawingOpensAtStart();
};

void TestOpenDrawing::drawingOpensAtStart_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("dxf") << "blocks.dxf" << "drawing.dxf" << true;
    QTest::newRow("dxf in capitals") << "entities_r12.dxf" << "PLAN.DXF" << true;
    QTest::newRow("dwg") << "blocks.dxf" << "drawing.dwg" << false;
}

void TestOpenDrawing::drawingOpensAtStart()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(bool, opens);
    VarnexSandbox box;
    QVERIFY2(box.isValid(), qPrintable(box.error()));
    QVERIFY(box.writeSettings(VarnexSandbox::quietSettings()));
    const QString drawing = QDir(box.root()).filePath(name);
    QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("../document/fixtures/") + fixture), drawing));
    const ChildResult r = box.run({drawing}, 300);
    QVERIFY2(r.finished && r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(VarnexSandbox::describe(r)));
    const QStringList log = box.logMessages();
    QVERIFY2(log.contains(QStringLiteral("打开文件") + drawing), qPrintable(log.join('|')));
    QCOMPARE(log.contains(QStringLiteral("打开文件失败")), !opens);
}

QTEST_GUILESS_MAIN(TestOpenDrawing)
#include "test_opendrawing.moc"

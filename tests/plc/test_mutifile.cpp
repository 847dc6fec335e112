// The multi-file table's input bindings and which files an input may open.

#include <QtTest>

#include "device/kconfigacitons.h"
#include "kmutifileconfig.h"
#include "plctesthelpers.h"
#include "settings/kusersetting.h"

namespace {
// Checks that the table's rows and the registry of input actions stay in step, and that only a
// file of an accepted kind reaches the opener. boundTo() reads the registry while inputPins()
// reads the table, so a change to one without the other shows up. The table, the registry and the
// user settings are shared by the whole process, so init() empties the table before each test.
const QString kKey = QStringLiteral("多文件加工");

// Empty for an input that has no action, so a test checks a released input by comparing with
// QString().
QString boundTo(int pin)
{
    const InputActionBinding *b = KConfigAcitons::instance()->inputBinding(pin);
    return b ? b->actionKey : QString();
}
} // namespace

class TestMutiFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        KMutiFileConfig::instance()->setFileName(m_dir.filePath("mutiFileCfg.vxmfc"));
        KUserSetting::instance()->setIoMutiFileComplete(-1);
    }
    void init() { KMutiFileConfig::instance()->clear(); }

    void inputOwnedElsewhereIsRefused();
    void sharedInputStaysBound();
    void fileKinds_data();
    void fileKinds();
};

void TestMutiFile::inputOwnedElsewhereIsRefused()
{
    KMutiFileConfig *t = KMutiFileConfig::instance();
    // Input 19 gets an owner before the table asks for it. The refused request must leave the row
    // on 18, leave both bindings alone and name 19 in a message.
    KConfigAcitons::instance()->replaceInputAction(-1, 19, QStringLiteral("其他功能"), false);
    t->add();
    t->setInputPins(0, 18);
    MessageCatcher messages;
    t->setInputPins(0, 19);
    QCOMPARE(t->inputPins(), QList<int>{18});
    QCOMPARE(boundTo(19), QStringLiteral("其他功能"));
    QCOMPARE(boundTo(18), kKey);
    QVERIFY(messages.infos().join('|').contains(QStringLiteral("19")));
    t->erease(0);
    QCOMPARE(boundTo(18), QString());
    QCOMPARE(boundTo(19), QStringLiteral("其他功能"));
    KConfigAcitons::instance()->cancelInputAction(19);
}

void TestMutiFile::sharedInputStaysBound()
{
    KMutiFileConfig *t = KMutiFileConfig::instance();
    t->add();
    t->setInputPins(0, 7);
    t->add();
    t->setInputPins(1, 7);
    t->add();
    t->setInputPins(2, 7);
    QCOMPARE(t->inputPins(), (QList<int>{7, 7, 7}));
    // Moving one row to another input leaves the others bound.
    t->setInputPins(2, 8);
    QCOMPARE(boundTo(7), kKey);
    QCOMPARE(boundTo(8), kKey);
    // Rows 7, 7, 8 become 7, 8: the row on input 8 moves up to index 1, which the next call
    // changes.
    t->erease(0); // rows: 7, 8
    QCOMPARE(boundTo(7), kKey);
    t->setInputPins(1, 7); // rows: 7, 7
    QCOMPARE(boundTo(8), QString());
    t->setInputPins(0, -1);
    QCOMPARE(boundTo(7), kKey); // row 1 still uses it
    t->erease(1);
    QCOMPARE(boundTo(7), QString());
    t->erease(0);
    QCOMPARE(t->rowCount(), 0);
}

void TestMutiFile::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("job file") << "job.vxc" << true;
    QTest::newRow("DXF upper case") << "DRAWING.DXF" << true;
    QTest::newRow("text file") << "notes.txt" << false;
    QTest::newRow("no suffix") << "drawing" << false;
    // The suffix is an accepted one and the slash makes fileKinds() create a folder, so only the
    // kind of entry can refuse it.
    QTest::newRow("folder") << "folder.dxf/" << false;
    QTest::newRow("missing") << "gone.dxf" << false;
}

void TestMutiFile::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    const QString path = m_dir.filePath(name);
    if (name.endsWith('/'))
        QVERIFY(QDir().mkpath(path));
    else if (name != QLatin1String("gone.dxf")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0\nEOF\n");
    }
    KUserSetting::instance()->setIsUseMutiFile(true);
    KMutiFileConfig *t = KMutiFileConfig::instance();
    QStringList opened;
    // The opener holds a reference to a local list, so it has to be removed before this function
    // ends.
    t->setFileOpener([&](const QString &p) {
        opened << p;
        return true;
    });
    t->add();
    t->setInputPins(0, 5);
    t->setPath(0, path);
    MessageCatcher messages;
    // The call count matters besides the result: a refused file must not reach the opener at all.
    QCOMPARE(t->openFile(5, true), opens);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (!opens)
        QVERIFY(messages.infos().join('|').contains(QStringLiteral("多文件失败")));
    t->setFileOpener({});
}

QTEST_MAIN(TestMutiFile)
#include "test_mutifile.moc"

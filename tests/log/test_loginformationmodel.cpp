/*
 * Tests the list of log messages: its roles, copying to the clipboard and writing to a file. The
 * model is a shared instance, so init reloads three sample rows before each test. The save dialog
 * is replaced by a provider that notes its arguments in m_questions and returns m_answer, and
 * message boxes are read back through KMessageService::asked, so nothing waits for a user. The
 * selected row and run come from KLogRecord, which tests set before calling the model.
 */
#include "log/kloginformationmodel.h"
#include "log/klogrecord.h"
#include "log/klogservices.h"
#include "settings/kmessageservice.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The arguments of one save dialog request, kept so that a test can check what the user would have
// been offered.
struct FileQuestion
{
    QString caption, proposed, filter;
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestLogInformationModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void roles();
    void selectionText_data();
    void selectionText();
    void copyAll();
    void saveToFile_data();
    void saveToFile();
    void saveToFileCannotWrite();
    void downToFile();

private:
    // The second message has non-ASCII text to check the UTF-8 output. The third contains " >> ",
    // the separator of the saved file, which must pass through unchanged.
    QList<QueryResult> sampleRows() const
    {
        return {QueryResult{"2025-03-04  13:05:09.123", 2, "abc"}, QueryResult{"2025-03-04  13:05:10.000", 0, "画线"},
                QueryResult{"2025-03-04  13:05:11.500", 3, "x >> y"}};
    }
    QScopedPointer<QTemporaryDir> m_dir;
    QList<FileQuestion> m_questions;
    // The path the replaced dialog returns; empty stands for a cancelled dialog.
    QString m_answer;
    static QList<QPair<QString, QString>> boxes()
    {
        QList<QPair<QString, QString>> out;
        for (const KMessageService::Request &r : KMessageService::asked())
            out.append({r.title, r.text});
        return out;
    }
};

// The provider captures this test object, so it must be taken out again in cleanupTestCase before
// the object is gone.
void TestLogInformationModel::initTestCase()
{
    VxLogServices::setSaveFileNameProvider([this](const QString &c, const QString &p, const QString &f) {
        m_questions.append({c, p, f});
        return m_answer;
    });
    KMessageService::setScripted({});
}

// Clears the recorded questions and boxes as well, since the tests check their exact number.
void TestLogInformationModel::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_questions.clear();
    KMessageService::clearAsked();
    m_answer.clear();
    KLogInformationModel::instance()->flashModel(sampleRows());
}

void TestLogInformationModel::cleanupTestCase()
{
    VxLogServices::setSaveFileNameProvider({});
    KMessageService::stopScripted();
}

void TestLogInformationModel::roles()
{
    KLogInformationModel *model = KLogInformationModel::instance();
    QCOMPARE(model->rowCount(), 3);
    const QHash<int, QByteArray> names = model->roleNames();
    QCOMPARE(names.value(257), QByteArray("msgDate"));
    QCOMPARE(names.value(258), QByteArray("msgType"));
    QCOMPARE(names.value(259), QByteArray("msgData"));
    const QModelIndex second = model->index(1);
    QCOMPARE(second.data(257).toString(), QStringLiteral("2025-03-04  13:05:10.000"));
    QCOMPARE(second.data(258).toInt(), 0);
    QCOMPARE(second.data(259).toString(), QStringLiteral("画线"));
    QVERIFY(!second.data(Qt::DisplayRole).isValid());
    // Row 3 is one past the end, so its index is invalid and yields no data.
    QVERIFY(!model->index(3).data(257).isValid());

    // A reset replaces the rows as a whole.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    model->flashModel({});
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model->rowCount(), 0);
}

void TestLogInformationModel::selectionText_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::newRow("first row") << 0 << "MsgType: 2,Date: 2025-03-04  13:05:09.123, Msg: abc";
    QTest::newRow("last row") << 2 << "MsgType: 3,Date: 2025-03-04  13:05:11.500, Msg: x >> y";
    QTest::newRow("none selected") << -1 << "";
    QTest::newRow("beyond the last") << 3 << "";
}

// A selection of -1 or one past the last row gives empty text rather than a neighbouring row.
void TestLogInformationModel::selectionText()
{
    QFETCH(int, selected);
    QFETCH(QString, text);
    KLogInformationModel *model = KLogInformationModel::instance();
    KLogRecord::instance()->setLogSelectIndex(selected);
    // The argument is not consulted: the log's selection is.
    QCOMPARE(model->getCurSelContent(selected == 0 ? 1 : 0), text);

    QGuiApplication::clipboard()->setText("untouched");
    model->getCurrentSelectContentToClipboard(0);
    // The marker text shows that copying nothing leaves the user's clipboard as it was.
    QCOMPARE(QGuiApplication::clipboard()->text(), text.isEmpty() ? QStringLiteral("untouched") : text);
}

// All rows are copied whatever the selection, each ending in a newline. An empty list leaves the
// clipboard alone.
void TestLogInformationModel::copyAll()
{
    KLogInformationModel *model = KLogInformationModel::instance();
    KLogRecord::instance()->setLogSelectIndex(1);
    model->getAllContentToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("MsgType: 2,Date: 2025-03-04  13:05:09.123, Msg: abc\n"
                            "MsgType: 0,Date: 2025-03-04  13:05:10.000, Msg: 画线\n"
                            "MsgType: 3,Date: 2025-03-04  13:05:11.500, Msg: x >> y\n"));
    QGuiApplication::clipboard()->setText("untouched");
    model->flashModel({});
    model->getAllContentToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestLogInformationModel::saveToFile_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("three rows") << false << false;
    QTest::newRow("empty list gives an empty file") << true << false;
    QTest::newRow("cancelled") << false << true;
}

void TestLogInformationModel::saveToFile()
{
    QFETCH(bool, empty);
    QFETCH(bool, cancel);
    KLogInformationModel *model = KLogInformationModel::instance();
    if (empty)
        model->flashModel({});
    // The proposed file name is built from the selected run's time stamp, with dashes in place of
    // colons, which some file systems do not allow: 13:05:09 becomes 13-05-09.
    const QDateTime shown = QDateTime::fromString("2025-03-04 13:05:09", "yyyy-MM-dd hh:mm:ss");
    KLogRecord::instance()->setSelectTimeStamp(int(shown.toSecsSinceEpoch()));
    const QString target = m_dir->filePath("out.log");
    m_answer = cancel ? QString() : target;
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than the new one ....................................\n");
    }
    model->saveToFile();

    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.first().caption, QStringLiteral("另存为"));
    QCOMPARE(m_questions.first().proposed, QDir::currentPath() + "/2025-03-04T13-05-09.log");
    QCOMPARE(m_questions.first().filter, QStringLiteral("日志文件 (*.log);;所有文件 (*)"));
    QVERIFY(boxes().isEmpty());
    const QByteArray content = readFile(target);
    if (cancel)
        QVERIFY(content.startsWith("old content"));
    else if (empty)
        QCOMPARE(content, QByteArray());
    else
        QCOMPARE(QString::fromUtf8(content), QStringLiteral("2025-03-04  13:05:09.123 >> abc\n"
                                                            "2025-03-04  13:05:10.000 >> 画线\n"
                                                            "2025-03-04  13:05:11.500 >> x >> y\n"));
}

// The parent folder does not exist and the model does not create it. The user gets a single error
// box.
void TestLogInformationModel::saveToFileCannotWrite()
{
    m_answer = m_dir->filePath("missing/folder/out.log");
    KLogInformationModel::instance()->saveToFile();
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first().first, QStringLiteral("错误"));
    QCOMPARE(boxes().first().second, QStringLiteral("无法打开文件进行写入"));
    QVERIFY(!QFile::exists(m_answer));
}

void TestLogInformationModel::downToFile()
{
    KLogInformationModel *model = KLogInformationModel::instance();
    // Quotes, a backslash and newlines have to reach the file exactly as given.
    const QString text = QStringLiteral("历史记录\nline 'two' \"x\" \\\n");
    m_answer = m_dir->filePath("history.txt");
    model->downToFile(text);
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.first().proposed, QDir::currentPath());
    QCOMPARE(m_questions.first().filter, QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    QCOMPARE(QString::fromUtf8(readFile(m_answer)), text);

    // A cancelled dialog must not fall back on the previous path, so the earlier file keeps its
    // text.
    m_answer.clear();
    model->downToFile("other");
    QCOMPARE(QString::fromUtf8(readFile(m_dir->filePath("history.txt"))), text);

    m_answer = m_dir->filePath("missing/history.txt");
    model->downToFile("x");
    // One box in total, so neither the successful save nor the cancelled one raised any.
    QCOMPARE(boxes().size(), 1);
}

// The clipboard needs a GUI application, so the variant without one would not do here.
QTEST_MAIN(TestLogInformationModel)
#include "test_loginformationmodel.moc"

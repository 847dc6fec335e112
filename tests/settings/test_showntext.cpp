// The window's look-up of the program's Chinese lines while translators come
// and go at run time: a line asked twice gives the same text, a translator
// installed or removed in between gives the translation now in force, on the
// window's thread (which keeps what it looked up) as on any other, and the
// places of a pattern are filled in the translation's order.
#include "settings/kshowntext.h"

#include <QHash>
#include <QTranslator>
#include <QtTest>

#include <future>
#include <memory>

namespace {

// A translator of the context of the shown lines from a table.
class TableTranslator : public QTranslator
{
public:
    explicit TableTranslator(QHash<QString, QString> table)
        : m_table(std::move(table))
    {
    }
    bool isEmpty() const override { return m_table.isEmpty(); }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "KShownText") != 0)
            return QString();
        return m_table.value(QString::fromUtf8(source));
    }

private:
    QHash<QString, QString> m_table;
};

using Table = QHash<QString, QString>;

QString offThread(const QString &line)
{
    return std::async(std::launch::async, [line] { return KShownText::translate(line); }).get();
}

} // namespace

class TestShownText : public QObject
{
    Q_OBJECT

    std::vector<std::unique_ptr<TableTranslator>> m_installed;

    void install(const Table &t)
    {
        m_installed.push_back(std::make_unique<TableTranslator>(t));
        QVERIFY(QCoreApplication::installTranslator(m_installed.back().get()));
    }
    void removeLast()
    {
        QVERIFY(QCoreApplication::removeTranslator(m_installed.back().get()));
        m_installed.pop_back();
    }

    // The line as the window and as another thread see it, asked twice each.
    void expect(const QString &line, const QString &shown)
    {
        QCOMPARE(KShownText::translate(line), shown);
        QCOMPARE(KShownText::translate(line), shown);
        QCOMPARE(KShownText::instance()->text(line), shown);
        QCOMPARE(offThread(line), shown);
    }

private slots:
    void cleanup()
    {
        while (!m_installed.empty())
            removeLast();
    }

    // A whole text, a pattern with its place, and a line made of pieces, under
    // the translators installed one after the other and removed again.
    void translatorChanges_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Table>("first");
        QTest::addColumn<Table>("second");
        QTest::addColumn<QString>("inFirst");
        QTest::addColumn<QString>("inSecond");
        QTest::newRow("whole") << QStringLiteral(" 采集数据空 ") << Table{{"采集数据空", "No data"}}
                               << Table{{"采集数据空", "Нет данных"}} << QStringLiteral(" No data ")
                               << QStringLiteral(" Нет данных ");
        QTest::newRow("pattern") << QStringLiteral("轴3编码器检测为正向")
                                 << Table{{"轴%1编码器检测为正向", "Axis %1 counts up"}}
                                 << Table{{"轴%1编码器检测为正向", "Ось %1: вперёд"}}
                                 << QStringLiteral("Axis 3 counts up") << QStringLiteral("Ось 3: вперёд");
        QTest::newRow("pieces") << QStringLiteral("报警：X轴，急停按钮")
                                << Table{{"报警", "Alarm"}, {"X轴", "X axis"}, {"急停按钮", "E-stop"}}
                                << Table{{"X轴", "Ось X"}} << QStringLiteral("Alarm: X axis, E-stop")
                                << QStringLiteral("Alarm: Ось X, E-stop");
        // The later translator knows nothing of the line: the first still holds.
        QTest::newRow("second silent") << QStringLiteral("采集数据空") << Table{{"采集数据空", "No data"}}
                                       << Table{{"相机偏移无效", "Bad camera offset"}} << QStringLiteral("No data")
                                       << QStringLiteral("No data");
    }
    void translatorChanges()
    {
        QFETCH(QString, line);
        QFETCH(Table, first);
        QFETCH(Table, second);
        QFETCH(QString, inFirst);
        QFETCH(QString, inSecond);
        expect(line, line);
        install(first);
        expect(line, inFirst);
        install(second);
        expect(line, inSecond);
        removeLast();
        expect(line, inFirst);
        removeLast();
        expect(line, line);
    }

    // The places of a pattern go where the translation puts them, each once,
    // and a filled-in text holding a place sign keeps it.
    void placesFilled_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four places turned round")
            << QStringLiteral("作业文件中的平台位置 a = 5 超出行程 [0, 3]，未采用")
            << QStringLiteral("作业文件中的平台位置 %1 = %2 超出行程 [%3, %4]，未采用")
            << QStringLiteral("[%3, %4] < %2 (%1)") << QStringLiteral("[0, 3] < 5 (a)");
        QTest::newRow("place used twice") << QStringLiteral("轴7编码器检测为负向") << QStringLiteral("轴%1编码器检测为负向")
                                          << QStringLiteral("%1 down (%1)") << QStringLiteral("7 down (7)");
        QTest::newRow("argument holding places")
            << QStringLiteral("测量长度:%2  横距:%1  竖距:%3") << QStringLiteral("测量长度:%1  横距:%2  竖距:%3")
            << QStringLiteral("L %1 X %2 Y %3") << QStringLiteral("L %2 X %1 Y %3");
    }
    void placesFilled()
    {
        QFETCH(QString, line);
        QFETCH(QString, pattern);
        QFETCH(QString, translation);
        QFETCH(QString, shown);
        install(Table{{pattern, translation}});
        expect(line, shown);
    }

    // Lines that are not text of the program stay as they are, with and
    // without a translator.
    void otherLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << QString();
        QTest::newRow("no Chinese") << QStringLiteral("G01X1Y2");
        QTest::newRow("unknown") << QStringLiteral("从未有过的文字");
        QTest::newRow("NUL inside") << QStringLiteral("采集数据空") + QChar(0) + QStringLiteral("x");
        QTest::newRow("huge") << QString(100000, QChar(0x62a5)) + QStringLiteral("，停止");
    }
    void otherLines()
    {
        QFETCH(QString, line);
        expect(line, line);
        install(Table{{"采集数据空", "No data"}, {"报", "R"}});
        expect(line, line);
    }
};

QTEST_GUILESS_MAIN(TestShownText)
#include "test_showntext.moc"

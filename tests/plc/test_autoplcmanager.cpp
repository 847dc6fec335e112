// The list of automation programs as QML reads it: one built-in entry, its
// two roles, and empty values for anything out of range.

#include <QtTest>

#include "kautoplcmanager.h"

namespace {
// Reaches rows that index() would refuse.
class ProbeModel : public KAutoPLCManager
{
public:
    QModelIndex at(int row) const { return createIndex(row, 0); }
};
} // namespace

class TestAutoPlcManager : public QObject
{
    Q_OBJECT

private slots:
    void builtInEntry();
    void data_data();
    void data();
};

void TestAutoPlcManager::builtInEntry()
{
    KAutoPLCManager *manager = KAutoPLCManager::instance();
    QCOMPARE(manager, KAutoPLCManager::instance());
    QCOMPARE(manager->rowCount(), 1);
    QCOMPARE(manager->rowCount(manager->index(0)), 0); // a list, no children
    const QHash<int, QByteArray> roles = manager->roleNames();
    QCOMPARE(roles.size(), 2);
    QCOMPARE(roles.value(257), QByteArray("name"));
    QCOMPARE(roles.value(258), QByteArray("jsonCodeString"));
}

void TestAutoPlcManager::data_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("name") << 0 << 257 << QVariant(QStringLiteral("系统内置PLC"));
    QTest::newRow("program text") << 0 << 258 << QVariant(QStringLiteral("{}"));
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("unknown role") << 0 << 259 << QVariant();
    QTest::newRow("row past the end") << 1 << 257 << QVariant();
    QTest::newRow("negative row") << -1 << 257 << QVariant();
}

void TestAutoPlcManager::data()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ProbeModel model;
    QCOMPARE(model.data(model.at(row), role), expected);
}

QTEST_GUILESS_MAIN(TestAutoPlcManager)
#include "test_autoplcmanager.moc"

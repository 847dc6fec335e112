// The pool of free motor numbers behind the axis-number selectors.
#include "kaxismodel.h"

#include <QSignalSpy>
#include <QTest>

class TestAxisModel : public QObject
{
    Q_OBJECT

private:
    // Reads the numbers row by row through data(), as a view does, so the tests can compare this
    // with axisRemains() as a second source.
    static QList<int> rows(const KAxisModel &m)
    {
        QList<int> out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r), KAxisModel::ValueRole).toInt();
        return out;
    }
    // Both ends are included: range(1, 12, {3}) gives 1, 2, 4 and so on up to 12.
    static QList<int> range(int from, int to, QList<int> except = {})
    {
        QList<int> out;
        for (int i = from; i <= to; ++i) {
            if (!except.contains(i))
                out << i;
        }
        return out;
    }

private slots:
    void newModel()
    {
        KAxisModel m;
        // A new model holds the plain numbers; the leading -1 row appears with the first
        // successful operation.
        QCOMPARE(rows(m), range(1, 12));
        QCOMPARE(m.axisRemains(), range(1, 12));
        QCOMPARE(m.roleNames(), (QHash<int, QByteArray>{{Qt::UserRole + 1, "value"}}));
        // Qt::UserRole is 256, so the first custom role is 257.
        QCOMPARE(int(KAxisModel::ValueRole), 257);
        QCOMPARE(m.data(m.index(0), Qt::DisplayRole), QVariant(1));
        // Row 3 holds the number 4, yet the display role answers 1 as it does for row 0; the
        // number itself comes through ValueRole.
        QCOMPARE(m.data(m.index(3), Qt::DisplayRole), QVariant(1));
        // The valid rows are 0 to 11, so index(12) is invalid and yields an empty QVariant.
        QCOMPARE(m.data(m.index(12), KAxisModel::ValueRole), QVariant());
        QVERIFY(m.hasAxis(1) && m.hasAxis(12) && !m.hasAxis(0) && !m.hasAxis(13));
        QVERIFY(KAxisModel::instance() == KAxisModel::instance());
    }

    // A sequence of operations "r<n>" (registAxis), "c<n>" (cancelAxis),
    // "x<a>,<b>" (replaceAxis) with the result of each and the rows afterwards.
    void operations_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QList<bool>>("results");
        QTest::addColumn<QList<int>>("expectedRows");

        QTest::newRow("take 3") << QStringList{"r3"} << QList<bool>{true} << (QList<int>{-1} + range(1, 12, {3}));
        // The refused second call leaves the rows as the first one made them.
        QTest::newRow("take 3 twice") << QStringList{"r3", "r3"} << QList<bool>{true, false}
                                      << (QList<int>{-1} + range(1, 12, {3}));
        // A refused operation does not rebuild the list, so no -1 row is added.
        QTest::newRow("take a negative number") << QStringList{"r-1"} << QList<bool>{false} << range(1, 12);
        QTest::newRow("take a number never free") << QStringList{"r13"} << QList<bool>{false} << range(1, 12);
        // The returned 3 goes back to its sorted place: -1, 1, 2, 3, 5 and so on.
        QTest::newRow("give back") << QStringList{"r3", "r4", "c3"} << QList<bool>{true, true, true}
                                   << (QList<int>{-1} + range(1, 12, {4}));
        // Refusing a number that is still free keeps duplicates out of the list.
        QTest::newRow("give back a free number") << QStringList{"c5"} << QList<bool>{false} << range(1, 12);
        // 0 is not in the list and not negative, so it is accepted like a taken number and sorted
        // in behind -1.
        QTest::newRow("give back 0") << QStringList{"c0"} << QList<bool>{true} << (QList<int>{-1, 0} + range(1, 12));
        QTest::newRow("give back a negative number") << QStringList{"c-1"} << QList<bool>{false} << range(1, 12);
        // replaceAxis gives back the first number and takes the second. 0 means "none" on either
        // side, so no 0 row appears here, unlike with cancelAxis(0).
        QTest::newRow("replace none by 5") << QStringList{"x0,5"} << QList<bool>{true}
                                           << (QList<int>{-1} + range(1, 12, {5}));
        QTest::newRow("replace 5 by none") << QStringList{"r5", "x5,0"} << QList<bool>{true, true}
                                           << (QList<int>{-1} + range(1, 12));
        QTest::newRow("replace 2 by 7") << QStringList{"r2", "x2,7"} << QList<bool>{true, true}
                                        << (QList<int>{-1} + range(1, 12, {7}));
        // The result is true although 7 was already taken, so it does not tell whether the number
        // was free.
        QTest::newRow("replace by a taken number") << QStringList{"r7", "x0,7"} << QList<bool>{true, true}
                                                   << (QList<int>{-1} + range(1, 12, {7}));
        QTest::newRow("replace rebuilds even when nothing changes") << QStringList{"x0,0"} << QList<bool>{true}
                                                                    << (QList<int>{-1} + range(1, 12));
        // Even with no number left the -1 row stays, so the list does not become empty.
        QTest::newRow("take all") << QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12"}
                                  << QList<bool>{true, true, true, true, true, true, true, true, true, true, true, true}
                                  << QList<int>{-1};
    }
    void operations()
    {
        QFETCH(QStringList, ops);
        QFETCH(QList<bool>, results);
        QFETCH(QList<int>, expectedRows);
        // A fresh model for each row instead of the singleton, so no row depends on another.
        KAxisModel m;
        for (int i = 0; i < ops.size(); ++i) {
            const QString op = ops.at(i);
            bool result = false;
            if (op.startsWith(QLatin1Char('r'))) {
                result = m.registAxis(op.mid(1).toInt());
            } else if (op.startsWith(QLatin1Char('c'))) {
                result = m.cancelAxis(op.mid(1).toInt());
            } else {
                const QStringList ab = op.mid(1).split(QLatin1Char(','));
                result = m.replaceAxis(ab.at(0).toInt(), ab.at(1).toInt());
            }
            // Compared after every step, so a wrong result is caught at the operation that gave
            // it.
            QCOMPARE(result, results.at(i));
        }
        QCOMPARE(rows(m), expectedRows);
        QCOMPARE(m.axisRemains(), expectedRows);
        // Runs one past both ends of the pool. -1 is a row after a change, but hasAxis(-1) must
        // still be false.
        for (int n = -1; n <= 13; ++n)
            QCOMPARE(m.hasAxis(n), n >= 0 && expectedRows.contains(n));
    }

    // Views see every change as removal of all rows and insertion of the new.
    void flashModelResetsViews_data()
    {
        QTest::addColumn<QList<int>>("tmp");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("changeSignals");
        // Two change signals: one for the removal and one for the insertion.
        QTest::newRow("new list") << QList<int>{-1, 2, 4} << 1 << 1 << 2;
        // With nothing to insert, the removal and its one change signal remain.
        QTest::newRow("empty list") << QList<int>{} << 1 << 0 << 1;
        // An equal list is not skipped; the views are reset all the same.
        QTest::newRow("same list") << range(1, 12) << 1 << 1 << 2;
    }
    void flashModelResetsViews()
    {
        QFETCH(QList<int>, tmp);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, changeSignals);
        KAxisModel m;
        QSignalSpy removedSpy(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertedSpy(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&m, &KAxisModel::axisRemainsChanged);
        m.flashModel(tmp);
        QCOMPARE(removedSpy.count(), removed);
        // Argument 2 of rowsRemoved is the last row: 11 for the 12 rows of a new model, so they go
        // in one step.
        QCOMPARE(removedSpy.first().at(2).toInt(), 11);
        QCOMPARE(insertedSpy.count(), inserted);
        // Without an insertion the spy is empty, and first() must not be called on it.
        if (inserted)
            QCOMPARE(insertedSpy.first().at(2).toInt(), tmp.size() - 1);
        QCOMPARE(changed.count(), changeSignals);
        QCOMPARE(rows(m), tmp);
        // an empty model then only inserts
        removedSpy.clear();
        m.flashModel({-1});
        // After the empty list there are no rows to remove, so the second call must not signal a
        // removal.
        QCOMPARE(removedSpy.count(), tmp.isEmpty() ? 0 : 1);
        QCOMPARE(rows(m), QList<int>{-1});
    }
};

// A QCoreApplication is enough, since the model is tested without any view.
QTEST_GUILESS_MAIN(TestAxisModel)
#include "test_axismodel.moc"

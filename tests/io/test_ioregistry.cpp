// The IO number space: display forms, free sets and claims, extension boards
// added and removed with the assignments kept, and the stored forms of the
// registry, the boards, the custom outputs and the alarm inputs.
#include "device/kalarmlistmodel.h"
#include "device/kcustomoutputmanager.h"
#include "device/kinputmodel.h"
#include "device/kioconfiger.h"
#include "device/kiomanager.h"
#include "device/koutputmodel.h"
#include "device/kwarningmanager.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

// These two objects live as long as the process, so claims and boards outlast a test function;
// resetRegistry() clears them before the next one.
KIOManager *io() { return KIOManager::instance(); }
KIOConfiger *boards() { return KIOConfiger::instance(); }

// Text that does not parse, or is not an object, gives an empty object without an error, so a
// typing mistake in a literal shows up as missing keys.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

// Back to the main card alone, nothing claimed, no labels.
void resetRegistry()
{
    // Boards go first, by decoding an empty list, which replaces the present one. The loop then
    // has just the main card's numbers to release. Cancelling a number that nobody holds returns
    // false and changes nothing, so no check is needed.
    boards()->decode(QJsonObject{{"arr", QJsonArray()}});
    for (int n = 0; n < io()->count(); ++n) {
        io()->cancelInput(n);
        io()->cancelOutput(n);
        io()->setInputCustomName(n, QString());
        io()->setOutputCustomName(n, QString());
    }
    // Type 2 is the card with 32 visible numbers, 0 to 31, which the tests take as their starting
    // point.
    KUserSetting::instance()->setBoardIOCountsType(2);
}

// Both ends are included: range(0, 31) gives 32 numbers. It is empty when to is below from.
QList<int> range(int from, int to)
{
    QList<int> l;
    for (int i = from; i <= to; ++i)
        l << i;
    return l;
}

} // namespace

// init() brings the registry and the boards back before each test function and data row, so those
// tests don't depend on order. The custom outputs, the alarm rows and the registered warnings are
// not part of that reset: the tests that use them have to empty them or take back what they added.
class TestIoRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KMessageService::setScripted({});
        KWarningManager::instance()->init();
    }
    // Qt Test runs this before each test function and each data row. The questions asked so far
    // are forgotten too, so the counts of asked() in a test cover that test alone.
    void init()
    {
        resetRegistry();
        KMessageService::clearAsked();
    }

    // From 32 on, numbers are shown as a board letter and a place in that board's block of 64. For
    // 100, 100 - 32 = 68 = 64 + 4, so the second board, place 4: "B4". The last number with a
    // letter is 32 + 64 * 26 - 1 = 1695, "Z63". Main card numbers and negative ones keep their
    // plain form.
    void displayForm_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("form");
        QTest::newRow("main card") << 31 << "31";
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("none") << -1 << "-1";
        QTest::newRow("very negative") << std::numeric_limits<int>::min() << QString::number(std::numeric_limits<int>::min());
        QTest::newRow("first of board A") << 32 << "A0";
        QTest::newRow("last of board A") << 95 << "A63";
        QTest::newRow("first of board B") << 96 << "B0";
        QTest::newRow("B4") << 100 << "B4";
        QTest::newRow("Z63") << 32 + 64 * 26 - 1 << "Z63";
    }
    void displayForm()
    {
        QFETCH(int, number);
        QFETCH(QString, form);
        QCOMPARE(io()->ioNumberToBorldNumber(number), form);
    }

    void hugeNumberHasAForm()
    {
        // no board letter of its own, but a defined text and no crash
        QVERIFY(!io()->ioNumberToBorldNumber(std::numeric_limits<int>::max()).isEmpty());
        QVERIFY(!io()->isIONumberVisible(std::numeric_limits<int>::max()));
    }

    // Both selection models put -1, the choice of no number, in front of the free ones, so their
    // row 0 is -1 and not input 0. The registry's own rows start directly at number 0 and end at
    // 31.
    void freshRegistry()
    {
        QCOMPARE(io()->rowCount(), 32);
        QCOMPARE(KInputModel::instance()->inputRemains(), QList<int>{-1} + range(0, 31));
        QCOMPARE(KOutputModel::instance()->outputRemains(), QList<int>{-1} + range(0, 31));
        QCOMPARE(io()->data(io()->index(0), KIOManager::InputNumberRole).toInt(), 0);
        QVERIFY(!io()->data(io()->index(32), KIOManager::InputNumberRole).isValid());
        // The registry answers its own roles; a view that asks it for the display role gets
        // nothing.
        QVERIFY(!io()->data(io()->index(3), Qt::DisplayRole).isValid());
        QCOMPARE(KInputModel::instance()->data(KInputModel::instance()->index(0), Qt::UserRole + 1).toInt(), -1);
        QCOMPARE(KInputModel::instance()->data(KInputModel::instance()->index(1), Qt::DisplayRole).toInt(), -1);
    }

    // Claims, releases and replacements on the input side and the output
    // side alike: each step's result and the free set after it.
    void claims_data()
    {
        // Inputs and outputs must follow the same rules, so each case is written once and added
        // for both sides by the loop.
        QTest::addColumn<bool>("outputs");
        QTest::addColumn<QStringList>("steps"); // "r n name", "c n", "x old new name"
        // One digit per step, 1 for a call that returned true: "10" means that the first step
        // succeeded and the second was refused.
        QTest::addColumn<QString>("results");
        QTest::addColumn<QList<int>>("claimed");
        QTest::addColumn<QStringList>("names"); // "n=name" of the claimed ones
        for (bool outputs : {false, true}) {
            const QByteArray side = outputs ? "output: " : "input: ";
            QTest::newRow(side + "claim") << outputs << QStringList{"r 5 gas"} << "1" << QList<int>{5}
                                          << QStringList{"5=gas"};
            QTest::newRow(side + "claim twice keeps the first owner")
                << outputs << QStringList{"r 5 gas", "r 5 laser"} << "10" << QList<int>{5} << QStringList{"5=gas"};
            // Number 32 is the first one past the main card and does not exist without a board.
            // Cancelling 7 fails as well, because nobody holds it.
            QTest::newRow(side + "negative and absent numbers")
                << outputs << QStringList{"r -1 a", "r 32 b", "r 2147483647 c", "c -1", "c 7", "c 32"} << "000000"
                << QList<int>{} << QStringList{};
            // The second cancel returns false, as there is nothing left to release. The name is
            // emptied with the claim, hence "5=".
            QTest::newRow(side + "release") << outputs << QStringList{"r 5 gas", "c 5", "c 5"} << "110" << QList<int>{}
                                            << QStringList{"5="};
            QTest::newRow(side + "replace from none claims") << outputs << QStringList{"x -1 5 gas"} << "1"
                                                             << QList<int>{5} << QStringList{"5=gas"};
            QTest::newRow(side + "replace to none releases")
                << outputs << QStringList{"r 5 gas", "x 5 -1 gas"} << "11" << QList<int>{} << QStringList{"5="};
            QTest::newRow(side + "replace onto itself renames")
                << outputs << QStringList{"r 5 gas", "x 5 5 air"} << "11" << QList<int>{5} << QStringList{"5=air"};
            // The replacement returns true although 6 stays with its owner and 5 is released. A
            // true result therefore does not prove that the caller now holds the new number.
            QTest::newRow(side + "replace onto another owner's number releases only")
                << outputs << QStringList{"r 5 gas", "r 6 laser", "x 5 6 gas"} << "111" << QList<int>{6}
                << QStringList{"5=", "6=laser"};
        }
    }
    void claims()
    {
        QFETCH(bool, outputs);
        QFETCH(QStringList, steps);
        QFETCH(QString, results);
        QFETCH(QList<int>, claimed);
        QFETCH(QStringList, names);
        QString got;
        for (const QString &step : steps) {
            // Fields are split at single spaces, so a name in a step can't contain one.
            const QStringList f = step.split(QLatin1Char(' '));
            bool r = false;
            // "r" claims, "c" cancels, and any other letter is taken as a replacement, which needs
            // all four fields.
            if (f[0] == QLatin1String("r"))
                r = outputs ? io()->registOutput(f[1].toInt(), f[2]) : io()->registInput(f[1].toInt(), f[2]);
            else if (f[0] == QLatin1String("c"))
                r = outputs ? io()->cancelOutput(f[1].toInt()) : io()->cancelInput(f[1].toInt());
            else
                r = outputs ? io()->replaceOutput(f[1].toInt(), f[2].toInt(), f[3])
                            : io()->replaceInput(f[1].toInt(), f[2].toInt(), f[3]);
            got += r ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(got, results);
        QList<int> expectFree = range(0, 31);
        for (int n : claimed)
            expectFree.removeAll(n);
        QCOMPARE(outputs ? io()->freeOutputs() : io()->freeInputs(), expectFree);
        const QList<int> remains = outputs ? KOutputModel::instance()->outputRemains()
                                           : KInputModel::instance()->inputRemains();
        // The selection model has to follow the registry without being told by the test: it offers
        // -1 and then exactly the numbers still free.
        QCOMPARE(remains, QList<int>{-1} + expectFree);
        for (const QString &n : names) {
            const int number = n.section(QLatin1Char('='), 0, 0).toInt();
            // Takes everything after the first "=", so "5=" expects an empty name.
            const QString name = n.section(QLatin1Char('='), 1);
            QCOMPARE(outputs ? io()->outputRegistName().at(number) : io()->inputRegistName().at(number), name);
        }
        // the other side is untouched
        QCOMPARE(outputs ? io()->freeInputs() : io()->freeOutputs(), range(0, 31));
    }

    // Visibility is a matter of display: the card type limits the main card's numbers and a
    // board's IO count limits its block. A 16-way board shows 32 to 47 and hides 48 to 95, though
    // its block runs to 95. Negative numbers count as visible, so the "none" entry -1 isn't
    // hidden.
    void visibility_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("boardIO"); // 0: no board
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<QList<int>>("hidden");
        QTest::newRow("16 IO card") << 0 << 0 << QList<int>{-5, -1, 0, 15} << QList<int>{16, 31, 32};
        QTest::newRow("24 IO card") << 1 << 0 << QList<int>{23} << QList<int>{24};
        QTest::newRow("32 IO card") << 2 << 0 << QList<int>{31} << QList<int>{32};
        // A type beyond the known ones, like the negative one below, falls back to the 32-way card
        // and does not hide everything.
        QTest::newRow("type past the table") << 42 << 0 << QList<int>{31} << QList<int>{32};
        QTest::newRow("negative type") << -3 << 0 << QList<int>{31} << QList<int>{32};
        QTest::newRow("16 IO board") << 2 << 16 << QList<int>{32, 47} << QList<int>{48, 95, 96};
        QTest::newRow("64 IO board") << 2 << 64 << QList<int>{32, 95} << QList<int>{96};
    }
    void visibility()
    {
        QFETCH(int, type);
        QFETCH(int, boardIO);
        QFETCH(QList<int>, visible);
        QFETCH(QList<int>, hidden);
        // The card type goes into the shared user settings; resetRegistry() puts it back to 2
        // before the next row.
        KUserSetting::instance()->setBoardIOCountsType(type);
        if (boardIO)
            boards()->add(QStringLiteral("board"), boardIO);
        for (int n : visible)
            QVERIFY2(io()->isIONumberVisible(n), qPrintable(QString::number(n)));
        for (int n : hidden)
            QVERIFY2(!io()->isIONumberVisible(n), qPrintable(QString::number(n)));
        // hidden numbers of the main card can still be claimed
        if (type == 0)
            QVERIFY(io()->registInput(20, QStringLiteral("hidden")));
    }

    void addingBoardsKeepsAssignments()
    {
        io()->registInput(3, QStringLiteral("急停按钮"));
        io()->setOutputCustomName(4, QStringLiteral("lamp"));
        // Watches for the signal from here on; adding a board must not raise it, since the
        // assignments stay.
        QSignalSpy cleared(io(), &KIOManager::notifyClearConfig);
        boards()->add(QStringLiteral("16位拓展卡"), 16);
        QCOMPARE(io()->rowCount(), 96);
        QCOMPARE(boards()->size(), 1);
        QVERIFY(!io()->hasInput(3));
        QCOMPARE(io()->inputRegistName().at(3), QStringLiteral("急停按钮"));
        QCOMPARE(io()->outputCustomName().at(4), QStringLiteral("lamp"));
        // True means free: the new block is open at once, including 95, which lies above the 16
        // numbers that this board shows.
        QVERIFY(io()->hasInput(32) && io()->hasOutput(95));
        QCOMPARE(io()->inputCustomName().size(), 96);
        QCOMPARE(cleared.count(), 0);
        // Without arguments a board gets 16 inputs and outputs, as the last check reads back. Two
        // boards give 32 + 2 * 64 = 160 rows, and the new board becomes the current one.
        boards()->add();
        QCOMPARE(io()->rowCount(), 160);
        QCOMPARE(boards()->currentIndex(), 1);
        QCOMPARE(boards()->data(boards()->index(1), Qt::UserRole + 2).toInt(), 16);
    }

    // Removing a board keeps every assignment of the main card and of the
    // boards before it; a later board moves down one place with its labels.
    void removingABoardKeepsOtherAssignments()
    {
        // The blocks are A 32 to 95, B 96 to 159 and C 160 to 223. The claim on 40 is thus on A,
        // and the label on 165 is place 5 of C.
        boards()->add(QStringLiteral("A"), 16);
        boards()->add(QStringLiteral("B"), 32);
        boards()->add(QStringLiteral("C"), 64);
        QVERIFY(io()->registInput(3, QStringLiteral("急停按钮")));
        QVERIFY(io()->registOutput(40, QStringLiteral("lamp on A")));
        io()->setInputCustomName(160 + 5, QStringLiteral("label on C5"));
        QSignalSpy cleared(io(), &KIOManager::notifyClearConfig);
        QVERIFY(boards()->erease(1)); // B: nothing of B or C is claimed
        QCOMPARE(boards()->size(), 2);
        QCOMPARE(io()->rowCount(), 32 + 128);
        QCOMPARE(io()->inputRegistName().at(3), QStringLiteral("急停按钮"));
        QVERIFY(!io()->hasInput(3));
        QCOMPARE(io()->outputRegistName().at(40), QStringLiteral("lamp on A"));
        QVERIFY(!io()->hasOutput(40));
        // C moves down by one block of 64, so its label goes from 165 to 101.
        QCOMPARE(io()->inputCustomName().at(96 + 5), QStringLiteral("label on C5")); // C is now board B
        QCOMPARE(boards()->data(boards()->index(1), Qt::UserRole + 1).toString(), QStringLiteral("C"));
        QCOMPARE(cleared.count(), 0);
        // Two boards are left, so 159 is the last number that exists and 160 is gone.
        QVERIFY(io()->freeInputs().contains(159) && !io()->freeInputs().contains(160));
    }

    // What matters is a claim at or above the first number of the removed board. Removing a board
    // shifts the later blocks down, so a claim there would point to another terminal; that is why
    // a claim on 100, on board B, also blocks the removal of A.
    void removingABoardInUseIsRefused_data()
    {
        QTest::addColumn<int>("claim");   // input claimed
        QTest::addColumn<int>("remove");  // board removed
        QTest::addColumn<bool>("refused");
        QTest::newRow("claim on the board") << 40 << 0 << true;
        QTest::newRow("claim on a later board") << 100 << 0 << true;
        QTest::newRow("claim on an earlier board") << 40 << 1 << false;
        QTest::newRow("claim on the main card") << 3 << 0 << false;
    }
    void removingABoardInUseIsRefused()
    {
        QFETCH(int, claim);
        QFETCH(int, remove);
        QFETCH(bool, refused);
        boards()->add(QStringLiteral("A"), 16);
        boards()->add(QStringLiteral("B"), 16);
        QVERIFY(io()->registInput(claim, QStringLiteral("owner")));
        QCOMPARE(boards()->erease(remove), !refused);
        QCOMPARE(boards()->size(), refused ? 2 : 1);
        // A refusal tells the user with one message, while a removal that goes through asks
        // nothing at this level.
        QCOMPARE(KMessageService::asked().size(), refused ? 1 : 0);
        // 32 + 64 * remove is the first number of the removed board: 32 for board 0, 96 for board
        // 1. A claim below it has to survive the removal, and after a refusal a claim anywhere has
        // to.
        if (refused || claim < 32 + 64 * remove) {
            QCOMPARE(io()->inputRegistName().at(claim), QStringLiteral("owner"));
            QVERIFY(!io()->hasInput(claim));
        }
    }

    // An index outside the list returns false and leaves the boards alone. Removing the last board
    // puts the current index at 0, not -1, although the list is empty.
    void removingOutsideTheListRemovesNothing()
    {
        QVERIFY(!boards()->erease(0)); // empty list
        boards()->add(QStringLiteral("A"), 16);
        QVERIFY(!boards()->erease(1));
        QVERIFY(!boards()->erease(-1));
        QCOMPARE(boards()->size(), 1);
        QVERIFY(boards()->erease(0));
        QCOMPARE(boards()->size(), 0);
        QCOMPARE(boards()->currentIndex(), 0);
        QCOMPARE(io()->rowCount(), 32);
    }

    void boardCountsOutsideTheTypesAreRefused_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -16;
        QTest::newRow("more than a board holds") << 65;
        QTest::newRow("huge") << std::numeric_limits<int>::max();
    }
    // The limit is checked on both ways in. add() ignores a bad count, and decode() drops just the
    // bad entry and still takes the valid 24-way board after it.
    void boardCountsOutsideTheTypesAreRefused()
    {
        QFETCH(int, count);
        boards()->add(QStringLiteral("bad"), count);
        QCOMPARE(boards()->size(), 0);
        boards()->decode(json(QByteArray("{\"arr\":[{\"boardName\":\"x\",\"IOCount\":") + QByteArray::number(count)
                              + "},{\"boardName\":\"ok\",\"IOCount\":24}]}"));
        QCOMPARE(boards()->size(), 1);
        QCOMPARE(boards()->boards().first().IOCount, 24);
    }

    // A stored board list replaces the current one: an import onto a
    // configured machine does not append.
    void boardDecodeReplaces()
    {
        // The text has the exact shape that encode() writes, because it is compared with its
        // result further down. The order of keys does not matter in that comparison.
        const QJsonObject stored = json("{\"arr\":[{\"boardName\":\"16位拓展卡\",\"IOCount\":16},"
                                        "{\"boardName\":\"64位拓展卡\",\"IOCount\":64}]}");
        boards()->decode(stored);
        QVERIFY(io()->registInput(100, QStringLiteral("on B")));
        // Decoding the same list again must leave the claim on 100 in place, so the boards can't
        // simply be removed and added anew with empty rows.
        boards()->decode(stored);
        QCOMPARE(boards()->size(), 2);
        QCOMPARE(io()->rowCount(), 160);
        QCOMPARE(io()->inputRegistName().at(100), QStringLiteral("on B"));
        QCOMPARE(boards()->encode(), stored);
        boards()->decode(json("{\"arr\":[{\"boardName\":\"16位拓展卡\",\"IOCount\":16}]}"));
        QCOMPARE(io()->rowCount(), 96);
        // Number 100 is missing from the free ones because its block no longer exists. Unlike
        // erease(), a decoded list may shrink the registry under a claim.
        QVERIFY(!io()->freeInputs().contains(100));
        QVERIFY(!boards()->decode(json("{\"arr\":\"not an array\"}"))); // refused: the boards stay
        QCOMPARE(boards()->size(), 1);
        // An object without the list is refused, whereas an empty list is valid and removes the
        // boards, as resetRegistry() relies on.
        QVERIFY(!boards()->decode(json("{}")));
        QCOMPARE(boards()->size(), 1);
    }

    void customNamesStoredForm()
    {
        QSignalSpy changed(io(), &KIOManager::inputCustomNameChanged);
        io()->decode(json("{\"inputCustomName\":[\"start\",\"stop\"]}"));
        // Two stored names fill the first two rows; the third keeps the empty name it had.
        QCOMPARE(io()->inputCustomName().mid(0, 3), (QStringList{"start", "stop", ""}));
        QCOMPARE(changed.count(), 0); // fewer names than rows: in place
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("n%1").arg(i);
        // 40 names for 32 rows: the names from n32 on are dropped. The input names are not in this
        // object and have to stay, which the check for "stop" below confirms.
        io()->decode(QJsonObject{{"outputCustomName", QJsonArray::fromStringList(many)}});
        QCOMPARE(io()->outputCustomName().size(), 32); // never past the rows
        QCOMPARE(io()->outputCustomName().at(31), QStringLiteral("n31"));
        const QJsonObject out = io()->encode();
        // Every row is written, empty names too, so that a name's place in the array is its
        // number.
        QCOMPARE(out.value("inputCustomName").toArray().size(), 32);
        QCOMPARE(out.value("inputCustomName").toArray().at(1).toString(), QStringLiteral("stop"));
        io()->decode(json("{\"inputCustomName\":7}")); // wrong type: nothing
        QCOMPARE(io()->inputCustomName().at(0), QStringLiteral("start"));
    }

    // ---- custom outputs --------------------------------------------------------

    void customOutputStoredForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<int>>("pins");
        QTest::addColumn<QList<bool>>("locks");
        QTest::newRow("complete") << QByteArray("[{\"outputName\":\"fan\",\"gpioPin\":7,\"isLockSelf\":true}]")
                                  << QList<int>{7} << QList<bool>{true};
        // A missing pin must read as -1 and not as 0, because 0 is a real output and would be
        // switched by a row that was meant to have none.
        QTest::newRow("no output stored means none")
            << QByteArray("[{\"outputName\":\"fan\"},{\"outputName\":\"zero\",\"gpioPin\":0}]") << QList<int>{-1, 0}
            << QList<bool>{false, false};
        // Values are not converted: the text "7" is no pin and the number 1 is no true. The bare 5
        // in the array still makes a row, with default values, so two rows come out.
        QTest::newRow("wrong types") << QByteArray("[{\"outputName\":3,\"gpioPin\":\"7\",\"isLockSelf\":1}, 5]")
                                     << QList<int>{-1, -1} << QList<bool>{false, false};
        QTest::newRow("empty") << QByteArray("[]") << QList<int>{} << QList<bool>{};
    }
    // Each row of data is decoded over an old row on output 9, to show that decoding replaces the
    // list, releases what it held and claims the new pins. Encoding the result and decoding it
    // again must change nothing.
    void customOutputStoredForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<int>, pins);
        QFETCH(QList<bool>, locks);
        KCustomOutputManager *m = KCustomOutputManager::instance();
        m->decode(QJsonArray());
        m->add(QStringLiteral("old"), 9, false);
        // add() stores the pin without claiming it: this claim succeeds, so output 9 was still
        // free. The test makes the claim itself to have something for decode() to release.
        QVERIFY(io()->registOutput(9, QStringLiteral("old")));
        m->decode(QJsonDocument::fromJson(stored).array());
        QVERIFY(io()->hasOutput(9)); // the old row's output is released
        QCOMPARE(m->gpioPins(), pins);
        QCOMPARE(m->isLockSelfs(), locks);
        QCOMPARE(m->count(), pins.size());
        // Rows without an output have nothing in the registry to compare.
        if (!pins.isEmpty() && pins.first() >= 0)
            QCOMPARE(io()->outputRegistName().at(pins.first()), m->outputNames().first());
        const QJsonArray again = m->encode();
        m->decode(again);
        QCOMPARE(m->encode(), again);
        // Empties the list for the next test, as init() does not touch the custom outputs.
        m->decode(QJsonArray());
    }

    // The current index moves to a new row and steps back when the last row is removed, ending at
    // 0 on an empty list. Indexes outside the list are ignored by the setters and by erease().
    void customOutputRows()
    {
        KCustomOutputManager *m = KCustomOutputManager::instance();
        m->decode(QJsonArray());
        m->add();
        QCOMPARE(m->outputNames(), QStringList{QString()});
        QCOMPARE(m->gpioPins(), QList<int>{-1});
        QCOMPARE(m->currentIndex(), 0);
        m->add();
        QCOMPARE(m->currentIndex(), 1);
        m->setPin(1, 4);
        m->setPin(2, 5); // outside: nothing
        m->setName(-1, QStringLiteral("x"));
        QCOMPARE(m->gpioPins(), (QList<int>{-1, 4}));
        m->erease(5);
        QCOMPARE(m->count(), 2);
        m->erease(1);
        QCOMPARE(m->currentIndex(), 0);
        m->erease(0);
        QCOMPARE(m->count(), 0);
        QCOMPARE(m->currentIndex(), 0);
        QVERIFY(!m->data(m->index(0), Qt::UserRole + 1).isValid());
        QCOMPARE(m->remainPins().size(), 16);
    }

    // ---- alarm inputs ------------------------------------------------------------

    void alarmRowsAndTheirWarnings()
    {
        KAlarmListModel *a = KAlarmListModel::instance();
        KWarningManager *wm = KWarningManager::instance();
        // Decoding an empty alarm list keeps the rows, so it can't be used to clear them. Decoding
        // a list of one row and removing that row gives a known empty start.
        a->decode(json("{\"alarmList\":[{\"alarmDiscript\":\"x\",\"portNumber\":30}]}"));
        a->erease(0);
        QCOMPARE(a->length(), 0);
        a->add();
        QCOMPARE(a->currentIndex(), 0);
        QCOMPARE(a->portNumber(), QList<int>{-1});
        QCOMPARE(a->isAlwaysHigh(), QList<bool>{true});
        QCOMPARE(a->notAllowYJog(), QList<bool>{true});
        a->setAlarmDiscript(0, QStringLiteral("门未关"));
        QVERIFY(a->setPortNumber(0, 6));
        // The result tells whether the input has a warning registered, not whether one is raised:
        // the same call with false also returns true for a registered input.
        QVERIFY(wm->setInputWarning(6, true)); // registered, raised while high
        QVERIFY(wm->hasWarning());
        QVERIFY(!wm->allowAction(KWarningManager::Cut, false));
        wm->setInputWarning(6, false);
        QVERIFY(wm->allowAction(KWarningManager::Cut, false));
        a->setIsAlwaysHigh(0, false); // normally closed: active while low
        wm->setInputWarning(6, false);
        QVERIFY(!wm->allowAction(KWarningManager::Cut, false));
        // Back to the level at rest before the setting changes; with isAlwaysHigh off, that is
        // high.
        wm->setInputWarning(6, true);
        // The change has to reach the warning already registered for input 6: on the next low
        // level cutting is allowed, while moving is still refused.
        a->setNotAllowCut(0, false);
        wm->setInputWarning(6, false);
        QVERIFY(wm->allowAction(KWarningManager::Cut, false));
        QVERIFY(!wm->allowAction(KWarningManager::Move, false));
        wm->setInputWarning(6, true);
        // moving it releases the old input's warning
        QVERIFY(a->setPortNumber(0, 8));
        // False because input 6 has no registration any more; the alarm now answers on input 8.
        QVERIFY(!wm->setInputWarning(6, false));
        QVERIFY(wm->setInputWarning(8, true));
        a->erease(0);
        // Removing the row takes its registration along, so a level reported for input 8 finds
        // nothing.
        QVERIFY(!wm->setInputWarning(8, true));
        QCOMPARE(a->currentIndex(), 0);
        a->erease(0); // empty: nothing
        QCOMPARE(a->length(), 0);
    }

    void alarmMovedOntoAWarnedInputIsRefused()
    {
        KAlarmListModel *a = KAlarmListModel::instance();
        KWarningManager *wm = KWarningManager::instance();
        QVERIFY(wm->regInputWarning(12, QStringLiteral("急停按钮"), true, true, true, true, true, true, true, true));
        a->add();
        // Rows of other tests could still be in the list, so the new row is found at its end and
        // not assumed to be row 0.
        const int row = a->length() - 1;
        QVERIFY(a->setPortNumber(row, 11));
        QVERIFY(!a->setPortNumber(row, 12));
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(a->portNumber().at(row), 11);
        // The refused move must not cost the alarm its old warning: input 11 is still registered,
        // which the true result shows.
        QVERIFY(wm->setInputWarning(11, false)); // its own warning stays
        // Registered by this test directly and not through an alarm row, so it has to be cancelled
        // here; init() does not clear warnings.
        QVERIFY(wm->cancelInputWarning(12));
        a->erease(row);
    }

    void alarmStoredForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QList<int>>("ports");
        QTest::newRow("two rows") << QByteArray("{\"alarmList\":[{\"alarmDiscript\":\"门\",\"portNumber\":3,"
                                                "\"isAlwaysHigh\":true,\"notAllowCut\":true},"
                                                "{\"alarmDiscript\":\"水\",\"portNumber\":7}]}")
                                  << QList<int>{3, 7};
        // As with the custom outputs, a missing number means -1, because 0 would be a real input.
        QTest::newRow("no input stored means none") << QByteArray("{\"alarmList\":[{\"alarmDiscript\":\"门\"}]}")
                                                    << QList<int>{-1};
        QTest::newRow("wrong types") << QByteArray("{\"alarmList\":[{\"alarmDiscript\":1,\"portNumber\":\"3\"}]}")
                                     << QList<int>{-1};
    }
    // Decoding has to do more than fill the rows: each stored input must also be claimed in the
    // registry and have its warning registered. The true result of setInputWarning() shows the
    // registration.
    void alarmStoredForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QList<int>, ports);
        KAlarmListModel *a = KAlarmListModel::instance();
        a->decode(json(stored));
        QCOMPARE(a->portNumber(), ports);
        for (int i = 0; i < ports.size(); ++i) {
            // A row without an input has neither a claim nor a warning to look up.
            if (ports[i] < 0)
                continue;
            QCOMPARE(io()->inputRegistName().at(ports[i]), QStringLiteral("报警：") + a->alarmDiscript().at(i));
            QVERIFY(KWarningManager::instance()->setInputWarning(ports[i], false));
        }
        const QJsonObject again = a->encode();
        a->decode(QJsonObject{{"alarmList", QJsonArray()}}); // empty: rows stay
        QCOMPARE(a->encode(), again);
        a->decode(again);
        QCOMPARE(a->encode(), again);
        QCOMPARE(a->currentIndex(), 0);
        // Removed from the end, so that the indexes of the remaining rows don't shift during the
        // loop. Each removal also cancels the row's warning, which would otherwise last into the
        // next data row.
        for (int i = a->length() - 1; i >= 0; --i)
            a->erease(i);
    }
};

QTEST_MAIN(TestIoRegistry)
#include "test_ioregistry.moc"

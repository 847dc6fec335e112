/*
 * Checks that a handwheel key resolves to a binding when it is pressed and that the matching
 * release returns the same one, even if Fn or the setting has changed in between. Each test builds
 * its own KUserSetting and hands its address to a KHandwheelKeys, so the settings are declared
 * first and outlive the keys. One test replays short event scripts from a table; the others rebind
 * a held key and read the bindings of untouched settings.
 */
#include "settings/khandwheelkeys.h"
#include "settings/kusersetting.h"

#include <QtTest>

namespace {

// Bindings "K1".."K5" for the plain keys and "FnK1".."FnK5" while Fn is held.
void bindDistinctNames(KUserSetting &s)
{
    // All ten default bindings are the same text, so without distinct names a mix-up of keys or of
    // the Fn level would go unnoticed.
    s.setKey1HandleBoxDoActionKey(QStringLiteral("K1"));
    s.setKey2HandleBoxDoActionKey(QStringLiteral("K2"));
    s.setKey3HandleBoxDoActionKey(QStringLiteral("K3"));
    s.setKey4HandleBoxDoActionKey(QStringLiteral("K4"));
    s.setKey5HandleBoxDoActionKey(QStringLiteral("K5"));
    s.setFnKey1HandleBoxDoActionKey(QStringLiteral("FnK1"));
    s.setFnKey2HandleBoxDoActionKey(QStringLiteral("FnK2"));
    s.setFnKey3HandleBoxDoActionKey(QStringLiteral("FnK3"));
    s.setFnKey4HandleBoxDoActionKey(QStringLiteral("FnK4"));
    s.setFnKey5HandleBoxDoActionKey(QStringLiteral("FnK5"));
}

} // namespace

class TestHandwheelKeys : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void releaseKeepsBindingChangedMeanwhile();
    void defaultBindingsNameNoAction();
};

void TestHandwheelKeys::sequences_data()
{
    // Events: "P<key>" press, "R<key>" release, a trailing "f" while Fn is held.
    // Expected: the binding each event resolves to, joined by "|".
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain press and release") << "P1 R1" << "K1|K1";
    QTest::newRow("Fn held throughout") << "P1f R1f" << "FnK1|FnK1";
    QTest::newRow("Fn let go before the release") << "P2f R2" << "FnK2|FnK2";
    QTest::newRow("Fn pressed while the key is held") << "P3 R3f" << "K3|K3";
    QTest::newRow("two keys overlapping, Fn changes between")
        << "P1 P2f R1f R2" << "K1|FnK2|K1|FnK2";
    QTest::newRow("all five keys with Fn, released without")
        << "P1f P2f P3f P4f P5f R5 R4 R3 R2 R1" << "FnK1|FnK2|FnK3|FnK4|FnK5|FnK5|FnK4|FnK3|FnK2|FnK1";
    QTest::newRow("release without a press uses the current Fn") << "R3 R3f" << "K3|FnK3";
    // The first release uses up the remembered FnK4; the second finds nothing remembered and
    // resolves with Fn up, giving K4.
    QTest::newRow("second release is not remembered") << "P4f R4 R4" << "FnK4|FnK4|K4";
    // The second press replaces the remembered FnK5 with K5, which the release then returns
    // although Fn is down again.
    QTest::newRow("press again before release chooses anew") << "P5f P5 R5f" << "FnK5|K5|K5";
    QTest::newRow("next press after a release chooses anew") << "P1f R1 P1 R1f" << "FnK1|FnK1|K1|K1";
    // Six events with empty results, joined by five bars.
    QTest::newRow("key numbers outside 1..5 name nothing") << "P0 R0f P6f R6 P101 R101" << "|||||";
}

void TestHandwheelKeys::sequences()
{
    QFETCH(QString, events);
    QFETCH(QString, expected);

    KUserSetting settings;
    bindDistinctNames(settings);
    KHandwheelKeys keys(&settings);

    QStringList got;
    for (const QString &e : events.split(QLatin1Char(' '))) {
        const bool fn = e.endsWith(QLatin1Char('f'));
        // Cuts off the leading letter and the optional f: "P2f" leaves "2", "P101" leaves "101".
        const int key = e.mid(1, e.size() - 1 - (fn ? 1 : 0)).toInt();
        if (e.startsWith(QLatin1Char('P'))) {
            got << keys.press(key, fn);
            // Out-of-range presses are not checked here; their empty result is compared at the
            // end.
            if (key >= 1 && key <= 5)
                QVERIFY(keys.isHeld(key));
        } else {
            got << keys.release(key, fn);
            QVERIFY(!keys.isHeld(key));
        }
    }
    QCOMPARE(got.join(QLatin1Char('|')), expected);
}

void TestHandwheelKeys::releaseKeepsBindingChangedMeanwhile()
{
    KUserSetting settings;
    bindDistinctNames(settings);
    KHandwheelKeys keys(&settings);

    QCOMPARE(keys.press(2, false), QStringLiteral("K2"));
    settings.setKey2HandleBoxDoActionKey(QStringLiteral("other"));
    QCOMPARE(keys.binding(2, false), QStringLiteral("other"));
    // The release still gives the name in force at the press, while binding() already reports the
    // new one; only the next press picks it up.
    QCOMPARE(keys.release(2, false), QStringLiteral("K2"));
    QCOMPARE(keys.press(2, false), QStringLiteral("other"));
}

void TestHandwheelKeys::defaultBindingsNameNoAction()
{
    KUserSetting settings;
    KHandwheelKeys keys(&settings);
    for (int k = 1; k <= KHandwheelKeys::KeyCount; ++k) {
        QCOMPARE(keys.binding(k, false), QStringLiteral("无动作"));
        QCOMPARE(keys.binding(k, true), QStringLiteral("无动作"));
    }
}

QTEST_GUILESS_MAIN(TestHandwheelKeys)
#include "test_handwheelkeys.moc"

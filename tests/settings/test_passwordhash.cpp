// PBKDF2-HMAC-SHA256 against published vectors, and the self-describing hash
// text: what is taken as a hash and what is not.

#include "settings/kpasswordhash.h"

#include <QtTest>

#include <limits>

// Feeds tables of input to KPasswordHash and compares what comes back: raw derivation, the stored
// text with its four '$'-separated fields, the range of iteration counts and the byte comparison.
// A slot ending in _data fills the table, and Qt Test runs its partner once per row, so column
// names and types must match the QFETCH lines. Slots run in the order they are declared. The
// iteration count is state shared between them, so cost(), which changes it, puts the default back
// at its end.
class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2Vectors_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("hex");
        // With one iteration the block is the first HMAC result itself. From two on, each further
        // result is XORed in, so the next row is the smallest one to exercise that loop.
        QTest::newRow("1 iteration") << QByteArray("password") << QByteArray("salt") << 1
                                     << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
        QTest::newRow("2 iterations") << QByteArray("password") << QByteArray("salt") << 2
                                      << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
        QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096
                                         << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // Two blocks of output (the block counter).
        QTest::newRow("64 bytes") << QByteArray("passwd") << QByteArray("salt") << 1
                                  << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                                "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QTest::newRow("64 bytes, 80000 iterations")
            << QByteArray("Password") << QByteArray("NaCl") << 80000
            << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                          "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    }
    void pbkdf2Vectors()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, hex);
        // The expected text also sets the length asked for: 64 hex digits ask for 32 bytes, one
        // SHA-256 block, and 128 digits for 64 bytes, two blocks. toHex() writes lower-case
        // digits, so the table must use them too.
        QCOMPARE(KPasswordHash::pbkdf2Sha256(password, salt, iterations, hex.size() / 2).toHex(), hex);
    }

    void hashText()
    {
        const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        // A given salt makes the text repeatable, so its fields can be compared one by one; hash()
        // picks its own salt and allows only the checks further down.
        const QString h = KPasswordHash::hashWithSalt(QStringLiteral("password"), salt, KPasswordHash::minIterations);
        // section(0, 1) returns the first two fields with the '$' between them. This also pins
        // minIterations to 1000, the figure the rows in notAHash_data are written around.
        QCOMPARE(h.section('$', 0, 1), QStringLiteral("pbkdf2-sha256$1000"));
        // The base64 alphabet has no '$', so splitting on it cannot cut through the salt or the
        // digest.
        QCOMPARE(QByteArray::fromBase64(h.section('$', 2, 2).toLatin1()), salt);
        QVERIFY(KPasswordHash::isHash(h));
        QVERIFY(KPasswordHash::verify(h, QStringLiteral("password")));
        QVERIFY(!KPasswordHash::verify(h, QStringLiteral("Password")));
        QVERIFY(!KPasswordHash::verify(h, QString()));

        // A fresh salt each time: the same password gives different texts.
        const QString a = KPasswordHash::hash(QStringLiteral("切割"), 1000);
        const QString b = KPasswordHash::hash(QStringLiteral("切割"), 1000);
        QVERIFY(a != b);
        QVERIFY(KPasswordHash::verify(a, QStringLiteral("切割")) && KPasswordHash::verify(b, QStringLiteral("切割")));
        // Without an explicit count hash() takes the current setting. That is still the default
        // here, because cost() runs later.
        QCOMPARE(KPasswordHash::hash(QStringLiteral("x")).section('$', 1, 1).toInt(), KPasswordHash::defaultIterations);
    }

    // The cost of new hashes is set through the one hashing path; it never
    // leaves the range a stored text may name, and an explicit count is kept
    // in it too.
    void cost_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("applied");
        QTest::newRow("test cost") << 1000 << 1000;
        QTest::newRow("production cost") << 120000 << 120000;
        // Counts outside the range are moved to its nearest end rather than refused: 1, 0 and -5
        // become 1000, and the largest int becomes maxIterations.
        QTest::newRow("below the range") << 1 << KPasswordHash::minIterations;
        QTest::newRow("zero") << 0 << KPasswordHash::minIterations;
        QTest::newRow("negative") << -5 << KPasswordHash::minIterations;
        QTest::newRow("huge") << std::numeric_limits<int>::max() << KPasswordHash::maxIterations;
    }
    void cost()
    {
        QFETCH(int, asked);
        QFETCH(int, applied);
        // The return value is the count really applied, not the one asked for, so a caller can see
        // that its request was moved.
        QCOMPARE(KPasswordHash::setIterations(asked), applied);
        QCOMPARE(KPasswordHash::iterations(), applied);
        // Without this the "huge" row would hash, and then verify, at maxIterations.
        KPasswordHash::setIterations(KPasswordHash::minIterations); // keep the next hash cheap
        const QString h = KPasswordHash::hash(QStringLiteral("x"));
        QCOMPARE(h.section('$', 1, 1).toInt(), KPasswordHash::minIterations);
        QVERIFY(KPasswordHash::isHash(h) && KPasswordHash::verify(h, QStringLiteral("x")));
        // An explicit count goes through the same limit: 10 is written into the text as 1000. A
        // text naming 10 would be refused by isHash().
        QCOMPARE(KPasswordHash::hash(QStringLiteral("x"), 10).section('$', 1, 1).toInt(), KPasswordHash::minIterations);
        // The setting outlives the row, so the default has to be restored for whatever hashes
        // next.
        KPasswordHash::setIterations(KPasswordHash::defaultIterations);
    }

    void notAHash_data()
    {
        // The well-formed sizes are 16 bytes of salt and 32 bytes of digest. The rows below mostly
        // change one thing about such a text, so that a refusal points to that one rule.
        const QString salt = QString::fromLatin1(QByteArray(16, 's').toBase64());
        const QString digest = QString::fromLatin1(QByteArray(32, 'd').toBase64());
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isHash");
        QTest::newRow("well formed") << QString("pbkdf2-sha256$1000$%1$%2").arg(salt, digest) << true;
        QTest::newRow("clear text") << QString("123456") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other scheme") << QString("pbkdf2-sha1$1000$%1$%2").arg(salt, digest) << false;
        QTest::newRow("upper-case scheme") << QString("PBKDF2-SHA256$1000$%1$%2").arg(salt, digest) << false;
        QTest::newRow("three fields") << QString("pbkdf2-sha256$1000$%1").arg(salt) << false;
        // The trailing '$' opens a fifth, empty field; the first four are well formed, so only the
        // field count can refuse this text.
        QTest::newRow("five fields") << QString("pbkdf2-sha256$1000$%1$%2$").arg(salt, digest) << false;
        QTest::newRow("zero iterations") << QString("pbkdf2-sha256$0$%1$%2").arg(salt, digest) << false;
        // QString::toInt() takes a leading plus sign, so a conversion that succeeds is not enough
        // to accept the field.
        QTest::newRow("signed iterations") << QString("pbkdf2-sha256$+1000$%1$%2").arg(salt, digest) << false;
        QTest::newRow("too many iterations") << QString("pbkdf2-sha256$999999999$%1$%2").arg(salt, digest) << false;
        // A count that would hold the checking thread for seconds is not taken.
        QTest::newRow("five million iterations") << QString("pbkdf2-sha256$5000000$%1$%2").arg(salt, digest) << false;
        // arg() fills the lowest marker first: the count goes into %1, then the salt and digest
        // into %2 and %3. With the next row this pins the upper limit as inclusive.
        QTest::newRow("just above the range")
            << QString("pbkdf2-sha256$%1$%2$%3").arg(KPasswordHash::maxIterations + 1).arg(salt, digest) << false;
        QTest::newRow("top of the range")
            << QString("pbkdf2-sha256$%1$%2$%3").arg(KPasswordHash::maxIterations).arg(salt, digest) << true;
        QTest::newRow("below the range") << QString("pbkdf2-sha256$999$%1$%2").arg(salt, digest) << false;
        QTest::newRow("one iteration") << QString("pbkdf2-sha256$1$%1$%2").arg(salt, digest) << false;
        QTest::newRow("empty salt") << QString("pbkdf2-sha256$1000$$%1").arg(digest) << false;
        // QByteArray::fromBase64() skips characters outside its alphabet by default, so "!!!!"
        // would decode to nothing instead of reporting an error.
        QTest::newRow("bad base64") << QString("pbkdf2-sha256$1000$%1$!!!!").arg(salt) << false;
        // Valid base64, but four characters hold only 3 bytes where 32 are needed.
        QTest::newRow("short digest") << QString("pbkdf2-sha256$1000$%1$%2").arg(salt, QString("AAAA")) << false;
    }
    void notAHash()
    {
        QFETCH(QString, text);
        QFETCH(bool, isHash);
        QCOMPARE(KPasswordHash::isHash(text), isHash);
        // Giving the text as its own password shows that there is no fallback to plain comparison:
        // "123456" stored and "123456" typed is still a refusal, and so is empty against empty.
        if (!isHash)
            QVERIFY(!KPasswordHash::verify(text, text));
    }

    void constantTimeEquals_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << QByteArray("abcd") << QByteArray("abcd") << true;
        QTest::newRow("last byte") << QByteArray("abcd") << QByteArray("abce") << false;
        QTest::newRow("first byte") << QByteArray("abcd") << QByteArray("bbcd") << false;
        // The first three bytes agree, so the lengths have to be compared as well.
        QTest::newRow("prefix") << QByteArray("abc") << QByteArray("abcd") << false;
        QTest::newRow("empty") << QByteArray() << QByteArray() << true;
    }
    void constantTimeEquals()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(KPasswordHash::constantTimeEquals(a, b), equal);
    }
};

// Nothing here needs an event loop, so main() runs without an application object.
QTEST_APPLESS_MAIN(TestPasswordHash)
#include "test_passwordhash.moc"

// The card library binding and the card wrapper against the simulated card
// (and against a library that lacks an entry point).
#include "kmccboard.h"
#include "kmcclibrary.h"
#include "kmessageservice.h"
#include "mccsimclient.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class TestMccLink : public QObject
{
    Q_OBJECT

private:
    // Calls made through KMccBoard show up in this client's counters and log, so both work on the
    // same simulated card. It lives for the whole run, and init() resets the card before each
    // case.
    MccSimClient m_sim;

    static QString binDir() { return QString::fromLocal8Bit(qgetenv("VARNEX_TEST_BIN")); }
    // The name has no suffix; QLibrary adds the one of the platform.
    static QString brokenLibrary() { return QDir(binDir()).filePath(QStringLiteral("brokencard/motcard")); }

private slots:
    void initTestCase()
    {
        // Without the variable the library paths would be relative to the working directory, and a
        // failure would look like a fault of the loader.
        QVERIFY2(!binDir().isEmpty(), "VARNEX_TEST_BIN is not set");
        QVERIFY2(m_sim.isLoaded(), qPrintable(m_sim.errorString()));
        KMessageService::setScripted({});
        freeMccLibrary();
    }
    // loadMccLibrary() returns -2 while a library is held, so a handle left by the case before
    // would change the result of the next one. The list of messages is emptied for the same
    // reason: cases compare its exact size.
    void init()
    {
        KMessageService::clearAsked();
        freeMccLibrary();
        // a bare card: the status answers below are those of a drive that is off
        m_sim.reset("bare=1");
    }
    // Qt Test runs this after a failed case too, so an early return from a QVERIFY leaves no
    // library loaded.
    void cleanup() { freeMccLibrary(); }

    void loadsAllEntryPoints()
    {
        QCOMPARE(loadMccLibrary(), 0);
        QVERIFY(mccLibraryReady());
        const KMccEntryPoints &e = mccEntryPoints();
        // The order is that of mccEntryPointNames(), because slot i is compared with name i below.
        // A new entry point has to be put at the same place in both.
        const void *table[] = {
            reinterpret_cast<void *>(e.mcc_config), reinterpret_cast<void *>(e.mcc_open),
            reinterpret_cast<void *>(e.mcc_close), reinterpret_cast<void *>(e.mcc_get_response),
            reinterpret_cast<void *>(e.mcc_send_line), reinterpret_cast<void *>(e.mcc_data_download),
            reinterpret_cast<void *>(e.mcc_data_upload), reinterpret_cast<void *>(e.mcc_get_version),
            reinterpret_cast<void *>(e.mcc_buffer_open), reinterpret_cast<void *>(e.mcc_buffer_close),
            reinterpret_cast<void *>(e.mcc_buffer_getcmdcnt), reinterpret_cast<void *>(e.mcc_gpin_read),
            reinterpret_cast<void *>(e.mcc_gpout_read), reinterpret_cast<void *>(e.mcc_gpout_write),
            reinterpret_cast<void *>(e.mcc_l32exin_read), reinterpret_cast<void *>(e.mcc_l32exout_read),
            reinterpret_cast<void *>(e.mcc_l32exout_write), reinterpret_cast<void *>(e.mcc_h24exin_read),
            reinterpret_cast<void *>(e.mcc_h24exout_read), reinterpret_cast<void *>(e.mcc_h24exout_write),
            reinterpret_cast<void *>(e.mcc_file_download), reinterpret_cast<void *>(e.mcc_file_upload),
            reinterpret_cast<void *>(e.mcc_do_cpwm), reinterpret_cast<void *>(e.mcc_gm_load_corfile),
        };
        QCOMPARE(mccEntryPointNames().size(), 24);
        // each slot holds the address of the entry point of that name
        QLibrary lib(QDir(binDir()).filePath(QStringLiteral("motcard")));
        // The platform loader maps a library file once per process, so this second handle resolves
        // to the very addresses the table holds and the pointers can be compared directly.
        QVERIFY(lib.load());
        for (int i = 0; i < 24; ++i)
            QCOMPARE(table[i], static_cast<const void *>(reinterpret_cast<void *>(lib.resolve(mccEntryPointNames().at(i).toLatin1()))));
        // a second load does nothing
        QCOMPARE(loadMccLibrary(), -2);
        // The answer is -2 and not -1, so the held handle is checked before the path is tried.
        QCOMPARE(loadMccLibrary({QStringLiteral("/no/such/place/motcard")}), -2);
        QVERIFY(KMessageService::asked().isEmpty());
        QVERIFY(mccLibraryLoadError().isEmpty());
    }

    void missingLibraryIsReported()
    {
        QCOMPARE(loadMccLibrary({QStringLiteral("/no/such/place/motcard")}), -1);
        QVERIFY(!mccLibraryReady());
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, KMessageService::Warning);
        QCOMPARE(asked.first().title, QStringLiteral("LOAD DLL ERROR"));
        // The error number comes from the platform, so the pattern takes any integer, also a
        // negative one.
        QVERIFY2(QRegularExpression(QStringLiteral("^Load motcard\\.dll failed:ErrCode=\\[-?\\d+\\]!$"))
                     .match(asked.first().text)
                     .hasMatch(),
                 qPrintable(asked.first().text));
        QCOMPARE(mccLibraryLoadError(), asked.first().text);
        // After a failed load the table holds null pointers, which is what the board has to guard
        // against.
        QVERIFY(mccEntryPoints().mcc_open == nullptr);
        // no handle is kept, so a later load may still succeed
        QCOMPARE(loadMccLibrary(), 0);
        QVERIFY(mccLibraryReady());
    }

    void missingEntryPointFailsSilently()
    {
        // This handle of the test's own keeps the library mapped when the board's destruction
        // frees the loader's handle. The calls pointer can therefore still be used after the inner
        // block.
        QLibrary broken(brokenLibrary());
        QVERIFY2(broken.load(), qPrintable(broken.errorString()));
        auto calls = reinterpret_cast<int (*)()>(broken.resolve("brokencard_calls"));
        QVERIFY(calls);

        QCOMPARE(loadMccLibrary({brokenLibrary()}), -1);
        // Unlike a missing library, a missing entry point shows no message; the return value and
        // mccLibraryReady() are the only signs.
        QVERIFY(KMessageService::asked().isEmpty());
        QVERIFY(!mccLibraryReady());
        // the names before the missing one stay resolved, the rest stay empty
        const KMccEntryPoints &e = mccEntryPoints();
        // mcc_gpout_read is the 13th name and mcc_gpout_write the 14th, so resolving stopped
        // between these two. The table is then partly filled, and a single non-null entry does not
        // mean that the link can be used.
        QVERIFY(e.mcc_config && e.mcc_get_response && e.mcc_gpout_read);
        QVERIFY(!e.mcc_gpout_write && !e.mcc_l32exin_read && !e.mcc_file_download && !e.mcc_gm_load_corfile);
        // a handle exists: nothing is loaded again, and the link stays unusable
        QCOMPARE(loadMccLibrary(), -2);
        {
            // The block ends the board's life before the count is read and the good library is
            // loaded; with the board still alive the last load would give -2.
            KMccBoard board;
            QVERIFY(!board.open(QStringLiteral("192.168.0.11"), 5000));
            QVERIFY(!board.isConnected());
            // 77 is a value no call here produces. Finding it unchanged shows that getResponse()
            // leaves the code alone when it makes no call.
            int code = 77;
            QCOMPARE(board.getResponse(QStringLiteral("ver"), code), QString());
            QCOMPARE(code, 77);
            board.sendLine(QStringLiteral("G01X1"));
            QByteArray data("keep");
            QVERIFY(!board.dataUpload(data, 4));
            QCOMPARE(data, QByteArray("keep"));
            QVERIFY(!board.fileDownload(QStringLiteral("/tmp/x")));
            board.fileUpload(QStringLiteral("/tmp/x"), 7);
            board.close();
        }
        // mcc_config and mcc_get_response were resolved, yet not even these were called: the board
        // needs the complete table, not just the entry it is about to use.
        QCOMPARE(calls(), 0);
        // the board's destruction freed the library
        QCOMPARE(loadMccLibrary(), 0);
    }

    void openAndClose_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("opens");
        QTest::newRow("reachable card") << true << true;
        QTest::newRow("card off the network") << false << false;
    }
    void openAndClose()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, opens);
        // init() has reset the card, so the reachability of one row does not carry over to the
        // next.
        m_sim.setReachable(1, reachable);
        KMccBoard board;
        QVERIFY(!board.isConnected());
        QCOMPARE(board.open(QStringLiteral("192.168.0.11"), 5000), opens);
        QCOMPARE(board.isConnected(), opens);
        // configure, close, open, in this order, on card 1
        QCOMPARE(m_sim.calls("mcc_config"), 1);
        // The close is counted before board.close() is called, so it belongs to open(). It happens
        // in both rows, since an unreachable card is noticed only at mcc_open.
        QCOMPARE(m_sim.calls("mcc_close"), 1);
        QCOMPARE(m_sim.calls("mcc_open"), 1);
        int code = 0;
        const QString answer = board.getResponse(QStringLiteral("ver"), code);
        QCOMPARE(answer.isEmpty(), !opens);
        // In the unreachable row the code is 0 because nothing was called and the start value
        // remained. A caller that needs to know whether the card answered has to look at the
        // answer or at isConnected() as well.
        QCOMPARE(code, 0);
        QCOMPARE(m_sim.calls("mcc_get_response"), opens ? 1 : 0);
        board.close();
        QVERIFY(!board.isConnected());
        // Again a start value that must survive: after close() the exchange is refused before it
        // reaches the library.
        code = 5;
        QCOMPARE(board.getResponse(QStringLiteral("ver"), code), QString());
        QCOMPARE(code, 5);
    }

    void exchanges_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("script");  // scripted answer, empty: none
        QTest::addColumn<int>("failures");       // exchanges of the command that fail
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("libraryCalls");

        QTest::newRow("motor status") << QByteArray("#1MI") << QByteArray() << 0
                                      << QStringLiteral("MSTS:16 PCMD:0 PACT:0 VCMD:0.0000 VACT:0.0000 PLTC:0 NLTC:0")
                                      << false << 1;
        QTest::newRow("variable") << QByteArray("i502") << QByteArray("6.0000") << 0 << QStringLiteral("6.0000")
                                  << false << 1;
        QTest::newRow("empty command never reaches the card") << QByteArray() << QByteArray() << 0 << QString()
                                                              << false << 0;
        // These two rows lie on either side of the limit. The card cuts an answer to the buffer's
        // capacity minus one for the closing zero, so 255 characters are what a buffer of 256 can
        // carry.
        QTest::newRow("255 characters come back whole") << QByteArray("long") << QByteArray(255, 'y') << 0
                                                        << QString(255, QLatin1Char('y')) << false << 1;
        QTest::newRow("longer answers are cut to 255") << QByteArray("long") << QByteArray(400, 'z') << 0
                                                       << QString(255, QLatin1Char('z')) << false << 1;
        QTest::newRow("failed exchange") << QByteArray("ver") << QByteArray() << 1 << QString() << true << 1;
    }
    void exchanges()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, script);
        QFETCH(int, failures);
        QFETCH(QString, answer);
        QFETCH(bool, failed);
        QFETCH(int, libraryCalls);
        KMccBoard board;
        QVERIFY(board.open(QStringLiteral("192.168.0.11"), 5000));
        // Clearing the log also sets the call counters back, so the counts below belong to this
        // one exchange.
        m_sim.clearLog();
        if (!script.isEmpty())
            m_sim.scriptAnswer(command, script);
        if (failures)
            m_sim.failCommand(command, failures);
        int code = 0;
        // A cut answer is not a failure: in the 400-character row the code stays 0 and 255
        // characters come back.
        QCOMPARE(board.getResponse(QString::fromLatin1(command), code), answer);
        QCOMPARE(code != 0, failed);
        QCOMPARE(m_sim.calls("mcc_get_response"), libraryCalls);
    }

    void sendLineAndTransfers()
    {
        KMccBoard board;
        QVERIFY(board.open(QStringLiteral("192.168.0.11"), 5000));
        m_sim.clearLog();
        board.sendLine(QStringLiteral("$G01X1.000000Y2.000000|"));
        // An empty line is dropped by the board: the log and the counter below show one line, not
        // two.
        board.sendLine(QString());
        QCOMPARE(m_sim.commandLog(), QStringList{QStringLiteral("$G01X1.000000Y2.000000|")});
        QCOMPARE(m_sim.calls("mcc_send_line"), 1);
        QCOMPARE(m_sim.calls("mcc_get_response"), 0);

        // data block 4 is the gathered record; any other block fails
        int code = 0;
        // Gathering needs time on the card's clock between start and end, hence the advance by 5
        // ms; the record is then fetched as a block.
        board.getResponse(QStringLiteral("gatgat"), code);
        m_sim.advance(5);
        board.getResponse(QStringLiteral("endgat"), code);
        QByteArray data;
        QVERIFY(board.dataUpload(data, 4));
        QVERIFY(data.startsWith("XC0,XA0,YC0,YA0\n"));
        QByteArray kept("kept");
        // A failed upload must leave the caller's buffer as it was, so the old content is checked
        // and not only the result.
        QVERIFY(!board.dataUpload(kept, 3));
        QCOMPARE(kept, QByteArray("kept"));

        // file paths go out in GB18030, so Chinese folder names arrive intact
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("固件升级")));
        const QString firmware = dir.filePath(QStringLiteral("固件升级/主板.bin"));
        QFile f(firmware);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("image");
        f.close();
        QVERIFY(board.fileDownload(firmware));
        // The missing file still goes to the library, which is why two downloads are counted below
        // although one succeeds.
        QVERIFY(!board.fileDownload(dir.filePath(QStringLiteral("固件升级/无.bin"))));
        const QString upload = dir.filePath(QStringLiteral("固件升级/lastcmd.txt"));
        board.fileUpload(upload, 7);
        QVERIFY(QFile::exists(upload));
        // transfers do not go through the exchange
        QCOMPARE(m_sim.calls("mcc_file_download"), 2);
        QCOMPARE(m_sim.calls("mcc_file_upload"), 1);
    }

    // The library freed and loaded again while other threads exchange through
    // the table (as at exit, when the card wrapper is destroyed while a worker
    // still asks): every call either reaches a loaded library or is not made;
    // none runs into a cleared entry.
    void freedWhileInUse()
    {
        KMccBoard board;
        QVERIFY(board.open(QStringLiteral("192.168.0.11"), 5000));
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> workers;
        // All three workers ask for answers; worker 1 also sends lines and worker 2 also uploads
        // data, so three different entries of the table are in use while it is cleared and filled.
        for (int t = 0; t < 3; ++t) {
            workers.emplace_back([&, t] {
                int code = 0;
                QByteArray data;
                while (!stop) {
                    if (!board.getResponse(QStringLiteral("ver"), code).isEmpty())
                        ++answered;
                    if (t == 1)
                        board.sendLine(QStringLiteral("i1=0"));
                    if (t == 2)
                        board.dataUpload(data, 4);
                }
            });
        }
        // The loop below must not begin before a worker has had an answer, or it could finish
        // before the threads run and nothing would overlap.
        QTRY_VERIFY(answered > 0);
        for (int round = 0; round < 300; ++round) {
            freeMccLibrary();
            QVERIFY(!mccLibraryReady());
            QCOMPARE(loadMccLibrary(), 0);
            // A freshly loaded library knows nothing of the earlier connection, so the board is
            // opened again in each round. Exchanges that fall between the free and this open may
            // come back empty, and the workers accept that.
            board.open(QStringLiteral("192.168.0.11"), 5000);
        }
        stop = true;
        // The threads use board, stop and answered by reference, so they must have ended before
        // these go out of scope.
        for (std::thread &w : workers)
            w.join();
        QVERIFY(mccLibraryReady());
        // Starting from -1 shows that a successful exchange writes 0 into the code.
        int code = -1;
        QVERIFY(!board.getResponse(QStringLiteral("ver"), code).isEmpty());
        QCOMPARE(code, 0);
    }
};

QTEST_GUILESS_MAIN(TestMccLink)
#include "test_mcclink.moc"

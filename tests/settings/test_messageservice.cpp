// The message-box service: who answers (presenter, scripted queue, default),
// the isMessageBoxPopping bracket, and the scripted mode switched on from the
// environment for a whole run.

#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The service is used through static calls, so presenter, script and list of asked boxes carry
// over from one test to the next. Qt Test runs the slots in declaration order, and the tests rely
// on it: the environment script comes first and is switched off before presenters are tried.
class TestMessageService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_record;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_record = m_dir.filePath("boxes.txt");
        // Read by the service at its first use.
        qputenv("VARNEX_SCRIPTED_MESSAGES", "Cancel, yes,1024,bogus");
        qputenv("VARNEX_MESSAGE_RECORD", m_record.toLocal8Bit());
    }

    // Must run first: the environment decides the mode of the first use.
    void environmentScript()
    {
        // Must precede isScripted(), whose call is the first use and parses the variable. The
        // entries show that blanks around a name, letter case and decimal numbers are accepted;
        // bogus is only warned about, leaving three answers.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unknown button.*bogus"));
        QVERIFY(KMessageService::isScripted());
        using S = KMessageService;
        QCOMPARE(S::question("提示", "一", S::Ok | S::Cancel, S::Ok), int(S::Cancel));
        QCOMPARE(S::question("提示", "二\n行", S::Yes | S::No), int(S::Yes));
        // Takes the third answer: 1024 is 0x400, the value of Ok.
        QCOMPARE(S::warning("Varnex", "三"), int(S::Ok));
        // Queue used up: the default button, else the first button.
        QCOMPARE(S::question("t", "四", S::Ok | S::Cancel, S::Cancel), int(S::Cancel));
        // With no default named, the fallback picks Yes.
        QCOMPARE(S::information("t", "五", S::Yes | S::No), int(S::Yes));

        QFile f(m_record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each record ends with a newline, which would otherwise add an empty last element to the
        // five.
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QString("question\t提示\t一\t%1").arg(int(S::Cancel)));
        // The line break inside the text is recorded as a backslash and an n, so one box stays one
        // line of the file.
        QCOMPARE(lines.at(1), QString("question\t提示\t二\\n行\t%1").arg(int(S::Yes)));
        QCOMPARE(lines.at(2), QString("warning\tVarnex\t三\t%1").arg(int(S::Ok)));
        QCOMPARE(KMessageService::asked().size(), 5);
        // Without this the later tests would get scripted answers and their presenters would not
        // be called.
        KMessageService::stopScripted();
        QVERIFY(!KMessageService::isScripted());
    }

    void fallbackAnswer_data()
    {
        using S = KMessageService;
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("default named") << int(S::Ok | S::Cancel) << int(S::Cancel) << int(S::Cancel);
        // OR-ing the buttons loses the order they were written in, so "first" cannot mean that:
        // Cancel | Ok is the same number as Ok | Cancel, and Ok is expected.
        QTest::newRow("first of the buttons") << int(S::Cancel | S::Ok) << int(S::NoButton) << int(S::Ok);
        QTest::newRow("yes before no") << int(S::No | S::Yes) << int(S::NoButton) << int(S::Yes);
        QTest::newRow("no buttons") << int(S::NoButton) << int(S::NoButton) << int(S::NoButton);
    }
    void fallbackAnswer()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        QCOMPARE(KMessageService::fallbackAnswer(buttons, defaultButton), answer);
    }

    void buttonNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        // Literal numbers rather than the enum, so that the values themselves are pinned; they
        // match those of QMessageBox::StandardButton.
        QTest::newRow("Ok") << "Ok" << 0x400;
        QTest::newRow("cancel, any case") << "CANCEL" << 0x400000;
        QTest::newRow("Yes") << "Yes" << 0x4000;
        QTest::newRow("No") << "No" << 0x10000;
        QTest::newRow("decimal") << "1024" << 0x400;
        QTest::newRow("hex") << "0x4000" << 0x4000;
        QTest::newRow("unknown") << "Maybe" << -1;
        // -1 stands for "not a button", so a negative number must not come through as a value.
        QTest::newRow("negative") << "-5" << -1;
    }
    void buttonNames()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QCOMPARE(KMessageService::buttonFromName(name), value);
    }

    void presenterAndFlag()
    {
        KUserSetting *setting = KUserSetting::instance();
        QVERIFY(!setting->isMessageBoxPopping());
        QList<bool> flagSeen;
        QString seenTitle, seenText;
        int seenButtons = 0, seenDefault = 0;
        // The lambda refers to locals of this test and stays installed afterwards, so the next
        // test has to set its own presenter before it asks anything.
        KMessageService::setPresenter([&](KMessageService::Kind kind, const QString &title, const QString &text,
                                          int buttons, int def) {
            flagSeen << setting->isMessageBoxPopping();
            seenTitle = title;
            seenText = text;
            seenButtons = buttons;
            seenDefault = def;
            // Answers No although the caller's default is Yes, which proves that the result comes
            // from the presenter and not from the fallback.
            return kind == KMessageService::Question ? int(KMessageService::No) : int(KMessageService::Ok);
        });
        QSignalSpy spy(setting, &KUserSetting::isMessageBoxPoppingChanged);
        QCOMPARE(KMessageService::question("提示", "继续?", KMessageService::Yes | KMessageService::No,
                                           KMessageService::Yes),
                 int(KMessageService::No));
        QCOMPARE(flagSeen, QList<bool>{true});
        QVERIFY(!setting->isMessageBoxPopping());
        // One change to true before the presenter is called and one back to false after it.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(seenTitle, QString("提示"));
        QCOMPARE(seenText, QString("继续?"));
        QCOMPARE(seenButtons, int(KMessageService::Yes | KMessageService::No));
        QCOMPARE(seenDefault, int(KMessageService::Yes));
    }

    void nestedBoxesKeepTheFlag()
    {
        KUserSetting *setting = KUserSetting::instance();
        QList<bool> afterInner;
        int depth = 0;
        KMessageService::setPresenter([&](KMessageService::Kind, const QString &, const QString &, int, int) {
            // Only the outer box raises another; the inner call sees depth 1 and just answers,
            // which ends the recursion.
            if (depth++ == 0) {
                // A second box raised while the first is up.
                KMessageService::information("t", "inner");
                // The flag must still be set here: closing the inner box may not clear it while
                // the outer one is up.
                afterInner << setting->isMessageBoxPopping();
            }
            return int(KMessageService::Ok);
        });
        KMessageService::warning("t", "outer");
        QCOMPARE(afterInner, QList<bool>{true});
        QVERIFY(!setting->isMessageBoxPopping());
    }

    void withoutPresenter()
    {
        KMessageService::setPresenter({});
        // ignoreMessage() also fails the test if the warning does not appear. The pattern requires
        // the box text in it, so an unanswered box can be identified from the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without presenter.*问"));
        QCOMPARE(KMessageService::question("t", "问", KMessageService::Ok | KMessageService::Cancel,
                                           KMessageService::Cancel),
                 int(KMessageService::Cancel));
        QVERIFY(!KUserSetting::instance()->isMessageBoxPopping());
    }

    void scriptedQueue()
    {
        bool presenterCalled = false;
        // Installed only to show that it is bypassed: scripted mode takes precedence over a
        // presenter.
        KMessageService::setPresenter([&](KMessageService::Kind, const QString &, const QString &, int, int) {
            presenterCalled = true;
            return 0;
        });
        KMessageService::setScripted({KMessageService::No});
        // Appended behind the No given to setScripted(), so the answers come in the order No,
        // Retry.
        KMessageService::enqueueAnswer(KMessageService::Retry);
        QCOMPARE(KMessageService::question("a", "1"), int(KMessageService::No));
        QCOMPARE(KMessageService::warning("b", "2", KMessageService::Retry | KMessageService::Abort),
                 int(KMessageService::Retry));
        // The queue is empty by now and no buttons were named, so the answer is Ok.
        QCOMPARE(KMessageService::information("c", "3"), int(KMessageService::Ok));
        QVERIFY(!presenterCalled);
        const auto asked = KMessageService::asked();
        // The box answered by the fallback is listed too, while the five from environmentScript()
        // no longer are.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(1).kind, KMessageService::Warning);
        QCOMPARE(asked.at(1).title, QString("b"));
        QCOMPARE(asked.at(1).answer, int(KMessageService::Retry));
        QCOMPARE(asked.at(2).kind, KMessageService::Information);
        KMessageService::clearAsked();
        QVERIFY(KMessageService::asked().isEmpty());
        // Leaves the shared service unscripted and without the presenter, whose captured local is
        // about to go out of scope.
        KMessageService::stopScripted();
        KMessageService::setPresenter({});
    }
};

QTEST_GUILESS_MAIN(TestMessageService)
#include "test_messageservice.moc"

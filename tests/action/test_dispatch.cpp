// The dispatcher object: compare-and-emit of every property, the progress
// model with its 5 % pumping, message boxes (also asked from a worker
// thread), the language commands, the undo limit, the layer counts and the
// entities handed over by other threads.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"
#include "view/kviewdispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <limits>

using S = KMessageService;

namespace {

// Two distinct values of a property's type.
bool valuesFor(int type, QVariant *a, QVariant *b)
{
    // The plain types have constant ids and fit a switch; the ids of the list types further down
    // come from qMetaTypeId at run time and are compared one by one.
    switch (type) {
    case QMetaType::QString: *a = QStringLiteral("a"); *b = QStringLiteral("名称"); return true;
    case QMetaType::QPointF: *a = QPointF(1, 2); *b = QPointF(-3.5, 1e9); return true;
    case QMetaType::Double: *a = 0.25; *b = -7.0; return true;
    case QMetaType::Int: *a = 3; *b = -1; return true;
    case QMetaType::Bool: *a = true; *b = false; return true;
    default: break;
    }
    // Both lists have two elements and differ in the last one, so a setter that compared only
    // sizes or first elements would miss the change. The colour lists below differ in length
    // instead.
    if (type == qMetaTypeId<QList<bool>>()) {
        *a = QVariant::fromValue(QList<bool>{true, false});
        *b = QVariant::fromValue(QList<bool>{true, true});
        return true;
    }
    if (type == qMetaTypeId<QList<double>>()) {
        *a = QVariant::fromValue(QList<double>{1.0, 2.0});
        *b = QVariant::fromValue(QList<double>{1.0, 2.5});
        return true;
    }
    if (type == qMetaTypeId<QList<QColor>>()) {
        *a = QVariant::fromValue(QList<QColor>{Qt::red});
        *b = QVariant::fromValue(QList<QColor>{Qt::red, Qt::blue});
        return true;
    }
    if (type == qMetaTypeId<QList<QString>>()) {
        *a = QVariant::fromValue(QList<QString>{"x"});
        *b = QVariant::fromValue(QList<QString>{"y"});
        return true;
    }
    // A type without values here leaves a and b untouched. The caller checks the result and fails
    // with the type's name, so a property of a new type needs a branch in this function.
    return false;
}

// Counts the posted events delivered, to see the event loop pumped.
class PumpProbe : public QObject
{
public:
    // Goes up when a posted event reaches event(), not when post() is called. Tests compare it
    // before and after a call to learn whether the event loop ran inside that call.
    int delivered = 0;
    bool event(QEvent *e) override
    {
        // QEvent::User marks the probe's own events. Other events go to QObject, so they are
        // handled as usual and do not disturb the count.
        if (e->type() == QEvent::User) {
            ++delivered;
            return true;
        }
        return QObject::event(e);
    }
    // The event queue takes ownership of the event. Posting alone delivers nothing, so several
    // events can pile up and arrive together at the next pump.
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

// Changes nothing when done or undone. Its number becomes the command text, which lets a test tell
// which commands are still on the stack.
class NoOpCommand : public QUndoCommand
{
public:
    explicit NoOpCommand(int n)
        : QUndoCommand(QString::number(n))
    {
    }
};

KEntityHandle lineOn(int layer)
{
    KEntityHandle e = makeEntity<KEntityLine>(0, 0, 10, 0);
    e->setLayer(layer, false);
    return e;
}

} // namespace

// Most tests build their own dispatcher with make() and delete it at the end. The selection
// summary and document switching tests work on KActionDispatch::instance() instead, and so have to
// put the shared document, stack and language back themselves.
class TestDispatch : public QObject
{
    Q_OBJECT

private:
    // Becomes the working directory in initTestCase(), so relative file names used by the tests
    // land here and go away with the object.
    QTemporaryDir m_dir;
    // Shared by the dispatchers from make(), whose lambda hands out its address. Being a member,
    // it outlives them, and init() empties it between tests.
    KDocument m_doc;

    // A dispatcher of its own over a scratch document.
    KActionDispatch *make() { return new KActionDispatch([this] { return &m_doc; }, this); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        S::setScripted({});
    }
    // Qt Test calls this before every test function and every data row. The message script and the
    // scratch document are therefore fresh each time, and tests can expect asked() to hold only
    // their own boxes.
    void init()
    {
        S::setScripted({});
        // Without this, entities added by one row would still be there for the next, and the layer
        // counts and entity counts checked below would be off.
        m_doc.clear(false);
    }

    void initialState()
    {
        KActionDispatch *d = make();
        QCOMPARE(d->undoLimit(), 100);
        QCOMPARE(d->layerColor(), KActionDispatch::defaultLayerColors());
        // The layer lists hold one entry for each of 20 layers, indexes 0 to 19. The colours are
        // not all distinct: layer 18 repeats the colour of layer 2.
        QCOMPARE(d->layerColor().size(), 20);
        QCOMPARE(d->layerColor().at(18), d->layerColor().at(2));
        QCOMPARE(d->layerColor().at(0), QColor("#FF0000"));
        QCOMPARE(d->layerColor().at(19), QColor("#BCAAA4"));
        QCOMPARE(d->layerFrozen(), QList<bool>(QVector<bool>(20, false).toList()));
        QCOMPARE(d->layerVisible(), QList<bool>(QVector<bool>(20, true).toList()));
        QCOMPARE(d->allProgress(), 100.0);
        QCOMPARE(d->documentIndex(), 1);
        QVERIFY(d->selectTypeA());
        QVERIFY(!d->beInOpenFile());
        QCOMPARE(d->document(), &m_doc);
        delete d;
    }

    // Every property: writing an equal value is silent, a different one
    // signals once, and the value reads back.
    void propertiesCompareAndEmit_data()
    {
        QTest::addColumn<QString>("name");
        const QMetaObject &mo = KActionDispatch::staticMetaObject;
        // Property indexes count the base classes first, so starting at QUndoStack's count skips
        // what QObject and QUndoStack declare. A property added to KActionDispatch gets its row
        // without any change here.
        for (int i = QUndoStack::staticMetaObject.propertyCount(); i < mo.propertyCount(); ++i)
            QTest::newRow(mo.property(i).name()) << QString::fromLatin1(mo.property(i).name());
    }
    void propertiesCompareAndEmit()
    {
        // The writes go a, a, b, a. Relative to the count after the first write, the spy must then
        // show 0, 1 and 2 further signals, so changes are noticed in both directions and repeats
        // are not.
        QFETCH(QString, name);
        KActionDispatch *d = make();
        const QMetaObject *mo = d->metaObject();
        const QMetaProperty p = mo->property(mo->indexOfProperty(name.toLatin1()));
        QVERIFY(p.isWritable() && p.hasNotifySignal());
        // Fixes the naming rule for notify signals: the property's name followed by "Changed".
        QCOMPARE(QString::fromLatin1(p.notifySignal().name()), name + QStringLiteral("Changed"));
        QVariant a, b;
        QVERIFY2(valuesFor(p.userType(), &a, &b), p.typeName());

        QSignalSpy spy(d, p.notifySignal());
        QVERIFY(p.write(d, a));
        // Kept as the base for later counts, because the first write may or may not change the
        // value. A bool that already starts as true gives 0 here, one that starts as false gives
        // 1.
        const int afterFirst = spy.count(); // 0 when a was the initial value
        QVERIFY(afterFirst <= 1);
        QVERIFY(p.write(d, a));
        QCOMPARE(spy.count(), afterFirst);
        QVERIFY(p.write(d, b));
        QCOMPARE(spy.count(), afterFirst + 1);
        QCOMPARE(p.read(d), b);
        QVERIFY(p.write(d, a));
        QCOMPARE(spy.count(), afterFirst + 2);
        delete d;
    }

    // NaN compares unequal to itself, so a setter with a plain inequality test would signal on
    // every write. The second write has to be recognised as the same value.
    void notANumberSignalsOnce()
    {
        KActionDispatch *d = make();
        QSignalSpy spy(d, &KActionDispatch::drawFindEdgeSpaceAngleChanged);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        d->setDrawFindEdgeSpaceAngle(nan);
        d->setDrawFindEdgeSpaceAngle(nan);
        QCOMPARE(spy.count(), 1);
        delete d;
    }

    // startProgress(200) with one update per item pumps at i = 1, 11, ..., 191.
    void progressPumpsAtFivePercentSteps()
    {
        // Five percent of 200 is 10 items. The pump comes when the ratio passes the mark, not when
        // it equals it: item 1 gives 0.005, above the starting mark 0, and moves the mark to 0.05;
        // item 10 gives exactly 0.05 and stays quiet; item 11 gives 0.055 and pumps.
        KActionDispatch *d = make();
        PumpProbe probe;
        d->startProgress(200);
        QVERIFY(d->isEnableActionProgress());
        QVERIFY(d->isProcessDialogShow());
        QCOMPARE(d->progressDialogTitle(), QStringLiteral("正在进行中，请稍等 "));
        QList<int> pumpedAt;
        for (int i = 1; i <= 200; ++i) {
            // An event is posted before every update, and a pump delivers the whole backlog at
            // once. The test therefore asks whether the number rose, not by how much.
            const int before = probe.delivered;
            probe.post();
            // Reads the count back before adding one, so currentProgress() has to be exact after
            // updates that did not pump too.
            d->updateProgress(d->currentProgress() + 1);
            if (probe.delivered > before)
                pumpedAt.append(i);
        }
        QList<int> expected;
        for (int i = 1; i <= 191; i += 10)
            expected.append(i);
        QCOMPARE(pumpedAt, expected);
        // The last pump, at item 191, lifts the mark from 0.95 to 1.0. The mark is built from
        // twenty additions of 0.05, which need not sum to exactly 1, hence the tolerance.
        QVERIFY(std::abs(d->progressUpdateRatio() - 1.0) < 1e-9);
        QCOMPARE(d->progressDialogRatio(), 1.0);
        QVERIFY(d->progressCurTime() >= d->progressStartTime());
        // The events posted for items 192 to 200 came after the last pump and are still queued;
        // they are delivered here while the probe exists.
        QCoreApplication::processEvents();
        delete d;
    }

    // What the window binds to is told once per pump, with the values of that
    // moment, and once more with the last values at the end, before the reset.
    void progressSignalsOncePerPump_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<QList<double>>("signalled"); // ratios seen by the bound slot
        QList<double> oneByOne, seenOneByOne;
        for (int i = 1; i <= 200; ++i)
            oneByOne << i;
        // The twenty pumps show 0.005, 0.055 and so on up to 0.955. Item 200 is reached without
        // another pump, so endProgress() first tells 1.0 and then the reset tells 0.0, which makes
        // 22 entries.
        for (int i = 1; i <= 191; i += 10)
            seenOneByOne << i / 200.0;
        seenOneByOne << 1.0 << 0.0;
        QTest::newRow("200 one by one") << 200.0 << oneByOne << seenOneByOne;
        // A jump pumps once per call until the mark caught up; repeated counts
        // change nothing and are not told again.
        QTest::newRow("jump then repeats") << 40.0 << QList<double>{40, 40, 40} << QList<double>{1.0, 0.0};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN counts are skipped and neither pump nor signal. 1 of 10 gives 0.1 and 2 of 10 gives
        // 0.2, both pumped. At the end 0.2 has already been told, so only the reset to 0.0
        // follows.
        QTest::newRow("not a number between")
            << 10.0 << QList<double>{nan, 1, nan, 2} << QList<double>{0.1, 0.2, 0.0};
        // With a total of 0 the ratio stays at 0.0 throughout. No value ever differs from the one
        // before, so not even the reset signals.
        QTest::newRow("no usable total") << 0.0 << QList<double>{1, 2, 3} << QList<double>{};
    }
    void progressSignalsOncePerPump()
    {
        QFETCH(double, total);
        QFETCH(QList<double>, counts);
        QFETCH(QList<double>, signalled);
        KActionDispatch *d = make();
        // Started before the connections are made, so signals sent by startProgress() itself do
        // not enter the counts.
        d->startProgress(total);
        QList<double> seenRatios;
        int countSignals = 0, timeSignals = 0;
        // The slot reads the ratio at the moment of the signal, as a bound window would. This
        // shows that the value is already stored when the signal goes out.
        connect(d, &KActionDispatch::progressDialogRatioChanged, this,
                [&] { seenRatios << d->progressDialogRatio(); });
        connect(d, &KActionDispatch::currentProgressChanged, this, [&] { ++countSignals; });
        connect(d, &KActionDispatch::progressCurTimeChanged, this, [&] { ++timeSignals; });
        PumpProbe probe;
        int pumps = 0;
        for (double c : counts) {
            const int before = probe.delivered;
            const int signalsBefore = countSignals;
            probe.post();
            d->updateProgress(c);
            const bool pumped = probe.delivered > before;
            pumps += pumped ? 1 : 0;
            // Between pumps nothing is told; at a pump the count is current.
            QVERIFY(countSignals - signalsBefore <= (pumped ? 1 : 0));
        }
        // Checked before endProgress(), because the reset may change the time as well and would
        // add a signal that belongs to no pump.
        QVERIFY(timeSignals <= pumps);
        d->endProgress();
        QCOMPARE(seenRatios.size(), signalled.size());
        for (int i = 0; i < signalled.size(); ++i)
            QVERIFY2(std::abs(seenRatios.at(i) - signalled.at(i)) < 1e-12, qPrintable(QString::number(i)));
        QCOMPARE(d->currentProgress(), 0.0);
        QCoreApplication::processEvents();
        delete d;
    }

    // One call takes the ratio from 0 to 1.0, across twenty steps of 0.05, yet the call pumps once
    // and the mark advances by a single step. The mark follows the number of pumps, not the ratio.
    void progressJumpPumpsOnce()
    {
        KActionDispatch *d = make();
        PumpProbe probe;
        d->startProgress(40);
        probe.post();
        d->updateProgress(40);
        QCOMPARE(probe.delivered, 1);
        QCOMPARE(d->progressUpdateRatio(), 0.05);
        // Each later call pumps once until the mark caught up.
        probe.post();
        d->updateProgress(40);
        QCOMPARE(probe.delivered, 2);
        QCOMPARE(d->progressUpdateRatio(), 0.1);
        delete d;
    }

    void progressEndResetsEverything()
    {
        KActionDispatch *d = make();
        d->startProgress(10);
        d->updateProgress(5);
        // Lets the clock move on between the two updates. Otherwise the current time could equal
        // the start time anyway, and the last check would pass without a reset.
        QTest::qWait(20);
        d->updateProgress(6);
        d->endProgress();
        QVERIFY(!d->isEnableActionProgress());
        QVERIFY(!d->isProcessDialogShow());
        QCOMPARE(d->currentProgress(), 0.0);
        QCOMPARE(d->progressDialogRatio(), 0.0);
        QCOMPARE(d->progressUpdateRatio(), 0.0);
        QCOMPARE(d->progressCurTime(), d->progressStartTime());
        delete d;
    }

    // Totals and counts that are no usable numbers give a defined state.
    void progressBadNumbers_data()
    {
        // Each row makes one startProgress(total) and one updateProgress(count), then gives the
        // expected ratio and stored count. An unusable total forces the ratio to 0 but keeps the
        // count, while a count that is not finite is dropped and leaves both at 0.
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("current");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("zero total") << 0.0 << 5.0 << 0.0 << 5.0;
        QTest::newRow("negative total") << -10.0 << 5.0 << 0.0 << 5.0;
        QTest::newRow("infinite total") << inf << 5.0 << 0.0 << 5.0;
        QTest::newRow("nan total") << nan << 5.0 << 0.0 << 5.0;
        QTest::newRow("nan count ignored") << 10.0 << nan << 0.0 << 0.0;
        QTest::newRow("infinite count ignored") << 10.0 << inf << 0.0 << 0.0;
        // The ratio is clamped to the range 0 to 1 but the count is kept as given: 25 of 10 reads
        // as ratio 1.0 with count 25, and -3 of 10 as ratio 0.0 with count -3.
        QTest::newRow("count beyond total") << 10.0 << 25.0 << 1.0 << 25.0;
        QTest::newRow("negative count") << 10.0 << -3.0 << 0.0 << -3.0;
        // A tiny ratio has to survive and not be rounded to zero. QCOMPARE's tolerance for doubles
        // is relative, so 0.0 would not pass for 1e-300.
        QTest::newRow("huge total") << 1e300 << 1.0 << 1e-300 << 1.0;
    }
    void progressBadNumbers()
    {
        QFETCH(double, total);
        QFETCH(double, count);
        QFETCH(double, ratio);
        QFETCH(double, current);
        KActionDispatch *d = make();
        d->startProgress(total);
        d->updateProgress(count);
        QCOMPARE(d->progressDialogRatio(), ratio);
        QCOMPARE(d->currentProgress(), current);
        // After one update the mark is either still 0, when nothing pumped, or one step of 0.05
        // further. Even the count beyond the total may not push it more.
        QVERIFY(d->progressUpdateRatio() >= 0 && d->progressUpdateRatio() <= 0.05);
        d->endProgress();
        delete d;
    }

    void messageBoxAnswers_data()
    {
        // The btns column is what the caller asks for and answer is what the scripted box returns.
        // The rows show that the request has no effect: the box offers Yes and No for 0 and for -1
        // as well, and the result is true for Yes but false for No, Ok and no answer.
        QTest::addColumn<int>("btns");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::newRow("yes") << int(S::Yes | S::No) << int(S::Yes) << true;
        QTest::newRow("no") << int(S::Yes | S::No) << int(S::No) << false;
        QTest::newRow("buttons 0 still yes/no") << 0 << int(S::Yes) << true;
        QTest::newRow("closed without answer") << 0 << int(S::NoButton) << false;
        QTest::newRow("hostile buttons") << -1 << int(S::Ok) << false;
    }
    void messageBoxAnswers()
    {
        QFETCH(int, btns);
        QFETCH(int, answer);
        QFETCH(bool, result);
        KActionDispatch *d = make();
        S::setScripted({answer});
        QCOMPARE(d->messageBox("text", "title", btns), result);
        const QList<S::Request> asked = S::asked();
        QCOMPARE(asked.size(), 1);
        // Compared with the fixed Yes/No pair and not with btns, since the dispatcher replaces
        // whatever buttons were requested.
        QCOMPARE(asked.first().buttons, int(S::Yes | S::No));
        QCOMPARE(asked.first().text, QStringLiteral("text"));
        QCOMPARE(asked.first().title, QStringLiteral("title"));
        delete d;
    }

    // A worker asks through the blocking signal and gets the answer of the
    // box shown on the GUI thread.
    void messageBoxFromWorker()
    {
        KActionDispatch *d = make();
        // The answers are used up in order, one per box: q1 gets Yes and q2 gets No. Different
        // answers prove that each reply reaches the question it belongs to.
        S::setScripted({int(S::Yes), int(S::No)});
        // The emit expression yields the slot's return value, so the worker stands still at each
        // question until the GUI thread has answered. The lambda holds a plain pointer, so the
        // dispatcher must live until the future has finished.
        QFuture<QPair<bool, bool>> f = QtConcurrent::run([d] {
            const bool first = emit d->notifyMessageBox("q1", "", 0);
            const bool second = emit d->notifyMessageBox("q2", "", 0);
            return qMakePair(first, second);
        });
        // Waits while running the event loop. A plain waitForFinished() would block the GUI thread
        // that has to show the box, and both threads would wait for each other.
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 5000);
        QCOMPARE(f.result(), qMakePair(true, false));
        QCOMPARE(S::asked().size(), 2);
        delete d;
    }

    // The first variant takes no caption and falls back to a fixed title, while the second uses
    // the caption it is given. The boxes are recorded in the order of the calls.
    void errorBoxes()
    {
        KActionDispatch *d = make();
        d->errorPopupInformation("bad");
        d->errorPopupInformation_MS("worse", "caption");
        const QList<S::Request> asked = S::asked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).kind, S::Critical);
        QCOMPARE(asked.at(0).title, QStringLiteral("Varnex"));
        QCOMPARE(asked.at(0).buttons, int(S::Ok));
        QCOMPARE(asked.at(1).title, QStringLiteral("caption"));
        QCOMPARE(asked.at(1).text, QStringLiteral("worse"));
        delete d;
    }

    void switchLanguageStoresAndAsksForRestart_data()
    {
        // The text column is in the language being switched to, not the one in use before. Unknown
        // numbers are stored as they are and still bring up one warning, with an empty text.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("chinese") << 0 << QStringLiteral("请重新打开软件！以完成语言切换。");
        QTest::newRow("english") << 1 << QStringLiteral("Please reopen the software! To complete the language switch.");
        QTest::newRow("russian") << 2
                                 << QStringLiteral("Пожалуйста, перезапустите программное обеспечение, чтобы "
                                                   "завершить переключение языка.");
        QTest::newRow("unknown") << 5 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void switchLanguageStoresAndAsksForRestart()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        KActionDispatch *d = make();
        // Gives every row the same start. In the row for type 0 the stored value does not change,
        // and the warning must appear nevertheless.
        KUserSetting::instance()->setLanguageType(0);
        d->switchLanguage(type);
        QCOMPARE(KUserSetting::instance()->languageType(), type);
        QCOMPARE(S::asked().size(), 1);
        QCOMPARE(S::asked().first().kind, S::Warning);
        QCOMPARE(S::asked().first().text, text);
        // The flag that a message box is open must be down again once the box has been answered.
        QVERIFY(!KUserSetting::instance()->isMessageBoxPopping());
        // Nothing is installed for an unknown language; the signal comes all the same.
        QSignalSpy spy(d, &KActionDispatch::notifySwitchLanguage);
        d->changeLanguage();
        QCOMPARE(spy.count(), 1);
        // The language setting is shared by the whole process, so it goes back to 0 and is applied
        // again for the tests that follow.
        KUserSetting::instance()->setLanguageType(0);
        d->changeLanguage();
        delete d;
    }

    // The texts are empty, or differ from "throw" and "abort" by a capital letter or a trailing
    // space. They have to return 0 and let the program run on.
    void exceptionTestOtherTextIsHarmless()
    {
        KActionDispatch *d = make();
        QCOMPARE(d->exceptionTest(""), 0);
        QCOMPARE(d->exceptionTest("Throw"), 0);
        QCOMPARE(d->exceptionTest("abort "), 0);
        delete d;
    }

    void undoLimitDropsTheOldest()
    {
        KActionDispatch *d = make();
        // Pushes commands "0" to "100", one more than the limit of 100. Command "0" falls out at
        // the bottom, so index 0 now holds "1" and index 99 holds "100". The stack owns the
        // commands.
        for (int i = 0; i < 101; ++i)
            d->push(new NoOpCommand(i));
        QCOMPARE(d->count(), 100);
        QCOMPARE(d->text(0), QStringLiteral("1"));
        QCOMPARE(d->text(99), QStringLiteral("100"));
        delete d;
    }

    void countByLayerIndex_data()
    {
        QTest::addColumn<QList<int>>("layers");
        QTest::addColumn<QList<int>>("expected");
        // Builds a list of 20 zeros and sets the named layers, so {{0, 3}, {1, 1}} means three on
        // layer 0, one on layer 1 and none elsewhere.
        auto counts = [](std::initializer_list<std::pair<int, int>> set) {
            QList<int> c;
            for (int i = 0; i < 20; ++i)
                c.append(0);
            for (const auto &p : set)
                c[p.first] = p.second;
            return c;
        };
        // Layer 1 reports 1 although nothing lies on it when no layer above 0 is in use, as here
        // and in the next row. With entities on layers 2 and 5 it stays at 0.
        QTest::newRow("empty drawing") << QList<int>{} << counts({{1, 1}});
        QTest::newRow("all on layer 0") << QList<int>{0, 0, 0} << counts({{0, 3}, {1, 1}});
        QTest::newRow("layers in use") << QList<int>{1, 1, 3, 0} << counts({{0, 1}, {1, 2}, {3, 1}});
        QTest::newRow("layer 1 unused") << QList<int>{2, 5} << counts({{2, 1}, {5, 1}});
        QTest::newRow("last layer") << QList<int>{19} << counts({{19, 1}});
    }
    void countByLayerIndex()
    {
        QFETCH(QList<int>, layers);
        QFETCH(QList<int>, expected);
        for (int layer : layers)
            QVERIFY(m_doc.addEntity(lineOn(layer), false));
        KActionDispatch *d = make();
        QCOMPARE(d->countByLayerIndex(), expected);
        delete d;
    }

    void slotAddEntityTakesOwnership()
    {
        KActionDispatch *d = make();
        // Has to stand before the call that logs. Qt Test also fails the function if the announced
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "slotAddEntity: no entity given");
        d->slotAddEntity(nullptr, true);
        QCOMPARE(m_doc.entityCount(), 0);
        // The pointer is given away and must not be deleted here. The third argument-free form
        // relies on the slot's default for its flag.
        d->slotAddEntity(new KEntityLine(0, 0, 1, 1));
        QCOMPARE(m_doc.entityCount(), 1);
        // One built on another thread arrives through the queued request.
        connect(d, qOverload<void *, bool>(&KActionDispatch::notifyAddEntity), d,
                qOverload<void *, bool>(&KActionDispatch::slotAddEntity), Qt::QueuedConnection);
        // The queued connection makes the slot run later in the dispatcher's thread, so the
        // document is not touched from the worker. The void pointer and the bool are types Qt can
        // store in a queued call without registration.
        QFuture<void> f = QtConcurrent::run([d] { emit d->notifyAddEntity(new KEntityLine(5, 5, 6, 6), false); });
        // Blocking is fine here, because a queued emit returns at once and the worker waits for
        // nobody. The entity is added only when the event loop runs, which QTRY_COMPARE on the
        // next line does.
        f.waitForFinished();
        QTRY_COMPARE(m_doc.entityCount(), 2);
        delete d;
    }

    void resetInTheSelectState()
    {
        KActionDispatch *d = make();
        // The current operation lives in a singleton that other tests change, so it is set and not
        // assumed.
        KViewDispatch::instance()->setCurrentOperation("select");
        QSignalSpy resets(d, &KActionDispatch::notifyReset);
        QSignalSpy repaints(KDrawingView::instance(), &KDrawingView::notifyUpdate);
        KEntityHandle a = lineOn(1), b = lineOn(2);
        QVERIFY(m_doc.addEntity(a, false));
        QVERIFY(m_doc.addEntity(b, false));
        // With nothing selected, reset() in the select state has no work: it sends neither the
        // reset signal nor a repaint.
        d->reset();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(repaints.count(), 0);
        // One entity is both selected and marked as cut, the other is marked but not selected.
        // This tells clearing the selection's marks apart from clearing the marks of the whole
        // drawing.
        a->setState(KEntity::SelectedState | KEntity::CutDoneState, true);
        b->setState(KEntity::CutDoneState, true);
        d->reset();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(repaints.count(), 1);
        QVERIFY(!a->testState(KEntity::SelectedState));
        QVERIFY(!a->testState(KEntity::CutDoneState));
        // Only the selection loses its cut marks.
        QVERIFY(b->testState(KEntity::CutDoneState));
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("select"));
        delete d;
    }

    void resetInOtherOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("after");
        // The infos column is the number of messages expected from the drawing view. Leaving an
        // operation for "select" announces it once, an unknown operation included; drawPolyline
        // stays active and announces nothing.
        QTest::addColumn<int>("infos");
        QTest::newRow("polyline keeps drawing") << "drawPolyline" << "drawPolyline" << 0;
        QTest::newRow("drag") << "drag" << "select" << 1;
        QTest::newRow("paste") << "pasteEntitys" << "select" << 1;
        QTest::newRow("unknown name") << "noSuchTool" << "select" << 1;
    }
    void resetInOtherOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, after);
        QFETCH(int, infos);
        KActionDispatch *d = make();
        // Offsets other than zero, so that the check for the drag row can see them being cleared.
        // The other rows make no statement about them.
        KDrawingView::instance()->setDragX(4);
        KDrawingView::instance()->setDragY(-2);
        KViewDispatch::instance()->setCurrentOperation(operation);
        QSignalSpy resets(d, &KActionDispatch::notifyReset);
        QSignalSpy info(KDrawingView::instance(), &KDrawingView::notifyDrawInfo);
        d->reset();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(KViewDispatch::instance()->currentOperation(), after);
        QCOMPARE(info.count(), infos);
        if (infos)
            QCOMPARE(info.first().first().toString(), QStringLiteral("取消"));
        if (operation == QLatin1String("drag")) {
            QCOMPARE(KDrawingView::instance()->dragX(), 0.0);
            QCOMPARE(KDrawingView::instance()->dragY(), 0.0);
        }
        KViewDispatch::instance()->setCurrentOperation("select");
        delete d;
    }

    void selectionSummary_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing selected") << 0 << false << false << QString();
        // Lines a and b start at the origin and run 30 to the right and 40 up, which gives a box
        // of 30 by 40 and a length of 30 + 40 = 70. The third line, 100 long, is not selected and
        // counts only in the total of 3.
        QTest::newRow("chinese") << 0 << true << false << QStringLiteral("尺寸:(30.00, 40.00) 选中:2 全部:3 长度:70.00mm ");
        QTest::newRow("english") << 1 << true << false << QStringLiteral("size:(30.00, 40.00) selects:2 all:3 length:70.00mm ");
        QTest::newRow("russian uses english") << 2 << true << false
                                              << QStringLiteral("size:(30.00, 40.00) selects:2 all:3 length:70.00mm ");
        // A group is as long as its members.
        QTest::newRow("one group of both") << 0 << true << true
                                           << QStringLiteral("尺寸:(30.00, 40.00) 选中:1 全部:2 长度:70.00mm ");
    }
    void selectionSummary()
    {
        QFETCH(int, language);
        QFETCH(bool, select);
        QFETCH(bool, grouped);
        QFETCH(QString, text);
        KDocument *main = KActionDispatch::instance()->document();
        main->clear(false);
        KEntityHandle a = makeEntity<KEntityLine>(0, 0, 30, 0);
        KEntityHandle b = makeEntity<KEntityLine>(0, 0, 0, 40);
        KEntityHandle c = makeEntity<KEntityLine>(100, 100, 200, 100);
        if (grouped) {
            // The member list takes the two lines before a is replaced by the group. Clearing b
            // afterwards keeps it from being added a second time on its own; the loops below skip
            // the empty handle.
            a = makeEntity<KEntityGroup>(KEntityList{a, b}, KEntityList());
            b.clear();
        }
        for (const KEntityHandle &e : {a, b, c})
            QVERIFY(!e || main->addEntity(e, false));
        if (select) {
            a->setState(KEntity::SelectedState, true);
            if (b)
                b->setState(KEntity::SelectedState, true);
        }
        KUserSetting::instance()->setLanguageType(language);
        // The view's counters are set by hand to match the drawing. With the group there are two
        // entities, the group and the third line, of which one is selected.
        KDrawingView::instance()->setEntitiesCount(grouped ? 2 : 3);
        KDrawingView::instance()->setSelectedCount(select ? (grouped ? 1 : 2) : 0);
        // A leftover text, so the row without a selection proves that the summary is really
        // emptied and not just left alone.
        KActionDispatch::instance()->setSelectEntitysInfo("old");
        // Whichever dispatcher runs it, the main one's summary is written.
        KActionDispatch::slaveInstance()->updateSelectInfo();
        QCOMPARE(KActionDispatch::instance()->selectEntitysInfo(), text);
        KUserSetting::instance()->setLanguageType(0);
        main->clear(false);
    }

    // The summary follows the drawing through commands, undo and redo, also
    // when the number of selected entities stays the same.
    void selectionSummaryFollowsTheStack_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // A quarter turn swaps the sides of the box, 30 by 40 becoming 40 by 30, while the counts
        // and the length stay. A summary refreshed only on a change of the selected count would
        // miss this.
        QTest::newRow("rotation of the selection") << "rotate"
                                                   << QStringLiteral("尺寸:(30.00, 40.00) 选中:2 全部:3 长度:70.00mm ")
                                                   << QStringLiteral("尺寸:(40.00, 30.00) 选中:2 全部:3 长度:70.00mm ");
        QTest::newRow("unselected entity added") << "add"
                                                 << QStringLiteral("尺寸:(30.00, 40.00) 选中:2 全部:3 长度:70.00mm ")
                                                 << QStringLiteral("尺寸:(30.00, 40.00) 选中:2 全部:4 长度:70.00mm ");
        QTest::newRow("unselected entity removed") << "remove"
                                                   << QStringLiteral("尺寸:(30.00, 40.00) 选中:2 全部:3 长度:70.00mm ")
                                                   << QStringLiteral("尺寸:(30.00, 40.00) 选中:2 全部:2 长度:70.00mm ");
    }
    void selectionSummaryFollowsTheStack()
    {
        QFETCH(QString, step);
        QFETCH(QString, before);
        QFETCH(QString, after);
        KActionDispatch *d = KActionDispatch::instance();
        KDocument *main = d->document();
        main->clear(false);
        d->clear();
        KUserSetting::instance()->setLanguageType(0);
        KEntityHandle a = makeEntity<KEntityLine>(0, 0, 30, 0);
        KEntityHandle b = makeEntity<KEntityLine>(0, 0, 0, 40);
        KEntityHandle c = makeEntity<KEntityLine>(100, 100, 200, 100);
        for (const KEntityHandle &e : {a, b, c})
            QVERIFY(main->addEntity(e, false));
        a->setState(KEntity::SelectedState, true);
        b->setState(KEntity::SelectedState, true);
        // Takes the counters from the real drawing, since the entities were added directly to the
        // document and not through a command.
        KDrawingView::instance()->recount();
        d->updateSelectInfo();
        QCOMPARE(d->selectEntitysInfo(), before);

        if (step == "rotate")
            d->rotateCenterSelected(90);
        else if (step == "add")
            d->push(new KModifyEntityCommand({}, {makeEntity<KEntityLine>(0, 0, 5, 0)}, "add"));
        else
            d->push(new KModifyEntityCommand({c}, {}, "remove"));
        // Retries while the event loop runs, so an update that arrives a little after the command
        // is accepted too.
        QTRY_COMPARE(d->selectEntitysInfo(), after);
        d->undo();
        QTRY_COMPARE(d->selectEntitysInfo(), before);
        d->redo();
        QTRY_COMPARE(d->selectEntitysInfo(), after);
        // The stack, the document and the view's counters are shared, so they are emptied and
        // brought back in line for the next row.
        d->clear();
        main->clear(false);
        KDrawingView::instance()->recount();
    }

    // Each document keeps its own history; the stack shows the current one's.
    void switchDocumentKeepsEachHistory()
    {
        KActionDispatch *d = KActionDispatch::instance();
        KDocument *first = KDocument::document(0);
        KDocument *second = KDocument::document(1);
        // The steps below assume that document 0 is current at the start. They switch four times,
        // an even number, and so end there again.
        QCOMPARE(KDocument::currentIndex(), 0);
        first->clear(false);
        second->clear(false);
        d->clear();
        KEntityHandle a = lineOn(1), b = lineOn(2), c = lineOn(3);
        d->push(new KModifyEntityCommand({}, {a}, "add a"));
        d->push(new KModifyEntityCommand({}, {b}, "add b"));
        // Leaves one command done and one undone, giving count 2 and index 1. That makes it
        // visible later whether the position in the history is restored along with the commands.
        d->undo();
        QCOMPARE(first->entities(), KEntityList{a});

        d->switchDocument();
        QCOMPARE(KDocument::currentIndex(), 1);
        // documentIndex() is not the same number as KDocument::currentIndex(): here the one is 0
        // while the other is 1.
        QCOMPARE(d->documentIndex(), 0);
        QCOMPARE(d->document(), second);
        // The two dispatchers trade documents, so the one just left by the main dispatcher now
        // belongs to the slave.
        QCOMPARE(KActionDispatch::slaveInstance()->document(), first);
        QCOMPARE(d->count(), 0);
        d->push(new KModifyEntityCommand({}, {c}, "add c"));
        QCOMPARE(second->entities(), KEntityList{c});
        QCOMPARE(first->entities(), KEntityList{a}); // untouched by the switch

        d->switchDocument();
        QCOMPARE(KDocument::currentIndex(), 0);
        // The first document's history is back as it was left, two commands with the second
        // undone. The push made in between belongs to the other document and does not cut off this
        // redo.
        QCOMPARE(d->count(), 2);
        QCOMPARE(d->index(), 1);
        QCOMPARE(d->text(1), QStringLiteral("add b"));
        QCOMPARE(first->entities(), KEntityList{a});
        d->redo(); // the first document's own redo
        QCOMPARE(first->entityCount(), 2);
        QCOMPARE(second->entities(), KEntityList{c});

        d->switchDocument();
        QCOMPARE(d->count(), 1);
        QCOMPARE(d->index(), 1);
        // The stack now holds the second document's single command. Undoing it empties that
        // document and must leave the two entities of the first in place.
        d->undo(); // undoes in the document now current
        QCOMPARE(second->entityCount(), 0);
        QCOMPARE(first->entityCount(), 2);

        d->switchDocument();
        QCOMPARE(KDocument::currentIndex(), 0);
        QCOMPARE(d->index(), 2);
        d->clear();
        first->clear(false);
        second->clear(false);
    }

    // The names are relative and resolve in the scratch directory set by initTestCase(). An empty
    // name counts as not existing.
    void fileIsExists()
    {
        KActionDispatch *d = make();
        QFile f("here.vxc");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(d->fileIsExists("here.vxc"));
        QVERIFY(!d->fileIsExists("gone.vxc"));
        QVERIFY(!d->fileIsExists(""));
        delete d;
    }

    void pendingCommandsDoNothing()
    {
        KActionDispatch *d = make();
        // Watches the stack, since a pushed command would move its index. On the empty scratch
        // document, selecting, erasing and sorting must leave no entry in the history.
        QSignalSpy changed(d, &QUndoStack::indexChanged);
        d->selectAll();
        d->eraseSelected();
        d->sortNearest();
        QCOMPARE(d->getSnapPoint(QPointF(300, 400)), QPointF(300, 400)); // nothing to snap to there
        // Without a selection the box is a null rectangle, and in the same way the speed
        // translation hands back its 12.5 unchanged.
        QCOMPARE(d->getSelectedBox(), QRectF());
        QCOMPARE(d->unitSpeedTranslate(12.5, true), 12.5);
        QVERIFY(!d->bridgeLink(QLineF(0, 0, 1, 1)));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(d->count(), 0);
        delete d;
    }
};

// Supplies main() with the application object that the event pumping and the queued calls depend
// on. The moc include after it is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestDispatch)
#include "test_dispatch.moc"

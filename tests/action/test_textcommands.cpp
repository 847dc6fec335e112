// The text tool and the text commands: the text tool's entity, the single
// selected text read into the text settings, and those settings written back
// as a new text in its place (layer, cut flag, craft, order number and fill
// sets kept) with undo restoring the document exactly; values that are
// refused (empty font, sizes not above 0, NaN, infinite, huge) change nothing.

#include "actiontesthelpers.h"
#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "pinnedfont.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kviewdispatch.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace ActionTest;

namespace {

KUserSetting *settings() { return KUserSetting::instance(); }

// The type check guards the static_cast, so a null handle or any other entity gives nullptr. The
// pointer is borrowed: a handle must stay in scope while it is used.
KEntityText *asText(const KEntityHandle &e) { return e && e->type() == TEXT ? static_cast<KEntityText *>(e.data()) : nullptr; }

// Puts an entity straight into the document without going through act(), so tests can build their
// starting state apart from the commands they exercise. It returns the handle it was given, so a
// caller can create inline and still keep hold of the object.
KEntityHandle add(const KEntityHandle &e, int order, int layer, bool selected)
{
    e->order = order;
    e->setLayer(layer, true);
    e->setState(KEntity::SelectedState, selected);
    doc()->addEntity(e, false);
    return e;
}

// Which objects the document holds with order, state and craft.
QMap<KEntity *, QString> snapshot()
{
    // The key is the object's address, so two snapshots match only if the very same objects are
    // present; an equal copy would count as a difference. The two dirty bits are masked out, so a
    // change in them alone makes no difference. Geometry and text are not in the value and need
    // checks of their own.
    QMap<KEntity *, QString> s;
    for (const KEntityHandle &e : doc()->entities())
        s.insert(e.data(), QStringLiteral("%1/%2/%3")
                               .arg(e->order)
                               .arg(e->state & ~(KEntity::CutPathDirtyState | KEntity::BoundsDirtyState))
                               .arg(QString::fromUtf8(QJsonDocument(craftMapToJson(e->craft)).toJson())));
    return s;
}

// Sets the flag on the entities and the count in the view together, because the text commands are
// tested against both. The count is the size of the list, so a list holding the same entity twice
// gives a count of 2 with one entity flagged.
void selectOnly(const KEntityList &entities)
{
    for (const KEntityHandle &e : doc()->entities())
        e->setState(KEntity::SelectedState, entities.contains(e));
    KDrawingView::instance()->setSelectedCount(entities.size());
}

// Gives a null handle both when there is no text and when there are two or more, so a test that
// checks the result also proves that no second text was left behind.
KEntityHandle theOnlyText()
{
    KEntityHandle found;
    for (const KEntityHandle &e : doc()->entities())
        if (e->type() == TEXT) {
            if (found)
                return KEntityHandle();
            found = e;
        }
    return found;
}

} // namespace

// Each test builds a small document on top of the state from init(), runs one command through
// act(), and checks entities, settings and undo steps. The slots ending in _data fill the table of
// rows that the slot of the same name then runs through.
class TestTextCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and a failed check here skips them all. The
    // pinned font has to be there because the later tests create and compare texts with it.
    void initTestCase()
    {
        QVERIFY(!pinnedSans().isEmpty());
        KMessageService::setScripted({});
    }

    // Qt Test runs this before every test function and every data row. The dispatcher, document,
    // canvas and settings are shared between tests, so whatever a test changes in them must be
    // reset here or it leaks into the next one.
    void init()
    {
        act()->clear();
        doc()->clear(false);
        canvas()->setReadOnlyView(false);
        canvas()->setCurrentOperation(QStringLiteral("select"));
        settings()->setIsUseAdminMode(false);
        // Blank settings are what the refused rows of getCurrentTextInfo() compare against, so a
        // leftover value would break them.
        settings()->setCurrentTextString(QString());
        settings()->setCurrentTextFont(QString());
        settings()->setCurrentTextHeight(0);
        settings()->setCurrentTextWidthScale(0);
        QList<bool> visible;
        // The list covers indexes 0 to 19, which includes the layers used below: 1, 2, 6 and 9.
        for (int i = 0; i < 20; ++i)
            visible << true;
        act()->setLayerVisibleList(visible);
        KDrawingView::instance()->setSelectedCount(0);
    }

    void textTool()
    {
        // This line takes order number 1, so the new text is expected at 2, and it is the one
        // entity left after the undo.
        add(makeEntity<KEntityLine>(0, 0, 1, 0), 1, 1, false);
        canvas()->setCurrentOperation(QStringLiteral("drawText"));
        act()->drawEntity({QPointF(30, 40)});
        const KEntityHandle made = theOnlyText();
        KEntityText *t = asText(made);
        QVERIFY(t);
        // init() has blanked the text settings, so the values checked here come from the tool
        // itself and not from a text read earlier.
        QCOMPARE(t->text(), QString::fromUtf8("文字"));
        QCOMPARE(t->fontName(), QString::fromUtf8("宋体"));
        QCOMPARE(t->alignment(), 3);
        QCOMPARE(t->x(), 30.0);
        QCOMPARE(t->y(), 40.0);
        QCOMPARE(t->charHeight(), 10.0);
        QCOMPARE(t->charWidthScale(), 1.0);
        QCOMPARE(t->charSpace(), 1.0);
        QVERIFY(made->isSelected());
        QCOMPARE(made->order, 2);
        QCOMPARE(made->layer(), 1);
        // Drawing one text puts the canvas back to selecting, so drawText has to be set again
        // before each further text, as the random run does.
        QCOMPARE(canvas()->currentOperation(), QStringLiteral("select"));
        // The two characters are drawn, not the font's missing-glyph box:
        // the stand-in for "宋体" lacks them, its fallback has them.
        const KEntityText hei(t->text(), QStringLiteral("WenQuanYi Micro Hei"), 3, 30, 40, 10, 1, 1);
        QCOMPARE(t->outlines().size(), hei.outlines().size());
        QVERIFY(std::fabs((made->maxX - made->minX) - (hei.maxX - hei.minX)) < 1e-6);
        // alignment 3: left end, middle height at the insertion point
        QVERIFY(std::fabs(made->minX - 30.0) < 1e-6);
        QVERIFY(std::fabs((made->minY + made->maxY) / 2 - 40.0) < 1e-6);
        // A loose range around the character height of 10, since the drawn shapes need not fill
        // that height exactly.
        QVERIFY(made->maxY - made->minY > 5 && made->maxY - made->minY < 15);
        act()->undo();
        QCOMPARE(doc()->entityCount(), 1);
    }

    // 1e200 is a finite number, so a test for NaN and infinity alone would let it through; it
    // needs a range limit.
    void textToolRefusesHostilePoints_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::newRow("NaN") << QPointF(kNaN, 0);
        QTest::newRow("infinite") << QPointF(0, -kInf);
        QTest::newRow("huge") << QPointF(1e200, 0);
    }

    void textToolRefusesHostilePoints()
    {
        QFETCH(QPointF, point);
        canvas()->setCurrentOperation(QStringLiteral("drawText"));
        act()->drawEntity({point});
        QCOMPARE(doc()->entityCount(), 0);
        // An empty list offers no insertion point at all and must add nothing either.
        act()->drawEntity({});
        QCOMPARE(doc()->entityCount(), 0);
    }

    void getCurrentTextInfo_data()
    {
        QTest::addColumn<int>("selection"); // 0 none, 1 the text, 2 text and line, 3 the line
        QTest::addColumn<int>("viewCount");
        QTest::addColumn<bool>("read");
        QTest::newRow("single text") << 1 << 1 << true;
        QTest::newRow("nothing selected") << 0 << 0 << false;
        // Here and in the row where the view counts two, the view's count and the entities' flags
        // disagree. The text may be read only when both speak of a single selected entity.
        QTest::newRow("view counts one, nothing selected") << 0 << 1 << false;
        QTest::newRow("text and line") << 2 << 2 << false;
        QTest::newRow("view counts two, the text selected") << 1 << 2 << false;
        QTest::newRow("a line") << 3 << 1 << false;
    }

    void getCurrentTextInfo()
    {
        QFETCH(int, selection);
        QFETCH(int, viewCount);
        QFETCH(bool, read);
        const KEntityHandle text =
            add(makeEntity<KEntityText>("Hello", pinnedSans(), 0, 0, 0, 7.5, 0.8, 0.2), 1, 1, false);
        const KEntityHandle line = add(makeEntity<KEntityLine>(0, 0, 1, 0), 2, 1, false);
        // The text is flagged for selections 1 and 2, the line for 2 and 3; so 2 flags both and 0
        // neither.
        text->setState(KEntity::SelectedState, selection == 1 || selection == 2);
        line->setState(KEntity::SelectedState, selection >= 2);
        // Set by itself and not through selectOnly(), which would always make the count agree with
        // the flags.
        KDrawingView::instance()->setSelectedCount(viewCount);
        // The spy starts after init() has blanked the settings, so it counts only signals raised
        // by the calls below.
        QSignalSpy changed(settings(), &KUserSetting::currentTextStringChanged);
        act()->getCurrentTextInfo();
        QCOMPARE(settings()->currentTextString(), read ? QStringLiteral("Hello") : QString());
        QCOMPARE(settings()->currentTextFont(), read ? pinnedSans() : QString());
        QCOMPARE(settings()->currentTextHeight(), read ? 7.5 : 0.0);
        QCOMPARE(settings()->currentTextWidthScale(), read ? 0.8 : 0.0);
        QCOMPARE(changed.count(), read ? 1 : 0);
        // unchanged values do not signal again
        act()->getCurrentTextInfo();
        QCOMPARE(changed.count(), read ? 1 : 0);
    }

    void setCurrentTextInfo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("widthScale");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("expected");
        const QString sans = pinnedSans();
        QTest::newRow("new text and height") << "AB" << sans << 20.0 << 1.0 << true << "AB";
        QTest::newRow("empty text reads 文字") << "" << sans << 10.0 << 1.0 << true << QString::fromUtf8("文字");
        // Only the width scale differs from the old text, so one changed value is enough for a
        // replacement.
        QTest::newRow("narrower") << "Old" << sans << 10.0 << 0.5 << true << "Old";
        QTest::newRow("height 0") << "AB" << sans << 0.0 << 1.0 << false << "";
        QTest::newRow("negative width") << "AB" << sans << 10.0 << -1.0 << false << "";
        QTest::newRow("empty font") << "AB" << "" << 10.0 << 1.0 << false << "";
        QTest::newRow("NaN height") << "AB" << sans << kNaN << 1.0 << false << "";
        QTest::newRow("infinite width") << "AB" << sans << 10.0 << kInf << false << "";
        QTest::newRow("huge height") << "AB" << sans << 1e200 << 1.0 << false << "";
        QTest::newRow("over-long text") << QString(20000, QLatin1Char('x')) << sans << 10.0 << 1.0 << false << "";
        // These equal the old text's values, and its spacing of 1 is also 0.1 times its height of
        // 10, so nothing would change and no undo step may appear.
        QTest::newRow("the same values") << "Old" << sans << 10.0 << 1.0 << false << "";
    }

    void setCurrentTextInfo()
    {
        QFETCH(QString, text);
        QFETCH(QString, font);
        QFETCH(double, height);
        QFETCH(double, widthScale);
        QFETCH(bool, replaced);
        QFETCH(QString, expected);
        // The old text gets order 2 between two lines with 1 and 3, so a replacement put at the
        // front or the end would show up in its order number.
        add(makeEntity<KEntityLine>(0, 0, 1, 0), 1, 1, false);
        // Held by its own type so that its fill sets can still be read after it has left the
        // document.
        const QSharedPointer<KEntityText> old =
            QSharedPointer<KEntityText>::create("Old", pinnedSans(), 5, 100, 50, 10, 1, 1);
        // The fill set, contour flag, lead-in, layer and cut flag are all set to recognisable
        // values; each is looked for again on the new text, so one that is not carried over fails
        // the test.
        KHatchParam set;
        set.enable = true;
        set.penNo = 3;
        set.angle = 0.5;
        old->setHatchParam(4, set);
        old->hatchContourFirst = false;
        KCraftMap map;
        LeadCraftInfo lead;
        lead.t = 1;
        lead.ll = 4.5;
        setCraftLeadIn(map, lead);
        old->setCraftMap(map);
        add(old, 2, 9, true);
        old->setCutEnabled(false);
        add(makeEntity<KEntityLine>(0, 5, 1, 5), 3, 1, false);
        KDrawingView::instance()->setSelectedCount(1);
        // Taken after the last setup step, so the cleared cut flag is part of the state that undo
        // must bring back.
        const auto before = snapshot();
        const int steps = act()->count();

        act()->setCurrentTextInfo(text, font, height, widthScale);
        QCOMPARE(act()->count(), steps + (replaced ? 1 : 0));
        if (!replaced) {
            QVERIFY(snapshot() == before);
            return;
        }
        // The command swaps in a new object and does not edit the old one, which is what lets undo
        // return the original.
        QVERIFY(!doc()->entities().contains(old));
        const KEntityHandle made = theOnlyText();
        KEntityText *t = asText(made);
        QVERIFY(t);
        QCOMPARE(t->text(), expected);
        QCOMPARE(t->fontName(), font);
        QCOMPARE(t->charHeight(), height);
        QCOMPARE(t->charWidthScale(), widthScale);
        // The spacing is not passed in but follows from the height: height 20 gives 2, height 10
        // gives 1.
        QCOMPARE(t->charSpace(), 0.1 * height);
        QCOMPARE(t->alignment(), 5);
        QCOMPARE(t->x(), 100.0);
        QCOMPARE(t->y(), 50.0);
        // it takes the old text's place
        QCOMPARE(made->order, 2);
        QCOMPARE(made->layer(), 9);
        // The outlines are entities with a layer of their own, so they have to follow the text to
        // layer 9.
        for (const KEntityHandle &o : t->outlines())
            QCOMPARE(o->layer(), 9);
        QVERIFY(!made->isCutEnabled());
        QVERIFY(made->isSelected());
        QCOMPARE(craftLeadIn(made->craft).ll, 4.5);
        QCOMPARE(t->hatchParams(), old->hatchParams());
        QVERIFY(!t->hatchContourFirst);
        QCOMPARE(act()->undoText(), QStringLiteral("setCurrentTextInfo"));
        // alignment 5: right end at the anchor
        QVERIFY(std::fabs(made->maxX - 100.0) < 1e-6);

        act()->undo();
        QVERIFY(snapshot() == before);
        act()->redo();
        // Redo must return the same object that was first made, not a fresh copy.
        QCOMPARE(theOnlyText(), made);
    }

    void setCurrentTextInfoNeedsASingleText_data()
    {
        // The number picks the branch of the switch in the test below.
        QTest::addColumn<int>("case_");
        QTest::newRow("nothing selected") << 0;
        QTest::newRow("view counts two") << 1;
        QTest::newRow("two texts selected") << 2;
        QTest::newRow("a line selected") << 3;
        QTest::newRow("a job is cutting") << 4;
        QTest::newRow("operator level with admin mode") << 5;
    }

    void setCurrentTextInfoNeedsASingleText()
    {
        QFETCH(int, case_);
        const KEntityHandle a = add(makeEntity<KEntityText>("A", pinnedSans(), 0, 0, 0, 10, 1, 1), 1, 1, false);
        const KEntityHandle b = add(makeEntity<KEntityText>("B", pinnedSans(), 0, 50, 0, 10, 1, 1), 2, 1, false);
        const KEntityHandle line = add(makeEntity<KEntityLine>(0, 0, 1, 0), 3, 1, false);
        switch (case_) {
        // selectOnly() sets the count to match its list, so cases 0 to 2 overwrite it afterwards
        // to make flags and count disagree. Case 3 leaves both at one, and there only the type of
        // the entity stands in the way.
        case 0: selectOnly({}); KDrawingView::instance()->setSelectedCount(1); break;
        case 1: selectOnly({a}); KDrawingView::instance()->setSelectedCount(2); break;
        case 2: selectOnly({a, b}); KDrawingView::instance()->setSelectedCount(1); break;
        case 3: selectOnly({line}); break;
        case 4: selectOnly({a}); canvas()->setReadOnlyView(true); break;
        default:
            selectOnly({a});
            settings()->setIsUseAdminMode(true);
            settings()->setCurrentAdminMode(0);
            break;
        }
        const auto before = snapshot();
        const int steps = act()->count();
        // The values are acceptable in themselves, so a refusal can come only from the state set
        // up above.
        act()->setCurrentTextInfo("New", pinnedSans(), 12, 1);
        QCOMPARE(act()->count(), steps);
        QVERIFY(snapshot() == before);
        // A failed check returns before this line; init() switches the mode off as well before the
        // next test.
        settings()->setIsUseAdminMode(false);
    }

    // Random runs of the text tool and the text commands with hostile
    // values: nothing crashes, every text stays within the drawing range
    // with its layer, and undoing every step gives back the start.
    void randomRunsUndoToTheStart()
    {
        // The fixed seed repeats the same sequence for a given build, so a failure can be
        // reproduced. One generator serves all four rounds, so they differ from each other; adding
        // or removing a draw shifts everything after it.
        QRandomGenerator rng(1915);
        // Used both as coordinates and as sizes: -1 is an ordinary coordinate but must be refused
        // as a height or width scale.
        const QList<double> sizes{10, 0.5, 0, -1, 1e-9, 1e6, 1e200, kNaN, kInf, -kInf, 3.25};
        const QList<QString> texts{"", "A", QString::fromUtf8("文字"), " ", QString(11000, QLatin1Char('x')),
                                   QString(QChar(0xD800)), "A\nB", QString::fromUtf8("\u0000")};
        const QList<QString> fonts{pinnedSans(), "", QString::fromUtf8("宋体"), "no such family", QString(5000, 'f')};
        for (int round = 0; round < 4; ++round) {
            // Called by hand because Qt Test runs it once for the whole function, while each round
            // needs an empty document and undo stack.
            init();
            add(makeEntity<KEntityText>("Start", pinnedSans(), 4, 10, 10, 10, 1, 1), 1, 6, true);
            add(makeEntity<KEntityLine>(0, 0, 5, 5), 2, 2, false);
            KDrawingView::instance()->setSelectedCount(1);
            const auto before = snapshot();
            const int start = act()->index();
            for (int step = 0; step < 40; ++step) {
                switch (rng.bounded(4)) {
                case 0: {
                    canvas()->setCurrentOperation(QStringLiteral("drawText"));
                    const double x = sizes.at(rng.bounded(sizes.size())), y = sizes.at(rng.bounded(sizes.size()));
                    act()->drawEntity({QPointF(x, y)});
                    break;
                }
                case 1: {
                    // select one entity at random, or two
                    const KEntityList all = doc()->entities();
                    // The steps add or replace entities and never just remove them, so the list is
                    // not empty here. One time in four a second pick follows, which may be the
                    // same entity again.
                    KEntityList chosen{all.at(rng.bounded(all.size()))};
                    if (rng.bounded(4) == 0)
                        chosen << all.at(rng.bounded(all.size()));
                    selectOnly(chosen);
                    break;
                }
                case 2:
                    act()->getCurrentTextInfo();
                    break;
                default:
                    act()->setCurrentTextInfo(texts.at(rng.bounded(texts.size())), fonts.at(rng.bounded(fonts.size())),
                                              sizes.at(rng.bounded(sizes.size())), sizes.at(rng.bounded(sizes.size())));
                    break;
                }
                // Checked after every step, so a bad value is caught at the step that let it in.
                // NaN fails the range check too, because comparing it with 1e9 is false.
                for (const KEntityHandle &e : doc()->entities()) {
                    for (double v : {e->minX, e->minY, e->maxX, e->maxY})
                        QVERIFY(std::fabs(v) <= 1e9);
                    if (KEntityText *t = asText(e)) {
                        QVERIFY(t->charHeight() > 0 && std::isfinite(t->charHeight()));
                        QVERIFY(t->charWidthScale() > 0 && std::isfinite(t->charWidthScale()));
                        QVERIFY(!t->fontName().isEmpty());
                    }
                }
            }
            // index() drops with each undo, which ends the loop once the steps of this round are
            // taken back.
            while (act()->index() > start)
                act()->undo();
            // the selection is no undo step: compare without it
            for (const KEntityHandle &e : doc()->entities())
                e->setState(KEntity::SelectedState, e->order == 1);
            // As snapshots are keyed by address, the original text object itself must be back,
            // however many times it was replaced during the round.
            QVERIFY(snapshot() == before);
        }
    }
};

// Generates main(). The class with Q_OBJECT is defined in this .cpp, so its moc output has to be
// included after it.
QTEST_MAIN(TestTextCommands)
#include "test_textcommands.moc"

// The file commands of the dispatcher: open (missing, damaged, good, in
// capitals), the recent-file list, save (refused places and formats, nothing
// lost), "另存为", new, import, and the questions before closing. The
// operator's answers come from the message service's scripted mode and the
// file dialogs from a queue of names.

#include "action/kactiondispatch.h"
#include "document/kdocument.h"
#include "entity/kentities.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"
#include "view/kviewdispatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QScopeGuard>
#include <QtTest>

using S = KMessageService;

namespace {

// One script serves both dialogs. The tests fill it before calling the dispatcher and read the
// captions back afterwards. init() puts an empty one in its place, so answers that one row leaves
// unused cannot reach the next.
struct DialogScript
{
    // Open and save dialogs take from this same queue, so the names must stand in the order in
    // which the dialogs appear. When a save comes before an open, the save name goes first.
    QStringList names;      // answers, in order; an empty name is a cancel
    QStringList filters;    // chosen filter of each save dialog
    QStringList captions;   // what was asked
};

// Returns a reference to a function-local static, so the dialog lambdas and the tests work on the
// same object and init() can reset it by plain assignment.
DialogScript &script()
{
    static DialogScript s;
    return s;
}

// The lambdas capture nothing and look up script() on each call. Installing them once in
// initTestCase() is therefore enough, even though init() replaces the contents of the script
// before each row.
void installDialogs()
{
    KActionDispatch::FileDialogs d;
    d.open = [](const QString &caption, const QString &, const QString &) {
        script().captions.append(caption);
        // An exhausted queue answers like a cancelled dialog, so a test that queues too few names
        // fails on its checks instead of waiting for an operator.
        return script().names.isEmpty() ? QString() : script().names.takeFirst();
    };
    d.save = [](const QString &caption, const QString &, const QString &, QString *selected) {
        script().captions.append(caption);
        // The caller may pass no pointer for the chosen filter, and then nothing is taken from the
        // filter queue. With an empty queue the job file filter counts as chosen.
        if (selected)
            *selected = script().filters.isEmpty() ? QStringLiteral("Varnex files (*.vxc)") : script().filters.takeFirst();
        return script().names.isEmpty() ? QString() : script().names.takeFirst();
    };
    KActionDispatch::setFileDialogs(d);
}

// Gives the texts in the order they were asked. Comparing the result with a one-element list
// checks the wording and also that there was no second message.
QStringList askedTexts()
{
    QStringList texts;
    for (const S::Request &r : S::asked())
        texts.append(r.text);
    return texts;
}

// A command without its own undo or redo, so pushing it leaves the drawing alone and only raises
// the count of the undo stack. Tests push one to see whether an operation keeps the stack (count
// 1) or empties it (count 0).
class Marker : public QUndoCommand
{
public:
    Marker()
        : QUndoCommand(QStringLiteral("mark"))
    {
    }
};

} // namespace

class TestFileCommands : public QObject
{
    Q_OBJECT

private:
    // The folder and its contents are deleted together with the test object. It is also made the
    // current folder, so relative names in the rows end up here too.
    QTemporaryDir m_dir;
    KActionDispatch *d = nullptr;
    KDocument *doc = nullptr;

    // A job file of n lines written from a scratch document.
    QString writeJob(const QString &name, int lines)
    {
        // The job is written from a document of its own, so a test can prepare a file without
        // touching the drawing held by the dispatcher. A failed write gives a null string.
        KDocument scratch;
        for (int i = 0; i < lines; ++i)
            scratch.addEntity(makeEntity<KEntityLine>(0, i * 10, 100, i * 10), false);
        const QString path = m_dir.filePath(name);
        if (!scratch.writeJobFile(path))
            return QString();
        return path;
    }
    void fillDrawing(int lines)
    {
        // Clearing first makes the entity count afterwards exactly the number asked for, whatever
        // the drawing held before. The tests rely on that when they compare counts.
        doc->clear(false);
        for (int i = 0; i < lines; ++i)
            doc->addEntity(makeEntity<KEntityLine>(0, 0, 5, i + 1), false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Rows such as "gone.vxc", "plain.txt/x.vxc" and "missing/folder/x.vxc" are relative and
        // only mean a place inside the temporary folder because of this call.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        installDialogs();
        d = KActionDispatch::instance();
        doc = d->document();
        QVERIFY(doc);
    }
    // Qt Test runs this before each data row, not just before each test function. The dispatcher,
    // the settings and the document live on between rows, so what a row may leave behind is put
    // back here. Settings that are not in this list must be restored by the test that changes
    // them.
    void init()
    {
        // Tests compare the number of questions asked with exact values, so the scripted mode is
        // started afresh before each row.
        S::setScripted({});
        script() = DialogScript();
        KUserSetting *s = KUserSetting::instance();
        s->setRecentFile({});
        s->setIsChangeEntitys(false);
        s->setIsModifyEntitys(false);
        // Markers pushed by an earlier row would otherwise be counted in the checks of d->count().
        d->clear();
        d->setCurrentfileName(QString());
        doc->clear(false);
        KViewDispatch::instance()->setCurrentOperation("select");
    }

    void openMissingFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "gone.vxc";
        QTest::newRow("empty name") << "";
        // The current folder does exist, so this row demands that a path which exists but is no
        // file gets the same answer as a missing one.
        QTest::newRow("a folder") << ".";
        // 5004 characters, far beyond what common file systems accept as one name. The expected
        // result is the ordinary message for a missing file.
        QTest::newRow("huge name") << QString(5000, QLatin1Char('x')) + ".vxc";
        QTest::newRow("control characters") << QString::fromUtf8("a\n\t\x01.dxf");
    }
    void openMissingFile()
    {
        QFETCH(QString, path);
        KUserSetting *s = KUserSetting::instance();
        // The path stands before and after another entry, so the check below passes only if each
        // copy is removed and the unrelated entry stays.
        s->setRecentFile({path, "kept.vxc", path});
        // Set to true because init() left it false. Only then does the later check show that a
        // failed open does not reset it.
        s->setIsModifyEntitys(true);
        fillDrawing(2);
        d->setCurrentfileName("before.vxc");
        QSignalSpy busy(d, &KActionDispatch::beInOpenFileChanged);
        QVERIFY(!d->openFile(path));
        QCOMPARE(askedTexts(), QStringList{QStringLiteral("文件不存在 ")});
        QCOMPARE(s->recentFile(), QStringList{"kept.vxc"});
        QCOMPARE(d->currentfileName(), QStringLiteral("before.vxc"));
        QCOMPARE(doc->entityCount(), 2);
        QVERIFY(s->isModifyEntitys()); // the drawing on screen is still the modified one
        // Two changes, one to busy and one back. Together with the next check this shows that the
        // early return for a missing file also ends the busy state.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!d->beInOpenFile());
    }

    void openDamagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("quick"); // the quick-read setting
        QTest::newRow("empty job") << QByteArray() << "bad.vxc" << false;
        QTest::newRow("text as job") << QByteArray("not a job file") << "bad.vxc" << false;
        QTest::newRow("cut short") << QByteArray("\xbf\x64\x65\x6e\x74\x73") << "short.vxc" << false;
        QTest::newRow("unknown format") << QByteArray("x") << "drawing.step" << false;
        QTest::newRow("dwg") << QByteArray("AC1018") << "drawing.dwg" << false;
        // A DXF file is made of pairs of lines, a group code and its value. This one stops after
        // the last pair of the LINE, without ENDSEC or EOF, so it holds a readable entity and must
        // still be refused. The same bytes go through the normal and the quick reader.
        const QByteArray cutDxf("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n");
        QTest::newRow("dxf cut short") << cutDxf << "cut.dxf" << false;
        QTest::newRow("quick: dxf cut short") << cutDxf << "cut.dxf" << true;
        QTest::newRow("quick: dwg") << QByteArray("AC1018") << "drawing.dwg" << true;
        QTest::newRow("quick: text as dxf") << QByteArray("hello") << "text.dxf" << true;
    }
    void openDamagedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(bool, quick);
        KUserSetting::instance()->setIsQuickReadFile(quick);
        // A failing QVERIFY or QCOMPARE returns from the function at once, and init() does not
        // reset this setting. The guard switches quick reading off on each way out.
        const auto restore = qScopeGuard([] { KUserSetting::instance()->setIsQuickReadFile(false); });
        QFile f(name);
        // WriteOnly truncates, so rows that share a name, such as the two with "bad.vxc", do not
        // see each other's content.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        KUserSetting *s = KUserSetting::instance();
        s->setRecentFile({"other.vxc"});
        fillDrawing(3);
        // Pushed so that the count of 1 checked at the end proves that a failed open leaves the
        // undo history in place.
        d->push(new Marker);
        d->setCurrentfileName("before.vxc");
        // Must come before the call that logs the warning. It also acts as a check, because Qt
        // Test fails the row when an announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("打开文件失败"));
        QVERIFY(!d->openFile(QFileInfo(name).absoluteFilePath()));
        // Told, and nothing reports it as opened.
        QCOMPARE(S::asked().size(), 1);
        QVERIFY(S::asked().first().text.startsWith(QStringLiteral("打开文件失败")));
        QCOMPARE(s->recentFile(), QStringList{"other.vxc"});
        QCOMPARE(d->currentfileName(), QStringLiteral("before.vxc"));
        QCOMPARE(doc->entityCount(), 3);
        QCOMPARE(d->count(), 1);
        // The drawing keeps its unchanged state too.
        QVERIFY(!s->isChangeEntitys());
    }

    void openJobFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "part.vxc";
        // The base name differs as well, so the two rows do not share a file where the file system
        // ignores case.
        QTest::newRow("capitals") << "PART2.VXC";
    }
    void openJobFile()
    {
        QFETCH(QString, name);
        const QString path = writeJob(name, 4);
        QVERIFY(!path.isEmpty());
        KUserSetting *s = KUserSetting::instance();
        s->setRecentFile({"x.vxc"});
        // The state set up from here on is the opposite of what is expected after opening:
        // modified flag set, one entity, one undo step, a drawing operation active. Each later
        // check therefore needs openFile() to have changed something.
        s->setIsModifyEntitys(true);
        fillDrawing(1);
        d->push(new Marker);
        KViewDispatch::instance()->setCurrentOperation("drawLine");
        QVERIFY(d->openFile(path));
        QCOMPARE(doc->entityCount(), 4);
        QCOMPARE(d->currentfileName(), path);
        QCOMPARE(s->recentFile(), (QStringList{path, "x.vxc"}));
        QCOMPARE(d->count(), 0);
        QVERIFY(!s->isChangeEntitys());
        QVERIFY(!s->isModifyEntitys());
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("select"));
        // Opening by path asks nothing although the modified flag was set. The question about
        // unsaved work belongs to openFile() without an argument, see openWithQuestion().
        QCOMPARE(S::asked().size(), 0);
    }

    void openDrawing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("autoSort");
        QTest::addColumn<int>("sortType");
        QTest::newRow("dxf") << "plate.dxf" << false << 0;
        QTest::newRow("capitals") << "PLATE2.DXF" << false << 0;
        // 12 stands for a sort type that is not known. The row expects the file to open with both
        // its entities, and the sort step still to count as run.
        QTest::newRow("sort switch with an unknown sort") << "plate3.dxf" << true << 12;
    }
    void openDrawing()
    {
        QFETCH(QString, name);
        QFETCH(bool, autoSort);
        QFETCH(int, sortType);
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One LINE and one CIRCLE, so the count must go from the 5 entities prepared below to 2. A
        // reader that added to the drawing instead of replacing it would give 7.
        f.write("0\nSECTION\n2\nENTITIES\n"
                "0\nLINE\n8\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
                "0\nCIRCLE\n8\n1\n10\n50\n20\n50\n30\n0\n40\n20\n"
                "0\nENDSEC\n0\nEOF\n");
        f.close();
        KUserSetting *s = KUserSetting::instance();
        s->setAutoOptimEntitySort(autoSort);
        s->setCurrentSortType(sortType);
        // Starts as the opposite of the expected value. With sorting on it goes from false to
        // true, with sorting off from true to false, so neither row can pass on a value left
        // untouched.
        s->setIsChangeEntitysReSort(!autoSort);
        fillDrawing(5);
        QVERIFY(d->openFile(f.fileName()));
        QCOMPARE(doc->entityCount(), 2);
        QCOMPARE(d->currentfileName(), f.fileName());
        // value(0) gives an empty string for an empty list, where first() would assert, so a
        // missing entry shows up as a normal test failure.
        QCOMPARE(s->recentFile().value(0), f.fileName());
        // The flag tells whether the sort step ran.
        QCOMPARE(s->isChangeEntitysReSort(), autoSort);
        // init() does not touch the sort settings, so they are put back here for the tests that
        // follow.
        s->setAutoOptimEntitySort(false);
        s->setCurrentSortType(0);
    }

    // Without groups the break-up still leaves one undo step that changes nothing.
    void breakupAfterDxfWithoutGroups()
    {
        QFile f(m_dir.filePath("nogroups.dxf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n1\n10\n0\n20\n0\n30\n0\n11\n9\n21\n9\n31\n0\n"
                "0\nENDSEC\n0\nEOF\n");
        f.close();
        KUserSetting *s = KUserSetting::instance();
        s->setAutoBreakupDXF_File_Group(true);
        // Switched off first, so that finding it on after the open shows that the break-up step
        // set it.
        d->setSelectTypeA(false);
        QVERIFY(d->openFile(f.fileName()));
        QCOMPARE(d->count(), 1);
        QCOMPARE(d->text(0), QStringLiteral("breakupSelected"));
        QCOMPARE(doc->entityCount(), 1);
        QVERIFY(d->selectTypeA());
        // Undoing the step must leave the single line in place, just as doing it did.
        d->undo();
        QCOMPARE(doc->entityCount(), 1);
        s->setAutoBreakupDXF_File_Group(false);
    }

    // A name without a drawing suffix gets the job file and the entities file.
    void saveOtherName()
    {
        fillDrawing(2);
        const QString base = m_dir.filePath("both");
        QVERIFY(d->saveFile(base));
        QVERIFY(QFileInfo::exists(base + ".vxc"));
        QVERIFY(QFileInfo::exists(base + ".dxf"));
        // The current name stays as it was given, without either suffix, although two files were
        // written.
        QCOMPARE(d->currentfileName(), base);
    }

    // The newest first, at most ten; opening the first again changes nothing.
    void recentListCappedAtTen()
    {
        KUserSetting *s = KUserSetting::instance();
        QStringList paths;
        // Eleven files for a list of ten. Opened in the order r0 to r10, the oldest, r0, drops out
        // and the list reads r10 down to r1.
        for (int i = 0; i < 11; ++i)
            paths.append(writeJob(QStringLiteral("r%1.vxc").arg(i), 1));
        for (const QString &p : paths)
            QVERIFY(d->openFile(p));
        QStringList expected;
        for (int i = 10; i >= 1; --i)
            expected.append(paths.at(i));
        QCOMPARE(s->recentFile(), expected);
        // Created only after the eleven opens, so it counts just the signal that opening the entry
        // already in front would cause.
        QSignalSpy changed(s, &KUserSetting::recentFileChanged);
        QVERIFY(d->openFile(paths.at(10)));
        QCOMPARE(changed.count(), 0);
        // r5 sits in the middle of the list. It must move to the front without leaving a second
        // copy, so the length stays at ten.
        QVERIFY(d->openFile(paths.at(5)));
        QCOMPARE(s->recentFile().first(), paths.at(5));
        QCOMPARE(s->recentFile().size(), 10);
        QCOMPARE(s->recentFile().count(paths.at(5)), 1);
    }

    void recentAfterOpen_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("after");
        using O = KActionDispatch::OpenOutcome;
        QTest::newRow("new in front") << QStringList{"x"} << "a" << int(O::Opened) << QStringList{"a", "x"};
        // The first "a" is taken out, leaving x, a, and the path is put in front, giving a, x, a.
        // A later duplicate therefore survives a successful open, while the Missing outcome below
        // removes all copies.
        QTest::newRow("only the first copy moves") << QStringList{"a", "x", "a"} << "a" << int(O::Opened)
                                                   << QStringList{"a", "x", "a"};
        QTest::newRow("exact comparison") << QStringList{"A"} << "a" << int(O::Opened) << QStringList{"a", "A"};
        QTest::newRow("missing removed everywhere") << QStringList{"g", "x", "g"} << "g" << int(O::Missing)
                                                    << QStringList{"x"};
        QTest::newRow("failed leaves the list") << QStringList{"x", "b"} << "b" << int(O::Failed)
                                                << QStringList{"x", "b"};
        QTest::newRow("failed new not added") << QStringList{"x"} << "b" << int(O::Failed) << QStringList{"x"};
        QStringList twelve;
        // The list holds "0" to "11". With "n" in front it would have 13 entries, and the cut to
        // ten keeps "n" and "0" to "8", which is twelve.mid(0, 9).
        for (int i = 0; i < 12; ++i)
            twelve << QString::number(i);
        QTest::newRow("an overlong list is cut") << twelve << "n" << int(O::Opened)
                                                 << (QStringList{"n"} + twelve.mid(0, 9));
        QTest::newRow("empty path") << QStringList{"", "x"} << "" << int(O::Missing) << QStringList{"x"};
    }
    void recentAfterOpen()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(int, outcome);
        QFETCH(QStringList, after);
        // The function works only on the list it is given and returns the new one, so these rows
        // need no files. The outcome travels through the table as an int and is cast back to the
        // enum here.
        QCOMPARE(KActionDispatch::recentAfterOpen(before, path, KActionDispatch::OpenOutcome(outcome)), after);
    }

    // A place that cannot be written: reported, the drawing and its name kept.
    void saveRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The message depends on the suffix: a .vxc path gets the short text, while a .dxf path
        // and a name without a suffix get the longer one that suggests saving under another name.
        QTest::newRow("no such folder") << "missing/folder/x.vxc" << QStringLiteral("保存文件失败");
        // On Linux /proc does not let programs create files of their own, not even as root, so the
        // row also holds where the tests run with full rights.
        QTest::newRow("read-only file system") << "/proc/varnex-save-test.vxc" << QStringLiteral("保存文件失败");
        QTest::newRow("a file as folder") << "plain.txt/x.vxc" << QStringLiteral("保存文件失败");
        QTest::newRow("drawing into a missing folder") << "missing/folder/x.dxf"
                                                       << QStringLiteral("文件保存失败，请检查文件属性，或使用另存为");
        QTest::newRow("other name into a missing folder") << "missing/folder/x"
                                                          << QStringLiteral("文件保存失败，请检查文件属性，或使用另存为");
    }
    void saveRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // A regular file that the row "a file as folder" then uses as if it were a directory.
        QFile plain("plain.txt");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        fillDrawing(3);
        KUserSetting::instance()->setIsChangeEntitys(true);
        d->setCurrentfileName("named.vxc");
        QVERIFY(!d->saveFile(path));
        // Exactly one message, also for the name without a suffix, where saving is meant to write
        // two files.
        QCOMPARE(askedTexts(), QStringList{message});
        QCOMPARE(d->currentfileName(), QStringLiteral("named.vxc"));
        QCOMPARE(doc->entityCount(), 3);
        QVERIFY(KUserSetting::instance()->isChangeEntitys());
        QVERIFY(!QFileInfo::exists(path));
    }

    void saveAndOpenAgain()
    {
        fillDrawing(5);
        KUserSetting::instance()->setIsChangeEntitys(true);
        const QString path = m_dir.filePath("saved.vxc");
        QVERIFY(d->saveFile(path));
        QCOMPARE(askedTexts(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(d->currentfileName(), path);
        QVERIFY(!KUserSetting::instance()->isChangeEntitys());
        // Emptied before reading back, so the five entities can only come from the saved file.
        doc->clear(false);
        QVERIFY(d->openFile(path));
        QCOMPARE(doc->entityCount(), 5);
        QVERIFY(!d->saveFile(QString()));
    }

    // "另存为": with "All files (*.*)" the last four characters are dropped.
    void saveAs_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("job filter") << "Varnex files (*.vxc)" << "as.vxc" << "as.vxc";
        // Dropping four characters from "as2.vxc.vxc" leaves "as2.vxc", and that is the file which
        // must exist and become the current name.
        QTest::newRow("all files drops the suffix") << "All files (*.*)" << "as2.vxc.vxc" << "as2.vxc";
        QTest::newRow("cancelled") << "Varnex files (*.vxc)" << "" << "";
    }
    void saveAs()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(QString, written);
        fillDrawing(1);
        script().names = QStringList{name.isEmpty() ? QString() : m_dir.filePath(name)};
        script().filters = QStringList{filter};
        // init() left the drawing without a name, and the call without a path then goes through
        // the save dialog. The caption check confirms that it was shown exactly once.
        d->saveFile();
        QCOMPARE(script().captions, QStringList{QStringLiteral("保存文件")});
        if (written.isEmpty()) {
            QCOMPARE(S::asked().size(), 0);
            QCOMPARE(d->currentfileName(), QString());
        } else {
            QVERIFY(QFileInfo::exists(m_dir.filePath(written)));
            QCOMPARE(d->currentfileName(), m_dir.filePath(written));
        }
    }

    void saveDialogSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("result");
        QTest::newRow("job filter adds .vxc") << "/a/plate" << "Varnex files (*.vxc)" << "/a/plate.vxc";
        QTest::newRow("dxf filter adds .dxf") << "/a/plate" << "DXF files (*.dxf)" << "/a/plate.dxf";
        QTest::newRow("a suffix stays") << "/a/plate.dxf" << "Varnex files (*.vxc)" << "/a/plate.dxf";
        QTest::newRow("all files adds none") << "/a/plate" << "All files (*.*)" << "/a/plate";
        // Of "*.vxc *.dxf" only the first pattern supplies the suffix. A pattern of "*.*" supplies
        // none, as the row before shows.
        QTest::newRow("first pattern of several") << "/a/p" << "All files (*.vxc *.dxf)" << "/a/p.vxc";
        QTest::newRow("cancelled") << "" << "Varnex files (*.vxc)" << "";
        QTest::newRow("no filter") << "/a/p" << "" << "/a/p";
        // The dot in the folder name must not be taken for a suffix of the file, so .dxf is still
        // added.
        QTest::newRow("folder with a dot") << "/a.b/p" << "DXF files (*.dxf)" << "/a.b/p.dxf";
    }
    void saveDialogSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, result);
        QCOMPARE(KActionDispatch::withFilterSuffix(name, filter), result);
    }

    void ensureToClose_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("unchanged, yes") << false << QList<int>{S::Yes} << "" << true << false;
        QTest::newRow("unchanged, no") << false << QList<int>{S::No} << "" << false << false;
        QTest::newRow("changed, cancel") << true << QList<int>{S::Cancel} << "" << false << false;
        QTest::newRow("changed, no") << true << QList<int>{S::No} << "" << true << false;
        // Yes answers the question about saving, and Ok closes the message that follows the save.
        // The failed save below also needs the Ok, for its error message.
        QTest::newRow("changed, yes and saved") << true << QList<int>{S::Yes, S::Ok} << "close.vxc" << true << true;
        // With the dialog cancelled nothing is written and no message follows, so one answer is
        // enough. Closing is refused, or the changes would be lost after the operator chose to
        // save them.
        QTest::newRow("changed, yes, dialog cancelled") << true << QList<int>{S::Yes} << "" << false << false;
        QTest::newRow("changed, yes, save failed") << true << QList<int>{S::Yes, S::Ok} << "no/dir/c.vxc" << false
                                                   << false;
    }
    void ensureToClose()
    {
        QFETCH(bool, changed);
        QFETCH(QList<int>, answers);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        fillDrawing(2);
        KUserSetting::instance()->setIsChangeEntitys(changed);
        S::setScripted(answers);
        script().names = QStringList{saveAs.isEmpty() ? QString() : m_dir.filePath(saveAs)};
        QCOMPARE(d->ensureToClose(), closes);
        const QList<S::Request> asked = S::asked();
        QVERIFY(!asked.isEmpty());
        if (changed) {
            QCOMPARE(asked.first().text, QStringLiteral("是否对保存对\"未命名\"的修改"));
            QCOMPARE(asked.first().buttons, int(S::Yes | S::No | S::Cancel));
        } else {
            QCOMPARE(asked.first().text, QStringLiteral("Do you want to close it "));
            QCOMPARE(asked.first().buttons, int(S::Yes | S::No));
            QCOMPARE(asked.first().title, QStringLiteral("Varnex"));
        }
        // For an empty name filePath() yields the temporary folder itself, which exists. Without
        // the second condition the rows that save nothing would look as if they had saved.
        QCOMPARE(QFileInfo::exists(m_dir.filePath(saveAs)) && !saveAs.isEmpty(), saved);
    }

    void unsavedQuestionNamesTheDrawing()
    {
        KUserSetting::instance()->setIsChangeEntitys(true);
        // The question shows the name without its folder and without the last suffix only, so
        // "bracket.part.vxc" becomes "bracket.part". The file need not exist for this.
        d->setCurrentfileName("/some/where/bracket.part.vxc");
        S::setScripted({S::Cancel});
        QVERIFY(!d->ensureToClose());
        QCOMPARE(askedTexts(), QStringList{QStringLiteral("是否对保存对bracket.part的修改")});
    }

    void newFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("emptied");
        // A drawing without a name is left as it is, even with three entities and an undo step,
        // and no question appears.
        QTest::newRow("untitled: nothing at all") << "" << QList<int>{} << "" << false;
        QTest::newRow("cancel") << "n.vxc" << QList<int>{S::Cancel} << "" << false;
        QTest::newRow("no") << "n.vxc" << QList<int>{S::No} << "" << true;
        QTest::newRow("yes, saved") << "n.vxc" << QList<int>{S::Yes, S::Ok} << "new-saved.vxc" << true;
        QTest::newRow("yes, not saved") << "n.vxc" << QList<int>{S::Yes} << "" << false;
    }
    void newFile()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, answers);
        QFETCH(QString, saveAs);
        QFETCH(bool, emptied);
        fillDrawing(3);
        d->push(new Marker);
        d->setCurrentfileName(name);
        S::setScripted(answers);
        script().names = QStringList{saveAs.isEmpty() ? QString() : m_dir.filePath(saveAs)};
        d->newFile();
        // The number of questions must match the number of scripted answers, so the row fails if
        // one is left unused or if an extra question comes up.
        QCOMPARE(S::asked().size(), answers.size());
        if (emptied) {
            QCOMPARE(doc->entityCount(), 0);
            QCOMPARE(d->currentfileName(), QString());
            QCOMPARE(d->count(), 0);
        } else {
            QCOMPARE(doc->entityCount(), 3);
            QCOMPARE(d->count(), 1);
            // A refused "new" must keep the name. The second half lets the untitled row pass,
            // which had no name to begin with.
            QVERIFY(!d->currentfileName().isEmpty() || name.isEmpty());
        }
    }

    // Asking for a file first offers to save unsaved work; "Cancel" keeps the
    // drawing and asks for nothing more.
    void openWithQuestion_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("opened");
        QTest::newRow("cancel") << QList<int>{S::Cancel} << QStringList{} << QStringList{} << false;
        QTest::newRow("no") << QList<int>{S::No} << QStringList{"job"} << QStringList{"打开文件"} << true;
        QTest::newRow("yes, save cancelled") << QList<int>{S::Yes} << QStringList{""} << QStringList{"保存文件"}
                                             << false;
        // The save name is taken first and the file to open second, the same order as the
        // captions.
        QTest::newRow("yes, saved") << QList<int>{S::Yes, S::Ok} << QStringList{"first.vxc", "job"}
                                    << QStringList{"保存文件", "打开文件"} << true;
        QTest::newRow("no, open cancelled") << QList<int>{S::No} << QStringList{""} << QStringList{"打开文件"} << false;
    }
    void openWithQuestion()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        QFETCH(bool, opened);
        const QString job = writeJob("question.vxc", 2);
        fillDrawing(7);
        KUserSetting::instance()->setIsChangeEntitys(true);
        KUserSetting::instance()->setIsModifyEntitys(true);
        S::setScripted(answers);
        // The path of the job file is known only at run time, so the rows write "job" in its
        // place. An empty entry stays empty and cancels the dialog, and other names are put into
        // the temporary folder.
        for (const QString &n : names)
            script().names.append(n == "job" ? job : (n.isEmpty() ? QString() : m_dir.filePath(n)));
        d->openFile();
        QCOMPARE(script().captions, captions);
        // The job has 2 entities and the drawing 7, so the count tells which of the two is on
        // screen.
        QCOMPARE(doc->entityCount(), opened ? 2 : 7);
        QCOMPARE(d->currentfileName() == job, opened);
    }

    // On a tube machine a drawing of the same radius asks nothing.
    void tubeRadiusUnchangedAsksNothing()
    {
        const QString job = writeJob("tube.vxc", 1);
        KUserSetting *s = KUserSetting::instance();
        s->setIsCutCube(true);
        script().names = QStringList{job};
        d->openFile();
        QCOMPARE(d->currentfileName(), job);
        QCOMPARE(S::asked().size(), 0);
        s->setIsCutCube(false);
    }

    void importJob()
    {
        const QString job = writeJob("import.vxc", 3);
        fillDrawing(1);
        // An empty name and a missing file are passed over without a message here, unlike in
        // openFile(), which reports a missing file.
        d->importFile(QString());
        d->importFile(m_dir.filePath("nothing.vxc"));
        QCOMPARE(S::asked().size(), 0);
        QVERIFY(!d->importOperate());
        d->importFile(job);
        QVERIFY(d->importOperate());
        // The imported entities wait in copyEntities and the operation changes to pasting, so the
        // import reaches the drawing only when the operator places it.
        QCOMPARE(doc->copyEntities.size(), 3);
        QCOMPARE(doc->entityCount(), 1); // the drawing itself is unchanged until the drop
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("pasteEntitys"));
        QCOMPARE(KViewDispatch::instance()->cachePoints(), (QList<QPointF>{QPointF(), QPointF(), QPointF()}));
        QCOMPARE(d->currentfileName(), job);
        // init() does not reset the import state, and importDamaged() expects to find it off.
        d->setImportOperate(false);
    }

    void importDamaged()
    {
        QFile f("damaged.vxc");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage");
        f.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("打开文件失败"));
        d->importFile(QFileInfo(f).absoluteFilePath());
        QCOMPARE(S::asked().size(), 1);
        QVERIFY(!d->importOperate());
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("select"));
        QCOMPARE(d->currentfileName(), QString());
    }

    // A drawing in inches or metres opens and imports in millimetres on both
    // readers; the scale is logged and shown in the status bar, and the next
    // drawing without a unit clears it.
    void drawingUnits_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("import");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("note");
        const QString inches = QStringLiteral("图纸单位为英寸，已按 25.4 倍换算为毫米");
        const QString metres = QStringLiteral("图纸单位为米，已按 1000 倍换算为毫米");
        // The line in the file is 10 units long. Inches give 10 × 25.4 = 254 and metres 10 × 1000
        // = 10000, while millimetres and unitless files keep 10 and leave no note.
        QTest::newRow("inches, open") << false << false << 1 << 254.0 << inches;
        QTest::newRow("inches, quick open") << true << false << 1 << 254.0 << inches;
        QTest::newRow("metres, open") << false << false << 6 << 10000.0 << metres;
        QTest::newRow("metres, quick open") << true << false << 6 << 10000.0 << metres;
        QTest::newRow("metres, import") << false << true << 6 << 10000.0 << metres;
        QTest::newRow("metres, quick import") << true << true << 6 << 10000.0 << metres;
        QTest::newRow("millimetres, open") << false << false << 4 << 10.0 << QString();
        QTest::newRow("unitless, quick open") << true << false << 0 << 10.0 << QString();
    }
    void drawingUnits()
    {
        QFETCH(bool, quick);
        QFETCH(bool, import);
        QFETCH(int, code);
        QFETCH(double, width);
        QFETCH(QString, note);
        const QString path = m_dir.filePath(QStringLiteral("units%1.dxf").arg(code));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + QByteArray::number(code)
                + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                  "0\nLINE\n8\n1\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                  "0\nENDSEC\n0\nEOF\n");
        f.close();
        KUserSetting *s = KUserSetting::instance();
        s->setIsQuickReadFile(quick);
        const auto restore = qScopeGuard([s] { s->setIsQuickReadFile(false); });
        // A note left from an earlier drawing. The rows that expect an empty text pass only if
        // reading the file clears it.
        d->setDrawingUnitsInfo(QStringLiteral("earlier drawing"));
        // Announced only when a scale applies, because a message that is expected but never logged
        // fails the row.
        if (!note.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, qPrintable(note));
        KEntityList read;
        if (import) {
            d->importFile(path);
            // An import leaves the document alone, so the scaled line has to be read from the
            // copied entities. The paste state is then ended for the next rows.
            read = doc->copyEntities;
            d->setImportOperate(false);
            KViewDispatch::instance()->setCurrentOperation("select");
        } else {
            QVERIFY(d->openFile(path));
            read = doc->entities();
        }
        // Checked before first() is used, which must not be called on an empty list.
        QCOMPARE(read.size(), 1);
        QVERIFY(std::abs(read.first()->extentsRect().width() - width) < 1e-9);
        QCOMPARE(d->drawingUnitsInfo(), note);
    }

    void pasteStateNotDuringDrag()
    {
        KViewDispatch::instance()->setCurrentOperation("drag");
        // A drag in progress must not be replaced by the paste operation, so the request has no
        // effect here.
        d->toPasteEntitysState();
        QCOMPARE(KViewDispatch::instance()->currentOperation(), QStringLiteral("drag"));
        KViewDispatch::instance()->setCurrentOperation("select");
    }

    void copyProcessParamRefusesUnknownLayers()
    {
        // Given as a plain string, the text must match the logged message exactly, including both
        // layer numbers. The two calls cover an index below the range as source and one above it
        // as target.
        QTest::ignoreMessage(QtWarningMsg, "copyProcessParamTo: layer -1 or 2 does not exist");
        d->copyProcessParamTo(-1, 2);
        QTest::ignoreMessage(QtWarningMsg, "copyProcessParamTo: layer 3 or 20 does not exist");
        d->copyProcessParamTo(3, 20);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc has to be included after
// it for the meta-object code to be compiled.
QTEST_MAIN(TestFileCommands)
#include "test_filecommands.moc"

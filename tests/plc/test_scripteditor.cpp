// The script editor's support: the highlighter's formats per block
// (keywords, names, strings, operators, numbers, comments across lines), the
// current script file (open, save, save as, a cancelled save as, a save that
// cannot be written), the external editor (a configured program with the
// file as its one argument, none configured, one that cannot start), and
// the keys a script may ask for (the table from Qt keys to virtual-key
// numbers, and only keys the program's own windows received).

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <QtTest>

#include "fulldisk.h"
#include "kjavascriptmanager.h"
#include "kscriptkeys.h"
#include "motion/motiontestkit.h"
#include "scripthighlighter.h"
#include "scripttesthelpers.h"
#include "settings/kusersetting.h"

#include <climits>

using scripttest::readFile;
using scripttest::writeScript;

namespace {

// Drives the script manager, the highlighter and the key table through their public calls and
// checks what they leave behind: format ranges, files on disk, emitted text and captured messages.
// The manager is a shared instance, so its current file, its rows and the paths it lets run carry
// over from one test to the next, and tests open or add what they need first. File dialogs are
// replaced by a queue of answers: a test appends a path, then makes the call that consumes it.
// Table tests pair a _data slot, which lists the rows, with a slot that runs once per row.
KJavaScriptManager *js() { return KJavaScriptManager::instance(); }

// The foreground colour at a position of a block: the last format range
// that covers it, or "" when none does.
QString colourAt(const QTextDocument &doc, int block, int pos)
{
    // The highlighter puts its colours in the block's layout as additional formats, not in the
    // document's own character formats, so they have to be read from there.
    const QTextBlock b = doc.findBlockByNumber(block);
    QString colour;
    for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
        // Ranges are half-open: one with start 4 and length 4 covers positions 4 to 7. There is no
        // early exit, so where ranges overlap the later one wins.
        if (pos >= r.start && pos < r.start + r.length)
            colour = r.format.foreground().color().name();
    }
    return colour;
}

// The answers the file dialogs give, in order; "" is a cancel.
QStringList &answers()
{
    // Function-local static, handed out by reference, so that tests can append to the same list
    // that answer() takes from.
    static QStringList a;
    return a;
}

// Stands in for both the open and the save dialog and ignores its three arguments. With nothing
// queued it returns an empty string, so a dialog a test did not expect counts as cancelled.
QString answer(const QString &, const QString &, const QString &)
{
    return answers().isEmpty() ? QString() : answers().takeFirst();
}

} // namespace

// QtTest runs the private slots in the order they are declared, so a test added in the middle also
// changes the manager state that later ones start from.
class TestScriptEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests below use relative paths such as javaScript/read.js, so the folder is set up
        // before any of them runs.
        scripttest::dataFolder();
        motiontest::captureMessages();
        // Installed once for the whole class, before any test can reach a dialog. A real one would
        // wait for a user.
        js()->setFileDialogs(answer, answer);
    }

    // Runs before each test and each data row, so messages and unused answers cannot leak into the
    // next one. It does not reset the manager.
    void init()
    {
        motiontest::clearMessages();
        answers().clear();
    }

    // ---- highlighter ----

    void formats_data()
    {
        QTest::addColumn<QString>("text");
        // Blocks count from 0, one for each line of the text, and pos counts from 0 within its
        // block.
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("colour");
        // Positions in this line: var is at 0 to 2, name at 4 to 7, the equals sign at 9, the
        // quoted text at 11 to 16, the plus sign at 18, other at 20 to 24, the semicolon at 25 and
        // the comment from 27.
        const QString line = QStringLiteral("var name = 'text' + other; // note var");
        QTest::newRow("keyword") << line << 0 << 0 << "#000080";
        QTest::newRow("name") << line << 0 << 4 << "#ff0000";
        QTest::newRow("equals sign") << line << 0 << 9 << "#808080";
        QTest::newRow("quoted string") << line << 0 << 12 << "#800000";
        QTest::newRow("plus sign") << line << 0 << 18 << "#808080";
        QTest::newRow("second name") << line << 0 << 20 << "#ff0000";
        QTest::newRow("semicolon") << line << 0 << 25 << "#808080";
        QTest::newRow("comment start") << line << 0 << 27 << "#008000";
        // The last character is the r of the second var. It must be green, so the comment colour
        // has to be applied over the keyword colour.
        QTest::newRow("keyword in a comment") << line << 0 << line.size() - 1 << "#008000";
        // The comment opens at position 7 of block 0, covers block 1 whole and ends with the slash
        // at position 8 of block 2. Position 11 there is inside the word after, which must be back
        // to the name colour.
        const QString multi = QStringLiteral("x = 1; /* open\nstill open\nclosed */ after");
        QTest::newRow("before the comment") << multi << 0 << 0 << "#ff0000";
        QTest::newRow("comment opening") << multi << 0 << 7 << "#008000";
        QTest::newRow("comment's first line end") << multi << 0 << 13 << "#008000";
        QTest::newRow("comment's middle line") << multi << 1 << 3 << "#008000";
        QTest::newRow("comment's closing pair") << multi << 2 << 8 << "#008000";
        QTest::newRow("name after the comment") << multi << 2 << 11 << "#ff0000";
        // A name directly before a bracket turns blue instead of the red of a plain name, so this
        // rule has to win over the name rule.
        QTest::newRow("function name") << QStringLiteral("call(x)") << 0 << 0 << "#0000ff";
        QTest::newRow("member") << QStringLiteral("obj.member") << 0 << 0 << "#800080";
        // The full stop takes the same colour as the name in front of it, not the grey of the
        // operators.
        QTest::newRow("member's full stop") << QStringLiteral("obj.member") << 0 << 3 << "#800080";
        // A digit is coloured as a number even in the middle of a name, so the number rule wins
        // over the name rule.
        QTest::newRow("digit inside a name") << QStringLiteral("a1b") << 0 << 1 << "#808000";
        // Keywords keep their colour inside quotes, unlike in comments. Together these rows fix
        // the order: strings give way to keywords, and keywords give way to comments.
        QTest::newRow("keyword in a string") << QStringLiteral("'if'") << 0 << 1 << "#000080";
        QTest::newRow("double-quoted string") << QStringLiteral("s = \"abc\"") << 0 << 6 << "#800000";
        QTest::newRow("circumflex operator") << QStringLiteral("a ^ b") << 0 << 2 << "#808080";
        QTest::newRow("bracket operators") << QStringLiteral("a[1]") << 0 << 3 << "#808080";
        QTest::newRow("label") << QStringLiteral("label:x") << 0 << 0 << "#800080";
        // A block without text has no format ranges, so colourAt() gives the empty string.
        QTest::newRow("empty line") << QString() << 0 << 0 << "";
        QTest::newRow("a lone comment start") << QStringLiteral("/*") << 0 << 1 << "#008000";
        // The closing pair starts right after the opening one, at position 2, so the search for it
        // must begin there. The y at position 5 is then outside the comment.
        QTest::newRow("a comment closed at once") << QStringLiteral("/**/ y") << 0 << 5 << "#ff0000";
    }

    void formats()
    {
        QFETCH(QString, text);
        QFETCH(int, block);
        QFETCH(int, pos);
        QFETCH(QString, colour);
        QTextDocument doc;
        ScriptHighLighter h;
        doc.setPlainText(text);
        // The cast picks the overload that takes a plain QObject, which has to find out for itself
        // whether it was given a text document.
        h.setDocument(static_cast<QObject *>(&doc));
        // Attaching to a document only queues the first highlighting, so without this the layout
        // would still have no formats.
        QCoreApplication::processEvents(); // the highlighter's first pass
        QCOMPARE(colourAt(doc, block, pos), colour);
    }

    // Block states: 1 while a comment is open at the end of the block; a
    // comment closed later turns the lines between green when it opens.
    void commentStates()
    {
        QTextDocument doc;
        doc.documentLayout(); // as in an editor: edits reach the highlighter
        ScriptHighLighter h;
        doc.setPlainText(QStringLiteral("a /* b\nc\nd */ e\nf"));
        h.setDocument(static_cast<QObject *>(&doc));
        QCoreApplication::processEvents(); // the highlighter's first pass
        // A block that was never highlighted has the state -1, so the zeros expected below also
        // prove that the pass reached those blocks.
        QCOMPARE(doc.findBlockByNumber(0).userState(), 1);
        QCOMPARE(doc.findBlockByNumber(1).userState(), 1);
        QCOMPARE(doc.findBlockByNumber(2).userState(), 0);
        QCOMPARE(doc.findBlockByNumber(3).userState(), 0);
        QCOMPARE(colourAt(doc, 3, 0), QStringLiteral("#ff0000"));
        // closing the comment earlier re-highlights the following lines
        QTextCursor c(doc.findBlockByNumber(0));
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertText(QStringLiteral(" */"));
        QCOMPARE(doc.findBlockByNumber(0).userState(), 0);
        QCOMPARE(colourAt(doc, 1, 0), QStringLiteral("#ff0000"));
        // a bold weight everywhere
        const QTextBlock b = doc.findBlockByNumber(3);
        // The loop would pass on a block without ranges, but the colour check on this same block
        // above has shown that it has at least one.
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            QCOMPARE(r.format.fontWeight(), int(QFont::Bold));
    }

    // The two sizes are pinned, so adding or removing a keyword or an operator pattern means
    // changing the number here as well.
    void ruleLists()
    {
        QCOMPARE(ScriptHighLighter::keywords().size(), 65);
        QCOMPARE(ScriptHighLighter::operatorPatterns().size(), 40);
        QTextDocument doc;
        ScriptHighLighter h;
        h.setDocument(static_cast<QObject *>(&doc));
        // A null pointer detaches the highlighter from its document.
        h.setDocument(static_cast<QObject *>(nullptr));
        QCOMPARE(h.document(), nullptr);
        QObject other;
        // An object that is not a text document must leave the highlighter without one, not be
        // cast blindly.
        h.setDocument(&other);
        QCOMPARE(h.document(), nullptr);
        // long and hostile lines end
        doc.setPlainText(QString(200000, QLatin1Char('/')) + QStringLiteral("*") + QString(1000, QChar(0)));
        // The text is 200000 slashes, a star and 1000 null characters. Its first two characters
        // already start a line comment, hence the green at position 0, and a rule that rescanned
        // the rest from every slash would show up here as a very long run.
        h.setDocument(static_cast<QObject *>(&doc));
        QCoreApplication::processEvents();
        QCOMPARE(colourAt(doc, 0, 0), QStringLiteral("#008000"));
    }

    // ---- the current script file ----

    void setFileLoadsAndCreates()
    {
        // Each successful open below takes its own signal out of the spy, so the count of 0 at the
        // end proves that the three refused paths emitted nothing.
        QSignalSpy read(js(), &KJavaScriptManager::notifyReadFile);
        writeScript(QStringLiteral("javaScript/read.js"), "var 中 = 1;\n");
        QVERIFY(js()->setFile(QStringLiteral("javaScript/read.js")));
        // The file was written as UTF-8 bytes, so the non-ASCII name comes back intact only if the
        // file is decoded as UTF-8.
        QCOMPARE(read.takeFirst().first().toString(), QStringLiteral("var 中 = 1;\n"));
        QCOMPARE(js()->currentScriptFile(), QStringLiteral("javaScript/read.js"));
        // A missing file in an existing folder is created and read as empty text.
        QVERIFY(js()->setFile(QStringLiteral("javaScript/new.js")));
        QVERIFY(QFile::exists(QStringLiteral("javaScript/new.js")));
        QCOMPARE(read.takeFirst().first().toString(), QString());
        // Refused are a file whose folder is missing, an empty path and a path that names a
        // folder.
        QVERIFY(!js()->setFile(QStringLiteral("no/such/folder/x.js")));
        QVERIFY(!js()->setFile(QString()));
        QVERIFY(!js()->setFile(QStringLiteral("javaScript")));
        QCOMPARE(read.count(), 0);
    }

    // A save writes the text over the current file; a save that cannot be
    // written (a full disk) keeps the file as it was and says false.
    void saveIsAtomic()
    {
        writeScript(QStringLiteral("javaScript/save.js"), "old text");
        QVERIFY(js()->setFile(QStringLiteral("javaScript/save.js")));
        QVERIFY(js()->saveFile(QStringLiteral("新的 text")));
        QCOMPARE(readFile(QStringLiteral("javaScript/save.js")), QStringLiteral("新的 text").toUtf8());
        {
            // The limit lasts as long as this object, so the inner braces end it before the save
            // that must work again. The text of 5000 bytes is well above the 1024 allowed.
            VxFullDisk::FileSizeLimit limit(1024);
            // If the limit could not be set, the large save would succeed and the test would say
            // nothing about a failed write.
            QVERIFY(limit.ok());
            QVERIFY(!js()->saveFile(QString(5000, QLatin1Char('x'))));
        }
        QCOMPARE(readFile(QStringLiteral("javaScript/save.js")), QStringLiteral("新的 text").toUtf8());
        // No file is opened again first: a failed save must leave the current file current.
        QVERIFY(js()->saveFile(QStringLiteral("again")));
        // The new text has 5 bytes and the old one had 11, so an overwrite that did not shorten
        // the file would leave a tail and fail here.
        QCOMPARE(readFile(QStringLiteral("javaScript/save.js")), QByteArray("again"));
    }

    // Save as: the chosen file gets the text and becomes current; a
    // cancelled dialog returns false and changes no file; a save without a
    // current file is a save as, and its cancel is false too.
    void saveAs()
    {
        writeScript(QStringLiteral("javaScript/cur.js"), "current");
        QVERIFY(js()->setFile(QStringLiteral("javaScript/cur.js")));
        // Must be queued before the call, because the dialog is answered while saveFileAs() runs.
        answers() << QStringLiteral("javaScript/as.js");
        QVERIFY(js()->saveFileAs(QStringLiteral("as text")));
        QCOMPARE(readFile(QStringLiteral("javaScript/as.js")), QByteArray("as text"));
        QCOMPARE(js()->currentScriptFile(), QStringLiteral("javaScript/as.js"));
        QVERIFY(js()->isRunnablePath(QStringLiteral("javaScript/as.js")));
        answers() << QString();
        // Neither the earlier choice nor the current file may serve as a fallback when the dialog
        // is cancelled. The next two checks confirm that both stay as they were.
        QVERIFY(!js()->saveFileAs(QStringLiteral("lost")));
        QCOMPARE(readFile(QStringLiteral("javaScript/as.js")), QByteArray("as text"));
        QCOMPARE(js()->currentScriptFile(), QStringLiteral("javaScript/as.js"));
        answers() << QStringLiteral("no/such/folder/x.js");
        QVERIFY(!js()->saveFileAs(QStringLiteral("nowhere")));

        // no current file (the last open failed): save is a save as
        QVERIFY(!js()->setFile(QStringLiteral("no/such/folder/y.js")));
        // The failed open has cleared the current file. Had as.js stayed current, the save would
        // write there and return true instead of asking the dialog and being cancelled.
        answers() << QString();
        QVERIFY(!js()->saveFile(QStringLiteral("cancelled")));
        answers() << QStringLiteral("javaScript/fresh.js");
        QVERIFY(js()->saveFile(QStringLiteral("fresh")));
        QCOMPARE(readFile(QStringLiteral("javaScript/fresh.js")), QByteArray("fresh"));
    }

    void openFile()
    {
        writeScript(QStringLiteral("chosen.js"), "chosen");
        QSignalSpy read(js(), &KJavaScriptManager::notifyReadFile);
        answers() << QString();
        js()->openFile();
        QCOMPARE(read.count(), 0);
        // Checked before the choice is made, so that the later true can only come from the
        // operator picking the file.
        QVERIFY(!js()->isRunnablePath(QStringLiteral("chosen.js")));
        answers() << QStringLiteral("chosen.js");
        js()->openFile();
        QCOMPARE(read.takeFirst().first().toString(), QStringLiteral("chosen"));
        // a file outside the script folder that the operator picked may run
        QVERIFY(js()->isRunnablePath(QStringLiteral("chosen.js")));
        // The permission covers the one file that was picked, not its whole folder.
        QVERIFY(!js()->isRunnablePath(QStringLiteral("other.js")));
        QVERIFY(!js()->isRunnablePath(QString()));
        // This path starts with the script folder's name but leads out of it, so the check has to
        // resolve the path first and not compare its beginning as text.
        QVERIFY(!js()->isRunnablePath(QStringLiteral("javaScript/../other.js")));
        // A path inside the script folder may run without having been picked, and nothing in this
        // test creates the file.
        QVERIFY(js()->isRunnablePath(QStringLiteral("javaScript/any.js")));
    }

    void builtInEditorByRow()
    {
        js()->add(QStringLiteral("missing"), QStringLiteral("javaScript/missing.js"), false);
        // The row just added is the last one, whatever rows earlier tests left. setFile() would
        // create a missing file and return true, so the false shows that a listed script is looked
        // for before it is opened.
        QVERIFY(!js()->editJsTextByJsEditor(js()->rowCount() - 1));
        QVERIFY(motiontest::infos().contains(QStringLiteral("脚本不存在")));
        writeScript(QStringLiteral("javaScript/there.js"), "there");
        js()->add(QStringLiteral("there"), QStringLiteral("javaScript/there.js"), false);
        QSignalSpy read(js(), &KJavaScriptManager::notifyReadFile);
        QVERIFY(js()->editJsTextByJsEditor(js()->rowCount() - 1));
        QCOMPARE(read.takeFirst().first().toString(), QStringLiteral("there"));
    }

    // ---- the external editor ----

    // The configured program gets the file as its one argument, with no
    // shell between (a path full of shell characters stays one argument);
    // none configured and a program that cannot start are told.
    void externalEditor_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("told");
        QTest::newRow("none configured") << QString() << "未设置外部脚本编辑器，请在脚本列表中选择编辑器程序";
        QTest::newRow("blanks only") << "   " << "未设置外部脚本编辑器，请在脚本列表中选择编辑器程序";
        QTest::newRow("not there") << "/no/such/editor" << "外部脚本编辑器无法启动：/no/such/editor";
        // touch creates the file named by its argument, so the file's presence shows exactly which
        // argument the program received.
        QTest::newRow("a program") << "/usr/bin/touch" << "";
    }

    void externalEditor()
    {
        QFETCH(QString, program);
        QFETCH(QString, told);
        const QString path = QStringLiteral("javaScript/x; touch pwned $(touch pwned2) `touch pwned3`.js");
        // A file left by an earlier run would make the success row pass without the program
        // running, and would fail the rows that expect no file.
        QFile::remove(path);
        js()->setJsEdit(program);
        // The setting is returned as it was given, blanks included. That a name of only blanks
        // counts as none is decided when the editor is started.
        QCOMPARE(KUserSetting::instance()->defualtJsEditPath(), program);
        js()->editJsText(path);
        if (told.isEmpty()) {
            QVERIFY(QFile::exists(path));
            // A start that works is silent. In the other rows exactly one message is expected.
            QVERIFY(motiontest::infos().isEmpty());
        } else {
            QVERIFY(!QFile::exists(path));
            QCOMPARE(motiontest::infos().size(), 1);
            // Only the beginning is compared, so the message may go on after the expected text.
            QVERIFY2(motiontest::infos().first().startsWith(told), qPrintable(motiontest::infos().first()));
        }
        // A shell would end the command at the semicolon and run the rest, creating pwned, and
        // pwned2 through the substitution.
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
        QVERIFY(!QFile::exists(QStringLiteral("pwned2")));
        QVERIFY(!QFile::exists(QStringLiteral("javaScript/pwned3")));
        // The setting lives in a shared object, so it is emptied again for the tests that follow.
        js()->setJsEdit(QString());
    }

    void noEditorByDefault()
    {
        // A new object, not the shared instance, because the tests above have written to that one.
        KUserSetting fresh;
        QCOMPARE(fresh.defualtJsEditPath(), QString());
    }

    // ---- keys ----

    void virtualKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("vk");
        const int none = Qt::NoModifier;
        const int pad = Qt::KeypadModifier;
        QTest::newRow("A") << int(Qt::Key_A) << none << 0x41;
        QTest::newRow("Z") << int(Qt::Key_Z) << none << 0x5A;
        // Modifiers do not change a letter's number: the result names the key, not the character
        // typed.
        QTest::newRow("A with control") << int(Qt::Key_A) << int(Qt::ControlModifier) << 0x41;
        QTest::newRow("0") << int(Qt::Key_0) << none << 0x30;
        QTest::newRow("9") << int(Qt::Key_9) << none << 0x39;
        // With shift held, Qt reports the symbol and not the digit, so the exclamation mark has to
        // lead back to the 1 key and the closing bracket to the 0 key, as on a US keyboard.
        QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 0x31;
        QTest::newRow("shifted 0") << int(Qt::Key_ParenRight) << int(Qt::ShiftModifier) << 0x30;
        // Qt gives keypad digits the same key codes as the top row, and only the keypad modifier
        // tells them apart. The number is 0x60 plus the digit, so 9 gives 0x69, against 0x39 in
        // the top row.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << pad << 0x60;
        QTest::newRow("keypad 9") << int(Qt::Key_9) << pad << 0x69;
        QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << pad << 0x6A;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << pad << 0x6B;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << pad << 0x6D;
        QTest::newRow("keypad .") << int(Qt::Key_Period) << pad << 0x6E;
        QTest::newRow("keypad /") << int(Qt::Key_Slash) << pad << 0x6F;
        // Qt has separate codes for Enter and Return, but both map to 0x0D.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << pad << 0x0D;
        // Function keys are consecutive: F1 is 0x70, F12 is 0x70 + 11 = 0x7B and F24 is 0x70 + 23
        // = 0x87.
        QTest::newRow("F1") << int(Qt::Key_F1) << none << 0x70;
        QTest::newRow("F12") << int(Qt::Key_F12) << none << 0x7B;
        QTest::newRow("F24") << int(Qt::Key_F24) << none << 0x87;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 0x08;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << 0x09;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << 0x0D;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << none << 0x10;
        QTest::newRow("Control") << int(Qt::Key_Control) << none << 0x11;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << none << 0x12;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << none << 0x1B;
        QTest::newRow("Space") << int(Qt::Key_Space) << none << 0x20;
        QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << 0x21;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << 0x25;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 0x26;
        QTest::newRow("Right") << int(Qt::Key_Right) << none << 0x27;
        QTest::newRow("Down") << int(Qt::Key_Down) << none << 0x28;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << none << 0x2D;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << 0x2E;
        QTest::newRow("Home") << int(Qt::Key_Home) << none << 0x24;
        QTest::newRow("End") << int(Qt::Key_End) << none << 0x23;
        // Punctuation has its own numbers, unrelated to its ASCII codes. The minus sign is 0xBD
        // here but 0x6D with the keypad modifier above.
        QTest::newRow(";") << int(Qt::Key_Semicolon) << none << 0xBA;
        QTest::newRow("=") << int(Qt::Key_Equal) << none << 0xBB;
        QTest::newRow(",") << int(Qt::Key_Comma) << none << 0xBC;
        QTest::newRow("-") << int(Qt::Key_Minus) << none << 0xBD;
        QTest::newRow(".") << int(Qt::Key_Period) << none << 0xBE;
        QTest::newRow("/") << int(Qt::Key_Slash) << none << 0xBF;
        QTest::newRow("`") << int(Qt::Key_QuoteLeft) << none << 0xC0;
        QTest::newRow("[") << int(Qt::Key_BracketLeft) << none << 0xDB;
        QTest::newRow("backslash") << int(Qt::Key_Backslash) << none << 0xDC;
        QTest::newRow("]") << int(Qt::Key_BracketRight) << none << 0xDD;
        QTest::newRow("'") << int(Qt::Key_Apostrophe) << none << 0xDE;
        // Zero means that the key has no number, and isKeyPress() answers false for zero, so an
        // unmapped key can never appear as pressed.
        QTest::newRow("unknown key") << int(Qt::Key_unknown) << none << 0;
        QTest::newRow("a media key") << int(Qt::Key_VolumeUp) << none << 0;
        QTest::newRow("negative") << -1 << none << 0;
    }

    void virtualKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, vk);
        // The table holds the modifiers as plain integers, so they are turned back into Qt's flag
        // type here.
        QCOMPARE(KScriptKeys::virtualKey(key, Qt::KeyboardModifiers(modifiers)), vk);
    }

    // Only keys that reach the program's windows count; leaving the
    // program forgets them; hostile numbers answer false.
    void keysOfTheProgramsWindows()
    {
        KScriptKeys *keys = KScriptKeys::instance();
        // Must come before the first key event, or the presses below would go unnoticed. The
        // clear() after it drops keys recorded earlier in the shared instance.
        keys->install();
        keys->clear();
        QWidget w;
        w.show();
        QVERIFY(!js()->isKeyPress(0x41));
        QTest::keyPress(&w, Qt::Key_A);
        QVERIFY(js()->isKeyPress(0x41));
        // One pressed key must not make its neighbour count as pressed.
        QVERIFY(!js()->isKeyPress(0x42));
        QTest::keyRelease(&w, Qt::Key_A);
        QVERIFY(!js()->isKeyPress(0x41));
        QTest::keyPress(&w, Qt::Key_F5);
        // F5 is 0x70 + 4 = 0x74.
        QVERIFY(js()->isKeyPress(0x74));
        // F5 is deliberately not released. When the user switches to another program the release
        // goes there, so without forgetting keys at this point F5 would count as held from then
        // on.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &deactivate);
        QVERIFY(!js()->isKeyPress(0x74));
        // These are values a script could pass: zero, negative numbers, both sides of the 255 to
        // 256 boundary and the extremes of int. None may be used as an index without a range
        // check.
        for (int bad : {-1, 0, 255, 256, INT_MAX, INT_MIN})
            QVERIFY(!js()->isKeyPress(bad));
    }
};

// Supplies main() with an application object, which the widget, the event processing and qApp
// above depend on.
QTEST_MAIN(TestScriptEditor)
#include "test_scripteditor.moc"

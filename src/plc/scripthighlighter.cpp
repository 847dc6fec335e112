#include "scripthighlighter.h"

#include <QQuickTextDocument>
#include <QTextDocument>

namespace {

QTextCharFormat boldFormat(const QColor &colour)
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setForeground(colour);
    return f;
}

} // namespace

QStringList ScriptHighLighter::keywords()
{
    // The pieces join into one string that is split at single spaces, so each piece but the last
    // must end with a space or two keywords would merge.
    return QStringLiteral(
               "abstract async await boolean break byte case catch char class const continue debugger default delete "
               "do double else enum export extends final finally float for function goto if implements import in "
               "instanceof int interface let long native new null of package private protected public return short "
               "static super switch synchronized this throw throws transient try typeof var void volatile while with "
               "true false prototype yield")
        .split(QLatin1Char(' '));
}

QStringList ScriptHighLighter::operatorPatterns()
{
    // Each character of an operator takes exactly three places, as in [+][+] for ++; the
    // constructor relies on that width.
    return QStringLiteral("[+] [-] [*] [/] [%] [+][+] [-][-] [=][=] [=][=][=] [!][=] [!][=][=] [<] [>] [<][=] "
                          "[>][=] [&][&] [|][|] [!] [(] [)] [{] [}] [&] [|] [^] [>][>] [<][<] [>][>][>] [~] [=] "
                          "[+] [-][=] [/][=] [%][=] [?] [:] [,] [;] [[] []]")
        .split(QLatin1Char(' '));
}

ScriptHighLighter::ScriptHighLighter(QObject *parent)
    : QSyntaxHighlighter(parent)
    , m_identifier(QStringLiteral("\\b[A-Za-z0-9_]+"))
    , m_commentStart(QStringLiteral("/\\*"))
    , m_commentEnd(QStringLiteral("\\*/"))
{
    // Painted before the rules, so it remains only on names that no later rule recolours.
    m_identifierFormat = boldFormat(QColor(0xff, 0x00, 0x00));
    const QTextCharFormat member = boldFormat(QColor(0x80, 0x00, 0x80));
    const QTextCharFormat quotation = boldFormat(QColor(0x80, 0x00, 0x00));
    const QTextCharFormat function = boldFormat(QColor(0x00, 0x00, 0xff));
    const QTextCharFormat keyword = boldFormat(QColor(0x00, 0x00, 0x80));
    const QTextCharFormat op = boldFormat(QColor(QStringLiteral("grey")));
    const QTextCharFormat number = boldFormat(QColor(0x80, 0x80, 0x00));
    const QTextCharFormat comment = boldFormat(QColor(0x00, 0x80, 0x00));
    m_multiLineCommentFormat = comment;

    auto rule = [this](const QString &pattern, const QTextCharFormat &format) {
        m_rules.append(Rule{QRegularExpression(pattern), format});
    };
    // The closing \b needs a word character right after the colon: "a:b" matches, "a: b" does not.
    rule(QStringLiteral("\\b[A-Za-z]+:\\b"), member);
    rule(QStringLiteral("\\b[A-Za-z]+\\.\\b"), member);
    rule(QStringLiteral("\".*\""), quotation);
    rule(QStringLiteral("'.*'"), quotation);
    // The lookahead leaves the parenthesis out of the match. Keywords come later, so the "if" of
    // "if(" ends in the keyword colour.
    rule(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), function);
    for (const QString &k : keywords())
        rule(QStringLiteral("\\b") + k + QStringLiteral("\\b"), keyword);
    // Each bracketed character of a token is that character itself (so
    // "[^]" is a circumflex, not the start of a negated class).
    for (const QString &o : operatorPatterns()) {
        QString literal;
        // For "[=][=]" the loop reads positions 1 and 4, giving "==".
        for (int i = 1; i < o.size(); i += 3)
            literal += o.at(i);
        rule(QRegularExpression::escape(literal), op);
    }
    rule(QStringLiteral("[0-9]+"), number);
    // Last in the list, so it paints over whatever the other rules coloured up to the end of the
    // line.
    rule(QStringLiteral("//[^\\n]*"), comment);
}

ScriptHighLighter::~ScriptHighLighter() = default;

void ScriptHighLighter::setDocument(QObject *pDoc)
{
    // QML hands out a wrapper object, while the base class needs the QTextDocument inside it.
    if (auto *quick = qobject_cast<QQuickTextDocument *>(pDoc))
        QSyntaxHighlighter::setDocument(quick->textDocument());
    else
        QSyntaxHighlighter::setDocument(qobject_cast<QTextDocument *>(pDoc));
}

void ScriptHighLighter::highlightBlock(const QString &text)
{
    auto colourAll = [this, &text](const QRegularExpression &re, const QTextCharFormat &format) {
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0)
                setFormat(m.capturedStart(), m.capturedLength(), format);
        }
    };
    colourAll(m_identifier, m_identifierFormat);
    for (const Rule &r : qAsConst(m_rules))
        colourAll(r.pattern, r.format);

    // Reset on each pass, so that removing a comment's opening also clears the state that
    // following blocks depend on.
    setCurrentBlockState(0);
    int start = 0;
    // The first block sees a previous state of -1, hence the test against 1. After an open
    // comment, start stays 0 and painting begins at the first character.
    if (previousBlockState() != 1) {
        const QRegularExpressionMatch m = m_commentStart.match(text);
        start = m.hasMatch() ? m.capturedStart() : -1;
    }
    while (start >= 0) {
        const QRegularExpressionMatch end = m_commentEnd.match(text, start);
        int length;
        if (!end.hasMatch()) {
            // The comment runs on: it takes the rest of the text, and the search from the end of
            // the text then ends the loop. An empty line inside a comment passes the state on in
            // the same way.
            setCurrentBlockState(1);
            length = text.length() - start;
        } else {
            length = end.capturedEnd() - start;
        }
        setFormat(start, length, m_multiLineCommentFormat);
        const QRegularExpressionMatch next = m_commentStart.match(text, start + length);
        start = next.hasMatch() ? next.capturedStart() : -1;
    }
}

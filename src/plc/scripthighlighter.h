#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// Syntax highlighting of the script editor: names, labels and members,
// quoted strings, function names, keywords, operators, numbers and comments
// (a /* */ comment may span lines: block state 1 means one is open at the end
// of the block).
class ScriptHighLighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit ScriptHighLighter(QObject *parent = nullptr);
    ~ScriptHighLighter() override;

    // pDoc is a QML text document (QQuickTextDocument) or a QTextDocument;
    // anything else (or null) detaches the highlighter.
    Q_INVOKABLE void setDocument(QObject *pDoc);
    using QSyntaxHighlighter::setDocument;

    // The 65 keywords and 40 operator patterns, in rule order.
    static QStringList keywords();
    static QStringList operatorPatterns();

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QVector<Rule> m_rules;
    QRegularExpression m_identifier;
    QRegularExpression m_commentStart;
    QRegularExpression m_commentEnd;
    QTextCharFormat m_identifierFormat;
    QTextCharFormat m_multiLineCommentFormat;
};

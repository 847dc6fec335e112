#pragma once

#include <QSyntaxHighlighter>

// Syntax highlighting of the script editor.
class ScriptHighLighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit ScriptHighLighter(QObject *parent = nullptr);
    ~ScriptHighLighter() override;

protected:
    void highlightBlock(const QString &text) override;
};

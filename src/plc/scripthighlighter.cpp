#include "scripthighlighter.h"

ScriptHighLighter::ScriptHighLighter(QObject *parent)
    : QSyntaxHighlighter(parent)
{
}

ScriptHighLighter::~ScriptHighLighter() = default;

void ScriptHighLighter::highlightBlock(const QString &)
{
}

#pragma once

// Building automation programs from short texts and reading back what a run
// did from its log lines.

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "kautoplcaction.h"

// One step per text "<depth> <kind> <argument>": P prints the argument, W
// loops the argument times (its text is "W"), V loops too (text "V"), J jumps
// to the argument line, D delays the argument ms, any other kind is the key
// of a step kind with default parameters.
inline QList<AutoPLCActionPtr> makeProgram(const QStringList &lines)
{
    QList<AutoPLCActionPtr> program;
    for (const QString &l : lines) {
        const QStringList f = l.split(QLatin1Char(' '));
        const int depth = f.value(0).toInt();
        const QString kind = f.value(1);
        const QString arg = f.mid(2).join(QLatin1Char(' '));
        AutoPLCActionPtr s;
        QJsonObject p;
        if (kind == QLatin1String("P")) {
            s = AutoPLCSteps::make(QStringLiteral("打印字符"));
            p.insert(QStringLiteral("text"), arg);
        } else if (kind == QLatin1String("W") || kind == QLatin1String("V")) {
            s = AutoPLCSteps::make(QStringLiteral("循环"));
            p.insert(QStringLiteral("text"), kind);
            p.insert(QStringLiteral("time"), arg);
        } else if (kind == QLatin1String("J")) {
            s = AutoPLCSteps::make(QStringLiteral("跳转"));
            p.insert(QStringLiteral("jmpLine"), arg);
        } else if (kind == QLatin1String("D")) {
            s = AutoPLCSteps::make(QStringLiteral("延时"));
            p.insert(QStringLiteral("timeMs"), arg);
        } else {
            s = AutoPLCSteps::make(kind);
        }
        if (!s)
            continue;
        if (!p.isEmpty())
            s->decodeParam(QString::fromUtf8(QJsonDocument(p).toJson()));
        s->deepth = depth;
        program.append(s);
    }
    return program;
}

// The info lines without quotes and indentation; a print step's line is
// reduced to its text.
inline QStringList runTrace(const QStringList &infos)
{
    QStringList out;
    const QString print = QStringLiteral("打印字符: ");
    for (QString l : infos) {
        l.remove(QLatin1Char('"'));
        l = l.trimmed();
        if (l.startsWith(print))
            l = l.mid(print.size());
        out << l;
    }
    return out;
}

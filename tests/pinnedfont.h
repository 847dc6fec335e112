#pragma once

// The font the text tests pin so that glyph outlines are the same on every
// machine: DejaVu Sans from its file (fonts-dejavu-core), loaded once as an
// application font. Empty when the file cannot be read.

#include <QFontDatabase>
#include <QString>
#include <QStringList>

inline QString pinnedSans()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList f = QFontDatabase::applicationFontFamilies(id);
        return f.isEmpty() ? QString() : f.first();
    }();
    return family;
}

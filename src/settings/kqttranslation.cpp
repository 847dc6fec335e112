/*
 * Keeps at most one of Qt's own catalogs installed: each call first removes the one from the call
 * before, then loads and installs the new language's, if there is one.
 */
#include "kqttranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace KQtTranslation {

void install(QCoreApplication *app, int languageType)
{
    // Guarded: the application owns the translator and may delete it first, and this then reads
    // null.
    static QPointer<QTranslator> current;
    if (!app)
        return;
    if (current) {
        app->removeTranslator(current);
        delete current;
    }
    const QString locale = languageType == 0 ? QStringLiteral("zh_CN")
                           : languageType == 2 ? QStringLiteral("ru")
                                               : QString();
    if (locale.isEmpty())
        return;
    auto *tr = new QTranslator(app);
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!tr->load(QStringLiteral("qt_") + locale, dir)) {
        qInfo().noquote() << "Qt's own translation" << locale << "not found in" << dir;
        delete tr;
        return;
    }
    app->installTranslator(tr);
    current = tr;
}

} // namespace KQtTranslation

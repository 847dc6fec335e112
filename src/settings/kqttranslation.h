#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons of its dialogs, its context menus) in
// the interface language: Qt's catalog of that language where the system has
// it (Debian's qttranslations5-l10n), none for English. Without the catalog
// those texts stay English.
namespace KQtTranslation {

// Replaces the catalog installed before with the one of languageType (0
// Chinese, 1 English, 2 Russian; any other value installs none).
void install(QCoreApplication *app, int languageType);

} // namespace KQtTranslation

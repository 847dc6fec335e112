#pragma once

// The few things the log needs from the settings layer and from the user
// interface, kept in one place.

#include <QString>

#include <functional>

namespace VxLogServices {

// Retention period of the run log in days (settings `logSaveDays`).
int logSaveDays();

// A modal warning box with one OK button (through the program's message-box
// service, which also raises the settings flag that a box is open).
void warningBox(const QString &title, const QString &text);

// Save-file question: caption, proposed path, filter -> chosen path, or an
// empty text when the user cancelled.
QString saveFileName(const QString &caption, const QString &proposedPath, const QString &filter);

// Replacement of the save-file question for headless runs; an empty function
// restores the dialog.
void setSaveFileNameProvider(
    std::function<QString(const QString &caption, const QString &proposedPath, const QString &filter)> provider);

} // namespace VxLogServices

#pragma once

#include <QString>

// A message for the operator before the application object exists: always on
// the standard error stream, and as a message box when a display is there.
// The box is shown by a short-lived child process, so a display that cannot
// be reached never takes the program down with it.
namespace KEarlyMessage {

// Writes "caption: text" to standard error and, when a display exists, shows
// an information box with the caption and the text; returns when it is closed.
void show(const QString &caption, const QString &text);

// True when a message box can be shown before the application object exists:
// a display is named and the platform is not a headless one.
bool canShowBox();

} // namespace KEarlyMessage

#pragma once

// Small services beside the cutter: the warning box of the confirmation
// prompts, and the folder question of the card-log fetch.

#include <QString>

#include <functional>

class QWidget;

// A warning box with the given buttons; the pressed button comes back. While
// it is open the setting isMessageBoxPopping reads true. The box belongs to
// the application's message service (parent is not used).
int messageBoxWarning(QWidget *parent, const QString &title, const QString &text, int buttons, int defaultButton);

namespace KCutterServices {
// Asks for an existing folder; an empty answer means cancelled. Without one
// set, the platform's folder dialog asks.
using FolderChooser = std::function<QString()>;
void setFolderChooser(FolderChooser chooser);
QString chooseFolder();

// The card files of the log fetch: the card's file index and the local name
// (beginning with the separator) in the chosen folder.
struct CardLogFile
{
    int cardIndex;
    const char *localName;
};
constexpr CardLogFile cardLogFiles[] = {
    {1, "/upload.cfg"},
    {5, "/lastcnc.txt"},
    {6, "/dbglog.txt"},
    {7, "/lastcmd.txt"},
};
} // namespace KCutterServices

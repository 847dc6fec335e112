#include "kactiondispatch.h"
#include "settings/kusersetting.h"
#include <QFileInfo>
void KActionDispatch::newFile() { notAvailable("newFile"); }
void KActionDispatch::openFile(bool) { notAvailable("openFile"); }
void KActionDispatch::openFile() { openFile(true); }
bool KActionDispatch::openFile(const QString &filename, bool autoFitCenter) { return openFile(filename, autoFitCenter, true); }
bool KActionDispatch::openFile(const QString &filename) { return openFile(filename, true, true); }
bool KActionDispatch::openFile(const QString &filename, bool, bool)
{
    setBeInOpenFile(true);
    KUserSetting *setting = KUserSetting::instance();
    const bool exists = QFileInfo(filename).isFile();
    setting->setRecentFile(recentAfterOpen(setting->recentFile(), filename, exists ? OpenOutcome::Opened : OpenOutcome::Missing));
    setBeInOpenFile(false);
    return exists;
}
QStringList KActionDispatch::recentAfterOpen(const QStringList &recent, const QString &path, OpenOutcome outcome)
{
    QStringList list = recent;
    if (outcome == OpenOutcome::Opened) {
        const int at = list.indexOf(path);
        if (at >= 0) list.removeAt(at);
        list.prepend(path);
        while (list.size() > recentFileLimit) list.removeLast();
    } else if (outcome == OpenOutcome::Missing) {
        list.removeAll(path);
    }
    return list;
}
void KActionDispatch::saveFile() { notAvailable("saveFile"); }
bool KActionDispatch::saveFile(const QString &) { notAvailable("saveFile"); return false; }
void KActionDispatch::importFile() { notAvailable("importFile"); }
void KActionDispatch::importFile(const QString &) { notAvailable("importFile"); }
void KActionDispatch::importImage() { notAvailable("importImage"); }
bool KActionDispatch::ensureToClose() { return true; }
void KActionDispatch::printData() {}
void KActionDispatch::toPasteEntitysState() {}
void KActionDispatch::copyProcessParamTo(int, int) {}
void KActionDispatch::setFileDialogs(const FileDialogs &) {}
KActionDispatch::FileDialogs KActionDispatch::fileDialogs() { return {}; }

#pragma once

// KDxfFileDialog: the open dialog with preview (DxfFileDialog.qml, 1000 x 500,
// a file browser on the left, the preview pane KDxfPreView and its size and
// count line on the right, the "开启预览" check box). getOpenFileName runs it
// modally and gives the chosen path, empty when the operator cancelled. The
// preview's preload of the quick reader survives only for the file chosen.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class KDxfFileDialog : public QObject
{
    Q_OBJECT

public:
    static QString getOpenFileName(QWidget *parent, const QString &title, const QString &startPath,
                                   const QString &filter);

    // The folder the browser starts in: the start path when it is a folder,
    // else its parent (a file opens in its folder, an empty path in the
    // parent of the working directory).
    static QString startDirectory(const QString &startPath);
    // "All files (*.vxc *.dxf);;..." as the list of filters.
    static QStringList filterList(const QString &filter);
    // What the dialog accepts: a typed name (relative to folder, or absolute)
    // that names an existing file wins; else the selected file when it exists;
    // else nothing.
    Q_INVOKABLE static QString acceptedFile(const QString &folder, const QString &typedName,
                                            const QString &selectedFile);
    // The local path of a folder or file URL as the operator reads it
    // (escapes decoded); empty for anything that is not a local file URL.
    Q_INVOKABLE static QString localPath(const QUrl &url);
    // Registers KDxfPreView for QML (module "Varnex.Preview" 1.0).
    static void registerTypes();
};

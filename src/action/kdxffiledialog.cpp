/*
 * Shows the QML open dialog modally and hands back the path it leaves behind. getOpenFileName
 * builds an engine for one call, loads the dialog, fills in title, folder and filters, and blocks
 * in a local event loop until the dialog finishes or its window disappears. The static helpers do
 * the path work: startDirectory and filterList prepare the input, while acceptedFile and localPath
 * are invokables that QML can reach through the context property dxfFileDialog.
 */
#include "kdxffiledialog.h"

#include "document/kdocument.h"
#include "view/kdxfpreview.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QWidget>

#include <memory>

void KDxfFileDialog::registerTypes()
{
    // The static initialiser runs once per process, so opening the dialog again does not register
    // the type twice.
    static const bool registered = [] {
        qmlRegisterType<KDxfPreView>("Varnex.Preview", 1, 0, "KDxfPreView");
        return true;
    }();
    Q_UNUSED(registered)
}

QString KDxfFileDialog::startDirectory(const QString &startPath)
{
    QDir dir(startPath.isEmpty() ? QDir::currentPath() : startPath);
    if (startPath.isEmpty() || !QFileInfo(startPath).isDir())
        dir.cdUp();
    return dir.absolutePath();
}

QStringList KDxfFileDialog::filterList(const QString &filter)
{
    QStringList out;
    for (const QString &part : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        out.append(part.trimmed());
    return out;
}

QString KDxfFileDialog::acceptedFile(const QString &folder, const QString &typedName, const QString &selectedFile)
{
    const QString name = typedName.trimmed();
    if (!name.isEmpty()) {
        const QFileInfo typed(QDir(folder), name);
        if (typed.isFile())
            return typed.absoluteFilePath();
    }
    QString selected = selectedFile;
    // A file URL becomes a local path first, because QFileInfo would take the URL text itself as a
    // file name.
    if (selected.startsWith(QLatin1String("file:")))
        selected = QUrl(selected).toLocalFile();
    if (!selected.isEmpty() && QFileInfo(selected).isFile())
        return QFileInfo(selected).absoluteFilePath();
    return QString();
}

QString KDxfFileDialog::localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString KDxfFileDialog::getOpenFileName(QWidget *parent, const QString &title, const QString &startPath,
                                        const QString &filter)
{
    registerTypes();
    QQmlEngine engine;
    KDxfFileDialog helper;
    engine.rootContext()->setContextProperty(QStringLiteral("dxfFileDialog"), &helper);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/src/resource/DxfFileDialog.qml")));
    // Declared after the engine, the helper and the component, so the dialog object is destroyed
    // before the things it uses.
    std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
    if (!root) {
        qWarning().noquote() << component.errorString();
        return QString();
    }
    component.completeCreate();
    root->setProperty("title", title);
    root->setProperty("folder", QUrl::fromLocalFile(startDirectory(startPath)));
    root->setProperty("nameFilters", QVariant::fromValue(filterList(filter)));

    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        return QString();
    if (parent && parent->windowHandle())
        window->setTransientParent(parent->windowHandle());

    QString chosen;
    QEventLoop loop;
    QObject::connect(root.get(), SIGNAL(finished(QString)), &loop, SLOT(quit()));
    // A window closed without a finished signal must end the loop too, or exec would not return.
    QObject::connect(window, &QWindow::visibleChanged, &loop, [&loop, window] {
        if (!window->isVisible())
            loop.quit();
    });
    window->show();
    loop.exec();
    chosen = root->property("selectedFile").toString();
    window->hide();
    // A preload read from any other file than the chosen one is of no use.
    KDocument::dropQuickPreload(chosen);
    return chosen;
}

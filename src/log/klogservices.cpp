/*
 * Answers the log's requests by forwarding them to the settings object, the message-box service
 * and the file dialog. The save-file question alone keeps state, a replaceable provider that is
 * asked before the dialog.
 */
#include "klogservices.h"

#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include <QApplication>
#include <QFileDialog>
#include <QMutex>

namespace VxLogServices {

namespace {
QMutex s_hookLock;
std::function<QString(const QString &, const QString &, const QString &)> s_fileNameProvider;
} // namespace

int logSaveDays()
{
    return KUserSetting::instance()->logSaveDays();
}

void warningBox(const QString &title, const QString &text)
{
    KMessageService::warning(title, text, KMessageService::Ok, KMessageService::Ok);
}

QString saveFileName(const QString &caption, const QString &proposedPath, const QString &filter)
{
    std::function<QString(const QString &, const QString &, const QString &)> provider;
    {
        // Only the copy is made under the lock. The provider runs after its release, so it may
        // itself call setSaveFileNameProvider without blocking on this non-recursive mutex.
        QMutexLocker lock(&s_hookLock);
        provider = s_fileNameProvider;
    }
    if (provider)
        return provider(caption, proposedPath, filter);
    // A file dialog needs a QApplication; without one the answer is the empty text that also means
    // cancelled.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    return QFileDialog::getSaveFileName(nullptr, caption, proposedPath, filter);
}

void setSaveFileNameProvider(std::function<QString(const QString &, const QString &, const QString &)> provider)
{
    QMutexLocker lock(&s_hookLock);
    s_fileNameProvider = std::move(provider);
}

} // namespace VxLogServices

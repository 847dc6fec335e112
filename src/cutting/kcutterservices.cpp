#include "kcutterservices.h"

#include "kcutter.h"
#include "kcuttingprocess.h"
#include "device/kheightcontroller.h"
#include "motion/kmotionmanager.h"
#include "settings/kmessageservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {
QMutex &chooserMutex()
{
    static QMutex m;
    return m;
}
KCutterServices::FolderChooser &chooserSlot()
{
    static KCutterServices::FolderChooser chooser;
    return chooser;
}
} // namespace

int messageBoxWarning(QWidget *, const QString &title, const QString &text, int buttons, int defaultButton)
{
    return KMessageService::warning(title, text, buttons, defaultButton);
}

void KCutterServices::setFolderChooser(FolderChooser chooser)
{
    QMutexLocker lock(&chooserMutex());
    chooserSlot() = std::move(chooser);
}

QString KCutterServices::chooseFolder()
{
    FolderChooser chooser;
    {
        QMutexLocker lock(&chooserMutex());
        chooser = chooserSlot();
    }
    if (chooser)
        return chooser();
    return QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
}

void KCutter::getMccLog()
{
    const QString folder = KCutterServices::chooseFolder();
    if (folder.isEmpty())
        return;
    KMotionManager *mm = KMotionManager::instance();
    for (const KCutterServices::CardLogFile &f : KCutterServices::cardLogFiles)
        mm->fileUpload(folder + QString::fromLatin1(f.localName), f.cardIndex);
}

void KCutter::waitCHCToIdle()
{
    KHeightController *chc = KHeightController::instance();
    KCuttingProcess *job = m_process;
    const bool onJobThread = job && QThread::currentThread() == job;
    if (isRunning() && job && job->isRunning()) {
        // The job's own wait: it also ends when the job is asked to stop. On
        // the job's thread the abort goes on to the job, which ends.
        if (onJobThread) {
            chc->waitCuttingInPlace(job->stopFlag(), true);
            return;
        }
        try {
            chc->waitCuttingInPlace(job->stopFlag(), true);
        } catch (const QString &text) {
            qInfo().noquote() << text;
        }
        return;
    }
    if (chc->ConnTimeOut() <= 0 || !chc->enable())
        return;
    // Outside a job the wait ends on the cutter's stop, on a silent link and
    // after a minute; the caller (a hook, a script, the window) gets no throw.
    m_headWaitStop = false;
    try {
        chc->waitCuttingInPlace(m_headWaitStop, true);
    } catch (const QString &text) {
        qInfo().noquote() << text;
    }
}

void KCutter::systemReConnect()
{
}

void KCutter::popupWarning(QString str)
{
    auto box = [str] { KMessageService::warning(QStringLiteral("Varnex"), str, KMessageService::Ok); };
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, box, Qt::BlockingQueuedConnection);
    else
        box();
}

void KCutter::genProgressBar()
{
    cuttingProcess()->genProgressBar();
}

void KCutter::reflushCutView()
{
    cuttingProcess()->reflushCutView();
}

/*
 * Answers each prompt from its provider when one is set, otherwise from a widget dialog, and with
 * an empty string when the application has no widgets.
 */
#include "kvisionprompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>

namespace KVisionPrompts {

namespace {

// Guards the three slots below, so that one can be replaced while another thread prompts.
QMutex s_lock;
TextProvider s_text;
FileProvider s_open;
FileProvider s_save;

bool widgetsAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Copies the slot under the lock and lets the caller run the copy after unlocking, so a provider
// may itself prompt or set a provider without deadlocking.
template<typename F>
F current(const F &slot)
{
    QMutexLocker lock(&s_lock);
    return slot;
}

} // namespace

QString askText(const QString &label, const QString &proposed)
{
    if (const TextProvider p = current(s_text))
        return p(label, proposed);
    if (!widgetsAvailable())
        return QString();
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QString(), label, QLineEdit::Normal, proposed, &ok);
    // An accepted but empty line looks the same as a cancel to the caller.
    return ok ? text : QString();
}

QString askOpenFile(const QString &title, const QString &filter)
{
    if (const FileProvider p = current(s_open))
        return p(title, filter);
    if (!widgetsAvailable())
        return QString();
    return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
}

QString askSaveFile(const QString &title, const QString &filter)
{
    if (const FileProvider p = current(s_save))
        return p(title, filter);
    if (!widgetsAvailable())
        return QString();
    return QFileDialog::getSaveFileName(nullptr, title, QString(), filter);
}

void setTextProvider(TextProvider provider)
{
    QMutexLocker lock(&s_lock);
    s_text = std::move(provider);
}

void setOpenFileProvider(FileProvider provider)
{
    QMutexLocker lock(&s_lock);
    s_open = std::move(provider);
}

void setSaveFileProvider(FileProvider provider)
{
    QMutexLocker lock(&s_lock);
    s_save = std::move(provider);
}

} // namespace KVisionPrompts

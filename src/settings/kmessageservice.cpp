/*
 * Answers message box requests in one of three ways: from a scripted queue, through an installed
 * presenter, or with a fallback button. The four named calls all lead to show(), which translates
 * the texts, picks the way under the mutex and then works unlocked. Mode, queue, presenter and the
 * list of asked boxes live in one shared state, which is created at first use and reads the
 * environment then.
 */
#include "kmessageservice.h"

#include "ksavefile.h"
#include "kshowntext.h"
#include "kusersetting.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

struct ServiceState
{
    QMutex mutex;
    KMessageService::Presenter presenter;
    bool scripted = false;
    QList<int> answers;
    QList<KMessageService::Request> asked;
    QString recordFile;
    QByteArray recordText;
    int depth = 0; // boxes open (a box may be raised while another is up)

    ServiceState()
    {
        // Being set is enough: an empty variable also switches scripted mode on, with no queued
        // answers. The record file is read only inside this branch, so it has no effect on its
        // own.
        if (qEnvironmentVariableIsSet("VARNEX_SCRIPTED_MESSAGES")) {
            scripted = true;
            const QStringList names = qEnvironmentVariable("VARNEX_SCRIPTED_MESSAGES")
                                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &n : names) {
                // Runs while the static in state() is still being built, so buttonFromName() must
                // not call state(). Unknown names are left out of the queue, which moves the later
                // answers one box forward.
                const int b = KMessageService::buttonFromName(n.trimmed());
                if (b < 0)
                    qWarning() << "VARNEX_SCRIPTED_MESSAGES: unknown button" << n;
                else
                    answers.append(b);
            }
            recordFile = qEnvironmentVariable("VARNEX_MESSAGE_RECORD");
        }
    }
};

ServiceState &state()
{
    // Built at the first call, and the language guarantees that this happens once even with
    // several threads.
    static ServiceState s;
    return s;
}

// The record is rewritten whole, atomically, after every box.
void writeRecord(const QString &fileName, const QByteArray &data)
{
    QString error;
    if (!VxSaveFile::write(fileName, data, &error))
        qWarning() << "message record cannot be written:" << fileName << error;
}

QByteArray recordLine(const KMessageService::Request &r)
{
    // Line feeds become a visible backslash and n, and tabs become blanks, so a box stays one line
    // with four tab-separated fields. The answer is written in decimal, so Ok appears as 1024.
    auto flat = [](QString s) {
        return s.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1Char(' '));
    };
    return (KMessageService::kindName(r.kind) + QLatin1Char('\t') + flat(r.title) + QLatin1Char('\t')
            + flat(r.text) + QLatin1Char('\t') + QString::number(r.answer) + QLatin1Char('\n'))
        .toUtf8();
}

} // namespace

int KMessageService::question(const QString &title, const QString &text, int buttons, int defaultButton)
{
    return show(Question, title, text, buttons, defaultButton);
}

int KMessageService::warning(const QString &title, const QString &text, int buttons, int defaultButton)
{
    return show(Warning, title, text, buttons, defaultButton);
}

int KMessageService::information(const QString &title, const QString &text, int buttons, int defaultButton)
{
    return show(Information, title, text, buttons, defaultButton);
}

int KMessageService::critical(const QString &title, const QString &text, int buttons, int defaultButton)
{
    return show(Critical, title, text, buttons, defaultButton);
}

int KMessageService::show(Kind kind, const QString &sourceTitle, const QString &sourceText, int buttons,
                          int defaultButton)
{
    // A box shows its texts in the operator's language, also those the code
    // keeps in Chinese.
    const QString title = KShownText::translate(sourceTitle);
    const QString text = KShownText::translate(sourceText);
    ServiceState &s = state();
    KUserSetting *setting = KUserSetting::instance();

    // The mutex covers only the shared state. It is not recursive, so it must be released before
    // the flag setter or the presenter runs: a second box raised from there would otherwise
    // deadlock in show().
    QMutexLocker lock(&s.mutex);
    if (s.scripted) {
        // The request starts with the fallback answer, which a queued one replaces. Queued answers
        // are taken as they are, without a check that the box offers that button.
        Request r{kind, title, text, buttons, defaultButton, fallbackAnswer(buttons, defaultButton)};
        if (!s.answers.isEmpty())
            r.answer = s.answers.takeFirst();
        s.asked.append(r);
        const QString recordFile = s.recordFile;
        if (!recordFile.isEmpty())
            s.recordText += recordLine(r);
        // Copied under the lock so that the file can be written after it is released.
        const QByteArray recordText = s.recordText;
        lock.unlock();
        // The flag is raised and lowered as for a real box.
        setting->setIsMessageBoxPopping(true);
        qInfo().noquote() << "message box (scripted)" << kindName(kind) << title << text << "->" << r.answer;
        if (!recordFile.isEmpty())
            writeRecord(recordFile, recordText);
        setting->setIsMessageBoxPopping(false);
        return r.answer;
    }
    // A copy, so that replacing the presenter while a box is open does not destroy the function
    // being run.
    const Presenter presenter = s.presenter;
    ++s.depth;
    lock.unlock();

    setting->setIsMessageBoxPopping(true);
    int answer;
    if (presenter) {
        answer = presenter(kind, title, text, buttons, defaultButton);
    } else {
        answer = fallbackAnswer(buttons, defaultButton);
        qWarning().noquote() << "message box without presenter:" << kindName(kind) << title << text << "->"
                             << answer;
    }

    lock.relock();
    // With a second box raised over the first, depth goes 1, 2, 1, 0. Closing the inner box leaves
    // the flag up, and only the last one to close lowers it.
    const bool last = --s.depth == 0;
    lock.unlock();
    if (last)
        setting->setIsMessageBoxPopping(false);
    return answer;
}

void KMessageService::setPresenter(Presenter presenter)
{
    QMutexLocker lock(&state().mutex);
    state().presenter = std::move(presenter);
}

KMessageService::Presenter KMessageService::presenter()
{
    QMutexLocker lock(&state().mutex);
    return state().presenter;
}

void KMessageService::setScripted(const QList<int> &answers)
{
    QMutexLocker lock(&state().mutex);
    // Replaces answers still queued and forgets earlier requests. The text gathered for the record
    // file is kept.
    state().scripted = true;
    state().answers = answers;
    state().asked.clear();
}

void KMessageService::enqueueAnswer(int answer)
{
    QMutexLocker lock(&state().mutex);
    state().answers.append(answer);
}

void KMessageService::stopScripted()
{
    QMutexLocker lock(&state().mutex);
    // The asked list is left alone, so it can still be read after scripted mode ends.
    state().scripted = false;
    state().answers.clear();
}

bool KMessageService::isScripted()
{
    QMutexLocker lock(&state().mutex);
    return state().scripted;
}

QList<KMessageService::Request> KMessageService::asked()
{
    QMutexLocker lock(&state().mutex);
    return state().asked;
}

void KMessageService::clearAsked()
{
    QMutexLocker lock(&state().mutex);
    state().asked.clear();
}

int KMessageService::fallbackAnswer(int buttons, int defaultButton)
{
    if (defaultButton != NoButton)
        return defaultButton;
    // The lowest set bit wins: Yes | No is 0x14000, whose lowest bit is 14, giving Yes (0x4000).
    // The loop stops before bit 31, the sign bit of a 32-bit int. With no bits set the answer is
    // NoButton.
    for (int bit = 0; bit < 31; ++bit)
        if (buttons & (1 << bit))
            return 1 << bit;
    return NoButton;
}

int KMessageService::buttonFromName(const QString &name)
{
    static const struct
    {
        const char *name;
        int value;
    } names[] = {{"NoButton", NoButton}, {"Ok", Ok},         {"Save", Save},         {"SaveAll", SaveAll},
                 {"Open", Open},         {"Yes", Yes},       {"YesToAll", YesToAll}, {"No", No},
                 {"NoToAll", NoToAll},   {"Abort", Abort},   {"Retry", Retry},       {"Ignore", Ignore},
                 {"Close", Close},       {"Cancel", Cancel}, {"Discard", Discard},   {"Help", Help},
                 {"Apply", Apply},       {"Reset", Reset},   {"RestoreDefaults", RestoreDefaults}};
    for (const auto &n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    // Base 0 picks the base from the prefix, so "1024" and "0x400" both give 1024, while a leading
    // zero means octal. Numbers need not match a known button, but negative ones are rejected,
    // which keeps -1 free to mean unknown.
    bool ok = false;
    const int v = name.toInt(&ok, 0);
    return ok && v >= 0 ? v : -1;
}

QString KMessageService::kindName(Kind kind)
{
    switch (kind) {
    case Question: return QStringLiteral("question");
    case Warning: return QStringLiteral("warning");
    case Information: return QStringLiteral("information");
    case Critical: return QStringLiteral("critical");
    }
    return QString();
}

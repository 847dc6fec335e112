#include "kstopsignals.h"

#include "kstartup.h"

#include "cutting/kcutter.h"
#include "cutting/kcutterdispatch.h"
#include "settings/kmessageservice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Longest wait for a stopped job to end before the window is closed.
const int kJobStopTimeoutMs = 30000;

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_received = 0;
QPointer<KStopSignals> g_instance;

void onStopSignal(int sig)
{
    if (g_received) {
        // The second one: end now, as that signal ends a process.
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(sig, &dfl, nullptr);
        ::raise(sig);
        return;
    }
    g_received = sig;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // Non-blocking: a full pipe (impossible with one byte) never blocks here.
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// A box that stood before the signal came (a question nobody has answered)
// blocks every window beneath it: their close would never be delivered, and
// the program would wait on the box for ever. Such boxes are closed first,
// each with its Esc answer (a question's no), so that nothing the operator
// did not choose is started; their callers go on from there.
void closeStandingBoxes()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        for (int guard = 0; guard < 16; ++guard) {
            // (a box that deletes itself on close leaves a null pointer)
            const QPointer<QWidget> box = QApplication::activeModalWidget();
            if (!box)
                break;
            KStartupTrace::record(QStringLiteral("signal closes a box"));
            box->close();
            if (box && box->isVisible()) {
                if (auto *dialog = qobject_cast<QDialog *>(box.data()))
                    dialog->reject();
                else
                    box->hide();
            }
            if (box && QApplication::activeModalWidget() == box)
                break;
        }
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (int guard = 0; guard < 16; ++guard) {
            QWindow *modal = QGuiApplication::modalWindow();
            if (!modal)
                break;
            modal->close();
            if (QGuiApplication::modalWindow() == modal)
                break;
        }
    }
}

} // namespace

KStopSignals::KStopSignals(QObject *parent)
    : QObject(parent)
{
}

bool KStopSignals::install(QObject *parent)
{
    if (g_instance)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        std::fprintf(stderr, "stop signals: no socket pair: %s\n", std::strerror(errno));
        return false;
    }
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    auto *self = new KStopSignals(parent);
    self->m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, self);
    connect(self->m_notifier, &QSocketNotifier::activated, self, &KStopSignals::readSignal);
    g_instance = self;

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kStopSignals)
        sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : kStopSignals) {
        if (::sigaction(sig, &sa, nullptr) != 0) {
            std::fprintf(stderr, "stop signals: cannot handle %s: %s\n", qPrintable(signalName(sig)),
                         std::strerror(errno));
            ok = false;
        }
    }
    return ok;
}

void KStopSignals::eventLoopStarted()
{
    if (!g_instance)
        return;
    g_instance->m_loopRunning = true;
    if (g_instance->m_stopPending) {
        g_instance->m_stopPending = false;
        g_instance->stop();
    }
}

QString KStopSignals::signalName(int sig)
{
    switch (sig) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(sig);
    }
}

void KStopSignals::readSignal()
{
    unsigned char byte = 0;
    bool got = false;
    while (::read(g_pipe[0], &byte, 1) == 1)
        got = true;
    if (!got)
        return;
    KStartupTrace::record(QStringLiteral("signal ") + signalName(byte));
    if (m_loopRunning)
        stop();
    else
        m_stopPending = true;
}

// The answer a box of the close gets when a stop signal closes the window:
// nobody may be there to answer it, and a box that waits keeps the program
// from ending. The closing question is answered yes; the question about
// unsaved drawing changes no (the drawing is left as it was last saved).
int KStopSignals::answerWhileStopping(int buttons, int defaultButton)
{
    using S = KMessageService;
    if ((buttons & S::Yes) && (buttons & S::No) && (buttons & S::Cancel))
        return S::No;
    if (buttons & S::Yes)
        return S::Yes;
    if (buttons & S::Ok)
        return S::Ok;
    return S::fallbackAnswer(buttons, defaultButton);
}

void KStopSignals::stop()
{
    // A job under way is stopped first, as the stop button stops it (laser
    // and gas off, the machine-moving hint gone), and its end is waited for:
    // the close would refuse while it runs, and a second signal would leave
    // the machine as it was.
    KCutter *cutter = KCutter::instance();
    if (cutter->isRunning()) {
        KStartupTrace::record(QStringLiteral("signal stops the job"));
        KCutterDispatch::instance()->stop();
        const QDeadlineTimer deadline(kJobStopTimeoutMs);
        while (cutter->isRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (cutter->isRunning())
            qWarning().noquote() << QStringLiteral("停止信号：作业 %1 ms 内未结束").arg(kJobStopTimeoutMs);
    }
    // The windows close as the operator closes them: the main window's close
    // handler decides, and the last window closing ends the event loop. Its
    // boxes are answered here, not shown (see answerWhileStopping).
    const KMessageService::Presenter shown = KMessageService::presenter();
    KMessageService::setPresenter([](KMessageService::Kind kind, const QString &title, const QString &text,
                                     int buttons, int defaultButton) {
        const int answer = answerWhileStopping(buttons, defaultButton);
        KStartupTrace::record(QStringLiteral("signal answers\t") + text);
        qWarning().noquote() << "closing on a stop signal:" << KMessageService::kindName(kind) << title << text
                             << "->" << answer;
        return answer;
    });
    closeStandingBoxes();
    bool closing = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible()) {
                window->close();
                closing = true;
            }
        }
    }
    KMessageService::setPresenter(shown);
    if (!closing)
        QCoreApplication::quit();
}

/*
 * Writes the message as text first, so it is out whatever happens to the box, and then forks a
 * child that builds its own QApplication for the box while the parent waits.
 */
#include "kearlymessage.h"

#include <QApplication>
#include <QMessageBox>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace KEarlyMessage {

bool canShowBox()
{
    // The child needs an application object of its own, and Qt allows only one per process.
    if (QCoreApplication::instance())
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc"))
        return false;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

void show(const QString &caption, const QString &text)
{
    const QByteArray line = (caption + QStringLiteral(": ") + text + QLatin1Char('\n')).toUtf8();
    if (std::fwrite(line.constData(), 1, size_t(line.size()), stderr) != size_t(line.size()))
        std::perror("stderr");
    std::fflush(stderr);

    if (!canShowBox())
        return;
    // Text still buffered at the fork would exist in both processes and could come out twice.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        // The child only shows the box; a crash there is no crash of ours.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            std::signal(sig, SIG_DFL);
        // QApplication keeps referring to argc and argv, so they must live as long as app.
        int argc = 1;
        char name[] = "Varnex";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
        ::_exit(0);
    }
    // The status is not looked at: a child that crashed counts like a closed box.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace KEarlyMessage

#pragma once

// Cancellation of a drawing read that runs off the GUI thread (the open
// dialog's preview). The reading thread installs its flag for the time of
// one read; the readers poll it between records and give up with
// KImportCancelled once it is set. On a thread without a flag nothing is
// ever cancelled.

#include <atomic>
#include <stdexcept>

class KImportCancelled : public std::runtime_error
{
public:
    KImportCancelled()
        : std::runtime_error("the read was cancelled")
    {
    }
};

class KImportCancel
{
public:
    // Installs flag on this thread until the scope ends.
    class Scope
    {
    public:
        explicit Scope(const std::atomic<bool> *flag);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const std::atomic<bool> *m_previous;
    };

    // True when this thread's read has been asked to stop.
    static bool requested();
    // Throws KImportCancelled when requested.
    static void check();
};

#pragma once

// What a thread that runs hooks keeps of its own: the frozen lists of its job
// and the hooks it is inside of. Used by the manager and the hook nodes only.

#include "customprocess.h"

#include <QJsonArray>

namespace VxPlcRun {

// The list a run of the hook goes through on this thread: the job's frozen
// copy inside a job frame, else the hook's current one.
CustomProcess::StepsPtr stepsFor(const CustomProcess *hook);

// Marks a hook as running on this thread for the life of the object; ok() is
// false (and nothing is marked) when the hook already runs here, that is when
// the run would call itself.
class Entered
{
public:
    explicit Entered(const CustomProcess *hook);
    ~Entered();
    Entered(const Entered &) = delete;
    Entered &operator=(const Entered &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// The entries of a stored list, made with the catalogue.
QList<CustomActionPtr> entriesFromJson(const QJsonArray &array);

} // namespace VxPlcRun

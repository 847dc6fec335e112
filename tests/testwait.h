#pragma once

// Waits in the event loop until a condition holds or the time is up; true when
// it held. Shared by the tests that wait for jobs, the card and the window.

#include <QElapsedTimer>
#include <QTest>

#include <functional>

inline bool waitFor(const std::function<bool()> &f, int ms, int stepMs = 2)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (f())
            return true;
        QTest::qWait(stepMs);
    }
    return f();
}

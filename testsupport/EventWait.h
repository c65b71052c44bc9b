#pragma once
// Waiting on the event loop of the test's thread for a widget or a peer to catch up: events run
// in waits of 5 ms until the condition holds; false after timeoutMs.

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

namespace tqtest {

inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace tqtest

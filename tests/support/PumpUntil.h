#pragma once

// Waiting on the test's thread for what other threads post to it.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace zt::test {

// Delivers posted messages until `done` holds or `ms` has passed; whether
// it held.
template <class Done>
bool pumpUntil(Done done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zt::test

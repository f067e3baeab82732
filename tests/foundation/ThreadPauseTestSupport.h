#pragma once

#include "support/LogCapture.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace zt::test {

using namespace std::chrono_literals;

// Polls until `condition` holds. False after `limit`, so that a worker that
// never gets there fails the test instead of stalling the whole run.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

// Runs `work` on a helper thread. False when it has not returned within
// `limit`: the helper is then abandoned, the test fails, and the run goes on.
inline bool returnsWithin(std::function<void()> work, std::chrono::milliseconds limit = 10s)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread helper([work = std::move(work), done = std::move(done)]() mutable {
        work();
        done.set_value();
    });
    if (finished.wait_for(limit) != std::future_status::ready) {
        helper.detach();
        return false;
    }
    helper.join();
    return true;
}

} // namespace zt::test

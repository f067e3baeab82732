#include "platform/PollWait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>

namespace platform {

PollOutcome pollFirst(const std::vector<int>& fds, int timeoutMs)
{
    std::vector<pollfd> polled(fds.size());
    for (size_t i = 0; i < fds.size(); ++i)
        polled[i] = pollfd{fds[i], POLLIN, 0};

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int wait = timeoutMs < 0 ? -1 : timeoutMs;
    for (;;) {
        const int ready = ::poll(polled.data(), nfds_t(polled.size()), wait);
        if (ready > 0)
            break;
        if (ready == 0)
            return {PollOutcome::TimedOut, -1, 0};
        if (errno != EINTR)
            return {PollOutcome::Failed, -1, errno};
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
    }
    for (size_t i = 0; i < polled.size(); ++i) {
        const short events = polled[i].revents;
        if (events & (POLLERR | POLLNVAL))
            return {PollOutcome::Broken, int(i), 0};
        if (events & POLLIN)
            return {PollOutcome::Ready, int(i), 0};
        if (events & POLLHUP)
            return {PollOutcome::Broken, int(i), 0};
    }
    return {PollOutcome::Failed, -1, EINVAL};
}

} // namespace platform

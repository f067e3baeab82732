#include "platform/NetworkProbe.h"

#include "platform/UniqueFd.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace platform {

namespace {

bool meansNoServer(int error)
{
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH;
}

ProbeResult failed(const char* call, int32_t status)
{
    return {ProbeOutcome::Failed, call, status};
}

// Waits until the connect has an answer; false when the time ran out.
bool waitWritable(int fd, int32_t timeoutMs, int& pollError)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    pollError = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, int(std::max<int64_t>(left, 0)));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR) {
            pollError = errno;
            return true;
        }
    }
}

} // namespace

ProbeResult probeTcpPort(const QByteArray& host, int32_t port, int32_t timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* answers = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int status = ::getaddrinfo(host.constData(), service.constData(), &hints, &answers))
        return failed("getaddrinfo", status);
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(answers, &::freeaddrinfo);

    const UniqueFd socket(::socket(answers->ai_family, answers->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                   answers->ai_protocol));
    if (socket.fd < 0)
        return failed("socket", errno);
    if (::connect(socket.fd, answers->ai_addr, answers->ai_addrlen) == 0)
        return {ProbeOutcome::Connected};
    if (errno != EINPROGRESS) {
        // An answer known at once (a local refusal, no route) leaves nothing
        // for poll to wait for.
        if (meansNoServer(errno))
            return {ProbeOutcome::NoServer};
        return failed("connect", errno);
    }
    int pollError = 0;
    if (!waitWritable(socket.fd, timeoutMs, pollError))
        return {ProbeOutcome::TimedOut};
    if (pollError)
        return failed("poll", pollError);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return failed("getsockopt", errno);
    if (error == 0)
        return {ProbeOutcome::Connected};
    if (meansNoServer(error))
        return {ProbeOutcome::NoServer};
    return failed("getsockopt", error);
}

QByteArray reverseLookupName(const QByteArray& addressText)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, addressText.constData(), &address.sin_addr) != 1)
        return {};
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0, 0))
        return {};
    return QByteArray(host);
}

} // namespace platform

#pragma once

#include <QByteArray>

#include <cstdint>

// One TCP connection attempt with a time-out, and the name of an IPv4
// address. Both may be called from many threads at once; neither keeps
// state between calls.
namespace platform {

enum class ProbeOutcome {
    Connected,
    TimedOut,
    // Refused, or the host or its network cannot be reached: nobody serves
    // there. Not a failure of the probe.
    NoServer,
    Failed,
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::Failed;
    // For Failed: the call that failed ("getaddrinfo", "socket", "poll",
    // "getsockopt") and its answer (a getaddrinfo code or an errno).
    const char* failedCall = "";
    int32_t status = 0;
};

// Connects to `host` (an IPv4 address or name) on `port` without blocking
// and waits for the answer with poll() at most `timeoutMs`, so that any
// number of descriptors may be open. The socket is closed before returning.
ProbeResult probeTcpPort(const QByteArray& host, int32_t port, int32_t timeoutMs);

// The name that the system's resolver gives the dotted IPv4 address (the
// hosts file, then DNS): the numeric form itself when it knows none, empty
// when the address is not one or the lookup fails.
QByteArray reverseLookupName(const QByteArray& addressText);

} // namespace platform

/*
 * Turns SIGTERM, SIGINT and SIGHUP into a byte on a non-blocking self-pipe whose read end the
 * caller watches. The handler also records that an end was asked for and which signal came first,
 * for code that polls the flags.
 */
#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

int gWriteEnd = -1;
volatile std::sig_atomic_t gRequested = 0;
volatile std::sig_atomic_t gFirstSignal = 0;
std::atomic<bool> gFileTaskCutShort{false};

extern "C" void onTerminationSignal(int signal)
{
    const int saved = errno;
    if (gRequested == 0)
        gFirstSignal = signal;
    gRequested = 1;
    const char byte = 1;
    // A full pipe already says that an end was asked for.
    [[maybe_unused]] const ssize_t written = ::write(gWriteEnd, &byte, 1);
    // errno is put back so that the interrupted code never sees the write's value.
    errno = saved;
}

} // namespace

int catchTerminationSignals()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    gWriteEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return ends[0];
}

bool terminationRequested()
{
    return gRequested != 0;
}

int terminationSignal()
{
    return gFirstSignal;
}

int interruptedExitCode()
{
    // A first SIGINT gives 128 + 2 = 130. With no signal recorded, the code is SIGTERM's, 143.
    return 128 + (gFirstSignal != 0 ? int(gFirstSignal) : SIGTERM);
}

void noteFileTaskCutShort()
{
    gFileTaskCutShort = true;
}

bool fileTaskCutShort()
{
    return gFileTaskCutShort;
}

void drainTerminationSignals(int fd)
{
    char buffer[64];
    // Reads until the non-blocking pipe is empty, where read fails, or closed.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace platform

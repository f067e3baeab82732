#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A thread of the program that its owner either joins or lets go: a worker
// its owner abandons, an object's thread that frees the object, a probe left
// to a network call. A thread let go is joined all the same, by the program's
// end (awaitProgramThreads), so that none is still on its way out when main
// returns and the process's last steps run; the ones whose work is over are
// also joined whenever a new thread starts here, so that a long run does not
// gather ended threads and their stacks.
namespace platform {

class ProgramThread {
public:
    ProgramThread() = default;
    // Lets a thread still held go.
    ~ProgramThread();
    ProgramThread(ProgramThread&& other) noexcept = default;
    ProgramThread& operator=(ProgramThread&& other) noexcept;
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    // Runs `body` on a new thread; a thread held already is let go first.
    // `name` (the system keeps 15 bytes of it) is what ps, top and a thread
    // listing show; null keeps the process's name. `stackBytes` 0 gives the
    // system's default stack, anything else at least its minimum. Throws
    // std::system_error, and the body never runs, when the system refuses a
    // thread.
    void Start(const char* name, std::function<void()> body, std::size_t stackBytes = 0);

    // True from Start until Join or Release.
    bool Joinable() const { return m_thread != nullptr; }
    // Whether the caller is this thread.
    bool IsCurrent() const;
    // Waits until the thread has ended; never on the thread itself.
    void Join();
    // Lets the thread go: it is joined once its body is over. Allowed on the
    // thread itself.
    void Release();

    struct Record;

private:
    std::shared_ptr<Record> m_thread;
};

// The program's end: waits up to `bound` until the body of every thread
// started here has returned, held or let go (a thread may let itself go on
// its way out), then joins those let go; their owners join the others.
// Answers the names of the threads whose body was still running then
// ("thread" for an unnamed one).
std::vector<std::string> awaitProgramThreads(std::chrono::milliseconds bound);

} // namespace platform

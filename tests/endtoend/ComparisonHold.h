#pragma once

// Keeps a search running for as long as a test needs it so: while held,
// each worker of its comparison stops before it compares anything of the
// work it took, until the test lets the workers go or the search stops them.
// However fast the machine, a held search can neither end nor get past a
// pause asked for meanwhile.

#include <condition_variable>
#include <memory>
#include <mutex>

class TScan;
class TThreadPause;

namespace endtoend {

class ComparisonHold {
public:
    ComparisonHold() = default;
    // Lets the workers go: a search must not outlive its hold held.
    ~ComparisonHold();
    ComparisonHold(const ComparisonHold&) = delete;
    ComparisonHold& operator=(const ComparisonHold&) = delete;

    // Puts the scan's comparison under the hold; before its comparison
    // starts, as from the Start click that made it (MainWindowSession::
    // StartScan's `made`).
    void Install(TScan& scan);
    // Holds the workers from now on.
    void Hold();
    // Lets every held worker go on, and those that come later.
    void Release();
    // Runs the event loop until a worker is held; false when none came
    // within the bound, which only keeps a fault from hanging the suite.
    bool WaitHeld(int boundMs = 120000);

private:
    struct State {
        std::mutex Lock;
        std::condition_variable Changed;
        bool Holding = false;
        int Held = 0;
        void Wait(const TThreadPause& worker);
    };
    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace endtoend

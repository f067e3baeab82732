#pragma once

// Holds a file job on its way for as long as a test needs it so: the real
// file operations, except that the job's acts of one kind (a copy, a move, a
// trash, a link made) are counted with the path each was for, and the act
// of a given rank waits, before it is done, until the test lets it go.
// However fast the machine, a held job can neither end nor get past that
// file meanwhile.

#include "platform/FileJobOps.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace zt::test {

class HeldFileJobOps : public platform::FileJobOps {
public:
    enum class Act { Copy, Move, Trash, SymbolicLink };

    // `heldAt`: the rank (from 0) of the act that waits.
    HeldFileJobOps(Act act, int heldAt);
    // Lets a held act go: a job must not outlive its hold held.
    ~HeldFileJobOps() override;
    HeldFileJobOps(const HeldFileJobOps&) = delete;
    HeldFileJobOps& operator=(const HeldFileJobOps&) = delete;

    // Blocks until the act of the rank is held; false when none came within
    // the bound, which only keeps a fault from hanging the suite.
    bool WaitHeld(int boundMs = 120000);
    // Lets the held act go on, and those that come later.
    void Release();
    // The source of each act begun so far (for a link, the file it
    // replaces), in their order.
    QStringList Acts() const;

    uint32_t Copy(const QString& source, const QString& target) override;
    uint32_t Move(const QString& source, const QString& target) override;
    uint32_t Trash(const QString& path) override;
    uint32_t CreateSymbolicLink(const QString& target, const QString& link) override;

private:
    // Counts the act; waits when it is the held one.
    void Begin(Act act, const QString& path);

    const Act m_act;
    const int m_heldAt;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QStringList m_acts;
    bool m_held = false;
    bool m_released = false;
};

} // namespace zt::test

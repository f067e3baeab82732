#include "support/HeldFileJobOps.h"

#include <chrono>

namespace zt::test {

HeldFileJobOps::HeldFileJobOps(Act act, int heldAt)
    : m_act(act)
    , m_heldAt(heldAt)
{
}

HeldFileJobOps::~HeldFileJobOps()
{
    Release();
}

bool HeldFileJobOps::WaitHeld(int boundMs)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_held; });
}

void HeldFileJobOps::Release()
{
    const std::lock_guard lock(m_lock);
    m_released = true;
    m_changed.notify_all();
}

QStringList HeldFileJobOps::Acts() const
{
    const std::lock_guard lock(m_lock);
    return m_acts;
}

void HeldFileJobOps::Begin(Act act, const QString& path)
{
    if (act != m_act)
        return;
    std::unique_lock lock(m_lock);
    m_acts.append(path);
    if (m_acts.size() - 1 != m_heldAt)
        return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
}

uint32_t HeldFileJobOps::Copy(const QString& source, const QString& target)
{
    Begin(Act::Copy, source);
    return FileJobOps::Copy(source, target);
}

uint32_t HeldFileJobOps::Move(const QString& source, const QString& target)
{
    Begin(Act::Move, source);
    return FileJobOps::Move(source, target);
}

uint32_t HeldFileJobOps::Trash(const QString& path)
{
    Begin(Act::Trash, path);
    return FileJobOps::Trash(path);
}

uint32_t HeldFileJobOps::CreateSymbolicLink(const QString& target, const QString& link)
{
    // The link is made beside the file it will replace, under its name
    // with a suffix of the job's.
    Begin(Act::SymbolicLink, link.left(link.lastIndexOf(u'.')));
    return FileJobOps::CreateSymbolicLink(target, link);
}

} // namespace zt::test

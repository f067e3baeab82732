/*
 * Holds a pool's groups as owned pointers and serializes access through an optional mutex: each
 * method takes the lock when one exists and runs unguarded otherwise.
 */
#include "model/ScanGroupItemsList.h"

#include <iterator>
#include <utility>

TGroup_GroupItems::TGroup_GroupItems(TGroupItemsPool* pool)
    : Pool(pool)
{
}

TGroup_GroupItems::~TGroup_GroupItems() = default;

void TGroup_GroupItems::SetLock(bool on)
{
    if (on && m_lock == nullptr)
        m_lock = std::make_unique<std::mutex>();
    else if (!on)
        m_lock.reset();
}

std::unique_lock<std::mutex> TGroup_GroupItems::lockIfAny() const
{
    // An empty unique_lock owns no mutex, so destroying the guard does nothing when there is no
    // lock.
    return m_lock != nullptr ? std::unique_lock<std::mutex>(*m_lock) : std::unique_lock<std::mutex>();
}

TGroupItems* TGroup_GroupItems::Add(std::unique_ptr<TGroupItems> group)
{
    // The pointer is read before the move empties `group`.
    TGroupItems* added = group.get();
    const auto guard = lockIfAny();
    m_groups.push_back(std::move(group));
    return added;
}

void TGroup_GroupItems::AddGroups(std::vector<std::unique_ptr<TGroupItems>> groups)
{
    const auto guard = lockIfAny();
    m_groups.insert(m_groups.end(), std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
}

void TGroup_GroupItems::Clear()
{
    std::vector<std::unique_ptr<TGroupItems>> freed;
    {
        const auto guard = lockIfAny();
        // The groups are destroyed at the end of the function, after the lock is released, so
        // freeing them never holds the mutex.
        freed.swap(m_groups);
    }
}

int32_t TGroup_GroupItems::Count() const
{
    const auto guard = lockIfAny();
    return int32_t(m_groups.size());
}

TGroupItems* TGroup_GroupItems::At(int32_t index) const
{
    const auto guard = lockIfAny();
    return index >= 0 && size_t(index) < m_groups.size() ? m_groups[size_t(index)].get() : nullptr;
}

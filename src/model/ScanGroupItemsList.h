#pragma once

#include "model/ScanGroupItems.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A pool's list of groups. It owns its groups; they point to scan items
// without owning them. With a lock (SetLock) any number of threads may add
// groups at once; without one, only one thread may.
class TGroup_GroupItems {
public:
    explicit TGroup_GroupItems(TGroupItemsPool* pool);
    ~TGroup_GroupItems();
    TGroup_GroupItems(const TGroup_GroupItems&) = delete;
    TGroup_GroupItems& operator=(const TGroup_GroupItems&) = delete;

    TGroupItemsPool* const Pool;

    // Makes the lock (true) or drops it (false); only while no other thread
    // uses the list.
    void SetLock(bool on);
    bool HasLock() const { return m_lock != nullptr; }

    // Appends the group and answers it.
    TGroupItems* Add(std::unique_ptr<TGroupItems> group);
    // Appends every group of `groups`, in order, in one go.
    void AddGroups(std::vector<std::unique_ptr<TGroupItems>> groups);
    // Frees every group.
    void Clear();

    int32_t Count() const;
    TGroupItems* At(int32_t index) const;

private:
    std::unique_lock<std::mutex> lockIfAny() const;

    std::unique_ptr<std::mutex> m_lock;
    std::vector<std::unique_ptr<TGroupItems>> m_groups;
};

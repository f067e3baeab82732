#include "db/DBLiteStdIndex.h"

#include "db/DBLiteFieldDesc.h"

#include <memory_resource>

namespace {

std::pmr::memory_resource* generalHeap()
{
    return std::pmr::new_delete_resource();
}

} // namespace

template <typename Key>
DBLiteStdIndex<Key>::DBLiteStdIndex(uint32_t kind)
    : DBLiteIndex(kind, uint32_t(sizeof(Key))), unique_(kind == kIndexStdUnique)
{
}

template <typename Key>
DBLiteStdIndex<Key>::~DBLiteStdIndex()
{
    for (auto& entry : lists_)
        RowIdListFree(entry.second, generalHeap());
}

template <typename Key>
int DBLiteStdIndex<Key>::AddRow(const DBLiteKey128& key, uint64_t rowId)
{
    if (!unique_)
        return StdAddRow(DBLiteKeyAs<Key>(key), rowId);
    // Never replaces: the row that has the key keeps it.
    return rows_.try_emplace(DBLiteKeyAs<Key>(key), rowId).second ? kAdded : kKeyPresent;
}

template <typename Key>
int DBLiteStdIndex<Key>::StdAddRow(const Key& key, uint64_t rowId)
{
    auto found = lists_.lower_bound(key);
    if (found == lists_.end() || found->first != key) {
        // A single row id sits in the list: nothing to give back if the map refuses.
        DBLiteRowIdList list;
        RowIdListInsert(list, generalHeap(), rowId);
        lists_.emplace_hint(found, key, list);
        return kAdded;
    }
    return RowIdListInsert(found->second, generalHeap(), rowId) ? kAdded : kRowListed;
}

template <typename Key>
int DBLiteStdIndex<Key>::RemoveRow(const DBLiteKey128& key, uint64_t rowId)
{
    if (!unique_)
        return StdRemoveRow(DBLiteKeyAs<Key>(key), rowId);
    const auto found = rows_.find(DBLiteKeyAs<Key>(key));
    // The key stays with another row that has it.
    if (found == rows_.end() || (rowId != 0 && found->second != rowId))
        return 1;
    rows_.erase(found);
    return 0;
}

template <typename Key>
int DBLiteStdIndex<Key>::StdRemoveRow(const Key& key, uint64_t rowId)
{
    const auto found = lists_.find(key);
    if (found == lists_.end())
        return 1;
    DBLiteRowIdList& list = found->second;
    if (rowId != 0) {
        if (!RowIdListRemove(list, generalHeap(), rowId))
            return 1;
        if (list.Count > 0)
            return 0;
    }
    RowIdListFree(list, generalHeap());
    lists_.erase(found);
    return 0;
}

template <typename Key>
DBLiteKeyFound DBLiteStdIndex<Key>::Find(const DBLiteKey128& key) const
{
    const Key wanted = DBLiteKeyAs<Key>(key);
    if (unique_) {
        const auto found = rows_.find(wanted);
        return found == rows_.end() ? DBLiteKeyFound{} : DBLiteKeyFound{found->second, nullptr};
    }
    const auto found = lists_.find(wanted);
    if (found == lists_.end())
        return {};
    return {RowIdListFirst(found->second), &found->second};
}

template class DBLiteStdIndex<uint8_t>;
template class DBLiteStdIndex<uint16_t>;
template class DBLiteStdIndex<uint32_t>;
template class DBLiteStdIndex<uint64_t>;
template class DBLiteStdIndex<DBLiteKey128>;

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
        DBLiteRowIdList list;
        RowIdListInsertAt(list, generalHeap(), 0, rowId);
        try {
            lists_.emplace_hint(found, key, list);
        } catch (...) {
            RowIdListFree(list, generalHeap());
            throw;
        }
        return kAdded;
    }
    DBLiteRowIdList& list = found->second;
    const int32_t position = RowIdListLowerBound(list, rowId);
    if (position < list.Count && list.Items[position] == rowId)
        return kRowListed;
    RowIdListInsertAt(list, generalHeap(), position, rowId);
    return kAdded;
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
        const int32_t position = RowIdListLowerBound(list, rowId);
        if (position == list.Count || list.Items[position] != rowId)
            return 1;
        RowIdListRemoveAt(list, generalHeap(), position);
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
    return {found->second.Items[0], &found->second};
}

template class DBLiteStdIndex<uint8_t>;
template class DBLiteStdIndex<uint16_t>;
template class DBLiteStdIndex<uint32_t>;
template class DBLiteStdIndex<uint64_t>;
template class DBLiteStdIndex<DBLiteKey128>;

#pragma once

#include "db/DBLiteIndexBase.h"

#include <cstdint>
#include <map>

// The ordered-map indexes: "Index std unique" maps a key to one row id,
// "Index std non unique" to the ascending list of its rows. Maps and lists
// live on the general heap.
template <typename Key>
class DBLiteStdIndex final : public DBLiteIndex {
public:
    explicit DBLiteStdIndex(uint32_t kind);
    ~DBLiteStdIndex() override;

    int AddRow(const DBLiteKey128& key, uint64_t rowId) override;
    int RemoveRow(const DBLiteKey128& key, uint64_t rowId) override;
    DBLiteKeyFound Find(const DBLiteKey128& key) const override;

    // "Index std non unique": kAdded, or kRowListed with nothing changed.
    int StdAddRow(const Key& key, uint64_t rowId);
    // 0 removed; 1 when the key or the row id is absent.
    int StdRemoveRow(const Key& key, uint64_t rowId);

private:
    bool unique_;
    std::map<Key, uint64_t> rows_;
    std::map<Key, DBLiteRowIdList> lists_;
};

extern template class DBLiteStdIndex<uint8_t>;
extern template class DBLiteStdIndex<uint16_t>;
extern template class DBLiteStdIndex<uint32_t>;
extern template class DBLiteStdIndex<uint64_t>;
extern template class DBLiteStdIndex<DBLiteKey128>;

#pragma once

#include "db/DBLiteDescTables.h"

#include <cstdint>
#include <optional>

class TScanItem;

// The item's file row held by this thread for the life of the object, so
// that no exit, an exception's included, leaves other threads waiting on it.
// The item's row is taken (waiting while another thread holds it) and read
// again into the item; an item without a row gets a new one, held from its
// creation, or the one another thread made meanwhile. Without a cache, or
// when no row could be made, nothing is held and the item keeps no row.
class TScanItemRowHold {
public:
    explicit TScanItemRowHold(TScanItem& item);
    ~TScanItemRowHold() { Release(); }
    TScanItemRowHold(const TScanItemRowHold&) = delete;
    TScanItemRowHold& operator=(const TScanItemRowHold&) = delete;

    bool Held() const { return rowId_ != 0; }
    uint64_t RowId() const { return rowId_; }
    // Gives the row back before the end of the scope; never raises.
    void Release() noexcept;

private:
    void Take(TScanItem& item);

    std::optional<CacheTables> tables_;
    uint64_t rowId_ = 0;
};

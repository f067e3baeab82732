#pragma once

#include "db/DBLiteDescTables.h"

#include <cstdint>
#include <optional>

class TScanItem;

// The video item's file row, held by this thread from construction to
// destruction (or Release), so that no exit leaves other threads spinning on
// it. A row the item knows is locked and read again; otherwise one is made
// for the item, or, when another thread made it meanwhile, that one is taken.
// Held() is false when there is no cache or no row could be had.
class TVideoFileRowHold {
public:
    explicit TVideoFileRowHold(TScanItem& item);
    ~TVideoFileRowHold() { Release(); }
    TVideoFileRowHold(const TVideoFileRowHold&) = delete;
    TVideoFileRowHold& operator=(const TVideoFileRowHold&) = delete;

    bool Held() const { return row_ != 0; }
    void Release();

private:
    void take(TScanItem& item);

    std::optional<CacheTables> tables_;
    uint64_t row_ = 0;
};

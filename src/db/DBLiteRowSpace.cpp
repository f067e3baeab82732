#include "db/DBLiteTable.h"

using dblite::kRowFree;
using dblite::kRowInUse;
using dblite::kRowReleased;
using dblite::RowHeader;
using dblite::TableHeader;

DBLiteRowPlace DBLiteTable::ReserveRowSpace(uint32_t byteCount)
{
    DBLiteFileMap& map = *fileMap_;
    if (Header().RowCount() == 0) {
        while (map.MappingSize() - int64_t(firstRowOffset_) < int64_t(byteCount))
            ExtendFile();
        uint8_t* row = map.MapView(0).ViewAddress + firstRowOffset_;
        Header().SetFirstRowId(firstRowOffset_);
        Header().SetSearchRowId(firstRowOffset_);
        return {nullptr, row, false};
    }
    for (;;) {
        const TableHeader header = Header();
        uint8_t* row = map.RowAddress(reuseFreeSpace_ ? header.SearchRowId() : header.LastRowId());
        while (row) {
            const DBLiteView& view = map.CurrentView();
            const RowHeader current(row);
            // To the next row in the view, or to the view's end for its last row.
            const uint32_t reach = current.NextRowOff() != 0 ? current.NextRowOff()
                                                             : uint32_t(view.ViewAddress + view.ViewLength - row);
            if (current.State() == kRowFree && reach >= byteCount) {
                uint8_t* previous = current.PrevRowOff() != 0 ? row - current.PrevRowOff() : nullptr;
                if (reuseFreeSpace_)
                    header.SetSearchRowId(map.RowId(row));
                return {previous, row, true};
            }
            if (current.State() == kRowInUse && reach >= current.Extent() + byteCount) {
                uint8_t* place = row + current.Extent();
                if (reuseFreeSpace_)
                    header.SetSearchRowId(map.RowId(place));
                return {row, place, false};
            }
            row = map.NextRow(row, true);
        }
        // The chain ends without room: the following view, when it exists and
        // can hold the row, else a larger file.
        const int64_t following = map.CurrentView().ViewIndex + 1;
        if (following < map.ViewCount() && map.ViewLength(following) >= byteCount) {
            // A first scan appends rows view after view and seldom goes back:
            // the pages it wrote counted as the process's memory until the
            // file grew, up to a growth step of them (10 MB of 32 at 300,000
            // files). The page cache keeps them, written or not.
            map.ReleaseMappedPages();
            uint8_t* place = map.MapView(following).ViewAddress;
            if (reuseFreeSpace_)
                header.SetSearchRowId(map.RowId(place));
            return {nullptr, place, false};
        }
        ExtendFile();
        Header().SetSearchRowId(Header().LastRowId());
    }
}

void DBLiteTable::LinkRow(uint8_t* prevRow, uint8_t* row)
{
    DBLiteFileMap& map = *fileMap_;
    const TableHeader header = Header();
    header.SetRowCount(header.RowCount() + 1);
    const uint64_t rowId = map.RowId(row);
    header.SetSearchRowId(rowId);
    const RowHeader linked(row);
    uint8_t* nextRow = nullptr;
    if (prevRow) {
        const RowHeader previous(prevRow);
        const auto distance = uint16_t(row - prevRow);
        const uint16_t oldNext = previous.NextRowOff();
        linked.SetPrevRowOff(distance);
        previous.SetNextRowOff(distance);
        if (oldNext != 0) {
            nextRow = prevRow + oldNext;
            const auto onward = uint16_t(nextRow - row);
            linked.SetNextRowOff(onward);
            RowHeader(nextRow).SetPrevRowOff(onward);
        } else {
            linked.SetNextRowOff(0);
        }
    } else {
        linked.SetPrevRowOff(0);
        linked.SetNextRowOff(0);
    }
    if (header.RowCount() == 1 || header.LastRowId() < rowId)
        header.SetLastRowId(rowId);
    // A free row right behind the new one melts into the new row's gap.
    if (nextRow) {
        const RowHeader next(nextRow);
        if (next.State() == kRowFree && uint32_t(next.PrevRowOff()) + next.NextRowOff() <= dblite::kMaxRowDistance)
            ReleaseRow(nextRow);
    }
}

void DBLiteTable::ReleaseRow(uint8_t* row)
{
    DBLiteFileMap& map = *fileMap_;
    const TableHeader header = Header();
    const RowHeader released(row);
    const bool inUse = released.State() == kRowInUse;
    if (inUse && header.RowCount() == 1) {
        header.SetRowCount(0);
        header.SetFirstRowId(0);
        header.SetLastRowId(0);
        header.SetSearchRowId(0);
        return;
    }
    const uint64_t rowId = map.RowId(row);
    const uint32_t before = released.PrevRowOff();
    const uint32_t after = released.NextRowOff();
    // The row before in the view; the first row of a view is its first row
    // position, and stays in the chain.
    const uint64_t previousId = rowId - before;
    if (rowId <= header.SearchRowId())
        header.SetSearchRowId(previousId);
    if (rowId == header.LastRowId())
        header.SetLastRowId(previousId);

    if (before != 0 && after != 0) {
        if (before + after < dblite::kMaxRowDistance) {
            released.SetState(kRowReleased);
            RowHeader(row - before).SetNextRowOff(uint16_t(before + after));
            RowHeader(row + after).SetPrevRowOff(uint16_t(before + after));
        } else if (inUse) {
            released.SetState(kRowFree);
        }
    } else if (before != 0) {
        released.SetState(kRowReleased);
        RowHeader(row - before).SetNextRowOff(0);
    } else if (inUse) {
        if (after != 0) {
            released.SetState(kRowFree);
            released.SetDataSize(0);
        } else {
            released.MakeEmptyFree();
        }
    }
    if (inUse)
        header.SetRowCount(header.RowCount() - 1);
}

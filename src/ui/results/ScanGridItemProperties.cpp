// The selected file's properties in the page's metadata list, and the
// requests the grid makes of its information and metadata threads.

#include "decode/MediaInfoRecord.h"
#include "engine/ScanViews.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGrid2Properties.h"

void TScanDrawGrid::ShowItemProperties(const TScanItem* asked)
{
    if (!m_host.IsShowExifChecked())
        return;
    // The grid's files are its own to queue; the view hands them out const.
    TScanItem* item = const_cast<TScanItem*>(asked);
    if (item == nullptr && m_model.SelectedCount() == 1)
        item = m_model.FirstSelected();
    if (item == nullptr || item->GroupState == nullptr || item->GroupState->State >= 2) {
        m_host.HideMetadataGrid();
        return;
    }
    const MediaInfoRecord* record = item->GroupState->MediaInfo.load(std::memory_order_acquire);
    if (!record) {
        // The job loads the information too when nobody has yet; the list
        // keeps what it shows until the record comes.
        const bool claimed = ItemInfoReadable(*item) && item->RowImage.Get(kTfHasInfo) == 0 && ClaimItemInfo(*item);
        if (m_sgExifTh->PushItem(item, m_target.handle()) && claimed)
            ReleaseItemInfo(*item);
        return;
    }
    TItemPropertiesInput input;
    if (ItemInfoReadable(*item)) {
        input = ItemPropertiesInput(*item, *record, m_host.DateFormatIndex());
    } else {
        // An information job still holds the item's fields: the record alone.
        input.PoolKind = item->PoolKind();
        input.CardKind = item->Card ? IdCardKind(*item->Card) : 0;
        input.Record = record;
        input.DateFormat = m_host.DateFormatIndex();
    }
    const TItemProperties rows = BuildItemProperties(input);
    if (TScanPageView* page = m_host.Page())
        page->ShowMetadataGrid(rows.Names, rows.Values, rows.Gps);
}

void TScanDrawGrid::MetadataReady(TScanItem* item)
{
    const bool stillSelected = m_model.SelectedCount() == 1 && m_model.FirstSelected() == item;
    ShowItemProperties(stillSelected ? item : nullptr);
}

void TScanDrawGrid::RequestInfo(TScanItem& item)
{
    TGroupItemState& state = *item.GroupState;
    if ((state.JobFlags.load() & 1) != 0 || !ItemInfoReadable(item) || item.RowImage.Get(kTfHasInfo) != 0)
        return;
    if (!ClaimItemInfo(item))
        return;
    // Refused: asked again at a later paint of the cell.
    if (m_infoTh->PushItem(&item, m_target.handle()))
        ReleaseItemInfo(item);
}

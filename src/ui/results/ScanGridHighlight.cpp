#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGridModel.h"

bool TScanGridModel::Highlight(int32_t type, int32_t colour, bool selectionChecked)
{
    if (type == hcSelection) {
        if (m_selectedCount == 0)
            return false;
        if (m_selectedCount == 1 && selectionChecked) {
            TScanItem* only = FirstSelected();
            if (only && only->GroupState && only->GroupState->HighlightNo == colour) {
                only->GroupState->HighlightNo = kNoHighlight;
                return true;
            }
        }
    }
    for (TGroupItems* group : *m_groups)
        group->Highlight(type, colour);
    return true;
}

bool TScanGridModel::HighlightContent(const std::atomic<bool>& cancel, const std::function<void(int32_t)>& progress)
{
    THighlightHooks hooks;
    hooks.Cancel = &cancel;
    hooks.Progress = progress;
    for (TGroupItems* group : *m_groups) {
        if (cancel.load())
            return false;
        group->Highlight(hcContent, 0, hooks);
    }
    return !cancel.load();
}

void TScanGridModel::SelectHighlighted(int32_t colour)
{
    ForEachVisible([this, colour](TGroupItems&, TScanItem* item, int32_t) {
        const TGroupItemState& state = *item->GroupState;
        // States from 2 on: the file is no longer where the grid shows it.
        if (state.bSelected || state.State >= 2)
            return;
        const bool marked = colour == -1 ? state.HighlightNo != kNoHighlight : state.HighlightNo == colour;
        if (marked)
            SelectItem(item);
    });
}

void TScanGridModel::GroupHighlighted()
{
    for (TGroupItems* group : *m_groups) {
        if (group->HighlightCode == 0 || group->Count() == 0)
            continue;
        const uint64_t before = group->Items().front()->Size;
        group->SortByHighlight();
        m_masterVolume += group->Items().front()->Size - before;
    }
}

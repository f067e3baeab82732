/*
 * Turns the grid model's state into the popup's visibility and enabled maps. ReadGridFacts fills
 * the facts it reads from the model for the clicked cell. PopupStates maps the whole fact set to a
 * fresh TMenuStates, and DisableMissingWindows can then clear the items whose window the caller
 * does not offer. PopupStates also reads facts such as Mode, CompareContent and the media kinds,
 * which ReadGridFacts leaves as they were.
 */
#include "ui/results/ScanGridMenuRules.h"

#include "filekinds/IdCardsCard.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"

#include <initializer_list>

namespace {

void set(QHash<QString, bool>& states, std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names)
        states.insert(QString::fromLatin1(name), on);
}

bool inPlace(const TScanItem& item)
{
    // States 0 and 1 count as in place; the selection checks below skip items of state 2 and
    // above.
    return item.GroupState->State < 2;
}

bool isFolder(const TScanItem& item)
{
    return item.Card != nullptr && item.Card->FF == FF_FOLDER;
}

} // namespace

void ReadGridFacts(const TScanGridModel& model, TCell cell, TMenuFacts& facts,
                   const std::function<bool(const TScanItem&, const TScanItem&)>& isForced)
{
    facts.Cell = cell;
    // Row and column 0 are headers and -1 means outside every cell, so only two indices both above
    // 0 can name a file.
    const bool fileCell = cell.Col > 0 && cell.Row > 0;
    const TScanItem* file = fileCell ? model.GetCellItem(cell.Col, cell.Row) : nullptr;
    facts.HasFile = file != nullptr;
    if (file != nullptr) {
        facts.FileIsAudio = file->Card != nullptr && IdCardKind(*file->Card) == FT_AUDIO;
        facts.FileIsFolder = isFolder(*file);
        // These three facts are left untouched when no file is found, so HasFile is the one to
        // check first.
        facts.FileState = file->GroupState->State;
    }
    facts.Idle = !model.IsBusy();
    facts.SelectedCount = model.SelectedCount();

    // These flags are reset here because the loops below only ever set them to true.
    facts.AnyGroupWithOneSelected = false;
    facts.AnyMasterSelected = false;
    facts.AnyFailed = false;
    facts.AnyFailedSelected = false;
    for (const TGroupItems* group : model.Groups()) {
        if (group->Count() == 0)
            continue;
        // The first item of each non-empty group is tested for selection apart from the count
        // below.
        if (group->Items().front()->GroupState->bSelected)
            facts.AnyMasterSelected = true;
        int32_t selected = 0;
        for (const TScanItem* item : group->Items()) {
            const TGroupItemState& state = *item->GroupState;
            if (IsInFault(state)) {
                facts.AnyFailed = true;
                // Failed items count as selected whether hidden or not, while the count for each
                // group skips hidden items.
                facts.AnyFailedSelected = facts.AnyFailedSelected || state.bSelected;
            }
            if (state.bSelected && !state.bHidden)
                ++selected;
        }
        // One group with exactly one visible selected item is enough for PopupStates to disable
        // miForceAsNotSimilar.
        if (selected == 1)
            facts.AnyGroupWithOneSelected = true;
    }

    facts.SelectedOnDeviceOrArchive = false;
    facts.SelectedFolder = false;
    const std::vector<TScanItem*> selected = model.SelectedItems();
    for (const TScanItem* item : selected) {
        if (!inPlace(*item))
            continue;
        if (item->WpdRef() || item->ArchiveRef())
            facts.SelectedOnDeviceOrArchive = true;
        if (isFolder(*item))
            facts.SelectedFolder = true;
    }
    // isForced may be empty, and it is then never called. The pair is tested only when exactly two
    // items are selected.
    facts.SelectedPairForced = selected.size() == 2 && isForced && isForced(*selected[0], *selected[1]);
}

TMenuStates PopupStates(const TMenuFacts& f)
{
    TMenuStates s;
    QHash<QString, bool>& v = s.Visible;
    // A point outside every cell (-1, -1) behaves as a file cell without a file.
    const bool c = f.Cell.Col != 0 && f.Cell.Row != 0;
    // media is false only for Mode 0. Only Mode 1 shows the similarity items, and Mode 2 with
    // DisplayGroupsWith1Item hides miShowSingleItems. miHlSameContent is the one item here that
    // does not depend on c.
    const bool media = f.Mode != 0;

    set(v,
        {"miOpen", "miExplorer", "miShowProperties", "miLocateItem", "miRenameItem", "miDeleteEmptyFolders",
         "miSelection", "miDelete", "miCopyTo", "miSelect", "miOrder", "miShowHidden", "miResetAnomalyFlag",
         "miSelectFailed", "miGrpBySelected", "miGrpByCount", "miSeparatorFile", "miSeparatorMaster",
         "miSeparatorView", "miHighlight"},
        c);
    set(v, {"miViewer", "miSimilarity", "miCancelForceAsNotSimilar", "miDupByQuality", "miGrpByMediaType"}, c && media);
    set(v, {"miInternalPlayer"}, f.HasFile && f.FileIsAudio);
    set(v, {"miSelectSearched"}, c && f.SearchFilesMode);
    set(v, {"miDefineMaster", "miGrpByVolume", "miGrpByMasterSize"}, c && f.CompareContent);
    set(v, {"miShowSingleItems"}, c && !(f.Mode == 2 && f.DisplayGroupsWith1Item));
    set(v, {"miShowSimilarity", "miForceAsNotSimilar"}, c && f.Mode == 1);
    set(v,
        {"miHlSameDimensions", "miDupByDimensions", "miDupByMetaDate", "miDupByModel", "miGrpByDimensions",
         "miGrpByMetaDate", "miGrpByModel"},
        c && (f.Images || f.Videos));
    set(v,
        {"miHlSameDuration", "miHlSameCodec", "miHlSameRate", "miHlSameBitrate", "miDupByBitrate", "miDupByRate",
         "miDupByDuration"},
        c && (f.Videos || f.Audios));
    set(v,
        {"miDupByTitle", "miDupByAlbum", "miDupByArtist", "miDupByGenre", "miDupByYear", "miGrpByTitle",
         "miGrpByAlbum", "miGrpByArtist", "miGrpByGenre", "miGrpByYear"},
        c && f.Audios);
    set(v, {"miGroupColumn"}, f.Cell.Col == 0 && f.Cell.Row != 0);
    set(v, {"miHlSameContent"}, media || !f.SameContentCriterion);

    QHash<QString, bool>& e = s.Enabled;
    const bool idle = f.Idle;
    if (f.Cell.Col == 0 || f.Cell.Row == 0) {
        // The other states stay those of the previous popup, but no command
        // that must wait for a running job may stay enabled.
        set(e, {"miSelect", "miOrder", "miHighlight", "miRefreshDisplay"}, idle);
        // When idle, the four items above are enabled, and the items that wait for a job are
        // neither enabled nor disabled here.
        if (!idle)
            set(e, {"miDefineMaster", "miRenameItem", "miSelection", "miShowSingleItems"}, false);
        return s;
    }
    set(e, {"miOpen"}, f.HasFile && !f.FileIsFolder);
    set(e, {"miViewer", "miExplorer", "miShowProperties"}, f.HasFile);
    set(e, {"miDefineMaster"}, f.HasFile && f.FileState < 2 && f.Cell.Col >= 2 && idle);
    set(e, {"miRenameItem"}, f.HasFile && idle);
    set(e, {"miSelection"}, f.SelectedCount > 0 && idle);
    set(e, {"miSelect", "miOrder", "miHighlight", "miRefreshDisplay"}, idle);
    set(e, {"miHlSelection"}, f.SelectedCount > 0);
    set(e, {"miForceAsNotSimilar"}, !f.AnyGroupWithOneSelected);
    set(e, {"miCancelForceAsNotSimilar"}, f.SelectedCount == 2 && f.SelectedPairForced);
    set(e, {"miShowSingleItems"}, f.ScanEnded);
    set(e, {"miReplaceByLinks"}, !f.AnyMasterSelected && !f.SelectedOnDeviceOrArchive);
    set(e, {"miReplaceByHardLinks"}, !f.SelectedFolder);
    set(e, {"miResetAnomalyFlag"}, f.AnyFailedSelected);
    set(e, {"miSelectFailed"}, f.AnyFailed);
    // In a file cell, an item not named in Enabled, such as miRenameSelected, keeps its earlier
    // state. miDefineMaster needs a file of state below 2 in column 2 or later, and
    // miCancelForceAsNotSimilar needs exactly two selected items forming a forced pair.
    return s;
}

std::optional<TGridWindow> ItemWindow(const QString& name)
{
    static const QHash<QString, TGridWindow> windows = {
        {QStringLiteral("miViewer"), TGridWindow::Viewer},
        {QStringLiteral("miRenameItem"), TGridWindow::Renaming},
        {QStringLiteral("miRenameSelected"), TGridWindow::Renaming},
        {QStringLiteral("miCopyToSeparateFolders"), TGridWindow::Distribution},
        {QStringLiteral("miMoveToSeparateFolders"), TGridWindow::Distribution},
        {QStringLiteral("miLocateItem"), TGridWindow::Locate},
    };
    const auto found = windows.constFind(name);
    // Gives nullopt for any name other than the six listed.
    return found == windows.constEnd() ? std::nullopt : std::optional<TGridWindow>(*found);
}

void DisableMissingWindows(TMenuStates& states, const std::function<bool(TGridWindow)>& offered)
{
    for (const char* name : {"miViewer", "miRenameItem", "miRenameSelected", "miCopyToSeparateFolders",
                             "miMoveToSeparateFolders", "miLocateItem"}) {
        const QString item = QLatin1String(name);
        // Every name here is a key of ItemWindow's table, so the optional always holds a value.
        // Only false is ever written, so an offered item keeps the state PopupStates gave it. An
        // absent key is inserted, and ApplyStates then disables that item.
        if (!offered(*ItemWindow(item)))
            states.Enabled[item] = false;
    }
}

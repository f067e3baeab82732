#pragma once

// Which items of the results grid's popup show and which are enabled for
// the cell the user clicked, without any window. The items are named by
// their objectName; the menu applies the answer to its actions.

#include "ui/results/ScanGridModel.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TScanItem;

// What the rules read of the scan, the grid and the clicked cell.
struct TMenuFacts {
    TCell Cell;
    // The file under the pointer, when there is one.
    bool HasFile = false;
    bool FileIsAudio = false;
    bool FileIsFolder = false;
    uint8_t FileState = 0;

    // The scan's criteria and parameters.
    uint32_t Mode = 0; // 0 identical files, 1 similar media, 2 media sorted
    bool Images = false;
    bool Videos = false;
    bool Audios = false;
    bool CompareContent = false;
    // The identical-files mode's "Same content" criterion.
    bool SameContentCriterion = false;
    bool DisplayGroupsWith1Item = false;
    bool SearchFilesMode = false;
    // The scan has ended or was aborted and the grid is idle.
    bool ScanEnded = false;

    bool Idle = true;
    int32_t SelectedCount = 0;
    // Some shown group has exactly one selected visible file.
    bool AnyGroupWithOneSelected = false;
    // Two files are selected and the scan lists them as never similar.
    bool SelectedPairForced = false;
    bool AnyMasterSelected = false;
    // Selected files in place on a portable device or inside an archive.
    bool SelectedOnDeviceOrArchive = false;
    bool SelectedFolder = false;
    bool AnyFailed = false;
    bool AnyFailedSelected = false;
};

// The selection's and the clicked cell's facts from the grid; the scan's
// fields are left for the caller. `isForced` tells a pair of the scan's
// forced list.
void ReadGridFacts(const TScanGridModel& model, TCell cell, TMenuFacts& facts,
                   const std::function<bool(const TScanItem&, const TScanItem&)>& isForced);

// The states of the popup's items for one click. Items named in neither
// map keep the state they had.
struct TMenuStates {
    QHash<QString, bool> Visible;
    QHash<QString, bool> Enabled;
};

// On the header row and the group column only the states that depend on a
// running job change: nothing there may stay enabled while a job runs.
TMenuStates PopupStates(const TMenuFacts& facts);

// The windows some commands open, which a build may not offer yet: their
// items are disabled and their keys do nothing rather than open nothing.
enum class TGridWindow { Viewer, Renaming, Distribution, Locate };
// The window the item opens; none for the items that need no such window.
std::optional<TGridWindow> ItemWindow(const QString& name);
// Disables the items whose window `offered` says is missing.
void DisableMissingWindows(TMenuStates& states, const std::function<bool(TGridWindow)>& offered);

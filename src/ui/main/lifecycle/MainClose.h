#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>

// The main window's end: whether a close may go ahead, and the purge of the
// cache folders that follows an accepted one. Free of widgets.

// What the open scans say when the window is asked to close.
struct TCloseCounts {
    int32_t BusyGrids = 0; // results grids running a file task
    int32_t BusyScans = 0; // searches not ended
    int32_t OpenScans = 0; // result tabs, ended or not
};

enum class TCloseVerdict {
    Close,
    RefuseTask,   // a grid's file task runs: the user is told to wait
    RefuseSearch, // a search runs: the user is told to stop it
    Ask,          // results are open and the user wants to be asked
    WaitForTasks, // an unattended run: no question, the close comes back once the tasks end
};

// `unattended`: the command line named a profile. Nobody answers there, but
// a file task is never cut off half-way.
TCloseVerdict CloseVerdict(const TCloseCounts& counts, bool unattended, bool confirmQuit);
// The message of a refusal or of the question; empty for the other verdicts.
QString CloseMessage(TCloseVerdict verdict);

// The cache purge. Files larger than the size limit, or else last written
// before the time limit, go from THUMB/Image, THUMB/Audio, ZIP, WPD and
// Player under `cacheRoot`, sub-folders included; THUMB/Video keeps its
// files.
// `number` × 1024^unit (0 B, 1 KB, 2 MB, 3 GB), saturating.
int64_t CachePurgeSizeLimit(int64_t number, int32_t unit);
// `days` whole days (86,400 s) before `now`; 0 (nothing is old enough) for
// 0 or fewer days.
platform::FileTime CachePurgeTimeLimit(int64_t days, platform::FileTime now);
void PurgeCacheFolders(const QString& cacheRoot, int64_t sizeLimit, platform::FileTime timeLimit);

#pragma once

// What the grid's file commands do before a job starts: they turn the items
// into a job's list, with every path resolved while the grid cannot change,
// and they run a job on the calling thread for the unattended automation.

#include "ui/results/ScanGridJobs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TScanGridModel;
class TScanItem;

// Where moved or copied files go.
struct TJobDestination {
    QString DestFolder;
    // One sub-folder name per shown group, in row order; none when empty.
    QStringList GroupFolderNames;
    // The storage folder: each file keeps its folder below the destination.
    bool bKeepSourcePath = false;
};

// One entry per item, in the given order: the file's path and what the scan
// saw of it, its group's master (when that is another file still in place
// with a file of its own) and, with a destination, where the file goes. A
// file with no row in the grid gets no destination when the groups have
// folders of their own, and the job marks it as a fault.
std::vector<TJobEntry> ResolveJobEntries(const TScanGridModel& model, const std::vector<TScanItem*>& items,
                                         const TJobDestination* destination);

// Before a folder deletion: marks the entries whose folder must stay: the
// root, a mount point, the home, a protected system place, a folder holding
// the file's group master, and a folder whose removal (with the folders
// accepted before it) would leave a shown group with no file in place.
void MarkRefusedFolders(const TScanGridModel& model, std::vector<TJobEntry>& entries);

// An unattended deletion never removes every copy of a group: of each group
// whose files in place are all in `items`, the first that still exists is
// taken out of the list, and a Warning names it.
std::vector<TScanItem*> KeepOnePerWholeGroup(const std::vector<TScanItem*>& items,
                                             const std::function<bool(const TScanItem&)>& exists);

// Runs the job on the calling thread, with the byte comparison for the groups
// that ask for it, then writes its outcome into the items. The failed marks
// of the shown files are cleared first. No wait panel, report or new layout:
// the caller decides.
TFileJob RunJobNow(TScanGridModel& model, uint32_t type, TJobParams params, platform::FileJobOps& ops,
                   std::function<bool(const TJobEntry&)> sameBytes);

#include "ui/results/ScanGridCommands.h"

#include "foundation/LibGenPaths.h"
#include "foundation/Logs.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemPaths.h"
#include "platform/FileJobOps.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/MountPoints.h"
#include "ui/results/ScanGridModel.h"

#include <set>

namespace {

bool HasOwnFile(const TScanItem& item)
{
    return !item.WpdRef() && !item.ArchiveRef();
}

bool InPlace(const TScanItem& item)
{
    return item.GroupState && item.GroupState->State < 2;
}

// The position of the file's group among the shown groups, -1 when the
// file or its group is not shown.
int32_t ShownGroupIndex(const QHash<const TGroupItems*, int32_t>& rows, const TScanItem& item)
{
    if (!item.GroupState || IsItemHidden(*item.GroupState))
        return -1;
    const auto found = rows.constFind(item.GroupState->Group);
    return found == rows.constEnd() ? -1 : *found - TScanGridModel::kFixedRows;
}

} // namespace

std::vector<TJobEntry> ResolveJobEntries(const TScanGridModel& model, const std::vector<TScanItem*>& items,
                                         const TJobDestination* destination)
{
    std::vector<TJobEntry> entries;
    entries.reserve(items.size());
    QHash<const TGroupItems*, int32_t> rows;
    if (destination != nullptr && !destination->GroupFolderNames.isEmpty())
        rows = model.ShownGroupRows();
    for (TScanItem* item : items) {
        TJobEntry entry;
        entry.Item = item;
        entry.Path = GetItemPathFileName(*item);
        // What the scan compared: for a link, the file it leads to.
        entry.Size = int64_t(item->ContentSize());
        entry.LastWrite = item->ContentLastWrite();
        entry.ChangeTime = item->ContentChangeTime();
        entry.Device = item->Identity().Device;
        entry.Inode = item->Identity().Inode;
        entry.bLink = item->IsLink();
        entry.bNoLocalFile = !HasOwnFile(*item);
        if (item->GroupState) {
            entry.State = item->GroupState->State;
            entry.ErrorCode = item->GroupState->ErrorCode;
        }
        const TGroupItems* group = item->GroupState ? item->GroupState->Group : nullptr;
        TScanItem* master = group ? group->GetVisibleItem(0) : nullptr;
        if (master != nullptr && master != item && InPlace(*master) && HasOwnFile(*master)) {
            entry.MasterItem = master;
            entry.MasterPath = GetItemPathFileName(*master);
            entry.MasterSize = int64_t(master->ContentSize());
            entry.MasterLastWrite = master->ContentLastWrite();
            entry.MasterChangeTime = master->ContentChangeTime();
            entry.MasterDevice = master->Identity().Device;
            entry.MasterInode = master->Identity().Inode;
        }
        entry.bCheckBytes = group != nullptr && group->bNeedsByteCheck;
        if (destination != nullptr) {
            QString groupFolder;
            bool hasRow = true;
            if (!destination->GroupFolderNames.isEmpty()) {
                const int32_t index = ShownGroupIndex(rows, *item);
                hasRow = index >= 0 && index < destination->GroupFolderNames.size();
                if (hasRow)
                    groupFolder = destination->GroupFolderNames[index];
            }
            if (hasRow)
                entry.DestPath = JobDestPath(destination->DestFolder, *item->Folder, *item->Name,
                                             destination->bKeepSourcePath, groupFolder);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool IsBelow(const QString& path, const QString& folder)
{
    return folder == QLatin1String("/") || path.startsWith(folder + u'/');
}

bool IsBelowAny(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (IsBelow(path, folder))
            return true;
    }
    return false;
}

bool IsProtectedFolder(const QString& folder)
{
    return folder == QLatin1String("/") || folder == platform::homeDir() || platform::isMountRoot(folder) ||
           IsSystemLocation(folder);
}

// Some shown group would have no file in place outside the folders.
bool EmptiesAGroup(const TScanGridModel& model, const QStringList& folders)
{
    for (const TGroupItems* group : model.Groups()) {
        bool anyInPlace = false;
        bool anyOutside = false;
        for (const TScanItem* item : group->Items()) {
            if (!InPlace(*item))
                continue;
            anyInPlace = true;
            if (!HasOwnFile(*item) || !IsBelowAny(GetItemPathFileName(*item), folders)) {
                anyOutside = true;
                break;
            }
        }
        if (anyInPlace && !anyOutside)
            return true;
    }
    return false;
}

} // namespace

void MarkRefusedFolders(const TScanGridModel& model, std::vector<TJobEntry>& entries)
{
    QStringList accepted;
    for (TJobEntry& entry : entries) {
        const QString folder = FolderOfPath(entry.Path);
        if (accepted.contains(folder))
            continue;
        QStringList trial = accepted;
        trial.append(folder);
        const TGroupItems* group =
            entry.Item != nullptr && entry.Item->GroupState ? entry.Item->GroupState->Group : nullptr;
        const TScanItem* master = group != nullptr ? group->GetVisibleItem(0) : nullptr;
        const bool holdsMaster = master != nullptr && InPlace(*master) && HasOwnFile(*master) &&
                                 IsBelow(GetItemPathFileName(*master), folder);
        entry.bFolderRefused = IsProtectedFolder(folder) || holdsMaster || EmptiesAGroup(model, trial);
        if (!entry.bFolderRefused)
            accepted = trial;
    }
}

std::vector<TScanItem*> KeepOnePerWholeGroup(const std::vector<TScanItem*>& items,
                                             const std::function<bool(const TScanItem&)>& exists)
{
    const std::set<const TScanItem*> chosen(items.begin(), items.end());
    std::set<const TScanItem*> kept;
    std::set<const TGroupItems*> seen;
    for (const TScanItem* item : items) {
        const TGroupItems* group = item->GroupState ? item->GroupState->Group : nullptr;
        if (group == nullptr || !seen.insert(group).second)
            continue;
        bool whole = true;
        for (const TScanItem* member : group->Items())
            whole = whole && (!InPlace(*member) || chosen.count(member) != 0);
        if (!whole)
            continue;
        for (const TScanItem* member : group->Items()) {
            if (InPlace(*member) && exists(*member)) {
                kept.insert(member);
                ZT_LOG(QStringLiteral("Every file of a group was selected: one is kept."), LOG_WARNING,
                       platform::displayName(GetItemPathFileName(*member)), -1);
                break;
            }
        }
    }
    std::vector<TScanItem*> left;
    for (TScanItem* item : items) {
        if (kept.count(item) == 0)
            left.push_back(item);
    }
    return left;
}

TFileJob RunJobNow(TScanGridModel& model, uint32_t type, TJobParams params, platform::FileJobOps& ops,
                   std::function<bool(const TJobEntry&)> sameBytes)
{
    model.ResetFailedMarks();
    for (TJobEntry& entry : params.Entries) {
        if (entry.State == 1) {
            entry.State = 0;
            entry.ErrorCode = 0;
        }
    }
    TFileJob job(type, std::move(params), ops);
    job.SameBytes = std::move(sameBytes);
    struct TBusy {
        TScanGridModel& Model;
        explicit TBusy(TScanGridModel& model)
            : Model(model)
        {
            Model.SetJobRunning(true);
        }
        ~TBusy() { Model.SetJobRunning(false); }
    };
    {
        const TBusy busy(model);
        job.Run();
    }
    ApplyJobResults(job, &model);
    return job;
}

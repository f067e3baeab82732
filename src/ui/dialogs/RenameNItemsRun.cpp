/*
 * Carries out the batch rename, one entry at a time. BuildRenameEntries collects the selected
 * items of each group. CountNameConflicts predicts collisions for the pattern before any file is
 * touched. RenameEntryFile then renames each entry and falls back to numbered names when the built
 * name is taken. The TNumberedNames map, shared across a run, remembers the next number to try for
 * each taken folder-and-name key. Failed entries mark their item's group state, and
 * ClearFailedStates resets that state before the next operation. RenameDumpLine turns an entry's
 * outcome into a log line.
 */
#include "ui/dialogs/RenameNItemsRun.h"

#include "foundation/LibGenPathTexts.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "platform/FileFacts.h"
#include "platform/WinErrors.h"

#include <QSet>

#include <climits>

namespace {

bool entryExists(const QString& path)
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts, false) == platform::kErrorSuccess;
}

// Taken variants one file passes over before it gives up: a folder holds
// far fewer, but a file system that calls every name taken must not hold
// the run for ever.
constexpr int kMaxTakenVariants = 100000;

// The numbered variants of a taken name, from the run's next k on, until one
// is free or the file system refuses for another reason.
uint32_t renameNumbered(RenameEntry& entry, const QString& name, TNumberedNames& numbered)
{
    // The key joins the folder and the built name, so files in different folders that build one
    // name count separately; operator[] starts a new key at 0.
    int& next = numbered[JoinWithSlash(entry.Folder, name)];
    // Numbering starts at 2, the first variant after the plain name that was refused.
    if (next < 2)
        next = 2;
    // The INT_MAX check keeps next++ from overflowing when a key has come close to the limit.
    for (int attempt = 0; attempt < kMaxTakenVariants && next < INT_MAX; ++attempt) {
        const QString candidate = NumberedFileName(name, next++);
        const uint32_t code = entry.Item->RenameFile(candidate);
        // Only "already exists" moves on to the next number; success or any other error ends the
        // search with that code.
        if (code != platform::kErrorAlreadyExists) {
            if (code == platform::kErrorSuccess)
                entry.NewName = candidate;
            return code;
        }
    }
    // Reached when the attempt cap or INT_MAX runs out; the entry is then reported as failed with
    // the taken-name code.
    return platform::kErrorAlreadyExists;
}

} // namespace

std::vector<RenameEntry> BuildRenameEntries(const std::vector<TGroupItems*>& groups)
{
    std::vector<RenameEntry> entries;
    // Group numbers count from 1 and rise for every group, even one that adds no entry.
    int32_t groupNumber = 0;
    for (TGroupItems* group : groups) {
        ++groupNumber;
        for (TScanItem* item : group->Items()) {
            if (item->GroupState && item->GroupState->bSelected)
                entries.emplace_back(*item, int32_t(entries.size()), groupNumber);
        }
    }
    return entries;
}

int32_t CountNameConflicts(const QString& pattern, const std::vector<RenameEntry>& entries)
{
    QSet<QString> built;
    int32_t count = 0;
    for (const RenameEntry& entry : entries) {
        const QString name = BuildNewName(pattern, entry);
        const QString full = JoinWithSlash(entry.Folder, name);
        // Case folding makes "A.txt" and "a.TXT" in one folder one key.
        const QString key = full.toCaseFolded();
        if (built.contains(key))
            ++count;
        else
            built.insert(key);
        // A name that differs only in case from the current one is not checked on disk, because
        // its own file would always count as present.
        if (name.compare(entry.Name, Qt::CaseInsensitive) != 0 && entryExists(full))
            ++count;
    }
    return count;
}

void RenameEntryFile(RenameEntry& entry, const QString& pattern, bool renameSystemFiles, TNumberedNames& numbered)
{
    // A system file is skipped before any name is built; ErrorCode keeps whatever it held before.
    if (!renameSystemFiles && entry.Item->IsSystemFile()) {
        entry.Status = kRenameSkipped;
        return;
    }
    const QString name = BuildNewName(pattern, entry);
    entry.ErrorCode = entry.Item->RenameFile(name);
    if (entry.ErrorCode == platform::kErrorSuccess) {
        entry.Status = kRenameDone;
        entry.NewName = name;
    } else if (entry.ErrorCode == platform::kErrorAlreadyExists) {
        // The refused plain name is handed on, and the numbered search reports its own final code
        // in place of the first one.
        entry.ErrorCode = renameNumbered(entry, name, numbered);
        entry.Status = entry.ErrorCode == platform::kErrorSuccess ? kRenameDoneWithSuffix : kRenameFailed;
    } else {
        entry.Status = kRenameFailed;
    }
    if (entry.Status == kRenameFailed && entry.Item->GroupState) {
        // The grid marks the file with its anomaly icon until the next run.
        TGroupItemState& state = *entry.Item->GroupState;
        state.State = kItemInFault;
        // The grid's state stores 16 bits, so only the low half of the code survives there.
        state.ErrorCode = uint16_t(entry.ErrorCode & 0xFFFF);
        state.bFailedInJob = true;
    }
}

void ClearFailedStates(const std::vector<TGroupItems*>& groups)
{
    for (TGroupItems* group : groups) {
        for (TScanItem* item : group->Items()) {
            // Only the state and the code are reset; bFailedInJob is left as it is.
            if (item->GroupState && item->GroupState->State == kItemInFault) {
                item->GroupState->State = kItemInPlace;
                item->GroupState->ErrorCode = 0;
            }
        }
    }
}

QString RenameDumpLine(const RenameEntry& entry)
{
    switch (entry.Status) {
    case kRenameSkipped:
        return QStringLiteral("\r\nNot renamed:") + entry.Item->GetLogText(2);
    case kRenameDoneWithSuffix:
        return QStringLiteral("\r\nRenamed with (x) !:") + entry.Item->GetLogText(2);
    case kRenameFailed:
        return QStringLiteral("\r\nRename failed:") + entry.Item->GetLogText(2) + QStringLiteral("\tError=0x")
               + QStringLiteral("%1").arg(entry.ErrorCode, 8, 16, QChar(u'0')).toUpper();
    default:
        return QString();
    }
}

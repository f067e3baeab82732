#pragma once

// The file jobs of the results grid: deleting, moving, copying and replacing
// the user's files by links. A command resolves every path a job needs on the
// main thread (the job never reads the grid); the job works on its own list,
// records what became of each file, and the main thread writes that back into
// the items once the job is over.

#include "model/ScanItemFaultText.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class TScanItem;
class TScanGridModel;

namespace platform {
class FileJobOps;
struct FileFacts;
}

enum eJobType : uint32_t {
    jtNone = 0,
    jtDeleteFiles = 1,
    jtDeleteFolders = 2,
    jtDeleteEmptyFolders = 3,
    jtMove = 4,
    jtCopy = 5,
    jtReplaceByLinks = 6,
};

enum : uint32_t {
    kLinkSymbolic = 0,
    kLinkHard = 1,
    kLinkShortcut = 2,
};

// The suffix a file carries while a link takes its name.
inline constexpr char16_t kTempLinkSuffix[] = u".TMP_LINK_ZTV";

// Codes of the job's own: a file with no row in the grid has no destination,
// the file is no longer what the scan compared, and the master it is kept
// for or would link to is no longer what the scan compared: each file's
// reason names the file that changed. A file gone since the scan has the
// system's code for a missing file (2, or 3 when its folder went too).
enum : uint16_t {
    kJobErrorNoRow = 1168,   // "Element not found."
    kJobErrorChanged = 1006, // "The volume for a file has been externally altered..."
    kJobErrorMasterChanged = kFaultMasterChanged,
    kJobErrorNoMaster = 22,
    kJobErrorOnDevice = 15,
};

// One file of a job.
struct TJobEntry {
    // The grid's item, written back on the main thread only.
    TScanItem* Item = nullptr;
    QString Path;
    // Move and copy: where the file goes ("" when it has no row: a fault).
    QString DestPath;
    // The group's master ("" when it has none usable): the link target, and
    // what a byte check compares the file with.
    QString MasterPath;
    TScanItem* MasterItem = nullptr;
    // What the scan saw of the file and of its master: for a link, of the
    // file it leads to. Device and inode are 0 where the scan had none; the
    // change time is always compared, since no program can set it back.
    int64_t Size = 0;
    uint64_t LastWrite = 0;
    uint64_t ChangeTime = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t MasterSize = 0;
    uint64_t MasterLastWrite = 0;
    uint64_t MasterChangeTime = 0;
    uint64_t MasterDevice = 0;
    uint64_t MasterInode = 0;
    // The scan found a symbolic link at the path.
    bool bLink = false;
    // A portable-device object or an archive entry: no file of its own.
    bool bNoLocalFile = false;
    // The group was compared by hashes that ask for a byte check first.
    bool bCheckBytes = false;
    // Folder deletion: the file's folder must stay (it holds a master or a
    // group's last copy, or it is a protected place).
    bool bFolderRefused = false;

    // The outcome: the item's state (0 untouched, 1 fault, 3 deleted, 4
    // moved) and the fault's code.
    uint8_t State = 0;
    uint16_t ErrorCode = 0;
    // The name the file got (move and copy), or the target a symbolic link
    // now names.
    QString Result;
};

struct TJobParams {
    std::vector<TJobEntry> Entries;
    QStringList Folders; // type 3
    bool bRecycleBin = false;
    bool bAlsoSystemDirs = false;
    uint32_t LinkKind = kLinkSymbolic;
    // Every entry carries its target; below this folder the names are the
    // job's to adapt to the target's file system.
    QString DestFolder;
};

// Where a moved or copied file goes: the destination folder, with
// `keepSourcePath` the file's own folder below it (without its leading "/"),
// then the group's folder name when there is one; then the file's name. The
// names are the user's: only a file system that refuses some of their
// characters has them replaced, by the job (TargetNamesFor).
QString JobDestPath(const QString& destFolder, const QString& sourceFolder, const QString& name,
                    bool keepSourcePath, const QString& groupFolderName);

// `target` with the characters Windows forbids in names replaced by "%" in
// each name below `destFolder` (only the file's name when `target` is not
// below it): what a FAT, exFAT, NTFS or SMB target is given.
QString TargetNamesFor(const QString& destFolder, const QString& target);

class TFileJob {
public:
    TFileJob(uint32_t type, TJobParams params, platform::FileJobOps& ops);

    // Read between files: once set, the files not yet begun stay as they are.
    const std::atomic<bool>* CancelFlag = nullptr;
    // Before each file of a folder deletion or link replacement: its index and
    // the number of files. Called on the job's thread.
    std::function<void(int32_t done, int32_t total)> Progress;
    // The byte comparison of an entry's file with its master's, for groups
    // that ask for it: true when their contents are the same now.
    std::function<bool(const TJobEntry&)> SameBytes;
    // A copy's source for a file with no file of its own (an archive entry
    // is extracted, a device object copied into the program's cache): its
    // local path, "" when it could not be made. Empty: the item's own.
    std::function<QString(const TJobEntry&)> LocalFile;

    // Runs the step of the job's type on the calling thread.
    void Run();

    uint32_t JobType() const { return m_type; }
    const TJobParams& Params() const { return m_params; }
    const std::vector<TJobEntry>& Entries() const { return m_params.Entries; }
    uint64_t JobVolume = 0;
    int32_t DeletedFolderCount = 0;
    bool bCanceled = false;

    // Each path followed by "\r\n".
    QString GetItemsText() const;

    // The change time a file recorded at `recorded` has after this job: the
    // job's own acts (a name removed or added, a rename) change it too.
    uint64_t ChangeTimeAfter(uint64_t device, uint64_t inode, uint64_t recorded) const;
    // The files the job refused or failed on.
    int32_t FaultCount() const;

private:
    void DeleteItem();
    void DeleteDirItem();
    void DeleteEmptyDir();
    void Move();
    void Copy();
    void ReplaceByLinks();
    // Moves (true) or copies every entry in place, in order.
    void TransferAll(bool move);
    // Move (true) or copy one entry to its destination.
    void Transfer(TJobEntry& entry, bool move);
    void ReplaceByLink(TJobEntry& entry);
    bool Canceled();
    QString LocalFileOf(const TJobEntry& entry) const;
    // The begin line's dump of the two deletions.
    QString DeletionDump() const;
    // The byte comparison with the master, for the groups that ask for it.
    bool BytesConfirmed(const TJobEntry& entry) const;
    void Fail(TJobEntry& entry, uint32_t code, const QString& message, int32_t level);
    // 0 when the file at the entry's path is the one the scan compared:
    // the same kind (file or link), size, last write, change time, device
    // and inode; else the code of why not. `facts` are the entry's own (not
    // followed).
    uint32_t CheckUnchanged(const TJobEntry& entry, platform::FileFacts& facts);
    // Some file of the job below the folder is no longer the one the scan
    // compared.
    bool HoldsChangedFile(const QString& folder);
    // The same for the master as `facts` (followed) show it now.
    bool MasterUnchanged(const TJobEntry& entry, const platform::FileFacts& facts) const;
    // The entry's master is there and no longer the file the scan compared.
    bool MasterChangedSinceTheScan(const TJobEntry& entry) const;
    // The job changed the file `before` stood for (a name removed or added):
    // its change time moved from `before`'s to `after`.
    void RecordOwnChange(const platform::FileFacts& before, uint64_t after);
    // After `removed`, a name of the file `before` stood for, is gone: the
    // other names this job still has to act on get the change time it gave.
    void NoteNameRemoved(const platform::FileFacts& before, const QString& removed);
    // Replaces the file by a link once both files are read again, equal.
    void MakeLink(TJobEntry& entry, const platform::FileFacts& item, const QString& master,
                  const platform::FileFacts& masterFacts);
    // The bytes a removed name of the file frees: none while the file keeps
    // another name this job has not removed (a hard link).
    uint64_t FreedBy(const platform::FileFacts& facts);
    // Moves or copies to `target`, whose folders are made first.
    uint32_t TransferTo(const TJobEntry& entry, const QString& sourcePath, const QString& target, bool move);
    // The target a file system that refuses some characters of the names
    // gets, logged with the name it replaces; `target` itself elsewhere.
    QString AdaptedTarget(const TJobEntry& entry, const QString& target, bool move, bool refused);

    uint32_t m_type;
    TJobParams m_params;
    platform::FileJobOps& m_ops;
    // Names this job removed of each file (device, inode).
    std::map<std::pair<uint64_t, uint64_t>, uint64_t> m_removedNames;
    // The change times this job gave each file (device, inode), from what
    // it was to what it became.
    std::multimap<std::pair<uint64_t, uint64_t>, std::pair<uint64_t, uint64_t>> m_ownChanges;
};

// Writes the outcome of each entry into its item: on the main thread, after
// the job. Files that left their place leave the model's selection; after a
// folder deletion every shown file that is gone is marked deleted.
void ApplyJobResults(const TFileJob& job, TScanGridModel* model);

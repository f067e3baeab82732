#include "ui/results/ScanGridJobs.h"

#include "foundation/LibGenFolders.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/LibGenPaths.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemFileOps.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/FileJobOps.h"
#include "platform/FileNames.h"
#include "ui/results/ScanGridModel.h"
#include "platform/WinErrors.h"

namespace {

// A job's records carry no source part (line 0): the log readers follow a
// job by its steps, not by where the code wrote them.
void JobLog(const QString& function, const QString& message, int32_t level, const QString& dump = QString(),
            int32_t errorCode = -1)
{
    ZtLogAtLine(QStringLiteral("ScanGrid2"), 0, function, message, level, dump, errorCode);
}

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool SameFile(const platform::FileFacts& a, const platform::FileFacts& b)
{
    return a.device == b.device && a.inode == b.inode;
}

// What the scan compared is what is there now, as far as size and times
// tell: the change time moves with every write, even one whose size and
// last write were put back.
bool Unchanged(const platform::FileFacts& facts, int64_t size, uint64_t lastWrite, uint64_t changeTime)
{
    return facts.size == size && facts.lastWriteTime == lastWrite && facts.changeTime == changeTime;
}

// The file the scan saw, not another one put in its place since.
bool SameIdentity(const platform::FileFacts& facts, const TJobEntry& entry)
{
    return entry.Inode == 0 || (facts.inode == entry.Inode && facts.device == entry.Device);
}

bool IsMissing(uint32_t code)
{
    return code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound;
}

// The log's words for why a file was left alone.
QString WhyLeft(uint32_t code)
{
    return IsMissing(code) ? QStringLiteral(" The file no longer exists.")
                           : code == kJobErrorChanged ? QStringLiteral(" The file changed since the scan.")
                                                      : QString();
}

const char* const kCanceledDump = " Job has been canceled by user.";

} // namespace

QString JobDestPath(const QString& destFolder, const QString& sourceFolder, const QString& name,
                    bool keepSourcePath, const QString& groupFolderName)
{
    QString folder = destFolder;
    if (keepSourcePath) {
        QString below = sourceFolder;
        while (below.startsWith(u'/'))
            below.remove(0, 1);
        folder = JoinWithSlash(folder, below);
    }
    if (!groupFolderName.isEmpty())
        folder = JoinWithSlash(folder, groupFolderName);
    return JoinWithSlash(folder, name);
}

QString TargetNamesFor(const QString& destFolder, const QString& target)
{
    QString root = destFolder;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    qsizetype from = target.lastIndexOf(u'/') + 1;
    if (!root.isEmpty() && target.startsWith(root) &&
        (root.endsWith(u'/') || (target.size() > root.size() && target[root.size()] == u'/')))
        from = root.size();
    QString below = target.mid(from);
    ReplaceForbiddenChars(below, u'%', false);
    return target.left(from) + below;
}

TFileJob::TFileJob(uint32_t type, TJobParams params, platform::FileJobOps& ops)
    : m_type(type)
    , m_params(std::move(params))
    , m_ops(ops)
{
}

QString TFileJob::LocalFileOf(const TJobEntry& entry) const
{
    if (LocalFile)
        return LocalFile(entry);
    if (entry.Item == nullptr)
        return QString();
    try {
        return CacheFile4Analysis(*entry.Item, true, CancelFlag);
    } catch (const ExceptionEx& error) {
        // A device copy that failed: the entry fails, the job goes on.
        ZT_LOG_EXCEPTION(error);
        return QString();
    }
}

void TFileJob::Run()
{
    switch (m_type) {
    case jtDeleteFiles:
        DeleteItem();
        break;
    case jtDeleteFolders:
        DeleteDirItem();
        break;
    case jtDeleteEmptyFolders:
        DeleteEmptyDir();
        break;
    case jtMove:
        Move();
        break;
    case jtCopy:
        Copy();
        break;
    case jtReplaceByLinks:
        ReplaceByLinks();
        break;
    default:
        break;
    }
}

QString TFileJob::GetItemsText() const
{
    QString text;
    for (const TJobEntry& entry : m_params.Entries)
        text += platform::displayName(entry.Path) + QStringLiteral("\r\n");
    return text;
}

QString TFileJob::DeletionDump() const
{
    return QStringLiteral("Num items:%1. %2\r\n\r\nFiles to delete:\r\n")
               .arg(m_params.Entries.size())
               .arg(m_params.bRecycleBin ? QStringLiteral("To recycle bin.") : QStringLiteral("Not to recycle bin.")) +
           GetItemsText();
}

bool TFileJob::BytesConfirmed(const TJobEntry& entry) const
{
    if (!entry.bCheckBytes || !SameBytes)
        return true;
    return !entry.MasterPath.isEmpty() && SameBytes(entry);
}

bool TFileJob::Canceled()
{
    if (CancelFlag != nullptr && CancelFlag->load())
        bCanceled = true;
    return bCanceled;
}

void TFileJob::Fail(TJobEntry& entry, uint32_t code, const QString& message, int32_t level)
{
    entry.State = 1;
    entry.ErrorCode = uint16_t(code);
    static const char* const kSteps[] = {"", "DeleteItem", "DeleteDirItem", "DeleteEmptyDir", "Move", "Copy",
                                         "ReplaceByLinks"};
    const QString step = QString::fromLatin1(m_type < 7 ? kSteps[m_type] : "");
    JobLog(step, message, level, platform::displayName(entry.Path), int32_t(code));
}

void TFileJob::DeleteItem()
{
    JobLog(QStringLiteral("DeleteItem"), QStringLiteral("Files deletion Begin"), LOG_INFO,
           DeletionDump());
    for (TJobEntry& entry : m_params.Entries) {
        if (entry.State > 1)
            continue;
        if (Canceled())
            break;
        if (entry.bNoLocalFile) {
            Fail(entry, platform::kErrorAccessDenied, QStringLiteral("File deletion failed!"), LOG_WARNING);
            continue;
        }
        // Neither the trash nor a deletion for good takes a file the scan
        // did not compare: its content may exist nowhere else.
        platform::FileFacts facts;
        if (const uint32_t code = CheckUnchanged(entry, facts)) {
            Fail(entry, code, QStringLiteral("File deletion failed!") + WhyLeft(code), LOG_WARNING);
            continue;
        }
        // A master that changed is named as the cause before any byte check
        // finds the two files different.
        if (MasterChangedSinceTheScan(entry)) {
            Fail(entry, kJobErrorMasterChanged,
                 QStringLiteral("File deletion failed! Its master changed since the scan."), LOG_WARNING);
            continue;
        }
        if (!BytesConfirmed(entry)) {
            Fail(entry, kJobErrorChanged, QStringLiteral("File differs from its master, not deleted!"), LOG_WARNING);
            continue;
        }
        const uint32_t code = m_params.bRecycleBin ? m_ops.Trash(entry.Path) : m_ops.DeleteFile(entry.Path);
        if (code != 0) {
            Fail(entry, code, QStringLiteral("File deletion failed!"), LOG_WARNING);
            continue;
        }
        entry.State = kItemDeleted;
        entry.ErrorCode = 0;
        JobVolume += FreedBy(facts);
        NoteNameRemoved(facts, entry.Path);
    }
    JobLog(QStringLiteral("DeleteItem"), QStringLiteral("Files deletion End"), LOG_INFO,
           bCanceled ? QString::fromLatin1(kCanceledDump) : QString());
}

void TFileJob::DeleteDirItem()
{
    JobLog(QStringLiteral("DeleteDirItem"), QStringLiteral("Folder deletion Begin"), LOG_INFO,
           DeletionDump());
    const int32_t total = int32_t(m_params.Entries.size());
    for (int32_t i = 0; i < total; ++i) {
        TJobEntry& entry = m_params.Entries[size_t(i)];
        if (Progress)
            Progress(i, total);
        if (Canceled())
            break;
        if (entry.bNoLocalFile) {
            Fail(entry, platform::kErrorAccessDenied, QStringLiteral("Folder deletion failed!"), LOG_WARNING);
            continue;
        }
        if (entry.bFolderRefused) {
            Fail(entry, platform::kErrorAccessDenied,
                 QStringLiteral("Folder deletion refused: the folder holds a master or the last copy of a group, "
                                "or is a protected place."),
                 LOG_WARNING);
            continue;
        }
        const QString folder = FolderOf(entry.Path);
        platform::FileFacts facts;
        // Gone with the folder of an earlier file: nothing left to do.
        if (m_ops.Facts(folder, facts, false) != 0)
            continue;
        // The folder takes the job's files in it along: not when one of them
        // is no longer the file the scan compared.
        if (HoldsChangedFile(folder)) {
            Fail(entry, kJobErrorChanged,
                 QStringLiteral("Folder deletion failed! A file in it changed since the scan."), LOG_WARNING);
            continue;
        }
        const int64_t before = FolderSize(folder, true);
        const uint32_t code = m_params.bRecycleBin ? m_ops.Trash(folder) : m_ops.DeleteTree(folder);
        const bool stays = m_ops.Facts(folder, facts, false) == 0;
        const int64_t after = stays ? FolderSize(folder, true) : 0;
        if (before > after)
            JobVolume += uint64_t(before - after);
        if (stays)
            Fail(entry, code != 0 ? code : uint32_t(platform::kErrorDirNotEmpty),
                 QStringLiteral("Folder deletion failed!"), LOG_WARNING);
    }
    JobLog(QStringLiteral("DeleteDirItem"), QStringLiteral("Folder deletion End"), LOG_INFO,
           bCanceled ? QString::fromLatin1(kCanceledDump) : QString());
}

void TFileJob::DeleteEmptyDir()
{
    JobLog(QStringLiteral("DeleteEmptyDir"), QStringLiteral("Empty folder deletion Begin"), LOG_INFO);
    for (const QString& folder : m_params.Folders) {
        if (Canceled())
            break;
        const int removed = DeleteEmptySubfolders(folder, m_params.bAlsoSystemDirs);
        if (removed != -1)
            DeletedFolderCount += removed;
    }
    JobLog(QStringLiteral("DeleteEmptyDir"), QStringLiteral("Empty folder deletion End"), LOG_INFO);
}

void TFileJob::Move()
{
    TransferAll(true);
}

void TFileJob::Copy()
{
    TransferAll(false);
}

void TFileJob::TransferAll(bool move)
{
    const QString step = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    const QString what = move ? QStringLiteral("Files move") : QStringLiteral("Files copy");
    JobLog(step, what + QStringLiteral(" Begin"), LOG_INFO,
           QStringLiteral("Num items:%1. To %2\r\n\r\nFiles to %3:\r\n")
                   .arg(m_params.Entries.size())
                   .arg(platform::displayName(m_params.DestFolder), move ? QStringLiteral("delete") : QStringLiteral("copy")) +
               GetItemsText());
    for (TJobEntry& entry : m_params.Entries) {
        if (entry.State > 1)
            continue;
        if (Canceled())
            break;
        Transfer(entry, move);
    }
    JobLog(step, what + QStringLiteral(" End"), LOG_INFO, bCanceled ? QString::fromLatin1(kCanceledDump) : QString());
}

void TFileJob::Transfer(TJobEntry& entry, bool move)
{
    const QString failed = move ? QStringLiteral("File move failed!") : QStringLiteral("File copy failed!");
    if (entry.DestPath.isEmpty()) {
        Fail(entry, kJobErrorNoRow, failed + QStringLiteral(" The file has no row in the grid."), LOG_WARNING);
        return;
    }
    if (move && entry.bNoLocalFile) {
        Fail(entry, platform::kErrorAccessDenied, failed, LOG_WARNING);
        return;
    }
    const QString sourcePath = entry.bNoLocalFile ? LocalFileOf(entry) : entry.Path;
    if (sourcePath.isEmpty()) {
        Fail(entry, platform::kErrorFileNotFound, failed + QStringLiteral(" The file could not be extracted first."),
             LOG_WARNING);
        return;
    }
    platform::FileFacts source;
    // A move takes the file from its place: only the file the scan compared.
    if (const uint32_t code = move ? CheckUnchanged(entry, source) : m_ops.Facts(sourcePath, source, false)) {
        Fail(entry, code, failed + WhyLeft(code), LOG_WARNING);
        return;
    }
    if (move && !BytesConfirmed(entry)) {
        Fail(entry, kJobErrorChanged, failed + QStringLiteral(" The file differs from its master."), LOG_WARNING);
        return;
    }
    const QString step = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    // The user's names are kept wherever the file system takes them.
    bool adapted = m_ops.RefusesWindowsNameChars(entry.DestPath);
    QString target = AdaptedTarget(entry, entry.DestPath, move, adapted);
    for (;;) {
        platform::FileFacts existing;
        if (m_ops.Facts(target, existing, false) == 0) {
            // The target is the file itself: nothing to do, and a copy onto
            // itself would destroy it.
            if (SameFile(existing, source)) {
                JobLog(step, QStringLiteral("The target is the file itself; skipped."), LOG_INFO,
                       platform::displayName(entry.Path));
                return;
            }
            const QString free = UniqueFileName(target, true);
            JobLog(step, QStringLiteral("Name conflict: the file takes another name."), LOG_INFO,
                   platform::displayName(target) + QStringLiteral(" --> ") + platform::displayName(free));
            target = free;
        }
        const uint32_t code = TransferTo(entry, sourcePath, target, move);
        // A file system not known to refuse them may still do so.
        if (code == platform::kErrorInvalidName && !adapted &&
            TargetNamesFor(m_params.DestFolder, entry.DestPath) != entry.DestPath) {
            adapted = true;
            target = AdaptedTarget(entry, entry.DestPath, move, true);
            continue;
        }
        if (code == 0) {
            entry.Result = target;
            if (move) {
                entry.State = kItemMoved;
                entry.ErrorCode = 0;
                NoteNameRemoved(source, entry.Path);
            }
            return;
        }
        platform::FileFacts left;
        if (move && m_ops.Facts(entry.Path, left, false) == 0 && m_ops.Facts(target, left, false) == 0) {
            // Across file systems the copy was made but the source could not
            // go: both stay, and the file is not counted as moved.
            entry.Result = target;
            Fail(entry, code,
                 QStringLiteral("File copied to %1 but its source could not be removed: both copies stay.")
                     .arg(platform::displayName(target)),
                 LOG_WARNING);
            return;
        }
        Fail(entry, code, failed, LOG_WARNING);
        return;
    }
}

uint32_t TFileJob::TransferTo(const TJobEntry& entry, const QString& sourcePath, const QString& target, bool move)
{
    if (const uint32_t code = m_ops.CreateFolders(FolderOf(target)))
        return code;
    return move ? m_ops.Move(entry.Path, target) : m_ops.Copy(sourcePath, target);
}

QString TFileJob::AdaptedTarget(const TJobEntry& entry, const QString& target, bool move, bool refused)
{
    if (!refused)
        return target;
    const QString adapted = TargetNamesFor(m_params.DestFolder, target);
    if (adapted != target)
        JobLog(move ? QStringLiteral("Move") : QStringLiteral("Copy"),
               QStringLiteral("The target's file system refuses characters of the name: the file takes another "
                              "name."),
               LOG_WARNING,
               platform::displayName(entry.Path) + QStringLiteral(" --> ") + platform::displayName(adapted));
    return adapted;
}

uint32_t TFileJob::CheckUnchanged(const TJobEntry& entry, platform::FileFacts& facts)
{
    if (const uint32_t code = m_ops.Facts(entry.Path, facts, false))
        return code;
    platform::FileFacts content = facts;
    if (entry.bLink) {
        if (!facts.isSymlink || m_ops.Facts(entry.Path, content, true) != 0)
            return kJobErrorChanged;
    } else if (!facts.isRegular) {
        return kJobErrorChanged;
    }
    if (!content.isRegular || !SameIdentity(content, entry) ||
        !Unchanged(content, entry.Size, entry.LastWrite,
                   ChangeTimeAfter(content.device, content.inode, entry.ChangeTime)))
        return kJobErrorChanged;
    return 0;
}

bool TFileJob::MasterUnchanged(const TJobEntry& entry, const platform::FileFacts& facts) const
{
    if (entry.MasterInode != 0 && (facts.inode != entry.MasterInode || facts.device != entry.MasterDevice))
        return false;
    return Unchanged(facts, entry.MasterSize, entry.MasterLastWrite,
                     ChangeTimeAfter(facts.device, facts.inode, entry.MasterChangeTime));
}

// A duplicate whose master was rewritten after the scan may hold the last
// copy of what the user saw. A master that is gone (this job may have taken
// it, as the user asked) does not stop the deletion.
bool TFileJob::MasterChangedSinceTheScan(const TJobEntry& entry) const
{
    if (entry.MasterPath.isEmpty())
        return false;
    QString master;
    platform::FileFacts facts;
    if (m_ops.RealPath(entry.MasterPath, master, facts) != 0)
        return false;
    return !facts.isRegular || !MasterUnchanged(entry, facts);
}

uint64_t TFileJob::ChangeTimeAfter(uint64_t device, uint64_t inode, uint64_t recorded) const
{
    const auto [first, last] = m_ownChanges.equal_range({device, inode});
    // Each change of the job's own follows the one before it.
    for (size_t steps = m_ownChanges.size(); steps > 0; --steps) {
        auto step = first;
        while (step != last && step->second.first != recorded)
            ++step;
        if (step == last || step->second.second == recorded)
            break;
        recorded = step->second.second;
    }
    return recorded;
}

void TFileJob::RecordOwnChange(const platform::FileFacts& before, uint64_t after)
{
    if (after != before.changeTime)
        m_ownChanges.insert({{before.device, before.inode}, {before.changeTime, after}});
}

void TFileJob::NoteNameRemoved(const platform::FileFacts& before, const QString& removed)
{
    if (before.linkCount <= 1)
        return;
    for (const TJobEntry& other : m_params.Entries) {
        platform::FileFacts now;
        if (other.Path == removed || other.State > 1 || other.Inode != before.inode || other.Device != before.device ||
            m_ops.Facts(other.Path, now, other.bLink) != 0)
            continue;
        if (SameFile(now, before)) {
            RecordOwnChange(before, now.changeTime);
            return;
        }
    }
}

bool TFileJob::HoldsChangedFile(const QString& folder)
{
    for (const TJobEntry& entry : m_params.Entries) {
        platform::FileFacts facts;
        if (!entry.bNoLocalFile && entry.Path.startsWith(folder + u'/') &&
            CheckUnchanged(entry, facts) == kJobErrorChanged)
            return true;
    }
    return false;
}

int32_t TFileJob::FaultCount() const
{
    int32_t faults = 0;
    for (const TJobEntry& entry : m_params.Entries)
        faults += entry.State == 1;
    return faults;
}

uint64_t TFileJob::FreedBy(const platform::FileFacts& facts)
{
    // A link's own bytes are no content.
    if (!facts.isRegular)
        return 0;
    uint64_t& removed = m_removedNames[{facts.device, facts.inode}];
    const bool lastName = facts.linkCount <= 1 + removed;
    ++removed;
    return lastName ? uint64_t(facts.size) : 0;
}

void TFileJob::ReplaceByLinks()
{
    JobLog(QStringLiteral("ReplaceByLinks"), QStringLiteral("ReplaceByLinks Begin"), LOG_INFO,
           QStringLiteral("Num items:%1\r\n\r\nFiles to delete:\r\n").arg(m_params.Entries.size()) + GetItemsText());
    const int32_t total = int32_t(m_params.Entries.size());
    for (int32_t i = 0; i < total; ++i) {
        TJobEntry& entry = m_params.Entries[size_t(i)];
        if (Progress)
            Progress(i, total);
        if (entry.State > 1)
            continue;
        if (Canceled())
            break;
        ReplaceByLink(entry);
    }
    JobLog(QStringLiteral("ReplaceByLinks"), QStringLiteral("ReplaceByLinks End"), LOG_INFO,
           bCanceled ? QString::fromLatin1(kCanceledDump) : QString());
}

void TFileJob::ReplaceByLink(TJobEntry& entry)
{
    const QString failed = QStringLiteral("Link creation failed!");
    if (entry.bNoLocalFile) {
        Fail(entry, kJobErrorOnDevice, failed, LOG_WARNING);
        return;
    }
    platform::FileFacts item;
    if (const uint32_t code = m_ops.Facts(entry.Path, item, false)) {
        Fail(entry, code, failed, LOG_WARNING);
        return;
    }
    // The last real copy is never given up: the master must be there, a
    // regular file, and another file than this one.
    QString master;
    platform::FileFacts masterFacts;
    if (entry.MasterPath.isEmpty() || !item.isRegular) {
        Fail(entry, kJobErrorNoMaster, failed, LOG_WARNING);
        return;
    }
    if (const uint32_t code = m_ops.RealPath(entry.MasterPath, master, masterFacts)) {
        Fail(entry, code, failed + QStringLiteral(" The master file is missing."), LOG_WARNING);
        return;
    }
    if (!masterFacts.isRegular || SameFile(masterFacts, item)) {
        Fail(entry, kJobErrorNoMaster, failed + QStringLiteral(" The master file is not another regular file."),
             LOG_WARNING);
        return;
    }
    if (CheckUnchanged(entry, item) != 0) {
        Fail(entry, kJobErrorChanged, failed + QStringLiteral(" The file changed since the scan."), LOG_WARNING);
        return;
    }
    if (!MasterUnchanged(entry, masterFacts)) {
        Fail(entry, kJobErrorMasterChanged, failed + QStringLiteral(" Its master changed since the scan."),
             LOG_WARNING);
        return;
    }
    MakeLink(entry, item, master, masterFacts);
}

void TFileJob::MakeLink(TJobEntry& entry, const platform::FileFacts& item, const QString& master,
                        const platform::FileFacts& masterFacts)
{
    static const char* const kFailures[] = {"Symbolic link creation failed!", "Hard link creation failed!",
                                            "Shortcut creation failed!"};
    const uint32_t kind = m_params.LinkKind <= kLinkShortcut ? m_params.LinkKind : kLinkSymbolic;
    // The link is made beside the file, under a name of its own, and takes
    // the file's place only once nothing is left to check: until then the
    // file is where it was, untouched. A shortcut has a name of its own.
    const QString made = kind == kLinkShortcut ? entry.Path + QStringLiteral(".desktop")
                                               : entry.Path + QString::fromUtf16(kTempLinkSuffix);
    uint32_t code = 0;
    switch (kind) {
    case kLinkHard:
        code = m_ops.CreateHardLink(master, made);
        break;
    case kLinkShortcut:
        code = m_ops.CreateDesktopLink(made, master, NameOf(entry.Path));
        break;
    default:
        code = m_ops.CreateSymbolicLink(master, made);
        break;
    }
    if (code != 0) {
        Fail(entry, code, QString::fromLatin1(kFailures[kind]), LOG_ERROR);
        JobLog(QStringLiteral("ReplaceByLinks"), QString::fromLatin1(kFailures[kind]), LOG_ERROR,
               platform::displayName(master) + QStringLiteral(" <-- ") + platform::displayName(entry.Path),
               int32_t(code));
        return;
    }
    // A new name of the master is a change of the master's too.
    platform::FileFacts masterNow = masterFacts;
    auto masterAsMade = [&]() -> uint32_t {
        platform::FileFacts now;
        if (const uint32_t error = m_ops.Facts(master, now, false))
            return error;
        if (!SameFile(now, masterFacts) || now.size != masterFacts.size ||
            now.lastWriteTime != masterFacts.lastWriteTime || (kind != kLinkHard && now.changeTime != masterNow.changeTime))
            return kJobErrorChanged;
        if (kind == kLinkHard)
            RecordOwnChange(masterNow, now.changeTime);
        masterNow = now;
        return 0;
    };
    auto giveUp = [&](uint32_t why, const QString& message) {
        if (const uint32_t left = m_ops.DeleteFile(made))
            JobLog(QStringLiteral("ReplaceByLinks"), QStringLiteral("The link made could not be removed!"), LOG_ERROR,
                   platform::displayName(made), int32_t(left));
        if (kind == kLinkHard)
            masterAsMade();
        Fail(entry, why, message, LOG_ERROR);
        JobLog(QStringLiteral("ReplaceByLinks"), message, LOG_ERROR,
               platform::displayName(master) + QStringLiteral(" <-- ") + platform::displayName(entry.Path),
               int32_t(why));
    };

    // The link must lead to the master before the file's last name goes.
    platform::FileFacts check;
    QString reached;
    code = kind == kLinkSymbolic ? m_ops.RealPath(made, reached, check) : m_ops.Facts(made, check, false);
    if (code == 0 && ((kind != kLinkShortcut && !SameFile(check, masterFacts)) ||
                      (kind == kLinkShortcut && !check.isRegular)))
        code = platform::kErrorFileInvalid;
    if (code != 0) {
        giveUp(code, QString::fromLatin1(kFailures[kind]));
        return;
    }
    if (masterAsMade() != 0) {
        giveUp(kJobErrorMasterChanged, QStringLiteral("Link creation failed! The master changed since the scan."));
        return;
    }
    // The link gives up the file's own content: both files are read again,
    // byte for byte, just before.
    if (const uint32_t differs = m_ops.CompareContent(entry.Path, master)) {
        giveUp(differs, differs == kJobErrorChanged
                            ? QStringLiteral("Link creation failed! The file and its master differ.")
                            : QStringLiteral("Link creation failed! The files could not be compared."));
        return;
    }
    // Once more between the comparison and the rename: a write during the
    // comparison moved a change time.
    platform::FileFacts itemNow;
    if (CheckUnchanged(entry, itemNow) != 0 || itemNow.changeTime != item.changeTime) {
        giveUp(kJobErrorChanged, QStringLiteral("Link creation failed! The file changed meanwhile."));
        return;
    }
    if (masterAsMade() != 0) {
        giveUp(kJobErrorMasterChanged, QStringLiteral("Link creation failed! The master changed meanwhile."));
        return;
    }
    code = kind == kLinkShortcut ? m_ops.DeleteFile(entry.Path) : m_ops.RenameOver(made, entry.Path);
    if (code != 0) {
        giveUp(code, QStringLiteral("Link creation failed! The file could not give its place to the link."));
        return;
    }
    // The rename is a change of the master's file too.
    if (kind == kLinkHard)
        masterAsMade();
    NoteNameRemoved(item, entry.Path);
    if (kind == kLinkSymbolic)
        entry.Result = master;
    JobVolume += FreedBy(item);
}

namespace {

// A file replaced by a link is now the master's file: a later job compares
// it with what the master was.
void ApplyLinkMade(const TFileJob& job, const TJobEntry& entry)
{
    const uint32_t kind = job.Params().LinkKind;
    if (entry.MasterItem == nullptr || (kind != kLinkSymbolic && kind != kLinkHard))
        return;
    if (kind == kLinkSymbolic) {
        if (entry.Result.isEmpty())
            return;
        entry.Item->SetLink(entry.Result);
    } else {
        entry.Item->LastWrite = entry.MasterItem->ContentLastWrite();
    }
    entry.Item->SetIdentity(entry.MasterItem->Identity());
    entry.Item->SetContentChangeTime(entry.MasterItem->ContentChangeTime());
}

// A file whose change time the job moved itself stays known as it was.
void ApplyOwnChanges(const TFileJob& job, TScanItem* item)
{
    if (item == nullptr || item->WpdRef() || item->ArchiveRef() || item->Identity().Inode == 0)
        return;
    const TFileIdentity identity = item->Identity();
    item->SetContentChangeTime(job.ChangeTimeAfter(identity.Device, identity.Inode, item->ContentChangeTime()));
}

} // namespace

void ApplyJobResults(const TFileJob& job, TScanGridModel* model)
{
    for (const TJobEntry& entry : job.Entries()) {
        if (entry.Item == nullptr || !entry.Item->GroupState)
            continue;
        TGroupItemState& state = *entry.Item->GroupState;
        // A fault is remembered past the marks the next command clears, so
        // that the failed files can be selected again until the next scan.
        if (entry.State == 1)
            state.bFailedInJob = true;
        else if (!job.bCanceled)
            state.bFailedInJob = false;
        if (entry.State != 0) {
            // A file no longer where the grid shows it is never selected.
            if (entry.State >= 2 && state.bSelected && model != nullptr)
                model->UnselectItem(entry.Item);
            state.State = entry.State;
            state.ErrorCode = entry.ErrorCode;
        } else if (job.JobType() == jtReplaceByLinks) {
            ApplyLinkMade(job, entry);
        }
    }
    for (const TJobEntry& entry : job.Entries()) {
        ApplyOwnChanges(job, entry.Item);
        ApplyOwnChanges(job, entry.MasterItem);
    }
    if (model != nullptr) {
        for (TGroupItems* group : model->Groups()) {
            for (TScanItem* item : group->Items())
                ApplyOwnChanges(job, item);
        }
    }
    if (job.JobType() != jtDeleteFolders || model == nullptr)
        return;
    for (TGroupItems* group : model->Groups()) {
        for (TScanItem* item : group->Items()) {
            if (item->GroupState->State >= 2 || item->WpdRef() || item->ArchiveRef() || FileExists(*item))
                continue;
            if (item->GroupState->bSelected)
                model->UnselectItem(item);
            item->SetDeleted();
        }
    }
}

/*
 * Sorts and counts the reasons that files are left out of a scan. ScanSkipOfError maps a system
 * error code to a reason. SkipItemOnReadFailure decides whether a read failure skips the item, and
 * if so marks it, counts it on its device's TScanSkips and logs it; LeaveItemUncompared records an
 * item that stays in the scan but is not compared. TScanSkips keeps atomic counts, read with
 * relaxed loads for the total and the report lines, and a list of uncompared items behind its own
 * lock. ScanSkipText gives the wording of the summary, ItemSkipText that of each file's log line.
 */
#include "model/ScanSkips.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemPaths.h"
#include "platform/FileFacts.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"
#include "settings/SettingsLimits.h"

#include <cerrno>

eScanSkip ScanSkipOfError(uint32_t code, bool folder)
{
    switch (code) {
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound:
        return eScanSkip::Vanished;
    case platform::kErrorFilenameExcedRange:
        return eScanSkip::PathTooLong;
    // Errno values are carried above kErrorErrnoBase; running out of open files, in the process or
    // in the system, maps to the open file limit.
    case platform::kErrorErrnoBase + EMFILE:
    case platform::kErrorErrnoBase + ENFILE:
        return eScanSkip::OpenFileLimit;
    case platform::kErrorFileChanged:
        return eScanSkip::Changed;
    default:
        // Any other code, access denied included, is a generic read failure, of a folder or a file
        // according to `folder`.
        return folder ? eScanSkip::FolderUnreadable : eScanSkip::FileUnreadable;
    }
}

QString ScanSkipText(eScanSkip reason)
{
    switch (reason) {
    case eScanSkip::FolderUnreadable:
        return QStringLiteral("Folders that cannot be read");
    case eScanSkip::FileUnreadable:
        return QStringLiteral("Files that cannot be read");
    case eScanSkip::Vanished:
        return QStringLiteral("Files and folders removed during the scan");
    case eScanSkip::PathTooLong:
        return QStringLiteral("Paths too long to open");
    case eScanSkip::OpenFileLimit:
        return QStringLiteral("Open file limit reached");
    case eScanSkip::Changed:
        return QStringLiteral("Files changed during the search");
    case eScanSkip::DeviceBusy:
        return QStringLiteral("Device objects left out, the device being busy");
    case eScanSkip::AudioTooShort:
        return QStringLiteral("Audio too short to be compared");
    case eScanSkip::PictureTooSmall:
        return QStringLiteral("Pictures too small to be compared");
    case eScanSkip::Undecodable:
        return QStringLiteral("Files that cannot be decoded");
    case eScanSkip::ArchiveNoSpace:
        // The archive reasons take texts from GetLangText; the others use fixed English strings.
        return GetLangText(60670);
    case eScanSkip::ArchiveUnsafeName:
        return GetLangText(60671);
    case eScanSkip::ArchiveEncrypted:
        return GetLangText(60672);
    case eScanSkip::ArchiveDamaged:
        return GetLangText(60673);
    case eScanSkip::ArchiveUnextracted:
        return GetLangText(60674);
    }
    // Reached only by a value outside the listed enumerators.
    return QString();
}

uint64_t TScanSkips::Total() const
{
    uint64_t total = 0;
    // Relaxed loads: the total is a snapshot and can miss notes made while it sums.
    for (const auto& count : m_counts)
        total += count.load(std::memory_order_relaxed);
    return total;
}

QStringList TScanSkips::Lines() const
{
    QStringList lines;
    // Reasons with a zero count give no line; 3 vanished files give "Files and folders removed
    // during the scan: 3".
    for (int reason = 0; reason < kScanSkipReasons; ++reason)
        if (const uint64_t count = Count(eScanSkip(reason)); count != 0)
            lines.append(ScanSkipText(eScanSkip(reason)) + QStringLiteral(": ") + QString::number(count));
    return lines;
}

void TScanSkips::NoteUncompared(TScanItem& item, eScanSkip reason)
{
    // The count rises before the lock is taken, so a reader can briefly see the count ahead of the
    // list.
    Note(reason);
    std::lock_guard lock(m_uncomparedLock);
    m_uncompared.push_back(&item);
}

std::vector<TScanItem*> TScanSkips::Uncompared() const
{
    std::lock_guard lock(m_uncomparedLock);
    // Returns a copy, so a caller can walk it while other threads keep adding items.
    return m_uncompared;
}

namespace {

// Codes of a file that cannot be opened or read for a reason of its own.
bool IsReadFailureCode(uint32_t code)
{
    switch (code) {
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound:
    case platform::kErrorAccessDenied:
    case platform::kErrorFilenameExcedRange:
    case platform::kErrorErrnoBase + EIO:
    case platform::kErrorErrnoBase + EMFILE:
    case platform::kErrorErrnoBase + ENFILE:
    case platform::kErrorFileChanged:
        return true;
    default:
        return false;
    }
}

QString ItemSkipText(eScanSkip reason)
{
    switch (reason) {
    case eScanSkip::Vanished:
        return QStringLiteral("removed during the scan.");
    case eScanSkip::PathTooLong:
        return QStringLiteral("path too long to open!");
    case eScanSkip::OpenFileLimit:
        return QStringLiteral("open file limit reached!");
    case eScanSkip::Changed:
        return QStringLiteral("changed during the search.");
    case eScanSkip::AudioTooShort:
        return QStringLiteral("audio too short to be compared.");
    case eScanSkip::PictureTooSmall:
        return QStringLiteral("picture too small to be compared.");
    case eScanSkip::Undecodable:
        return QStringLiteral("cannot be decoded.");
    case eScanSkip::ArchiveNoSpace:
        return QStringLiteral("too large for the free space of the cache disk!");
    case eScanSkip::ArchiveUnsafeName:
        return QStringLiteral("name refused as unsafe!");
    case eScanSkip::ArchiveEncrypted:
        return QStringLiteral("encrypted.");
    case eScanSkip::ArchiveDamaged:
        return QStringLiteral("damaged!");
    case eScanSkip::ArchiveUnextracted:
        return QStringLiteral("cannot be extracted!");
    default:
        // Device busy and both unreadable reasons share the generic wording.
        return QStringLiteral("cannot be read!");
    }
}

} // namespace

bool SkipItemOnReadFailure(TScanItem& item, const ExceptionEx& failure)
{
    // Archive entries and device objects are read through copies of their own.
    if (item.ArchiveRef() || item.WpdRef())
        return false;
    // A linked item is checked at its target path.
    const QString path = item.Link() ? item.Link()->TargetPath : GetItemPathFileName(item);
    platform::FileFacts facts;
    // The file is looked at again now: if it is gone, that overrides the failure's own code, so a
    // read error on a file deleted since then counts as vanished.
    const uint32_t now = platform::readFileFacts(path, facts, true);
    uint32_t code = uint32_t(failure.ErrorCode);
    if (now == platform::kErrorFileNotFound || now == platform::kErrorPathNotFound)
        code = now;
    else if (failure.ErrorCode < 0 || !IsReadFailureCode(code))
        return false;
    const eScanSkip reason = ScanSkipOfError(code, false);
    // The impossible state makes IsComparable answer false even when the item has no row.
    item.SetProcessError();
    // Counted only when the device keeps skip counts.
    if (TScanSkips* skips = item.Device->Skips())
        skips->Note(reason);
    // Neither a file removed nor one changed meanwhile is an error of the scan.
    const bool vanished = reason == eScanSkip::Vanished || reason == eScanSkip::Changed;
    ZT_LOG_AT(QStringLiteral("ScanItem"), QStringLiteral("RetreiveData"),
              QStringLiteral("File skipped: ") + ItemSkipText(reason), vanished ? LOG_INFO : LOG_WARNING,
              QStringLiteral("Filename=") + path + QStringLiteral("\r\n") + platform::winErrorText(code),
              int32_t(code));
    return true;
}

void LeaveItemUncompared(TScanItem& item, eScanSkip reason)
{
    // The device may be null here; the log line is written either way.
    if (TScanSkips* skips = item.Device != nullptr ? item.Device->Skips() : nullptr)
        skips->NoteUncompared(item, reason);
    ZT_LOG_AT(QStringLiteral("ScanItem"), QStringLiteral("LeaveItemUncompared"),
              QStringLiteral("File not compared: ") + ItemSkipText(reason), LOG_WARNING,
              QStringLiteral("Filename=") + GetItemPathFileName(item));
}

eScanSkip UncomparedReasonOfRow(const TScanItem& item, int32_t kind)
{
    const DBLiteFileRecord& row = item.RowImage;
    // Without media information the reason is undecodable, whatever the kind.
    if (row.Get(kTfHasInfo) == 0)
        return eScanSkip::Undecodable;
    // An audio item that has media information is taken to be too short.
    if (kind == skAudio)
        return eScanSkip::AudioTooShort;
    const int64_t width = row.Get(kTfWidth);
    const int64_t height = row.Get(kTfHeight);
    // An image is too small only when both dimensions are known and positive and
    // EmbeddedPictureLargeEnough rejects them; unknown sizes and the other kinds fall back to
    // undecodable.
    if (kind == skImage && width > 0 && height > 0 && !EmbeddedPictureLargeEnough(width, height))
        return eScanSkip::PictureTooSmall;
    return eScanSkip::Undecodable;
}

#include "model/ScanItemLocalCopy.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenDateTexts.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemKey.h"
#include "model/ScanItemPaths.h"
#include "model/ScanSkips.h"
#include "platform/FileFacts.h"
#include "platform/FileOps.h"
#include "platform/Locations.h"
#include "platform/WinErrors.h"

#include <QList>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <optional>

std::atomic<TArchiveExtractor*> gArchiveExtractor{nullptr};

// Records and exceptions name the scan item's module and the operation,
// whichever helper below writes them.
#define LOCALCOPY_LOG(message, dump) \
    ZT_LOG_AT(QStringLiteral("ScanItem"), QStringLiteral("CacheFile4Analysis"), message, LOG_ERROR, dump)

#define LOCALCOPY_EXCEPTION(message, dump)                                                                   \
    ExceptionEx(QStringLiteral("ScanItem"), __LINE__, QStringLiteral("CacheFile4Analysis"), (message),       \
                LOG_ERROR, (dump), -1)

namespace {

const QString kZipFailed = QStringLiteral("Zip file extract failed!");
const QString kWpdFailed = QStringLiteral("Wpd file copy failed!");
const QString kWpdFolderFailed = QStringLiteral("Wpd file copy failed! Folder creation failed!");
const QString kWpdCopyFailed = QStringLiteral("WPD Copy to cache failed!");

// An entry's size the archive's listing did not give.
constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();
// The error logged when no archive layer is installed.
constexpr int32_t kNoExtractor = -1;

// The relative path with "." and empty levels dropped and ".." resolved;
// "" when it is absolute, holds a NUL, climbs above its folder or does not
// end in a name. What comes from an archive's listing or a device is joined
// to a cache folder only in this form, so that no copy lands outside it.
QString normalisedInside(QStringView path)
{
    if (path.startsWith(u'/') || path.contains(QChar(0)))
        return {};
    const QList<QStringView> parts = path.split(u'/');
    const QStringView last = parts.last();
    if (last.isEmpty() || last == u"." || last == u"..")
        return {};
    QStringList levels;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part != u"..")
            levels.append(part.toString());
        else if (levels.isEmpty())
            return {};
        else
            levels.removeLast();
    }
    return levels.join(u'/');
}

QString joinInside(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? QString() : folder + u'/' + relative;
}

QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(u'/'));
}

// For the rest of the scan: no new attempt, and the item is not compared.
void markFailed(TScanItem& item, uint8_t& status)
{
    status = kCopyFailed;
    item.SetProcessError();
}

eScanSkip skipReasonOfExtraction(int32_t result)
{
    switch (result) {
    case kEntryNoSpace:
        return eScanSkip::ArchiveNoSpace;
    case kEntryUnsafeName:
    case int32_t(platform::kErrorInvalidName):
        return eScanSkip::ArchiveUnsafeName;
    case kEntryEncrypted:
        return eScanSkip::ArchiveEncrypted;
    case kEntryDamaged:
        return eScanSkip::ArchiveDamaged;
    default:
        return eScanSkip::ArchiveUnextracted;
    }
}

QString archiveEntryCopy(TScanItem& item, bool copy, const std::atomic<bool>* abort)
{
    TArchiveItemRef& ref = *item.ArchiveRef();
    const QString archive = GetArchivePath(item);
    const QString entry = GetArchiveEntryPath(item);
    const QString folder =
        platform::workingCacheDir(QStringLiteral("ZIP")) + u'/' + HashTextToHex(archive, false);
    const QString path = joinInside(folder, normalisedInside(entry));
    if (!copy || ref.ExtractStatus != kCopyNotYet)
        return path;

    int32_t result = int32_t(platform::kErrorInvalidName);
    if (!path.isEmpty()) {
        result = kNoExtractor;
        if (TArchiveExtractor* extractor = gArchiveExtractor.load(std::memory_order_acquire)) {
            platform::FileFacts facts;
            const bool present = platform::readFileFacts(path, facts, false) == 0;
            if (present && facts.isRegular && (item.Size == kUnknownSize || uint64_t(facts.size) == item.Size) &&
                extractor->IsCopyCurrent(path, archive)) {
                ref.ExtractStatus = kCopyDone;
                return path;
            }
            if (present)
                platform::deleteEntry(path);
            // Made here rather than by the tool, so that the copies stay the
            // user's own and the free-space test finds the folder.
            const QString entryFolder = folderOf(path);
            result = int32_t(platform::createFolders(entryFolder, 0700));
            if (result == 0)
                result = extractor->ExtractTo(archive, entry, entryFolder, item.Size, abort);
        }
    }
    if (result != 0) {
        markFailed(item, ref.ExtractStatus);
        LOCALCOPY_LOG(kZipFailed, item.GetLogText(2) + QStringLiteral(" => ") + path + QStringLiteral(" Error=") +
                                      QString::number(result));
        // A file in a group was compared already; any other is missing from
        // the results, which must say so.
        if (item.GroupState == nullptr)
            LeaveItemUncompared(item, skipReasonOfExtraction(result));
        return path;
    }
    ref.ExtractStatus = kCopyDone;
    // The tool dates the file as the entry; dated now, it counts as newer
    // than the archive it came from until the archive changes. Should the
    // date not take, a later scan merely extracts again.
    platform::setFileTimes(path, std::nullopt, NowAsFileTime(true));
    return path;
}

[[noreturn]] void failDeviceCopy(TScanItem& item, const QString& message, const QString& dump)
{
    markFailed(item, item.WpdRef()->CopyStatus);
    LOCALCOPY_LOG(message, dump);
    throw LOCALCOPY_EXCEPTION(kWpdCopyFailed, item.GetLogText(2));
}

QString deviceObjectCopy(TScanItem& item, bool copy, const std::atomic<bool>* abort)
{
    TWpdItemRef& ref = *item.WpdRef();
    // The object id in the hash keeps apart files of one name in different
    // folders of a device.
    const QString folder =
        platform::workingCacheDir(QStringLiteral("WPD")) + u'/' + HashTextToHex(*item.Folder + ref.ObjectId, false);
    const QString path = joinInside(folder, normalisedInside(*item.Name));
    if (!copy || ref.CopyStatus != kCopyNotYet)
        return path;
    if (path.isEmpty())
        failDeviceCopy(item, kWpdFailed, item.GetLogText(2));

    platform::FileFacts facts;
    if (platform::readFileFacts(path, facts, false) == 0) {
        if (facts.isRegular && uint64_t(facts.size) == item.Size && facts.lastWriteTime >= item.LastWrite) {
            ref.CopyStatus = kCopyDone;
            return path;
        }
        platform::deleteEntry(path);
    }
    const QString pathFolder = folderOf(path);
    if (platform::createFolders(pathFolder, 0700) != 0)
        failDeviceCopy(item, kWpdFolderFailed,
                       QStringLiteral("Folder=") + pathFolder + QStringLiteral(" File=") + item.GetLogText(2));

    TWpdCopier* copier = item.Device->WpdCopier();
    switch (copier ? copier->CopyObject(ref, path, abort) : TWpdCopier::Result::DeviceUnavailable) {
    case TWpdCopier::Result::DeviceUnavailable:
        return path;
    case TWpdCopier::Result::Failed:
        failDeviceCopy(item, kWpdFailed, item.GetLogText(2));
    case TWpdCopier::Result::Copied:
        break;
    }
    ref.CopyStatus = kCopyDone;
    return path;
}

} // namespace

QString CacheFile4Analysis(TScanItem& item, bool copy, const std::atomic<bool>* abort)
{
    if (item.WpdRef())
        return deviceObjectCopy(item, copy, abort);
    if (item.ArchiveRef())
        return archiveEntryCopy(item, copy, abort);
    return GetItemPathFileName(item);
}

QString TScanItem::GetAnalysisPath()
{
    if (const TItemLink* link = Link())
        return link->TargetPath;
    return CacheFile4Analysis(*this, true, nullptr);
}

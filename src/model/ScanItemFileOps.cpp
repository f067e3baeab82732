#include "model/ScanItemFileOps.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenFileInfo.h"
#include "foundation/LibGenPaths.h"
#include "foundation/LibGenPathTexts.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemPaths.h"
#include "platform/FileFacts.h"
#include "platform/FileMove.h"
#include "platform/WinErrors.h"

std::atomic<TArchiveEntryFinder*> gArchiveEntryFinder{nullptr};

namespace {

constexpr uint32_t kAttributeSystem = 0x4;

TWpdObjectState probeObject(const TScanItem& item)
{
    TWpdCopier* client = item.Device != nullptr ? item.Device->WpdCopier() : nullptr;
    return client != nullptr ? client->ProbeObject(*item.WpdRef()) : TWpdObjectState();
}

TArchiveEntryLookup findEntry(const TScanItem& item)
{
    TArchiveEntryFinder* finder = gArchiveEntryFinder.load(std::memory_order_acquire);
    return finder != nullptr ? finder->FindEntry(GetArchivePath(item), GetArchiveEntryPath(item))
                             : TArchiveEntryLookup();
}

ExceptionEx wpdOpenError(int line, const QString& deviceName, int32_t code)
{
    return ExceptionEx(QStringLiteral("ScanItem"), line, QStringLiteral("FileExists"), QStringLiteral("WPD open error"),
                       LOG_ERROR, deviceName, code);
}

platform::FileTime rowLastWrite(const TScanItem& item)
{
    return item.RowImage.Get(kTfLastWriteTime);
}

} // namespace

bool FileExists(const TScanItem& item)
{
    if (item.WpdRef()) {
        const TWpdObjectState state = probeObject(item);
        switch (state.Result) {
        case TWpdObjectState::Outcome::DeviceNotListed:
            return false;
        case TWpdObjectState::Outcome::DeviceOpenFailed:
            throw wpdOpenError(__LINE__, item.WpdRef()->DeviceName, -1);
        case TWpdObjectState::Outcome::ObjectOpenFailed:
            throw wpdOpenError(__LINE__, item.WpdRef()->DeviceName, state.Code);
        case TWpdObjectState::Outcome::Opened:
            return state.ContentType != -1;
        }
        return false;
    }
    if (item.ArchiveRef())
        return findEntry(item).Found;
    platform::FileFacts facts;
    return platform::readFileFacts(GetItemPathFileName(item), facts, true) == platform::kErrorSuccess;
}

bool TScanItem::IsUnchanged() const
{
    const platform::FileTime written = rowLastWrite(*this);
    if (WpdRef()) {
        const TWpdObjectState state = probeObject(*this);
        return state.Result == TWpdObjectState::Outcome::Opened && state.Date == written;
    }
    if (ArchiveRef()) {
        const TArchiveEntryLookup entry = findEntry(*this);
        return entry.Found && (entry.LastWriteTime == 0 || entry.LastWriteTime == written);
    }
    // The row holds the content's time: a link's target's.
    platform::FileFacts facts;
    if (platform::readFileFacts(GetItemPathFileName(*this), facts, true) != platform::kErrorSuccess)
        return false;
    return facts.lastWriteTime == written;
}

uint32_t TScanItem::RenameFile(const QString& newName)
{
    // A path inside an archive or on a device is no file of a folder here.
    if (WpdRef() || ArchiveRef())
        return platform::kErrorInvalidParameter;
    if (const uint32_t code = CheckNewFileName(newName); code != 0)
        return code;
    if (newName == *Name)
        return platform::kErrorSuccess;
    const QString path = JoinWithSlash(*Folder, newName);
    // A rename changes the file's change time, which the file jobs compare:
    // a file that was as the scan saw it stays known under its new name.
    platform::FileFacts before;
    const bool asListed = !IsLink() && platform::readFileFacts(GetItemPathFileName(*this), before, false) == 0 &&
                          before.changeTime == ContentChangeTime();
    const uint32_t code = platform::moveNoReplace(GetItemPathFileName(*this), path);
    if (code != platform::kErrorSuccess)
        return code;
    SetName(newName);
    platform::FileFacts after;
    if (asListed && platform::readFileFacts(path, after, false) == 0 && after.inode == before.inode &&
        after.device == before.device)
        SetContentChangeTime(after.changeTime);
    return code;
}

void TScanItem::SetLink(const QString& targetPath)
{
    Attributes |= kAttributeReparsePoint;
    Size = 0;
    std::unique_ptr<TItemLink>& link = Extras().Link;
    if (!link)
        link = std::make_unique<TItemLink>();
    link->TargetPath = targetPath;
    platform::FileTime lastWrite = 0;
    const int64_t size = GetFileInfo(targetPath, nullptr, nullptr, nullptr, &lastWrite);
    // -1 (every bit set) when the target cannot be read.
    link->TargetSize = uint64_t(size);
    link->TargetLastWrite = size < 0 ? 0 : lastWrite;
}

bool TScanItem::IsSystemFile() const
{
    return (Attributes & kAttributeSystem) != 0 || IsSystemLocation(*Folder);
}

TGroupItemState* TScanItem::SetDeleted()
{
    if (!GroupState)
        return nullptr;
    GroupState->State = kItemDeleted;
    return GroupState.get();
}

/*
 * Keeps the list of storage devices a scan works on: local disks grouped by physical disk number,
 * network servers and portable devices, each with its sorted roots and per-pool thread limits. The
 * Add functions first look for a device of the same kind with IndexOfDiskOfKind and either extend
 * it or append a new one. AppendDevice derives the thread limits from Kind, DeviceType and
 * BusType, so those fields must be set before it is called. Path lookups pick the device whose
 * holding root is longest. Thread limits may hold a processor marker that GetDiskThreadCount turns
 * into a real count only when it is read.
 */
#include "sysinfo/SysinfoDiskList.h"

#include "platform/PathPolicy.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoLog.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>
#include <optional>

// Null until DiskListCreate runs and again after DiskListFree.
TDiskList* DiskList = nullptr;

namespace {

// Short aliases so the thread tables in SetDefaultThreadCounts stay readable; they are markers,
// not counts.
constexpr int32_t LP = kThreadsLogicalProcessors;
constexpr int32_t PC = kThreadsPhysicalCores;

// Marks a network server root; DevicePathKey uses it to reject such paths as local keys.
const QLatin1StringView kServerPrefix("//");

// Server names have no case; mount points and portable device names do.
Qt::CaseSensitivity RootCase(const TDevice& device)
{
    return device.Kind == DeviceKindNetworkServer ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

bool HasRoot(const TDevice& device, const QString& root)
{
    // Exact match under the device's case rule, so "//HOST" matches a server root "//host" but
    // "/Media" does not match a mount point "/media".
    const Qt::CaseSensitivity cs = RootCase(device);
    return std::any_of(device.Roots.begin(), device.Roots.end(),
                       [&](const QString& known) { return known.compare(root, cs) == 0; });
}

// The length of the device's longest root that holds the path; -1 when none.
qsizetype HoldingRootLength(const TDevice& device, const QString& path)
{
    // An empty key means the path is not of this device's kind, so no root can hold it.
    const QString key = DevicePathKey(device.Kind, path);
    if (key.isEmpty())
        return -1;
    qsizetype longest = -1;
    for (const QString& root : device.Roots) {
        if (root.isEmpty())
            continue;
        // Example: roots "/" and "/mnt/usb" with path "/mnt/usb/a" both hold it, and the result is
        // 8, the length of "/mnt/usb"; for other kinds only the whole key can match.
        const bool holds = device.Kind == DeviceKindLocalDisk ? platform::pathIsInFolder(key, root)
                                                              : key.compare(root, RootCase(device)) == 0;
        if (holds)
            longest = std::max(longest, root.size());
    }
    return longest;
}

void SetThreads(TDevice& device, int32_t files, int32_t images, int32_t videos, int32_t audio)
{
    device.ThreadsFiles = files;
    device.ThreadsImages = images;
    device.ThreadsVideos = videos;
    device.ThreadsAudio = audio;
}

int32_t DeviceTypeOfVolume(const SysInfo& volume)
{
    switch (volume.DriveType) {
    case DRIVE_REMOVABLE:
        return DeviceTypeRemovable;
    case DRIVE_FIXED:
        // Only an IsSSD result of exactly 1 counts as solid state; any other result, including an
        // undetermined one, gives a hard disk.
        return volume.IsSSD() == 1 ? DeviceTypeSolidState : DeviceTypeHardDisk;
    case DRIVE_REMOTE:
        return DeviceTypeNetworkDrive;
    case DRIVE_CDROM:
        return DeviceTypeCdRom;
    case DRIVE_RAMDISK:
        return DeviceTypeRamDisk;
    default:
        return DeviceTypeOther;
    }
}

bool OnSameDisk(const TDevice& device, const SysInfo& volume)
{
    // Disk numbers are only used for removable and fixed volumes; -1 never matches, so two volumes
    // of unknown disk are never merged by number.
    const bool onDisk = volume.DriveType == DRIVE_REMOVABLE || volume.DriveType == DRIVE_FIXED;
    return onDisk && volume.DiskNumber != -1 && volume.DiskNumber == device.DiskNumber;
}

// The first local disk device that the volume at `root` belongs to: the one
// of its physical disk, or one that has that mount point already. Mount
// points nest, so lying below another device's root does not count. The
// volume is asked about once, and only when a device has a disk to match.
int32_t IndexOfLocalDisk(const TDiskList& list, const QString& root)
{
    const QString key = DevicePathKey(DeviceKindLocalDisk, root);
    std::optional<SysInfo> volume;
    for (size_t i = 0; i < list.size(); ++i) {
        const TDevice& device = *list[i];
        if (device.Kind != DeviceKindLocalDisk)
            continue;
        // A device whose DiskNumber is -1 can only be matched by its mount point below.
        if (device.DiskNumber != -1) {
            if (!volume)
                volume.emplace(root);
            if (OnSameDisk(device, *volume))
                return int32_t(i);
        }
        // The key is empty for a path that is not absolute or that starts with "//", and then only
        // the disk number can match.
        if (!key.isEmpty() && HasRoot(device, key))
            return int32_t(i);
    }
    return -1;
}

// The thread defaults are computed from Kind, DeviceType and BusType, so callers set those first.
// The returned reference stays valid after later appends because the device lives on the heap.
TDevice& AppendDevice(TDiskList& list, std::unique_ptr<TDevice> device)
{
    SetDefaultThreadCounts(*device);
    list.push_back(std::move(device));
    return *list.back();
}

} // namespace

void DiskListCreate(TDiskList*& list)
{
    list = new TDiskList;
}

void DiskListFree(TDiskList*& list)
{
    // The list owns its devices through unique_ptr, so they go with it. Setting the pointer to
    // null makes a second free a no-op.
    delete list;
    list = nullptr;
}

int32_t DiskListCount(const TDiskList& list)
{
    return int32_t(list.size());
}

TDevice& DiskListGet(const TDiskList& list, int32_t index)
{
    // Both ends are checked; a negative index would otherwise wrap when converted to size_t.
    if (index < 0 || size_t(index) >= list.size())
        throw SYSINFO_EXCEPTION(QStringLiteral("List index out of bounds (%1)").arg(index), LOG_ERROR, QString(), -1);
    return *list[size_t(index)];
}

void AddLocalVolumeToDiskList(TDiskList& list, const SysInfo& volume)
{
    const QString& root = volume.Drive;
    if (root.isEmpty())
        return; // no volume
    // The device found may be on the same disk, or it may already have this mount point. The root
    // is added only when it is new, because AddDeviceRoot raises on a duplicate.
    const int32_t found = IndexOfDiskOfKind(list, DeviceKindLocalDisk, root);
    if (found >= 0) {
        TDevice& device = *list[size_t(found)];
        if (!HasRoot(device, root))
            AddDeviceRoot(device, root);
        return;
    }
    auto device = std::make_unique<TDevice>();
    device->Kind = DeviceKindLocalDisk;
    const bool onDisk = volume.DriveType == DRIVE_REMOVABLE || volume.DriveType == DRIVE_FIXED;
    // A volume that is not removable or fixed gets -1, so later volumes can join it only through
    // the same mount point.
    device->DiskNumber = onDisk ? volume.DiskNumber : -1;
    device->DeviceType = DeviceTypeOfVolume(volume);
    device->BusType = volume.BusType;
    AddDeviceRoot(AppendDevice(list, std::move(device)), root);
}

void AddShareToDiskList(TDiskList& list, const QString& serverRoot)
{
    // Matching is by server name without case, so "//HOST" finds an existing "//host" device and
    // nothing new is made.
    if (IndexOfDiskOfKind(list, DeviceKindNetworkServer, serverRoot) >= 0)
        return;
    auto device = std::make_unique<TDevice>();
    device->Kind = DeviceKindNetworkServer;
    AddDeviceRoot(AppendDevice(list, std::move(device)), serverRoot);
}

void AddPortableDeviceToDiskList(TDiskList& list, const QString& deviceRoot, int32_t index)
{
    const int32_t found = IndexOfDiskOfKind(list, DeviceKindPortableDevice, deviceRoot);
    if (found >= 0) {
        // A re-listed name keeps its device and roots; only the index changes.
        list[size_t(found)]->DiskNumber = index;
        return;
    }
    auto device = std::make_unique<TDevice>();
    device->Kind = DeviceKindPortableDevice;
    device->DiskNumber = index;
    AddDeviceRoot(AppendDevice(list, std::move(device)), deviceRoot);
}

TDevice* FindDiskOfPath(const TDiskList& list, const QString& path)
{
    const int32_t index = IndexOfDiskOfPath(list, path);
    return index < 0 ? nullptr : list[size_t(index)].get();
}

// Example: device 0 with root "/" and device 1 with root "/home", path "/home/a" gives lengths 1
// and 5, so the result is 1. The strict > lets the earliest device win a tie, and a length of -1
// never beats the start value.
int32_t IndexOfDiskOfPath(const TDiskList& list, const QString& path)
{
    int32_t best = -1;
    qsizetype bestLength = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        const qsizetype length = HoldingRootLength(*list[i], path);
        if (length > bestLength) {
            best = int32_t(i);
            bestLength = length;
        }
    }
    return best;
}

int32_t IndexOfDiskOfKind(const TDiskList& list, int32_t kind, const QString& path)
{
    // Local disks are matched by disk or by exact mount point rather than by containment, because
    // a nested mount point would otherwise land on its parent's device.
    if (kind == DeviceKindLocalDisk)
        return IndexOfLocalDisk(list, path);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->Kind == kind && DeviceHoldsPath(*list[i], path))
            return int32_t(i);
    return -1;
}

QString DevicePathKey(int32_t kind, const QString& path)
{
    switch (kind) {
    case DeviceKindLocalDisk:
        // "/media/x" gives itself; "//srv/share" and a relative path give the empty text.
        return path.startsWith(platform::kPathSeparator) && !path.startsWith(kServerPrefix) ? path : QString();
    case DeviceKindNetworkServer: {
        if (!path.startsWith(kServerPrefix))
            return {};
        // "//srv/share/dir" becomes "srv/share/dir", then "srv", then "//srv"; a bare "//" has no
        // server and gives the empty text.
        const QString server = path.mid(kServerPrefix.size()).section(platform::kPathSeparator, 0, 0);
        return server.isEmpty() ? QString() : kServerPrefix + server;
    }
    case DeviceKindPortableDevice:
        // "#phone/DCIM" gives "#phone".
        return path.startsWith(QLatin1Char('#')) ? path.section(platform::kPathSeparator, 0, 0) : QString();
    default:
        return {};
    }
}

bool DeviceHoldsPath(const TDevice& device, const QString& path)
{
    return HoldingRootLength(device, path) >= 0;
}

bool DeviceOnSameDisk(const TDevice& device, const QString& path)
{
    // A DiskNumber of -1 short-circuits before the path's volume is queried.
    return device.DiskNumber != -1 && OnSameDisk(device, SysInfo(path));
}

void AddDeviceRoot(TDevice& device, const QString& root)
{
    // The duplicate check uses the device's case rule, the same as lookups do.
    if (HasRoot(device, root))
        throw SYSINFO_EXCEPTION(QStringLiteral("String list does not allow duplicates"), LOG_ERROR, root, -1);
    // lower_bound uses the default case-sensitive QString order and keeps Roots sorted.
    // DiskItemRootsText depends on that order; containment checks do not.
    const auto place = std::lower_bound(device.Roots.begin(), device.Roots.end(), root);
    device.Roots.insert(place, root);
}

QString DiskItemRootsText(const TDevice& device)
{
    // Roots "/" and "/boot" give "//boot".
    return device.Roots.join(QString());
}

void SetDefaultThreadCounts(TDevice& device)
{
    // Kinds not listed keep whatever limits they already have; a new TDevice starts with zeros.
    switch (device.Kind) {
    case DeviceKindPortableDevice:
        SetThreads(device, 8, 4, 8, 12);
        return;
    case DeviceKindNetworkServer:
        SetThreads(device, 2, 8, 6, LP);
        return;
    case DeviceKindLocalDisk:
        break;
    default:
        return;
    }
    // The bus matters only for hard disks and removable disks; an unknown bus is treated like USB
    // for hard disks.
    const bool usbOrUnknownBus = device.BusType == BusTypeUnknown || device.BusType == BusTypeUsb;
    const bool flashCardBus = device.BusType == BusTypeUsb || device.BusType == BusTypeSd
                              || device.BusType == BusTypeMmc;
    switch (device.DeviceType) {
    case DeviceTypeHardDisk:
        if (usbOrUnknownBus)
            SetThreads(device, 1, 6, 6, 4);
        else
            SetThreads(device, 1, 8, 6, PC);
        return;
    case DeviceTypeSolidState:
    case DeviceTypeRamDisk:
        // The marker is stored rather than a count, so the limit follows the machine when it is
        // read.
        SetThreads(device, LP, LP, LP, LP);
        return;
    case DeviceTypeCdRom:
        SetThreads(device, 1, 1, 1, 1);
        return;
    case DeviceTypeRemovable:
        if (flashCardBus)
            SetThreads(device, PC, PC, PC, PC);
        else
            SetThreads(device, 1, 1, 1, 1);
        return;
    case DeviceTypeNetworkDrive:
        SetThreads(device, 6, 8, 6, PC);
        return;
    default:
        SetThreads(device, 2, 6, 6, 6);
        return;
    }
}

int32_t GetDiskThreadCount(const TDevice& device, int8_t poolKind)
{
    int32_t count;
    // Pool kinds 0 to 3 map to files, images, videos and audio; any other kind returns 0.
    switch (poolKind) {
    case 0:
        count = device.ThreadsFiles;
        break;
    case 1:
        count = device.ThreadsImages;
        break;
    case 2:
        count = device.ThreadsVideos;
        break;
    case 3:
        count = device.ThreadsAudio;
        break;
    default:
        return 0;
    }
    // The two markers are the int32 maximum and minimum, so at most one of the two checks can
    // apply.
    if (count == kThreadsLogicalProcessors)
        count = GetLogicalProcessorCount();
    if (count == kThreadsPhysicalCores)
        count = GetPhysicalCoreCount();
    return count;
}

bool IsRemovableOrRemoteDisk(const TDevice& device)
{
    // Servers always count, local disks only by type, and portable devices never.
    switch (device.Kind) {
    case DeviceKindNetworkServer:
        return true;
    case DeviceKindLocalDisk:
        return device.DeviceType == DeviceTypeCdRom || device.DeviceType == DeviceTypeRemovable
               || device.DeviceType == DeviceTypeNetworkDrive;
    default:
        return false;
    }
}

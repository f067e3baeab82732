/*
 * Fills a SysInfo record for the volume holding a path from block-device attributes, the mount
 * table and volume-space figures. The constructor resolves the volume root, and RetrieveData
 * locates the mount and device, picks the drive type, then runs the device, physical-drive and
 * trim queries when a device exists and the volume and space queries after. Each query writes its
 * own fields and returns a Windows-style error code, logging a failure. IsSSD later combines
 * Rotational, TrimState and ProductId.
 */
#include "sysinfo/SysinfoDisk.h"

#include "platform/FileNames.h"
#include "platform/VolumeSpace.h"
#include "platform/WinErrors.h"
#include "sysinfo/SysinfoLog.h"
#include "sysinfo/SysinfoText.h"
#include "sysinfo/SysinfoVolumeSource.h"

#include <algorithm>
#include <limits>

namespace {

// Windows' answers for a drive without a medium and for a volume that does
// not fit one extent.
constexpr uint32_t kErrorNotReady = 21;
// Returned when the volume lies on more than one disk.
constexpr uint32_t kErrorMoreData = 234;

// Attribute files of the device are read at most this long.
constexpr qsizetype kDescriptorTextBytes = 256;

QString VolumeDump(const SysInfo& info)
{
    return QStringLiteral("Volume=") + info.Drive;
}

// Tries the attributes in the given order and returns the first one that reads without error and
// gives non-empty text; empty when none does.
QString DescriptorText(const platform::BlockDevice& disk, std::initializer_list<const char*> attributes)
{
    for (const char* attribute : attributes) {
        QByteArray value;
        if (platform::readBlockAttribute(disk, QLatin1String(attribute), value, kDescriptorTextBytes) != 0)
            continue;
        const QString text = SystemValueText(value);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// error is the read's code, or kErrorInvalidParameter when the trimmed value is not an unsigned
// decimal, in which case number becomes 0.
bool ReadNumberAttribute(const platform::BlockDevice& disk, const char* attribute, qulonglong& number,
                         uint32_t& error)
{
    QByteArray value;
    error = platform::readBlockAttribute(disk, QLatin1String(attribute), value, 64);
    if (error != 0)
        return false;
    bool ok = false;
    number = value.trimmed().toULongLong(&ok);
    if (!ok)
        error = platform::kErrorInvalidParameter;
    return ok;
}

uint32_t DriveTypeOf(const VolumeSource& source)
{
    // The order settles overlaps: a remote or tmpfs/ramfs mount wins over any device, zram counts
    // as a RAM disk before the sr and removable checks, and everything left is FIXED.
    if (!source.hasMount && !source.hasDevice)
        return DRIVE_NO_ROOT_DIR;
    if (source.hasMount) {
        const QByteArray& type = source.mount.fsType;
        if (IsRemoteFileSystem(type))
            return DRIVE_REMOTE;
        if (type == "tmpfs" || type == "ramfs")
            return DRIVE_RAMDISK;
    }
    if (source.hasDevice) {
        if (source.device.name.startsWith(QLatin1String("zram")))
            return DRIVE_RAMDISK;
        if (source.device.name.startsWith(QLatin1String("sr")))
            return DRIVE_CDROM;
        QByteArray removable;
        if (platform::readBlockAttribute(source.descriptorDisk, QStringLiteral("removable"), removable, 16) == 0
            && removable.trimmed() == "1")
            return DRIVE_REMOVABLE;
    }
    return DRIVE_FIXED;
}

uint32_t RetriveStorageDevice(SysInfo& info, const VolumeSource& source)
{
    const platform::BlockDevice& disk = source.descriptorDisk;
    QByteArray removable;
    // A failed read of "removable" stops the whole step, so bus, identifiers and rotation stay
    // unread and RetrieveData skips the physical-drive query.
    if (const uint32_t error = platform::readBlockAttribute(disk, QStringLiteral("removable"), removable, 16)) {
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info!"), LOG_WARNING, VolumeDump(info), error);
        return error;
    }
    info.bRemovableMedia = removable.trimmed() == "1";
    info.BusType = BusTypeOfDisk(disk);
    info.VendorId = DescriptorText(disk, {"device/vendor"});
    info.ProductId = DescriptorText(disk, {"device/model", "device/name"});
    info.ProductRevision = DescriptorText(disk, {"device/rev", "device/firmware_rev", "device/fwrev"});
    info.SerialNumber = DescriptorText(disk, {"device/serial", "serial"});
    if (info.SerialNumber.isEmpty()) {
        // Without a serial attribute, the udev ID_SERIAL_SHORT property is used, cut to the same
        // 256 bytes.
        const auto properties = platform::readUdevProperties(disk);
        if (const auto serial = properties.find("ID_SERIAL_SHORT"); serial != properties.end())
            info.SerialNumber = SystemValueText(serial->second.left(kDescriptorTextBytes));
    }

    qulonglong depth = 0;
    uint32_t ignored = 0;
    // NVMe counts as queueing without reading queue_depth; otherwise a readable depth above 1 is
    // needed, and a failed read gives false.
    info.bCommandQueueing = info.BusType == BusTypeNvme
                            || (ReadNumberAttribute(disk, "device/queue_depth", depth, ignored) && depth > 1);
    qulonglong rotational = 0;
    // Rotational is left untouched when the attribute cannot be read.
    if (ReadNumberAttribute(disk, "queue/rotational", rotational, ignored))
        info.Rotational = rotational != 0 ? 1 : 0;
    return platform::kErrorSuccess;
}

uint32_t RetrivePhysicalDrive(SysInfo& info, const VolumeSource& source)
{
    // Exactly one disk under the volume is required: none gives file-not-found, several give
    // kErrorMoreData, and both fields become -1.
    if (source.disks.size() != 1) {
        info.NumberOfDiskExtents = -1;
        info.DiskNumber = -1;
        const uint32_t error = source.disks.empty() ? platform::kErrorFileNotFound : kErrorMoreData;
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info!"), LOG_WARNING, VolumeDump(info), error);
        return error;
    }
    info.NumberOfDiskExtents = 1;
    info.DiskNumber = DiskNumberOfDevice(source.disks.front().major, source.disks.front().minor);
    return platform::kErrorSuccess;
}

uint32_t RetriveTrim(SysInfo& info, const VolumeSource& source)
{
    qulonglong discardBytes = 0;
    uint32_t error = 0;
    if (!ReadNumberAttribute(source.descriptorDisk, "queue/discard_max_bytes", discardBytes, error)) {
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info. RetriveTrim Method 1"), LOG_VERBOSE, VolumeDump(info),
                    error);
        return error;
    }
    // Any non-zero discard limit counts as TRIM support.
    info.TrimState = discardBytes > 0 ? 1 : 0;
    return platform::kErrorSuccess;
}

uint32_t RetrieveVolumeInformation(SysInfo& info, const VolumeSource& source)
{
    // Without a mount there are no volume figures; RetrieveData then marks the record unmounted.
    if (!source.hasMount) {
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info."), LOG_WARNING, VolumeDump(info), kErrorNotReady);
        return kErrorNotReady;
    }
    // The mount's device number, packed by DiskNumberOfDevice, serves as the volume serial.
    info.VolumeSerialNumber = uint32_t(DiskNumberOfDevice(source.mount.major, source.mount.minor));
    if (info.VolumeName.isEmpty() && source.hasDevice)
        info.VolumeName = FileSystemLabel(source.device);
    info.FileSystemName = platform::nameFromBytes(source.mount.fsType);
    info.bReadOnlyVolume = source.mount.readOnly;
    return platform::kErrorSuccess;
}

uint32_t RetriveGetDiskFreeSpace(SysInfo& info, const QString& root)
{
    platform::VolumeSpace space;
    if (const uint32_t error = platform::readVolumeSpace(root, space)) {
        // On failure the cluster fields are zeroed and success is still returned;
        // RetriveGetDiskFreeSpaceEx repeats the read, and its result is the one that clears
        // bMounted.
        info.SectorsPerCluster = 0;
        info.BytesPerSector = 0;
        info.NumberOfFreeClusters = 0;
        info.TotalNumberOfClusters = 0;
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info!"), LOG_WARNING, VolumeDump(info), error);
        return platform::kErrorSuccess;
    }
    // A block of the file system is its cluster; sectors are the classic 512
    // bytes whenever a block is made of them.
    constexpr uint64_t kSector = 512;
    const uint64_t block = space.fragmentSize;
    // A 4096-byte block gives 512 bytes per sector and 8 sectors per cluster; a 256-byte or
    // 1000-byte block becomes one sector of its own size.
    const bool inSectors = block >= kSector && block % kSector == 0;
    info.BytesPerSector = uint32_t(inSectors ? kSector : std::min<uint64_t>(block, UINT32_MAX));
    info.SectorsPerCluster = uint32_t(inSectors ? std::min<uint64_t>(block / kSector, UINT32_MAX) : 1);
    info.NumberOfFreeClusters = uint32_t(std::min<uint64_t>(space.freeBlocks, UINT32_MAX));
    info.TotalNumberOfClusters = uint32_t(std::min<uint64_t>(space.totalBlocks, UINT32_MAX));
    return platform::kErrorSuccess;
}

uint64_t SaturatedProduct(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    // An overflowing product saturates at the largest uint64 value instead of wrapping.
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

uint32_t RetriveGetDiskFreeSpaceEx(SysInfo& info, const QString& root)
{
    platform::VolumeSpace space;
    if (const uint32_t error = platform::readVolumeSpace(root, space)) {
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info!"), LOG_WARNING, VolumeDump(info), error);
        return error;
    }
    // Totals are block counts times the fragment size, turned into the signed fields by the
    // conversion defined below.
    info.TotalBytes = WorkaroundISSUE20250124(SaturatedProduct(space.totalBlocks, space.fragmentSize));
    info.TotalFreeBytes = WorkaroundISSUE20250124(SaturatedProduct(space.freeBlocks, space.fragmentSize));
    return platform::kErrorSuccess;
}

} // namespace

SysInfo::SysInfo(const QString& path)
{
    // The result of RetrieveData is dropped; bMounted and the logged messages carry the outcome.
    Drive = VolumeRootOfPath(path);
    RetrieveData();
}

uint32_t SysInfo::RetrieveData()
{
    const VolumeSource source = LocateVolume(Drive);
    // The drive type comes first because it decides which queries follow.
    DriveType = DriveTypeOf(source);

    // What a network mount shows is what it mounts; no device, volume or
    // space query is made for it, so a dead server cannot hang the caller.
    if (DriveType == DRIVE_REMOTE) {
        VolumeName = SystemValueText(source.mount.source);
        return platform::kErrorSuccess;
    }

    if (!source.hasDevice) {
        // Not on a disk: such volumes must never pass for one another.
        NumberOfDiskExtents = -1;
        DiskNumber = -1;
        SYSINFO_LOG(QStringLiteral("Error Getting Disk Info."), LOG_VERBOSE, VolumeDump(*this),
                    platform::kErrorFileNotFound);
    } else {
        // The physical-drive query runs only when the device attributes were read; TRIM is asked
        // only of removable or fixed drives.
        if (RetriveStorageDevice(*this, source) == 0)
            RetrivePhysicalDrive(*this, source);
        if (DriveType == DRIVE_REMOVABLE || DriveType == DRIVE_FIXED)
            RetriveTrim(*this, source);
    }

    if (const uint32_t error = RetrieveVolumeInformation(*this, source)) {
        bMounted = false;
        return error;
    }
    // Its result is ignored, since it returns success even when it fails.
    RetriveGetDiskFreeSpace(*this, Drive);
    const uint32_t error = RetriveGetDiskFreeSpaceEx(*this, Drive);
    if (error != 0)
        bMounted = false;
    return error;
}

int32_t SysInfo::IsSSD() const
{
    // Only mounted removable, fixed or remote volumes are judged; all others answer 0.
    if (!bMounted || (DriveType != DRIVE_REMOVABLE && DriveType != DRIVE_FIXED && DriveType != DRIVE_REMOTE))
        return 0;
    // The kernel's own word on seeking beats every other hint.
    if (Rotational == 0)
        return 1;
    // With rotation not reported as 0, a known TRIM state of 0 or 1 is the answer.
    if (TrimState != -1)
        return TrimState;
    static const char* const kSolidStateWords[] = {
        "SSD",     "NVME",    "OCZ",          "SPCC",     "PATRIOT", "SOLID",  "SILICONHARDDISK",
        "PHOTOFAST", "STT_FTM", "SUPER TALENT", "KINGSTON", "SANDISK", "ADATA",  "CORSAIR",
        "CRUCIAL", "SKILL",   "INTEL",        "LITEONIT", "PNY",     "HYNIX",
    };
    // The words are matched as substrings of the upper-cased ProductId, so a model named "Disk Ssd
    // 500" gives 1; no match leaves -1.
    const QString product = ProductId.toUpper();
    for (const char* word : kSolidStateWords)
        if (product.contains(QLatin1String(word)))
            return 1;
    return -1;
}

int32_t DiskNumberOfDevice(uint32_t major, uint32_t minor)
{
    // The low 8 bits of minor stay at bits 0-7, major starts at bit 8, and the rest of minor moves
    // up by 12: major 8, minor 1 gives 2049; major 8, minor 300 gives 1048576 + 2048 + 44 =
    // 1050668.
    return int32_t((minor & 0xFFu) | (major << 8) | ((minor & ~0xFFu) << 12));
}

int64_t WorkaroundISSUE20250124(uint64_t bytes)
{
    // Values up to INT64_MAX pass unchanged; a larger one reads as negative and is negated, so
    // 2^64 - 4096 reads as -4096 and becomes 4096.
    const int64_t value = int64_t(bytes);
    if (value >= 0)
        return value;
    const int64_t negated = int64_t(0 - bytes);
    SYSINFO_LOG(QStringLiteral("ISSUE20250124"), LOG_DEBUGREL,
                QStringLiteral("WorkaroundISSUE20250124") + QString::number(bytes) + QStringLiteral("=>")
                    + QString::number(negated),
                -1);
    return negated;
}

#pragma once

#include <QString>

#include <cstdint>

// What the system tells about one volume and the storage device under it.
// Mount points stand for drive letters: a record is built for the mount that
// holds a path, or for an unmounted device given as "/dev/<name>" (an empty
// optical drive). Everything is read under the system root.

// Drive types.
constexpr uint32_t DRIVE_UNKNOWN = 0;
constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
constexpr uint32_t DRIVE_REMOVABLE = 2;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint32_t DRIVE_REMOTE = 4;
constexpr uint32_t DRIVE_CDROM = 5;
constexpr uint32_t DRIVE_RAMDISK = 6;

// Bus types that the kernel's device paths tell.
constexpr int32_t BusTypeUnknown = 0;
constexpr int32_t BusTypeUsb = 7;
constexpr int32_t BusTypeSata = 11;
constexpr int32_t BusTypeSd = 12;
constexpr int32_t BusTypeMmc = 13;
constexpr int32_t BusTypeVirtual = 14;
constexpr int32_t BusTypeNvme = 17;

struct SysInfo {
    // Only clears the fields.
    SysInfo() = default;
    // Builds the record of the volume that holds `path`: `Drive` becomes its
    // mount point (or the device path of an unmounted device), then
    // RetrieveData runs; its result is not kept.
    explicit SysInfo(const QString& path);

    // Fills the record from `Drive`; 0 or the Windows error code of the step
    // that failed. A remote file system gets its type and name only. Nothing
    // is raised: each failing step is logged and the record keeps the rest.
    uint32_t RetrieveData();

    // The solid-state guess: 1 solid-state, 0 not or not applicable, -1
    // undecided.
    int32_t IsSSD() const;

    QString Drive;                     // mount point, or "/dev/<name>"
    uint32_t DriveType = DRIVE_UNKNOWN;
    bool bMounted = true;              // false when the volume or its space could not be read
    int32_t NumberOfDiskExtents = 0;   // whole disks under the volume (1), -1 when not one
    int32_t DiskNumber = 0;            // DiskNumberOfDevice of that disk; -1 when not obtained
    bool bReadOnlyVolume = false;
    bool bRemovableMedia = false;
    bool bCommandQueueing = false;
    int32_t BusType = BusTypeUnknown;
    QString VendorId;
    QString ProductId;
    QString ProductRevision;
    QString SerialNumber;
    uint32_t VolumeSerialNumber = 0;   // the file system's device number (st_dev)
    QString VolumeName;                // the label; for a remote file system what is mounted
    QString FileSystemName;            // "ext4", "vfat", "cifs", ...
    int64_t TotalBytes = 0;
    int64_t TotalFreeBytes = 0;        // free for all users
    uint32_t SectorsPerCluster = 0;
    uint32_t BytesPerSector = 0;
    uint32_t NumberOfFreeClusters = 0;
    uint32_t TotalNumberOfClusters = 0;
    int32_t TrimState = -1;            // -1 not determined, 0 no discard, 1 discard
    int32_t Rotational = -1;           // -1 not determined, 0 solid-state, 1 rotating
};

// A device number (major:minor) as one signed 32-bit number, the way the
// kernel packs it for 32-bit fields; never -1.
int32_t DiskNumberOfDevice(uint32_t major, uint32_t minor);

// A byte count that reads as negative in 64 signed bits is negated, and the
// event logged at DebugRel; others pass unchanged.
int64_t WorkaroundISSUE20250124(uint64_t bytes);

// "REMOVABLE", "FIXED", ...; "??? (Type ?)" for an unknown code.
QString DriveTypeText(uint32_t driveType);
// "USB bus", "Nvme bus", ...; "Unknown bus" for an unknown code.
QString BusTypeText(int32_t busType);

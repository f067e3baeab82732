#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct SysInfo;

// The storage devices a scan works on, one identification thread and, in
// each comparison pool, one work list per device. A device is a local disk
// with the mount points of all its volumes, a network server ("//server")
// with all its shares, or a portable device ("#name"). Main thread only.

// Thread limits hold a count or one of two markers, resolved when read.
constexpr int32_t kThreadsLogicalProcessors = std::numeric_limits<int32_t>::max();
constexpr int32_t kThreadsPhysicalCores = std::numeric_limits<int32_t>::min();

// Kinds of device.
constexpr int32_t DeviceKindLocalDisk = 0;
constexpr int32_t DeviceKindNetworkServer = 1;
constexpr int32_t DeviceKindPortableDevice = 2;

// Types of local disk.
constexpr int32_t DeviceTypeOther = 0;
constexpr int32_t DeviceTypeHardDisk = 1;
constexpr int32_t DeviceTypeSolidState = 2;
constexpr int32_t DeviceTypeCdRom = 3;
constexpr int32_t DeviceTypeRamDisk = 4;
constexpr int32_t DeviceTypeRemovable = 5;
constexpr int32_t DeviceTypeNetworkDrive = 6;

struct TDevice {
    int32_t Kind = DeviceKindLocalDisk;
    int32_t DeviceType = DeviceTypeOther; // local disks only
    int32_t BusType = 0;                  // local disks only
    int32_t DiskNumber = 0; // local: the disk's number, or -1; server: 0; portable: its index
    int32_t ThreadsFiles = 0;  // pool kind 0, identical files
    int32_t ThreadsImages = 0; // pool kind 1
    int32_t ThreadsVideos = 0; // pool kind 2
    int32_t ThreadsAudio = 0;  // pool kind 3
    QStringList Roots;         // kept sorted
};

// Devices in the order of adding; an index names a device for the whole run,
// since devices are only ever appended.
using TDiskList = std::vector<std::unique_ptr<TDevice>>;

// The process-wide list: made while the main window is made, freed with it.
extern TDiskList* DiskList;

void DiskListCreate(TDiskList*& list);
void DiskListFree(TDiskList*& list);
int32_t DiskListCount(const TDiskList& list);
// Raises ExceptionEx for an index outside the list.
TDevice& DiskListGet(const TDiskList& list, int32_t index);

// Adds the volume's mount point to the device of its disk, made when needed.
// A volume on a disk already listed joins that device, which keeps its type,
// bus and limits.
void AddLocalVolumeToDiskList(TDiskList& list, const SysInfo& volume);
// A server root "//server": its device is found (by the server name, without
// case) or made.
void AddShareToDiskList(TDiskList& list, const QString& serverRoot);
// A portable device root "#name" with the device's index among the portable
// devices. A name already listed is the same device again (listed anew): it
// takes the new index, so that each root stays on one device.
void AddPortableDeviceToDiskList(TDiskList& list, const QString& deviceRoot, int32_t index);

// The device that holds the path: for local paths the one with the longest
// mount point holding it, so that a volume mounted inside another keeps its
// own files. Null or -1 when none does.
TDevice* FindDiskOfPath(const TDiskList& list, const QString& path);
int32_t IndexOfDiskOfPath(const TDiskList& list, const QString& path);

// The first device of `kind` that `path` (a root being added) belongs to:
// for local disks one on the same physical disk or with that mount point
// already, for the others one that holds it. -1 when none.
int32_t IndexOfDiskOfKind(const TDiskList& list, int32_t kind, const QString& path);

// The key of a path for a device of `kind`: the absolute local path itself
// (kind 0), "//server" (kind 1), "#name" (kind 2); empty when the path is
// not of that kind.
QString DevicePathKey(int32_t kind, const QString& path);

// Whether a root holds the path's key as a whole: a mount point holds the
// paths at and below it (with case), a server root the paths of that server
// (without case), a portable device root the paths of that very device.
bool DeviceHoldsPath(const TDevice& device, const QString& path);

// Whether the path's volume lies on the local disk device's physical disk.
bool DeviceOnSameDisk(const TDevice& device, const QString& path);

// Raises ExceptionEx when the root is there already.
void AddDeviceRoot(TDevice& device, const QString& root);

// The roots joined with nothing between them, in sorted order.
QString DiskItemRootsText(const TDevice& device);

void SetDefaultThreadCounts(TDevice& device);

// The limit of pool kind 0..3 with its marker resolved; 0 for any other kind.
int32_t GetDiskThreadCount(const TDevice& device, int8_t poolKind);

bool IsRemovableOrRemoteDisk(const TDevice& device);

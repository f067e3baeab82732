#pragma once

#include "platform/BlockDevices.h"
#include "platform/MountInfo.h"

#include <QString>

#include <vector>

// Where a volume's facts come from: its entry in the mount table and the
// block device its file system lies on, with the whole disks under that.
struct VolumeSource {
    bool hasMount = false;
    platform::MountEntry mount;
    bool hasDevice = false;
    platform::BlockDevice device;            // the node the file system is on ("sda1", "dm-0")
    std::vector<platform::BlockDevice> disks; // the whole disks under it
    platform::BlockDevice descriptorDisk;     // the disk whose descriptor the record shows
};

// The mount point of the mount that holds `path`, or for "/dev/<name>" of a
// block device its mount point when it is mounted and the device path when
// it is not. Empty for a path that is not absolute.
QString VolumeRootOfPath(const QString& path);

// The facts behind a root that VolumeRootOfPath gave.
VolumeSource LocateVolume(const QString& root);

// The file system types of network mounts.
bool IsRemoteFileSystem(const QByteArray& fsType);

// The bus of a whole disk, told by its place in the device tree.
int32_t BusTypeOfDisk(const platform::BlockDevice& disk);

// The label of the file system on the device, as udev read it.
QString FileSystemLabel(const platform::BlockDevice& device);

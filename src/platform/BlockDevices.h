#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// Block devices as sysfs and the udev database describe them, read under the
// system root. Devices are told apart by their number (major:minor), which
// is also what the mount table gives for the file systems on them.
namespace platform {

struct BlockDevice {
    QString name;      // the kernel's name: "sda1", "nvme0n1", "sr0", "dm-0"
    QString sysfsPath; // its folder, e.g. "/sys/devices/pci0000:00/.../block/sda/sda1"
    uint32_t major = 0;
    uint32_t minor = 0;
    bool isPartition = false;
};

bool blockDeviceByNumber(uint32_t major, uint32_t minor, BlockDevice& device);
bool blockDeviceByName(const QString& name, BlockDevice& device);

// Every block device of the machine, by name.
std::vector<BlockDevice> listBlockDevices();

// The whole disks that hold the device's data: the disk of a partition, the
// disk itself, or for a device made of others (device mapper, software RAID)
// the disks under all of them, each once. Empty when that cannot be told.
std::vector<BlockDevice> wholeDisksUnder(const BlockDevice& device);

// One attribute of the device, `relative` to its sysfs folder ("removable",
// "queue/rotational", "device/model"): at most `maxBytes` bytes, cut at a NUL.
// 0 or the Windows error code of the failure.
uint32_t readBlockAttribute(const BlockDevice& device, const QString& relative, QByteArray& value,
                            qsizetype maxBytes = 256);

// The properties udev keeps for the device ("ID_SERIAL_SHORT", "ID_FS_LABEL",
// ...); empty without a udev database.
std::map<QByteArray, QByteArray> readUdevProperties(const BlockDevice& device);

} // namespace platform

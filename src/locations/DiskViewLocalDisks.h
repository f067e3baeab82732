#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The volumes shown under This PC, one node each: the mounted file systems a
// user can search, in the order of the mount table.
struct TLocalDisk {
    int32_t Kind = 0;  // tdSystemDrive "/", tdRemovableDrive, tdNetworkDrive, tdOpticalDrive, else tdFixedDrive
    QString Name;      // the mount point, which is the node's whole path
    QString Caption;   // "label (mount point)", the folder name standing in for a missing label
};

// Left out: kernel file systems, a mount covered by a later one on the same
// place, a second mount of the same folder of a file system, snap packages'
// loop mounts, the boot partitions, the desktop's gvfs bridge, anything under
// /proc, /sys, /dev and /run (but /run/media), memory file systems and an
// overlay other than the root. Optical
// drives without a disc have no mount and so no node.
std::vector<TLocalDisk> LocalDisks();

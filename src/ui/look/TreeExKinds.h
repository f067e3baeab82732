#pragma once

#include <cstdint>

// The kinds of folder-tree nodes, which are also their indexes in
// ilTreeExDirs. The tree itself gives a role to This PC, Network, a server,
// External devices and Compare files; the others only choose the icon.
enum TTreeExDirIcon : int32_t {
    tdRoot = 0,
    tdThisPc = 1,
    tdNetwork = 2,
    tdSystemDrive = 3,
    tdFixedDrive = 4,
    tdRemovableDrive = 5,
    tdNetworkDrive = 6,
    tdOpticalDrive = 7,
    tdFolder = 8,
    tdServer = 9,
    tdExternalDevices = 10,
    tdQuickAccess = 11,
    tdLibraryFirst = 12, // to 17
    tdPortableDevice = 18,
    tdCloudFirst = 19, // to 32
    tdSearchFiles = 33,
    tdCompareFiles = 34,
};

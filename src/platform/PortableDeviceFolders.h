#pragma once

// A portable device read through a folder: the gvfs MTP mounts are such
// folders, and so are the devices declared in the configuration folder. Ids
// are paths relative to the folder ("DCIM/a.jpg"), "DEVICE" the folder
// itself. Folders are folder objects; files are unspecified objects named
// by their file name, which the callers type by extension. Names starting
// with a dot are hidden. Links inside the folder are never followed: they
// are objects of no kind. Each object tells the file it is (device, inode).

#include "platform/PortableDevices.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// What a declaration changes of one object.
struct FolderObjectOverride {
    // Requests (properties or stream) answered busy before one is served;
    // -1 answers busy for ever.
    int32_t Busy = 0;
    bool NoName = false;
    bool NoOriginalName = false;
    std::optional<QString> ContentType;
    bool System = false;
    std::optional<bool> Hidden;
};

struct FolderDeviceSetup {
    QString Root;
    bool HiddenRoot = false;
    // The preferred read size the device reports; 0 for none.
    uint32_t TransferSize = 0;
    // By object id.
    std::map<QString, FolderObjectOverride> Objects;
};

// kHrOk and the connection, or the failure of opening the folder.
int32_t openFolderDevice(const FolderDeviceSetup& setup, std::unique_ptr<PortableDeviceConnection>& connection);

} // namespace platform

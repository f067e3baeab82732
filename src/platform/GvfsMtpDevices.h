#pragma once

// The MTP devices that gvfs mounts under $XDG_RUNTIME_DIR/gvfs, one folder
// "mtp:host=…" each. gvfsd-mtp holds the USB device, so the program reads
// the device through that folder and never talks MTP itself. A device is
// named as the file manager names its mount, else by its host= value.

#include "platform/GvfsMountTracker.h"
#include "platform/PortableDevices.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {

// The folder that holds the gvfs mounts of the user.
QString gvfsMountsFolder();

// The device's name taken from its mount folder's name: the host= value with
// its %XX escapes decoded.
QString gvfsMtpDeviceName(const QString& mountName);

// The name the file manager shows for the MTP mount in the folder
// `mountName`: the tracked mount's, found by its folder, else by its host=
// value (a tracker may give no folder); "" when no tracked MTP mount matches.
QString gvfsTrackedName(const std::vector<GvfsTrackedMount>& mounts, const QString& mountName);

std::unique_ptr<PortableDeviceBackend> makeGvfsMtpBackend();

} // namespace platform

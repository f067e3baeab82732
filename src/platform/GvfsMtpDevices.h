#pragma once

// The MTP devices that gvfs mounts under $XDG_RUNTIME_DIR/gvfs, one folder
// "mtp:host=…" each. gvfsd-mtp holds the USB device, so the program reads
// the device through that folder and never talks MTP itself.

#include "platform/PortableDevices.h"

#include <QString>

#include <memory>

namespace platform {

// The folder that holds the gvfs mounts of the user.
QString gvfsMountsFolder();

// The device's name taken from its mount folder's name: the host= value with
// its %XX escapes decoded.
QString gvfsMtpDeviceName(const QString& mountName);

std::unique_ptr<PortableDeviceBackend> makeGvfsMtpBackend();

} // namespace platform

#pragma once

// Folders declared as portable devices in "portable-devices.json" of the
// configuration folder, so that the device code can be tried and tested
// without a device. The program lists them after the real devices whenever
// the file exists.
//
//   { "devices": [ {
//       "id": "phone-1", "name": "Phone", "description": "A phone",
//       "folder": "/path/of/the/content",      (absolute)
//       "hiddenRoot": false, "unopenable": false,
//       "transferSize": 4096,                  (0: the device gives none)
//       "objects": { "DCIM/a.jpg": {           (ids: paths inside the folder)
//           "busy": 2,                         (busy answers first; -1 always)
//           "missingNames": ["name", "originalName"],
//           "contentType": "{28D8D31E-249C-454E-AABC-34883168E634}",
//           "system": true, "hidden": true } } } ] }

#include "platform/PortableDevices.h"

#include <QString>

#include <memory>

namespace platform {

QString declaredDevicesFile();

// Null when the file does not exist. A file that cannot be read or parsed,
// and entries that lack an id or a folder, are left out and described in
// `problem`.
std::unique_ptr<PortableDeviceBackend> loadDeclaredDevices(QString& problem);

} // namespace platform

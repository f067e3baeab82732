#pragma once

#include <QStringList>

// The folders searched for shared data and settings, most important first:
// the user's own base folder (Locations.h), then each absolute folder of
// XDG_DATA_DIRS (default /usr/local/share and /usr/share) or XDG_CONFIG_DIRS
// (default /etc/xdg), read at each call. Names keep their bytes.
namespace platform {

QStringList xdgDataDirs();
QStringList xdgConfigDirs();

} // namespace platform

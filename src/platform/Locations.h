#pragma once

#include <QString>

// Every folder the program uses is computed here, from HOME, the XDG
// variables and TMPDIR, at each call: tests move them by changing the
// environment. Nothing here creates a folder.
namespace platform {

QString homeDir();

// The XDG base folders themselves: the variable when it holds an absolute
// path, else its default below the home folder.
QString xdgDataHome();   // ~/.local/share
QString xdgConfigHome(); // ~/.config
QString xdgCacheHome();  // ~/.cache

// $XDG_DATA_HOME/Zentrovo (default ~/.local/share/Zentrovo): the log, the
// cache database, thumbnails and copies, the storage folder, packages.
QString workingDir();

// The working folder's "Cache" folder, or its sub-folder `subFolder` ("ZIP",
// "WPD", ...; "/" between levels): the program's own copies and thumbnails.
QString workingCacheDir(const QString& subFolder = QString());

// The working folder's "Temp" folder (emptied with the cache) and its
// "Storage" folder (the default place duplicates are moved to).
QString workingTempDir();
QString workingStorageDir();

// $XDG_CONFIG_HOME/Zentrovo (default ~/.config/Zentrovo): the registry file.
QString configDir();

// $XDG_CACHE_HOME/Zentrovo (default ~/.cache/Zentrovo).
QString cacheDir();

// What the system calls the temporary folder: $TMPDIR, else /tmp.
QString systemTempDir();

// $XDG_RUNTIME_DIR, else the working folder (slot files, gvfs mounts).
QString runtimeDir();

// The running program's own file.
QString executablePath();

// The folder that holds the executable (packages and the install marker).
QString installDir();

} // namespace platform

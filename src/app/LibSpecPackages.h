#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The program's own packages: archives beside the program, each a 7-Zip
// archive with a password whose whole file is XOR-ed with a key, unpacked
// into their folders of this version under the working folder when those are
// missing or empty. The media libraries are the system's: their steps only
// ask the hooks below.

// A check that a system media library loads (by soname) and logs what it
// found: 0 when it is usable. The library's own module sets it; a missing
// library is its logged Error, and the media features it serves are then
// off. No hook set: nothing is checked, and the log says it is not available.
using TSystemLibraryCheck = std::function<int32_t()>;
// Asked where the FFmpeg package (Extra_x32.lib) was unpacked and loaded.
void SetFfmpegLibraryCheck(TSystemLibraryCheck check);
// Asked where the HEIF package (Misc0x32.lib) was unpacked.
void SetHeifLibraryCheck(TSystemLibraryCheck check);

struct TPackage {
    QString Archive;     // the .lib file
    QString Destination; // the folder it fills
};

// Lang_x32.lib, Misc1.lib and Themes.lib of the install folder, in the
// order they are unpacked.
QList<TPackage> ShippedPackages(const QString& installDir);

// 0 when the archive tool and the three packages are there; 1 at the first
// that is missing, after telling the user ("Missing file:" and its path) and
// logging an Error. An empty tool path stands for a tool not installed.
int32_t CheckInstallRequiredFiles();
int32_t CheckInstallRequiredFilesIn(const QString& installDir, const QString& toolPath);

// The packages' step: each package whose folder is missing or empty is
// unpacked (a failure is told to the user and logged, and answers 1); then
// the media hooks are asked, whose answers do not stop the start. 0 when
// every package is in place.
int32_t InstallLibs();
int32_t InstallPackages(const QList<TPackage>& packages);

// Unpacks one archive into `destination`: a copy in the temporary folder is
// unmasked with `key`, and the tool extracts it with `password` into
// "<destination>.partial", which then takes the destination's place (or is
// merged into an existing non-empty destination, replacing its files). A
// failed copy, unmasking or extraction leaves neither the staging folder nor
// a new destination; the temporary copy always goes. `switches` (blank-separated)
// and `trailing` are extra arguments of the tool; `command` is its command
// ("x"). The log shows the password as "-p***". 0 on success, 1 on failure.
int32_t InstallLib(const QString& archive, const QString& destination, const QByteArray& key,
                   const QString& password, const QString& switches, const QString& command,
                   const QString& trailing);
// With the program's own key and password.
int32_t InstallLib(const QString& archive, const QString& destination);

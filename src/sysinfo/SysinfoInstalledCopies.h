#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Which copies of the program the system's package database holds, so that a
// support log shows every installation, its version and what its folder
// holds. Start-up logs the text once, at Init level, as the detail of the
// line "Installed ZTV packages".

struct InstalledCopy {
    uint8_t Kind = 1;      // 1 a package of the system's installer, 0 a store package
    QString KeyName;       // the package's name in the database
    QString Version;
    QString Name;
    QString Location;      // the folder of the program's file; empty when the package holds none
    QString FolderContent; // the names in that folder, each followed by ", "
};

// The installed packages whose names begin with the program's package name,
// in the database's order.
std::vector<InstalledCopy> FindInstalledCopies();

// "<count> ZTV installs détected:\r\n\r\n", then per copy its kind, version,
// name, location and folder content, each record ending "\r\n\r\n".
QString InstalledCopiesText(const std::vector<InstalledCopy>& copies);

// Both at once; `text` is replaced.
void GetInstalledPackagesText(QString& text);

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The system's package database (dpkg's, read under the system root).
namespace platform {

struct DebianPackage {
    QString package;      // "zentrovo"
    QString status;       // "install ok installed"
    QString version;      // "13.0.4-1"
    QString architecture; // "amd64"

    // Whether the package's files are on the machine: any state but
    // "not-installed" and "config-files" (a removed package whose
    // configuration stays).
    bool isPresent() const;
};

// The stanzas of a dpkg status file in their order; a stanza without a
// package name is left out.
std::vector<DebianPackage> parseDpkgStatus(const QByteArray& status);

// /var/lib/dpkg/status; empty when it cannot be read.
std::vector<DebianPackage> readDpkgStatus();

// The paths the package installed (folders too), as its file list under
// /var/lib/dpkg/info names them; empty when there is none.
QStringList readDpkgFileList(const DebianPackage& package);

} // namespace platform

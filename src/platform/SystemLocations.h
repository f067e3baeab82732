#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which folders are protected system places: the scan and the file commands
// leave them alone unless the user asks otherwise. A pure text test on the
// folder table; it never touches the disk.
namespace platform {

struct SystemLocationFolders {
    QStringList exempt;       // never system, whatever holds them (/tmp, /var/tmp, mounted shares)
    QStringList system;       // the system's own trees; an entry ending in "*" matches a name prefix (/lib*)
    QStringList common;       // data shared by all users (/var)
    QStringList profileRoots; // the folders that hold the users' homes
    QString home;             // the current user's home, open to the user ...
    QString temp;             // ... like the user's temporary folder ...
    QStringList appData;      // ... but not the user's own configuration, data and cache
};

// The table from the environment in force (HOME, XDG_*, TMPDIR).
SystemLocationFolders systemLocationFoldersFromEnvironment();

bool isSystemLocationIn(const SystemLocationFolders& folders, QStringView path);

// The process-wide answer. The table is computed on the first call (once,
// even when several threads make it together) and kept for the whole run, so
// later changes of the environment are not seen.
bool isSystemLocation(const QString& path);

} // namespace platform

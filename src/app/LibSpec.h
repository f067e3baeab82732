#pragma once

#include <QString>

// The program's locations, computed once per run.

// The working folder: the log, the cache database, the caches and the
// packages. No trailing separator.
QString GetWorkingDir();

// The program's key below HKEY_CURRENT_USER, "Software\Zentrovo".
QString GetRegistryKey();

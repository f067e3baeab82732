#pragma once

#include <QString>

#include <cstdint>

// The fresh-install test, the working folder and its temporary and cache
// folders.

// Set by TestFreshInstall: the program was installed anew since the last
// run that saved its settings.
extern bool bFreshInstall;

// The install marker's last-write time (a FILETIME), 0 when there is none.
uint64_t GetUninstallerTime();

// A start is fresh when the marker exists and the registry's Misc\InstallTS
// is missing or holds another time. Without a marker no start is fresh.
void TestFreshInstall();

// What a fresh install clears: the working folder (all but its Storage
// folder), the media-library folder and the program's registry key. Answers
// 0, or the error code of the working folder's deletion (the start must
// stop then); the other two results are not looked at.
uint32_t ClearFreshInstall();

// Deletes everything in the working folder but its Storage folder and the
// single-instance lock, and the working folder itself when nothing stays. 0 or the first error code; a
// missing folder is success.
uint32_t DeleteWorkingDirKeepingStorage();

// Makes the working folder; true when it cannot be made (the user has been
// told).
bool CreateWorkingDir();

// Empties the temporary folder and makes the cache folders: 1 when the
// temporary folder cannot be made (logged), else 0.
int32_t PrepareWorkingDirectoryStep2();

// Makes the cache folder and its sub-folders (the three THUMB folders each
// with 00 to FF): 1 at the first that cannot be made (a Warning), else 0.
int32_t CreateAllCacheDirectories();

// Makes `digits`-digit upper-case hexadecimal sub-folders ("00" to "FF"):
// 1 when any could not be made, else 0.
int32_t CreateHexSubFolders(const QString& folder, int32_t digits);

#pragma once

#include <QString>

// Folders the identification never walks: the program's working folder
// (exact path, with case) and the trash folders. Folders on the kernel's own
// file systems are refused by the walk itself.
bool IsExcludedFolder(const QString& path);

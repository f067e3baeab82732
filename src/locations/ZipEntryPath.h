#pragma once

#include <QString>

// An entry is named by its inner path: its folder inside the archive and its
// file name joined by "/" (photos/2019/a.jpg); an entry at the root has no
// folder part.

// The file name is what follows the last "/" (the whole path without one);
// the folder is what precedes that "/".
void SplitInnerPath(const QString& innerPath, QString& folder, QString& fileName);

// True when extracting the entry cannot write outside the extraction
// folder: the path is not absolute, holds no NUL, names a file (not "", "."
// or ".."), and its ".." parts never climb above the archive's root.
bool IsInnerPathSafe(const QString& innerPath);

#pragma once

#include "platform/FileFacts.h"

#include <QString>

#include <cstdint>

// Deleting what lies in a folder tree. Links are never followed: a link met
// in a tree, or given as the tree itself, is removed, and what it points to
// stays untouched. A folder with another file system mounted on it is not
// entered, and cannot be removed (32). None of these throws.

// Deletes the folder and everything below it: files for good, or with
// `toRecycleBin` to the trash (one trash operation per folder, after its
// sub-folders); folders, emptied, are always removed for good. Stops at the
// first failure and answers its code (3 for a missing folder, or the trash's
// answer); what was deleted before stays deleted. 0 when all is gone.
uint32_t DeleteFolderTree(const QString& folder, bool toRecycleBin);

// Empties the folder but keeps it: its files with `withFiles`, its sub-folders
// (each with DeleteFolderTree, for good) with `withSubFolders`. Every entry
// is tried; each failure is logged. False when all that was asked is gone;
// true when the folder cannot be listed or anything failed.
bool DeleteDirContent(const QString& folder, bool withSubFolders, bool withFiles);

// Deletes the files of the folder (with `recursive` of its sub-folders too)
// whose size passes the size test, or else whose last-write time passes the
// time test: size < sizeLimit with `belowSize`, size > sizeLimit without;
// time < timeLimit with `beforeTime`, time > timeLimit without. A link is
// judged and deleted as itself (size 0). Each failure is logged; the answer
// is 1 when the folder cannot be listed or a file directly in it could not be
// deleted, else 0.
int DeleteFilesFromDir(const QString& folder, int64_t sizeLimit, platform::FileTime timeLimit, bool belowSize,
                       bool beforeTime, bool recursive);

#pragma once

#include "locations/DiskViewRows.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What opening or selecting one folder of the location tree shows: its
// sub-folders, which become child nodes, and its files, which fill the files
// grid.
struct TFolderListingOptions {
    bool SkipHiddenFolders = false; // the SkipHiddenDir setting; files are never filtered
    bool ListLinkedFolders = true;  // folders that are links or mount points
    int32_t DateFormatIndex = 0;
};

struct TFolderListing {
    // Lossless names (see platform/FileNames.h), in case-insensitive order;
    // captions come from displayName().
    QStringList Folders;
    // In the order of the names' UTF-16 code units: capitals before small letters.
    std::vector<TFileRow> Files;
};

// True for the recycle-bin folders of a mount root: the freedesktop trash
// folders (".Trash", ".Trash-<uid>") and "$Recycle.Bin" of a Windows volume,
// whatever its case. `folderIsMountRoot` says whether the folder listed is one.
bool IsRecycleBinFolder(bool folderIsMountRoot, const QString& name);

// Lists the folder. False when it cannot be listed (missing, no access, an
// unmounted share): the caller then leaves its node and grid as they are.
bool ListFolderContent(const QString& path, bool withFolders, bool withFiles, const TFolderListingOptions& options,
                       TFolderListing& listing);

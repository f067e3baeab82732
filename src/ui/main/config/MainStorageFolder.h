#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The storage folder of the settings pages (eTrash), where the program puts
// what the user sends there: choosing it, showing it and emptying it.
//
// Emptying deletes for good, so it is refused where a slip would cost the
// user's own files: an empty or relative path, the root, the home folder,
// the working folder, and any folder that holds one of them, each judged
// with links resolved. Links met inside go as links; their targets stay.

enum class TStorageRefusal { None, Empty, Relative, Root, Home, WorkingFolder };

TStorageRefusal StorageFolderRefusal(const QString& folder, const QString& home, const QString& working);

// Whether a folder may become the storage folder, chosen or typed: the text
// that says why not (an empty or relative path is no path; a folder that
// holds anything, or that emptying would refuse, is not empty), 0 when it
// may.
int32_t StorageFolderChoiceRefusal(const QString& folder, const QString& home, const QString& working);

// Removes one entry of the folder: a folder tree, never entered through a
// link (`folder` true), or a file or link. 0 once it is gone.
using TStorageRemover = std::function<uint32_t(const QString& path, bool folder)>;
// The program's own: DeleteFolderTree for good, or deleteEntry.
uint32_t RemoveStorageEntry(const QString& path, bool folder);

struct TStorageEmptying {
    // False when the folder could not be listed: nothing was deleted.
    bool Listed = false;
    // The entries still there afterwards.
    int32_t Left = 0;
};

// Removes every entry of the folder, which itself stays. Does not judge the
// folder: callers ask StorageFolderRefusal first.
TStorageEmptying EmptyStorageFolder(const QString& folder, const TStorageRemover& remove = RemoveStorageEntry);

#pragma once

#include <QString>

#include <cstdint>

class TScanItem;

// The paths and names of one scan item besides its own name.

// The folder, "/" and the name; the folder alone when the name is empty.
// Inside a TItemPathCopy of the item on this thread: that copy.
QString GetItemPathFileName(const TScanItem& item);

// A fixed order of two items that holds from run to run, where other orders
// leave a tie: folder, then name, both with case. 0 only for one path; never
// by where the records lie in memory, which changes from run to run.
int32_t CompareItemPaths(const TScanItem& a, const TScanItem& b);

// The main thread renames and moves files, so a worker reading a file for it
// must not look at the item's name meanwhile: it is given the path copied on
// the main thread, and while this lives, its path lookups of that item on
// this thread answer the copy. Scopes nest; an empty copy changes nothing.
class TItemPathCopy {
public:
    TItemPathCopy(const TScanItem& item, const QString& path);
    ~TItemPathCopy();
    TItemPathCopy(const TItemPathCopy&) = delete;
    TItemPathCopy& operator=(const TItemPathCopy&) = delete;

private:
    const TScanItem* m_outerItem;
    const QString* m_outerPath;
};

// For an archive entry: the archive file's path (the leading part of the
// folder); "" for other items.
QString GetArchivePath(const TScanItem& item);
// For an archive entry: its path inside the archive, the inner folder, "/"
// and the name, or the name alone at the archive's root; "" for other items.
QString GetArchiveEntryPath(const TScanItem& item);
// The path the desktop knows: the full path, or for a portable-device object
// the device's shell path of it ("" when the scan no longer lists the device).
QString GetDisplayPath(const TScanItem& item);
// The path key as 32 upper-case hexadecimal digits, upper half first.
QString GetKeyText(const TScanItem& item);

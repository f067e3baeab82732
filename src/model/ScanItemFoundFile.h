#pragma once

#include "foundation/LibGenFindData.h"
#include "model/ScanItemRefs.h"

#include <QString>

#include <cstdint>
#include <memory>

class TAVcodec;
class TAudioInfoData;
namespace platform {
class LocalOffsetCache;
}

// A file as the duplicate-folders tree keeps it: its find data without the
// name's copy, the name being a text of the strings bank.
struct TCompactFindData {
    uint64_t Size = 0;
    platform::FileTime CreationTime = 0;
    platform::FileTime LastAccessTime = 0;
    platform::FileTime LastWriteTime = 0;
    // The inode's change time and number, which the cache row is checked
    // with; 0 when not known.
    platform::FileTime ChangeTime = 0;
    uint64_t Inode = 0;
    uint32_t Attributes = 0;
    const QString* Name = nullptr;
};

// The find record with the same values, the name copied into it (empty for
// no name) and both reserved words 0.
WIN32_FIND_DATAW ExpandCompactFindData(const TCompactFindData& compact);

// What the file identification hands to a new scan item.
struct TFoundFile {
    // The file size; for a link, the size of its final target.
    uint64_t Size = 0;
    // The folder; for an archive entry the archive's path, "/" and the folder
    // inside the archive; for a portable-device object the device folder.
    QString Folder;
    // Valid only while the item is built. An item built with its name by
    // reference reads `CompactFindData` instead.
    const WIN32_FIND_DATAW* FindData = nullptr;
    const TCompactFindData* CompactFindData = nullptr;
    // Valid only while the item is built: the folder and the name joined, as
    // the finder built it already; null when it did not.
    const QString* Path = nullptr;
    // A link's final target and its last-write time; empty for other files.
    QString LinkTarget;
    platform::FileTime LinkTargetLastWrite = 0;
    // The content's change time and inode number (a link's: its target's),
    // which the cache row is checked with; 0 when not known.
    platform::FileTime ChangeTime = 0;
    uint64_t Inode = 0;
    // The file's identity (a link's: its target's); zero when not known.
    TFileIdentity Identity;
    // Passes to the item.
    std::unique_ptr<TWpdItemRef> WpdRef;
    // The identification thread's readers, for information read at creation.
    TAVcodec* AVcodec = nullptr;
    TAudioInfoData* AudioInfo = nullptr;
    // The identification thread's local offsets, for the file's local day;
    // null: the C library is asked.
    platform::LocalOffsetCache* LocalOffsets = nullptr;
    // 0 outside archives.
    uint16_t ArchivePathLength = 0;
    uint8_t ArchiveKind = 0;
    // The file came from the "Search for files" list.
    bool bFromSearchList = false;
    // The record stands for a file of the duplicate-folders tree.
    bool bFolderItem = false;
};

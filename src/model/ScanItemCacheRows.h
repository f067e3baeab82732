#pragma once

#include "db/DBLiteDescRows.h"
#include "db/DBLiteDescTables.h"
#include "model/ScanItemMetadata.h"
#include "model/ScanItemSubHash.h"

#include <cstdint>
#include <memory_resource>
#include <optional>

class ExceptionEx;
class TScanItem;

// The rows that hang on a file row's number (uiFK): its sub-hashes in the
// image, video and audio tables and its metadata in the metadata table, in
// the process's table set. Without one nothing is read or stored. The
// calling thread is registered with the tables.

// The tables of the process's set while it is open; none otherwise, and then
// scan items keep no rows.
std::optional<CacheTables> ScanItemCacheTables();

// A cache that cannot take a new row (its disk full, the table-size ceiling,
// an I/O error) stops taking them until the next scan starts: items then
// hold their hashes for this scan alone, and the comparison goes on as it
// would with room. The first refusal is logged as one Error with its cause;
// rows already stored are neither touched nor damaged.
void RefuseCacheWrites(const ExceptionEx& cause);
// The cause of the refusal in force, "" while the cache takes rows.
QString CacheWriteRefusal();
// A new scan tries the cache again, and counts its damaged rows anew.
void ResetCacheWriteRefusal();
// Rows that failed their checksum since the scan started: each was dropped
// and its file hashed again.
uint64_t DroppedCacheRows();

// TScanItem::GetDbRowWithHashes in two halves, for a worker that hashes its
// next files while the row is made: `Start` queues the creation of the row
// and answers false when it queued nothing (no cache, or the cache refuses
// writes); `Finish` waits for it and answers what GetDbRowWithHashes would,
// leaving the item as that would. In between the item is the caller's alone
// and its row image keeps its hashes.
class TItemRowCreation {
public:
    bool Start(TScanItem& item);
    bool Finish();

private:
    TScanItem* item_ = nullptr;
    DBLiteFileRecord image_;
    std::optional<CacheRecordCreation> creation_;
};

// The loaders answer 0 when the holder already holds sub-hashes (it stays as
// it is), else the number loaded; fewer rows than wanted is a short read: the
// holder stays empty, the answer is -1, and for images and audio it is logged.
// The first `count` image sub-hashes (at most 10), in a buffer from `heap`.
int32_t LoadImageSubHash(TSubHashBuffer& holder, std::pmr::memory_resource* heap, uint32_t uiFK, int32_t count);
// The 24 words of an audio sub-hash, in a buffer from `heap`.
int32_t LoadAudioSubHash(TSubHashBuffer& holder, std::pmr::memory_resource* heap, uint32_t uiFK);
// At most `count` frame entries (the row's sub-hash count) into the two frame
// maps; 0 when either map holds entries.
int32_t LoadVideoSubHash(TVideoSubHash& holder, uint32_t uiFK, int32_t count);

// The savers store the holder as the rows of `uiFK` in place of those it had.
// Only a complete holder is stored: 10 image sub-hashes, 24 audio words, at
// least one frame entry; false when nothing was stored.
bool SaveImageSubHash(const TSubHashBuffer& holder, uint32_t uiFK);
bool SaveAudioSubHash(const TSubHashBuffer& holder, uint32_t uiFK);
// The first frame map's entries in key order, then the second's.
bool SaveVideoSubHash(const TVideoSubHash& holder, uint32_t uiFK);

// The metadata row of `uiFK` into the record, which is then loaded; false,
// with the record untouched, when there is none.
bool LoadMetadataRow(TItemMetadata& metadata, uint32_t uiFK);
// Stores the record as the metadata row of the item's row (texts cut to 49
// characters); a row stored before stays as it is. The row then says that it
// has metadata, in the row image too. Nothing for no record, or an item
// without a row.
void SaveMetadataRow(TScanItem& item, const TItemMetadata* metadata);

// The media information request bits of the metadata that an item of the
// card's kind keeps: images date, camera, serial number and position; videos
// date, camera and position; audio files their tags; 0 for other kinds.
uint32_t MetadataRequestMask(uint8_t kind);

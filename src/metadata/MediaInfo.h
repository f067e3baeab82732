#pragma once

#include "decode/MediaInfoRecord.h"

#include <QString>

#include <cstdint>

class ExifData;
class TScanItem;
struct IdCard;

// Fills `record` for the groups of `mask` by the metadata reader that the
// card names: FFmpeg (8192; nothing else is tried), the audio tag reader
// (4096) or the EXIF reader (128), falling back to the property store
// (ReadPropertyStore) where the tag reader fails, the EXIF reading fails
// (logged at Verbose) or the picture has no EXIF block, and for every other
// code or no card. A mask of 0 reads nothing. `item`, when given, is handed
// to the FFmpeg reader. Catches nothing: a reader's ExceptionEx (a file
// that cannot be read) reaches the caller.
void RetreiveInfo(MediaInfoRecord& record, const IdCard* card, TScanItem* item, const QString& path,
                  uint32_t mask);

// Copies the EXIF values that `mask` asks for into the record.
void ExifToMediaInfo(MediaInfoRecord& record, const ExifData& exif, uint32_t mask);

// The FFmpeg metadata reader of the card code 8192: fills the record from
// the container and stream metadata of the file. Its result is not looked
// at. Until one is installed such files keep the record as it is.
using TMediaMetadataReader = int32_t (*)(TScanItem* item, const QString& path, MediaInfoRecord& record,
                                         uint64_t mask);
void SetMediaMetadataReader(TMediaMetadataReader reader);

// A record filled at construction by RetreiveInfo from the item's card.
struct TMediaInfoOfFile : MediaInfoRecord {
    TMediaInfoOfFile(TScanItem& item, const QString& path, uint32_t mask);
};

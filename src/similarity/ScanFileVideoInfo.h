#pragma once

#include "db/DBLiteDescTables.h"

#include <span>

class TAVcodec;
class TScanItem;
struct sVideoInfo;

// A video's media information, read once per file and kept in its cache row.
namespace ScanFileVideo {

// Reads and stores the information unless the item's row has it already;
// the row is held while it is read and given back on every exit. A file that
// cannot be read is marked "information unavailable"; a user Stop marks
// nothing. Throws ExceptionEx.
void RetrieveInfo(TScanItem& item, TAVcodec* reader);

// The reading and storing itself, with the row held; without a reader
// nothing is stored. Throws ExceptionEx.
void RetrieveInfoNext(TScanItem& item, TAVcodec* reader);

// Puts what both passes read (duration, frame rate, codec, orientation,
// size) into the row image, marks the information present, and writes
// `fields` of the image into the item's row when it has one.
void StoreVideoInfo(TScanItem& item, const sVideoInfo& info, std::span<const TfField> fields);

} // namespace ScanFileVideo

#pragma once

#include "decode/MediaInfoRecord.h"
#include "foundation/MemoryMappedFile.h"

#include <cstdint>

// APEv2 tags of Monkey's Audio, Musepack and WavPack files, searched in the
// last window of the file. Only tags with a header are read. Every item is
// checked against the tag and the window; the walk ends at the first that
// is not inside them. Result 1 when the file's content is none of the
// three formats, else 0, found or not.
class TMetadataApe {
public:
    explicit TMetadataApe(TMemoryMappedFile& file) : file_(file) {}
    int32_t ReadApeTag(uint64_t mask, MediaInfoRecord& record);

private:
    TMemoryMappedFile& file_;
};

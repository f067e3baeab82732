#pragma once

#include "decode/MediaInfoRecord.h"
#include "foundation/MemoryMappedFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Parses one Vorbis comment block (vendor, entry count, "KEY=value"
// entries) of `size` bytes; nothing past the block is read. Result 0 done
// (also with no entries), 3 more than 100 entries (nothing read), 4 the
// block ends inside its vendor text, count or an entry (what came before
// stays). The first entry of a key wins; fields the record holds stay.
int32_t ReadVorbisComments(const uint8_t* block, size_t size, uint64_t mask, MediaInfoRecord& record);

// Splits "key=value" at its first "="; false, both empty, without one.
bool SplitComment(const QString& entry, QString& key, QString& value);

// Decodes a FLAC picture structure of `size` bytes into the record's cover.
// Result 0 decoded (`keptType` takes its picture type), 1 damaged or not
// decodable (the cover stays as it was), 3 an unsupported MIME type.
int32_t DecodePictureBlock(const uint8_t* data, size_t size, MediaInfoRecord& record, uint32_t& keptType);

// FLAC: the VORBIS_COMMENT and PICTURE metadata blocks in the first window.
// Result 0 done, 1 not a FLAC stream, 3 or 4 from the comment block, 4 a
// block passes the window.
class TMetadataFlac {
public:
    explicit TMetadataFlac(TMemoryMappedFile& file)
        : file_(file)
    {
    }
    int32_t GetMetadata(uint64_t mask, MediaInfoRecord& record);

private:
    TMemoryMappedFile& file_;
};

// Ogg Vorbis, Opus and Theora: the comment header packet, which must begin
// on one of the first 11 pages and may run over several. Result 0 done
// (also without a comment header), 3 not an Ogg stream, 4 a page passes the
// window, else the comment block's result.
class TMetadataOgg {
public:
    explicit TMetadataOgg(TMemoryMappedFile& file)
        : file_(file)
    {
    }
    int32_t GetMetadata(uint64_t mask, MediaInfoRecord& record);

private:
    TMemoryMappedFile& file_;
};

#pragma once

#include "decode/MediaInfoRecord.h"
#include "foundation/MemoryMappedFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// The 192 ID3v1 genre names (the published list and the Winamp extensions).
extern const char* const Id3v1Genres[192];

// Turns an ID3v2 genre with a numeric reference into a name: "(17)" gives
// "Rock", "(17)Rock" gives "Rock", "(255)" the empty text; any other text
// is returned as it is.
QString ResolveGenre(const QString& text);

// Reads the ID3 tags of an MP3 file: an ID3v2.2/2.3/2.4 tag at the start,
// else (or beside an extended header) the ID3v1 tag in the last 128 bytes.
// Every frame is read from the first window of the file only.
// Results: 0 done (no tag too); 1 tag cut short (its end or the 52-frame
// limit reached without a regular end); 2 a tag not read (v2.0, v2.1, an
// extended header without ID3v1); 4 a frame passes the window.
class TMetadataId3 {
public:
    explicit TMetadataId3(TMemoryMappedFile& file) : file_(file) {}

    int32_t GetMetadata(uint64_t mask, MediaInfoRecord& record);
    // 0 none, 1 ID3v1, 2 ID3v1.1, 128 + major version for ID3v2.
    int32_t DetectTag();
    int32_t TagCode() const { return tagCode_; }

private:
    struct Frame {
        const uint8_t* data = nullptr; // after the header (and the data-length field)
        size_t size = 0;
        bool refused = false;
    };

    void ReadId3v1(uint64_t mask, MediaInfoRecord& record);
    // ID3v2.2 and 2.3 unsynchronise the whole tag, and their frame sizes
    // count the restored bytes: the window's bytes are copied with the
    // tag's inserted zeros removed and walked in place of the window.
    void RestoreTag(const uint8_t*& p, size_t& n, uint64_t& tagEnd);
    int32_t GetMetadataId3V23(uint64_t mask, MediaInfoRecord& record);
    int32_t GetMetadataId3V22(uint64_t mask, MediaInfoRecord& record);
    Frame FrameData(const uint8_t* frame, size_t headerSize, size_t size, bool tagUnsync, uint8_t formatFlags);
    void LogWarning(const char* function, bool picture) const;

    TMemoryMappedFile& file_;
    int32_t tagCode_ = 0;
    std::vector<uint8_t> work_;
    std::vector<uint8_t> restored_;
};

// Text of an ID3v2 text or comment frame's data (encoding byte first); with
// `skipDescription` the language and the description are passed over. The
// empty text when it cannot be decoded.
QString DecodeId3Text(const uint8_t* data, size_t size, bool skipDescription, bool v22);

#pragma once

#include <cstddef>
#include <cstdint>

class TScanItem;
struct MediaInfoRecord;

// What the fingerprint builders take from the frame conversion. The
// similarity library implements them; the decoder only hands pictures over,
// so it knows these two interfaces and nothing more of that library.

// What the video hasher found out about one frame.
struct TFrameCheck {
    uint32_t Hash = 0;
    // 1 a valid hash, 2 none; 0 before hashing.
    uint8_t Status = 0;
    // -1 not checked, 0 usable, 1 too dark. Only a dark check writes it.
    int8_t DarkState = -1;
};

// The video frame hasher each wrapper owns.
class TVideoHash {
public:
    TVideoHash() = default;
    virtual ~TVideoHash() = default;
    TVideoHash(const TVideoHash&) = delete;
    TVideoHash& operator=(const TVideoHash&) = delete;

    // Binds the hasher to the item whose frames follow.
    virtual void SetItem(TScanItem* item, uint32_t durationMs) = 0;
    // `bmp` is a complete BMP file in memory, `size` bytes. With
    // `bCheckDark` the record's dark state is set, with `bHash` its hash and
    // status, for a picture turned by `rotation` clockwise degrees.
    virtual void ComputeFrameHash(const uint8_t* bmp, size_t size, int32_t rotation, TFrameCheck* check,
                                  bool bCheckDark, bool bHash) = 0;
};

// The image worker's picture-to-grid sampler; the wrapper only borrows it.
class TImage2Grid {
public:
    virtual ~TImage2Grid() = default;

    // Binds a picture: `bottomRow` is its last row, the rows go upwards by
    // `stride` bytes. True when the sampler refuses the picture (a depth
    // other than 8, 24 or 32 bits). `info` lives until the sampling is done.
    virtual bool SetImage2GridSource(const uint8_t* bottomRow, int32_t stride, int32_t bitsPerPixel, int32_t width,
                                     int32_t height, int32_t reserved, int32_t codecId, MediaInfoRecord* info) = 0;
    // Samples the bound picture turned by `rotation` clockwise degrees.
    virtual void Image2Grid(int32_t rotation) = 0;
};

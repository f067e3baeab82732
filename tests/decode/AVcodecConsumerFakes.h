#pragma once

// Stand-ins for the fingerprint builders that the frame conversion feeds:
// each records what it was handed and answers as the test configures.

#include "decode/AVcodecConsumers.h"
#include "decode/MediaInfoRecord.h"

#include <cstring>
#include <vector>

namespace avcodectest {

class RecordingVideoHash : public TVideoHash {
public:
    struct Call {
        int32_t Rotation = 0;
        bool CheckDark = false;
        bool Hash = false;
        size_t Size = 0;
    };
    // What a dark check finds.
    bool Dark = false;
    std::vector<Call> Calls;

    void SetItem(TScanItem*, uint32_t) override {}
    void ComputeFrameHash(const uint8_t*, size_t size, int32_t rotation, TFrameCheck* check, bool bCheckDark,
                          bool bHash) override
    {
        Calls.push_back({rotation, bCheckDark, bHash, size});
        if (bCheckDark)
            check->DarkState = Dark ? 1 : 0;
        if (bHash) {
            check->Hash = 0x12345678;
            check->Status = 1;
        }
    }
};

class RecordingImage2Grid : public TImage2Grid {
public:
    bool Refuse = false;
    int Binds = 0;
    std::vector<int32_t> Samplings;
    // The bound picture's first row in memory, copied while it is alive.
    std::vector<uint8_t> FirstRow;
    int32_t Stride = 0;
    int32_t BitsPerPixel = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Reserved = -1;
    int32_t CodecId = 0;
    MediaInfoRecord Info;

    bool SetImage2GridSource(const uint8_t* bottomRow, int32_t stride, int32_t bitsPerPixel, int32_t width,
                             int32_t height, int32_t reserved, int32_t codecId, MediaInfoRecord* info) override
    {
        ++Binds;
        FirstRow.assign(bottomRow, bottomRow + stride);
        Stride = stride;
        BitsPerPixel = bitsPerPixel;
        Width = width;
        Height = height;
        Reserved = reserved;
        CodecId = codecId;
        Info.Width = info->Width;
        Info.Height = info->Height;
        Info.BitsPerPixel = info->BitsPerPixel;
        Info.Rotation = info->Rotation;
        Info.CodecId = info->CodecId;
        return Refuse;
    }
    void Image2Grid(int32_t rotation) override { Samplings.push_back(rotation); }
};

} // namespace avcodectest

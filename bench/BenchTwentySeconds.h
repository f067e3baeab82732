#pragma once

// A fingerprint builder for the audio benchmarks: takes 20 s of frames at
// 44.1 kHz and computes nothing, so that only the decoding is timed.

#include "decode/AVcodecAudio.h"
#include "decode/AudioHash.h"

#include <cstdint>

class TwentySeconds : public TAudioHash {
public:
    void InitNewAudio(TScanItem*, sAudioStreamInfo&) override {}
    bool AddSamples(const int16_t*, int32_t count, int32_t) override
    {
        taken_ += count;
        return taken_ < 20 * 44100;
    }
    void ComputeFingerprint(sAudioStreamInfo& info) override { info.Status = taken_ >= 20 * 44100 ? 0 : 1; }

private:
    int64_t taken_ = 0;
};

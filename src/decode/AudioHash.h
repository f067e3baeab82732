#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TScanItem;
struct sAudioStreamInfo;

// The audio fingerprint builder as the FFmpeg wrapper drives it: one per
// file, told about the stream, fed 16-bit mono samples, asked for the
// fingerprint once the samples end. The similar-audio search supplies the
// real builder through a factory, since decoding sits below it.
class TAudioHash {
public:
    virtual ~TAudioHash() = default;

    // Checks the stream before any decoding: a stream the builder cannot use
    // gets its Status set (99 for a wrong sample size or too low a rate, 2
    // for one too short), and then nothing is decoded. `item` is null for a
    // file that is no scan item.
    virtual void InitNewAudio(TScanItem* item, sAudioStreamInfo& info) = 0;
    // Takes `count` frames of `channels` interleaved samples (1 channel from
    // the wrapper, the stream's own from the audio readers); true while it
    // wants more.
    virtual bool AddSamples(const int16_t* samples, int32_t count, int32_t channels) = 0;
    // Computes the fingerprint from what it received; Status becomes 0 when
    // that was enough, else 1.
    virtual void ComputeFingerprint(sAudioStreamInfo& info) = 0;
};

// Makes a builder for one file; empty when the caller wants none.
using TAudioHashFactory = std::function<std::unique_ptr<TAudioHash>()>;

#pragma once

// A fingerprint builder that keeps what the wrapper hands it, with the
// stream checks and the "enough audio" answer of the real one.

#include "decode/AVcodecAudio.h"
#include "decode/AudioHash.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace decodetest {

struct AudioHashRecord {
    int InitCalls = 0;
    int ComputeCalls = 0;
    int AddCalls = 0;
    std::vector<int16_t> Samples;
    std::vector<int32_t> Channels; // of every AddSamples call
};

class RecordingAudioHash : public TAudioHash {
public:
    // `wanted`: the samples after which it is full, every channel's counted.
    RecordingAudioHash(AudioHashRecord& record, size_t wanted)
        : record_(record)
        , wanted_(wanted)
    {
    }

    void InitNewAudio(TScanItem*, sAudioStreamInfo& info) override
    {
        ++record_.InitCalls;
        if (info.BytesPerSample != 2 || info.SampleRate < 6300)
            info.Status = kAudioStatusFailed;
        else if (info.DurationMs < 15000)
            info.Status = kAudioStatusTooShort;
    }
    bool AddSamples(const int16_t* samples, int32_t count, int32_t channels) override
    {
        ++record_.AddCalls;
        record_.Channels.push_back(channels);
        record_.Samples.insert(record_.Samples.end(), samples, samples + size_t(count) * size_t(channels));
        return record_.Samples.size() < wanted_;
    }
    void ComputeFingerprint(sAudioStreamInfo& info) override
    {
        ++record_.ComputeCalls;
        info.Status = record_.Samples.size() >= wanted_ ? kAudioStatusOk : kAudioStatusTooLittle;
    }

    static TAudioHashFactory Factory(AudioHashRecord& record, size_t wanted)
    {
        return [&record, wanted] { return std::make_unique<RecordingAudioHash>(record, wanted); };
    }

private:
    AudioHashRecord& record_;
    size_t wanted_;
};

} // namespace decodetest

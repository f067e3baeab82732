#pragma once

#include "decode/AudioHash.h"

#include <atomic>
#include <cstdint>

class TScanItem;
struct sAudioStreamInfo;

// The process-wide start of the audio decoding behind TMMF, made once by
// the start-up: FFmpeg with its resampler loaded.
namespace MicrosoftMediaFoundation {
// 1 when audio decoding works, -1 (logged) when it does not.
int MFStartup();
// Forgets a start that was attempted, logging the release; at program end.
void MFShutdownIfStarted();
// 0 not started, 1 started, -1 start failed.
int StartState();
} // namespace MicrosoftMediaFoundation

// The audio reader of the files whose kind card names it: the best audio
// stream as interleaved 16-bit PCM at its own rate and channel count. Every
// failure, a reader that did not start included, throws "MMF: Cannot
// process this file.": the record is never left with zeros as values.
class TMMF {
public:
    // `abort` reaches the local copy of a file; the builders come from
    // `factory`.
    TMMF(const std::atomic<bool>* abort, TAudioHashFactory factory);

    // Stream properties only; no sample is decoded.
    void GetInfo(sAudioStreamInfo& info, TScanItem* item);
    // The properties, then the stream's beginning into a new fingerprint
    // builder, whose status ends in `info`. A failed read throws after the
    // fingerprint was computed from what was read.
    void GetInfoData(sAudioStreamInfo& info, TScanItem* item);

    TAudioHashFactory AudioHashFactory;

private:
    const std::atomic<bool>* abort_;
};

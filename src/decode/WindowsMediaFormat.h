#pragma once

#include "decode/AudioHash.h"

#include <atomic>

class TScanItem;
struct sAudioStreamInfo;

// The audio reader of the Windows Media files: the file's best audio
// stream, its codec id from the stream's WAVE format tag, decoded to
// interleaved 16-bit PCM at its own rate and channel count. A file that
// cannot be opened or decoded throws; its record is never kept as values.
class TWindowsMediaFormat {
public:
    TWindowsMediaFormat(const std::atomic<bool>* abort, TAudioHashFactory factory);

    // Stream properties only; throws "WMF: Cannot retrive info.".
    void GetInfo(sAudioStreamInfo& info, TScanItem* item);
    // The properties, then the stream's beginning into a new fingerprint
    // builder; throws "WMF: Cannot process this file.", after computing the
    // fingerprint when the failure came while reading.
    void GetInfoData(sAudioStreamInfo& info, TScanItem* item);

    TAudioHashFactory AudioHashFactory;

private:
    const std::atomic<bool>* abort_;
};

#pragma once

#include "decode/AVcodecAudio.h"

#include <QString>

#include <cstdint>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
class TAudioHash;

// The one decoder behind the Media Foundation and Windows Media readers: the
// best audio stream of a file, decoded from its start and converted to
// interleaved 16-bit PCM at the stream's own rate and channel count,
// whatever the decoder's sample format (24-bit, 32-bit and float included).
class TAudioPcmSource {
public:
    TAudioPcmSource() = default;
    ~TAudioPcmSource();
    TAudioPcmSource(const TAudioPcmSource&) = delete;
    TAudioPcmSource& operator=(const TAudioPcmSource&) = delete;

    // Opens the container, its best audio stream, the stream's decoder and
    // the conversion. False when any of them fails, when the stream has no
    // channel or rate, or when the container tells no duration: the readers
    // report a failure then, never zeros as values.
    bool Open(const QString& path);

    // Rate, channels, 2 bytes per channel sample, bit rate (the stream's,
    // else the container's) and duration; the frame count stays unknown (0).
    void Describe(sAudioStreamInfo& info) const;
    // The stream's WAVE format tag as the container carries it, 0 when none.
    uint16_t FormatTag() const;

    // Hands the builder interleaved frames until it is full, `byteBudget`
    // bytes of PCM went out, or the stream ends. False when reading or
    // decoding failed; what was handed over stays handed over.
    bool Feed(TAudioHash& builder, uint64_t byteBudget);

private:
    // Converts the frame in hand and hands it on; false once feeding ends.
    bool HandFrame(TAudioHash& builder, uint64_t byteBudget);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwrContext* convert_ = nullptr;
    struct AVFrame* frame_ = nullptr;
    int32_t streamIndex_ = -1;
    uint64_t bytesOut_ = 0;
};

class TScanItem;

// The fingerprint run shared by both readers: the builder checks the
// stream, then takes the PCM of the stream's length in bytes at most, and
// computes its fingerprint on every path, a failed read included. False
// when decoding failed; a stream the builder refused is no failure, its
// status tells the caller.
bool FingerprintStream(TAudioPcmSource& source, TAudioHash& builder, TScanItem* item, sAudioStreamInfo& info);

#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What an audio reader found out about the first audio stream of a file.
// The caller zeroes it before the call.
struct sAudioStreamInfo {
    uint32_t SampleRate = 0;
    uint32_t Channels = 0;
    uint32_t BytesPerSample = 0; // of the output: always 2 from FFmpeg
    uint32_t BitRate = 0;
    uint32_t CodecId = 0;
    int64_t FrameCount = 0; // 0 when unknown
    uint32_t DurationMs = 0;
    // DurationMs less the leading near-silence that the fingerprint builder
    // skipped.
    uint32_t AudibleDurationMs = 0;
    // 0 ok; 1 the fingerprint builder got too little audio; 2 too short for
    // a fingerprint; 99 failure.
    int32_t Status = 0;
};

enum : int32_t {
    kAudioStatusOk = 0,
    kAudioStatusTooLittle = 1,
    kAudioStatusTooShort = 2,
    kAudioStatusFailed = 99,
};

// How the decoder lays out its samples.
struct sSampleLayout {
    int32_t SampleFormat = -1;       // FFmpeg's AVSampleFormat
    int32_t BytesPerSourceSample = 1; // 1, 2, 4 or 8
    int32_t Channels = 0;
    bool bPlanar = false; // each channel in a plane of its own
};

// The layout of an FFmpeg sample format and channel count; a format outside
// the ten known ones counts one byte per sample.
sSampleLayout MakeSampleLayout(int32_t sampleFormat, int32_t channels);

// PCM kept in memory for the internal player, in blocks that never move
// once written, with the WAV header that describes them.
struct sWavBuffer {
    static constexpr int32_t kBlockSize = 0xC0000;
    static constexpr size_t kHeaderSize = 44;

    // Empty: no blocks, no format yet (audio format and channels 0).
    sWavBuffer();

    int32_t BlockSize = kBlockSize;
    std::vector<std::unique_ptr<uint8_t[]>> Blocks;
    int32_t FramesInLastBlock = 0;
    std::array<uint8_t, kHeaderSize> Header{};
    uint32_t TotalFrames = 0;

    uint16_t AudioFormat() const;
    uint16_t ChannelCount() const;
    uint32_t SampleRate() const;
    uint16_t BlockAlign() const;
    uint16_t BitsPerSample() const;
    // Frames that one block holds; 0 before the format is set.
    int32_t FramesPerBlock() const;
    // Sets the PCM format and forgets any blocks held; the first append
    // starts a new block.
    void SetFormat(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample);
};

// Appends `count` frames of the buffer's format; the frames stored, fewer
// only when memory for a block ran out.
uint32_t AppendPcm(sWavBuffer& buffer, const uint8_t* frames, uint32_t count);

// Writes the buffer as a WAV file, replacing the file in one step: true
// when it could not be written whole, and then nothing new is left at
// `path`.
bool WriteWavFile(const sWavBuffer& buffer, const QString& path);

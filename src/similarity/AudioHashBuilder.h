#pragma once

#include "decode/AudioHash.h"
#include "similarity/AudioHashBands.h"
#include "similarity/DCT1D.h"
#include "similarity/Dft1d.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The audio fingerprint: 24 words of 32 sign bits, block * 3 + frame, over 8
// blocks of 3 frames spread over the first 15 seconds of sound. Bit k (1 to
// 31) of a word is the sign of DCT coefficient k of the frame's log mel
// energies, bit 0 whether coefficient 2 exceeds coefficient 3.
constexpr size_t kAudioFingerprintWords = 24;
using TAudioWords = std::array<uint32_t, kAudioFingerprintWords>;

// The builder behind the readers: it checks the stream, skips its leading
// silence, keeps every (rate / 6300)-th frame of what follows (the mean of
// the first two channels) until 15 seconds are held, and turns those into
// the fingerprint. The pick takes no low-pass filter first: that is what
// the cached fingerprints were made with. Tables are built once and reused
// for every stream; one thread at a time.
class TAudioHashBuilder final : public TAudioHash {
public:
    static constexpr int32_t kTargetRate = 6300;
    static constexpr uint32_t kCapacity = 94500;
    static constexpr uint32_t kMinDurationMs = 15000;
    static constexpr int32_t kSampleSize = 2;
    static constexpr int32_t kSilenceAmplitude = 300;
    static constexpr int32_t kFrameLength = 2048;
    static constexpr int32_t kFrameOffset = 204;
    static constexpr int32_t kBlockSpacing = int32_t(kCapacity - (kFrameLength + 2 * kFrameOffset)) / 7;

    TAudioHashBuilder();

    void InitNewAudio(TScanItem* item, sAudioStreamInfo& info) override;
    // True while the buffer wants more; Needed() tells how much.
    bool AddSamples(const int16_t* samples, int32_t frames, int32_t channels) override;
    void ComputeFingerprint(sAudioStreamInfo& info) override;

    // The frame of the chunk at which the sound starts, moved on to the next
    // peak or trough; -1 when the chunk is silent.
    int32_t FindSoundStart(const int16_t* samples, int32_t frames, int32_t channels) const;

    // Samples the buffer still needs.
    int32_t Needed() const { return int32_t(kCapacity - stored_); }
    std::span<const int16_t> Samples() const { return {buffer_.data(), stored_}; }
    int32_t SkippedFrames() const { return skipped_; }
    // The last fingerprint computed; the item's buffer gets the same words.
    const TAudioWords& Words() const { return words_; }
    const TMelFilterBank& FilterBank() const { return bank_; }

private:
    void Refuse(int32_t status, const QString& message, const QString& detail);

    sAudioStreamInfo* info_ = nullptr;
    TScanItem* item_ = nullptr;
    int32_t skipped_ = 0;
    int32_t consumed_ = 0;
    std::vector<int16_t> buffer_;
    uint32_t stored_ = 0;
    float step_ = 1.0f;
    bool bAccepted_ = false;
    TDft1d dft_;
    TMelFilterBank bank_;
    DCT1D dct_;
    TAudioWords words_{};
};

// The factory the audio readers are given in a similar-audio scan.
TAudioHashFactory MakeAudioHashFactory();

/*
 * Turns a decoded audio stream into a 24-word fingerprint in three phases. InitNewAudio checks the
 * stream and resets the counters. AddSamples, called with successive chunks, skips leading silence
 * and picks down-sampled frames into a fixed buffer. ComputeFingerprint runs power spectrum, mel
 * bank and DCT over 24 windows of 2048 picked samples. info_ and item_ point at the caller's
 * objects from InitNewAudio on, so those objects must outlive the calls that follow.
 */
#include "similarity/AudioHashBuilder.h"

#include "decode/AVcodecAudio.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemSubHash.h"
#include "similarity/Dct2dMatrix.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kBands = 32;
constexpr float kLowHz = 50.0f;
constexpr float kHighHz = 2000.0f;

// The value of frame i: the sample itself, or the mean of the first two
// channels rounded down; further channels are ignored.
inline int32_t FrameValue(const int16_t* samples, int32_t i, int32_t channels)
{
    if (channels == 1)
        return samples[i];
    if (channels <= 0)
        return 0;
    const size_t at = size_t(i) * size_t(channels);
    // Example: samples -3 and 0 sum to -3, which shifts to -2.
    return (int32_t(samples[at]) + int32_t(samples[at + 1])) >> 1;
}

} // namespace

TAudioHashBuilder::TAudioHashBuilder()
    : buffer_(kCapacity)
    , dft_(kFrameLength, false)
    , bank_(kBands, kLowHz, kHighHz, kFrameLength, kTargetRate)
    , dct_(kBands)
{
}

void TAudioHashBuilder::Refuse(int32_t status, const QString& message, const QString& detail)
{
    // bAccepted_ false makes later AddSamples calls return false and leaves this status untouched
    // by ComputeFingerprint.
    info_->Status = status;
    bAccepted_ = false;
    const QString logText = item_ != nullptr ? item_->GetLogText(2) : QString();
    ZT_LOG_AT(QStringLiteral("AudioHash"), QStringLiteral("InitNewAudio"), message, LOG_WARNING,
              logText + QStringLiteral("\r\n") + detail);
}

void TAudioHashBuilder::InitNewAudio(TScanItem* item, sAudioStreamInfo& info)
{
    item_ = item;
    info_ = &info;
    // The checks run in order and only the first failure is reported; only a short duration gives
    // TooShort.
    if (info.DurationMs < kMinDurationMs) {
        Refuse(kAudioStatusTooShort, QStringLiteral("Cannot process this audio file. Audio stream duration too short."),
               QStringLiteral("Duration: %1ms. Should be greater or equal to %2ms.")
                   .arg(info.DurationMs)
                   .arg(kMinDurationMs));
    } else if (info.SampleRate < uint32_t(kTargetRate)) {
        Refuse(kAudioStatusFailed, QStringLiteral("Cannot process this audio file. Audio stream sample rate too low."),
               QStringLiteral("Sample rate: %1Hz. Should be greater or equal to %2Hz.")
                   .arg(info.SampleRate)
                   .arg(kTargetRate));
    } else if (info.BytesPerSample != uint32_t(kSampleSize)) {
        Refuse(kAudioStatusFailed,
               QStringLiteral("Cannot process this audio file. Channel sample size should be 2 bytes."),
               QStringLiteral("This file has %1 bytes channel sample size.").arg(info.BytesPerSample));
    } else {
        skipped_ = 0;
        consumed_ = 0;
        stored_ = 0;
        // step_ is the number of source frames per kept frame. It is exactly 7 at 44100 Hz and
        // about 7.62 at 48000 Hz, where the picks fall on truncated multiples of 7.62.
        step_ = float(double(info.SampleRate) / 6300.0);
        bAccepted_ = true;
    }
}

int32_t TAudioHashBuilder::FindSoundStart(const int16_t* samples, int32_t frames, int32_t channels) const
{
    if (frames <= 0)
        return -1;
    if (frames == 1)
        return FrameValue(samples, 0, channels) != 0 ? 0 : -1;
    // Unsigned division: 136 at 44100 Hz, 952 at 6300 Hz.
    const int32_t slopeLimit = int32_t(6000000 / info_->SampleRate);
    int32_t i = 0;
    int32_t previous = FrameValue(samples, 0, channels);
    int32_t current = FrameValue(samples, 1, channels);
    int32_t start = -1;
    while (start < 0) {
        if (i >= frames - 1)
            return -1;
        // The previous frame is tested for a jump or a loud amplitude. The chunk's last frame is
        // only ever seen as the far end of a jump.
        if (std::abs(current - previous) > slopeLimit || std::abs(previous) > kSilenceAmplitude) {
            start = i;
        } else {
            previous = current;
            ++i;
            current = FrameValue(samples, i, channels);
        }
    }
    // Moved on to the next extremum of the waveform.
    if (channels <= 0 || start + 1 >= frames)
        return start;
    // From the start frame, the walk follows the direction of the first step and stops where the
    // wave turns. Example: 10, 400, 900, 700 gives start + 2. A flat step does not count as a
    // turn.
    const bool rising = FrameValue(samples, start + 1, channels) > FrameValue(samples, start, channels);
    for (int32_t j = start; j < frames - 1; ++j) {
        const int32_t here = FrameValue(samples, j, channels);
        const int32_t next = FrameValue(samples, j + 1, channels);
        if (rising ? next < here : next > here)
            return j;
    }
    return start;
}

bool TAudioHashBuilder::AddSamples(const int16_t* samples, int32_t frames, int32_t channels)
{
    if (!bAccepted_ || stored_ >= kCapacity)
        return false;
    if (frames <= 0)
        return true;
    // Silence is searched for only while nothing is stored. A wholly silent chunk adds to skipped_
    // but not to consumed_, so the later picks count from the sound start.
    if (stored_ == 0) {
        const int32_t start = FindSoundStart(samples, frames, channels);
        if (start < 0) {
            skipped_ += frames;
            return true;
        }
        skipped_ += start;
        const int64_t skippedMs = int64_t(skipped_) * 1000 / int64_t(info_->SampleRate);
        // Example: 2205 skipped frames at 44100 Hz are 50 ms, so a 20000 ms stream reports 19950
        // ms. The result is clamped at 0.
        info_->AudibleDurationMs = uint32_t(std::max<int64_t>(0, int64_t(info_->DurationMs) - skippedMs));
        samples += size_t(start) * size_t(std::max(channels, 0));
        frames -= start;
    }
    for (uint32_t n = stored_; n < kCapacity; ++n) {
        // Pick n falls on source frame int(n * step_) counted from the sound start. consumed_
        // subtracts the frames of earlier chunks, and picks past this chunk wait for the next
        // call. Example: step 7 with 1000 frames consumed puts pick 143 at frame 1 of this chunk.
        const int64_t j = int64_t(TExtended(n) * TExtended(step_)) - consumed_;
        if (j >= frames)
            break;
        buffer_[n] = int16_t(FrameValue(samples, int32_t(j), channels));
        stored_ = n + 1;
    }
    consumed_ += frames;
    return stored_ < kCapacity;
}

void TAudioHashBuilder::ComputeFingerprint(sAudioStreamInfo& info)
{
    // A refused stream keeps the status that says why.
    if (!bAccepted_)
        return;
    info.Status = kAudioStatusOk;
    // A stream that ended before the buffer filled gets TooLittle and no new words, so words_
    // keeps the previous fingerprint.
    if (stored_ != kCapacity) {
        info.Status = kAudioStatusTooLittle;
        return;
    }
    // Window start is block * 13149 + frame * 204. The last one, block 7 frame 2, starts at 92451
    // and ends at 94498, inside the 94500 samples.
    for (int32_t block = 0; block < 8; ++block) {
        for (int32_t frame = 0; frame < 3; ++frame) {
            dft_.PowerSpectrum(buffer_.data() + block * kBlockSpacing + frame * kFrameOffset, true);
            bank_.Apply(dft_.Spectrum().Entries);
            dct_.FastDCT(bank_.Energies().data());
            const std::span<const float> c = dct_.Output();
            // Bit 0 is taken by the comparison of coefficients 2 and 3, so coefficient 0, the
            // overall level, never enters the word.
            uint32_t word = TExtended(c[2]) - TExtended(c[3]) > 0 ? 1u : 0u;
            for (int32_t k = 1; k < kBands; ++k)
                if (c[size_t(k)] > 0.0f)
                    word |= 1u << k;
            words_[size_t(block * 3 + frame)] = word;
        }
    }
    // The item's buffer receives the words only when it exists and holds at least 24 words;
    // otherwise only Words() has them.
    if (item_ != nullptr)
        if (TSubHashBuffer* buffer = item_->SubHashBuffer(); buffer != nullptr && buffer->Words().size() >= words_.size())
            std::copy(words_.begin(), words_.end(), buffer->Words().begin());
}

TAudioHashFactory MakeAudioHashFactory()
{
    return [] { return std::make_unique<TAudioHashBuilder>(); };
}

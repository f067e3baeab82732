#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <set>
#include <span>
#include <variant>

struct sVideoSegments;

// The sub-hashes of a media file: the small fingerprints that the similarity
// tests compare. Images and audio files keep theirs in a buffer from their
// pool's private heap, videos in frame maps.

// How many sub-hashes a complete holder has: an image's 10 64-bit values
// (the upright picture, then its rotations and mirrors) and an audio file's
// 24 32-bit words (96 bytes). An image buffer cut to the first five keeps
// only the upright forms.
constexpr size_t kImageSubHashCount = 10;
constexpr size_t kImageSubHashShrunkCount = 5;
constexpr size_t kAudioSubHashWords = 24;

// One buffer of sub-hashes and the heap it came from. It records its size,
// so every reader and writer stays within what it holds.
class TSubHashBuffer {
public:
    TSubHashBuffer() = default;
    ~TSubHashBuffer() { Release(); }
    TSubHashBuffer(const TSubHashBuffer&) = delete;
    TSubHashBuffer& operator=(const TSubHashBuffer&) = delete;

    bool HasBuffer() const { return data_ != nullptr; }
    size_t Bytes() const { return bytes_; }

    // A zeroed buffer of `bytes` from `heap` (the process heap for null).
    // An existing buffer stays as it is: no second allocation.
    void Allocate(std::pmr::memory_resource* heap, size_t bytes);
    // Returns the buffer to its heap; the holder is then empty.
    void Release();
    // Keeps the first `count` 64-bit values (or as many as are held) in a new
    // buffer from `heap`; the old one goes back to its own heap. Nothing
    // without a buffer.
    void ShrinkTo(std::pmr::memory_resource* heap, size_t count);

    // The buffer as image sub-hashes, or as audio words; empty without one.
    std::span<uint64_t> Hashes() { return {static_cast<uint64_t*>(data_), bytes_ / sizeof(uint64_t)}; }
    std::span<const uint64_t> Hashes() const
    {
        return {static_cast<const uint64_t*>(data_), bytes_ / sizeof(uint64_t)};
    }
    std::span<uint32_t> Words() { return {static_cast<uint32_t*>(data_), bytes_ / sizeof(uint32_t)}; }
    std::span<const uint32_t> Words() const
    {
        return {static_cast<const uint32_t*>(data_), bytes_ / sizeof(uint32_t)};
    }

private:
    void* data_ = nullptr;
    size_t bytes_ = 0;
    std::pmr::memory_resource* heap_ = nullptr;
};

// One sampled frame of a video: its 32-bit hash, whether it was a key frame
// (first flag) and whether a gap-filling pass took it (second flag).
struct TVideoFrameEntry {
    uint32_t Hash = 0;
    uint8_t First = 0;
    uint8_t Second = 0;
};

// Frame time in ms from the stream start -> entry, in ascending time.
using TVideoFrameMap = std::map<int32_t, TVideoFrameEntry>;
// Masked frame hash -> frame time.
using TVideoLookupMap = std::map<uint32_t, int32_t>;

// The sub-hashes of a video: one frame map per sampling window of its plan,
// and what the video grouping derives from them once.
struct TVideoSubHash {
    // The frame-sampling plan; none until first needed.
    std::shared_ptr<sVideoSegments> Segments;
    std::array<TVideoFrameMap, 2> FrameMaps;
    // Masked hashes over both frame maps; none until built.
    std::unique_ptr<std::set<uint32_t>> HashSet;
    // One per frame map: the masked hashes that occur once in it; none until built.
    std::unique_ptr<std::array<TVideoLookupMap, 2>> LookupMaps;
};

// The holder of one item, by the kind of its pool: a buffer for images and
// audio, frame maps for videos.
using TSubHashHolder = std::variant<TSubHashBuffer, TVideoSubHash>;

// The number of entries of frame map 0 or 1 whose first flag is set; 0 for
// another index.
int32_t SumTimestampCounts(const TVideoSubHash& holder, int mapIndex);

// Builds what the video grouping needs and is still missing: the lookup maps
// (masked by `mask1`), the hash set (masked by `mask2`) and the sampling plan
// of a video of `durationMs`. Nothing that exists is rebuilt, so the masks of
// the first call stay in force for the holder's life.
void PrepareVideoTimestampMaps(TVideoSubHash& holder, uint32_t mask1, uint32_t mask2, uint32_t durationMs);

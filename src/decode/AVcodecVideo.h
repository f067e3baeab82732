#pragma once

#include "decode/AVcodecVideoPlan.h"

#include <cstdint>
#include <limits>

// What the video processing reads from a video, and what it asks of one
// frame pass.

// Fields the processing does not reach keep the caller's values.
struct sVideoInfo {
    int32_t FrameRate1000 = 0;
    // After the display rotation: swapped for quarter turns.
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitRate = 0;
    int32_t CodecId = 0;
    int64_t DurationMs = 0;
    // Of the first audio stream; untouched without one.
    int32_t AudioChannels = 0;
    // Clockwise, in whole degrees.
    int32_t Rotation = 0;
};

constexpr int64_t kFramePosNone = std::numeric_limits<int64_t>::max();
constexpr int64_t kSecondPosNone = -1;
// A repeated frame is recorded again after this long.
constexpr int32_t kFrameMinIntervalMs = 1500;

// One frame pass over a window. Positions are absolute, in the stream's
// time base (the start time included).
struct sFrameRequest {
    // Seek to every wanted position rather than decode on from the first.
    uint8_t bSeekEachFrame = 0;
    int64_t Begin = 0;
    // The pass ends when the next wanted position lies after it.
    int64_t End = kFramePosNone;
    int64_t Step = 0;
    // The wanted position after the first hashed frame, in ms from the
    // stream start; kSecondPosNone for one step on.
    int64_t SecondPosMs = kSecondPosNone;
    // The thumbnail is the first usable frame at or after it.
    int64_t ThumbPos = kFramePosNone;
    // Marks every frame the pass records as one of a filling pass.
    uint8_t bGapFill = 0;
    // A frame is recorded when its hash differs from the last recorded one
    // in more bits than this, or when this long passed since it.
    int32_t MinHashBits = 0;
    int32_t MinIntervalMs = kFrameMinIntervalMs;
    // Count the next wanted position from a frame found at or after the
    // wanted one, not from the wanted one.
    uint8_t bStepFromFrame = 0;
    // Hashed frames after which the pass ends; 0 no limit.
    int32_t MaxFrames = 0;
};

#pragma once

#include "model/ScanItemSubHash.h"

#include <cstdint>

// Where the frames of a video are sampled, and how wide gaps between
// sampled frames are filled afterwards. All times are ms from the stream
// start.

struct sVideoWindow {
    int32_t Index = 0;
    int32_t BeginMs = 0;
    int32_t LengthMs = 0; // 0: no such window
    int32_t StepMs = 0;
};

// At most two windows; a long video (over 120000 ms) is sampled by seeking
// to every position rather than decoding its windows through.
struct sVideoSegments {
    sVideoWindow Windows[2];
    uint8_t bLongVideo = 0;
};

// The plan for a video of `durationMs`, from the settings of Scan\Video.
void ComputeVideoSegments(sVideoSegments& plan, int32_t durationMs);

struct sGapFillParams {
    int32_t MinStep = 0;
    int32_t Percent = 0;
    int32_t Threshold = 0;
};

// How gaps are filled for a picture of that size and codec in that
// analysis mode (1 "Thorough (Slow)"); `gap` > 0 is the typical distance of
// a video whose decoder delivered key frames only.
sGapFillParams GetGapFillParams(int32_t width, int32_t height, int32_t codecId, int32_t mode, int32_t gap);

// The typical distance between consecutive frames of the map (the most
// frequent one, the smaller on a tie) and how many distances lie within
// 100 ms of it. 1 for an empty map, else 0; a map of one frame has no
// distance: typical 0, near 0.
int32_t GetFrameGapMode(const TVideoFrameMap& frames, int32_t& typical, int32_t& nearCount);

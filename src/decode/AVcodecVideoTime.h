#pragma once

#include "platform/FfmpegLibraries.h"

#include <cstdint>

// Conversions between ms and a stream's time base, rounded half away from
// zero as the sampling plan and the frame maps expect.
int64_t MsToTimeBase(int64_t ms, AVRational timeBase);
int64_t TimeBaseToMs(int64_t t, AVRational timeBase);

// A decoded frame's time: its best-effort timestamp, else its presentation
// one, else its decoding one; AV_NOPTS_VALUE when it has none. Containers
// without decoding timestamps (AVI, some MKV) still give every frame a time.
int64_t VideoFrameTime(const AVFrame* frame);

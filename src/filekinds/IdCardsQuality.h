#pragma once

#include <cstdint>

// Weights by which the "By quality" order of a group multiplies an item's raw
// quality figure: a better format or codec weighs more. Formats and codecs
// that the tables do not list weigh 0.6. The weights are single-precision
// constants (0.7 is 0.699999988), so that a product truncates as it always
// has.

// By the format id of an image's card.
float ImageFormatQualityFactor(uint16_t formatId) noexcept;

// By the FFmpeg codec id of a video stream.
float VideoCodecQualityFactor(uint32_t codecId) noexcept;

// By the FFmpeg codec id of an audio stream.
float AudioCodecQualityFactor(uint32_t codecId) noexcept;

#pragma once

#include <cstdint>

// The FFmpeg codec id of a WAVE format tag as Windows Media streams carry
// it; 0 for a tag the audio readers do not name (plain PCM included).
uint32_t WaveTagToCodecId(uint16_t formatTag);

#pragma once

#include "platform/FfmpegLibraries.h"

#include <cstdint>

// The key's value in an FFmpeg metadata dictionary read as a 32-bit
// integer (leading blanks and a sign allowed, as the tags are written);
// 0 with `found` false when the key is missing or its value is no integer.
int32_t GetDictInt(const AVDictionary* dictionary, const char* key, bool& found);

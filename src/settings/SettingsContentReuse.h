#pragma once

#include "settings/SettingsLimits.h"

#include <cstdint>

// How a media pool treats a file whose cache row holds no analysis results
// yet, by the reuse limit of its kind (RecopyImage, RecopyVideo,
// RecopyAudio of key CRC2).
enum class TReusePlan {
    Analyse,        // decode the file and compute its fingerprint
    HashThenLookUp, // compute its whole-file hash first, then look for an identical row
    LookUp,         // look for an identical row by the hash it has
};

// A limit of 0 turns reuse off. A file that has its whole-file hash is
// looked up whatever its size; one without is hashed first only when it is
// smaller than the limit (signed comparison).
TReusePlan ContentReusePlan(TMediaKind kind, bool hasWholeFileHash, int64_t fileSize);

// Whether a file whose card asks for the sampled hash counts as big in its
// group: larger than BlockGapP0x (signed comparison, so a negative
// BlockGapP0x makes every such file big).
bool FileCountsAsBig(int64_t fileSize);

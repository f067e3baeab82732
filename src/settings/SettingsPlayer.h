#pragma once

#include <cstdint>

// The internal audio player's limits (IPCMD, IPCS of key Scan).

// Whether the player's decoding goes on after `frames` frames at
// `sampleRate`: while they last less than IPCMD ms (the block that crosses
// the limit is kept). A rate below 1 decodes nothing more.
bool PlayerWantsMoreAudio(int64_t frames, int32_t sampleRate);

// Whether a file of the player's cache folder is deleted at close for its
// size: larger than IPCS bytes.
bool PlayerCacheFileTooLarge(int64_t size);

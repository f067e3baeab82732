#pragma once

#include <cstdint>

// What a process that scans starts besides its window, the same in the
// program and in the headless scan tools, so that both decode and compare
// the same files: the scan services, then the media libraries of the
// decoders (HEIF, the audio readers). FFmpeg is loaded before: by the
// packages' step in the program, by StartHeadlessScanServices in a tool.
// Main thread, once.
void StartScanServices();

// A tool's start: FFmpeg loaded as the packages' step loads it, then
// StartScanServices. 0, or the FFmpeg loader's failure (logged; the media
// searches then find nothing to decode).
int32_t StartHeadlessScanServices();
// A tool's end: the audio readers stopped and the media libraries released.
void StopHeadlessScanServices();

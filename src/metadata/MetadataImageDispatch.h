#pragma once

#include <cstdint>

class ExifData;
class TExif;

// Classifies the bytes by their content, finds the TIFF block of the
// container (the whole file, a JPEG APP1 segment, a PSD resource, a camera
// RAW box or block) and walks it into an ExifData attached to `exif`.
// 0 done or nothing to read; 1 a failure, logged: nothing is raised.
int32_t AnalyseStep1(TExif& exif, const uint8_t* data, uint64_t length);

// The dispatch proper; exceptions leave it.
int32_t ExtractImageMetadata(TExif& exif, const uint8_t* data, uint64_t length);

// The PSD reader: delivers the EXIF resource of the PSD file in `data` to
// `exif` (its result is not looked at) and answers 0 for a PSD it read,
// non-zero for one it refused. Until one is installed a PSD reads as a file
// without EXIF.
using TPsdExifReader = int32_t (*)(ExifData& exif, const uint8_t* data, uint64_t length);
void SetPsdExifReader(TPsdExifReader reader);

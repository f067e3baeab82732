#pragma once

#include "decode/MediaInfoRecord.h"

#include <QString>

#include <cstdint>

// The reader of last resort of the media information: fills the record,
// for exactly the groups `mask` asks for, from what the file's own header
// says. A picture (JPEG, PNG, GIF, BMP, TIFF, WebP) gives its size, bits
// per pixel and orientation from its header and never opens FFmpeg; any
// other file is probed with FFmpeg for its frame size, rotation, rates,
// duration, channels, date, position, camera model and tags. Rating,
// keywords, serial number, exposure, ISO speed, F-number and focal length
// stay unavailable.
//
// A field is written only when its value was read, with its availability
// bit; no bit is ever cleared. A path that cannot be examined leaves the
// record unchanged. Nothing is logged and nothing is thrown.
void ReadPropertyStore(MediaInfoRecord& record, const QString& path, uint32_t mask);

// The FFmpeg half, for a file that is no picture the reader knows.
void ReadMediaProbe(MediaInfoRecord& record, const QString& path, uint32_t mask);

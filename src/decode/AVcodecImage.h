#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// Where the still-image pass finds the clockwise rotation of a TIFF file
// from its EXIF orientation. The EXIF reader sits above decoding and puts
// its function here at start-up; until then a TIFF is taken upright.
using TFileRotationFn = int32_t (*)(const QString& path);
extern std::atomic<TFileRotationFn> gGetFileRotation;

// The rotation through that function; 0 without one.
int32_t FileRotationOf(const QString& path);

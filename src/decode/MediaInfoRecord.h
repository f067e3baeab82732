#pragma once

#include "decode/BitmapEx.h"

#include <QString>

#include <cstdint>
#include <memory>

// The groups of media information a caller asks for; the same bits, in a
// record's availability flags, say which groups a reader found. Four field
// groups are shared by two bits each (sizes, rotation, bit rate, date):
// each bit keeps its own availability bit.
enum MediaInfoRequestFlags : uint32_t {
    MI_IMAGE_SIZE = 0x1,
    MI_BIT_DEPTH = 0x2,
    MI_FRAME_SIZE = 0x4,
    MI_CHANNELS = 0x10,
    MI_SAMPLE_RATE = 0x20,
    MI_DURATION = 0x80,
    MI_GPS = 0x100,
    MI_CAMERA_MODEL = 0x200,
    MI_SERIAL_NUMBER = 0x400,
    MI_EXPOSURE = 0x800,
    MI_ISO_SPEED = 0x1000,
    MI_PHOTO_ORIENTATION = 0x2000,
    MI_TITLE = 0x4000,
    MI_ALBUM = 0x8000,
    MI_ARTIST = 0x10000,
    MI_GENRE = 0x20000,
    MI_COMMENT = 0x40000,
    MI_TRACK = 0x80000,
    MI_VIDEO_BIT_RATE = 0x100000,
    MI_AUDIO_BIT_RATE = 0x200000,
    MI_FRAME_RATE = 0x400000,
    MI_F_NUMBER = 0x800000,
    MI_FOCAL_LENGTH = 0x1000000,
    MI_DATE_TAKEN = 0x2000000,
    MI_DATE_CREATED = 0x4000000,
    MI_YEAR = 0x8000000,
    MI_VIDEO_ORIENTATION = 0x10000000,
    MI_KEYWORDS = 0x20000000,
    MI_RATING = 0x40000000,
    MI_COVER = 0x80000000,
};

// Values that mean "not known".
constexpr float kUnknownCoordinate = -32768.0f;
constexpr int16_t kUnknownAltitude = -32768;
constexpr int32_t kUnknownRotation = 32767;

// The media information of one file, each group of fields with its
// availability bit. Every media reader writes into it; a field without its
// bit may still hold a reader's zero or empty text, so users that need
// certainty test the bit. Filled by one thread at a time; never copied,
// handed out by pointer.
struct MediaInfoRecord {
    MediaInfoRecord() = default;
    MediaInfoRecord(const MediaInfoRecord&) = delete;
    MediaInfoRecord& operator=(const MediaInfoRecord&) = delete;

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    uint32_t Duration = 0; // milliseconds
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    float Latitude = kUnknownCoordinate;  // degrees, south negative
    float Longitude = kUnknownCoordinate; // degrees, west negative
    int16_t Altitude = kUnknownAltitude;  // metres
    QString CameraModel;
    QString SerialNumber;
    uint32_t ExposureNumerator = 0; // exposure = numerator / denominator s
    uint32_t ExposureDenominator = 0;
    uint16_t IsoSpeed = 0;
    // 0, 90, 180 or 270 degrees, or kUnknownRotation.
    int32_t Rotation = kUnknownRotation;
    double FNumber = 0.0;
    double FocalLength = 0.0; // millimetres
    QString Title;
    QString Album;
    QString Artist;
    QString Genre;
    QString Comment;
    uint16_t TrackNumber = 0;
    uint16_t Year = 0;
    uint32_t BitRate = 0; // bits per second
    // Frames per 1000 seconds, cut to its low 16 bits.
    uint16_t FrameRate = 0;
    // Date taken or created: a FILETIME, 100-ns units since 1601 (UTC).
    uint64_t Date = 0;
    QString Keywords; // the first keyword
    uint8_t Rating = 0; // stars, 0 to 5
    // Front cover or attached picture; whoever stores a new one replaces the
    // old, which goes with it.
    std::unique_ptr<TBitmapEx> Cover;
    int32_t CodecId = 0; // of a still picture decoded through FFmpeg
    uint32_t Available = 0;
};

// EXIF orientation codes 6 and 8: width and height swap.
bool IsOrientation90or270(uint8_t orientation);
// 90, 270 and -90 degrees.
bool IsRotation90or270(int32_t angle);
// Code 8 is 90, 6 is 270 (-90 when `bSigned`), 3 is 180, any other code 0.
int32_t OrientationToAngle(uint8_t orientation, bool bSigned);
// 90 is code 8, 180 is 3, 270 and -90 are 6, any other angle (unknown
// included) is 1, upright.
uint8_t AngleToOrientation(int32_t angle);

#pragma once

#include <atomic>
#include <cstdint>

class TScanItem;

// Values of an item that the pair criteria, the media filters, the orders,
// the highlighting and the grouping keys share, and the arithmetic of their
// tolerances.

// The largest single-precision float: the difference, or the proportion, of
// values that have none.
constexpr long double kNoRatio = 3.4028235e38L;

// 0 for equal values, else 100 * (1 - min / max); kNoRatio when max is 0 or
// the quotient is not a number.
long double RelativeDifference(long double x, long double y);
// Whether x and y lie within `percent`; 0 asks for equality, with no division.
bool WithinPercent(long double x, long double y, int64_t percent);

// Width / height; kNoRatio for a width over a height of 0, 0 for 0 x 0.
long double Proportion(uint32_t width, uint32_t height);
// 0 portrait, 1 landscape, 2 square.
uint8_t OrientationClass(uint32_t width, uint32_t height);

// A GPS position is one when both coordinates lie in their ranges; the
// unknown position (-32768) never does.
bool IsGpsPositionValid(float latitude, float longitude);
// The great-circle distance, truncated to whole metres, is at most `metres`.
// Both positions must be valid: a missing position is never measured.
bool GpsWithin(float latitude1, float longitude1, float latitude2, float longitude2, int64_t metres);

// The item's media values as its row image holds them.
uint16_t ItemWidth(const TScanItem& item);
uint16_t ItemHeight(const TScanItem& item);
// The rotation code, 0 read as 1 (upright).
uint8_t ItemRotation(const TScanItem& item);
// Frame rate in thousandths of a frame per second, or sample rate in Hz.
uint32_t ItemRate(const TScanItem& item);
uint32_t ItemDuration(const TScanItem& item);
// The duration rounded to whole seconds, in milliseconds.
int64_t ItemRoundedDuration(const TScanItem& item);
long double ItemProportion(const TScanItem& item);
uint8_t ItemOrientationClass(const TScanItem& item);

// Bits per second of a video or audio file, bytes per million pixels of an
// image, 10000 in the identical-files pool; the stored bit rate when known.
// 0 when there is nothing to divide by (a duration under half a second too);
// a quotient past the 32-bit range stays at its largest value.
uint32_t GetDataRate(const TScanItem& item);

// The codec id, or with `byFamily` the video or audio family of the codec by
// the pool's kind (images keep the codec id, the identical-files pool 0). A
// family is a signed 8-bit code: "none or unknown" (255) reads as -1.
int32_t GetCodecKey(const TScanItem& item, bool byFamily);

// The codec tables of the media decoding, as far as codec keys need them.
// The program installs them at start-up; without them every codec is of no
// known family.
class TCodecFamilies {
public:
    virtual ~TCodecFamilies() = default;
    // The family code of an FFmpeg codec id; 255 for none or unknown.
    virtual uint8_t VideoCodecFamily(uint32_t codecId) const = 0;
    virtual uint8_t AudioCodecFamily(uint32_t codecId) const = 0;
};

constexpr uint8_t kNoCodecFamily = 255;

extern std::atomic<const TCodecFamilies*> gCodecFamilies;

#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Conversions of the property reader, from the texts and numbers a media
// container gives into the record's fields.

// A position written as ISO 6709 ("+48.8583+002.2945+35.000/", degrees,
// or the DDMM[SS] and DDDMM[SS] forms). Each coordinate is given only when
// it was read whole; the altitude only when one follows the longitude.
struct TIso6709 {
    std::optional<double> Latitude;
    std::optional<double> Longitude;
    std::optional<double> Altitude;
};
TIso6709 ParseIso6709(const QString& text);

// Metres cut toward zero to 16 bits; out of range or no number gives
// -32768, the unknown altitude.
int16_t AltitudeToInt16(double metres);

// The leading decimal integer of a text ("3/12" gives 3, "2019-05-01"
// 2019); none when the text does not start with a digit or the number
// does not fit 16 bits.
std::optional<uint16_t> LeadingInteger(const QString& text);

// Frames per 1000 seconds of a num/den rate, cut to the record's 16 bits
// (120000 wraps to 54464); none for a rate that is not positive.
std::optional<uint16_t> FrameRateField(int64_t num, int64_t den);

// A container date ("2021-06-30T14:05:09.000000Z", "2021-06-30") as a
// FILETIME, taken as UTC; none when it is no valid date.
std::optional<uint64_t> MetaDateToFileTime(const QString& text);

/*
 * Maps each kind of unit combo to its unit codes and converts values between units. CritUnit turns
 * a combo index into a code from the right table. ScaleOf places each convertible unit in a group
 * together with its size in that group's smallest unit. ConvertCritUnitValue uses those sizes to
 * rescale a value with rounding and clamping. The text helpers give an entry's default display
 * text.
 */
#include "ui/main/config/MainCritValues.h"

#include <array>

namespace {

// The order of each table is the combo's item order: index 0 is the first item.
constexpr std::array<uint32_t, 5> kSize{vuPercent, vuByte, vuKiloByte, vuMegaByte, vuGigaByte};
constexpr std::array<uint32_t, 5> kFileDateTime{vuMillisecond, vuSecond, vuMinute, vuHour, vuDay};
constexpr std::array<uint32_t, 5> kDurationCriterion{vuPercent, vuSecond, vuMinute, vuHour, vuDay};
constexpr std::array<uint32_t, 2> kDimension{vuPercent, vuPixel};
constexpr std::array<uint32_t, 3> kBitrate{vuBps, vuKbps, vuMbps};
constexpr std::array<uint32_t, 4> kDurationFilter{vuMillisecond, vuSecond, vuMinute, vuHour};
constexpr std::array<uint32_t, 3> kDurationTolerance{vuMillisecond, vuSecond, vuMinute};
constexpr std::array<uint32_t, 4> kPeriod{vuSecond, vuMinute, vuHour, vuDay};
constexpr std::array<uint32_t, 2> kDistance{vuMetre, vuKilometre};

// Size of a unit in the smallest unit of its group, 0 outside every group.
// Two units share a group when both lie in the same code range.
struct TUnitScale {
    int32_t Group;
    int64_t Factor;
};

// Bytes are measured in bits and the binary prefixes are used, so a kilobyte is 8 << 10 = 8192. A
// year counts as 365 days. Percent, pixels and any unlisted code fall into group 0, which never
// converts.
TUnitScale ScaleOf(uint32_t unit)
{
    switch (unit) {
    case vuMillimetre: return {1, 1};
    case vuMetre: return {1, 1000};
    case vuKilometre: return {1, 1000000};
    case vuMillisecond: return {2, 1};
    case vuSecond: return {2, 1000};
    case vuMinute: return {2, 60000};
    case vuHour: return {2, 3600000};
    case vuDay: return {2, 86400000};
    case vuYear: return {2, int64_t(365) * 86400000};
    case vuBit: return {3, 1};
    case vuByte: return {3, 8};
    case vuKiloByte: return {3, int64_t(8) << 10};
    case vuMegaByte: return {3, int64_t(8) << 20};
    case vuGigaByte: return {3, int64_t(8) << 30};
    case vuBps: return {4, 1};
    case vuKbps: return {4, 1000};
    case vuMbps: return {4, 1000000};
    case vuGbps: return {4, 1000000000};
    default: return {0, 0};
    }
}

} // namespace

std::span<const uint32_t> CritUnitCodes(TCritUnitTable table)
{
    switch (table) {
    case TCritUnitTable::Size: return kSize;
    case TCritUnitTable::FileDateTime: return kFileDateTime;
    case TCritUnitTable::DurationCriterion: return kDurationCriterion;
    case TCritUnitTable::Dimension: return kDimension;
    case TCritUnitTable::Bitrate: return kBitrate;
    case TCritUnitTable::DurationFilter: return kDurationFilter;
    case TCritUnitTable::DurationTolerance: return kDurationTolerance;
    case TCritUnitTable::Period: return kPeriod;
    case TCritUnitTable::Distance: return kDistance;
    }
    // Reached only for a value outside the enumerators.
    return kSize;
}

uint32_t CritUnit(TCritUnitTable table, int32_t index)
{
    const auto codes = CritUnitCodes(table);
    // For example, Bitrate with index -1 or 5 gives the first code, vuBps.
    if (index < 0 || size_t(index) >= codes.size())
        return codes.front();
    return codes[size_t(index)];
}

QString CritValueText(int32_t value) { return QString::number(value); }
QString CritValueText(int64_t value) { return QString::number(value); }
QString CritValueText(uint32_t value) { return QString::number(value); }
QString CritValueText(uint16_t value) { return QString::number(value); }
// Read as signed, so a stored 200 shows as "-56".
QString CritValueText(uint8_t value) { return QString::number(int8_t(value)); }
// Always two decimals: 1.5 shows as "1.50".
QString CritValueText(float value) { return QString::number(double(value), 'f', 2); }
QString CritValueText(const QString& value) { return value; }

// Date entries keep the unit as their display unit and take no display text.
void SetCritValueDate(TCritDate& entry, uint32_t seconds, uint32_t unit, bool active)
{
    entry.bActive = active;
    entry.Value = seconds;
    entry.Unit = unit;
    entry.DisplayUnit = unit;
    entry.sText.clear();
}

// Multiplies into the source group's smallest unit, then divides by the target's size.
bool ConvertCritUnitValue(int64_t value, uint32_t from, uint32_t to, int64_t lo, int64_t hi, int64_t& result)
{
    const TUnitScale source = ScaleOf(from);
    const TUnitScale target = ScaleOf(to);
    // A source in group 0 fails even when the target is in group 0 too.
    if (source.Group == 0 || source.Group != target.Group)
        return false;
    // A year in milliseconds times a 64-bit value needs more than 64 bits.
    const __int128 product = __int128(value) * source.Factor;
    // Division truncates toward zero, and the remainder carries the product's sign.
    __int128 quotient = product / target.Factor;
    const __int128 remainder = product % target.Factor;
    const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    // Rounds half away from zero: 1500 ms to seconds gives quotient 1 and remainder 500, twice
    // 1000 ≥ 1000, so the result is 2. -1500 gives -2, and 1499 gives 1.
    if (twice >= target.Factor)
        quotient += product < 0 ? -1 : 1;
    // Clamped to [lo, hi], which the template caller sets to the entry type's range.
    result = quotient < lo ? lo : quotient > hi ? hi : int64_t(quotient);
    return true;
}

#pragma once

#include "model/ScanGroupCriteria.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

// Criterion entries as the main window writes them at scan start: the unit
// combos' choices turned into unit codes, the entries filled, and values
// re-expressed in the unit the engine compares in.

// Unit codes (eValueUnit) by item index of each kind of unit combo.
enum class TCritUnitTable {
    Size,              // "%", "B", "kB", "MB", "GB"
    FileDateTime,      // "ms", "s", "min", "h", "d"
    DurationCriterion, // "%", "s", "min", "h", "d"
    Dimension,         // "%", "px"
    Bitrate,           // "bps", "kbps", "Mbps"
    DurationFilter,    // "ms", "s", "min", "h"
    DurationTolerance, // "ms", "s", "min"
    Period,            // "s", "min", "h", "d"
    Distance,          // "m", "km"
};

std::span<const uint32_t> CritUnitCodes(TCritUnitTable table);

// The unit of a combo's item; an index outside the table (no selection)
// gives the table's first unit so that no value ever goes without a unit.
uint32_t CritUnit(TCritUnitTable table, int32_t index);

// The display text of a value when the caller gives none.
QString CritValueText(int32_t value);
QString CritValueText(int64_t value);
QString CritValueText(uint32_t value);
QString CritValueText(uint16_t value);
QString CritValueText(uint8_t value); // read as a signed byte
QString CritValueText(float value);
QString CritValueText(const QString& value);

// Fills one entry. An empty display text is built from the value and a
// display unit 0 means the entry's own unit. Date entries (seconds since
// 1970) get an empty display text.
template <typename T>
void SetCritValue(TCritValue<T>& entry, const T& value, uint32_t unit, const QString& text = {},
                  uint32_t displayUnit = 0, bool active = true)
{
    entry.bActive = active;
    entry.Value = value;
    entry.Unit = unit;
    entry.DisplayUnit = displayUnit != 0 ? displayUnit : unit;
    entry.sText = text.isEmpty() ? CritValueText(value) : text;
}

void SetCritValueDate(TCritDate& entry, uint32_t seconds, uint32_t unit, bool active);

// `value` in unit `from` expressed in unit `to` of the same group (time,
// size, bitrate, distance), exactly, rounded half away from zero and
// saturated to [lo, hi]. False when the units share no group.
bool ConvertCritUnitValue(int64_t value, uint32_t from, uint32_t to, int64_t lo, int64_t hi, int64_t& result);

// Re-expresses an integer entry in `target`; the display text and unit keep
// the user's value. False, and the entry unchanged, for percent, pixels,
// plain numbers and texts.
template <typename T>
bool ConvertCritUnit(TCritValue<T>& entry, uint32_t target)
{
    static_assert(std::is_integral_v<T>);
    int64_t result = 0;
    const int64_t hi = std::numeric_limits<T>::max() > uint64_t(std::numeric_limits<int64_t>::max())
                           ? std::numeric_limits<int64_t>::max()
                           : int64_t(std::numeric_limits<T>::max());
    if (!ConvertCritUnitValue(int64_t(entry.Value), entry.Unit, target, int64_t(std::numeric_limits<T>::min()), hi,
                              result))
        return false;
    entry.Value = T(result);
    entry.Unit = target;
    return true;
}

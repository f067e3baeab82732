#pragma once

#include "foundation/SystemTime.h"
#include "model/ScanGroupCriteria.h"

#include <QString>

#include <cstdint>

// What the scan start reads of the Criteria and Filters tabs, by control
// name, so that the criteria are built and tested without a display.
class TCriteriaControls {
public:
    virtual ~TCriteriaControls() = default;
    virtual bool Checked(const QString& name) const = 0;
    virtual bool Enabled(const QString& name) const = 0;
    virtual int32_t Tag(const QString& name) const = 0;
    // The level index 0..6 of the sensitivity slider.
    virtual int32_t SensibilityLevel() const = 0;
    // An up-down's position.
    virtual int32_t Position(const QString& name) const = 0;
    // A combo's item index.
    virtual int32_t Index(const QString& name) const = 0;
    // An edit's text.
    virtual QString Text(const QString& name) const = 0;
    // A date picker's value as the user sees it.
    virtual TDateTime DateTime(const QString& name) const = 0;
};

// Writes the user's fields of `criteria` from the controls, with the values
// in the units the engine compares in, then derives the rest (Update). The
// record is expected fresh: criteria left off keep their reset state.
void BuildScanCriteria(const TCriteriaControls& controls, TScanCriteria& criteria);

// A filter edit's whole number; 0 for a text that is not one, saturated to
// [0, hi] so that a negative or huge entry never wraps around.
int64_t FilterNumber(const QString& text, int64_t hi);

// A frame-rate text in thousandths of a frame per second ("29.97" → 29970).
int64_t FilterFrameRate(const QString& text);

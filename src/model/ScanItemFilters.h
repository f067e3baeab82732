#pragma once

class TScanItem;

// Whether one item matches the reference values the user entered for its
// kind (the Filt... entries of the scan's criteria). Each test runs the
// block of the kind of the item's card only while that kind's filter flag
// is set, and answers true when the item passes.

// Proportion, dimensions, orientation, angle, frame or sample rate, bit
// rate, duration and codec family.
bool TestInfoFilters(const TScanItem& item);

// Camera name, shooting day, shooting period and position with its radius;
// audio tags and year. An item without a position is never inside a radius.
bool TestMetadataFilters(const TScanItem& item);

#pragma once

#include "settings/SettingValue.h"

#include <QString>

#include <vector>

// One registry key of the settings and its values in their fixed order.
struct SettingsKey {
    QString SubKey; // below the program key; "" for the program key itself
    std::vector<SettingValue> Values;
};

// Every key the settings store loads and saves, in its fixed order: the
// program key (Version), DBLite, Extensions, Misc, Misc\WinCharReplacement,
// CRC2, CRC3, Viewer, Criteria, Tips, Scan\Video, Scan\CellHint, Scan,
// Enable, Stats, NetServ. Other modules' keys (Controls, Crash, Profiles,
// IdCards, ForceSimilarity, ...) are not among them.
const std::vector<SettingsKey>& SettingsKeys();

// The version text of the stored settings: "13.004 (x32)". A stored set with
// another one is replaced by the defaults.
QString SettingsVersionText();

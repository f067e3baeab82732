#pragma once

// The values of each settings key in their fixed order, one function per key,
// grouped in files by subject. Only SettingsCatalogue.cpp calls them.

#include "settings/SettingValue.h"

#include <vector>

// SettingsValuesCache.cpp
std::vector<SettingValue> ProgramKeyValues();
std::vector<SettingValue> DBLiteValues();
std::vector<SettingValue> ExtensionsValues();
std::vector<SettingValue> CRC2Values();
std::vector<SettingValue> CRC3Values();
std::vector<SettingValue> ViewerValues();
std::vector<SettingValue> CriteriaValues();

// SettingsValuesGeneral.cpp
std::vector<SettingValue> MiscValues();

// SettingsValuesScan.cpp
std::vector<SettingValue> TipsValues();
std::vector<SettingValue> ScanVideoValues();
std::vector<SettingValue> ScanCellHintValues();
std::vector<SettingValue> ScanValues();

// SettingsValuesSwitches.cpp
std::vector<SettingValue> EnableValues();

// SettingsValuesStats.cpp
std::vector<SettingValue> WinCharReplacementValues();
std::vector<SettingValue> StatsValues();
std::vector<SettingValue> NetServValues();

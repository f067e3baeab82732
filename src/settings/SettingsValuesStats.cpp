// File-name replacement characters, run statistics and network discovery.

#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"

std::vector<SettingValue> WinCharReplacementValues()
{
    return {};
}

std::vector<SettingValue> StatsValues()
{
    constexpr SettingReset full = SettingReset::FullOnly;
    return {
        NumberSetting("SNDFUS", Settings.SNDFUS, 0, full),
        NumberSetting("NumStarts", Settings.NumStarts, 0, full),
        NumberSetting("NumAppliCr", Settings.NumAppliCr, 0, full),
        NumberSetting("NumThreadCr", Settings.NumThreadCr, 0, full),
    };
}

std::vector<SettingValue> NetServValues()
{
    return {HostListSetting("EnumManualHostNames", Settings.EnumManualHostNames, SettingReset::FullOnly)};
}

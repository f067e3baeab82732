// File-name replacement characters, run statistics and network discovery.

#include "foundation/WinCharReplacement.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"

namespace {
constexpr SettingReset full = SettingReset::FullOnly;
}

// The file-name helpers keep these texts themselves. They are stored as the
// texts they are: only the defaults come from the Windows-1252 characters.
std::vector<SettingValue> WinCharReplacementValues()
{
    std::vector<SettingValue> values;
    // One registry entry per row of kWinCharReplacementValues. Each entry reads and writes its
    // text through the helpers instead of holding it in Settings.
    for (const TWinCharReplacementValue& value : kWinCharReplacementValues) {
        // Captured by value, so each lambda keeps its own member pointer.
        const auto field = value.Field;
        values.push_back(BoundTextSetting(
            value.Name, [field] { return GetWinCharReplacement().*field; },
            [field](const QString& text) {
                // Read-modify-write of the whole record: only this member changes, and the others
                // keep their current values.
                TWinCharReplacement current = GetWinCharReplacement();
                current.*field = text;
                SetWinCharReplacement(current);
            },
            QString(QChar(value.Default)), full));
    }
    return values;
}

std::vector<SettingValue> StatsValues()
{
    // NumStarts drives AutomaticUpdateCheckAllowed (from 3 on) and InstallStatisticsDue (at 3
    // only). Because it is marked full, only a full reset starts the count again.
    return {
        NumberSetting("SNDFUS", Settings.SNDFUS, 0, full),
        NumberSetting("NumStarts", Settings.NumStarts, 0, full),
        NumberSetting("NumAppliCr", Settings.NumAppliCr, 0, full),
        NumberSetting("NumThreadCr", Settings.NumThreadCr, 0, full),
    };
}

std::vector<SettingValue> NetServValues()
{
    // Network discovery; every entry is marked full. Port 445 is the standard SMB port.
    // EnumManualHostNames is a host list given no explicit default here.
    return {
        NumberSetting("Port", Settings.Port, 445, full),
        NumberSetting("NumThMin", Settings.NumThMin, 127, full),
        NumberSetting("NumThMax", Settings.NumThMax, 500, full),
        NumberSetting("TimeoutMin", Settings.TimeoutMin, 250, full),
        NumberSetting("TimeoutMax", Settings.TimeoutMax, 400, full),
        NumberSetting("CMin", Settings.CMin, 16, full),
        NumberSetting("CMax", Settings.CMax, 30, full),
        NumberSetting("ScanOnStart", Settings.ScanOnStart, 1, full),
        NumberSetting("EnumNetEnabled", Settings.EnumNetEnabled, 1, full),
        NumberSetting("EnumIpScanEnabled", Settings.EnumIpScanEnabled, 1, full),
        NumberSetting("EnumNetWaitFor", Settings.EnumNetWaitFor, 0, full),
        NumberSetting("EnumIpScanWaitFor", Settings.EnumIpScanWaitFor, 0, full),
        HostListSetting("EnumManualHostNames", Settings.EnumManualHostNames, full),
        NumberSetting("PeriodDiscov", Settings.PeriodDiscov, 0, full),
    };
}

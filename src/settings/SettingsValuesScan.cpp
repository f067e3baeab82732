// Tips, video sampling, cell hints and the scan tab's display modes.

#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"
#include "settings/SettingsStore.h"

std::vector<SettingValue> TipsValues()
{
    std::vector<SettingValue> values;
    for (const TTipCounter& tip : TipCounters())
        values.push_back(NumberSetting(tip.Name, tip.Field, tip.StartValue));
    return values;
}

std::vector<SettingValue> ScanVideoValues()
{
    return {};
}

std::vector<SettingValue> ScanCellHintValues()
{
    return {};
}

std::vector<SettingValue> ScanValues()
{
    return {};
}

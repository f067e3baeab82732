// Enable: switches, method choices, worker priority and developer codes.

#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"

std::vector<SettingValue> EnableValues()
{
    return {
        NumberSetting("DbgCode", Settings.DbgCode, 0, SettingReset::FullOnly),
        ByteSetting("STP", Settings.STP, 1),
    };
}

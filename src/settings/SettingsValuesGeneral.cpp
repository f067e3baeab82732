// Misc: thread limits, language, theme, destinations, media size limits,
// window placement, proxy and the installation's time stamp.

#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"
#include "settings/SettingsComputedDefaults.h"

std::vector<SettingValue> MiscValues()
{
    constexpr SettingReset full = SettingReset::FullOnly;
    return {
        Utf8TextSetting("ETDMM", Settings.ETDMM, "Panasonic:DMC-FX12|"),
        TextSetting("LangDll", Settings.LangDll, DefaultLangDll, full),
        TextSetting("Theme", Settings.Theme, QStringLiteral("ZTV Blue")),
        TextSetting("LastDestPath", Settings.LastDestPath, DefaultLastDestPath),
        NumberSetting("LangSource_F", Settings.LangSource_F, 4, full),
        NumberSetting("WPDRetryDurationOnBusy", Settings.WPDRetryDurationOnBusy, 2, full),
        NumberSetting("ImagePixelSizeMin", Settings.ImagePixelSizeMin, 8, full),
        NumberSetting("ImageResolutionMax", Settings.ImageResolutionMax, 50000000, full),
        NumberSetting("ImageFileSizeMax", Settings.ImageFileSizeMax, 100000000, full),
        NumberSetting("ImageFileSizeMin", Settings.ImageFileSizeMin, 128, full),
        NumberSetting("VideoFileSizeMin", Settings.VideoFileSizeMin, 10240, full),
        NumberSetting("AudioFileSizeMin", Settings.AudioFileSizeMin, 10240, full),
        UInt64Setting("InstallTS", Settings.InstallTS, DefaultInstallTS),
    };
}

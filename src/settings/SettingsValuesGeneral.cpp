// Misc: thread limits, camera exclusions, language, theme, sub-folder names,
// destinations, media size limits, the update check's bookkeeping, window
// placement, proxy and the installation's time stamp.

#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"
#include "settings/SettingsComputedDefaults.h"

std::vector<SettingValue> MiscValues()
{
    // Entries with this marker get their default only on a full reset, the rest on every reset:
    // here the language, its source, WPDRetryDurationOnBusy and the media size limits.
    constexpr SettingReset full = SettingReset::FullOnly;
    // LastCheckUpdate and LastCheckUpdateVersion are not marked full, so any reset makes the
    // update check due at once (now minus 0 is over 432000 seconds) and lets an already shown
    // version show again. LangDll, Theme, LastDestPath and InstallTS take defaults from
    // SettingsComputedDefaults, not fixed values. InstallTS is the only 64-bit entry.
    // FileSizeSlowMax 104857600 is 100 times 2^20.
    return {
        NumberSetting("NumMaxThreadsX32", Settings.NumMaxThreadsX32, 24),
        NumberSetting("NumMaxThreadsX64", Settings.NumMaxThreadsX64, 32),
        Utf8TextSetting("ETDMM", Settings.ETDMM, "Panasonic:DMC-FX12|"),
        TextSetting("LangDll", Settings.LangDll, DefaultLangDll, full),
        TextSetting("Theme", Settings.Theme, DefaultThemeName()),
        TextSetting("SubFolderPrefix", Settings.SubFolderPrefix, QString()),
        TextSetting("SubFolderDelimiter", Settings.SubFolderDelimiter, QStringLiteral("{}")),
        TextSetting("LastDestPath", Settings.LastDestPath, DefaultLastDestPath),
        NumberSetting("LangSource_F", Settings.LangSource_F, 4, full),
        NumberSetting("WPDRetryDurationOnBusy", Settings.WPDRetryDurationOnBusy, 2, full),
        NumberSetting("LastCheckUpdate", Settings.LastCheckUpdate, 0),
        TextSetting("LastCheckUpdateVersion", Settings.LastCheckUpdateVersion, QString()),
        NumberSetting("ImagePixelSizeMin", Settings.ImagePixelSizeMin, 8, full),
        NumberSetting("ImageResolutionMax", Settings.ImageResolutionMax, 50000000, full),
        NumberSetting("ImageFileSizeMax", Settings.ImageFileSizeMax, 100000000, full),
        NumberSetting("ImageFileSizeMin", Settings.ImageFileSizeMin, 128, full),
        NumberSetting("VideoFileSizeMin", Settings.VideoFileSizeMin, 10240, full),
        NumberSetting("AudioFileSizeMin", Settings.AudioFileSizeMin, 10240, full),
        NumberSetting("FileSizeSlowMin", Settings.FileSizeSlowMin, 0),
        NumberSetting("FileSizeSlowMax", Settings.FileSizeSlowMax, 104857600),
        NumberSetting("AppliTop", Settings.AppliTop, -1),
        NumberSetting("AppliLeft", Settings.AppliLeft, -1),
        NumberSetting("AppliWidth", Settings.AppliWidth, -1),
        NumberSetting("AppliHeight", Settings.AppliHeight, -1),
        NumberSetting("ProxyON", Settings.ProxyON, 0),
        TextSetting("ProxyHost", Settings.ProxyHost, QString()),
        NumberSetting("ProxyPort", Settings.ProxyPort, 8080),
        TextSetting("ProxyUsername", Settings.ProxyUsername, QString()),
        TextSetting("ProxyPassword", Settings.ProxyPassword, QString()),
        UInt64Setting("InstallTS", Settings.InstallTS, DefaultInstallTS),
    };
}

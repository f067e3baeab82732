// Enable: switches, method choices, worker priority and developer codes.

#include "foundation/HashSettings.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"

std::vector<SettingValue> EnableValues()
{
    // Interpreted by SettingsSwitches.cpp. NetEnumAlgo 2 uses the server's resource listing.
    // SDGRefresh 7 marks both missing and changed files. ThumbCache 2 uses the system cache only
    // for removable or remote files. ThumbMethodVideo 2 takes thumbnails from fingerprint frames.
    // STP is a byte, default 1. DbgCode is the only entry marked full, so a partial reset keeps
    // developer codes. HashAlgo is bound to a field outside Settings.
    return {
        NumberSetting("SkipHiddenDir", Settings.SkipHiddenDir, 0),
        NumberSetting("DbgCode", Settings.DbgCode, 0, SettingReset::FullOnly),
        NumberSetting("HashAlgo", HashAlgo, kDefaultHashAlgo), // kept by the content hashes
        NumberSetting("JpegAlt", Settings.JpegAlt, 0),
        NumberSetting("NetEnumAlgo", Settings.NetEnumAlgo, 2),
        NumberSetting("SDGRefresh", Settings.SDGRefresh, 7),
        NumberSetting("HeifCS", Settings.HeifCS, 0),
        NumberSetting("EAPIHH", Settings.EAPIHH, 0),
        NumberSetting("AvcInstallDir", Settings.AvcInstallDir, 0),
        NumberSetting("VideoTutoForce", Settings.VideoTutoForce, 0),
        NumberSetting("ThumbCachePhoto", Settings.ThumbCachePhoto, 2),
        NumberSetting("ThumbCacheVideo", Settings.ThumbCacheVideo, 2),
        NumberSetting("ThumbCacheAudio", Settings.ThumbCacheAudio, 2),
        NumberSetting("ThumbMethodImage", Settings.ThumbMethodImage, 2),
        NumberSetting("ThumbMethodVideo", Settings.ThumbMethodVideo, 2),
        NumberSetting("ThumbMethodAudio", Settings.ThumbMethodAudio, 2),
        NumberSetting("AS2S", Settings.AS2S, 1),
        NumberSetting("SC2S", Settings.SC2S, 0),
        NumberSetting("S2S", Settings.S2S, 1),
        NumberSetting("Debug", Settings.Debug, 0),
        NumberSetting("EF", Settings.EF, 0),
        ByteSetting("STP", Settings.STP, 1),
    };
}

// The program key's version, the cache database, the extension dark lists,
// the reuse and sampling of content hashes, the viewer and the criteria.

#include "foundation/HashSettings.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SettingsCatalogueKeys.h"

namespace {
// Shorthand for entries that only a full reset, SetDefaultSettings(true), puts back to their
// default.
constexpr SettingReset full = SettingReset::FullOnly;
}

std::vector<SettingValue> ProgramKeyValues()
{
    // The version text comes back only on a full reset, like every entry marked full.
    return {TextSetting("Version", Settings.Version, SettingsVersionText(), full)};
}

std::vector<SettingValue> DBLiteValues()
{
    // Neither cache entry is marked full, so every reset restores the 180-day limit and the
    // next-check value 0.
    return {
        NumberSetting("NextCheckDeleteCacheTooOld", Settings.NextCheckDeleteCacheTooOld, 0),
        NumberSetting("DeleteCacheTooOldDays", Settings.DeleteCacheTooOldDays, 180),
    };
}

std::vector<SettingValue> ExtensionsValues()
{
    // Stored as UTF-8. Each extension in a list is followed by "|", the last one too;
    // VideoDarkExt, TextDarkExt and DocDarkExt start empty.
    return {
        Utf8TextSetting("ImageDarkExt", Settings.ImageDarkExt,
                        ".psp|.wmf|.dcp|.dds|.dib|.txr|.dcm|.ase|.cin|.emf|.exr|.fl3|.fxg|.hdr|.jxr|.kmz|.mnu|.mos|"
                        ".pano|.pcd|.pdd|.pdp|.ple|.psb|.pxr|.rle|.sct|.shh|.sta|.u3d|.wdp|.iiq|"),
        Utf8TextSetting("VideoDarkExt", Settings.VideoDarkExt, QByteArray()),
        Utf8TextSetting("AudioDarkExt", Settings.AudioDarkExt,
                        ".mid|.midi|.adt|.adts|.aif|.aifc|.aiffs|.au|.ec3|.lpcm|.m3u|.m4b|.e4p|.rmi|.snd|.wax|.wpl|"
                        ".x3f|"),
        Utf8TextSetting("TextDarkExt", Settings.TextDarkExt, QByteArray()),
        Utf8TextSetting("DocDarkExt", Settings.DocDarkExt, QByteArray()),
    };
}

std::vector<SettingValue> CRC2Values()
{
    // 1048576 is 2^20; the video threshold is 20 times that.
    return {
        NumberSetting("RecopyImage", Settings.RecopyImage, 1048576, full),
        NumberSetting("RecopyVideo", Settings.RecopyVideo, 20971520, full),
        NumberSetting("RecopyAudio", Settings.RecopyAudio, 1048576, full),
    };
}

// The content hashes keep these values themselves.
std::vector<SettingValue> CRC3Values()
{
    // These entries bind fields that live outside Settings and take their defaults from the same
    // header, so the registry and the hash code start from one value.
    return {
        NumberSetting("BlockSize", BlockSize, kDefaultBlockSize, full),
        NumberSetting("BlockGapP0x", BlockGapP0x, kDefaultBlockGapP0x, full),
        NumberSetting("BlockGapP0y", BlockGapP0y, kDefaultBlockGapP0y, full),
        NumberSetting("BlockGapP1x", BlockGapP1x, kDefaultBlockGapP1x, full),
        NumberSetting("BlockGapP1y", BlockGapP1y, kDefaultBlockGapP1y, full),
    };
}

std::vector<SettingValue> ViewerValues()
{
    // All three viewer values return to their defaults only on a full reset.
    return {
        NumberSetting("CacheNumFilesMax", Settings.CacheNumFilesMax, 25, full),
        NumberSetting("CacheBytesMax", Settings.CacheBytesMax, 50000000, full),
        NumberSetting("Resize", Settings.Resize, 1, full),
    };
}

std::vector<SettingValue> CriteriaValues()
{
    // All four criteria default to 1 and go back to it only on a full reset.
    return {
        NumberSetting("SameRate100", Settings.SameRate100, 1, full),
        NumberSetting("SameBitrate100", Settings.SameBitrate100, 1, full),
        NumberSetting("SameDuration100", Settings.SameDuration100, 1, full),
        NumberSetting("SameDimension100", Settings.SameDimension100, 1, full),
    };
}

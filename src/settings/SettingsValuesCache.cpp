// The program key's version, the cache database, the extension dark lists,
// the reuse and sampling of content hashes, the viewer and the criteria.

#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SettingsCatalogueKeys.h"

std::vector<SettingValue> ProgramKeyValues()
{
    return {TextSetting("Version", Settings.Version, SettingsVersionText(), SettingReset::FullOnly)};
}

std::vector<SettingValue> DBLiteValues()
{
    return {};
}

std::vector<SettingValue> ExtensionsValues()
{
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
    return {};
}

std::vector<SettingValue> CRC3Values()
{
    return {};
}

std::vector<SettingValue> ViewerValues()
{
    return {};
}

std::vector<SettingValue> CriteriaValues()
{
    return {};
}

#pragma once

#include "settings/HostNameList.h"
#include "settings/SharedValue.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

// Every setting the program keeps between runs, one field per registry value
// and named after it. Any thread may read a field at any time: numbers are
// atomics (relaxed order is enough, no setting orders other memory) and texts
// are replaced whole. Fields change on the main thread, except the crash
// counters (see Sregistry.h).
//
// A few settings belong to lower modules that read them on their own and
// keep them there: the content hashes' algorithm and sampling
// (foundation/HashSettings.h) and the file-name replacement characters
// (foundation/WinCharReplacement.h). The catalogue loads and saves them in
// place; they have no field here.
//
// Nothing here applies defaults: SetDefaultSettings and RegistryLoadStep1
// (SettingsStore.h) do. The registry keys, value order and defaults live in
// the catalogue (SettingsCatalogue.h); the small rules that other modules
// apply to the values live in the Settings<Topic>.h headers.
struct TSettings {
    // Set by every SetDefaultSettings; the main window then stores its own
    // controls' defaults before it loads them. Main thread only; not stored.
    bool bDefaultsSet = false;

    // The program key itself.
    SharedValue<QString> Version;

    // DBLite: the schedule of the cache-age check (seconds since 1970 UTC,
    // compared as unsigned) and the age limit in days.
    std::atomic<int32_t> NextCheckDeleteCacheTooOld{0};
    std::atomic<int32_t> DeleteCacheTooOldDays{0};

    // Extensions: the five dark lists (8-bit texts, kept as UTF-8).
    SharedValue<QByteArray> ImageDarkExt;
    SharedValue<QByteArray> VideoDarkExt;
    SharedValue<QByteArray> AudioDarkExt;
    SharedValue<QByteArray> TextDarkExt;
    SharedValue<QByteArray> DocDarkExt;

    // Misc.
    std::atomic<int32_t> NumMaxThreadsX32{0};
    std::atomic<int32_t> NumMaxThreadsX64{0};
    SharedValue<QByteArray> ETDMM; // "make:model|" entries, UTF-8
    SharedValue<QString> LangDll;
    SharedValue<QString> Theme;
    SharedValue<QString> SubFolderPrefix;
    SharedValue<QString> SubFolderDelimiter;
    SharedValue<QString> LastDestPath;
    std::atomic<int32_t> LangSource_F{0};
    std::atomic<int32_t> WPDRetryDurationOnBusy{0};
    std::atomic<int32_t> LastCheckUpdate{0}; // seconds since 1970 UTC
    SharedValue<QString> LastCheckUpdateVersion;
    std::atomic<int32_t> ImagePixelSizeMin{0};
    std::atomic<int32_t> ImageResolutionMax{0};
    std::atomic<int32_t> ImageFileSizeMax{0};
    std::atomic<int32_t> ImageFileSizeMin{0};
    std::atomic<int32_t> VideoFileSizeMin{0};
    std::atomic<int32_t> AudioFileSizeMin{0};
    std::atomic<int32_t> FileSizeSlowMin{0};
    std::atomic<int32_t> FileSizeSlowMax{0};
    std::atomic<int32_t> AppliTop{0};
    std::atomic<int32_t> AppliLeft{0};
    std::atomic<int32_t> AppliWidth{0};
    std::atomic<int32_t> AppliHeight{0};
    std::atomic<int32_t> ProxyON{0};
    SharedValue<QString> ProxyHost;
    std::atomic<int32_t> ProxyPort{0};
    SharedValue<QString> ProxyUsername;
    SharedValue<QString> ProxyPassword;
    std::atomic<uint64_t> InstallTS{0};

    // CRC2: below these sizes a media file gets its whole-file hash first, so
    // that an identical file's analysis can be reused; 0 turns reuse off.
    std::atomic<int32_t> RecopyImage{0};
    std::atomic<int32_t> RecopyVideo{0};
    std::atomic<int32_t> RecopyAudio{0};

    // Viewer.
    std::atomic<int32_t> CacheNumFilesMax{0};
    std::atomic<int32_t> CacheBytesMax{0};
    std::atomic<int32_t> Resize{0};

    // Criteria: kept and stored only.
    std::atomic<int32_t> SameRate100{0};
    std::atomic<int32_t> SameBitrate100{0};
    std::atomic<int32_t> SameDuration100{0};
    std::atomic<int32_t> SameDimension100{0};

    // Tips: how many more occasions before each tip shows; -1: turned off.
    std::atomic<int32_t> TipOnStarting1{0};
    std::atomic<int32_t> TipOn1stDoublon{0};
    std::atomic<int32_t> TipMinMaxPanels{0};
    std::atomic<int32_t> TipClicTabSearch{0};
    std::atomic<int32_t> TipMoveCell{0};

    // Scan\Video: the two sampling windows of a video (ms of media time).
    std::atomic<int32_t> S0ND{0};
    std::atomic<int32_t> S1ND{0};
    std::atomic<int32_t> S0NE{0};
    std::atomic<int32_t> S1NE{0};
    std::atomic<int32_t> S0NME{0};
    std::atomic<int32_t> S1NME{0};
    std::atomic<int32_t> SPKF{0};
    std::atomic<int32_t> SPRS{0};

    // Scan\CellHint.
    std::atomic<int32_t> TimerOn{0};
    std::atomic<int32_t> TimerOff{0};
    std::atomic<int32_t> VideoStripeNum{0};
    std::atomic<int32_t> VideoStripeHeight{0};
    std::atomic<int32_t> VideoStripeHamDist{0};
    std::atomic<int32_t> VideoStripeHorizStretch{0};

    // Scan.
    std::atomic<int32_t> ModeNFDV{0};
    std::atomic<int32_t> ModeVFDV{0};
    std::atomic<int32_t> ModeDFV{0};
    std::atomic<int32_t> IPCMD{0};
    std::atomic<int32_t> IPCS{0};
    std::atomic<int32_t> StrDistFilter{0};

    // Enable (HashAlgo lives with the content hashes).
    std::atomic<int32_t> SkipHiddenDir{0};
    std::atomic<int32_t> DbgCode{0};
    std::atomic<int32_t> JpegAlt{0};
    std::atomic<int32_t> NetEnumAlgo{0};
    std::atomic<int32_t> SDGRefresh{0};
    std::atomic<int32_t> HeifCS{0};
    std::atomic<int32_t> EAPIHH{0};
    std::atomic<int32_t> AvcInstallDir{0};
    std::atomic<int32_t> VideoTutoForce{0};
    std::atomic<int32_t> ThumbCachePhoto{0};
    std::atomic<int32_t> ThumbCacheVideo{0};
    std::atomic<int32_t> ThumbCacheAudio{0};
    std::atomic<int32_t> ThumbMethodImage{0};
    std::atomic<int32_t> ThumbMethodVideo{0};
    std::atomic<int32_t> ThumbMethodAudio{0};
    std::atomic<int32_t> AS2S{0};
    std::atomic<int32_t> SC2S{0};
    std::atomic<int32_t> S2S{0};
    std::atomic<int32_t> Debug{0};
    std::atomic<int32_t> EF{0};
    std::atomic<uint8_t> STP{0};

    // Stats.
    std::atomic<int32_t> SNDFUS{0};
    std::atomic<int32_t> NumStarts{0};
    std::atomic<int32_t> NumAppliCr{0};
    std::atomic<int32_t> NumThreadCr{0};

    // NetServ.
    std::atomic<int32_t> Port{0};
    std::atomic<int32_t> NumThMin{0};
    std::atomic<int32_t> NumThMax{0};
    std::atomic<int32_t> TimeoutMin{0};
    std::atomic<int32_t> TimeoutMax{0};
    std::atomic<int32_t> CMin{0};
    std::atomic<int32_t> CMax{0};
    std::atomic<int32_t> ScanOnStart{0};
    std::atomic<int32_t> EnumNetEnabled{0};
    std::atomic<int32_t> EnumIpScanEnabled{0};
    std::atomic<int32_t> EnumNetWaitFor{0};
    std::atomic<int32_t> EnumIpScanWaitFor{0};
    SharedValue<THostNameList> EnumManualHostNames;
    std::atomic<int32_t> PeriodDiscov{0};
};

// The process's one record.
extern TSettings Settings;

// DbgCode and VideoTutoForce switch their developer mode on with this value.
inline constexpr int32_t kDeveloperCode = 8513;

// One relaxed reading of a number of the record.
template <class T>
T ReadSetting(const std::atomic<T>& field)
{
    return field.load(std::memory_order_relaxed);
}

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
// Nothing here applies defaults: SetDefaultSettings and RegistryLoadStep1
// (SettingsStore.h) do. The registry keys, value order and defaults live in
// the catalogue (SettingsCatalogue.h).
struct TSettings {
    // Set by every SetDefaultSettings; the main window then stores its own
    // controls' defaults before it loads them. Main thread only; not stored.
    bool bDefaultsSet = false;

    // The program key itself.
    SharedValue<QString> Version;

    // Extensions: the five dark lists (8-bit texts, kept as UTF-8).
    SharedValue<QByteArray> ImageDarkExt;
    SharedValue<QByteArray> VideoDarkExt;
    SharedValue<QByteArray> AudioDarkExt;
    SharedValue<QByteArray> TextDarkExt;
    SharedValue<QByteArray> DocDarkExt;

    // Misc.
    SharedValue<QByteArray> ETDMM;
    SharedValue<QString> LangDll;
    SharedValue<QString> Theme;
    SharedValue<QString> LastDestPath;
    std::atomic<int32_t> LangSource_F{0};
    std::atomic<int32_t> WPDRetryDurationOnBusy{0};
    std::atomic<int32_t> ImagePixelSizeMin{0};
    std::atomic<int32_t> ImageResolutionMax{0};
    std::atomic<int32_t> ImageFileSizeMax{0};
    std::atomic<int32_t> ImageFileSizeMin{0};
    std::atomic<int32_t> VideoFileSizeMin{0};
    std::atomic<int32_t> AudioFileSizeMin{0};
    std::atomic<uint64_t> InstallTS{0};

    // Tips: how many more occasions before each tip shows; -1: turned off.
    std::atomic<int32_t> TipOnStarting1{0};
    std::atomic<int32_t> TipOn1stDoublon{0};
    std::atomic<int32_t> TipMinMaxPanels{0};
    std::atomic<int32_t> TipClicTabSearch{0};
    std::atomic<int32_t> TipMoveCell{0};

    // Enable.
    std::atomic<int32_t> DbgCode{0};
    std::atomic<uint8_t> STP{0};

    // Stats.
    std::atomic<int32_t> SNDFUS{0};
    std::atomic<int32_t> NumStarts{0};
    std::atomic<int32_t> NumAppliCr{0};
    std::atomic<int32_t> NumThreadCr{0};

    // NetServ.
    SharedValue<THostNameList> EnumManualHostNames;
};

// The process's one record.
extern TSettings Settings;

// DbgCode and VideoTutoForce switch their developer mode on with this value.
inline constexpr int32_t kDeveloperCode = 8513;

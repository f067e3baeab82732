// Tips, video sampling, cell hints and the scan tab's display modes.

#include "settings/Settings.h"
#include "settings/SettingsCatalogueKeys.h"
#include "settings/SettingsStore.h"

// Built from the TipCounters table, so the Tips key has one entry per counter, in that table's
// order, each defaulting to its start value. CountTipOccasion and ResetTipCounters act on these
// same fields.
std::vector<SettingValue> TipsValues()
{
    std::vector<SettingValue> values;
    for (const TTipCounter& tip : TipCounters())
        values.push_back(NumberSetting(tip.Name, tip.Field, tip.StartValue));
    return values;
}

std::vector<SettingValue> ScanVideoValues()
{
    // These defaults match the kDefault constants in SettingsVideo.cpp (95000, 30000, 400000,
    // 800000, 950, 1000), which the readers fall back to for out-of-range values; keep the two in
    // step.
    return {
        NumberSetting("S0ND", Settings.S0ND, 95000),
        NumberSetting("S1ND", Settings.S1ND, 95000),
        NumberSetting("S0NE", Settings.S0NE, 400000),
        NumberSetting("S1NE", Settings.S1NE, 800000),
        NumberSetting("S0NME", Settings.S0NME, 30000),
        NumberSetting("S1NME", Settings.S1NME, 30000),
        NumberSetting("SPKF", Settings.SPKF, 950),
        NumberSetting("SPRS", Settings.SPRS, 1000),
    };
}

std::vector<SettingValue> ScanCellHintValues()
{
    // VideoStripeNum 6 gives 3 frames in the first of two windows. VideoStripeHamDist 12 skips a
    // frame whose hash is 12 bits or fewer from one already in the stripe.
    return {
        NumberSetting("TimerOn", Settings.TimerOn, 1200),
        NumberSetting("TimerOff", Settings.TimerOff, 8000),
        NumberSetting("VideoStripeNum", Settings.VideoStripeNum, 6),
        NumberSetting("VideoStripeHeight", Settings.VideoStripeHeight, 60),
        NumberSetting("VideoStripeHamDist", Settings.VideoStripeHamDist, 12),
        NumberSetting("VideoStripeHorizStretch", Settings.VideoStripeHorizStretch, 75),
    };
}

std::vector<SettingValue> ScanValues()
{
    // StrDistFilter 4 sets only the lower-case bit, so spaces and accents are kept.
    return {
        NumberSetting("ModeNFDV", Settings.ModeNFDV, 0),
        NumberSetting("ModeVFDV", Settings.ModeVFDV, 0),
        NumberSetting("ModeDFV", Settings.ModeDFV, 0),
        NumberSetting("IPCMD", Settings.IPCMD, 15000),
        NumberSetting("IPCS", Settings.IPCS, 5242880),
        NumberSetting("StrDistFilter", Settings.StrDistFilter, 4),
    };
}

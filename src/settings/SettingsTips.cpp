/*
 * Finds a tip counter by kind in the TipCounters table and counts down the occasions before its
 * tip shows. It writes the new count straight into the same atomic field that the Tips key holds.
 */
#include "settings/SettingsTips.h"

#include "settings/SettingsStore.h"

namespace {
constexpr int32_t kOccasionsBetweenShowings = 10;
}

std::atomic<int32_t>* TipCounterOfKind(int32_t kind)
{
    for (const TTipCounter& tip : TipCounters()) {
        if (tip.Kind == kind)
            return &tip.Field;
    }
    return nullptr;
}

bool CountTipOccasion(int32_t kind, bool bHintsOn)
{
    std::atomic<int32_t>* counter = TipCounterOfKind(kind);
    if (!bHintsOn || counter == nullptr)
        return false;
    const int32_t left = counter->load(std::memory_order_relaxed);
    if (left <= 0)
        return false;
    if (left > 1) {
        counter->store(left - 1, std::memory_order_relaxed);
        return false;
    }
    // At the last occasion (1) the tip shows and the count restarts at 10, because 0 would stop
    // the tip for good.
    counter->store(kOccasionsBetweenShowings, std::memory_order_relaxed);
    return true;
}

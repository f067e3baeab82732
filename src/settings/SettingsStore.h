#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// Loading, saving and resetting the settings record (Settings.h).

// Gives every setting its default; those of the full-reset groups (run
// statistics, network discovery, the language, the media size limits,
// developer codes, ...) only when `full` is set. Sets bDefaultsSet.
void SetDefaultSettings(bool full);

// Loads every setting, once, at start-up. With no stored settings it applies
// the full defaults and stores them at once. A stored set of another version
// is replaced by the full defaults, written back at once; only the settings'
// own keys are removed for it, never other modules' (Profiles, Crash, ...).
// A single value that cannot be read keeps its default and is logged.
// Defaults that cannot be stored stay in memory: the run goes on with them.
void RegistryLoadStep1();

// Writes every setting, key by key in the fixed order. A settings file that
// cannot be saved is told by the registry store (its first failure) and
// leaves every value in memory; nothing is thrown for it.
void RegistrySaveStep1();

// One tip counter of key Tips: the occasions left before its tip shows.
struct TTipCounter {
    const char* Name;
    int32_t Kind; // the tip kind the main window's tip message names
    std::atomic<int32_t>& Field;
    int32_t StartValue;
};

// The five tip counters, in their registry order.
const std::vector<TTipCounter>& TipCounters();

// Turns the tips on again: each counter goes back to its start value, except
// that a counter of -1 (a tip the user turned off) stays unless `force`.
void ResetTipCounters(bool force);

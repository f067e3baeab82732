#include "settings/SettingsStore.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/StepLog.h"

namespace {

// The settings' records name the start-up module, as the other steps of the
// start do.
const QString kSource = QStringLiteral("InitExe");
const QString kLoadStep = QStringLiteral("RegistryLoadStep1");
const QString kSaveStep = QStringLiteral("RegistrySaveStep1");
const QString kVersionName = QStringLiteral("Version");

QString keyPathOf(const SettingsKey& key)
{
    return key.SubKey.isEmpty() ? ProgramRegistryKey() : ProgramSubKey(key.SubKey);
}

void applyDefaults(bool full)
{
    for (const SettingsKey& key : SettingsKeys()) {
        for (const SettingValue& value : key.Values) {
            if (full || value.Reset == SettingReset::Always)
                value.SetDefault();
        }
    }
}

// Stored settings are there when the program key holds a Version.
bool storedSettingsExist(Registry& registry)
{
    const bool exist = registry.openKey(ProgramRegistryKey(), false) && registry.valueExists(kVersionName);
    registry.closeKey();
    return exist;
}

// Logs why when the stored version is not this program's.
bool storedVersionIsCurrent(Registry& registry)
{
    QString stored;
    try {
        registry.openKey(ProgramRegistryKey(), false);
        stored = registry.readString(kVersionName);
        registry.closeKey();
    } catch (const RegistryError& error) {
        ZT_LOG_EXCEPTION_AT(kSource, kLoadStep, error, LOG_WARNING, ProgramRegistryKey());
        return false;
    }
    if (stored == SettingsVersionText())
        return true;
    const ExceptionEx stale(kSource, __LINE__, kLoadStep, QStringLiteral("Reloading default registry"), LOG_INFO,
                            QString(), -1);
    ZT_LOG_EXCEPTION(stale);
    return false;
}

// Each value on its own: one that cannot be read keeps the default it was
// given before and is logged with its key.
void readStoredValues(Registry& registry)
{
    for (const SettingsKey& key : SettingsKeys()) {
        const QString path = keyPathOf(key);
        registry.openKey(path, false);
        for (const SettingValue& value : key.Values) {
            try {
                value.Read(registry);
            } catch (const RegistryError& error) {
                ZT_LOG_EXCEPTION_AT(kSource, kLoadStep, error, LOG_WARNING, path);
            }
        }
        registry.closeKey();
    }
}

// Removes the settings' own keys and the version, nothing else of the
// program key. False when the removal could not be saved.
bool deleteStoredSettings()
{
    try {
        Registry registry(Registry::Access::All);
        for (const SettingsKey& key : SettingsKeys()) {
            if (!key.SubKey.isEmpty())
                registry.deleteKey(keyPathOf(key));
        }
        if (registry.openKey(ProgramRegistryKey(), false))
            registry.deleteValue(kVersionName);
        registry.closeKey();
        return true;
    } catch (const RegistryError& error) {
        ZT_LOG_EXCEPTION_AT(kSource, kLoadStep, error, LOG_ERROR, ProgramRegistryKey());
        return false;
    }
}

void loadSettings(bool nested);

// Stale stored settings: remove them and load again, which then finds none
// and stores the defaults. The nested load does not come back here: if the
// stale set is still there, the defaults stay in memory only.
void replaceStoredSettings(bool nested)
{
    if (!nested) {
        deleteStoredSettings();
        loadSettings(true);
        return;
    }
    SetDefaultSettings(true);
    ZT_LOG_AT(kSource, kLoadStep, QStringLiteral("The stored settings could not be replaced: defaults kept in memory"),
              LOG_ERROR, ProgramRegistryKey());
}

void loadSettings(bool nested)
{
    TLogStep step(kSource, __LINE__, kLoadStep);
    Registry registry(Registry::Access::Read);
    if (!storedSettingsExist(registry)) {
        SetDefaultSettings(true);
        RegistrySaveStep1();
        return;
    }
    if (!storedVersionIsCurrent(registry)) {
        replaceStoredSettings(nested);
        return;
    }
    applyDefaults(true);
    readStoredValues(registry);
}

} // namespace

void SetDefaultSettings(bool full)
{
    applyDefaults(full);
    Settings.bDefaultsSet = true;
}

void RegistryLoadStep1()
{
    loadSettings(false);
}

void RegistrySaveStep1()
{
    TLogStep step(kSource, __LINE__, kSaveStep);
    Registry registry(Registry::Access::All);
    // A settings folder that takes no file (full, read-only) costs this save,
    // not the run: the store has told why, every value is kept in memory for
    // a later save, and the end of the run reports the failure.
    for (const SettingsKey& key : SettingsKeys()) {
        registry.openKey(keyPathOf(key), true);
        for (const SettingValue& value : key.Values)
            value.Write(registry);
        try {
            registry.closeKey();
        } catch (const RegistryError&) {
        }
    }
}

const std::vector<TTipCounter>& TipCounters()
{
    static const std::vector<TTipCounter> counters = {
        {"TipOnStarting1", 0, Settings.TipOnStarting1, 1},    {"TipOn1stDoublon", 1, Settings.TipOn1stDoublon, 1},
        {"TipMinMaxPanels", 2, Settings.TipMinMaxPanels, 7},  {"TipClicTabSearch", 4, Settings.TipClicTabSearch, 10},
        {"TipMoveCell", 5, Settings.TipMoveCell, 15},
    };
    return counters;
}

void ResetTipCounters(bool force)
{
    for (const TTipCounter& tip : TipCounters()) {
        if (force || tip.Field.load(std::memory_order_relaxed) != -1)
            tip.Field.store(tip.StartValue, std::memory_order_relaxed);
    }
}

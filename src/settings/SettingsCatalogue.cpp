/*
 * Lists the settings keys in the order the store loads and saves them, and gives the version text
 * a stored set must carry.
 */
#include "settings/SettingsCatalogue.h"

#include "settings/ProgramKey.h"
#include "settings/SettingsCatalogueKeys.h"

const std::vector<SettingsKey>& SettingsKeys()
{
    // Built once, on the first call, by a thread-safe static initialisation; each value binds
    // fields that outlive it, so the list stays valid to the end of the process.
    static const std::vector<SettingsKey> keys = {
        {QString(), ProgramKeyValues()},
        {QStringLiteral("DBLite"), DBLiteValues()},
        {QStringLiteral("Extensions"), ExtensionsValues()},
        {QStringLiteral("Misc"), MiscValues()},
        {QStringLiteral("Misc\\WinCharReplacement"), WinCharReplacementValues()},
        {QStringLiteral("CRC2"), CRC2Values()},
        {QStringLiteral("CRC3"), CRC3Values()},
        {QStringLiteral("Viewer"), ViewerValues()},
        {QStringLiteral("Criteria"), CriteriaValues()},
        {QStringLiteral("Tips"), TipsValues()},
        {QStringLiteral("Scan\\Video"), ScanVideoValues()},
        {QStringLiteral("Scan\\CellHint"), ScanCellHintValues()},
        {QStringLiteral("Scan"), ScanValues()},
        {QStringLiteral("Enable"), EnableValues()},
        {QStringLiteral("Stats"), StatsValues()},
        {QStringLiteral("NetServ"), NetServValues()},
    };
    return keys;
}

QString SettingsVersionText()
{
    // A stored Version that differs from this text makes the store replace the stored set with the
    // defaults.
    return ProgramVersionText() + QStringLiteral(" (x32)");
}

/*
 * Tests the loading and saving of the settings record through the fixture's own registry store.
 * RegistryLoadStep1 reads every key into the global Settings, and on a first start or a stale
 * Version it stores the full defaults; RegistrySaveStep1 writes the record back;
 * SetDefaultSettings resets memory. Each test writes raw values with the fixture helpers, loads,
 * then checks Settings, the stored file and the captured log. A first load runs before any value
 * is spoiled, since it creates the keys and values that later edits change or delete, and
 * bDefaultsSet is cleared before the load under test so that it shows whether that load reset the
 * record.
 */
#include "SettingsTestSupport.h"

#include "settings/SettingsCatalogue.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using settingstest::SettingsFixture;

namespace {

// Path of the stored first-start dump inside the test-data folder named by an environment
// variable; with the variable unset, the path starts at "/settings".
QString goldenPath()
{
    return qEnvironmentVariable("ZENTROVO_TEST_DATA") + QStringLiteral("/settings/first-start-registry.json");
}

// Loads an atomic setting into a plain int32_t, so EXPECT_EQ compares a value rather than the
// atomic, which cannot be copied.
int32_t get(const std::atomic<int32_t>& value)
{
    return value.load();
}

} // namespace

using SettingsStoreTest = SettingsFixture;

// A first start stores the whole record, key after key in the fixed order;
// the file is compared with the dump kept beside the tests. The two defaults
// that depend on the machine (language, temporary folder's mount) are
// checked, then masked. ZENTROVO_UPDATE_GOLDEN=1 rewrites the dump.
TEST_F(SettingsStoreTest, FirstStartStoresEveryKeyInOrder)
{
    // The store starts empty, so this load finds no Version, sets the defaults and saves them,
    // which fills the file compared below.
    RegistryLoadStep1();

    EXPECT_TRUE(Settings.bDefaultsSet);
    Registry registry(Registry::Access::All);
    ASSERT_TRUE(registry.openKey(key(QStringLiteral("Misc")), false));
    EXPECT_EQ(registry.readString(QStringLiteral("LangDll")), DefaultLangDll());
    EXPECT_EQ(registry.readString(QStringLiteral("LastDestPath")), DefaultLastDestPath());
    // The machine-dependent values are replaced by fixed marks only after being checked, and
    // before registryFile reads the dump, so one dump matches on every machine.
    registry.writeString(QStringLiteral("LangDll"), QStringLiteral("@LangDll@"));
    registry.writeString(QStringLiteral("LastDestPath"), QStringLiteral("@LastDestPath@"));
    registry.closeKey();

    const QByteArray dump = registryFile();
    // With the update switch at 1 the current dump becomes the reference and the test is skipped,
    // so no comparison runs in that mode.
    if (qEnvironmentVariableIntValue("ZENTROVO_UPDATE_GOLDEN") == 1) {
        QFile golden(goldenPath());
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(dump);
        GTEST_SKIP() << "dump rewritten";
    }
    QFile golden(goldenPath());
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << goldenPath().toStdString();
    EXPECT_EQ(dump.toStdString(), golden.readAll().toStdString());

    // Every key of the order is there, the nested ones included.
    for (const SettingsKey& settingsKey : SettingsKeys())
        EXPECT_TRUE(keyExists(settingsKey.SubKey.isEmpty() ? ProgramRegistryKey() : key(settingsKey.SubKey)))
            << settingsKey.SubKey.toStdString();
    EXPECT_EQ(logCount(QStringLiteral("Begin Step ")), 2); // the load and the save inside it
    EXPECT_EQ(logCount(QStringLiteral("[Warning]")), 0);
}

// Values of every kind survive a save and the next start unchanged, and the
// next start is no reset.
TEST_F(SettingsStoreTest, SecondStartReadsBackWhatWasSaved)
{
    RegistryLoadStep1();
    // Each value stresses one kind: a text with non-ASCII letters, bytes holding UTF-8 and the
    // separator, a negative number, STP at 200, and a 64-bit value with its top bit set.
    Settings.Theme.set(QStringLiteral("Dark Ünïcode"));
    Settings.ETDMM.set(QByteArray("Canon:EOS \xC3\xA9|"));
    Settings.ImageFileSizeMin.store(-5);
    Settings.STP.store(200);
    Settings.InstallTS.store(0xFEDCBA9876543210ull);
    Settings.NumStarts.store(41);
    THostNameList hosts;
    hosts.add(QStringLiteral("//nas"));
    hosts.add(QStringLiteral("//Backup"));
    Settings.EnumManualHostNames.set(hosts);
    RegistrySaveStep1();
    const QByteArray saved = registryFile();

    // Resetting memory first means every value checked below can only have come from the store;
    // clearing bDefaultsSet lets the next check show that this load did not reset.
    SetDefaultSettings(true);
    Settings.bDefaultsSet = false;
    RegistryLoadStep1();

    EXPECT_FALSE(Settings.bDefaultsSet);
    EXPECT_EQ(Settings.Theme.get(), QStringLiteral("Dark Ünïcode"));
    EXPECT_EQ(Settings.ETDMM.get(), QByteArray("Canon:EOS \xC3\xA9|"));
    EXPECT_EQ(get(Settings.ImageFileSizeMin), -5);
    EXPECT_EQ(Settings.STP.load(), 200);
    EXPECT_EQ(Settings.InstallTS.load(), 0xFEDCBA9876543210ull);
    EXPECT_EQ(get(Settings.NumStarts), 41);
    // The names come back sorted, "//Backup" before "//nas", not in the order they were added.
    EXPECT_EQ(Settings.EnumManualHostNames.get().items(), QStringList({"//Backup", "//nas"}));
    RegistrySaveStep1();
    // A second save after the reload gives the same bytes, so reading and writing lose nothing and
    // reorder nothing.
    EXPECT_EQ(registryFile(), saved);
}

// A stale or unreadable version replaces the stored settings by the full
// defaults, written back at once; the keys of other modules stay.
TEST_F(SettingsStoreTest, StaleVersionResetsOnlyTheSettingsKeys)
{
    // spoil damages Version after the values are written; logged is a text that must then appear
    // in the log.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"previous version", [] { writeText(ProgramRegistryKey(), "Version", "13.003 (x32)"); },
         "Reloading default registry"},
        {"version of another type", [] { writeInt(ProgramRegistryKey(), "Version", 13); },
         "Invalid data type for 'Version'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryLoadStep1();
        // Values under the settings keys (Misc, Stats) must go back to their defaults; those under
        // Profiles, ForceSimilarity, Crash and Controls must survive, and ObsoleteValue, unknown
        // to the record, must be gone.
        writeText(key("Misc"), "Theme", "Custom");
        writeInt(key("Misc"), "LangSource_F", 1);
        writeInt(key("Stats"), "NumStarts", 77);
        writeInt(key("Misc"), "ObsoleteValue", 1);
        writeText(key("Profiles"), "DefaultProfile", "Mine");
        writeInt(key("Profiles\\Mine"), "Mode", 1);
        writeInt(key("ForceSimilarity"), "Count", 2);
        writeInt(key("Crash"), "Marker", 3);
        writeInt(key("Controls"), "cbShowHint", 1);
        c.spoil();
        // The log carries over from the previous case, so the step count is taken as a difference
        // from here.
        const qsizetype beginsBefore = logCount("Begin Step ");
        Settings.bDefaultsSet = false;

        RegistryLoadStep1();

        EXPECT_TRUE(Settings.bDefaultsSet);
        EXPECT_EQ(Settings.Theme.get(), QStringLiteral("ZTV Blue"));
        // The stored 1 is gone: the reset brought back the default.
        EXPECT_EQ(get(Settings.LangSource_F), 4);
        EXPECT_EQ(get(Settings.NumStarts), 0);
        EXPECT_EQ(Settings.Version.get(), SettingsVersionText());
        Registry registry(Registry::Access::Read);
        ASSERT_TRUE(registry.openKey(ProgramRegistryKey(), false));
        EXPECT_EQ(registry.readString("Version"), SettingsVersionText());
        ASSERT_TRUE(registry.openKey(key("Misc"), false));
        EXPECT_EQ(registry.readString("Theme"), QStringLiteral("ZTV Blue"));
        EXPECT_FALSE(registry.valueExists("ObsoleteValue"));
        ASSERT_TRUE(registry.openKey(key("Profiles"), false));
        EXPECT_EQ(registry.readString("DefaultProfile"), QStringLiteral("Mine"));
        EXPECT_TRUE(valueExists(key("Profiles\\Mine"), "Mode"));
        EXPECT_TRUE(valueExists(key("ForceSimilarity"), "Count"));
        EXPECT_TRUE(valueExists(key("Crash"), "Marker"));
        EXPECT_TRUE(valueExists(key("Controls"), "cbShowHint"));
        EXPECT_GE(logCount(c.logged), 1);
        // The outer load, the nested load and the save inside it.
        EXPECT_EQ(logCount("Begin Step ") - beginsBefore, 3);
    }
}

// A value that cannot be read keeps its default and is logged with its key;
// the other values are read and nothing stored is reset.
TEST_F(SettingsStoreTest, UnreadableValueKeepsItsDefault)
{
    // The first load stores the defaults; each following write either sets a readable value or
    // breaks one in its own way: a deleted value, a text where a number is kept, a number where a
    // text is kept.
    RegistryLoadStep1();
    writeText(key("Misc"), "Theme", "Custom");
    writeInt(key("Stats"), "NumStarts", 9);
    writeInt(key("Tips"), "TipMinMaxPanels", -1);
    deleteValue(key("Tips"), "TipMoveCell");
    writeText(key("Enable"), "DbgCode", "8513");
    writeText(key("Misc"), "InstallTS", "12");
    writeInt(key("Misc"), "ETDMM", 5);
    writeText(key("Profiles"), "DefaultProfile", "Mine");
    Settings.bDefaultsSet = false;

    RegistryLoadStep1();

    // A broken value resets only itself, never the record.
    EXPECT_FALSE(Settings.bDefaultsSet);
    EXPECT_EQ(Settings.Theme.get(), QStringLiteral("Custom"));
    EXPECT_EQ(get(Settings.NumStarts), 9);
    EXPECT_EQ(get(Settings.TipMinMaxPanels), -1);
    // TipMoveCell was deleted, so it keeps its default 15 and logs "Failed to get data".
    EXPECT_EQ(get(Settings.TipMoveCell), 15);
    EXPECT_EQ(get(Settings.DbgCode), 0);
    // InstallTS was stored as text; its default is the time returned by the source set in SetUp.
    EXPECT_EQ(Settings.InstallTS.load(), 133515648000000000ull);
    EXPECT_EQ(Settings.ETDMM.get(), QByteArray("Panasonic:DMC-FX12|"));
    EXPECT_TRUE(valueExists(key("Profiles"), "DefaultProfile"));
    const QString log = logText();
    // The warning names the value and, after a CRLF, a Dump line with the key it was read from.
    EXPECT_TRUE(log.contains("Desc: Failed to get data for 'TipMoveCell'\r\nDump: [Software\\Zentrovo\\Tips]"));
    EXPECT_TRUE(log.contains("Desc: Invalid data type for 'DbgCode'"));
    EXPECT_TRUE(log.contains("Desc: Invalid data type for 'InstallTS'"));
    EXPECT_TRUE(log.contains("Desc: Invalid data type for 'ETDMM'"));
    // Exactly the four broken values warn; TipMinMaxPanels at -1 is readable and does not.
    EXPECT_EQ(logCount("[Warning]"), 4);
    EXPECT_FALSE(log.contains("Reloading default registry"));
}

// Texts that are missing read as empty texts, not as failures; a missing key
// of numbers leaves each number at its default.
TEST_F(SettingsStoreTest, MissingTextsReadEmptyAndMissingKeysKeepDefaults)
{
    RegistryLoadStep1();
    // A deleted text value and a deleted key of texts read as empty texts with no warning;
    // deleting Stats leaves each of its numbers at its default with one warning each.
    deleteValue(key("Misc"), "Theme");
    ASSERT_TRUE(Registry(Registry::Access::All).deleteKey(key("Extensions")));
    writeInt(key("Stats"), "NumStarts", 5);
    ASSERT_TRUE(Registry(Registry::Access::All).deleteKey(key("Stats")));
    // The list mixes CRLF, LF and CR endings and repeats one name in another case.
    writeText(key("NetServ"), "EnumManualHostNames", "//b\r\n//A\n//a\r");
    writeInt(key("Enable"), "STP", 257);
    Settings.bDefaultsSet = false;

    RegistryLoadStep1();

    EXPECT_FALSE(Settings.bDefaultsSet);
    EXPECT_EQ(Settings.Theme.get(), QString());
    EXPECT_EQ(Settings.ImageDarkExt.get(), QByteArray());
    EXPECT_EQ(Settings.AudioDarkExt.get(), QByteArray());
    EXPECT_EQ(get(Settings.NumStarts), 0);
    // STP keeps only its low byte: 257 is 256 + 1, giving 1.
    EXPECT_EQ(Settings.STP.load(), 1);
    // "//a" is dropped as the same name as "//A", and what is left is sorted.
    EXPECT_EQ(Settings.EnumManualHostNames.get().items(), QStringList({"//A", "//b"}));
    EXPECT_EQ(logCount("[Warning]"), 4); // the four numbers of Stats
    RegistrySaveStep1();
    Registry registry(Registry::Access::Read);
    ASSERT_TRUE(registry.openKey(key("NetServ"), false));
    // Saved, the list has a CRLF after each name, the last one included.
    EXPECT_EQ(registry.readString("EnumManualHostNames"), QStringLiteral("//A\r\n//b\r\n"));
}

// The restore-defaults command keeps exactly the full-reset groups.
TEST_F(SettingsStoreTest, RestoreDefaultsKeepsTheFullResetGroups)
{
    RegistryLoadStep1();
    Settings.bDefaultsSet = false;
    Settings.Version.set(QStringLiteral("old"));
    Settings.LangDll.set(QStringLiteral("LangRU"));
    Settings.LangSource_F.store(2);
    Settings.WPDRetryDurationOnBusy.store(9);
    Settings.ImagePixelSizeMin.store(33);
    Settings.AudioFileSizeMin.store(1);
    Settings.DbgCode.store(kDeveloperCode);
    Settings.NumStarts.store(12);
    Settings.NumThreadCr.store(3);
    THostNameList hosts;
    hosts.add(QStringLiteral("//nas"));
    Settings.EnumManualHostNames.set(hosts);
    Settings.Theme.set(QStringLiteral("Custom"));
    Settings.LastDestPath.set(QStringLiteral("/media/usb"));
    Settings.InstallTS.store(1);
    Settings.ETDMM.set(QByteArray("X:Y|"));
    Settings.ImageDarkExt.set(QByteArray(".x|"));
    Settings.STP.store(6);
    Settings.TipMoveCell.store(-1);

    // false restores the defaults but keeps the groups checked first (version, language, limits,
    // debug code, statistics, manual host names), and bDefaultsSet is set.
    SetDefaultSettings(false);

    EXPECT_TRUE(Settings.bDefaultsSet);
    EXPECT_EQ(Settings.Version.get(), QStringLiteral("old"));
    EXPECT_EQ(Settings.LangDll.get(), QStringLiteral("LangRU"));
    EXPECT_EQ(get(Settings.LangSource_F), 2);
    EXPECT_EQ(get(Settings.WPDRetryDurationOnBusy), 9);
    EXPECT_EQ(get(Settings.ImagePixelSizeMin), 33);
    EXPECT_EQ(get(Settings.AudioFileSizeMin), 1);
    EXPECT_EQ(get(Settings.DbgCode), kDeveloperCode);
    EXPECT_EQ(get(Settings.NumStarts), 12);
    EXPECT_EQ(get(Settings.NumThreadCr), 3);
    EXPECT_EQ(Settings.EnumManualHostNames.get().count(), 1);

    // Everything outside the kept groups is back at its default.
    EXPECT_EQ(Settings.Theme.get(), QStringLiteral("ZTV Blue"));
    EXPECT_EQ(Settings.LastDestPath.get(), DefaultLastDestPath());
    EXPECT_EQ(Settings.InstallTS.load(), 133515648000000000ull);
    EXPECT_EQ(Settings.ETDMM.get(), QByteArray("Panasonic:DMC-FX12|"));
    EXPECT_TRUE(Settings.ImageDarkExt.get().startsWith(".psp|.wmf|"));
    EXPECT_EQ(Settings.STP.load(), 1);
    EXPECT_EQ(get(Settings.TipMoveCell), 15);
}

TEST_F(SettingsStoreTest, ResetTipCountersSparesTurnedOffTipsUnlessForced)
{
    // The five tip counters; TipMinMaxPanels at -1 stands for a tip turned off.
    const std::vector<std::atomic<int32_t>*> tips = {&Settings.TipOnStarting1, &Settings.TipOn1stDoublon,
                                                     &Settings.TipMinMaxPanels, &Settings.TipClicTabSearch,
                                                     &Settings.TipMoveCell};
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        for (std::atomic<int32_t>* tip : tips)
            tip->store(0);
        Settings.TipMinMaxPanels.store(-1);
        // Zeroed counters get 1, 1, 10 and 15; the turned-off tip keeps -1 unless force is set,
        // which gives it 7.
        ResetTipCounters(force);
        std::vector<int32_t> values;
        for (std::atomic<int32_t>* tip : tips)
            values.push_back(tip->load());
        EXPECT_EQ(values, (std::vector<int32_t>{1, 1, force ? 7 : -1, 10, 15}));
    }
}

// When the defaults cannot be stored the load keeps them in memory, once:
// it does not reload again and again, and the store has the failure to tell.
TEST_F(SettingsStoreTest, ResetThatCannotBeStoredKeepsTheDefaultsInMemory)
{
    RegistryLoadStep1();
    // A stale Version makes the next load reset and try to store the defaults.
    writeText(ProgramRegistryKey(), "Version", "13.003 (x32)");
    // The store reads its file now; afterwards its folder is gone, replaced by
    // a plain file, so that no save can succeed.
    const QString folder = home.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(registryPath(), folder + QStringLiteral("/registry.json")));
    // broken reads its copy of the file now, so it keeps the stale record in memory after its
    // folder is removed.
    platform::RegistryStore broken(folder + QStringLiteral("/registry.json"));
    broken.load();
    platform::RegistryStore::setGlobalForTests(&broken);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file takes the folder's name and place, so the store cannot recreate the folder and
    // every save fails.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_NO_THROW(RegistryLoadStep1());
    // Two steps from the first load, then three from this one: the outer load, the nested load and
    // one save; a reload after the failed save would add more.
    EXPECT_EQ(logCount("Begin Step "), 2 + 3);
    EXPECT_TRUE(Settings.bDefaultsSet);
    // The store keeps the failed save as a message, read through saveFailure.
    EXPECT_TRUE(broken.saveFailure().startsWith(QStringLiteral("Failed to save the registry file")))
        << broken.saveFailure().toStdString();
    // The fixture's store goes back into place before broken is destroyed at the end of the test
    // body.
    platform::RegistryStore::setGlobalForTests(store.get());
}

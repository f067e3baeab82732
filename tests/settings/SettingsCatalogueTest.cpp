// Every stored setting against the catalogue tables it was written from:
// key, name, order, registry type, default and which reset restores it.

#include "SettingsTestSupport.h"

#include "settings/SettingsCatalogue.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <vector>

using settingstest::SettingsFixture;

namespace {

// Number and Byte are read and written as 32-bit integers, QWord as a 64-bit one, Text as a
// string.
enum class Kind { Number, Byte, QWord, Text };
// Always rows are restored by both SetDefaultSettings(false) and SetDefaultSettings(true); Full
// rows only by SetDefaultSettings(true), as the last test checks.
enum class Reset { Always, Full };
using Value = std::variant<int64_t, QString>;

// One stored value: its subkey, value name, registry type, default and the reset that restores it.
struct Row {
    QString key; // "" for the program key itself
    QString name;
    Kind kind;
    Value defaultValue;
    Reset reset;
};

// The tables, key by key in the load and save order, values in their order.
std::vector<Row> catalogueTables()
{
    // Single-letter aliases keep each table row on one line.
    constexpr Kind N = Kind::Number;
    constexpr Kind T = Kind::Text;
    constexpr Reset A = Reset::Always;
    constexpr Reset F = Reset::Full;
    // n and t wrap a number or UTF-16 text into a Value of the matching alternative.
    const auto n = [](int64_t v) { return Value(v); };
    const auto t = [](const char16_t* v) { return Value(QString::fromUtf16(v)); };
    // The default for text values that start out empty.
    const QString empty;
    // The list holds 127 rows, a count the first-start test checks.
    return {
        {"", "Version", T, t(u"13.004 (x32)"), F},

        {"DBLite", "NextCheckDeleteCacheTooOld", N, n(0), A},
        {"DBLite", "DeleteCacheTooOldDays", N, n(180), A},

        {"Extensions", "ImageDarkExt", T,
         t(u".psp|.wmf|.dcp|.dds|.dib|.txr|.dcm|.ase|.cin|.emf|.exr|.fl3|.fxg|.hdr|.jxr|.kmz|.mnu|.mos|.pano|.pcd|"
           u".pdd|.pdp|.ple|.psb|.pxr|.rle|.sct|.shh|.sta|.u3d|.wdp|.iiq|"),
         A},
        {"Extensions", "VideoDarkExt", T, empty, A},
        {"Extensions", "AudioDarkExt", T,
         t(u".mid|.midi|.adt|.adts|.aif|.aifc|.aiffs|.au|.ec3|.lpcm|.m3u|.m4b|.e4p|.rmi|.snd|.wax|.wpl|.x3f|"), A},
        {"Extensions", "TextDarkExt", T, empty, A},
        {"Extensions", "DocDarkExt", T, empty, A},

        {"Misc", "NumMaxThreadsX32", N, n(24), A},
        {"Misc", "NumMaxThreadsX64", N, n(32), A},
        {"Misc", "ETDMM", T, t(u"Panasonic:DMC-FX12|"), A},
        {"Misc", "LangDll", T, DefaultLangDll(), F},
        {"Misc", "Theme", T, t(u"ZTV Blue"), A},
        {"Misc", "SubFolderPrefix", T, empty, A},
        {"Misc", "SubFolderDelimiter", T, t(u"{}"), A},
        {"Misc", "LastDestPath", T, DefaultLastDestPath(), A},
        {"Misc", "LangSource_F", N, n(4), F},
        {"Misc", "WPDRetryDurationOnBusy", N, n(2), F},
        {"Misc", "LastCheckUpdate", N, n(0), A},
        {"Misc", "LastCheckUpdateVersion", T, empty, A},
        {"Misc", "ImagePixelSizeMin", N, n(8), F},
        {"Misc", "ImageResolutionMax", N, n(50000000), F},
        {"Misc", "ImageFileSizeMax", N, n(100000000), F},
        {"Misc", "ImageFileSizeMin", N, n(128), F},
        {"Misc", "VideoFileSizeMin", N, n(10240), F},
        {"Misc", "AudioFileSizeMin", N, n(10240), F},
        {"Misc", "FileSizeSlowMin", N, n(0), A},
        {"Misc", "FileSizeSlowMax", N, n(104857600), A},
        {"Misc", "AppliTop", N, n(-1), A},
        {"Misc", "AppliLeft", N, n(-1), A},
        {"Misc", "AppliWidth", N, n(-1), A},
        {"Misc", "AppliHeight", N, n(-1), A},
        {"Misc", "ProxyON", N, n(0), A},
        {"Misc", "ProxyHost", T, empty, A},
        {"Misc", "ProxyPort", N, n(8080), A},
        {"Misc", "ProxyUsername", T, empty, A},
        {"Misc", "ProxyPassword", T, empty, A},
        {"Misc", "InstallTS", Kind::QWord, n(133515648000000000), A}, // the fixture's uninstaller time

        {"Misc\\WinCharReplacement", "Slash", T, t(u"\u2013"), F},
        {"Misc\\WinCharReplacement", "BackSlash", T, t(u"\u2022"), F},
        {"Misc\\WinCharReplacement", "Colon", T, t(u"\u00A1"), F},
        {"Misc\\WinCharReplacement", "Pipe", T, t(u"\u00A6"), F},
        {"Misc\\WinCharReplacement", "Star", T, t(u"\u00A4"), F},
        {"Misc\\WinCharReplacement", "QuestionMark", T, t(u"\u00BF"), F},
        {"Misc\\WinCharReplacement", "DoubleQuote", T, t(u"\u201C"), F},
        {"Misc\\WinCharReplacement", "Sup", T, t(u"\u203A"), F},
        {"Misc\\WinCharReplacement", "Inf", T, t(u"\u2039"), F},

        {"CRC2", "RecopyImage", N, n(1048576), F},
        {"CRC2", "RecopyVideo", N, n(20971520), F},
        {"CRC2", "RecopyAudio", N, n(1048576), F},

        {"CRC3", "BlockSize", N, n(1048576), F},
        {"CRC3", "BlockGapP0x", N, n(52428800), F},
        {"CRC3", "BlockGapP0y", N, n(10485760), F},
        {"CRC3", "BlockGapP1x", N, n(1073741824), F},
        {"CRC3", "BlockGapP1y", N, n(104857600), F},

        {"Viewer", "CacheNumFilesMax", N, n(25), F},
        {"Viewer", "CacheBytesMax", N, n(50000000), F},
        {"Viewer", "Resize", N, n(1), F},

        {"Criteria", "SameRate100", N, n(1), F},
        {"Criteria", "SameBitrate100", N, n(1), F},
        {"Criteria", "SameDuration100", N, n(1), F},
        {"Criteria", "SameDimension100", N, n(1), F},

        {"Tips", "TipOnStarting1", N, n(1), A},
        {"Tips", "TipOn1stDoublon", N, n(1), A},
        {"Tips", "TipMinMaxPanels", N, n(7), A},
        {"Tips", "TipClicTabSearch", N, n(10), A},
        {"Tips", "TipMoveCell", N, n(15), A},

        {"Scan\\Video", "S0ND", N, n(95000), A},
        {"Scan\\Video", "S1ND", N, n(95000), A},
        {"Scan\\Video", "S0NE", N, n(400000), A},
        {"Scan\\Video", "S1NE", N, n(800000), A},
        {"Scan\\Video", "S0NME", N, n(30000), A},
        {"Scan\\Video", "S1NME", N, n(30000), A},
        {"Scan\\Video", "SPKF", N, n(950), A},
        {"Scan\\Video", "SPRS", N, n(1000), A},

        {"Scan\\CellHint", "TimerOn", N, n(1200), A},
        {"Scan\\CellHint", "TimerOff", N, n(8000), A},
        {"Scan\\CellHint", "VideoStripeNum", N, n(6), A},
        {"Scan\\CellHint", "VideoStripeHeight", N, n(60), A},
        {"Scan\\CellHint", "VideoStripeHamDist", N, n(12), A},
        {"Scan\\CellHint", "VideoStripeHorizStretch", N, n(75), A},

        {"Scan", "ModeNFDV", N, n(0), A},
        {"Scan", "ModeVFDV", N, n(0), A},
        {"Scan", "ModeDFV", N, n(0), A},
        {"Scan", "IPCMD", N, n(15000), A},
        {"Scan", "IPCS", N, n(5242880), A},
        {"Scan", "StrDistFilter", N, n(4), A},

        {"Enable", "SkipHiddenDir", N, n(0), A},
        {"Enable", "DbgCode", N, n(0), F},
        {"Enable", "HashAlgo", N, n(4), A},
        {"Enable", "JpegAlt", N, n(0), A},
        {"Enable", "NetEnumAlgo", N, n(2), A},
        {"Enable", "SDGRefresh", N, n(7), A},
        {"Enable", "HeifCS", N, n(0), A},
        {"Enable", "EAPIHH", N, n(0), A},
        {"Enable", "AvcInstallDir", N, n(0), A},
        {"Enable", "VideoTutoForce", N, n(0), A},
        {"Enable", "ThumbCachePhoto", N, n(2), A},
        {"Enable", "ThumbCacheVideo", N, n(2), A},
        {"Enable", "ThumbCacheAudio", N, n(2), A},
        {"Enable", "ThumbMethodImage", N, n(2), A},
        {"Enable", "ThumbMethodVideo", N, n(2), A},
        {"Enable", "ThumbMethodAudio", N, n(2), A},
        {"Enable", "AS2S", N, n(1), A},
        {"Enable", "SC2S", N, n(0), A},
        {"Enable", "S2S", N, n(1), A},
        {"Enable", "Debug", N, n(0), A},
        {"Enable", "EF", N, n(0), A},
        {"Enable", "STP", Kind::Byte, n(1), A},

        {"Stats", "SNDFUS", N, n(0), F},
        {"Stats", "NumStarts", N, n(0), F},
        {"Stats", "NumAppliCr", N, n(0), F},
        {"Stats", "NumThreadCr", N, n(0), F},

        {"NetServ", "Port", N, n(445), F},
        {"NetServ", "NumThMin", N, n(127), F},
        {"NetServ", "NumThMax", N, n(500), F},
        {"NetServ", "TimeoutMin", N, n(250), F},
        {"NetServ", "TimeoutMax", N, n(400), F},
        {"NetServ", "CMin", N, n(16), F},
        {"NetServ", "CMax", N, n(30), F},
        {"NetServ", "ScanOnStart", N, n(1), F},
        {"NetServ", "EnumNetEnabled", N, n(1), F},
        {"NetServ", "EnumIpScanEnabled", N, n(1), F},
        {"NetServ", "EnumNetWaitFor", N, n(0), F},
        {"NetServ", "EnumIpScanWaitFor", N, n(0), F},
        {"NetServ", "EnumManualHostNames", T, empty, F},
        {"NetServ", "PeriodDiscov", N, n(0), F},
    };
}

// An empty key stands for the program key itself, any other for a subkey under it.
QString pathOf(const Row& row)
{
    return row.key.isEmpty() ? ProgramRegistryKey() : ProgramSubKey(row.key);
}

// The value as stored; a value of another type throws RegistryError.
Value readStored(const Row& row)
{
    // The key is opened read-only without creating it; a missing key becomes a RegistryError,
    // which expectStored records as a failure before checking the next row.
    Registry registry(Registry::Access::Read);
    if (!registry.openKey(pathOf(row), false))
        throw RegistryError(QStringLiteral("no key ") + row.key);
    switch (row.kind) {
    case Kind::Number:
    case Kind::Byte:
        // Byte rows are read through readInt32 like Number rows, so both compare as plain
        // integers.
        return int64_t(registry.readInt32(row.name));
    case Kind::QWord:
        return registry.readInt64(row.name);
    case Kind::Text:
        return registry.readString(row.name);
    }
    return {};
}

// Writes a value with the row's type; the ASSERT inside returns from this void function when the
// key cannot be opened or created.
void storeValue(const Row& row, const Value& value)
{
    Registry registry(Registry::Access::All);
    ASSERT_TRUE(registry.openKey(pathOf(row), true));
    switch (row.kind) {
    case Kind::Number:
    case Kind::Byte:
        // Narrowed to 32 bits; every Number and Byte value from the tables or distinctValue fits.
        registry.writeInt32(row.name, int32_t(std::get<int64_t>(value)));
        break;
    case Kind::QWord:
        registry.writeInt64(row.name, std::get<int64_t>(value));
        break;
    case Kind::Text:
        registry.writeString(row.name, std::get<QString>(value));
        break;
    }
}

// A value of the row's kind unlike every other row's and unlike its
// default, so that two values sharing one field, or a value read into the
// wrong field, cannot go unnoticed. The version stays, or the load resets.
Value distinctValue(const Row& row, int index)
{
    if (row.name == QLatin1String("Version"))
        return row.defaultValue;
    switch (row.kind) {
    case Kind::Number:
        // Negative and different per row, e.g. row 5 gets -70005, below every numeric default in
        // the tables.
        return int64_t(-70000 - index);
    case Kind::Byte:
        return int64_t(index); // below 256, kept whole
    case Kind::QWord:
        // Above 32 bits, so a QWord value read or kept through a 32-bit field would not come back
        // whole.
        return int64_t(0x123456789A00 + index);
    case Kind::Text:
        // EnumManualHostNames gets a host-like text ending in CR LF; every other text carries
        // non-ASCII characters, so a loss in encoding shows.
        return row.name == QLatin1String("EnumManualHostNames") ? QStringLiteral("//host%1\r\n").arg(index)
                                                                 : QStringLiteral("Wert %1 \u00E9\u2192").arg(index);
    }
    return {};
}

// Turning both sides into strings lets EXPECT_EQ print them readably, and a number read where text
// is expected shows up as a different string.
std::string describe(const Value& value)
{
    return std::holds_alternative<int64_t>(value) ? std::to_string(std::get<int64_t>(value))
                                                  : std::get<QString>(value).toStdString();
}

// The row index is passed to expected so that distinctValue can serve directly; SCOPED_TRACE
// labels every failure with key\name, and a RegistryError becomes a non-fatal failure so later
// rows are still checked.
void expectStored(const std::vector<Row>& rows, const std::function<Value(const Row&, int)>& expected)
{
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& row = rows[size_t(i)];
        SCOPED_TRACE(row.key.toStdString() + "\\" + row.name.toStdString());
        try {
            EXPECT_EQ(describe(readStored(row)), describe(expected(row, i)));
        } catch (const RegistryError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// Writes the current record into an empty program key.
void saveAfresh()
{
    // Deleting the whole key first means only what RegistrySaveStep1 writes is there to be read,
    // so values stored earlier in the test cannot pass for saved ones.
    Registry(Registry::Access::All).deleteKey(ProgramRegistryKey());
    RegistrySaveStep1();
}

} // namespace

using SettingsCatalogueTest = SettingsFixture;

// Keys, value names and their order are the tables', with nothing more; on a
// first start each value is stored with its type and its default.
TEST_F(SettingsCatalogueTest, FirstStartStoresEveryValueWithItsTypeAndDefault)
{
    const std::vector<Row> rows = catalogueTables();
    // On the fixture's first start the load stores every value with its default.
    RegistryLoadStep1();

    // Consecutive rows sharing a key are grouped into one key with its names in table order.
    std::vector<std::pair<QString, QStringList>> fromTables;
    for (const Row& row : rows) {
        if (fromTables.empty() || fromTables.back().first != row.key)
            fromTables.push_back({row.key, {}});
        fromTables.back().second.append(row.name);
    }
    std::vector<std::pair<QString, QStringList>> fromCatalogue;
    // The catalogue's keys and names in the same shape; comparing the two vectors checks key
    // order, name order and that neither side has an entry the other lacks.
    for (const SettingsKey& key : SettingsKeys()) {
        QStringList names;
        for (const SettingValue& value : key.Values)
            names.append(value.Name);
        fromCatalogue.push_back({key.SubKey, names});
    }
    EXPECT_EQ(fromCatalogue, fromTables);
    // Each subkey must hold exactly the table's names in the table's order, so nothing extra is
    // stored; the program key's own value names are not compared.
    for (const auto& [key, names] : fromTables) {
        Registry registry(Registry::Access::Read);
        ASSERT_TRUE(registry.openKey(key.isEmpty() ? ProgramRegistryKey() : ProgramSubKey(key), false));
        if (!key.isEmpty()) {
            EXPECT_EQ(registry.getValueNames(), names) << key.toStdString();
        }
    }
    EXPECT_EQ(rows.size(), 127u);
    // Every stored value, read with its row's type, equals the table default.
    expectStored(rows, [](const Row& row, int) { return row.defaultValue; });
}

// Each value comes back from the registry into its own field and goes out
// again from it; the restore-defaults command then resets exactly the
// values that every reset restores, and the full reset all of them.
TEST_F(SettingsCatalogueTest, EveryValueLoadsSavesAndResetsOnItsOwn)
{
    const std::vector<Row> rows = catalogueTables();
    RegistryLoadStep1();
    // Each value gets its own distinctValue before the load reads them.
    for (int i = 0; i < int(rows.size()); ++i)
        storeValue(rows[size_t(i)], distinctValue(rows[size_t(i)], i));

    // The full reset puts every field at its default and the flag is cleared, so a field still at
    // its default after the load, or a set flag, would show the stored value was not read.
    SetDefaultSettings(true);
    Settings.bDefaultsSet = false;
    RegistryLoadStep1();
    EXPECT_FALSE(Settings.bDefaultsSet); // read, not reset
    // No warnings means the load accepted every distinct value as stored.
    EXPECT_EQ(logCount("[Warning]"), 0);
    // Saved into an empty key, each value must come back as its own distinct value, so each field
    // loads and saves on its own.
    saveAfresh();
    expectStored(rows, distinctValue);

    // The restore-defaults command resets the Always rows and keeps the Full rows' distinct
    // values.
    SetDefaultSettings(false);
    saveAfresh();
    expectStored(rows, [](const Row& row, int i) {
        return row.reset == Reset::Always ? row.defaultValue : distinctValue(row, i);
    });

    // The full reset brings every row back to its default.
    SetDefaultSettings(true);
    saveAfresh();
    expectStored(rows, [](const Row& row, int) { return row.defaultValue; });
}

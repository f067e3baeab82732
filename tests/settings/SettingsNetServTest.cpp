// Network discovery limits, its ticks, the hosts added by hand, and the
// file-name replacement characters as stored.

#include "SettingsTestSupport.h"

#include "foundation/LibGenPaths.h"
#include "foundation/WinCharReplacement.h"
#include "settings/SettingsNetServ.h"

#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using SettingsNetServTest = SettingsFixture;

TEST_F(SettingsNetServTest, ThreadBudgetAndWaitFollowThePrefix)
{
    // NetServSettings builds the settings from the shared Settings object each time it is called.
    const TNetServSettings defaults = NetServSettings();
    EXPECT_EQ(defaults.Port, 445);
    EXPECT_EQ(defaults.bSet, 1);
    struct Case {
        int32_t prefix;
        int32_t threads;
        int32_t waitMs;
    };
    // Threads and wait follow a line from /16 (500 threads, 250 ms) to /24 (127, 400 ms),
    // truncated: /18 gives 500 - 2*373/8 = 406.75, so 406, and 250 + 2*150/8 = 287.5, so 287.
    // Prefixes outside that span take the nearer end, as /8 and /30 show.
    for (const Case& c : {Case{8, 500, 250}, Case{16, 500, 250}, Case{18, 406, 287}, Case{20, 313, 325},
                          Case{22, 220, 362}, Case{24, 127, 400}, Case{30, 127, 400}}) {
        EXPECT_EQ(ProbeThreadsPerNetwork(defaults, c.prefix, 1), c.threads) << c.prefix;
        EXPECT_EQ(ConnectWaitMs(defaults, c.prefix), c.waitMs) << c.prefix;
    }
    // A /16 and a /24: the budget follows the /16 and is shared.
    EXPECT_EQ(ProbeThreadsPerNetwork(defaults, 16, 2), 250);
    // More networks than threads: none gets one, and the budget holds.
    EXPECT_EQ(ProbeThreadsPerNetwork(defaults, 24, 1000), 0);
    // The budget is split among networks by integer division: 127/127 = 1, 127/1000 = 0, and 500/2
    // = 250 above.
    EXPECT_EQ(ProbeThreadsPerNetwork(defaults, 24, 127), 1);
    TNetServSettings none = defaults;
    // A maximum of 0 with a negative minimum still gives a budget of 1 thread, and 1/3 networks
    // gives 0.
    none.NumThMax = 0;
    none.NumThMin = -4;
    EXPECT_EQ(ProbeThreadBudget(none, 20), 1);
    EXPECT_EQ(ProbeThreadsPerNetwork(none, 20, 3), 0);

    // Only prefixes from CMin to CMax are scanned; the defaults give /16 to /30.
    for (const int32_t prefix : {15, 16, 30, 31, 32})
        EXPECT_EQ(PrefixScanned(defaults, prefix), prefix >= 16 && prefix <= 30) << prefix;
}

// No line to draw when CMin reaches 24: up to CMin the large network's
// values, beyond it the small one's, and never a division by 0.
TEST_F(SettingsNetServTest, PrefixBoundsOutOfTheOrdinary)
{
    struct Case {
        int32_t cMin;
        int32_t prefix;
        int32_t threads;
        int32_t waitMs;
    };
    // With CMin 28, /26 still gets the large-network values: they hold through CMin, even past 24.
    for (const Case& c : {Case{24, 24, 500, 250}, Case{24, 25, 127, 400}, Case{28, 26, 500, 250},
                          Case{28, 29, 127, 400}}) {
        // NetServSettings is built again after each store, so each case sees its own CMin.
        Settings.CMin.store(c.cMin);
        const TNetServSettings settings = NetServSettings();
        EXPECT_EQ(ProbeThreadsPerNetwork(settings, c.prefix, 1), c.threads) << c.cMin << " " << c.prefix;
        EXPECT_EQ(ConnectWaitMs(settings, c.prefix), c.waitMs) << c.cMin << " " << c.prefix;
    }

    // CMin above CMax leaves an empty range, so no prefix from 0 to 32 is scanned.
    Settings.CMin.store(25);
    Settings.CMax.store(20);
    for (int32_t prefix = 0; prefix <= 32; ++prefix)
        EXPECT_FALSE(PrefixScanned(NetServSettings(), prefix)) << prefix;

    // Out-of-range bounds are clamped when read: -3 becomes 1 and 32 becomes 30.
    Settings.CMin.store(-3);
    Settings.CMax.store(32); // the scan cannot walk /31 and /32
    const TNetServSettings clamped = NetServSettings();
    EXPECT_EQ(clamped.CMin, 1);
    EXPECT_EQ(clamped.CMax, 30);
    EXPECT_FALSE(PrefixScanned(clamped, 31));
}

TEST_F(SettingsNetServTest, DiscoveryTicks)
{
    struct Case {
        int32_t period;
        bool scanOpen;
        bool running;
        std::optional<int64_t> sinceLastEnd;
        bool starts;
    };
    // A tick starts a discovery only when no scan window is open and none is running, and either
    // none has ended yet or more than the period has passed. A 600 s period is 600000 ms, so
    // 600000 waits and 600001 starts.
    const Case cases[] = {
        {600, false, false, std::nullopt, true},
        {600, true, false, std::nullopt, false},
        {600, false, true, std::nullopt, false},
        {600, false, false, 600000, false},
        {600, false, false, 600001, true},
        {0, false, false, 1, true},
        {3000000, false, false, 2999999999, false}, // past 32 bits
        {3000000, false, false, 3000000001, true},
        {600, false, false, int64_t(30) * 24 * 3600 * 1000, true}, // a month after the last one
    };
    // The period setting is in seconds; the elapsed times in the cases are in milliseconds.
    for (const Case& c : cases) {
        Settings.PeriodDiscov.store(c.period);
        EXPECT_EQ(DiscoveryTickStarts(c.scanOpen, c.running, c.sinceLastEnd), c.starts)
            << c.period << " " << c.scanOpen << c.running << " " << c.sinceLastEnd.value_or(-1);
    }
    EXPECT_EQ(DiscoveryPeriodMs(), 600000);
    Settings.PeriodDiscov.store(3000000);
    // The period in milliseconds is kept in 64 bits: 3000000 s gives 3000000000 ms, which is
    // beyond int32. A negative period becomes 0, so even 1 ms after the last end a tick starts.
    EXPECT_EQ(DiscoveryPeriodMs(), 3000000000);
    Settings.PeriodDiscov.store(-5);
    EXPECT_EQ(DiscoveryPeriodMs(), 0);
}

TEST_F(SettingsNetServTest, HostsAddedByHand)
{
    struct Entry {
        QString typed;
        QString entry;
    };
    // A typed host gets a leading "//" unless it already has one. Empty text, "//" alone, any
    // slash, backslash or tab, or more than 255 characters give an empty entry.
    const Entry entries[] = {
        {"nas", "//nas"},   {"//nas", "//nas"}, {"", ""},           {"//", ""},
        {"a/b", ""},        {"a\\b", ""},       {"x\ty", ""},        {QString(255, 'h'), "//" + QString(255, 'h')},
        {QString(256, 'h'), ""},
    };
    for (const Entry& c : entries)
        EXPECT_EQ(ManualHostEntry(c.typed), c.entry) << c.typed.toStdString();

    // Duplicates are found without regard to case: "NAS" is refused after "nas", and "//Nas"
    // counts as listed.
    EXPECT_TRUE(AddManualHost(ManualHostEntry("nas")));
    EXPECT_FALSE(AddManualHost(ManualHostEntry("NAS")));
    EXPECT_TRUE(AddManualHost(ManualHostEntry("Backup")));
    EXPECT_TRUE(ManualHostListed("//Nas"));
    // Servers come back without the leading "//".
    EXPECT_EQ(ManualHostServers(), QStringList({"Backup", "nas"}));
    // Removal also ignores case, and a second removal finds nothing.
    EXPECT_TRUE(RemoveManualHost("NAS"));
    EXPECT_FALSE(RemoveManualHost("nas"));
    EXPECT_EQ(ManualHostServers(), QStringList({"Backup"}));

    struct Drop {
        const char* path;
        const char* server;
    };
    // Only a path that starts with exactly two slashes has a server part, which runs up to the
    // next slash; "///x" has none.
    for (const Drop& c : {Drop{"//srv/share/dir", "//srv"}, Drop{"//srv", "//srv"}, Drop{"/home/x", ""},
                          Drop{"///x", ""}})
        EXPECT_EQ(ServerPartOfPath(c.path), QString::fromLatin1(c.server)) << c.path;
}

// The nine texts are stored as they are; only their first character stands
// in for a forbidden one, and an empty text for its default.
TEST_F(SettingsNetServTest, FileNameReplacementCharactersAsStored)
{
    // With the default texts, "/" becomes U+2013 and ":" becomes U+00A1.
    RegistryLoadStep1();
    EXPECT_EQ(ApplyWinCharReplacement("2024/05/01 10:20"), QString::fromUtf16(u"2024\u201305\u201301 10\u00A120"));
    const QString path = key("Misc\\WinCharReplacement");
    // A two-character text, an empty one, a character outside Windows-1252 and a deleted value,
    // then a reload.
    writeText(path, "Colon", "-x");
    writeText(path, "Slash", "");
    writeText(path, "Star", QString::fromUtf16(u"\u2605")); // no Windows-1252 character
    deleteValue(path, "Pipe");
    RegistryLoadStep1();

    EXPECT_EQ(GetWinCharReplacement().Colon, QStringLiteral("-x"));
    // A deleted value, like an empty one, falls back to its default: Pipe gives U+00A6 and Slash
    // gives U+2013.
    EXPECT_EQ(ApplyWinCharReplacement("a:b/c*d|e"), QString::fromUtf16(u"a-b\u2013c\u2605d\u00A6e"));

    RegistrySaveStep1();
    Registry registry(Registry::Access::Read);
    ASSERT_TRUE(registry.openKey(path, false));
    EXPECT_EQ(registry.readString("Star"), QString::fromUtf16(u"\u2605"));
    EXPECT_EQ(registry.readString("Pipe"), QString()); // written back empty, its default does not return
    registry.closeKey();

    // Only SetDefaultSettings(true) resets the replacement texts; with true, Colon returns to
    // U+00A1.
    SetDefaultSettings(false);
    EXPECT_EQ(GetWinCharReplacement().Colon, QStringLiteral("-x")); // kept by the restore-defaults command
    SetDefaultSettings(true);
    EXPECT_EQ(GetWinCharReplacement().Colon, QString::fromUtf16(u"\u00A1"));
}

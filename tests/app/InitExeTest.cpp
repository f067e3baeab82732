/*
 * Tests the first start steps around the logger. PrepareLogsStep1 opens Logs.dat in the working
 * folder and writes its opening records, and PrepareLogsStep2 and PrepareNetServStep1 add the
 * theme listing and the network servers. ShutdownAppContext closes the log into Logs.zip and frees
 * the global objects. Tests that open the log first reset the working state and end with
 * ShutdownAppContext, because gLogs and NetworkServers are global. The theme-name cases run inside
 * runBounded under a time and memory limit, so a listing that walks too far fails the case instead
 * of stalling the run.
 */
#include "AppTestHome.h"

#include "app/InitExe.h"
#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "foundation/LogReadBack.h"
#include "foundation/Logs.h"
#include "locations/NetworkServers.h"
#include "platform/Locations.h"
#include "settings/Settings.h"
#include "settings/StepLog.h"
#include "support/BoundedRun.h"
#include "support/TempHome.h"
#include "support/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>

namespace {

using apptest::readFile;
using apptest::writeFile;

// The live log while the program runs; zipPath is where ShutdownAppContext leaves it.
QString logPath()
{
    return GetWorkingDir() + QStringLiteral("/Logs.dat");
}

QString zipPath()
{
    return GetWorkingDir() + QStringLiteral("/Logs.zip");
}

TEST(LibSpec, LocationsAreComputedOnceUnderTheHome)
{
    const QString working = GetWorkingDir();
    EXPECT_EQ(working, apptest::homePath() + QStringLiteral("/.local/share/Zentrovo"));
    {
        zt::test::TempHome other;
        // TempHome moves the home, so platform::workingDir now differs. GetWorkingDir still
        // returns the value it computed first, and Temp and Storage are derived from that kept
        // value.
        EXPECT_NE(platform::workingDir(), working);
        EXPECT_EQ(GetWorkingDir(), working) << "kept for the rest of the run";
        EXPECT_EQ(GetTempDir(), working + QStringLiteral("/Temp"));
        EXPECT_EQ(GetStorageDir(), working + QStringLiteral("/Storage"));
    }
    // The registry key is fixed text and does not depend on the home.
    EXPECT_EQ(GetRegistryKey(), QStringLiteral("Software\\Zentrovo"));
}

TEST(InitExe, LoggerLivesFromTheFirstStepToShutdown)
{
    apptest::resetWorkingState();
    using namespace std::chrono;
    // Current time in 100-nanosecond units plus a fixed offset, on the same scale as
    // TAppContext::StartTime. The constructor must stamp StartTime between the two samples.
    const auto fileTimeNow = [] {
        return uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100)
            + 116444736000000000ULL;
    };
    const uint64_t before = fileTimeNow();
    TAppContext app;
    EXPECT_GE(app.StartTime, before);
    EXPECT_LE(app.StartTime, fileTimeNow());

    // With default keys the records are scrambled and the level is 2, as the header of the first
    // record shows.
    PrepareLogsStep1(app, TLogStartKeys{});
    ASSERT_NE(gLogs.load(), nullptr);
    // Step 1 writes exactly three records: the opening line ending in StartTime, a memory dump,
    // and the End Step record numbered with CurrentStepNumber().
    const auto records = logtest::scrambledRecords(readFile(logPath()));
    ASSERT_TRUE(records.has_value()) << "scrambled by default";
    ASSERT_EQ(records->size(), 3);
    const QString first = logtest::descOf(records->front());
    EXPECT_TRUE(first.startsWith(QStringLiteral("<Beginning of log> [LogLevel:2] [ZTV v13.004 SRC x64] Date (UTC): ")))
        << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral(" (%1)").arg(app.StartTime)));
    EXPECT_TRUE(records->at(1).contains(QStringLiteral("Desc: Memory\r\nDump: [\r\n")));
    EXPECT_TRUE(records->at(2).contains(QStringLiteral("Desc: End Step %1\r\nDump: [\r\nApplicationInfo:\r\n")
                                            .arg(CurrentStepNumber())));

    // Shutdown clears gLogs, removes Logs.dat and leaves it as the single entry of Logs.zip, whose
    // last record is the end marker.
    ShutdownAppContext(app);
    EXPECT_EQ(gLogs.load(), nullptr);
    EXPECT_FALSE(QFile::exists(logPath()));
    const auto entries = zt::test::readZip(zipPath());
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1u);
    const auto archived = logtest::scrambledRecords(entries->front().data);
    ASSERT_TRUE(archived.has_value());
    EXPECT_EQ(logtest::descOf(archived->back()), QStringLiteral("<End of log>"));
}

TEST(InitExe, FirstStepRecordDescribesTheProgramComputerAndFolders)
{
    apptest::resetWorkingState();
    // bFreshInstall is global. It is set before step 1 so the record carries the fresh-install
    // line, and reset afterwards so later tests do not inherit it.
    bFreshInstall = true;
    writeFile(GetStorageDir() + QStringLiteral("/photos/a.jpg"), "12345");
    writeFile(GetCacheDir(QStringLiteral("THUMB/Image/00/t.png")), "cached");
    writeFile(ThemesFolder() + QStringLiteral("/ZTV Blue/Theme.ini"), "x");
    TAppContext app;
    PrepareLogsStep1(app, TLogStartKeys{-1, true});
    // Read before shutdown, since shutdown removes Logs.dat.
    const auto text = logtest::logText(readFile(logPath()));
    ShutdownAppContext(app);
    bFreshInstall = false;
    ASSERT_TRUE(text.has_value());
    // The bit count is the pointer width of this build, for example 64 on a 64-bit target.
    const QString bits = QString::number(int(sizeof(void*) * 8));
    // Files under the working folder are listed with a leading ellipsis and a tab-separated size,
    // here the 5 bytes of a.jpg. The cache folder is named as forbidden instead of walked.
    for (const QString& part : {
             QStringLiteral("Desc: End Step "),
             QStringLiteral("Dump: [\r\nApplicationInfo:\r\nZentrovo Version:13.004  (") + bits
                 + QStringLiteral(" bits) Date:"),
             QStringLiteral("Fresh Install Detected\t= true. WorkingDirectory and registry have been deleted.\r\n"),
             QStringLiteral("\r\nComputerInfo (Lite):\r\n"),
             QStringLiteral("\r\nMainDirectories:\r\nInstallDir=") + GetInstallDir(),
             QStringLiteral("WorkingDirContent (") + GetWorkingDir() + QStringLiteral("):\r\n"),
             QStringLiteral("\u2026/Storage/photos/a.jpg\t5\r\n"),
             QStringLiteral("Forbidden Folder (Not scanned):\r\n\t- ") + GetCacheDir(),
         })
        EXPECT_TRUE(text->contains(part)) << part.toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("t.png"))) << "the cache folder is not listed";
    EXPECT_FALSE(text->contains(QStringLiteral("Theme.ini"))) << "nor the themes";
}

TEST(InitExe, StartFileKeysReachTheLogger)
{
    apptest::resetWorkingState();
    TAppContext app;
    // Level index 5 is one the logger does not know, so it logs at index 2 like the default. The
    // true flag gives a plain-text log.
    PrepareLogsStep1(app, TLogStartKeys{5, true});
    // At index 2 the warning is written and the verbose line is dropped.
    gLogs.load()->Log("Test", 1, "Fn", "warning", LOG_WARNING);
    gLogs.load()->Log("Test", 1, "Fn", "verbose", LOG_VERBOSE);
    const auto text = logtest::logText(readFile(logPath()));
    ShutdownAppContext(app);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Desc: <Beginning of log> [LogLevel:2] ["))) << "plain text";
    EXPECT_TRUE(text->contains(QStringLiteral("Desc: warning"))) << "an unknown index logs as index 2";
    EXPECT_FALSE(text->contains(QStringLiteral("Desc: verbose")));
}

TEST(InitExe, StepFailsWhenTheLogCannotBeMade)
{
    apptest::resetWorkingState();
    // A folder at Logs.dat makes opening the log fail. Step 1 must throw ExceptionEx and leave
    // gLogs null. The folder is removed afterwards so later tests can log.
    ASSERT_TRUE(QDir().mkpath(logPath())); // a folder where the log should be
    TAppContext app;
    EXPECT_THROW(PrepareLogsStep1(app, TLogStartKeys{}), ExceptionEx);
    EXPECT_EQ(gLogs.load(), nullptr);
    ASSERT_TRUE(QDir(logPath()).removeRecursively());
}

TEST(InitExe, ThemeListingAndNetworkSettings)
{
    apptest::resetWorkingState();
    // Settings are global; PrepareNetServStep1 must copy NumThMin and CMax into the network
    // servers' own settings.
    Settings.Theme.set(QStringLiteral("ZTV Blue"));
    writeFile(ThemesFolder() + QStringLiteral("/ZTV Blue/Common/imFond.png"), "p");
    writeFile(ThemesFolder() + QStringLiteral("/Other/Theme.ini"), "x");
    Settings.NumThMin = 11;
    Settings.CMax = 28;
    TAppContext app;
    PrepareLogsStep1(app, TLogStartKeys{3, true});
    // Step 2 closes step `before`, and the network step begins and ends step before + 1, so each
    // step uses one number for both of its lines.
    const int32_t before = CurrentStepNumber();
    PrepareLogsStep2();
    PrepareNetServStep1();
    const auto text = logtest::logText(readFile(logPath()));
    ASSERT_TRUE(text.has_value());
    // The listing names the current theme and the themes folder, then shows only that theme's
    // files, each after an ellipsis.
    EXPECT_TRUE(text->contains(QStringLiteral("Fct:\"PrepareLogsStep2\"\r\nDesc: End Step %1\r\nDump: [\r\nCurrent theme: "
                                              "ZTV Blue\r\nThemes dir: ")
                                   .arg(before)
                               + ThemesFolder() + QStringLiteral("\r\n\u2026/ZTV Blue/Common/imFond.png\r\n")));
    EXPECT_FALSE(text->contains(QStringLiteral("Other/Theme.ini")));
    EXPECT_TRUE(text->contains(QStringLiteral("Fct:\"PrepareNetServStep1\"\r\nDesc: Begin Step %1").arg(before + 1)));
    EXPECT_TRUE(text->contains(QStringLiteral("Fct:\"PrepareNetServStep1\"\r\nDesc: End Step %1").arg(before + 1)));
    ASSERT_TRUE(NetworkServers());
    EXPECT_EQ(NetworkServers()->Settings().NumThMin, 11);
    EXPECT_EQ(NetworkServers()->Settings().CMax, 28);
    // Right after the step, bSet must read 1 and the status 0.
    EXPECT_EQ(NetworkServers()->Settings().bSet, 1);
    EXPECT_EQ(NetworkServers()->GetStatus(), 0);
    ShutdownAppContext(app);
    EXPECT_FALSE(NetworkServers()) << "freed at shutdown";
}

// The stored theme name is a folder name among the themes, never a path: a
// name that is not one gives way to the default theme, with one log line,
// and nothing outside that theme is listed. A name of "/" once listed the
// whole file system into the log at every start.
TEST(InitExe, StoredThemeNameThatNamesNoThemeGivesWayToTheDefault)
{
    struct Case {
        const char* what;
        QString stored;
        QString used;
    };
    const QString fallback = QStringLiteral("ZTV Blue");
    const Case cases[] = {
        {"the parent folder", QStringLiteral(".."), fallback},
        {"a climb out of the data folder", QStringLiteral("../../../../../../../.."), fallback},
        {"an absolute path", QStringLiteral("/"), fallback},
        {"a sub-folder of a theme", QStringLiteral("Other/Sub"), fallback},
        {"the themes folder itself", QString(), fallback},
        {"a file among the themes", QStringLiteral("Loose.ini"), fallback},
        {"the fonts folder", QStringLiteral("__Fonts"), fallback},
        {"a theme that is gone", QStringLiteral("Gone"), fallback},
        {"a theme that is there", QStringLiteral("Other"), QStringLiteral("Other")},
    };
    // Every case starts from a fresh working state with the same tree: the default theme, a theme
    // Other with a sub-folder, a loose file, the fonts folder and a file outside the themes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::resetWorkingState();
        writeFile(ThemesFolder() + QStringLiteral("/ZTV Blue/Common/imFond.png"), "p");
        writeFile(ThemesFolder() + QStringLiteral("/Other/Sub/Theme.ini"), "x");
        writeFile(ThemesFolder() + QStringLiteral("/Loose.ini"), "x");
        writeFile(ThemesFolder() + QStringLiteral("/__Fonts/Face.ttf"), "x");
        writeFile(GetWorkingDir() + QStringLiteral("/Outside.dat"), "x");
        // The body returns a code instead of asserting, because it runs under runBounded: 0
        // passes, and 1 to 4 or 10 tell which check failed.
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                Settings.Theme.set(c.stored);
                TAppContext app;
                PrepareLogsStep1(app, TLogStartKeys{3, true});
                PrepareLogsStep2();
                const auto text = logtest::logText(readFile(logPath()));
                ShutdownAppContext(app);
                if (!text.has_value())
                    return 10;
                // The fallback name is written back into Settings.Theme, not only used for this
                // start.
                if (Settings.Theme.get() != c.used)
                    return 1;
                const bool fallsBack = c.used != c.stored;
                // The warning line appears exactly once when the name was replaced and never for a
                // valid one; for Other, the stored and used names are equal.
                if (text->count(QStringLiteral("Theme not found, the default theme is used")) != (fallsBack ? 1 : 0))
                    return 2;
                if (!text->contains(QStringLiteral("Current theme: ") + c.used + QStringLiteral("\r\n")))
                    return 3;
                // Only the theme in use is listed.
                const QString inUse = QLatin1String(c.used == fallback ? "/imFond.png" : "/Sub/Theme.ini");
                for (const char* file : {"/Outside.dat", "/Loose.ini", "/Face.ttf", "/imFond.png", "/Sub/Theme.ini"})
                    if (text->contains(QLatin1String(file) + QStringLiteral("\r\n")) != (QLatin1String(file) == inUse))
                        return 4;
                return 0;
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
    // Leaves the tree clean for the tests that follow.
    apptest::resetWorkingState();
}

} // namespace

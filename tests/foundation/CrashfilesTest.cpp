/*
 * Tests TCrashFiles against a settings store kept in a temporary home. Each test builds the object
 * with start(), drives it, then reads the stored keys through Registry to see what reached the
 * store. restart() drops both the object and the store and reopens them from the file, so only
 * saved state survives, as in the program's next run. The clock is the fixture's now field, which
 * lets a test place each start just before or after the crash-mode deadline. Two tests run this
 * same executable as a child process, chosen by an environment variable, and kill it or let it end
 * to check what the next start finds.
 */
#include "foundation/Crashfiles.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "support/FileTree.h"
#include "support/ScopedTimeZone.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace zt::test;

// Root key handed to TCrashFiles; the helpers below read and write its Crash subkey directly,
// bypassing the object under test.
const QString kProgramKey = QStringLiteral("Software\\Zentrovo");
const QString kCrashKey = kProgramKey + QStringLiteral("\\Crash");

// 2024-03-05 13:07:09 UTC, 14:07:09 in the test's time zone.
const int64_t kMarch5 = QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC).toSecsSinceEpoch();

class CrashFilesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so home and zone exist before file calls configDir()
    // below.
    TempHome home;
    // POSIX rule for one hour east of UTC with no daylight saving, so every local time in the
    // reports is UTC plus 3600 seconds.
    ScopedTimeZone zone{"CET-1"};
    const QString file = platform::configDir() + QStringLiteral("/registry.json");
    // Replaced on each restart, which reads the file afresh.
    std::unique_ptr<platform::RegistryStore> store = std::make_unique<platform::RegistryStore>(file);
    // Clock seen by TCrashFiles; tests move it before a restart to simulate time passing between
    // runs.
    int64_t now = kMarch5;
    std::unique_ptr<TCrashFiles> crash;

    // The lambda reads now at each call, so a change to now also reaches an object that is already
    // built.
    void start() { crash = std::make_unique<TCrashFiles>(kProgramKey, *store, [this] { return now; }); }

    // The next run of the program: it finds on the disk only what was saved.
    void restart()
    {
        // The object was handed *store, so it is dropped before that store is replaced.
        crash.reset();
        // A fresh store sees only what the previous one saved to the file.
        store = std::make_unique<platform::RegistryStore>(file);
        start();
    }

    // Names of the values under one list subkey, such as CrashFiles, ProcessingFiles or BlackList.
    QStringList valueNames(const QString& list) const
    {
        Registry registry(Registry::Access::Read, *store);
        registry.openKey(kCrashKey + u'\\' + list, false);
        return registry.getValueNames();
    }

    // Reads a value kept directly under the Crash key, such as ScanRunning or CrashModeUntil.
    int32_t crashValue(const QString& name) const
    {
        Registry registry(Registry::Access::Read, *store);
        registry.openKey(kCrashKey, false);
        return registry.readInt32(name);
    }

    void writeCrashValue(const QString& name, int32_t value)
    {
        Registry registry(Registry::Access::All, *store);
        registry.openKey(kCrashKey, true);
        registry.writeInt32(name, value);
        registry.closeKey();
    }
};

// A first start writes both numeric values as zero and creates the three list subkeys in this
// order.
TEST_F(CrashFilesTest, FreshKeyHasItsValuesAndEmptyReports)
{
    start();
    EXPECT_FALSE(crash->ScanWasRunning());
    EXPECT_FALSE(crash->CrashMode());
    EXPECT_EQ(crashValue("CrashModeUntil"), 0);
    EXPECT_EQ(crashValue("ScanRunning"), 0);
    EXPECT_EQ(crash->GetLastScanParams(), "");
    Registry registry(Registry::Access::Read, *store);
    registry.openKey(kCrashKey, false);
    EXPECT_EQ(registry.getKeyNames(), QStringList({"CrashFiles", "ProcessingFiles", "BlackList"}));

    // The second argument true selects the short form: headings without underlines, sections split
    // by an empty line.
    EXPECT_EQ(crash->GetReport(false, true), "CrashFiles:\r\n\r\nProcessingFiles:\r\n\r\nBlackList:\r\n");
    // The long form underlines each heading with '=' characters.
    EXPECT_EQ(crash->GetReport(false, false), "CrashFiles:\r\n==========\r\n"
                                              "\r\nProcessingFiles:\r\n===============\r\n"
                                              "\r\nBlackList:\r\n==========\r\n");
}

TEST_F(CrashFilesTest, ReportsShowTheLocalTimeOfRecording)
{
    start();
    // 13:07:09 UTC is 14:07:09 in this zone, so the expected value is kMarch5 + 3600.
    EXPECT_EQ(crash->EntryTime(), uint32_t(kMarch5 + 3600)) << "local wall-clock time counted as if UTC";
    crash->AddCrashFile("/a/b.jpg");
    EXPECT_EQ(crash->GetReport(false, true), "CrashFiles:\r\n\r\nProcessingFiles:\r\n\r\nBlackList:\r\n")
        << "an addition alone does not rebuild the reports";
    // The first argument true rebuilds the reports; the long form shows the full path after an
    // arrow, then a tab and the local time of recording.
    EXPECT_EQ(crash->GetReport(true, false), QString::fromUtf8("CrashFiles:\r\n==========\r\n"
                                                               "⇒/a/b.jpg\t2024/03/05 14:07:09\r\n"
                                                               "\r\nProcessingFiles:\r\n===============\r\n"
                                                               "\r\nBlackList:\r\n==========\r\n"));
    // The rebuilt short form keeps only the file name, not its folders.
    EXPECT_EQ(crash->GetReport(false, true),
              "CrashFiles:\r\nb.jpg\t2024/03/05 14:07:09\r\n\r\nProcessingFiles:\r\n\r\nBlackList:\r\n");
}

// Linux names differ by case: excluding one file must not exclude another.
TEST_F(CrashFilesTest, ExclusionsAreExactPathsAndLastAcrossRuns)
{
    start();
    crash->AddCrashFile("/Photos/IMG_1.JPG");
    EXPECT_TRUE(crash->IsExcluded("/Photos/IMG_1.JPG"));
    EXPECT_FALSE(crash->IsExcluded("/photos/img_1.jpg"));
    // The value name is the path exactly as given, case included.
    EXPECT_EQ(valueNames("CrashFiles"), QStringList({"/Photos/IMG_1.JPG"}));

    // The exclusion now comes from the store alone, not from the object that added it.
    restart();
    EXPECT_TRUE(crash->IsExcluded("/Photos/IMG_1.JPG"));
    EXPECT_FALSE(crash->IsExcluded("/photos/img_1.jpg"));
}

TEST_F(CrashFilesTest, BlackListRecordsTheSize)
{
    const QString photo = home.path() + "/Trip/IMG\t1.jpg"; // a tab is a valid name character
    makeFile(photo, "12345");
    start();
    // The second call names a file that does not exist, so no size can be read for it.
    crash->AddToBlackList(photo);
    crash->AddToBlackList(home.path() + "/missing.jpg");
    // The value name is the path, a tab and the size in bytes: "12345" gives size=5.
    EXPECT_EQ(valueNames("BlackList"), QStringList({photo + "\tsize=5"})) << "an unreadable file is not recorded";
    EXPECT_TRUE(crash->IsExcluded(photo));
    EXPECT_FALSE(crash->IsExcluded(home.path() + "/missing.jpg"));

    restart();
    EXPECT_TRUE(crash->IsExcluded(photo)) << "the path is everything before the size";
    // A blacklist report line reads: file name, size field, local time of recording.
    EXPECT_TRUE(crash->GetReport(false, true).endsWith("BlackList:\r\nIMG\t1.jpg\tsize=5\t2024/03/05 14:07:09\r\n"));
}

TEST_F(CrashFilesTest, ProcessingMarksNeedCrashModeOrForce)
{
    start();
    // Without crash mode, an add or remove reaches the store only when the second argument is
    // true.
    crash->AddProcessingFile("/v/a.mp4", false);
    EXPECT_TRUE(valueNames("ProcessingFiles").isEmpty());
    crash->AddProcessingFile("/v/a.mp4", true);
    EXPECT_EQ(valueNames("ProcessingFiles"), QStringList({"/v/a.mp4"}));
    crash->RemoveProcessingFile("/v/a.mp4", false);
    // An unforced remove leaves the earlier forced mark in place.
    EXPECT_EQ(valueNames("ProcessingFiles"), QStringList({"/v/a.mp4"}));
    crash->RemoveProcessingFile("/v/a.mp4", true);
    EXPECT_TRUE(valueNames("ProcessingFiles").isEmpty());

    // In crash mode, unforced adds and removes are written as well.
    crash->SetCrashMode(true);
    crash->AddProcessingFile("/i/b.jpg", false);
    EXPECT_EQ(valueNames("ProcessingFiles"), QStringList({"/i/b.jpg"}));
    EXPECT_FALSE(crash->IsExcluded("/i/b.jpg")) << "a file in work is excluded only from the next start on";
    crash->RemoveProcessingFile("/i/b.jpg", false);
    EXPECT_TRUE(valueNames("ProcessingFiles").isEmpty());
}

TEST_F(CrashFilesTest, CrashModeLastsTwoHoursAfterADeathDuringAScan)
{
    start();
    // Sets the running marker and keeps the parameters until the scan is cleared.
    crash->MarkScanRunning("Mode=identical");
    EXPECT_EQ(crash->GetLastScanParams(), "Mode=identical");

    // The next start happens 100 seconds later, so the deadline it sets is kMarch5 + 100 + 7200.
    now = kMarch5 + 100;
    restart();
    // Finding the marker still set means the run died during a scan: crash mode starts, and the
    // marker and parameters are cleared.
    EXPECT_TRUE(crash->ScanWasRunning());
    EXPECT_TRUE(crash->CrashMode());
    EXPECT_EQ(uint32_t(crashValue("CrashModeUntil")), uint32_t(kMarch5 + 100 + 7200));
    EXPECT_EQ(crashValue("ScanRunning"), 0);
    EXPECT_EQ(crash->GetLastScanParams(), "");

    const struct {
        int64_t after;
        bool crashMode;
    } starts[] = {{7199, true}, {7200, false}, {-3600, true}};
    for (const auto& s : starts) {
        now = kMarch5 + 100 + s.after;
        restart();
        // The first restart cleared the marker, so later starts see no interrupted scan.
        EXPECT_FALSE(crash->ScanWasRunning());
        EXPECT_EQ(crash->CrashMode(), s.crashMode) << s.after;
    }

    crash->SetCrashMode(false); // ends the period at once
    // Ending crash mode writes zero, which the next start reads as no period.
    EXPECT_EQ(crashValue("CrashModeUntil"), 0);
    restart();
    EXPECT_FALSE(crash->CrashMode());
}

TEST_F(CrashFilesTest, MissingCrashModeUntilMeansNoCrashMode)
{
    start();
    {
        Registry registry(Registry::Access::All, *store);
        registry.openKey(kCrashKey, false);
        // Removes the value so the next start must cope with its absence.
        ASSERT_TRUE(registry.deleteValue("CrashModeUntil"));
    }
    // A start that finds no CrashModeUntil must not raise.
    ASSERT_NO_THROW(restart());
    EXPECT_FALSE(crash->CrashMode());
}

// The marker says "a scan runs" until the last of overlapping scans ends.
TEST_F(CrashFilesTest, OverlappingScansKeepTheMarkerUntilTheLastEnds)
{
    start();
    crash->MarkScanRunning("first");
    crash->MarkScanRunning("second");
    // One of two marks ended: the marker stays at 1 and the parameters are those of the latest
    // mark.
    crash->ClearScanRunning();
    EXPECT_EQ(crashValue("ScanRunning"), 1);
    EXPECT_EQ(crash->GetLastScanParams(), "second");
    // With the count back to zero, the marker and the parameters are both cleared.
    crash->ClearScanRunning();
    EXPECT_EQ(crashValue("ScanRunning"), 0);
    EXPECT_EQ(crash->GetLastScanParams(), "");
    crash->ClearScanRunning(); // one end too many still leaves the marker clear
    EXPECT_EQ(crashValue("ScanRunning"), 0);
}

TEST_F(CrashFilesTest, ClearListsEmptiesOnlyTheFlaggedLists)
{
    const QString listed = home.path() + "/listed.jpg";
    makeFile(listed);
    start();
    crash->AddCrashFile("/c.jpg");
    crash->AddProcessingFile("/p.jpg", true);
    crash->AddToBlackList(listed);
    // After a reload the processing mark counts as an exclusion, as it would at a start.
    crash->LoadLists();
    EXPECT_TRUE(crash->IsExcluded("/p.jpg"));

    // Only the flagged list is emptied, both in the store and among the loaded exclusions; the
    // other two lists stay in force.
    crash->ClearLists(TCrashFiles::ListProcessingFiles);
    EXPECT_TRUE(valueNames("ProcessingFiles").isEmpty());
    EXPECT_FALSE(crash->IsExcluded("/p.jpg"));
    EXPECT_TRUE(crash->IsExcluded("/c.jpg"));
    EXPECT_TRUE(crash->IsExcluded(listed));
    crash->AddProcessingFile("/q.jpg", true); // the list key was opened again
    EXPECT_EQ(valueNames("ProcessingFiles"), QStringList({"/q.jpg"}));

    // Clearing every list removes all exclusions and leaves the reports empty.
    crash->ClearLists(TCrashFiles::AllLists);
    EXPECT_FALSE(crash->IsExcluded("/c.jpg"));
    EXPECT_FALSE(crash->IsExcluded(listed));
    EXPECT_EQ(crash->GetReport(false, true), "CrashFiles:\r\n\r\nProcessingFiles:\r\n\r\nBlackList:\r\n");
    // The clearing was saved, so the next run still excludes nothing.
    restart();
    EXPECT_FALSE(crash->IsExcluded("/c.jpg"));
}

// Identification threads test exclusions while files are added and the
// lists reloaded; an unguarded set would be read mid-change.
TEST_F(CrashFilesTest, ExclusionTestIsSafeWhileTheListsChange)
{
    start();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::vector<std::thread> readers;
    // Four reader threads keep testing the same 64 paths the writer below adds.
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                for (int i = 0; i < 64; ++i)
                    seen += crash->IsExcluded(QStringLiteral("/crash/%1.jpg").arg(i)) ? 1 : 0;
            }
        });
    }
    // Each addition is followed by a reload, so the set changes while readers test it.
    for (int i = 0; i < 64; ++i) {
        crash->AddCrashFile(QStringLiteral("/crash/%1.jpg").arg(i));
        crash->LoadLists();
    }
    // Extra reloads keep the set changing while the readers still run.
    for (int i = 0; i < 200; ++i)
        crash->LoadLists();
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    // Readers saw at least one exclusion, so some reads met the set while it was filled.
    EXPECT_GT(seen.load(), 0);
    // Once every thread has stopped, all 64 additions are exclusions.
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(crash->IsExcluded(QStringLiteral("/crash/%1.jpg").arg(i)));
}

// A run killed outright while a scan works on a file: the marks it wrote
// must be on the disk, so that the next start excludes the file, reports it
// and runs in crash mode. The child is this test executable again.
TEST_F(CrashFilesTest, MarksSurviveTheKillOfTheProgram)
{
    const QString inWork = QStringLiteral("/media/Clips/Broken Clip.MP4");
    // Child branch: it opens the parent's settings file named in the variable and uses the
    // constructor without a clock argument.
    if (qEnvironmentVariableIsSet("ZT_CRASH_CHILD")) {
        platform::RegistryStore childStore(qEnvironmentVariable("ZT_CRASH_CHILD"));
        TCrashFiles running(kProgramKey, childStore);
        running.MarkScanRunning("Mode=similar video");
        running.AddProcessingFile(inWork, true);
        // Printed only after both marks were written, so the parent kills the child with the marks
        // in place.
        std::printf("READY\n");
        std::fflush(stdout);
        // Waits to be killed; if the parent never kills it, the test fails in the child.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        FAIL() << "the child was not killed";
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child shares the parent's settings file.
    environment.insert("ZT_CRASH_CHILD", file);
    child.setProcessEnvironment(environment);
    // The filter runs only this test in the child, which then takes the child branch.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CrashFilesTest.MarksSurviveTheKillOfTheProgram"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Reads output until READY appears or 30 seconds pass with nothing new.
    while (!output.contains("READY") && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("READY")) << output.toStdString();
    child.kill(); // SIGKILL: nothing of the child runs after this
    ASSERT_TRUE(child.waitForFinished(10000));
    // A SIGKILL shows up as a crash exit, not as a normal exit code.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The child stamped with the real clock, so the parent's clock is set to the real time before
    // its next start.
    now = QDateTime::currentSecsSinceEpoch();
    restart();
    EXPECT_TRUE(crash->ScanWasRunning());
    EXPECT_TRUE(crash->IsExcluded(inWork));
    // The mark keeps the exact case; the lowered path is another file.
    EXPECT_FALSE(crash->IsExcluded(inWork.toLower()));
    const QString full = crash->GetReport(false, false);
    // The long report shows the processing file as an arrow, its full path and a tab.
    EXPECT_TRUE(full.contains(QStringLiteral("\r\nProcessingFiles:\r\n===============\r\n") + QChar(0x21D2) + inWork +
                              u'\t'))
        << full.toStdString();
    EXPECT_TRUE(crash->GetReport(false, true).contains("\r\nProcessingFiles:\r\nBroken Clip.MP4\t"));
    EXPECT_TRUE(crash->CrashMode());
    // Crash mode runs 7200 seconds from this start.
    EXPECT_EQ(uint32_t(crashValue("CrashModeUntil")), uint32_t(now + 7200));

    const int64_t crashedAt = now;
    // The same limit as above: still in crash mode 7199 seconds on, over at 7200.
    now = crashedAt + 7199;
    restart();
    EXPECT_TRUE(crash->CrashMode());
    now = crashedAt + 7200;
    restart();
    EXPECT_FALSE(crash->CrashMode());
}

// A run whose settings disk filled during its search: the scan's end could
// not be written into the settings file, which still says a scan runs, yet
// the run ended through its closing steps, and that is no crash. A run
// killed during its search, on a full disk or not, is one. Each row is a
// run of this test executable as a child; a file-size limit makes the
// settings file's every save fail as a full disk does (tests run as root,
// for whom no folder is read-only).
TEST_F(CrashFilesTest, OnlyARunThatNeverReachedItsScansEndCountsACrash)
{
    if (qEnvironmentVariableIsSet("ZT_CRASH_CHILD")) {
        platform::RegistryStore childStore(qEnvironmentVariable("ZT_CRASH_CHILD"));
        TCrashFiles running(kProgramKey, childStore);
        running.MarkScanRunning("Mode=identical");
        if (qEnvironmentVariableIsSet("ZT_CRASH_DISK_FULL")) {
            // Ignoring SIGXFSZ keeps the child alive past the file-size limit, so writes beyond it
            // fail with an error instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit full {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &full), 0);
            // Files the child writes are capped at 64 bytes from here on, while the scan's start
            // is already saved.
            full.rlim_cur = 64;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        }
        if (qEnvironmentVariableIsSet("ZT_CRASH_ENDS")) {
            // The child ends its scan and reports whether the store recorded a save failure, then
            // returns so the test passes in the child.
            running.ClearScanRunning();
            std::printf("ENDED %s\n", qPrintable(childStore.saveFailure().isEmpty() ? "saved" : "unsaved"));
            std::fflush(stdout);
            return;
        }
        std::printf("READY\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        FAIL() << "the child was not killed";
    }

    const struct {
        const char* what;
        bool diskFull;
        bool ends; // else killed (SIGKILL) while the scan runs
        bool crash;
    } rows[] = {
        {"the disk fills, the run ends", true, true, false},
        {"the disk fills, the run is killed", true, false, true},
        {"the run is killed", false, false, true},
        {"the run ends", false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The parent's object is dropped before the file is removed, so each row starts on an
        // empty store.
        crash.reset();
        QFile::remove(file);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZT_CRASH_CHILD", file);
        if (row.diskFull)
            environment.insert("ZT_CRASH_DISK_FULL", "1");
        if (row.ends)
            environment.insert("ZT_CRASH_ENDS", "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=CrashFilesTest.OnlyARunThatNeverReachedItsScansEndCountsACrash"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        // A run that ends prints ENDED; one to be killed prints READY first.
        const QByteArray awaited = row.ends ? "ENDED" : "READY";
        while (!output.contains(awaited) && child.waitForReadyRead(30000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains(awaited)) << output.toStdString();
        if (row.ends) {
            ASSERT_TRUE(child.waitForFinished(30000));
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
            // Only the full-disk rows must have failed to save the scan's end.
            EXPECT_EQ(output.contains("ENDED unsaved"), row.diskFull) << "the full disk refused the scan's end";
        } else {
            child.kill();
            ASSERT_TRUE(child.waitForFinished(10000));
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        }

        // The child wrote with the real clock, so the parent's next start uses it too.
        now = QDateTime::currentSecsSinceEpoch();
        restart();
        // Only the killed rows count as a crash, whether or not the disk was full.
        EXPECT_EQ(crash->ScanWasRunning(), row.crash);
        EXPECT_EQ(crash->CrashMode(), row.crash);
        EXPECT_EQ(crashValue("ScanRunning"), 0) << "cleared by the start";
    }
}

} // namespace

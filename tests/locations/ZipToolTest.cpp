/*
 * Checks TZip, which runs the tool, against a shell script that stands in for it. The script takes
 * control files from its home ("out", "code", "action") and records its runs, arguments, locale
 * and input size there; say writes a control file and said reads a record back. The tests cover
 * how arguments are passed, how failures are returned and logged, reading a listing, retries,
 * checking what extraction wrote, links, stopping a hung tool, the free-space check and the limit
 * on concurrent extractions. TearDown puts back the default free-space source that some tests
 * replace.
 */
#include "RecordingZipObserver.h"
#include "ZipTestSupport.h"
#include "locations/Zip.h"
#include "locations/ZipCacheSpace.h"
#include "locations/ZipExtractLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <future>
#include <signal.h>
#include <thread>

namespace {

using zt::test::LogCapture;
using zt::test::entryExists;
using zt::test::makeFile;
using zt::test::makeLink;

// A stand-in for the tool: it notes each run, its arguments, its locale and
// how many bytes its standard input held, then runs the test's "action"
// snippet, prints the test's "out" file (else what a success prints) and
// exits with the code in "code".
constexpr char kFakeTool[] = R"(d="$HOME"
echo run >> "$d/calls"
: > "$d/args"
for a in "$@"; do printf '%s\n' "$a" >> "$d/args"; done
printf '%s' "$LC_ALL" > "$d/lc_all"
wc -c | tr -d ' ' > "$d/stdin"
for a in "$@"; do case "$a" in -o*) dest="${a#-o}";; esac; last="$a"; done
name="${last##*/}"
[ -n "$dest" ] && mkdir -p "$dest"
[ -f "$d/action" ] && . "$d/action"
if [ -f "$d/out" ]; then cat "$d/out"; else echo "Everything is Ok"; fi
exit $(cat "$d/code" 2>/dev/null || echo 0))";

const QString kRule =
    QStringLiteral("------------------- ----- ------------ ------------  ------------------------");

class ZipTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake goes to bin/7zz in the temporary home, and TZip is handed its path.
        tool_ = ziptest::makeScript(home_.path() + "/bin/7zz", kFakeTool);
        // The archive's name begins with a dash. The argument checks show it still reaches the
        // tool after "--".
        archive_ = home_.path() + "/-x.zip";
        makeFile(archive_, "not read by the fake");
        dest_ = home_.path() + "/dest";
    }
    void TearDown() override { SetCacheFreeBytesSource({}); }

    void say(const char* file, const QByteArray& content) { makeFile(home_.path() + '/' + file, content); }
    QByteArray said(const char* file) const { return ziptest::readAll(home_.path() + '/' + file); }
    // Each run of the fake appends "run" to calls, so removing that file restarts the count at 0.
    int runs() const { return int(said("calls").count("run")); }
    QStringList arguments() const { return QString::fromUtf8(said("args")).split('\n', Qt::SkipEmptyParts); }

    QString listing(const QStringList& lines) const
    {
        // Wraps rows in a banner, a header, the two rules and a summary, as the tool prints them.
        return (QStringList{"7-Zip (z) 26.02", "   Date      Time    Attr         Size   Compressed  Name", kRule} +
                lines + QStringList{kRule, "2 files"})
            .join('\n');
    }

    zt::test::TempHome home_;
    LogCapture log_;
    QString tool_;
    QString archive_;
    QString dest_;
};

TEST_F(ZipTool, ArgumentsGoOneByOneUnderAUtf8LocaleWithNoInput)
{
    say("out", listing({"2019-05-06 07:08:10 .....            4            4  -n *.jpg"}).toUtf8());
    TZip zip(archive_, nullptr, tool_);
    ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
    // Each argument reaches the tool whole, and the archive comes after "--", so "-x.zip" cannot
    // be read as a switch.
    EXPECT_EQ(arguments(), QStringList({"l", "-sccUTF-8", "-bd", "-p", "--", archive_}));
    // The tool runs under C.UTF-8, and its standard input holds 0 bytes.
    EXPECT_EQ(said("lc_all"), "C.UTF-8");
    EXPECT_EQ(said("stdin").trimmed(), "0");

    QFile::remove(home_.path() + "/out");
    say("action", R"(printf data > "$dest/$name")");
    // "-n *.jpg" carries a dash, a blank and a star. It is passed as one argument after "--", and
    // the fake writes it under its base name in dest.
    ASSERT_EQ(zip.ExtractTo("dir/-n *.jpg", dest_), kZipOk);
    EXPECT_EQ(arguments(), QStringList({"e", "-y", "-o" + dest_, "-bd", "-spd", "--", archive_, "dir/-n *.jpg"}));
    EXPECT_EQ(ziptest::readAll(dest_ + "/-n *.jpg"), "data");
}

TEST_F(ZipTool, EveryFailureOfTheToolIsLoggedAndAnswered)
{
    RecordingZipObserver observer;
    // For each exit code, List returns the code as is, holds no items and logs one detail line
    // with the -p argument masked as "***". The observer hears every failure, 5 in all.
    for (const int code : {1, 2, 7, 8, 255}) {
        say("code", QByteArray::number(code));
        TZip zip(archive_, &observer, tool_);
        EXPECT_EQ(zip.List(kZipCaptureFile), code);
        EXPECT_EQ(zip.GetItemCount(), 0);
        const QString detail = tool_ + " l -sccUTF-8 -bd -p*** -- \"" + archive_ + "\"\r\nExitCode=" +
                               QString::number(code);
        EXPECT_EQ(log_.count(detail), 1) << code;
    }
    EXPECT_EQ(observer.failures.size(), 5);

    QFile::remove(home_.path() + "/code");
    say("action", "kill -9 $$");
    // The fake kills its own shell, so the run ends abnormally and List returns kZipBroken.
    EXPECT_EQ(TZip(archive_, nullptr, tool_).List(kZipCaptureFile), kZipBroken) << "crashed";

    // A tool that is missing and a script without execute permission both give kZipFailed, and
    // both are logged as ExitCode=257.
    EXPECT_EQ(TZip(archive_, nullptr, home_.path() + "/bin/missing").List(kZipCaptureFile), kZipFailed);
    makeFile(home_.path() + "/bin/plain", "#!/bin/sh\n", 0644);
    EXPECT_EQ(TZip(archive_, nullptr, home_.path() + "/bin/plain").List(kZipCaptureFile), kZipFailed);
    EXPECT_EQ(log_.count("ExitCode=257"), 2);

    // List with kZipCaptureNone has no output to read, so it fails even though the exit code is 0.
    EXPECT_EQ(TZip(archive_, nullptr, tool_).List(kZipCaptureNone), kZipFailed) << "nothing to read";
}

TEST_F(ZipTool, AListingNeedsItsTableButSurvivesOddLines)
{
    TZip zip(archive_, nullptr, tool_);
    say("out", "7-Zip (z) 26.02\n");
    // Output without a table is a failure, not an empty archive, and is logged once.
    EXPECT_EQ(zip.List(kZipCaptureFile), kZipFailed) << "output without a table is no empty archive";
    EXPECT_EQ(log_.count("TZip::List failed! No listing!"), 1);

    say("out", listing({"2019-05-06 07:08:10 .....            1            1  a", "2019-05-06 07:08:10 ..... bad",
                        "2019-05-06 07:08:10 .....            2            2  b"})
                   .toUtf8());
    // The row too short for its columns is skipped and logged once, and "b" after it is still kept
    // as item 1.
    ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
    ASSERT_EQ(zip.GetItemCount(), 2);
    EXPECT_EQ(zip.GetItem(1)->FileName, "b");
    EXPECT_EQ(log_.count("TZip::List line skipped!"), 1);

    // A later failed run keeps the entries of the last listing.
    say("code", "2");
    // The failed run returns 2 but keeps the 2 items from the previous listing.
    EXPECT_EQ(zip.List(kZipCaptureFile), 2);
    EXPECT_EQ(zip.GetItemCount(), 2);
}

TEST_F(ZipTool, RetriesOnlyOnTwo)
{
    say("code", "2");
    TZip zip(archive_, nullptr, tool_);
    // Exit code 2 makes ExtractWithRetry run 3 times and return 2. ExtractTo also takes 3 runs,
    // bringing the count from 3 to 6.
    EXPECT_EQ(zip.ExtractWithRetry("a.jpg", dest_, kZipCaptureNone), 2);
    EXPECT_EQ(runs(), 3);
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), 2);
    EXPECT_EQ(runs(), 6) << "a failed pass ends ExtractTo at once";

    say("code", "7");
    // Any code other than 2 is returned after a single run, taking the count from 6 to 7.
    EXPECT_EQ(zip.ExtractWithRetry("a.jpg", dest_, kZipCaptureNone), 7);
    EXPECT_EQ(runs(), 7);
}

TEST_F(ZipTool, SuccessIsWhatTheToolWroteNotWhatItSaid)
{
    RecordingZipObserver observer;
    TZip zip(archive_, &observer, tool_);
    say("out", "Everything is Ok\n");
    // ExtractTo judges by the file on disk. Exit 0 with no file written still fails, after 3 runs,
    // and is logged once.
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipFailed) << "exit code 0, but no file";
    EXPECT_EQ(runs(), 3);
    EXPECT_EQ(log_.count("Zip file extract failed!"), 1);

    // With captured output, Extract judges by the text: "Everything is Ok" alone passes, while "No
    // files to process" or no output at all fail.
    const std::pair<const char*, int32_t> outputs[] = {
        {"Everything is Ok\n", kZipOk}, {"No files to process\nEverything is Ok\n", kZipFailed}, {"", kZipFailed}};
    for (const auto& [output, result] : outputs) {
        say("out", output);
        EXPECT_EQ(zip.Extract("a.jpg", dest_, kZipCaptureFile), result) << output;
    }
    EXPECT_EQ(zip.Extract("a.jpg", dest_, kZipCaptureNone), kZipOk) << "without output the exit code decides";
}

TEST_F(ZipTool, ALinkIsNeverTakenForTheExtractedFile)
{
    makeFile(home_.path() + "/secret", "secret");
    TZip zip(archive_, nullptr, tool_);

    // The tool leaves a link where the file should be.
    say("action", R"(ln -s "$HOME/secret" "$dest/$name")");
    // A symbolic link left where the file should be is refused and removed.
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipFailed);
    EXPECT_FALSE(entryExists(dest_ + "/a.jpg"));

    // A link already standing there must not carry the tool's writing away.
    makeLink(home_.path() + "/secret", dest_ + "/a.jpg");
    say("action", R"(printf new > "$dest/$name")");
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipOk);
    EXPECT_EQ(ziptest::readAll(dest_ + "/a.jpg"), "new");
    EXPECT_EQ(ziptest::readAll(home_.path() + "/secret"), "secret");

    // A failed run leaves no half file behind.
    say("action", R"(printf half > "$dest/$name")");
    say("code", "255");
    // The 255 exit code is returned, and the half-written file is removed.
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), 255);
    EXPECT_FALSE(entryExists(dest_ + "/a.jpg"));

    // A refused path never reaches the tool.
    QFile::remove(home_.path() + "/calls");
    // Paths that leave dest are refused before any run, by both ExtractTo and Extract.
    EXPECT_EQ(zip.ExtractTo("../a.jpg", dest_), kZipFailed);
    EXPECT_EQ(zip.Extract("/etc/a.jpg", dest_, kZipCaptureFile), kZipFailed);
    EXPECT_EQ(runs(), 0);
}

TEST_F(ZipTool, AStopKillsAToolThatHangs)
{
    // The fake records its pid and then execs sleep, so the recorded pid is the hanging process
    // itself.
    say("action", R"(echo $$ > "$d/pid"; exec sleep 60)");
    RecordingZipObserver observer;
    observer.stopAfterMs = 200;
    // On a loaded machine the tool may not have started its shell by then.
    observer.stopOnlyOnce = [this] { return said("pid").trimmed().toInt() > 0; };
    TZip zip(archive_, &observer, tool_);
    // The stop makes List return kZipBroken after killing the process. The observer received
    // running reports and exactly one failure, and the run is logged as ExitCode=-1.
    EXPECT_EQ(zip.List(kZipCaptureFile), kZipBroken);
    const pid_t pid = said("pid").trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0) << "the child is gone";
    EXPECT_FALSE(observer.runningReports.isEmpty());
    ASSERT_EQ(observer.failures.size(), 1);
    EXPECT_EQ(observer.failures[0].result, kZipBroken);
    EXPECT_EQ(log_.count("ExitCode=-1"), 1);
}

TEST_F(ZipTool, ExtractionNeedsFreeSpaceOnTheCacheDisk)
{
    say("action", R"(printf x > "$dest/$name")");
    TZip zip(archive_, nullptr, tool_);
    // The source sets free through the comma operator and returns 0 as success. One byte below
    // kMinCacheFreeBytes makes both calls return kZipLowSpace before any run, each logged once.
    SetCacheFreeBytesSource([](uint64_t& free) { return free = kMinCacheFreeBytes - 1, 0u; });
    EXPECT_EQ(zip.Extract("a.jpg", dest_, kZipCaptureNone), kZipLowSpace);
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipLowSpace);
    EXPECT_EQ(runs(), 0);
    EXPECT_EQ(log_.count("TZip::Extract failed! NotEnoughMemory!"), 2);

    // Exactly kMinCacheFreeBytes is enough.
    SetCacheFreeBytesSource([](uint64_t& free) { return free = kMinCacheFreeBytes, 0u; });
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipOk);

    // An entry is refused before it is written when what it states it
    // holds would leave too little; an unknown size passes.
    SetCacheFreeBytesSource([](uint64_t& free) { return free = kMinCacheFreeBytes + 100, 0u; });
    const struct {
        uint64_t size;
        int32_t result;
    } sizes[] = {{100, kZipOk}, {101, kZipLowSpace}, {UINT64_MAX - 1, kZipLowSpace}, {kZipUnknownSize, kZipOk}};
    for (const auto& [size, result] : sizes) {
        QFile::remove(home_.path() + "/calls");
        EXPECT_EQ(zip.ExtractTo("a.jpg", dest_, size), result) << size;
        EXPECT_EQ(runs(), result == kZipOk ? 1 : 0) << size;
    }

    // A query that fails is logged once and does not stop extractions.
    SetCacheFreeBytesSource([](uint64_t&) { return 5u; });
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipOk);
    EXPECT_EQ(zip.ExtractTo("a.jpg", dest_), kZipOk);
    EXPECT_EQ(log_.count("Free space query failed!"), 1);
}

TEST_F(ZipTool, ExtractionsWaitForAFreeSlot)
{
    say("action", R"(printf x > "$dest/$name")");
    const platform::SlotSemaphore& limit = ExtractionSemaphore();
    std::vector<platform::SlotSemaphore::Slot> taken;
    uint32_t error = 0;
    // Every slot of the shared semaphore is taken, so any extraction must wait.
    for (int k = 0; k < limit.count(); ++k) {
        taken.push_back(limit.acquire({}, error));
        ASSERT_TRUE(taken.back().held());
    }

    // Stopping while every slot is taken ends the wait; the tool never runs.
    RecordingZipObserver observer;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        observer.stop = true;
    });
    // A stop raised 100 ms into the wait ends it with kZipBroken, and the tool never runs.
    EXPECT_EQ(TZip(archive_, &observer, tool_).Extract("a.jpg", dest_, kZipCaptureNone), kZipBroken);
    stopper.join();
    EXPECT_EQ(runs(), 0);

    auto extraction =
        std::async(std::launch::async, [&] { return TZip(archive_, nullptr, tool_).ExtractTo("a.jpg", dest_); });
    // Still blocked after 300 ms with no run. Releasing one slot lets it finish with exactly one
    // run.
    EXPECT_EQ(extraction.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(runs(), 0);
    taken.back().release();
    EXPECT_EQ(extraction.get(), kZipOk);
    EXPECT_EQ(runs(), 1);
}

} // namespace

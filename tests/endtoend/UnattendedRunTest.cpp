// A saved profile run from the command line with nobody at the screen: the
// program scans the generated tree, sorts, selects, exports and closes by
// itself, on an X server and off screen. The exports are read back by
// python3 and compared with the groups the tree itself gives. A run that
// cannot search says why and ends by itself.

#include "MainWindowSession.h"
#include "ProfileFromMainWindow.h"
#include "ProgramRun.h"
#include "foundation/Crashfiles.h"
#include "platform/Locations.h"
#include "platform/MappedFile.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

#include <memory>
#include <string>

namespace endtoend {
namespace {

// What one export must hold, in the words of the checking script.
struct Expected {
    const char* File;
    const char* Files; // all, all-but-newest or none
};

struct CommandLine {
    const char* Name;
    // "@" stands for the run's export folder.
    QStringList Arguments;
    QList<Expected> Exports;
};

const QList<CommandLine>& commandLines()
{
    static const QList<CommandLine> rows{
        {"UnquotedProfile",
         {"Profile=Daily", "AutoStart=yes", "Export0=@/all.csv", "AutoClose=yes"},
         {{"all.csv", "all"}}},
        {"QuotedProfile",
         {"Profile=\"Daily\"", "AutoStart=yes", "Export0=@/all.csv", "AutoClose=yes"},
         {{"all.csv", "all"}}},
        {"NewestFirstAllButOne",
         {"Profile=Daily", "AutoStart=yes", "Sort=filedate", "SortDesc=yes", "SelectCol=all-1", "Export1=@/sel.json",
          "Export2=@/sel.xml", "AutoClose=yes"},
         {{"sel.json", "all-but-newest"}, {"sel.xml", "all-but-newest"}}},
        {"XmlWithoutSelection",
         {"Profile=Daily", "AutoStart=yes", "Export1=@/none.xml", "AutoClose=yes"},
         {{"none.xml", "none"}}},
        {"HtmlOfEveryFile",
         {"Profile=Daily", "AutoStart=yes", "Export0=@/all.html", "AutoClose=yes"},
         {{"all.html", "all"}}},
    };
    return rows;
}

// The log's milestones of an unattended run, in their order.
const char* const kMilestones[] = {"End Step 0", "Starting new scan", "Ending Scan.",
                                   "Begin Export", "End Export", "ZTV closing"};

// One home for the suite: the generated tree, and two profiles saved from
// the main window, "Daily" over the tree and "Bare" with no folder at all.
class UnattendedHome : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = std::make_unique<zt::test::TempHome>();
        tree = home->path() + QStringLiteral("/tree");
        const Outcome made = RunScript(QStringLiteral("make-unattended-tree.py"), {QStringLiteral("--seed=71"), tree});
        ASSERT_EQ(made.ExitCode, 0) << made.StandardError.toStdString();
        QString why;
        ASSERT_TRUE(SaveIdenticalFilesProfile(QStringLiteral("Daily"), {tree}, why)) << why.toStdString();
        ASSERT_TRUE(SaveIdenticalFilesProfile(QStringLiteral("Bare"), {}, why)) << why.toStdString();
    }
    static void TearDownTestSuite() { home.reset(); }

    static std::unique_ptr<zt::test::TempHome> home;
    static QString tree;
};

std::unique_ptr<zt::test::TempHome> UnattendedHome::home;
QString UnattendedHome::tree;

class UnattendedRun : public UnattendedHome, public ::testing::WithParamInterface<Display> {};

TEST_P(UnattendedRun, EachCommandLineScansExportsAndCloses)
{
    ASSERT_FALSE(tree.isEmpty());
    const ProgramHome program;
    for (const CommandLine& row : commandLines()) {
        SCOPED_TRACE(row.Name);
        const QString exports =
            home->path() + QStringLiteral("/exports/%1/%2").arg(QLatin1String(DisplayName(GetParam())), row.Name);
        ASSERT_TRUE(QDir().mkpath(exports));
        QStringList arguments = row.Arguments;
        arguments.replaceInStrings(QStringLiteral("@"), exports);
        program.ForgetLog();

        const Outcome run = program.Run(arguments, GetParam());
        EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();

        for (const Expected& expected : row.Exports) {
            const Outcome check = RunScript(
                QStringLiteral("check-unattended-export.py"),
                {tree, exports + u'/' + QLatin1String(expected.File), QStringLiteral("--files=") + expected.Files});
            EXPECT_EQ(check.ExitCode, 0) << expected.File << "\n" << check.StandardError.toStdString();
        }

        const QList<LogLine> log = program.LogLines();
        ASSERT_FALSE(log.isEmpty());
        qsizetype at = 0;
        for (const char* milestone : kMilestones) {
            at = IndexOfPrefix(log, QLatin1String(milestone), at);
            if (at < 0) {
                QStringList descriptions;
                for (const LogLine& line : log)
                    descriptions.append(line.Level + u' ' + line.Description);
                ADD_FAILURE() << milestone << " missing or out of order in:\n"
                              << descriptions.join(u'\n').toStdString();
                break;
            }
        }
        for (const LogLine& line : log)
            EXPECT_NE(line.Level, QStringLiteral("Error")) << line.Record.toStdString();
    }
}

// A run from cron has no runtime folder (XDG_RUNTIME_DIR): one that
// searches and exports as asked ends with code 0 and writes nothing at all on
// standard error, which cron would mail every night; it leaves nothing in the
// system temp, and its lock goes with it.
TEST_F(UnattendedHome, ARunFromCronThatSucceedsWritesNothingOnStandardError)
{
    ASSERT_FALSE(tree.isEmpty());
    const ProgramHome program;
    const QString exports = home->path() + QStringLiteral("/exports/cron");
    ASSERT_TRUE(QDir().mkpath(exports));
    const QString temp = qEnvironmentVariable("TMPDIR");
    ASSERT_TRUE(QDir().mkpath(temp));
    const auto inTemp = [&] {
        return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ').toStdString();
    };
    const std::string inTempBefore = inTemp();
    program.ForgetLog();
    const QStringList withoutRuntimeFolder{QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("XDG_RUNTIME_DIR")};
    const Outcome run = program.RunWith({QStringLiteral("Profile=Daily"), QStringLiteral("AutoStart=yes"),
                                         QStringLiteral("Export0=") + exports + QStringLiteral("/all.csv"),
                                         QStringLiteral("AutoClose=yes")},
                                        {}, withoutRuntimeFolder);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.StandardError, QString()) << run.StandardError.toStdString();
    const Outcome check = RunScript(QStringLiteral("check-unattended-export.py"),
                                    {tree, exports + QStringLiteral("/all.csv"), QStringLiteral("--files=all")});
    EXPECT_EQ(check.ExitCode, 0) << check.StandardError.toStdString();
    EXPECT_GE(IndexOfPrefix(program.LogLines(), QStringLiteral("End Export")), 0);
    EXPECT_EQ(inTemp(), inTempBefore);
    EXPECT_TRUE(QDir(program.Working()).entryList({QStringLiteral("*.lock")}, QDir::AllEntries).isEmpty());
}

// Each run that cannot search: its reason in the log, one line on standard
// error, and a failure code, with no one there to close a message.
TEST_F(UnattendedHome, ARunThatCannotSearchSaysWhyAndEnds)
{
    ASSERT_FALSE(tree.isEmpty());
    const ProgramHome program;
    const struct {
        const char* Name;
        const char* Profile;
        bool HoldTable; // the cache database's files table, held by this process
        const char* Logged;
    } cases[] = {
        {"MissingProfile", "Profile=Nowhere", false,
         "Unattended run, no dialog shown (Error): This profile does not exist."},
        {"ProfileWithoutFolders", "Profile=Bare", false, "Unattended run, no dialog shown (Warning): The search is impossible."},
        {"CacheNeverReady", "Profile=Daily", true,
         "Unattended run, no dialog shown (Error): A problem has been detected with the memory cache."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        program.ForgetLog();
        platform::MappedFile held;
        if (c.HoldTable) {
            const QString table = program.Working() + QStringLiteral("/DB/TF.dbl");
            ASSERT_TRUE(QDir().mkpath(program.Working() + QStringLiteral("/DB")));
            if (!QFile::exists(table)) {
                QFile file(table);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
            ASSERT_EQ(held.open(table), 0u);
        }
        const Outcome run = program.Run({QLatin1String(c.Profile), QStringLiteral("AutoStart=yes"),
                                         QStringLiteral("Export0=") + home->path() + QStringLiteral("/never.csv"),
                                         QStringLiteral("AutoClose=yes")},
                                        Display::Offscreen);
        EXPECT_GT(run.ExitCode, 0) << run.StandardError.toStdString();
        const QStringList said = run.StandardError.trimmed().split(u'\n');
        EXPECT_EQ(said.size(), 1) << run.StandardError.toStdString();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo"))) << run.StandardError.toStdString();
        EXPECT_GE(IndexOfPrefix(program.LogLines(), QLatin1String(c.Logged)), 0) << c.Logged;
        EXPECT_FALSE(QFile::exists(home->path() + QStringLiteral("/never.csv")));
    }
}

// Each run that cannot do what it was asked and once ended as if it had: it
// now writes no export, says why in one line on standard error and ends
// with code 1 - before it searches when the command line alone tells.
TEST_F(UnattendedHome, ARunThatCannotDoWhatItWasAskedFailsInOneLine)
{
    ASSERT_FALSE(tree.isEmpty());
    const ProgramHome program;
    const QString out = home->path() + QStringLiteral("/refused");
    ASSERT_TRUE(QDir().mkpath(out));
    // A file where a folder should be: nothing can be made below it, even by
    // a user that permissions do not stop.
    const QString blocker = home->path() + QStringLiteral("/not-a-folder");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString smallDisk = home->path() + QStringLiteral("/small-disk");
    ASSERT_TRUE(QDir().mkpath(smallDisk));
    // A data disk of `size` in a mount namespace of the run's own.
    const auto onSmallDisk = [&](const char* size) {
        return QStringList{QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"),
                           QStringLiteral("-c"),
                           QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$0\" && exec \"$@\"").arg(QLatin1String(size)),
                           smallDisk};
    };
    const QString csv = out + QStringLiteral("/x.csv");
    const struct {
        const char* Name;
        const char* Profile;
        QString Export0;
        QStringList Overrides;
        QStringList Wrapper;
        const char* Said;
    } cases[] = {
        {"UnclosedQuote", "Profile=Daily", u'"' + csv, {}, {}, "the opening quote is never closed"},
        {"UnclosedProfileQuote", "Profile=\"Daily", csv, {}, {}, "Profile=\"Daily: the opening quote is never closed"},
        {"UnknownExtension", "Profile=Daily", out + QStringLiteral("/x.jsn"), {}, {},
         "the extension names no export format"},
        {"DataFolderCannotBeMade", "Profile=Daily", csv,
         {QStringLiteral("XDG_DATA_HOME=") + blocker + QStringLiteral("/share")}, {}, "cannot be created"},
        {"DataDisk16K", "Profile=Daily", csv, {QStringLiteral("XDG_DATA_HOME=") + smallDisk}, onSmallDisk("16k"), ""},
        {"DataDisk64K", "Profile=Daily", csv, {QStringLiteral("XDG_DATA_HOME=") + smallDisk}, onSmallDisk("64k"), ""},
        {"DataDisk200K", "Profile=Daily", csv, {QStringLiteral("XDG_DATA_HOME=") + smallDisk}, onSmallDisk("200k"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Outcome run = program.RunWith({QLatin1String(c.Profile), QStringLiteral("AutoStart=yes"),
                                             QStringLiteral("Export0=") + c.Export0, QStringLiteral("AutoClose=yes")},
                                            c.Overrides, c.Wrapper);
        EXPECT_EQ(run.ExitCode, 1) << run.StandardError.toStdString();
        const QStringList said = run.StandardError.trimmed().split(u'\n');
        EXPECT_EQ(said.size(), 1) << run.StandardError.toStdString();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo"))) << run.StandardError.toStdString();
        EXPECT_TRUE(said.first().contains(QLatin1String(c.Said))) << run.StandardError.toStdString();
        EXPECT_TRUE(QDir(out).isEmpty());
    }
}

// An export the run cannot write: the run searches and writes its other
// exports, then ends with code 1 and one line on standard error naming each
// export not written and the system's reason. The targets refuse root as
// well: a file where the export's folder should be, a disk filled up.
TEST_F(UnattendedHome, AnExportNotWrittenIsNamedWithItsReason)
{
    ASSERT_FALSE(tree.isEmpty());
    const ProgramHome program;
    const QString base = home->path() + QStringLiteral("/unwritable");
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/written")));
    const QString blocker = base + QStringLiteral("/not-a-folder");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString fullDisk = base + QStringLiteral("/full-disk");
    ASSERT_TRUE(QDir().mkpath(fullDisk));
    // The export folder a small disk of the run's own mount namespace, full
    // before the run starts.
    const QStringList onFullDisk{
        QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 97; "
                       "cat /dev/zero > \"$0/filler\" 2>/dev/null; exec \"$@\""),
        fullDisk};
    const QString underFile = blocker + QStringLiteral("/all.csv");
    const QString onFull = fullDisk + QStringLiteral("/all.html");
    const QString written = base + QStringLiteral("/written/sel.json");
    const struct {
        const char* Name;
        QStringList Exports; // Export0, Export1, Export2 ("" none)
        QStringList Wrapper;
        QString Said;
    } cases[] = {
        {"ParentIsAFile", {underFile, "", ""}, {},
         "Zentrovo: an export of the unattended run was not written: " + underFile + ": No such file or directory."},
        {"DiskFull", {onFull, "", ""}, onFullDisk,
         "Zentrovo: an export of the unattended run was not written: " + onFull + ": No space left on device."},
        {"TwoOfThree", {underFile, written, onFull}, onFullDisk,
         "Zentrovo: exports of the unattended run were not written: " + underFile + ": No such file or directory; " +
             onFull + ": No space left on device."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(written);
        QStringList arguments{QStringLiteral("Profile=Daily"), QStringLiteral("AutoStart=yes")};
        for (qsizetype i = 0; i < c.Exports.size(); ++i)
            if (!c.Exports[i].isEmpty())
                arguments.append(QStringLiteral("Export%1=").arg(i) + c.Exports[i]);
        arguments.append(QStringLiteral("AutoClose=yes"));
        const Outcome run = program.RunWith(arguments, {}, c.Wrapper);
        EXPECT_EQ(run.ExitCode, 1) << run.StandardError.toStdString();
        EXPECT_EQ(run.StandardError.trimmed().toStdString(), c.Said.toStdString());
        if (!c.Exports[1].isEmpty()) {
            const Outcome check = RunScript(QStringLiteral("check-unattended-export.py"),
                                            {tree, written, QStringLiteral("--files=none")});
            EXPECT_EQ(check.ExitCode, 0) << check.StandardError.toStdString();
        }
    }
}

// Runs the program with `settings` a small disk of its own, in a mount
// namespace of the run's own, holding `stored` as its settings file, then
// filled up ("full") or made read-only ("read-only"); the program is the
// wrapper's own process.
QStringList OnRefusingSettingsDisk(const QString& settings, const QString& stored, const char* disk)
{
    return {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("d=$0; stored=$1; disk=$2; shift 2; mount -t tmpfs -o size=1m tmpfs \"$d\" || exit 97; "
                           "cp \"$stored\" \"$d/registry.json\" || exit 98; "
                           "if [ \"$disk\" = full ]; then cat /dev/zero > \"$d/filler\" 2>/dev/null; fi; "
                           "if [ \"$disk\" = read-only ]; then mount -o remount,ro \"$d\" || exit 99; fi; "
                           "exec \"$@\""),
            settings, stored, QLatin1String(disk)};
}

// A settings folder that takes no file: the run's first save fails, yet the
// run searches and exports, the failure is logged once, and the run ends
// with code 1 and one line on standard error; the next start is not kept
// out. The folder is a small disk of its own in a mount namespace of the
// run's own, holding the stored settings, then filled up or made read-only.
TEST_F(UnattendedHome, ASettingsFolderThatTakesNoFileFailsTheRunButNotItsSearch)
{
    ASSERT_FALSE(tree.isEmpty());
    const ProgramHome program;
    const QString settings = home->path() + QStringLiteral("/.config/Zentrovo");
    const QString stored = home->path() + QStringLiteral("/stored-registry.json");
    QFile::remove(stored);
    ASSERT_TRUE(QFile::copy(settings + QStringLiteral("/registry.json"), stored));
    const struct {
        const char* Name;
        const char* Disk; // "full" or "read-only"
        const char* Said;
    } cases[] = {
        {"FullDisk", "full", "No space left on device"},
        {"ReadOnlyDisk", "read-only", "Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        program.ForgetLog();
        const QString exports = home->path() + QStringLiteral("/exports/settings/") + QLatin1String(c.Name);
        ASSERT_TRUE(QDir().mkpath(exports));
        const QStringList arguments{QStringLiteral("Profile=Daily"), QStringLiteral("AutoStart=yes"),
                                    QStringLiteral("Export0=") + exports + QStringLiteral("/all.csv"),
                                    QStringLiteral("AutoClose=yes")};
        const Outcome run = program.RunWith(arguments, {}, OnRefusingSettingsDisk(settings, stored, c.Disk));
        EXPECT_EQ(run.ExitCode, 1) << run.StandardError.toStdString();
        const QStringList said = run.StandardError.trimmed().split(u'\n');
        EXPECT_EQ(said.size(), 1) << run.StandardError.toStdString();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo: its settings could not be saved")))
            << run.StandardError.toStdString();
        EXPECT_TRUE(said.first().contains(QLatin1String(c.Said))) << run.StandardError.toStdString();
        const Outcome check = RunScript(QStringLiteral("check-unattended-export.py"),
                                        {tree, exports + QStringLiteral("/all.csv"), QStringLiteral("--files=all")});
        EXPECT_EQ(check.ExitCode, 0) << check.StandardError.toStdString();
        const QList<LogLine> log = program.LogLines();
        qsizetype told = 0;
        for (const LogLine& line : log)
            told += line.Description.startsWith(QStringLiteral("Failed to save the registry file")) ? 1 : 0;
        EXPECT_EQ(told, 1);
        qsizetype at = 0;
        for (const char* milestone : {"Starting new scan", "Ending Scan.", "Begin Export", "End Export"}) {
            at = IndexOfPrefix(log, QLatin1String(milestone), at);
            EXPECT_GE(at, 0) << milestone;
        }

        // The disk went with the run: the next start is not kept out.
        const Outcome next = program.Run(arguments, Display::Offscreen);
        EXPECT_EQ(next.ExitCode, 0) << next.StandardError.toStdString();
        EXPECT_FALSE(next.StandardError.contains(QStringLiteral("already running")));
    }
}

// Stops the program, waits until it has stopped, and answers its log's
// records then: it cannot move on between the look and what follows.
QList<LogLine> StopAndReadLog(qint64 pid, const ProgramHome& program)
{
    ::kill(pid_t(pid), SIGSTOP);
    for (int tries = 0; tries < 1000; ++tries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            break;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0 || text.mid(close + 2, 1) == "T")
            break;
        QThread::msleep(1);
    }
    return program.LogLines();
}

// A signal while an unattended run starts or searches ends it within seconds
// with the code of an interrupted run (128 + the signal) and one line on
// standard error, writes no export, archives its log and leaves no crash
// for the next start to count.
TEST_F(UnattendedHome, ASignalEndsTheRunAtOnceWithACodeThatSaysItWasInterrupted)
{
    const QString many = home->path() + QStringLiteral("/many");
    MakeManyFiles(many, 40000);
    QString why;
    ASSERT_TRUE(SaveIdenticalFilesProfile(QStringLiteral("Many"), {many}, why)) << why.toStdString();
    const ProgramHome program;
    const QString csv = home->path() + QStringLiteral("/interrupted.csv");
    const struct {
        const char* Name;
        int Signal;
        // The run is in the row's phase once its log holds the first line
        // and not yet the second.
        const char* After;
        const char* Before;
    } cases[] = {
        {"SIGTERM before the search", SIGTERM, "End Step 0", "Starting new scan"},
        {"SIGINT before the search", SIGINT, "End Step 0", "Starting new scan"},
        {"SIGTERM during the search", SIGTERM, "Starting new scan", "Ending Scan."},
        {"SIGINT during the search", SIGINT, "Starting new scan", "Ending Scan."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        program.ForgetLog();
        const WatchedOutcome run = program.RunWatched(
            {QStringLiteral("Profile=Many"), QStringLiteral("AutoStart=yes"), QStringLiteral("Export0=") + csv,
             QStringLiteral("AutoClose=yes")},
            [&](qint64 pid) {
                const QList<LogLine> log = StopAndReadLog(pid, program);
                const bool inPhase = IndexOfPrefix(log, QLatin1String(c.After)) >= 0
                    && IndexOfPrefix(log, QLatin1String(c.Before)) < 0;
                if (inPhase)
                    ::kill(pid_t(pid), c.Signal);
                ::kill(pid_t(pid), SIGCONT);
                return inPhase;
            },
            30000, 1536 * 1024);
        ASSERT_TRUE(run.Acted) << run.Describe();
        ASSERT_TRUE(run.Finished) << run.Describe();
        EXPECT_EQ(run.ExitCode, 128 + c.Signal) << run.Describe();
        const QStringList said = run.StandardError.trimmed().split(u'\n');
        EXPECT_EQ(said.size(), 1) << run.StandardError.toStdString();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo"))) << run.StandardError.toStdString();
        EXPECT_FALSE(QFile::exists(csv));
        EXPECT_FALSE(QFile::exists(program.Working() + QStringLiteral("/Logs.dat")));
        EXPECT_TRUE(QFile::exists(program.Working() + QStringLiteral("/Logs.zip")));
        platform::RegistryStore store(platform::configDir() + QStringLiteral("/registry.json"));
        const TCrashFiles nextStart(ProgramRegistryKey(), store);
        EXPECT_FALSE(nextStart.ScanWasRunning());
    }
}

// A signal during the search of a run whose settings folder takes no file:
// the interruption is what its one line and its code say, since that is why
// no export was written.
TEST_F(UnattendedHome, ASignalDuringTheSearchOnAFullSettingsFolderSaysItWasInterrupted)
{
    const QString many = home->path() + QStringLiteral("/many");
    MakeManyFiles(many, 40000);
    QString why;
    ASSERT_TRUE(SaveIdenticalFilesProfile(QStringLiteral("Many"), {many}, why)) << why.toStdString();
    const ProgramHome program;
    const QString settings = home->path() + QStringLiteral("/.config/Zentrovo");
    const QString stored = home->path() + QStringLiteral("/stored-many-registry.json");
    QFile::remove(stored);
    ASSERT_TRUE(QFile::copy(settings + QStringLiteral("/registry.json"), stored));
    const QString csv = home->path() + QStringLiteral("/interrupted-full.csv");
    program.ForgetLog();
    const WatchedOutcome run = program.RunWatched(
        {QStringLiteral("Profile=Many"), QStringLiteral("AutoStart=yes"), QStringLiteral("Export0=") + csv,
         QStringLiteral("AutoClose=yes")},
        [&](qint64 pid) {
            const QList<LogLine> log = StopAndReadLog(pid, program);
            const bool searching = IndexOfPrefix(log, QStringLiteral("Starting new scan")) >= 0
                && IndexOfPrefix(log, QStringLiteral("Ending Scan.")) < 0;
            if (searching)
                ::kill(pid_t(pid), SIGTERM);
            ::kill(pid_t(pid), SIGCONT);
            return searching;
        },
        30000, 1536 * 1024, OnRefusingSettingsDisk(settings, stored, "full"));
    ASSERT_TRUE(run.Acted) << run.Describe();
    ASSERT_TRUE(run.Finished) << run.Describe();
    EXPECT_EQ(run.ExitCode, 128 + SIGTERM) << run.Describe();
    const QStringList said = run.StandardError.trimmed().split(u'\n');
    EXPECT_EQ(said.size(), 1) << run.StandardError.toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("Zentrovo was asked to end"))) << run.StandardError.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
}

INSTANTIATE_TEST_SUITE_P(Displays, UnattendedRun, ::testing::Values(Display::Offscreen, Display::Xvfb),
                         [](const ::testing::TestParamInfo<Display>& info) {
                             return info.param == Display::Xvfb ? std::string("Xvfb") : std::string("Offscreen");
                         });

} // namespace
} // namespace endtoend

// The program asked to end while a search runs: by a signal (the window's
// close for termination) in each phase of the search, and by the close of
// an unattended run's window. Each row runs in a fresh start of the test
// executable under a time limit far below the time a stuck scan was once
// waited for, so that an end that waits for a thread the abort never
// reached fails its row. The settings are written and the next start
// counts no crash.

#include "MainWindowSession.h"

#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "foundation/Crashfiles.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "settings/ProgramKey.h"
#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

namespace endtoend {
namespace {

// A sound row starts the test executable, builds the window, makes its
// tree and ends the search within a small part of this; the stuck end of a
// scan waited two minutes.
constexpr std::chrono::milliseconds kRowLimit{60000};
constexpr long kRowMemoryKiB = 1536 * 1024;

// What a row's child answers when a check fails.
enum RowFailure : int {
    kPhaseNotReached = 1,
    kCloseRefused = 2,
    kSettingsNotWritten = 3,
    kCrashCounted = 4,
    kToolLeftRunning = 5,
};

// An uncompressed zip of `count` such files, made by the archive tool.
void MakeArchive(const QString& zip, const QString& staging, int count)
{
    MakeManyFiles(staging, count);
    QProcess tool;
    tool.setWorkingDirectory(staging);
    tool.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx0"), zip,
                                       QStringLiteral(".")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardOutput().toStdString();
    ASSERT_TRUE(QDir(staging).removeRecursively());
}

// Children of this process that run the archive tool.
int ToolsRunning()
{
    int running = 0;
    const QString me = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream stat(("/proc/" + entry + "/stat").toStdString());
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const QString text = QString::fromStdString(line);
        const qsizetype open = text.indexOf(u'('), close = text.lastIndexOf(u')');
        if (open < 0 || close < 0)
            continue;
        const QStringList after = text.mid(close + 2).split(u' ');
        if (text.mid(open + 1, close - open - 1) == QStringLiteral("7zz") && after.value(1) == me)
            ++running;
    }
    return running;
}

bool PoolRuns(const TScan& scan, int8_t kind)
{
    TGroupPool& pool = *scan.Pools[size_t(kind)];
    return scan.ScanStatus == ssRun && pool.Status == ssRun && pool.GetThreadCount() > 0;
}

struct PhaseRow {
    const char* Name;
    int32_t Mode;
    bool Archives;
    // Fills the searched folder.
    std::function<void(const QString& tree, const QString& scratch)> Make;
    // True once the search is in the row's phase; asked on the main thread,
    // where a phase can only end between two questions.
    std::function<bool(MainWindowSession&)> InPhase;
};

// Presses Start and waits until the search is in the phase `inPhase` tells.
bool StartAndReach(MainWindowSession& session, const std::function<bool(MainWindowSession&)>& inPhase)
{
    auto* start = session.Form().findChild<QAbstractButton*>(QStringLiteral("bStart"));
    if (start == nullptr)
        return false;
    QTest::mouseClick(start, Qt::LeftButton);
    return inPhase(session) || RunUntil([&] { return inPhase(session); }, 30000);
}

// The window's end as the program makes it: the close (a signal's, or the
// user's of an unattended run), then the window destroyed; then the checks.
int EndAndCheck(MainWindowSession& session, const std::function<bool(TfMain&)>& close)
{
    session.TurnOverSetting();
    if (!close(session.Form()))
        return kCloseRefused;
    if (!session.SettingWritten())
        return kSettingsNotWritten;
    session.EndWindow();
    if (ToolsRunning() != 0)
        return kToolLeftRunning;
    const TCrashFiles nextStart(ProgramRegistryKey());
    return nextStart.ScanWasRunning() ? kCrashCounted : 0;
}

TEST(EndDuringSearch, ASignalInEachPhaseEndsTheSearchAtOnceAndCountsNoCrash)
{
    const PhaseRow rows[] = {
        {"identification", smIdentical, false,
         [](const QString& tree, const QString&) { MakeManyFiles(tree, 20000); },
         [](MainWindowSession& s) { return !s.List().Forms.empty(); }},
        {"hashing", smIdentical, false, [](const QString& tree, const QString&) { MakeManyFiles(tree, 20000); },
         [](MainWindowSession& s) { return s.LastScan() != nullptr && PoolRuns(*s.LastScan(), skFiles); }},
        {"comparing pictures", smMediaSimilarContent, false,
         [](const QString& tree, const QString&) { MakePictureTree(tree, 150, 118); },
         [](MainWindowSession& s) { return s.LastScan() != nullptr && PoolRuns(*s.LastScan(), skImage); }},
        {"inside an archive", smIdentical, true,
         [](const QString& tree, const QString& scratch) {
             ASSERT_TRUE(QDir().mkpath(tree));
             MakeArchive(tree + QStringLiteral("/many.zip"), scratch + QStringLiteral("/staging"), 5000);
         },
         [](MainWindowSession& s) { return s.LastScan() != nullptr && PoolRuns(*s.LastScan(), skFiles); }},
    };
    for (const PhaseRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                MainWindowSession session;
                const QString tree = session.Home() + QStringLiteral("/tree");
                row.Make(tree, session.Home());
                session.Open(tree, QSize(1280, 720), row.Mode);
                if (auto* archives = session.Form().findChild<QAbstractButton*>(QStringLiteral("cbScanArchives")))
                    archives->setChecked(row.Archives);
                if (!StartAndReach(session, row.InPhase))
                    return int(kPhaseNotReached);
                return EndAndCheck(session, [](TfMain& form) { return form.CloseForTermination(); });
            },
            kRowLimit, kRowMemoryKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
}

// The user closes the window of an unattended run while its search hashes.
TEST(EndDuringSearch, ClosingAnUnattendedRunsWindowEndsItsSearchAtOnce)
{
    const zt::test::BoundedOutcome outcome = zt::test::runBounded(
        [] {
            MainWindowSession session;
            const QString tree = session.Home() + QStringLiteral("/tree");
            MakeManyFiles(tree, 20000);
            session.Open(tree, QSize(1280, 720), smIdentical, QStringLiteral("Nightly"));
            if (!StartAndReach(session, [](MainWindowSession& s) {
                    return s.LastScan() != nullptr && PoolRuns(*s.LastScan(), skFiles);
                }))
                return int(kPhaseNotReached);
            return EndAndCheck(session, [](TfMain& form) { return form.close(); });
        },
        kRowLimit, kRowMemoryKiB);
    EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
}

} // namespace
} // namespace endtoend

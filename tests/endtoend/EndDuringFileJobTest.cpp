// The program asked to end by a signal while a file job of the results runs
// (a copy, a move, a trash, a replacement by links): the job is held in one
// file, the signal delivered as the session or a terminal delivers it, and
// the job must stop as its own stop stops it: that file done whole, the
// files after it left as they were, no partial file anywhere; then the
// window's close goes ahead and the run ends with the code of an
// interrupted run. Each row runs in a fresh start of the test executable,
// since a process takes its signals once.

#include "MainWindowSession.h"

#include "app/InterruptedRun.h"
#include "app/ZentrovoApplication.h"
#include "engine/Scan.h"
#include "engine/ScanEnd.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemPaths.h"
#include "platform/FileJobOps.h"
#include "support/BoundedRun.h"
#include "support/HeldFileJobOps.h"
#include "support/ScriptedPicker.h"
#include "ui/results/ScanGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSocketNotifier>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

namespace endtoend {
namespace {

using zt::test::HeldFileJobOps;

constexpr std::chrono::milliseconds kRowLimit{120000};
constexpr long kRowMemoryKiB = 1536 * 1024;
// Six pairs: the job works on the six duplicates and is held in the third.
constexpr int kFiles = 12;
constexpr int kHeldAt = 2;

// What a row's child answers when a check fails.
enum RowFailure : int {
    kNoGroups = 1,
    kNotHeld = 2,
    kSignalNotHeard = 3,
    kCloseNotAccepted = 4,
    kWentOn = 5,
    kFilesWrong = 6,
    kNotInterrupted = 7,
};

QByteArray Digest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Every entry below each folder: a file by the digest of its content, a
// link by "->" and what it leads to.
std::map<QString, QByteArray> Entries(const QStringList& folders)
{
    std::map<QString, QByteArray> entries;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            entries[path] = info.isSymLink() ? "->" + info.symLinkTarget().toUtf8() : Digest(path);
        }
    }
    return entries;
}

struct JobRow {
    const char* Name;
    const char* Command; // the grid's popup item
    HeldFileJobOps::Act Act;
};

// The file a duplicate becomes once its job is done with it, and what is
// there then; a duplicate the job never reached stays as it is.
struct Pair {
    QString Master;
    QString Duplicate;
    QByteArray Content;
};

std::map<QString, QByteArray> Expected(const JobRow& job, const std::vector<Pair>& pairs, const QStringList& done,
                                       const QString& out, const QString& trash)
{
    std::map<QString, QByteArray> expected;
    for (const Pair& pair : pairs) {
        expected[pair.Master] = pair.Content;
        const QString name = QFileInfo(pair.Duplicate).fileName();
        if (!done.contains(pair.Duplicate)) {
            expected[pair.Duplicate] = pair.Content;
            continue;
        }
        switch (job.Act) {
        case HeldFileJobOps::Act::Copy:
            expected[pair.Duplicate] = pair.Content;
            expected[out + u'/' + name] = pair.Content;
            break;
        case HeldFileJobOps::Act::Move:
            expected[out + u'/' + name] = pair.Content;
            break;
        case HeldFileJobOps::Act::Trash:
            expected[trash + QStringLiteral("/files/") + name] = pair.Content;
            break;
        case HeldFileJobOps::Act::SymbolicLink:
            expected[pair.Duplicate] = "->" + pair.Master.toUtf8();
            break;
        }
    }
    return expected;
}

// Sees the window's close asked for: once the event loop has delivered it,
// the close's query has run to its end.
class CloseAsked : public QObject {
public:
    bool Seen = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        Seen = Seen || event->type() == QEvent::Close;
        return false;
    }
};

// The held operations in the grids' jobs while it lives; at its end, however
// the row ends, the held act goes on and the real operations come back, so
// that the window's end can join the job.
class StandInPlaced {
public:
    explicit StandInPlaced(HeldFileJobOps& hold)
        : m_hold(hold)
    {
        platform::setFileJobOpsStandIn(&hold);
    }
    ~StandInPlaced()
    {
        m_hold.Release();
        platform::setFileJobOpsStandIn(nullptr);
    }
    StandInPlaced(const StandInPlaced&) = delete;
    StandInPlaced& operator=(const StandInPlaced&) = delete;

private:
    HeldFileJobOps& m_hold;
};

int RunRow(const JobRow& job, int signal)
{
    // Made first: the job thread the window joins at its end may still be
    // in it.
    HeldFileJobOps hold(job.Act, kHeldAt);
    MainWindowSession session;
    const QString tree = session.Home() + QStringLiteral("/tree");
    const QString out = session.Home() + QStringLiteral("/out");
    const QString trash = session.Home() + QStringLiteral("/.local/share/Trash");
    MakeManyFiles(tree, kFiles);
    if (!QDir().mkpath(out))
        return kNoGroups;
    session.Open(tree, QSize(1280, 720), smIdentical);
    if (!session.ScanToTheEnd())
        return kNoGroups;
    TScan& scan = *session.LastScan();
    TScanDrawGrid* grid = session.GridOf(scan);
    if (grid == nullptr || grid->Model().Groups().size() != size_t(kFiles / 2))
        return kNoGroups;
    std::vector<Pair> pairs;
    for (const TGroupItems* group : grid->Model().Groups()) {
        const QString master = GetItemPathFileName(*group->Items()[0]);
        pairs.push_back({master, GetItemPathFileName(*group->Items()[1]), Digest(master)});
    }

    const std::unique_ptr<QSocketNotifier> watch = WatchTerminationSignals();
    const StandInPlaced placed(hold);
    zt::test::ScriptedPicker picker({out});
    CloseAsked closeAsked;
    session.Form().installEventFilter(&closeAsked);
    bool closeAccepted = false;
    QObject::connect(&session.Form(), &TfMain::CloseAccepted, &closeAsked, [&] { closeAccepted = true; });

    // As a user gives the command: the popup opened by a right click, every
    // duplicate selected, the popup's item.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->CellRect(2, 1).center());
    auto* popup = session.Form().findChild<QMenu*>(QStringLiteral("pmScanGrid"));
    QAction* command = popup != nullptr ? popup->findChild<QAction*>(QLatin1String(job.Command)) : nullptr;
    if (command == nullptr)
        return kNotHeld;
    scan.Results->SelectAllExceptMaster();
    command->trigger();
    popup->close();
    if (!hold.WaitHeld())
        return kNotHeld;

    ::kill(::getpid(), signal);
    if (!RunUntil([&] { return closeAsked.Seen; }))
        return kSignalNotHeard;
    hold.Release();
    const bool closed = RunUntil([&] { return closeAccepted; });
    session.Form().removeEventFilter(&closeAsked);
    session.EndWindow();
    if (!closed)
        return kCloseNotAccepted;

    const QStringList done = hold.Acts();
    if (done.size() != kHeldAt + 1) {
        std::fprintf(stderr, "the job went on to %lld files after the signal\n", (long long)done.size());
        return kWentOn;
    }
    const auto expected = Expected(job, pairs, done, out, trash);
    const auto found = Entries({tree, out, trash + QStringLiteral("/files")});
    if (found != expected) {
        for (const auto& [path, content] : found)
            if (expected.count(path) == 0 || expected.at(path) != content)
                std::fprintf(stderr, "unexpected: %s\n", qUtf8Printable(path));
        for (const auto& [path, content] : expected)
            if (found.count(path) == 0)
                std::fprintf(stderr, "missing: %s\n", qUtf8Printable(path));
        return kFilesWrong;
    }

    testing::internal::CaptureStderr();
    const int code = InterruptedRunExitCode();
    const std::string said = testing::internal::GetCapturedStderr();
    if (code != 128 + signal || said.rfind("Zentrovo was asked to end", 0) != 0) {
        std::fprintf(stderr, "exit code %d, said: %s\n", code, said.c_str());
        return kNotInterrupted;
    }
    return 0;
}

TEST(EndDuringFileJob, ASignalStopsEachFileJobAsItsOwnStopWouldAndTheRunEndsInterrupted)
{
    const JobRow jobs[] = {
        {"copy", "miCopyToFolder", HeldFileJobOps::Act::Copy},
        {"move", "miMoveToFolder", HeldFileJobOps::Act::Move},
        {"trash", "miDeleteSelected", HeldFileJobOps::Act::Trash},
        {"symbolic links", "miReplaceBySymbolicLinks", HeldFileJobOps::Act::SymbolicLink},
    };
    const std::pair<const char*, int> endings[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const JobRow& job : jobs) {
        for (const auto& [signalName, signal] : endings) {
            SCOPED_TRACE(std::string(job.Name) + ", " + signalName);
            const zt::test::BoundedOutcome outcome =
                zt::test::runBounded([&, signal = signal] { return RunRow(job, signal); }, kRowLimit, kRowMemoryKiB);
            EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        }
    }
}

} // namespace
} // namespace endtoend

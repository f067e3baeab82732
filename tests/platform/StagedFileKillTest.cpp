#include "platform/FileFacts.h"
#include "platform/FileMove.h"
#include "platform/FileOps.h"
#include "platform/FileOverwrite.h"
#include "platform/FileReplace.h"
#include "platform/StagedFile.h"
#include "support/ChildProcess.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace zt::test;

// The writer runs in a fresh start of this test program (a fork of the test
// would keep no thread but the forking one, with whatever locks the others
// held). The file size limit stops it once its file holds kStopAt bytes: it
// says so and waits to be killed, as a run is by the OOM killer or a power
// cut, in the middle of its file.
const char* const kWriter = "StagedFileKill.DISABLED_Writer";
constexpr rlim_t kStopAt = 256 * 1024;
constexpr qsizetype kFileBytes = 1 << 20;

// What a writer said: 'w' stopped in the middle of its file, 'e' came to its
// end, 'f' failed; 0 when it said nothing.
constexpr char kStopped = 'w';
constexpr char kEnded = 'e';

struct Job {
    std::string kind; // export, copy, overwrite, move
    bool named = false; // on a file system without unnamed files
    bool stopped = true;
    QString target;
    QString source;
};

std::string handedOf(const Job& job)
{
    return job.kind + '\n' + (job.named ? "named" : "unnamed") + '\n' + (job.stopped ? "stop" : "whole") + '\n'
           + QFile::encodeName(job.target).toStdString() + '\n' + QFile::encodeName(job.source).toStdString();
}

Job jobOf(const std::string& handed)
{
    std::istringstream lines(handed);
    std::string named, stopped, target, source;
    Job job;
    std::getline(lines, job.kind);
    std::getline(lines, named);
    std::getline(lines, stopped);
    std::getline(lines, target);
    std::getline(lines, source);
    job.named = named == "named";
    job.stopped = stopped == "stop";
    job.target = QFile::decodeName(QByteArray::fromStdString(target));
    job.source = QFile::decodeName(QByteArray::fromStdString(source));
    return job;
}

uint32_t runJob(const Job& job)
{
    if (job.kind == "copy")
        return platform::copyFileNoReplace(job.source, job.target);
    if (job.kind == "overwrite")
        return platform::copyFileOver(job.source, job.target);
    if (job.kind == "move")
        return platform::moveNoReplace(job.source, job.target);
    platform::ReplacingFile file;
    if (const uint32_t code = file.create(job.target))
        return code;
    const QByteArray rows(64 * 1024, 'r');
    for (qsizetype written = 0; written < kFileBytes; written += rows.size())
        if (const uint32_t code = file.write(rows.constData(), size_t(rows.size())))
            return code;
    return file.commit();
}

int refuseUnnamedFiles(const char*, int, mode_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

int gReportFd = -1;

void stopHere(int)
{
    (void)!::write(gReportFd, &kStopped, 1);
    for (;;)
        ::pause();
}

TEST(StagedFileKill, DISABLED_Writer)
{
    const int reportFd = helperReport();
    if (reportFd < 0)
        GTEST_SKIP() << "the writer the tests of this suite kill, started by them";
    const Job job = jobOf(handedToHelper());
    if (job.named)
        platform::setOpenUnnamedCall(refuseUnnamedFiles);
    if (job.stopped) {
        gReportFd = reportFd;
        struct sigaction action {};
        action.sa_handler = stopHere;
        ::sigaction(SIGXFSZ, &action, nullptr);
        const struct rlimit noCore = {0, 0};
        const struct rlimit stopAt = {kStopAt, kStopAt};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &stopAt);
    }
    const char end = runJob(job) == 0 ? kEnded : 'f';
    (void)!::write(reportFd, &end, 1);
}

// Runs the job in a writer, kills it once it has said what it came to, and
// answers that.
char runWriter(const Job& job)
{
    StartedChild child = startHelper(kWriter, handedOf(job));
    if (child.Pid <= 0) {
        cleanUpAfter(child);
        return 0;
    }
    struct pollfd ready = {child.Report, POLLIN, 0};
    char said = 0;
    if (::poll(&ready, 1, 120 * 1000) == 1 && ::read(child.Report, &said, 1) != 1)
        said = 0;
    ::kill(child.Pid, SIGKILL);
    ::waitpid(child.Pid, nullptr, 0);
    cleanUpAfter(child);
    return said;
}

// The folder's entries, or its partial files, as one line of names.
std::string listed(const QString& folder)
{
    return treeOf(folder).join(u' ').toStdString();
}

std::string partialsIn(const QString& folder)
{
    return treeOf(folder).filter(QStringLiteral(".zentrovo-")).join(u' ').toStdString();
}

// A source on another file system than the temporary home, for a move
// across file systems; empty where there is none.
QString sourceOnAnotherFileSystem(const QString& home, const QString& name)
{
    platform::FileFacts shm, here;
    if (platform::readFileFacts("/dev/shm", shm, true) != 0 || platform::readFileFacts(home, here) != 0
        || shm.device == here.device)
        return QString();
    return QStringLiteral("/dev/shm/zentrovo-killed-%1-%2").arg(::getpid()).arg(name);
}

const QByteArray kOld = "the old file";

// A run killed outright while it writes an export (new, over an old one, or
// through a link), a copy, an overwrite of its own file or a move across file
// systems leaves nothing behind: no partial file, the old target as it was,
// and the source of a move whole where it was.
TEST(StagedFileKill, AWriterKilledMidFileLeavesNothingBehind)
{
    const struct {
        const char* name;
        const char* kind;
        bool oldTarget;
        bool throughLink;
    } rows[] = {
        {"a new export", "export", false, false},
        {"an export over an old one", "export", true, false},
        {"an export through a link", "export", true, true},
        {"a copy", "copy", false, false},
        {"a copy over an own file", "overwrite", true, false},
        {"a move across file systems", "move", false, false},
    };
    const QByteArray contents(kFileBytes, 's');
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempHome home;
        const QString out = home.path() + "/out";
        const QString real = home.path() + "/real";
        makeFolder(out);
        makeFolder(real);
        Job job;
        job.kind = row.kind;
        job.target = out + "/target";
        job.source = job.kind == "move" ? sourceOnAnotherFileSystem(home.path(), "source")
                                        : home.path() + "/source";
        if (job.source.isEmpty())
            continue;
        makeFile(job.source, contents);
        if (row.throughLink) {
            makeFile(real + "/target", kOld);
            makeLink(real + "/target", job.target);
        } else if (row.oldTarget) {
            makeFile(job.target, kOld);
        }

        EXPECT_EQ(runWriter(job), kStopped) << "the writer was to be stopped in the middle of its file";

        EXPECT_EQ(listed(out), row.oldTarget ? "target" : "");
        EXPECT_EQ(listed(real), row.throughLink ? "target" : "");
        if (row.oldTarget)
            EXPECT_EQ(readFile(job.target), kOld);
        EXPECT_TRUE(readFile(job.source) == contents) << "the source stays whole";
        if (job.kind == "move")
            ::unlink(QFile::encodeName(job.source).constData());
    }
}

// Where the file system gives no unnamed file, a killed run leaves its
// hidden partial file. This run leaves it alone (it was written after this
// run began: another copy might be writing it); the next run to write in
// that folder removes it, whatever it writes there.
TEST(StagedFileKill, WhereANameWasNeededTheNextRunRemovesWhatAKilledOneLeft)
{
    const struct {
        const char* killed;
        const char* next;
    } rows[] = {
        {"export", "export"},
        {"copy", "move"},
        {"move", "copy"},
    };
    const QByteArray contents(kFileBytes, 's');
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.killed) + " then " + row.next);
        TempHome home;
        const QString out = home.path() + "/out";
        makeFolder(out);
        Job killed;
        killed.kind = row.killed;
        killed.named = true;
        killed.target = out + "/first";
        killed.source = killed.kind == "move" ? sourceOnAnotherFileSystem(home.path(), "first")
                                              : home.path() + "/first";
        Job next;
        next.kind = row.next;
        next.stopped = false;
        next.target = out + "/second";
        next.source = next.kind == "move" ? sourceOnAnotherFileSystem(home.path(), "second")
                                          : home.path() + "/second";
        if (killed.source.isEmpty() || next.source.isEmpty())
            continue;
        makeFile(killed.source, contents);
        makeFile(next.source, "next");

        ASSERT_EQ(runWriter(killed), kStopped);
        const std::string left = partialsIn(out);
        ASSERT_EQ(treeOf(out).filter(QStringLiteral(".zentrovo-")).size(), 1) << "a name was needed: " << left;
        EXPECT_TRUE(readFile(killed.source) == contents);

        ASSERT_EQ(platform::copyFileNoReplace(next.source, out + "/this run's"), 0u);
        EXPECT_EQ(partialsIn(out), left);

        EXPECT_EQ(runWriter(next), kEnded);
        EXPECT_EQ(partialsIn(out), "");
        EXPECT_EQ(readFile(next.target), next.kind == "export" ? QByteArray(kFileBytes, 'r') : QByteArray("next"));
        for (const QString& source : {killed.source, next.source})
            if (source.startsWith(QStringLiteral("/dev/shm/")))
                ::unlink(QFile::encodeName(source).constData());
    }
}

} // namespace
